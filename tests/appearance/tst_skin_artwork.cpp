// Every picture of the skin, drawn from its SVG source at 1x and 2x: the
// nominal size, enough drawn to be seen, and never the colour key (or a
// colour close enough to it to be taken for it) where anything is drawn.
// Backgrounds: see-through only outside the window body. The build's drawings
// are what the artwork draws now, and are what the program hands out.
#include "appearance/skin.h"
#include "appearance/skinArtwork.h"
#include "appearance/skinBaked.h"

#include <QDir>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

#include <cstring>

class tst_skin_artwork : public QObject
{
    Q_OBJECT

    static bool nearKey(QRgb c)
    {
        return qAbs(qRed(c) - 0xC7) <= 3 && qAbs(qGreen(c) - 0xC7) <= 3 && qAbs(qBlue(c) - 0xC7) <= 3;
    }

    static const char *kindName(skin::baked::Kind kind)
    {
        switch (kind) {
        case skin::baked::Kind::Picture:
            return "picture";
        case skin::baked::Kind::WindowBackground:
            return "background";
        case skin::baked::Kind::Icon:
            return "icon";
        }
        return "?";
    }

private slots:
    void everySvgIsAPicture()
    {
        const QStringList files = QDir(QStringLiteral(":/skin")).entryList({QStringLiteral("*.svg")});
        QVERIFY(files.size() > 40);
        for (const QString &file : files)
            QVERIFY2(skin::pictureNames().contains(file.chopped(4)), qPrintable(file));
    }

