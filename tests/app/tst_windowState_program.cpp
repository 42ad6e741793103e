// The whole program under openbox, driven by real keys and clicks: every
// window that shows the player, made before the player changed state and
// hidden meanwhile, or made only afterwards, shows the player as it is the
// moment it appears (title, position and length, progress, play or pause
// face, lyric line, the track's name), playing, paused or stopped at the
// end of the track. The look is taken as the window is shown, before any
// tick of its own could bring it up to date.
#include "app/programDriver.h"
#include "app/startLoad_Form.h"
#include "core/publciParameter.h"
#include "formats/lrcReader.h"
#include "lyrics/doLrcForm.h"
#include "platform/window.h"
#include "lyrics/lrcForm.h"
#include "online/search_Lrc_Internet_Form.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "support/nowMusic.h"
#include "platform/message_box.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/miniForm.h"
#include "playback/playInfo_Form.h"
#include "playback/playerSurfaces.h"
#include "engine/player.h"
#include "engine/trackSideEffects.h"
#include "support/stateWait.h"
#include "support/testFiles.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using nowMusic::mode;

int seconds(const QString &hhmmss)
{
    const QStringList p = hhmmss.split(u':');
    return p.size() == 3 ? p[0].toInt() * 3600 + p[1].toInt() * 60 + p[2].toInt() : -1;
}

// What a window showed, and what the engine said at the same moment.
struct Look {
    bool taken = false;
    QString shown, expected;   // "title | time | fill | faces" or the window's own text
    bool playing = false;
};

// Takes a look at a window as it is shown: the event is seen before the
// window's own handlers, and the look is taken once they are done, before
// the next tick of the beat.
class ShowWatch : public QObject
{
public:
    std::function<bool(QObject *)> isTarget;
    std::function<Look()> take;
    Look look;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !look.taken && isTarget && isTarget(watched)) {
            isTarget = nullptr;
            QMetaObject::invokeMethod(this, [this] { look = take(); look.taken = true; }, Qt::QueuedConnection);
        }
        return false;
    }
};

// What the main window held when it was first painted.
class FirstPaint : public QObject
{
public:
    bool seen = false;
    QString title, time;
    bool pauseFace = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!seen && event->type() == QEvent::Paint && watched->inherits("Main")) {
            const Main *main = static_cast<const Main *>(watched);
            seen = true;
            title = main->playInfo_Show->caption();
            time = main->play_Time->caption();
            pauseFace = main->pauseButton->isVisibleTo(main) && !main->playButton->isVisibleTo(main);
        }
        return false;
    }
};

// Title, time, fill and faces of a player window against the engine's
// position, length and mode at this moment. A playing position may have
// moved on by a second and a little fill since the window drew it.
Look playerLook(int window, Label *title, Label *time, Shape *fill, Image *play, Image *pause)
{
    Look l;
    const QString m = mode();
    l.playing = m == QLatin1String("playing");
    const bool stopped = get_Length() == 0 || m == QLatin1String("stopped");
    const QString expectTitle = stopped ? welcome_Text : nowPlay_Title;
    const QString expectTime = stopped ? QStringLiteral("00:00:00 - 00:00:00") : get_Position_Text() + QStringLiteral(" - ") + get_Length_Text();
    const double expectFill = stopped ? 15 : get_Progress_Width(window);
    QString shownTime = time->caption();
    double shownFill = twips::width(fill);
    if (l.playing) {
        // Within a second and 1/20 of the bar of the engine counts as the same.
        const QStringList s = shownTime.split(QStringLiteral(" - ")), e = expectTime.split(QStringLiteral(" - "));
        if (s.size() == 2 && e.size() == 2 && s[1] == e[1] && qAbs(seconds(s[0]) - seconds(e[0])) <= 1)
            shownTime = expectTime;
        if (qAbs(shownFill - expectFill) <= twips::width(fill->parentWidget()) / 20)
            shownFill = expectFill;
    } else if (qAbs(shownFill - expectFill) <= 15) {
        shownFill = expectFill;
    }
    const auto faces = [](bool p, bool q) { return QStringLiteral("%1%2").arg(p ? "play" : "").arg(q ? "pause" : ""); };
    l.shown = QStringList{title->caption(), shownTime, QString::number(shownFill),
                          faces(play->isVisible(), pause->isVisible())}.join(QStringLiteral(" | "));
    l.expected = QStringList{expectTitle, expectTime, QString::number(expectFill), faces(!l.playing, l.playing)}
                     .join(QStringLiteral(" | "));
    return l;
}

} // namespace

