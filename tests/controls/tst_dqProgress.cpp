// The progress bar drawn on a real widget: bar widths, texts and the colours
// the not-xor pen gives, read from its pixels.
#include "controls/dqProgress.h"
#include "controls/progressText.h"
#include "support/stateWait.h"

#include <QLocale>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The opaque forms of the back and fill colours set in init. The setters take values with a zero
// top byte, but pixels read back from the picture carry FF there, so the tests compare against
// these.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kGreen = 0xFF00C000;

// Pixels of the fill colour on the inner rectangle's top row (no text reaches it).
int barWidth(const dqProgress &p)
{
    // The image may be larger than the widget by its device pixel ratio, so logical coordinates
    // are scaled before sampling. One pixel is sampled per logical column. For example, at ratio
    // 2, column 10 is read at image x 20.
    const QImage img = p.picture();
    const qreal r = img.devicePixelRatio();
    const QRect inner = p.innerRect();
    int n = 0;
    for (int x = inner.left(); x <= inner.right(); ++x)
        if (img.pixel(int(x * r), int(inner.top() * r)) == kGreen)
            ++n;
    return n;
}

// Unlike barWidth, this walks every device pixel of the inner rectangle, so the count includes
// text pixels and grows with the pixel ratio.
int countPixels(const dqProgress &p, QRgb colour)
{
    const QImage img = p.picture();
    const qreal r = img.devicePixelRatio();
    const QRect inner = p.innerRect();
    int n = 0;
    for (int y = int(inner.top() * r); y < int((inner.bottom() + 1) * r); ++y)
        for (int x = int(inner.left() * r); x < int((inner.right() + 1) * r); ++x)
            n += img.pixel(x, y) == colour;
    return n;
}

} // namespace

// A fresh, shown control is built for each test, so no setting carries over between tests.
class tst_dqProgress : public QObject
{
    Q_OBJECT

    dqProgress *bar = nullptr;

private slots:
    // White back, black text and green fill make the three colours easy to tell apart in the
    // pixels. Waiting for exposure ensures the picture comes from a shown widget.
    void init()
    {
        bar = new dqProgress;
        bar->resize(202, 22);
        bar->setAppearance(0);
        bar->setBackColor(0x00FFFFFF);
        bar->setForeColor(0x00000000);
        bar->setFillColor(0x0000C000);
        bar->show();
        QVERIFY(QTest::qWaitForWindowExposed(bar, stateWait));
    }
    void cleanup()
    {
        delete bar;
        bar = nullptr;
    }

    // A control that is never shown still reports its defaults. Those defaults differ from the
    // colours and caption style set in init.
    void newControl_defaults()
    {
        dqProgress p;
        QCOMPARE(p.Max(), 100);
        QCOMPARE(p.Min(), 0);
        QCOMPARE(p.FillColor(), 0x00FF0000u);
        QCOMPARE(p.CaptionStyle(), 2);
    }

    // readBack is what value() returns. Halves round to even (12.5 to 12, 13.5 to 14), and values
    // past int clamp to its maximum. shownPercent is the drawn share, clamped to 0 to 100 while
    // the stored value is not.
    void value_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("shownPercent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("readBack");
        QTest::newRow("45") << 45.0 << 45.0 << "45.00%" << 45;
        QTest::newRow("150 draws full, reads 150") << 150.0 << 100.0 << "100.00%" << 150;
        QTest::newRow("-5 draws empty, reads -5") << -5.0 << 0.0 << "0.00%" << -5;
        QTest::newRow("12.5 rounds to even") << 12.5 << 12.5 << "12.50%" << 12;
        QTest::newRow("13.5 rounds to even") << 13.5 << 13.5 << "13.50%" << 14;
        QTest::newRow("beyond 32 bits") << 1e300 << 100.0 << "100.00%" << std::numeric_limits<int>::max();
    }
    void value()
    {
        QFETCH(double, value);
        QFETCH(double, shownPercent);
        QFETCH(QString, text);
        QFETCH(int, readBack);
        bar->setValue(value);
        QCOMPARE(bar->value(), readBack);
        const int inner = bar->innerRect().width();
        // A one-pixel tolerance covers rounding of the fill edge. For example, 45 per cent of an
        // inner width w must lie within one pixel of the green count.
        QVERIFY2(std::abs(barWidth(*bar) - inner * shownPercent / 100.0) <= 1.0,
                 qPrintable(QStringLiteral("%1 of %2").arg(barWidth(*bar)).arg(inner)));
        const double clamped = std::clamp(value, 0.0, 100.0);
        QCOMPARE(progressText::text(2, QString(), clamped, 0, 100), text);
    }