    void rendersCleanAtEachScale_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("ratio");
        for (const QString &name : skin::pictureNames())
            for (qreal ratio : {1.0, 2.0})
                QTest::addRow("%s@%gx", qPrintable(name), ratio) << name << ratio;
    }
    void rendersCleanAtEachScale()
    {
        QFETCH(QString, name);
        QFETCH(qreal, ratio);
        const QSize nominal = skin::pictureSize(name);
        QVERIFY(nominal.isValid());
        const QImage img = skin::renderAt(name, ratio).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(img.size(), nominal * ratio);
        QCOMPARE(img.deviceIndependentSize().toSize(), nominal);
        int drawn = 0;
        for (int y = 0; y < img.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                if (qAlpha(line[x]) == 0)
                    continue;
                ++drawn;
                // Qt Test builds a QVERIFY2's message even when the check
                // holds: per pixel, that was most of this test's time.
                if (nearKey(line[x]))
                    QFAIL(qPrintable(QStringLiteral("key grey at %1,%2: %3").arg(x).arg(y).arg(line[x], 8, 16)));
            }
        }
        QVERIFY2(drawn > img.width() * img.height() / 10, "nearly empty");
    }

    // A window is see-through only around its body: corners are holes, a
    // margin inside the edge is solid, and the holes are few.
    void backgroundsKeyOnlyOutsideTheBody()
    {
        int checked = 0;
        for (const QString &name : skin::pictureNames()) {
            if (!name.endsWith(QLatin1String("_BG")))
                continue;
            ++checked;
            const QImage bg = skin::windowBackground(name);
            QCOMPARE(bg.size(), skin::pictureSize(name));
            const auto isKey = [](QRgb c) { return (c & 0xFFFFFF) == 0xC7C7C7; };
            QVERIFY2(isKey(bg.pixel(0, 0)) && isKey(bg.pixel(bg.width() - 1, bg.height() - 1)), qPrintable(name));
            int keyed = 0;
            for (int y = 0; y < bg.height(); ++y)
                for (int x = 0; x < bg.width(); ++x) {
                    const QRgb c = bg.pixel(x, y);
                    // The messages are made only for a pixel that fails
                    // (QVERIFY2 would make one for every pixel).
                    if (isKey(c)) {
                        ++keyed;
                        const bool nearEdge = qMin(qMin(x, y), qMin(bg.width() - 1 - x, bg.height() - 1 - y)) < 3;
                        if (!nearEdge)
                            QFAIL(qPrintable(QStringLiteral("%1: hole at %2,%3").arg(name).arg(x).arg(y)));
                    } else if (nearKey(c)) {
                        // The body never shows a grey that reads as the key.
                        QFAIL(qPrintable(QStringLiteral("%1: near-key at %2,%3").arg(name).arg(x).arg(y)));
                    }
                }
            QVERIFY2(keyed > 4 && keyed < 200, qPrintable(QStringLiteral("%1: %2 holes").arg(name).arg(keyed)));
        }
        QVERIFY(checked >= 10);
    }

    // A stale or mis-keyed bake shows as any difference from drawing the
    // artwork now, at one device pixel per pixel.
    void bakedMatchesTheArtwork_data()
    {
        QTest::addColumn<int>("index");
        const auto entries = skin::baked::entries();
        QVERIFY(!entries.empty());
        for (std::size_t i = 0; i < entries.size(); ++i)
            QTest::addRow("%s:%s@%d", kindName(entries[i].kind), entries[i].name, entries[i].width) << int(i);
    }
    void bakedMatchesTheArtwork()
    {
        QFETCH(int, index);
        const skin::baked::Entry &entry = skin::baked::entries()[index];
        const QString name = QLatin1String(entry.name);
        QImage drawn;
        switch (entry.kind) {
        case skin::baked::Kind::Picture:
            drawn = skin::artwork::render(name, 1.0);
            break;
        case skin::baked::Kind::WindowBackground:
            drawn = skin::artwork::keyed(skin::artwork::render(name, 1.0));
            break;
        case skin::baked::Kind::Icon: {
            QSvgRenderer renderer;
            QVERIFY(skin::artwork::parse(renderer, name));
            drawn = skin::artwork::render(renderer, QSize(entry.width, entry.width));
            break;
        }
        }
        const QImage baked = skin::baked::image(entry);
        QCOMPARE(baked.size(), drawn.size());
        QCOMPARE(baked.format(), drawn.format());
        QCOMPARE(baked.devicePixelRatio(), drawn.devicePixelRatio());
        for (int y = 0; y < drawn.height(); ++y)
            QVERIFY2(memcmp(baked.constScanLine(y), drawn.constScanLine(y), size_t(drawn.width()) * 4) == 0,
                     qPrintable(QStringLiteral("line %1 differs").arg(y)));
    }

    // What the program asks for at one pixel per pixel is the build's
    // drawing itself, and painting into it changes only the painter's copy.
    void handsOutTheBakedBytesAndCopiesOnWrite()
    {
        QImage background = skin::windowBackground(QStringLiteral("Main_BG"));
        QCOMPARE(background.constBits(), skin::baked::windowBackground(QStringLiteral("Main_BG")).constBits());
        QCOMPARE(skin::renderAt(QStringLiteral("playButton"), 1.0).constBits(),
                 skin::baked::picture(QStringLiteral("playButton")).constBits());
        if (qGuiApp->devicePixelRatio() == 1.0)
            QCOMPARE(skin::picture(QStringLiteral("playButton")).constBits(),
                     skin::baked::picture(QStringLiteral("playButton")).constBits());
        else
            QCOMPARE(skin::picture(QStringLiteral("playButton")).devicePixelRatio(), qGuiApp->devicePixelRatio());

        const QRgb before = background.pixel(100, 100);
        {
            QPainter p(&background);
            p.fillRect(background.rect(), Qt::red);
        }
        QCOMPARE(background.pixel(100, 100), qRgb(255, 0, 0));
        QCOMPARE(skin::windowBackground(QStringLiteral("Main_BG")).pixel(100, 100), before);
        QCOMPARE(skin::baked::windowBackground(QStringLiteral("Main_BG")).pixel(100, 100), before);
    }
};

QTEST_MAIN(tst_skin_artwork)
#include "tst_skin_artwork.moc"