class tst_windowState_program : public QObject
{
    Q_OBJECT
    programDriver::WindowManager m_wm;
    QTemporaryDir m_media;
    QString m_clip;
    programDriver::KeyReleases m_keys;
    FirstPaint m_firstPaint;
    Main *m = nullptr;

    // A key to the main window, returning once the program has taken its release.
    void key(const QString &name, Qt::Key k)
    {
        activate(m);
        QVERIFY2(programDriver::pressKeys(m_keys, name, k, stateWait), qPrintable(name));
    }

    void clickAt(QWidget *w, QPoint at)
    {
        // The point on the screen from where X has the window: the toolkit's
        // own place for a window that placed itself as it was shown was seen
        // to stay at 0,0 under load (the track information window).
        QPoint global = w->mapToGlobal(at);
        const programDriver::Window placed = programDriver::geometry(w->window()->winId());
        if (placed.x >= 0 && placed.y >= 0) {
            const QPoint onScreen = QPoint(placed.x, placed.y) + w->mapTo(w->window(), at);
            if (onScreen != global)
                qInfo().noquote() << "the toolkit maps" << w->objectName() << "to" << global << "; on the screen it is at" << onScreen;
            global = onScreen;
        }
        programDriver::xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
        programDriver::xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    void activate(QWidget *w)
    {
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), stateWait);
        // Right after the video window went, openbox may leave the
        // activation unanswered: a click on the window's top row, as a
        // user would give, activates it.
        QVERIFY2(programDriver::activate(w, 60000, QPoint(w->width() / 2, 8)), qPrintable(programDriver::activeReport(w)));
    }

    void clickOn(QWidget *w)
    {
        QTRY_VERIFY2_WITH_TIMEOUT(w->isVisible(), qPrintable(w->objectName()), stateWait);
        // Shown to the toolkit is not yet on the screen: a click before the
        // X server maps the window falls on whatever lies below it.
        QVERIFY2(QTest::qWaitForWindowExposed(w->window(), stateWait), qPrintable(w->objectName()));
        // The mini strip is not the window manager's to activate: it takes the click as it is.
        if (!(w->window()->windowFlags() & Qt::X11BypassWindowManagerHint)) {
            activate(w->window());
        } else {
            QVERIFY2(programDriver::bringDownFromTopEdge(w->window(), stateWait), qPrintable(QString::number(w->window()->y())));
        }
        clickAt(w, w->rect().center());
    }

    // The track playing from near its start (a click on the seek bar's left end).
    void playFromStart()
    {
        activate(m);
        if (mode() != QLatin1String("playing") || get_Length() == 0)
            clickAt(m->load_Played_BG, QPoint(m->load_Played_BG->width() / 20, m->load_Played_BG->height() / 2));
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(forms::get<lrcForm>()->Timer1->isActive(), stateWait);
    }

    void toState(const QString &state)
    {
        if (state == QLatin1String("playing")) {
            // Long enough for a window hidden meanwhile to fall behind.
            const QString from = get_Position_Text();
            QTRY_VERIFY_WITH_TIMEOUT(seconds(get_Position_Text()) >= seconds(from) + 2, 30000);
        } else if (state == QLatin1String("paused")) {
            QTest::qWait(0);
            const QString from = get_Position_Text();
            QTRY_VERIFY_WITH_TIMEOUT(seconds(get_Position_Text()) >= seconds(from) + 1, 30000);
            key(QStringLiteral("F3"), Qt::Key_F3);
            QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("paused"), stateWait);
        } else {
            // Played to its end, with auto-play off: the track stays open and stopped.
            activate(m);
            clickAt(m->load_Played_BG, QPoint(m->load_Played_BG->width() * 97 / 100, m->load_Played_BG->height() / 2));
            QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("stopped"), 30000);
            QVERIFY(get_Length() > 0);
        }
    }

    struct Window {
        std::function<void()> open, close;
        std::function<bool()> shown;
        std::function<bool(QObject *)> isTarget;
        std::function<void()> unload;
        std::function<Look()> look;
    };

    Window window(const QString &name)
    {
        Window w;
        if (name == QLatin1String("mini")) {
            w.open = [this] { clickOn(m->mini_Button); };
            w.close = [this] { clickOn(forms::get<miniForm>()->mini_Button); };
            w.shown = [] { return forms::existing<miniForm>() && forms::existing<miniForm>()->isVisible(); };
            w.isTarget = [](QObject *o) { return o->inherits("miniForm"); };
            w.unload = [] { forms::unload<miniForm>(); };
            w.look = [] {
                miniForm *f = forms::get<miniForm>();
                return playerLook(1, f->playInfo_Show, f->play_Time, f->load_Played, f->playButton, f->pauseButton);
            };
        } else if (name == QLatin1String("video")) {
            w.open = [this] { clickOn(m->videoScreen_Button); };
            w.close = [this] {
                key(QStringLiteral("F11"), Qt::Key_F11);
                // Shown again before openbox let go of it, it would stay unmapped.
                const qulonglong id = forms::get<VideoScreen_Form>()->winId();
                QTRY_VERIFY_WITH_TIMEOUT(!programDriver::isManaged(id), 20000);
            };
            w.shown = [] { return forms::existing<VideoScreen_Form>() && forms::existing<VideoScreen_Form>()->isVisible(); };
            w.isTarget = [](QObject *o) { return o->inherits("VideoScreen_Form"); };
            w.unload = [] {};   // the video's own window: made when the video opened
            w.look = [] {
                VideoScreen_Form *f = forms::get<VideoScreen_Form>();
                return playerLook(2, f->playInfo_Show, f->play_Time, f->load_Played, f->playButton, f->pauseButton);
            };
        } else if (name == QLatin1String("track information")) {
            w.open = [this] { clickOn(m->playInfo); };
            w.close = [this] { clickOn(forms::get<playInfo_Form>()->close); };
            w.shown = [] { return forms::existing<playInfo_Form>() && forms::existing<playInfo_Form>()->isVisible(); };
            w.isTarget = [](QObject *o) { return o->inherits("playInfo_Form"); };
            w.unload = [] { forms::unload<playInfo_Form>(); };
            w.look = [] {
                playInfo_Form *f = forms::get<playInfo_Form>();
                Look l;
                l.shown = f->playName->caption() + QStringLiteral(" | ") + f->lrc_Text->caption();
                l.expected = last_File_Info().playName + QStringLiteral(" | ") + forms::get<lrcForm>()->lrc_Str;
                return l;
            };
        } else if (name == QLatin1String("desktop lyrics")) {
            w.open = [this] { clickOn(m->desktop_Lrc); };
            w.close = [this] { clickOn(m->desktop_Lrc); };
            w.shown = [] { return forms::get<lrcForm>()->lrc_Text->isVisible(); };
            w.isTarget = [](QObject *o) { return o == forms::get<lrcForm>()->lrc_Text; };
            w.unload = [] {};   // there from the start: it keeps the lyrics
            w.look = [] {
                lrcForm *f = forms::get<lrcForm>();
                Look l;
                l.shown = f->lrc_Text->caption();
                l.expected = lrc::shownLine(f->lrc_Str);
                return l;
            };
        } else if (name == QLatin1String("lyrics window")) {
            w.open = [this] { clickOn(m->search_Lrc_Internet); };
            w.close = [this] { clickOn(m->search_Lrc_Internet); };
            w.shown = [] {
                return forms::existing<search_Lrc_Internet_Form>() && forms::existing<search_Lrc_Internet_Form>()->isVisible();
            };
            w.isTarget = [](QObject *o) { return o->inherits("search_Lrc_Internet_Form"); };
            w.unload = [] { forms::unload<search_Lrc_Internet_Form>(); };
            w.look = [] {
                Look l;
                l.shown = forms::get<search_Lrc_Internet_Form>()->songName_Text->text();
                l.expected = get_Song_Name(nowPlay_File);
                return l;
            };
        } else {
            w.open = [this] { clickOn(m->do_Lrc); };
            // It opens over the main window, on its toggle, and other windows
            // that stay above it may cover its close image: closed through
            // the window manager (Alt+F4), which does what its close does.
            w.close = [this] {
                doLrcForm *editor = forms::get<doLrcForm>();
                activate(editor);
                programDriver::xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")});
            };
            w.shown = [] { return forms::existing<doLrcForm>() && forms::existing<doLrcForm>()->isVisible(); };
            w.isTarget = [](QObject *o) { return o->inherits("doLrcForm"); };
            w.unload = [] { forms::unload<doLrcForm>(); };
            w.look = [] {
                doLrcForm *f = forms::get<doLrcForm>();
                Look l;
                l.shown = QStringLiteral("%1 rows, %2").arg(f->lrcList->count()).arg(f->lrcList->isEnabled() ? "open" : "closed");
                l.expected = QStringLiteral("%1 rows, open").arg(forms::get<lrcForm>()->List1.size());
                return l;
            };
        }
        return w;
    }

    // Closes the window as a user would. Should it stay, the answer says what
    // took the click: the window under the pointer, as X and the toolkit see it.
    QString closeWindow(const Window &w)
    {
        w.close();
        if (QTest::qWaitFor([&] { return !w.shown(); }, stateWait))
            return {};
        // What took the click, as X, the window manager and the toolkit see it.
        const QWidget *at = QApplication::widgetAt(QCursor::pos());
        QString report = QStringLiteral("under the pointer (%1): %2 in %3\nour shown windows:")
                             .arg(programDriver::xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}).simplified(),
                                  at ? at->objectName() + QLatin1Char('/') + QLatin1String(at->metaObject()->className())
                                     : QStringLiteral("no widget of ours"),
                                  at ? QLatin1String(at->window()->metaObject()->className()) : QLatin1String("-"));
        for (const QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                report += QStringLiteral("\n  %1 0x%2 at %3,%4 %5x%6%7")
                              .arg(QLatin1String(top->metaObject()->className()))
                              .arg(top->winId(), 0, 16)
                              .arg(top->x()).arg(top->y()).arg(top->width()).arg(top->height())
                              .arg(top->windowFlags() & Qt::WindowStaysOnTopHint ? QStringLiteral(", on top") : QString());
        report += QLatin1Char('\n') + programDriver::toolOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING"),
                                                                                  QStringLiteral("_NET_ACTIVE_WINDOW")})
                  + programDriver::toolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-lG")});
        // Qt Test cuts a failure's message short: the whole report goes to the log.
        qInfo().noquote() << "a window stayed after its close;" << report;
        return QStringLiteral("still shown after its close (what took the click: the log just above)");
    }

