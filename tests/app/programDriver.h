#pragma once
// Drives the real player from whole-program tests: its environment (a private
// home, answered message boxes and dialogs), real X input through xdotool and
// a real window manager (openbox) that closes windows as a desktop does.
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <optional>

namespace programDriver {

struct Window {
    qulonglong id = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

// The main window's and the playlist's sizes in pixels (twips / 15), by
// which waitForWindow finds them.
inline constexpr int mainW = 4245 / 15, mainH = 5775 / 15;
inline constexpr int listW = 6735 / 15, listH = 5820 / 15;

// What one of the X tools (xdotool, xwininfo, xprop, wmctrl) prints. The
// program under test keeps running while the tool works, as it does for a
// user's input: a test that runs the player in its own process would
// otherwise hold it still, and on a loaded machine xdotool was seen to wait
// more than ten seconds for the X server then. A call that does not end is
// named in the log, not cut off silently halfway through its keys.
inline QString toolOutput(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return {};
    const bool ended = QCoreApplication::instance()
                           ? QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 60000)
                           : p.waitForFinished(60000) || p.state() == QProcess::NotRunning;
    if (!ended) {
        qWarning().noquote() << program << args.join(u' ') << "did not end in 60 s";
        p.kill();
        p.waitForFinished(5000);
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString xdotool(const QStringList &args)
{
    return toolOutput(QStringLiteral("xdotool"), args);
}

// Where the window is now, in screen pixels. xwininfo rather than xdotool:
// under a window manager that frames the window xdotool counts the frame's
// offset twice.
inline Window geometry(qulonglong id)
{
    const QString info = toolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    const auto value = [&info](const char *key) {
        const auto m = QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(key))).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return {id, value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
}

// The window's whole title as the X server holds it (WM_NAME: the rolled
// caption goes to _NET_WM_NAME only).
inline QString windowName(qulonglong id)
{
    return toolOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("WM_NAME")});
}

// Whether `process` has ended, waiting up to `ms` for it. Qt's own wait
// answers false for a process that already ended while the test ran an
// event loop, which is the quick close a test hopes for.
inline bool ended(QProcess &process, int ms)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(ms);
}

// A visible window of the player with this pixel size.
inline bool waitForWindow(int w, int h, Window *found, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const QStringList ids = xdotool({"search", "--onlyvisible", "--classname", "dqplayer"}).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            const Window g = geometry(id.toULongLong());
            if (g.w == w && g.h == h) {
                *found = g;
                return true;
            }
        }
        QTest::qWait(200);
    }
    return false;
}

// True while a visible window of the player has this X id.
inline bool isShown(qulonglong id)
{
    const QStringList ids = xdotool({"search", "--onlyvisible", "--classname", "dqplayer"}).split(u'\n', Qt::SkipEmptyParts);
    return ids.contains(QString::number(id));
}

inline bool waitUntilHidden(qulonglong id, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (isShown(id) && t.elapsed() < ms)
        QTest::qWait(100);
    return !isShown(id);
}

// True while the window manager holds the window among its clients. A window
// hidden and shown again before the window manager let go of it can stay
// unmapped for good (openbox drops the second map request), so a test that
// hides a window and shows it again waits for this in between, as a user
// sees the window gone before bringing it back.
inline bool isManaged(qulonglong id)
{
    const QString hex = QStringLiteral("0x%1 ").arg(id, 8, 16, QLatin1Char('0'));
    for (const QString &line : toolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).split(u'\n'))
        if (line.startsWith(hex))
            return true;
    return false;
}

// openbox on the test's screen (scripts/run-test gives each test its own).
// Without a window manager nothing closes a window from outside; with it the
// player's windows get the close of Alt+F4 and of the title bar.
// The common start of a test that drives shown windows: it skips without an
// X screen, openbox or wmctrl (or without xdotool when the test types
// through it) and fails when openbox is there but does not come up to
// manage the windows.
#define DQ_START_DESKTOP(windowManager, needsXdotool)                                                      \
    do {                                                                                                  \
        if (QGuiApplication::platformName() != QLatin1String("xcb"))                                      \
            QSKIP("needs an X screen");                                                                   \
        if ((needsXdotool) && programDriver::xdotool({QStringLiteral("version")}).isEmpty())              \
            QSKIP("xdotool is not installed (scripts/install-deps --test installs it)");                  \
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()                            \
            || QStandardPaths::findExecutable(QStringLiteral("wmctrl")).isEmpty())                         \
            QSKIP("openbox or wmctrl is not installed (scripts/install-deps --test installs them)");      \
        QVERIFY2((windowManager).start(), "openbox did not come up");                                     \
    } while (false)

