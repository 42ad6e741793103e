// What the screen itself shows under a window manager (openbox), read as
// the display holds it (one read of the root window), not window by window:
// the desktop lyrics show only their letters over what lies below, with and
// without a compositor, in every scrolled frame; the windows and the
// playlist's menu draw in every language. The root window is painted one
// known colour, so "what lies below" is that colour.
#include "app/engineLinks.h"
#include "app/programDriver.h"
#include "app/windowList.h"
#include "appearance/Language_Set.h"
#include "appearance/skinSet.h"
#include "core/Form.h"
#include "core/publciParameter.h"
#include "lyrics/lrcForm.h"
#include "online/fixture_server.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "playback/MenuForm.h"
#include "playback/another_PlayInfo_Form.h"
#include "playlist/playList_Form.h"
#include "appearance/playSetForm.h"
#include "online/welcomeForm.h"
#include "support/compositorRun.h"
#include "support/screenRead.h"
#include "support/stateWait.h"
#include "support/testFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

const char *const languageNames[4] = {"zh", "en", "fr", "ja"};
const QRgb backdrop = qRgb(0xff, 0x00, 0xff);

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Every request this program sent is carried out before the screen is read.
void syncWithServer()
{
    if (xcb_connection_t *c = connection())
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// One colour under everything the tests show: a window that covers the
// screen, kept below every other window, away from the window manager.
class UnmanagedBackdrop : public QWidget
{
public:
    UnmanagedBackdrop()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnBottomHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(backdrop)); }
};

// The whole screen, one read of the root window; null when it cannot be read.
QImage readScreen()
{
    return screenRead::read();
}

QString shotName(const QString &name)
{
    const QString suffix = qEnvironmentVariable("DQ_SHOT_SUFFIX");
    return QStringLiteral(DQ_TEST_OUTPUT_DIR "/screen/") + name + (suffix.isEmpty() ? QString() : u'-' + suffix) + u".png"_s;
}

bool near(QRgb a, QRgb b, int tolerance = 2)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The desktop lyrics as the screen shows them, against the strip's own
// picture: outside the letters the colour below, on the shaped strip the
// strip's own pixels inside its shape (only these with `insideOnly`). Empty
// when so, else the first fault.
QString stripFault(const QImage &screen, lrcForm *strip, bool insideOnly = false)
{
    const qreal ratio = strip->devicePixelRatioF();
    const QImage own = strip->shownPicture().convertToFormat(QImage::Format_ARGB32);
    const QRect at(strip->geometry().topLeft() * ratio, own.size());
    if (!QRect(QPoint(), screen.size()).contains(at))
        return u"the strip %1,%2 %3x%4 reaches past the screen (%5x%6)"_s.arg(at.x()).arg(at.y()).arg(at.width())
            .arg(at.height()).arg(screen.width()).arg(screen.height());
    // The shape (device pixels), looked up per pixel.
    QImage shape(own.size(), QImage::Format_Grayscale8);
    shape.fill(0);
    {
        QPainter p(&shape);
        for (const QRect &r : strip->shownShape())
            p.fillRect(r, Qt::white);
    }
    int letters = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QRgb shown = screen.pixel(at.x() + x, at.y() + y);
            const QRgb mine = own.pixel(x, y);
            const bool inShape = qGray(shape.pixel(x, y)) > 127;
            if (!inShape) {
                if (!insideOnly && !near(shown, backdrop))
                    return u"at %1,%2 of the strip the screen shows %3 where the colour below belongs"_s.arg(x).arg(y).arg(
                        shown & 0xFFFFFF, 6, 16, QLatin1Char('0'));
            } else if (!near(shown, mine)) {
                return u"at %1,%2 of the strip the screen shows %3, the strip's picture %4"_s.arg(x).arg(y)
                    .arg(shown & 0xFFFFFF, 6, 16, QLatin1Char('0')).arg(mine & 0xFFFFFF, 6, 16, QLatin1Char('0'));
            } else {
                ++letters;
            }
        }
    return letters > 50 ? QString() : u"only %1 pixels of letters on the screen"_s.arg(letters);
}

