// The desktop lyrics strip on a real X11 screen: loading files, the show
// rule, the line shown for a key, scrolling of long lines, placement, and
// that the strip never takes the focus.
#include "app/engineLinks.h"
#include "core/publciParameter.h"
#include "lyrics/doLrcForm.h"
#include "lyrics/lrcForm.h"
#include "platform/message_box.h"
#include "platform/units.h"
#include "engine/player.h"
#include "support/stateWait.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

class tst_lrcform : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void load_data();
    void load();
    void secondLoadClearsTags();
    void showRule_data();
    void showRule();
    void lineForKey();
    void positionToLine_data();
    void positionToLine();
    void scrolling();
    void megabyteLineShowsItsStart();
    void placement();
    void stripNeverTakesFocus();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
    QList<msgbox::Request> m_boxes;
    lrcForm *m_form = nullptr;
};

QString tst_lrcform::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

void tst_lrcform::initTestCase()
{
    engineLinks::install();
    msgbox::setAnswerer([this](const msgbox::Request &r) {
        m_boxes.append(r);
        return int(msgbox::Ok);
    });
    m_form = forms::get<lrcForm>();
}

void tst_lrcform::init()
{
    m_boxes.clear();
    m_form->isVisible = false;
    m_form->isAuto_Visible_Lrc = false;
    m_form->lrc_Text->Tag.clear();
}

void tst_lrcform::load_data()
{
    QTest::addColumn<QString>("file"); // "" = empty path, "-" = missing file
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("message");

    QTest::newRow("lyrics") << u"a.lrc"_s << "\xEF\xBB\xBF[ti: Song ]\r\n\r\n[00:01.00]One\n[00:02.00]Two\r"_ba << true << 3
                            << u"One\r\nTwo\r\n"_s << u" Song "_s << false;
    QTest::newRow("gbk") << u"g.lrc"_s << "[ar:\xB8\xE8\xCA\xD6]\r\n[00:01.00]\xC4\xE3\xBA\xC3\r\n"_ba << true << 2
                         << u"你好\r\n"_s << QString() << false;
    QTest::newRow("only blank lines") << u"blank.lrc"_s << "\r\n   \r\n"_ba << false << 0 << QString() << QString()
                                      << false;
    QTest::newRow("empty path") << QString() << QByteArray() << false << 0 << QString() << QString() << false;
    QTest::newRow("blank path") << u"   "_s << QByteArray() << false << 0 << QString() << QString() << false;
    QTest::newRow("missing file") << u"-"_s << QByteArray() << false << 0 << QString() << QString() << true;
    QTest::newRow("over a mebibyte") << u"big.lrc"_s << QByteArray(1024 * 1024 + 1, 'x') << false << 0 << QString()
                                     << QString() << true;
}

void tst_lrcform::load()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(int, lines);
    QFETCH(QString, full);
    QFETCH(QString, title);
    QFETCH(bool, message);

    QString path = file;
    if (file == u"-")
        path = m_dir.filePath(u"missing.lrc"_s);
    else if (!file.trimmed().isEmpty())
        path = write(file, bytes);
    m_form->lrc_Str = u"status"_s;
    m_form->startLoad(path);

    QCOMPARE(m_form->isOK, ok);
    QCOMPARE(m_form->List1.size(), lines);
    if (ok) {
        QCOMPARE(m_form->lrc_Str_Full, full);
        QCOMPARE(m_form->lrc_Ti, title);
        QCOMPARE(m_form->lrc_Str, QString());
        QCOMPARE(m_form->lrc_Path, path);
    } else {
        QCOMPARE(m_form->lrc_Str, m_form->lrc_LrcShow);
        QCOMPARE(m_form->lrcShow, m_form->lrc_LrcShow);
        QVERIFY(!m_form->lrc_Text->isVisibleTo(m_form));
    }
    QCOMPARE(m_boxes.size(), message ? 1 : 0);
    if (message) {
        QCOMPARE(m_boxes.first().title, error_Title + u"加载歌词"_s);
        QVERIFY(m_boxes.first().style & msgbox::Critical);
    }
}

void tst_lrcform::secondLoadClearsTags()
{
    m_form->startLoad(write(u"tags.lrc"_s, "[ti:T]\r\n[ar:A]\r\n[al:L]\r\n[by:B]\r\n[00:01]x\r\n"));
    QCOMPARE(m_form->lrc_By, u"B"_s);
    m_form->startLoad(write(u"notags.lrc"_s, "[00:01]x\r\n"));
    QVERIFY(m_form->isOK);
    QCOMPARE((QStringList{m_form->lrc_Ti, m_form->lrc_AR, m_form->lrc_Al, m_form->lrc_By}),
             (QStringList{QString(), QString(), QString(), QString()}));
}

void tst_lrcform::showRule_data()
{
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("autoVisible");
    QTest::addColumn<bool>("shown");
    for (int bits = 0; bits < 8; ++bits) {
        const bool loads = bits & 1, visible = bits & 2, autoVisible = bits & 4;
        QTest::addRow("isOK=%d isVisible=%d auto=%d", loads, visible, autoVisible)
            << loads << visible << autoVisible << (loads && (visible || autoVisible));
    }
}