class WindowManager
{
public:
    // False when openbox is missing or does not come up.
    bool start(int ms = 20000)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(ms))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (m_process.state() != QProcess::Running)
                return false;
            if (toolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).contains(QLatin1String("Openbox"), Qt::CaseInsensitive))
                return managesWindows(ms - int(t.elapsed()));
            QTest::qWait(100);
        }
        return false;
    }
    ~WindowManager()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    // openbox names itself before it has finished starting, and a window
    // mapped in between can be left unmapped and unmanaged for good (one
    // start in a few under load). So a window of the test's own is shown
    // until openbox takes it among its clients, then closed again, before
    // the test shows its windows.
    bool managesWindows(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && m_process.state() == QProcess::Running) {
            QWindow probe;
            probe.setTitle(QStringLiteral("window manager probe"));
            probe.resize(8, 8);
            probe.show();
            const qulonglong id = probe.winId();
            const bool managed = QTest::qWaitFor([id] { return isManaged(id); }, 2000);
            probe.destroy();
            if (managed)
                return QTest::qWaitFor([id] { return !isManaged(id); }, qMax(ms - int(t.elapsed()), 1000));
        }
        return false;
    }

    QProcess m_process;
};

// The title bar's close: the window manager asks the window to close
// (_NET_CLOSE_WINDOW, then WM_DELETE_WINDOW), as a click on its × does.
inline void closeFromTitleBar(qulonglong id)
{
    toolOutput(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("0x%1").arg(id, 0, 16)});
}

// Alt+F4 to the window once the window manager has made it the active one,
// and again while it is still shown a while later: a key given while openbox
// is still moving the focus there closes nothing. False when it never became
// active (the keys are then not sent: they would close whichever window had
// the focus).
inline bool closeWithAltF4(qulonglong id, int ms = 60000)
{
    const QString me = QString::number(id);
    bool sent = false;
    QElapsedTimer t, sinceKeys;
    t.start();
    while (t.elapsed() < ms && isShown(id)) {
        if (sent && sinceKeys.elapsed() < 5000) {
            QTest::qWait(100);
            continue;
        }
        xdotool({"windowactivate", me});
        QTest::qWait(100);
        if (xdotool({"getactivewindow"}).trimmed() == me) {
            xdotool({"key", "--clearmodifiers", "alt+F4"});
            sent = true;
            sinceKeys.start();
        }
    }
    return sent;
}

// Waits until `w` itself is the program's active window. The toolkit's own
// wait (QTest::qWaitForWindowActive) also counts a dialog as active while
// the window it is transient for has the focus, which keys do not reach.
inline bool waitForActive(QWidget *w, int ms = 20000)
{
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, ms);
}

// Asks for something that makes a window of this program the active one
// (a click on it, the window manager's activation) until it is. openbox can
// drop a request that comes while it is still moving the focus after
// another window went away (and then gives the focus where its own rule
// says), so one request is no proof: each is given a few seconds, then
// made again, up to `ms` in all.
inline bool untilActive(QWidget *w, const std::function<void()> &request, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    do {
        if (QApplication::activeWindow() == w)
            return true;
        request();
        if (QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 3000))
            return true;
    } while (t.elapsed() < ms);
    return false;
}

// Who is active by the window manager's and by the toolkit's account, for
// the message of a test that waited for a window in vain.
inline QString activeReport(QWidget *w)
{
    const auto mapState = QRegularExpression(QStringLiteral("Map State:\\s*(\\S+)"))
                              .match(toolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())}));
    const QWidget *active = QApplication::activeWindow();
    const QWidget *modal = QApplication::activeModalWidget();
    const QString xActive = xdotool({QStringLiteral("getactivewindow")}).trimmed();
    const QString xFocus = xdotool({QStringLiteral("getwindowfocus")}).trimmed();
    return QStringLiteral("%1 0x%2: %3, %4, %5; the window manager's active window 0x%6, X's focus 0x%9; the toolkit's active window %7; modal %8")
        .arg(QLatin1String(w->metaObject()->className()))
        .arg(w->winId(), 0, 16)
        .arg(mapState.hasMatch() ? mapState.captured(1) : QStringLiteral("no map state"))
        .arg(isManaged(w->winId()) ? QStringLiteral("managed") : QStringLiteral("not managed"))
        .arg(w->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
        .arg(xActive.toULongLong(), 0, 16)
        .arg(active ? QLatin1String(active->metaObject()->className()) : QLatin1String("none"))
        .arg(modal ? QLatin1String(modal->metaObject()->className()) : QLatin1String("none"))
        .arg(xFocus.toULongLong(), 0, 16);
}