// Waits for `ok` by the clock (each look reads the whole screen, far longer
// than QTRY's step), letting events through in between.
template <class F>
bool waitFor(F ok, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!ok()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Without a compositor the X server shows a window with an alpha channel
// black wherever it is transparent: every window and menu the program shows
// then has the screen's own depth. Empty when so, else the fault.
QString alphaFault(const QWidget *w)
{
    xcb_connection_t *c = connection();
    if (!c || compositorRun::running())
        return {};
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(w->winId())), nullptr);
    const int depth = g ? g->depth : -1;
    free(g);
    return depth == screen->root_depth ? QString()
                                       : u"%1 is a window of depth %2 on a screen of depth %3 with no compositor"_s
                                             .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                            : w->objectName())
                                             .arg(depth)
                                             .arg(screen->root_depth);
}

// How the screen shows top-level `w` against the picture it draws itself:
// its own pixels inside its shape, the colour below outside it. Empty when
// so, else where it first differs.
QString drawnFault(const QImage &screen, QWidget *w)
{
    QImage own = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Painted over in device pixels below.
    own.setDevicePixelRatio(1);
    const QRect at(screenRead::deviceRect(w).topLeft(), own.size());
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (!QRect(QPoint(), screen.size()).contains(at))
        return u"%1 at %2,%3 %4x%5 reaches past the screen"_s.arg(name).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
    QImage expected = own;
    if (!w->mask().isEmpty()) {
        const qreal ratio = w->devicePixelRatioF();
        expected.fill(backdrop);
        QPainter p(&expected);
        for (const QRect &r : w->mask()) {
            const QRect device = QRectF(r.topLeft() * ratio, r.size() * ratio).toRect();
            p.drawImage(device, own, device);
        }
    }
    const screenRead::Difference d = screenRead::compare(screen.copy(at), expected, 8);
    return d ? u"%1 at %2,%3: %4"_s.arg(name).arg(at.x()).arg(at.y()).arg(d.text()) : QString();
}

// The tick or dot of a ticked check box or chosen option button as the
// screen shows it: its darkest pixel in the middle of the indicator stands
// out from the box's fill as an enabled control's does (a disabled one's
// grey mark does not). Empty when so, else the fault.
QString markFault(const QImage &screen, QAbstractButton *b)
{
    QStyleOptionButton option;
    option.initFrom(b);
    option.rect = b->rect();
    const bool radio = qobject_cast<QRadioButton *>(b) != nullptr;
    const QRect indicator =
        b->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, b);
    const qreal ratio = b->devicePixelRatioF();
    const QRect middle(QPointF(b->mapToGlobal(indicator.topLeft() + QPoint(indicator.width() / 4, indicator.height() / 4)) * ratio).toPoint(),
                       QSizeF(indicator.size() / 2 * ratio).toSize());
    if (!QRect(QPoint(), screen.size()).contains(middle))
        return u"%1's indicator is off the screen"_s.arg(b->objectName());
    int darkest = 255, lightest = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            darkest = std::min(darkest, qGray(screen.pixel(x, y)));
            lightest = std::max(lightest, qGray(screen.pixel(x, y)));
        }
    const int fill = qGray(b->palette().color(QPalette::Base).rgb());
    const int mark = fill > 127 ? darkest : lightest;
    return qAbs(fill - mark) >= 128 ? QString()
                                    : u"%1's mark is grey %2 on its box's %3"_s.arg(b->objectName()).arg(mark).arg(fill);
}

} // namespace

class tst_screen_drawing : public QObject
{
    Q_OBJECT

    programDriver::WindowManager m_windowManager;
    UnmanagedBackdrop m_backdrop;
    QTemporaryDir m_dir;
    FixtureServer m_news;

    QString writeLyrics(const QString &name, const QString &text)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return path;
    }

    // The form of type F in `language`, shown at `at` (logical pixels) above
    // the others and exposed; null when it never was.
    template <class F>
    F *shownInLanguage(int language, QPoint at)
    {
        now_Language = language;
        language_Set_All();
        F *form = forms::get<F>();
        form->move(at);
        form->show();
        form->raise();
        return QTest::qWaitForWindowExposed(form, stateWait) ? form : nullptr;
    }