void tst_lrcform::showRule()
{
    QFETCH(bool, loads);
    QFETCH(bool, visible);
    QFETCH(bool, autoVisible);
    QFETCH(bool, shown);
    m_form->isVisible = visible;
    m_form->isAuto_Visible_Lrc = autoVisible;
    m_form->startLoad(loads ? write(u"show.lrc"_s, "[00:01.00]Shown\r\n") : QString());
    QCOMPARE(m_form->lrc_Text->isVisibleTo(m_form), shown);
    // Showing the line does not switch the desktop lyrics on.
    QCOMPARE(m_form->isVisible, visible);
    if (shown)
        QVERIFY(m_form->QWidget::isVisible());
}

void tst_lrcform::lineForKey()
{
    m_form->startLoad(write(u"keys.lrc"_s,
                            "[ti:12:30 Blues]\r\n[02:05.33]Hello\r\n[02:05.90]Same second\r\n"
                            "[00:10.00][00:50.00]Chorus\r\n[03:00.00]\r\n"));
    const struct {
        const char *key;
        const char *shown;
    } steps[] = {
        {"00:01", ""},             // nothing matched yet: the text stays as loaded (empty)
        {"02:05", "Hello"},        // first of two lines of the same second
        {"02:06", "Hello"},        // no line for this second: the line stays
        {"00:50", "Chorus"},       // second stamp of a line
        {"03:00", ""},             // a stamp alone empties the line
        {"12:30", ""},             // the title tag holds the key
    };
    for (const auto &s : steps) {
        m_form->showKey(QString::fromLatin1(s.key));
        QCOMPARE(m_form->lrc_Str, QString::fromUtf8(s.shown));
        QCOMPARE(m_form->lrc_Text->text(), m_form->lrc_Str);
    }
    // A text put there by someone else stays until the next match.
    m_form->lrc_Str = m_form->lrc_SpeedStr;
    m_form->showKey(u"07:07"_s);
    QCOMPARE(m_form->lrc_Str, u"Music..."_s);
}

void tst_lrcform::positionToLine_data()
{
    QTest::addColumn<double>("ms");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1499 ms: no line yet") << 1499.0 << QString();
    QTest::newRow("1500 ms rounds to 2 s") << 1500.0 << u"Two"_s;
    QTest::newRow("2500 ms rounds half to even: 2 s") << 2500.0 << u"Two"_s;
    QTest::newRow("2501 ms") << 2501.0 << u"Three"_s;
    QTest::newRow("3500 ms rounds half to even: 4 s") << 3500.0 << u"Four"_s;
    QTest::newRow("65 s") << 65000.0 << u"Minute"_s;
}

void tst_lrcform::positionToLine()
{
    QFETCH(double, ms);
    QFETCH(QString, shown);
    m_form->startLoad(write(u"pos.lrc"_s, "[00:02.99]Two\r\n[00:03.00]Three\r\n[00:04.50]Four\r\n[01:05.00]Minute\r\n"));
    lrcForm::setKeySource([ms] { return player::mmssKey(ms); });
    m_form->Timer1_Timer();
    lrcForm::setKeySource({});
    QCOMPARE(m_form->lrc_Str, shown);
}

void tst_lrcform::scrolling()
{
    const QString longLine = u"scrolling "_s.repeated(60);
    m_form->isVisible = true;
    m_form->startLoad(write(u"long.lrc"_s, ("[00:01.00]" + longLine + "\r\n[00:02.00]Short\r\n").toUtf8()));
    const double W = m_form->Width();
    QCOMPARE(W, units::pixelsToTwips(QGuiApplication::primaryScreen()->geometry().width()));

    // A short line is centred across the whole strip.
    m_form->showKey(u"00:02"_s);
    QCOMPARE(twips::left(m_form->lrc_Text), 0.0);
    QCOMPARE(twips::width(m_form->lrc_Text), W);
    QVERIFY(m_form->lrc_Text->alignment() & Qt::AlignHCenter);

    // A new long line starts at 0 and moves left 150 twips a tick.
    m_form->showKey(u"00:01"_s);
    QCOMPARE(twips::left(m_form->lrc_Text), -150.0);
    m_form->showKey(u"00:01"_s);
    QCOMPARE(twips::left(m_form->lrc_Text), -300.0);
    const double w = twips::width(m_form->lrc_Text);
    QVERIFY(w > W);
    // ... until its right end lies 1000 twips inside the right edge, then back.
    int ticks = 0;
    while (m_form->lrc_Text->Tag != u"1" && ticks++ < 10000)
        m_form->showKey(u"00:01"_s);
    QVERIFY(twips::left(m_form->lrc_Text) <= W - w - 1000);
    const double turn = twips::left(m_form->lrc_Text);
    m_form->showKey(u"00:01"_s);
    QCOMPARE(twips::left(m_form->lrc_Text), turn + 150);

    // A later new long line starts at 0 but keeps the direction: right,
    // to 1050 after seven ticks, then turns.
    m_form->showKey(u"00:02"_s);
    m_form->lrc_Str = longLine + u"!"_s;
    for (int i = 0; i < 7; ++i)
        m_form->showKey(u"99:99"_s);
    QCOMPARE(twips::left(m_form->lrc_Text), 1050.0);
    QCOMPARE(m_form->lrc_Text->Tag, u"2"_s);
    m_form->showKey(u"99:99"_s);
    QCOMPARE(twips::left(m_form->lrc_Text), 900.0);
}