// A window docked at the screen's top edge that slides up out of view while
// the pointer is away from it (the mini strip): the pointer on the edge
// above it brings it back, as a user does before clicking on it. True once
// it is down; a window away from the edge is left as it is.
inline bool bringDownFromTopEdge(QWidget *window, int ms)
{
    if (window->y() > 10)
        return true;
    // No --sync: that waits for a motion that never comes when the pointer
    // is on the edge already.
    xdotool({QStringLiteral("mousemove"), QString::number(window->mapToGlobal(QPoint(window->width() / 2, 0)).x()),
             QStringLiteral("0")});
    return QTest::qWaitFor([window] { return window->y() >= 0; }, ms);
}

// The screen's root window.
inline QString rootWindow()
{
    const auto m = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-fA-F]+)")).match(toolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-root")}));
    return m.hasMatch() ? QString::number(m.captured(1).toULongLong(nullptr, 16)) : QString();
}

// Makes a shown window of this program the active one through the window
// manager, as a taskbar does. Under load the toolkit can miss the focus
// event while the window manager counts the window active, and asking the
// window manager again then changes nothing; so from the second request on
// the keyboard focus first goes to the screen's root and comes back, and the
// window hears of it anew. Right after another window went away openbox may
// leave activations unanswered for a while; given `click` (a point in the
// window where a click changes nothing), every second request from then on
// is a real click there instead, as a user would give.
inline bool activate(QWidget *w, int ms = 60000, std::optional<QPoint> click = std::nullopt)
{
    int requests = 0;
    return untilActive(
        w,
        [w, &requests, click] {
            const QString id = QString::number(w->winId());
            const int n = requests++;
            if (click && n % 2 == 1) {
                const QPoint at = w->mapToGlobal(*click);
                xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
                xdotool({QStringLiteral("click"), QStringLiteral("1")});
                return;
            }
            if (n > 0) {
                const QString root = rootWindow();
                if (!root.isEmpty())
                    xdotool({QStringLiteral("windowfocus"), root});
                xdotool({QStringLiteral("windowfocus"), id});
            }
            xdotool({QStringLiteral("windowactivate"), id});
        },
        ms);
}

// Notes which keys the program has taken, whatever window got them: the
// proof that a key was handled, and the wait after a key that must change
// nothing. Installed on the application.
class KeyReleases : public QObject
{
public:
    QSet<int> released;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            released.insert(static_cast<QKeyEvent *>(event)->key());
        return false;
    }
};

// A test's step: `w` shown within `ms`, then made the active window. False,
// with the test failed and what was active said, when it did not become so.
inline bool activateShown(QWidget *w, int ms)
{
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), ms);
        QVERIFY2(activate(w), qPrintable(activeReport(w)));
    }();
    return !QTest::currentTestFailed();
}

// Real key presses to the active window ("F3", "ctrl+s"); true once the
// program has taken the release of `last` (what it did with the key is done
// by then). The modifiers are held until the key is let go, as a hand does
// (xdotool's own "ctrl+s" lets go of Ctrl first).
inline bool pressKeys(KeyReleases &keys, const QString &combo, Qt::Key last, int ms)
{
    keys.released.remove(last);
    QStringList mods = combo.split(u'+');
    const QString main = mods.takeLast();
    QStringList args;
    for (const QString &mod : mods)
        args << QStringLiteral("keydown") << mod;
    args << QStringLiteral("key") << main;
    for (auto it = mods.crbegin(); it != mods.crend(); ++it)
        args << QStringLiteral("keyup") << *it;
    xdotool(args);
    return QTest::qWaitFor([&keys, last] { return keys.released.contains(last); }, ms);
}

// Clicks at a point given in twips inside the window.
inline void click(const Window &window, int twipsX, int twipsY)
{
    const QString x = QString::number(window.x + twipsX / 15), y = QString::number(window.y + twipsY / 15);
    // "mousemove --sync" waits for a motion that never comes when the
    // pointer is there already.
    const QString at = xdotool({"getmouselocation", "--shell"});
    if (!at.contains(QStringLiteral("X=%1\n").arg(x)) || !at.contains(QStringLiteral("Y=%1\n").arg(y)))
        xdotool({"mousemove", "--sync", x, y});
    xdotool({"click", "1"});
}

// The player's environment: everything it writes stays below `home` and
// `work`; message boxes are logged to work/boxes.log and dialogs answered
// from work/answers.
inline QProcessEnvironment environment(const QString &home, const QString &work)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", work + "/run");
    env.insert("DQ_MSGBOX_LOG", work + "/boxes.log");
    env.insert("DQ_DIALOG_ANSWER", work + "/answers");
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

} // namespace programDriver