    // Style 0 shows nothing and 1 shows the caption. Style 2 shows the percentage and 3 shows
    // both, separated by one space. An empty caption leaves no leading space. Style 7 behaves as
    // 3, and the caption is passed through as plain text, not markup.
    void text_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 none") << 0 << "下载" << "";
        QTest::newRow("1 caption") << 1 << "下载" << "下载";
        QTest::newRow("1 empty caption") << 1 << "" << "";
        QTest::newRow("2 percentage") << 2 << "下载" << "45.00%";
        QTest::newRow("3 both") << 3 << "下载" << "下载 45.00%";
        QTest::newRow("3 empty caption") << 3 << "" << "45.00%";
        QTest::newRow("7 acts as 3") << 7 << "<b>x</b>" << "<b>x</b> 45.00%";
    }
    void text()
    {
        QFETCH(int, style);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QCOMPARE(progressText::text(style, caption, 45, 0, 100), text);
    }

    // Under a German default locale the decimal separator must still be a dot. The percentage is
    // (value - min) / (max - min): 1 of 0 to 3 gives 33.33%, and 150 of 100 to 300 gives 25.00%.
    void percentage_ignoresTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(progressText::percentage(1, 0, 3), QStringLiteral("33.33%"));
        QCOMPARE(progressText::percentage(150, 100, 300), QStringLiteral("25.00%"));
        QLocale::setDefault(QLocale::c());
    }

    // Only the outer spaces are removed; the inner space is kept.
    void caption_isStoredTrimmed()
    {
        bar->setCaption(QStringLiteral("  下载 中  "));
        QCOMPARE(bar->Caption(), QStringLiteral("下载 中"));
    }

    // At value 0, black caption pixels sit on white, and none has the inverted colour. At 100 the
    // fill covers the whole inner area. Each text pixel then becomes ~(000000 ^ 00C000) = FF3FFF
    // under the not-xor pen, so the same count moves from black to that colour.
    void pixels_barBackAndInvertedText()
    {
        bar->setCaptionStyle(1);
        bar->setCaption(QStringLiteral("WWWWWWWW"));
        bar->setValue(0);
        QVERIFY(countPixels(*bar, kWhite) > 0);
        const int textPixels = countPixels(*bar, 0xFF000000);
        QVERIFY(textPixels > 20);
        QCOMPARE(countPixels(*bar, 0xFFFF3FFF), 0);

        bar->setValue(100);
        // Over white the bar shows its fill; the text under it is inverted.
        QCOMPARE(barWidth(*bar), bar->innerRect().width());
        QCOMPARE(countPixels(*bar, kWhite), 0);
        QCOMPARE(countPixels(*bar, 0xFF000000), 0);
        QCOMPARE(countPixels(*bar, 0xFFFF3FFF), textPixels);
    }

    // Setters only store; nothing is repainted until setValue runs again, even with an unchanged
    // value.
    void properties_showOnlyAtTheNextValue()
    {
        bar->setValue(50);
        const QImage before = bar->picture();
        bar->setFillColor(0x000000FF);
        bar->setCaption(QStringLiteral("x"));
        bar->setCaptionStyle(3);
        bar->setMax(200);
        QCOMPARE(bar->picture(), before);
        bar->setValue(50);
        QVERIFY(bar->picture() != before);
    }

    // With min equal to max, or min above max, the value is still stored but neither fill nor text
    // is drawn.
    void badBoundsAndValues_drawNothingMore()
    {
        bar->setValue(50);
        for (const QPair<int, int> &bounds : {QPair<int, int>{10, 10}, QPair<int, int>{10, 0}}) {
            bar->setMin(bounds.first);
            bar->setMax(bounds.second);
            bar->setValue(5);
            QCOMPARE(bar->value(), 5);
            QCOMPARE(barWidth(*bar), 0);
            QCOMPARE(countPixels(*bar, 0xFF000000), 0);
        }
        bar->setMin(0);
        bar->setMax(100);
        bar->setValue(30);
        const QImage before = bar->picture();
        // NaN and both infinities are ignored outright: the stored value and the picture stay as
        // they were.
        for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
            bar->setValue(v);
            QCOMPARE(bar->value(), 30);
            QCOMPARE(bar->picture(), before);
        }
    }

    // Zero-size and 3-by-3 controls must accept a value without failing. Only the read-back is
    // checked.
    void tinyControls_survive()
    {
        for (const QSize size : {QSize(0, 0), QSize(3, 3)}) {
            bar->resize(size);
            bar->setValue(40);
            QCOMPARE(bar->value(), 40);
        }
    }
};

QTEST_MAIN(tst_dqProgress)
#include "tst_dqProgress.moc"