void tst_lrcform::megabyteLineShowsItsStart()
{
    // The line itself stays whole in lrc_Str; only what the strip lays out
    // is cut, and a character outside the basic plane is never split.
    const QString head = QString(999, u'a') + u"😀"_s;
    // About a megabyte, just inside the reader's file size cap.
    const QString line = head + QString(1000 * 1000, u'b');
    m_form->isVisible = true;
    m_form->startLoad(write(u"huge.lrc"_s, ("[00:03.00]" + line + "\r\n[00:04.00]Short\r\n").toUtf8()));
    m_form->showKey(u"00:03"_s);
    QCOMPARE(m_form->lrc_Str, line);
    QCOMPARE(m_form->lrc_Text->text(), QString(999, u'a'));
    QVERIFY(twips::width(m_form->lrc_Text) > m_form->Width()); // scrolled like any long line
    QCOMPARE(twips::left(m_form->lrc_Text), -150.0);
    m_form->showKey(u"00:04"_s);
    QCOMPARE(m_form->lrc_Text->text(), u"Short"_s);
}

void tst_lrcform::placement()
{
    m_form->isVisible = true;
    m_form->startLoad(write(u"place.lrc"_s, "[00:01.00]Placed\r\n"));
    m_form->showKey(u"00:01"_s);
    QVERIFY(QTest::qWaitForWindowExposed(m_form, stateWait));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect area = work_Area.isEmpty() ? QGuiApplication::primaryScreen()->availableGeometry() : work_Area;
    QCOMPARE(m_form->x(), 0);
    QCOMPARE(m_form->width(), screen.width());
    QCOMPARE(m_form->height(), m_form->lrc_Text->height());
    QVERIFY(m_form->geometry().bottom() < area.bottom() + 1);
    QVERIFY(m_form->geometry().bottom() >= area.bottom() - 2);

    const Qt::WindowFlags flags = m_form->windowHandle()->flags();
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QVERIFY(flags & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(flags & Qt::WindowTransparentForInput);
    QVERIFY(m_form->testAttribute(Qt::WA_ShowWithoutActivating));
    // Only the glyphs are part of the window's shape.
    QVERIFY(!m_form->shownShape().isEmpty());
    QVERIFY(m_form->shownShape().boundingRect().width() < screen.width() * m_form->devicePixelRatioF());
    m_form->lrc_Text->setVisible(false);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->shownShape().isEmpty(), stateWait);
    m_form->lrc_Text->setVisible(true);

    // A stored size far past the screen (1000 points) as the settings put it
    // on the strip: the strip stays a quarter of the work area at most, at
    // the work area's bottom, and takes its font back when a sane size comes.
    const QFont before = m_form->lrc_Text->font();
    QFont huge = before;
    huge.setPointSize(1000);
    m_form->lrc_Text->setFont(huge);
    m_form->lrc_Text->resize(m_form->lrc_Text->width(), QFontMetrics(m_form->lrc_Text->font()).height());
    m_form->position();
    QVERIFY(m_form->height() <= area.height() / 4);
    QVERIFY(m_form->lrc_Text->font().pointSizeF() > 12);
    QVERIFY(area.contains(m_form->geometry()));
    m_form->lrc_Text->setFont(before);
    QCOMPARE(m_form->lrc_Text->font().pointSizeF(), before.pointSizeF());
}

void tst_lrcform::stripNeverTakesFocus()
{
    auto *editor = forms::get<doLrcForm>();
    editor->show();
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor, stateWait));
    editor->lrcList->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), editor->lrcList, stateWait);

    // A seek reloads the lyrics and shows the strip again.
    m_form->isVisible = true;
    for (int i = 0; i < 3; ++i) {
        m_form->startLoad(write(u"seek.lrc"_s, "[00:01.00]Again\r\n"));
        // Whatever the load asked of the X server (a map, the focus) has
        // been answered, and its events handled, before the next.
        QGuiApplication::sync();
    }
    QVERIFY(QTest::qWaitForWindowExposed(m_form, stateWait));
    QGuiApplication::sync();
    QVERIFY(m_form->QWidget::isVisible());
    QCOMPARE(QApplication::activeWindow(), editor);
    QCOMPARE(QApplication::focusWidget(), editor->lrcList);
    editor->hide();
}

QTEST_MAIN(tst_lrcform)
#include "tst_lrcform.moc"