private slots:
    void initTestCase()
    {
        DQ_START_DESKTOP(m_wm, true);
        qApp->installEventFilter(&m_keys);
        mci::setAudioOutput(QStringLiteral("null"));
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        app::setExitOverride([](int) {});
        m_clip = m_media.filePath(QStringLiteral("Harbor Clip.mp4"));
        QVERIFY(QFile::copy(QStringLiteral(DQ_FIXTURES_DIR "/long_clip.mp4"), m_clip));
        QByteArray lyrics;
        for (int s = 0; s < 30; ++s)
            lyrics += QStringLiteral("[00:%1.00]line at %2 s\r\n").arg(s, 2, 10, QLatin1Char('0')).arg(s).toUtf8();
        QVERIFY(writeFile(m_media.filePath(QStringLiteral("Harbor Clip.lrc")), lyrics));
        const QString listFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                   + QStringLiteral("/DQ SoftWare/青禾乐匣/List");
        QVERIFY(QDir().mkpath(listFolder));
        QVERIFY(writeFile(listFolder + QStringLiteral("/dqPlayList.m3u"), m_clip.toUtf8() + "\r\n"));
        save_LastPlayFileName(m_clip);

        qApp->installEventFilter(&m_firstPaint);
        forms::get<startLoad_Form>();
        m = forms::get<Main>();
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        // Settings as the dialog sets them: videos in the player's window,
        // and a track that ends stays stopped.
        videoInterface_Value = 1;
        isAutoPlay_Value = 1;
        // Stopped and played again, the video opens in the player's window.
        key(QStringLiteral("F4"), Qt::Key_F4);
        QTRY_COMPARE_WITH_TIMEOUT(get_Length(), 0, stateWait);
        key(QStringLiteral("F2"), Qt::Key_F2);
        QTRY_VERIFY_WITH_TIMEOUT(m->videoScreen_Button->isVisible(), stateWait);
        playFromStart();
        QTRY_VERIFY_WITH_TIMEOUT(forms::get<lrcForm>()->isOK, stateWait);
        // Clear of the windows that open in the middle of the screen and
        // stay above it (the video, the lyrics window), so that its toggles
        // can be clicked, and the LRC editor opened over it with them.
        const QPoint right(window::workArea().right() + 1 - m->frameGeometry().width(), m->y());
        m->move(right);
        QTRY_COMPARE_WITH_TIMEOUT(m->pos(), right, stateWait);
    }

    // The resumed track is on the main window from its first paint: no
    // empty player first, the title and times a fade-in later.
    void resumedTrackOnFirstPaint()
    {
        qApp->removeEventFilter(&m_firstPaint);
        QVERIFY(m_firstPaint.seen);
        QCOMPARE(m_firstPaint.title, nowPlay_Title);
        QVERIFY2(m_firstPaint.time.endsWith(QStringLiteral(" - ") + get_Length_Text()), qPrintable(m_firstPaint.time));
        QVERIFY(m_firstPaint.pauseFace);
    }

    void windowShowsThePlayer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("madeBefore");
        for (const char *name : {"mini", "video", "track information", "desktop lyrics", "lyrics window", "LRC editor"})
            for (const char *state : {"playing", "paused", "stopped"})
                for (bool before : {true, false})
                    QTest::addRow("%s, %s, made %s", name, state, before ? "before" : "after") << QString::fromLatin1(name)
                                                                                              << QString::fromLatin1(state) << before;
    }
    void windowShowsThePlayer()
    {
        QFETCH(QString, name);
        QFETCH(QString, state);
        QFETCH(bool, madeBefore);
        Window w = window(name);
        playFromStart();
        if (w.shown()) {
            const QString closing = closeWindow(w);
            QVERIFY2(closing.isEmpty(), qPrintable(closing));
        }
        if (madeBefore) {
            w.open();
            QTRY_VERIFY_WITH_TIMEOUT(w.shown(), stateWait);
            const QString closing = closeWindow(w);
            QVERIFY2(closing.isEmpty(), qPrintable(closing));
        } else {
            w.unload();
        }
        toState(state);

        ShowWatch watch;
        watch.isTarget = w.isTarget;
        watch.take = w.look;
        qApp->installEventFilter(&watch);
        w.open();
        QTRY_VERIFY_WITH_TIMEOUT(watch.look.taken, stateWait);
        qApp->removeEventFilter(&watch);
        QCOMPARE(watch.look.shown, watch.look.expected);
        const QString closing = closeWindow(w);
        QVERIFY2(closing.isEmpty(), qPrintable(closing));
    }
};

QTEST_MAIN(tst_windowState_program)
#include "tst_windowState_program.moc"