private slots:
    void initTestCase()
    {
        DQ_START_DESKTOP(m_windowManager, true);
        if (readScreen().isNull())
            QSKIP("the screen cannot be read (not a 24-bit TrueColor X screen)");
        m_backdrop.show();
        m_backdrop.lower();
        QVERIFY(QTest::qWaitForWindowExposed(&m_backdrop, stateWait));
        QDir().mkpath(QStringLiteral(DQ_TEST_OUTPUT_DIR "/screen"));
        engineLinks::install();
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        windowList::install();
        skin_Set_All();
        language_Set_All();
    }

    // The strip shows its letters and nothing else of itself, with and
    // without a compositor, for a still line and for every frame of a
    // scrolled one, and lies inside the screen.
    void desktopLyrics_data()
    {
        QTest::addColumn<bool>("compositing");
        QTest::newRow("no compositor") << false;
        QTest::newRow("compositor") << true;
    }
    void desktopLyrics()
    {
        QFETCH(bool, compositing);
        QProcess compositor;
        if (compositing && !compositorRun::start(compositor, 20000))
            QSKIP("xcompmgr is not installed or does not start (scripts/install-deps installs it)");
        const auto stop = qScopeGuard([&] {
            forms::unload<lrcForm>();
            QVERIFY(compositorRun::stop(compositor, 20000));
        });
        lrcForm *strip = forms::get<lrcForm>();
        strip->isVisible = true;
        strip->startLoad(writeLyrics(u"strip.lrc"_s, u"[00:01.00]青禾乐匣 Sound Harbor\r\n[00:02.00]"_s
                                                         + u"滚动的一行 scrolling line "_s.repeated(12) + u"\r\n"_s));
        strip->showKey(u"00:01"_s);
        QVERIFY(QTest::qWaitForWindowExposed(strip, stateWait));
        const QRect area = window::workArea();
        QVERIFY2(area.contains(strip->geometry()), qPrintable(u"strip at %1,%2 %3x%4"_s.arg(strip->x()).arg(strip->y())
                                                                  .arg(strip->width()).arg(strip->height())));
        QString fault;
        const bool drawn = waitFor([&] { return (fault = stripFault(readScreen(), strip)).isEmpty(); });
        if (!drawn) {
            readScreen().save(shotName(u"desktop_lyrics_fault"_s));
        }
        QVERIFY2(drawn, qPrintable(fault));
        // The X window itself lies where the strip says, with no frame of
        // the window manager around it.
        const programDriver::Window x = programDriver::geometry(strip->winId());
        const qreal ratio = strip->devicePixelRatioF();
        QCOMPARE(QRect(x.x, x.y, x.w, x.h), QRect(strip->geometry().topLeft() * ratio, strip->size() * ratio));

        // A scrolled line: the picture of each frame is on the screen with
        // its shape the moment the strip has drawn it (the window below
        // repaints what the shape gave up when its own turn comes).
        for (int frame = 0; frame < 12; ++frame) {
            strip->showKey(u"00:02"_s);
            if (!compositing) {
                syncWithServer();
                fault = stripFault(readScreen(), strip, true);
                QVERIFY2(fault.isEmpty(), qPrintable(u"frame %1 as drawn: %2"_s.arg(frame).arg(fault)));
            }
            QVERIFY2(waitFor([&] { return (fault = stripFault(readScreen(), strip)).isEmpty(); }),
                     qPrintable(u"frame %1: %2"_s.arg(frame).arg(fault)));
        }
        readScreen().copy(QRect(strip->geometry().topLeft() * ratio, strip->size() * ratio))
            .save(shotName(compositing ? u"desktop_lyrics_composited"_s : u"desktop_lyrics_shaped"_s));
    }

    // The playlist's right-click menu, opened with the mouse as a user opens
    // it, shows on the screen as it draws itself, in every language.
    void playlistMenu_data()
    {
        QTest::addColumn<int>("code");
        for (int code = 0; code < 4; ++code)
            QTest::newRow(languageNames[code]) << code;
    }
    void playlistMenu()
    {
        QFETCH(int, code);
        playList_Form *list = shownInLanguage<playList_Form>(code, {80, 80});
        QVERIFY(list);
        QMenu *menu = forms::get<MenuForm>()->playlist_Menu;
        QString fault = u"the menu never opened"_s;
        bool looked = false;
        // The menu runs its own loop until it closes: look from inside it.
        QTimer poll;
        poll.setInterval(100);
        QElapsedTimer waited;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (QApplication::activePopupWidget() != menu || !menu->isVisible())
                return;
            if (!waited.isValid())
                waited.start();
            const QRect at = screenRead::deviceRect(menu);
            const QImage shot = readScreen();
            fault = drawnFault(shot, menu);
            if (fault.isEmpty())
                fault = alphaFault(menu);
            if (fault.isEmpty() || waited.elapsed() > 15000) {
                shot.copy(at).save(shotName(u"playlist_menu_"_s + QLatin1String(languageNames[code])));
                looked = true;
                poll.stop();
                menu->close();
            }
        });
        poll.start();
        // A click can come before the window manager has placed the list
        // where it is asked for: one that opened nothing is given again, at
        // the list's place as it then is.
        for (int attempt = 0; attempt < 3 && !menu->isVisible() && !looked; ++attempt) {
            const QPoint click = list->mapToGlobal(list->rect().center()) * list->devicePixelRatioF();
            programDriver::xdotool(
                {u"mousemove"_s, QString::number(click.x()), QString::number(click.y()), u"click"_s, u"3"_s});
            if (QTest::qWaitFor([&] { return menu->isVisible() || looked; }, 10000))
                break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(looked, 40000);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        list->hide();
    }

    // A compositor that starts and stops while the strip shows leaves it
    // showing its letters alone (never a band of its own colour or black).
    void desktopLyricsThroughCompositorChanges()
    {
        QProcess compositor;
        const auto stop = qScopeGuard([&] {
            forms::unload<lrcForm>();
            QVERIFY(compositorRun::stop(compositor, 20000));
        });
        lrcForm *strip = forms::get<lrcForm>();
        strip->isVisible = true;
        strip->startLoad(writeLyrics(u"follow.lrc"_s, u"[00:01.00]青禾乐匣 Sound Harbor\r\n"_s));
        strip->showKey(u"00:01"_s);
        QVERIFY(QTest::qWaitForWindowExposed(strip, stateWait));
        QString fault;
        QVERIFY2(waitFor([&] { return (fault = stripFault(readScreen(), strip)).isEmpty(); }), qPrintable(fault));
        if (!compositorRun::start(compositor, 20000))
            QSKIP("xcompmgr is not installed or does not start (scripts/install-deps installs it)");
        QVERIFY2(waitFor([&] { return (fault = stripFault(readScreen(), strip)).isEmpty(); }),
                 qPrintable(u"once the compositor runs: "_s + fault));
        QVERIFY(compositorRun::stop(compositor, 20000));
        QVERIFY2(waitFor([&] { return (fault = stripFault(readScreen(), strip)).isEmpty(); }),
                 qPrintable(u"once the compositor is gone: "_s + fault));
    }

    // Ticked check boxes and chosen option buttons look enabled on the
    // screen: the settings' Auto-Play, play order and language, and the news
    // panel's "do not show at start".
    void marksLookEnabled()
    {
        playSetForm *settings = shownInLanguage<playSetForm>(0, {40, 40});
        QVERIFY(settings);
        settings->show_Frame(settings->playFrame);
        QVERIFY(settings->isAutoPlay->isChecked() && settings->Play_Order->isChecked());
        QVERIFY(settings->isAutoPlay->isEnabled() && settings->Play_Order->isEnabled());
        QString fault;
        const auto marks = [&](std::initializer_list<QAbstractButton *> buttons) {
            return waitFor([&] {
                const QImage shot = readScreen();
                for (QAbstractButton *b : buttons)
                    if (!(fault = markFault(shot, b)).isEmpty())
                        return false;
                return true;
            });
        };
        QVERIFY2(marks({settings->isAutoPlay, settings->Play_Order}), qPrintable(fault));
        QVERIFY2((fault = alphaFault(settings)).isEmpty(), qPrintable(fault));
        settings->show_Frame(settings->Language_Frame);
        QVERIFY(settings->Language_China->isChecked());
        QVERIFY2(marks({settings->Language_China}), qPrintable(fault));
        settings->hide();

        forms::get<welcomeForm>()->autoShow->setChecked(true);
        welcomeForm *news = shownInLanguage<welcomeForm>(0, {60, 60});
        QVERIFY(news);
        QVERIFY2(marks({news->autoShow}), qPrintable(fault));
        QVERIFY2((fault = alphaFault(news)).isEmpty(), qPrintable(fault));
        news->hide();
    }

    // The desktop-lyrics preview in the settings, far wider than its box at
    // its 36 points, shows the sample from its start with an ellipsis, as a
    // box holding just the part that fits would (not its end, cut at the
    // left).
    void lyricsPreviewShowsItsStart()
    {
        playSetForm *settings = forms::get<playSetForm>();
        settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(settings, stateWait));
        settings->show_Frame(settings->lrc_Frame);
        QLineEdit *preview = settings->desktop_Lrc_Preview;
        preview->setText(u"青禾乐匣 DQ Sound Harbor 2011"_s);
        QFont f = preview->font();
        f.setPointSize(36);
        preview->setFont(f);
        preview->clearFocus();
        QTRY_VERIFY_WITH_TIMEOUT(preview->isVisible(), stateWait);
        // The line edit's text area: inside its frame, two pixels each side.
        const int frame = preview->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, preview);
        const int room = preview->width() - 2 * frame - 2 * 2;
        QVERIFY2(preview->fontMetrics().horizontalAdvance(preview->text()) > room, "the sample fits: nothing to show");
        const QImage shown = preview->grab().toImage();

        QLineEdit fitting;
        fitting.setFont(f);
        fitting.setPalette(preview->palette());
        fitting.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        fitting.resize(preview->size());
        fitting.setText(preview->fontMetrics().elidedText(preview->text(), Qt::ElideRight, room));
        QVERIFY(fitting.text().endsWith(QChar(0x2026)) && fitting.text().startsWith(u"青"_s));
        fitting.setCursorPosition(0);
        const QImage expected = fitting.grab().toImage();
        QCOMPARE(shown.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (!near(shown.pixel(x, y), expected.pixel(x, y), 8))
                    ++differing;
        if (differing > shown.width() * shown.height() / 200) {
            shown.save(shotName(u"lyrics_preview"_s));
            expected.save(shotName(u"lyrics_preview_expected"_s));
        }
        // A scaled screen smooths a few edge pixels differently; a cut or
        // shifted text differs in thousands.
        QVERIFY2(differing <= shown.width() * shown.height() / 200,
                 qPrintable(u"%1 pixels differ from the sample's start"_s.arg(differing)));
        settings->hide();
    }

    // The tag window shows on the screen as it draws itself.
    void tagWindow()
    {
        another_PlayInfo_Form *tags = shownInLanguage<another_PlayInfo_Form>(0, {60, 60});
        QVERIFY(tags);
        // Where the window lies is read at each look: the window manager may
        // still be placing it when it is first exposed.
        QImage shot;
        QString fault;
        const bool drawn = waitFor([&] {
            shot = readScreen();
            return (fault = drawnFault(shot, tags)).isEmpty();
        });
        if (!drawn) {
            shot.save(shotName(u"tag_window_fault"_s));
            tags->grab().save(shotName(u"tag_window_own"_s));
            const programDriver::Window x = programDriver::geometry(tags->winId());
            QFAIL(qPrintable(u"%1 (the X window at %2,%3 %4x%5)"_s.arg(fault).arg(x.x).arg(x.y).arg(x.w).arg(x.h)));
        }
        fault = alphaFault(tags);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        shot.copy(screenRead::deviceRect(tags)).save(shotName(u"tag_window"_s));
        tags->hide();
    }

    // A news list longer than its frame: the user brings its last row fully
    // into view with the keys, the wheel or the bar, and the first back
    // again, as real input to the shown panel.
    void newsList_reachesItsLastItem_data()
    {
        QTest::addColumn<QString>("input");
        // The keys first, while the panel takes the focus from nobody: shown
        // again after a hide with no other window of ours between, it was
        // seen active by the window manager's count and not by the toolkit's.
        QTest::newRow("keys") << u"keys"_s;
        QTest::newRow("wheel") << u"wheel"_s;
        QTest::newRow("bar") << u"bar"_s;
    }
    void newsList_reachesItsLastItem()
    {
        QFETCH(QString, input);
        if (m_news.port() == 0) {
            QVERIFY2(m_news.start(m_dir.path()), qPrintable(m_news.error()));
            writeAll(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u"/dqPlayer.ini"_s,
                     u"[online]\nnews=%1\n[network]\nassume=online\n"_s.arg(m_news.base()).toUtf8());
            QString items;
            for (int j = 0; j < 20; ++j)
                items += u"databases_0_%1_Str=新闻条目 news item %2\r\ndatabases_0_%1_Link=https://news.example/%1\r\n"_s
                             .arg(j).arg(j + 1);
            writeAll(m_dir.filePath(u"news.ini"_s),
                     (u"[check]\r\nvesion=0.0.1\r\nupdate=1\r\n[config]\r\ntitle=News\r\nprovider=P\r\n"
                      "providerLink=https://p.example/\r\nbuttonStr0=A\r\nbuttonStr1=B\r\nbuttonStr2=C\r\n"
                      "[Advertising]\r\nAdvertisingNumbers=0\r\n[databases]\r\ndatabases_0_Ubound=20\r\n"_s
                      + items + u"databases_1_Ubound=0\r\ndatabases_2_Ubound=0\r\n"_s)
                         .toUtf8());
        }
        welcomeForm *panel = forms::get<welcomeForm>();
        // Shown earlier and hidden: the window manager lets go of it first.
        QTRY_VERIFY_WITH_TIMEOUT(!programDriver::isManaged(panel->winId()), 20000);
        panel->Start(false);
        QVERIFY2(QTest::qWaitForWindowExposed(panel, 20000), qPrintable(programDriver::activeReport(panel)));
        const auto hideAgain = qScopeGuard([panel] {
            panel->close_Click();
            QTRY_VERIFY_WITH_TIMEOUT(!programDriver::isManaged(panel->winId()), 20000);
        });
        PictureBox *frame = panel->FrameDate[0];
        const auto &rows = panel->databases[0];
        QCOMPARE(int(rows.size()), 20);
        const auto wholeInFrame = [frame](const QWidget *row) {
            const QRect r(row->mapTo(frame, QPoint(0, 0)), row->size());
            return r.top() >= 0 && r.bottom() < frame->height();
        };
        QVERIFY(wholeInFrame(rows.front()));
        QVERIFY(!wholeInFrame(rows.back()));
        auto *bar = frame->findChild<QScrollBar *>();
        QVERIFY(bar && bar->isVisible());

        const qreal ratio = panel->devicePixelRatioF();
        const auto pointAt = [ratio](const QWidget *w, QPoint at) {
            const QPoint g = w->mapToGlobal(at) * ratio;
            programDriver::xdotool({u"mousemove"_s, u"--sync"_s, QString::number(g.x()), QString::number(g.y())});
        };
        // Down to the end, then up to the start, as this row's user does it.
        const auto scroll = [&](bool down) {
            if (input == u"keys"_s) {
                programDriver::xdotool({u"key"_s, u"--clearmodifiers"_s, down ? u"End"_s : u"Home"_s});
            } else if (input == u"wheel"_s) {
                pointAt(frame, QPoint(frame->width() / 3, frame->height() / 2));
                programDriver::xdotool({u"click"_s, u"--repeat"_s, u"12"_s, u"--delay"_s, u"50"_s, down ? u"5"_s : u"4"_s});
            } else {
                pointAt(bar, QPoint(bar->width() / 2, down ? bar->height() - 3 : 3));
                programDriver::xdotool({u"click"_s, u"--repeat"_s, u"8"_s, u"--delay"_s, u"80"_s, u"1"_s});
            }
        };
        if (input == u"keys"_s) {
            // The user clicks into the panel (on its title) before typing.
            QVERIFY2(programDriver::untilActive(panel,
                                                [&] {
                                                    pointAt(panel->title, panel->title->rect().center());
                                                    programDriver::xdotool({u"click"_s, u"1"_s});
                                                }),
                     qPrintable(programDriver::activeReport(panel)));
        }
        scroll(true);
        QTRY_VERIFY_WITH_TIMEOUT(wholeInFrame(rows.back()), 20000);
        QCOMPARE(bar->value(), bar->maximum());
        readScreen().copy(QRect(panel->geometry().topLeft() * ratio, panel->size() * ratio))
            .save(shotName(u"news_list_end_"_s + input));
        scroll(false);
        QTRY_VERIFY_WITH_TIMEOUT(wholeInFrame(rows.front()) && bar->value() == 0, 20000);
    }
};

QTEST_MAIN(tst_screen_drawing)
#include "tst_screen_drawing.moc"
