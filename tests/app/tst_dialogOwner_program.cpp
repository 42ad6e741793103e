// The real player under a real window manager (openbox) with a real
// notification area: every dialog, message box and picker belongs to the
// window it was opened from. It stays above the windows it holds and comes
// back to the front, active, whatever the user clicks; it cannot be
// minimised away; it opens over its owner; a video the player brings up at
// a track change does not cover it; and when it closes the keyboard is back
// in the window that opened it. The box of a second copy keeps the keys from
// the copy that runs; the boxes of several copies started together leave
// the keyboard with one another and are answered one by one. The boxes and
// pickers are the real ones, answered with real keys; clicks and keys are
// real X input.
#include "app/programDriver.h"
#include "app/trayHost.h"
#include "platform/registry.h"
#include "playback/mediaMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

#include <csignal>

namespace {

using namespace programDriver;

// Window sizes in pixels (twips / 15). Main window: playlist button at
// (3480, 2520) twips. Playlist: first row at (240, 600), rename button at
// (3495, 5280). Settings: About button at (907, 4380).
constexpr int renameW = 5805 / 15, renameH = 2430 / 15;
constexpr int settingsW = 6810 / 15, settingsH = 5505 / 15;
constexpr int aboutW = 8595 / 15, aboutH = 5700 / 15;
constexpr int editorW = 7410 / 15, editorH = 6225 / 15;

bool waitFor(const std::function<bool()> &state, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!state()) {
        if (t.elapsed() > ms)
            return state();
        QTest::qWait(100);
    }
    return true;
}

// The window manager's stacking order, bottom to top.
QList<qulonglong> stacking()
{
    QList<qulonglong> ids;
    const QString out = programDriver::toolOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    const auto all = QRegularExpression(QStringLiteral("0x([0-9a-fA-F]+)")).globalMatch(out);
    for (auto it = all; it.hasNext();)
        ids << it.next().captured(1).toULongLong(nullptr, 16);
    return ids;
}

qulonglong activeWindow()
{
    return xdotool({QStringLiteral("getactivewindow")}).trimmed().toULongLong();
}

// The dialog is the active window and above every window it holds.
bool inFront(qulonglong dialog, const QList<qulonglong> &held)
{
    if (activeWindow() != dialog)
        return false;
    const QList<qulonglong> order = stacking();
    const qsizetype at = order.indexOf(dialog);
    for (qulonglong w : held)
        if (at < 0 || order.indexOf(w) < 0 || order.indexOf(w) > at)
            return false;
    return true;
}

QString describe(qulonglong dialog, const QList<qulonglong> &held)
{
    QString s = QStringLiteral("dialog 0x%1, active 0x%2, held").arg(dialog, 0, 16).arg(activeWindow(), 0, 16);
    for (qulonglong w : held)
        s += QStringLiteral(" 0x%1").arg(w, 0, 16);
    s += QStringLiteral(", stacking");
    for (qulonglong w : stacking())
        s += QStringLiteral(" 0x%1").arg(w, 0, 16);
    return s;
}

// The player's shown windows that the window manager holds (not the icon
// docked in the notification area, nor native child windows).
QList<qulonglong> shownWindows()
{
    const QList<qulonglong> managed = stacking();
    QList<qulonglong> ids;
    for (const QString &id : xdotool({"search", "--onlyvisible", "--classname", "dqplayer"}).split(u'\n', Qt::SkipEmptyParts))
        if (managed.contains(id.toULongLong()))
            ids << id.toULongLong();
    return ids;
}

// A window of the player that the window manager holds, of this size (not
// a native child window of the same size inside it).
bool waitForManaged(const QSize &size, Window *found, int ms = 60000)
{
    return waitFor([&] {
        for (qulonglong id : shownWindows()) {
            const Window g = geometry(id);
            if (g.w == size.width() && g.h == size.height()) {
                *found = g;
                return true;
            }
        }
        return false;
    }, ms);
}

// A window of the player shown besides the known ones (a box, a picker).
qulonglong waitForNewWindow(const QList<qulonglong> &known)
{
    qulonglong found = 0;
    waitFor([&] {
        for (qulonglong id : shownWindows())
            if (!known.contains(id) && geometry(id).w > 1)
                found = id;
        return found != 0;
    });
    return found;
}

void key(const QString &keys)
{
    xdotool({QStringLiteral("key"), keys});
}

// Ctrl held down while S goes down and up, as a hand does.
void ctrlS()
{
    xdotool({"keydown", "ctrl", "key", "s", "keyup", "ctrl"});
}

void clickAt(int x, int y)
{
    xdotool({"mousemove", "--sync", QString::number(x), QString::number(y)});
    xdotool({"click", "1"});
}

class KeyboardSession
{
public:
    KeyboardSession()
    {
        home = dir.path() + QStringLiteral("/home");
        const QString list = home + QStringLiteral("/.local/share/DQ SoftWare/青禾乐匣/List/dqPlayList.m3u");
        const QString music = dir.path() + QStringLiteral("/music/");
        QDir().mkpath(music);
        QDir().mkpath(QFileInfo(list).absolutePath());
        QDir().mkpath(dir.path() + QStringLiteral("/run"));
        QFile::setPermissions(dir.path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QByteArray entries;
        for (const char *name : {"first", "second", "third"}) {
            const QString path = music + QLatin1String(name) + QStringLiteral(".wav");
            media::writeWav(path, 20000);
            entries += (path + QStringLiteral("\r\n")).toUtf8();
        }
        QFile f(list);
        if (f.open(QIODevice::WriteOnly))
            f.write(entries);
    }
    ~KeyboardSession()
    {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
    }

    // The real boxes and pickers: nothing answers them but the keys.
    bool start()
    {
        QProcessEnvironment env = programDriver::environment(home, dir.path());
        env.remove(QStringLiteral("DQ_MSGBOX_LOG"));
        env.remove(QStringLiteral("DQ_DIALOG_ANSWER"));
        env.insert(QStringLiteral("DQ_AUDIO_OUTPUT"), QStringLiteral("null"));
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(QStringLiteral(DQ_PLAYER_EXE), {});
        // A box of the start-up (a machine without a sound card is told so)
        // is answered with Enter, as a user does, once it is the active window.
        QList<qulonglong> answered;
        if (!waitFor([&] {
                for (qulonglong id : shownWindows()) {
                    const Window g = geometry(id);
                    if (g.w == mainW && g.h == mainH) {
                        main = g;
                        return true;
                    }
                    if (!answered.contains(id) && activeWindow() == id
                        && programDriver::toolOutput(QStringLiteral("xprop"), {"-id", QString::number(id), "_NET_WM_STATE"}).contains("_NET_WM_STATE_MODAL")) {
                        answered << id;
                        key(QStringLiteral("Return"));
                    }
                }
                return false;
            }, 120000))
            return false;
        click(geometry(main.id), 3480 + 187, 2520 + 187);
        return waitForWindow(listW, listH, &playlist, 60000);
    }

    QString said()
    {
        output += QString::fromUtf8(player.readAll());
        return output.right(3000);
    }

    // The playlist the player finds at its start, in place of the three sounds.
    void setList(const QStringList &paths)
    {
        QFile f(home + QStringLiteral("/.local/share/DQ SoftWare/青禾乐匣/List/dqPlayList.m3u"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write((paths.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }

    // A number setting as the settings dialog stores it.
    bool store(const QString &name, int value)
    {
        registry::setFilePath(home + QStringLiteral("/.config/DQ SoftWare/dqPlayer/dqPlayer.reg"));
        const long result = registry::setString(QStringLiteral("SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet"), name,
                                                QByteArray::number(value) + '\0');
        registry::setFilePath(QString());
        return result == registry::Success;
    }

    // The second entry selected by a click and a key, the list having the focus.
    bool selectSecond()
    {
        click(geometry(playlist.id), 240 + 600, 600 + 100);
        if (!waitFor([this] { return activeWindow() == playlist.id; }))
            return false;
        key(QStringLiteral("Down"));
        return true;
    }

    QTemporaryDir dir;
    QString home, output;
    QProcess player;
    Window main, playlist;
};

// Copies of the player started by one shell, one right after the other
// (a few milliseconds apart), in one home, with the real boxes and each
// start-up step in its log; more may be started later the same way.
class CopyGroup
{
public:
    CopyGroup()
    {
        const QString home = dir.path() + QStringLiteral("/home");
        QDir().mkpath(home + QStringLiteral("/Documents"));
        QDir().mkpath(dir.path() + QStringLiteral("/run"));
        QFile::setPermissions(dir.path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env = programDriver::environment(home, dir.path());
        env.remove(QStringLiteral("DQ_MSGBOX_LOG"));
        env.remove(QStringLiteral("DQ_DIALOG_ANSWER"));
        env.insert(QStringLiteral("DQ_AUDIO_OUTPUT"), QStringLiteral("null"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("dq.*.info=true;dq.platform.overcopies.debug=true;dq.platform.dialogkeeper.debug=true"));
    }
    ~CopyGroup()
    {
        for (qint64 pid : pids)
            ::kill(pid_t(pid), SIGKILL);
        for (auto &shell : shells)
            shell->waitForFinished(10000);
    }
    // `count` more copies, numbered on from those started before.
    bool start(int count = 2)
    {
        QString line;
        for (int i = 0; i < count; ++i)
            line += QStringLiteral("\"$0\" >%1.log 2>&1 & echo $!; ").arg(pids.size() + i);
        auto &shell = shells.emplace_back(std::make_unique<QProcess>());
        shell->setProcessEnvironment(env);
        shell->setWorkingDirectory(dir.path());
        shell->start(QStringLiteral("sh"), {QStringLiteral("-c"), line + QStringLiteral("wait"), QStringLiteral(DQ_PLAYER_EXE)});
        if (!shell->waitForStarted())
            return false;
        QByteArray out;
        while (out.count('\n') < count && shell->waitForReadyRead(30000))
            out += shell->readAllStandardOutput();
        const qsizetype before = pids.size();
        for (const QByteArray &pid : out.trimmed().split('\n'))
            pids << pid.toLongLong();
        return pids.size() == before + count;
    }
    QString log(int copy) const
    {
        QFile f(dir.path() + QStringLiteral("/%1.log").arg(copy));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString logs() const
    {
        QString all;
        for (int i = 0; i < pids.size(); ++i)
            all += QStringLiteral("---- copy %1 (pid %2)\n").arg(i).arg(pids[i]) + log(i);
        return all;
    }
    // Running (an ended child not yet reaped by its shell counts as ended).
    bool alive(int copy) const
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pids.value(copy)));
        const QByteArray stat = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const qsizetype close = stat.lastIndexOf(')');
        return close > 0 && stat.mid(close + 2, 1) != "Z";
    }

    QTemporaryDir dir;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> shells;
    QList<qint64> pids;
};

// Every change of the window manager's active window, as the root window's
// _NET_ACTIVE_WINDOW property tells it to a connection of the test's own
// (which the player's copies cannot see or disturb).
class ActivationChanges
{
public:
    ActivationChanges()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        const QByteArray name("_NET_ACTIVE_WINDOW");
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, name.size(), name.constData()), nullptr);
        m_atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
        m_still.start();
    }
    ~ActivationChanges() { xcb_disconnect(m_c); }
    bool works() const { return !xcb_connection_has_error(m_c) && m_atom != XCB_ATOM_NONE; }

    // How many there have been so far.
    int count()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                && reinterpret_cast<xcb_property_notify_event_t *>(event)->atom == m_atom) {
                ++m_count;
                m_still.start();
                xcb_get_property_reply_t *reply = xcb_get_property_reply(
                    m_c, xcb_get_property(m_c, 0, m_root, m_atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
                quint32 now = 0;
                if (reply && xcb_get_property_value_length(reply) >= 4)
                    memcpy(&now, xcb_get_property_value(reply), 4);
                free(reply);
                m_seen << now;
                if (m_seen.size() > 40)
                    m_seen.removeFirst();
            }
            free(event);
        }
        return m_count;
    }
    // For how long the active window has not changed.
    qint64 stillFor()
    {
        count();
        return m_still.elapsed();
    }
    // The windows the last changes made active (as read right after each:
    // a change soon followed by the next may read as that one), oldest first.
    QString lastSeen(int n)
    {
        count();
        QString s;
        for (qsizetype i = std::max<qsizetype>(0, m_seen.size() - n); i < m_seen.size(); ++i)
            s += QStringLiteral(" 0x%1").arg(m_seen[i], 0, 16);
        return s;
    }

private:
    xcb_connection_t *m_c = nullptr;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    int m_count = 0;
    QList<quint32> m_seen;
    QElapsedTimer m_still;
};

qint64 windowPid(qulonglong id)
{
    const QString out = programDriver::toolOutput(QStringLiteral("xprop"), {"-id", QString::number(id), "_NET_WM_PID"});
    const auto m = QRegularExpression(QStringLiteral("= (\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// The copies' shown windows, each with its copy's number (-1: none of them).
QString windowsOf(const QList<qint64> &pids)
{
    QString s;
    for (qulonglong id : shownWindows())
        s += QStringLiteral(" 0x%1 (copy %2)").arg(id, 0, 16).arg(pids.indexOf(windowPid(id)));
    return s;
}

bool hasState(qulonglong id, const char *state)
{
    return programDriver::toolOutput(QStringLiteral("xprop"), {"-id", QString::number(id), "_NET_WM_STATE"})
        .contains(QLatin1String(state));
}

} // namespace

class tst_dialogOwner_program : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void dialogComesBackInFrontOfWhatItHolds_data();
    void dialogComesBackInFrontOfWhatItHolds();
    void closingGivesTheKeyboardBackToThePlaylist_data();
    void closingGivesTheKeyboardBackToThePlaylist();
    void boxesCannotBeMinimisedAway_data();
    void boxesCannotBeMinimisedAway();
    void dialogsOpenOverTheirOwnerAndSettingsLeaveTheMainWindowBe();
    void videoStartingAtATrackChangeStaysUnderAnOpenDialog_data();
    void videoStartingAtATrackChangeStaysUnderAnOpenDialog();
    void secondCopysBoxTakesTheKeys_data();
    void secondCopysBoxTakesTheKeys();
    void boxesOfCopiesStartedTogetherTakeTurns_data();
    void boxesOfCopiesStartedTogetherTakeTurns();

private:
    WindowManager m_wm;
    TrayHost m_tray;
    bool m_hasTray = false;
};

void tst_dialogOwner_program::initTestCase()
{
    DQ_START_DESKTOP(m_wm, true);
    if (programDriver::toolOutput(QStringLiteral("xprop"), {QStringLiteral("-version")}).isEmpty()
        && programDriver::toolOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTED")}).isEmpty())
        QSKIP("xprop is not installed (scripts/install-deps installs x11-utils)");
    m_hasTray = m_tray.start();
}

void tst_dialogOwner_program::dialogComesBackInFrontOfWhatItHolds_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("byTray");
    for (const char *from : {"main", "playlist", "settings"}) {
        QTest::addRow("%s, clicks on the held windows", from) << QString::fromLatin1(from) << false;
        QTest::addRow("%s, another application, then the tray", from) << QString::fromLatin1(from) << true;
    }
}

void tst_dialogOwner_program::dialogComesBackInFrontOfWhatItHolds()
{
    QFETCH(QString, from);
    QFETCH(bool, byTray);
    if (byTray && !m_hasTray)
        QSKIP("another program owns the screen's notification area");
    KeyboardSession s;
    QVERIFY2(s.start(), qPrintable("the main window and the playlist did not show\n" + s.said()));

    // main: Ctrl+S opens settings over the pair; playlist: the rename
    // dialog; settings: its About button opens the about box over it.
    QList<qulonglong> held{s.main.id, s.playlist.id};
    Window dialog;
    if (from == QLatin1String("playlist")) {
        QVERIFY(s.selectSecond());
        click(geometry(s.playlist.id), 3495 + 1500, 5280 + 187);
        QVERIFY2(waitForWindow(renameW, renameH, &dialog), "the rename button opened no dialog");
    } else {
        click(geometry(s.main.id), 2000, 150);
        QVERIFY(waitFor([&] { return activeWindow() == s.main.id; }));
        ctrlS();
        QVERIFY2(waitForWindow(settingsW, settingsH, &dialog), "Ctrl+S opened no settings dialog");
        if (from == QLatin1String("settings")) {
            QVERIFY(waitFor([&] { return activeWindow() == dialog.id; }));
            held << dialog.id;
            click(geometry(dialog.id), 907, 4380);
            QVERIFY2(waitForWindow(aboutW, aboutH, &dialog), "the About button opened no about box");
        }
    }
    QVERIFY2(waitFor([&] { return inFront(dialog.id, held); }), qPrintable(describe(dialog.id, held)));

    if (!byTray) {
        // Each held window clicked in turn, its top strip, as a user tries.
        for (qulonglong w : held) {
            const Window g = geometry(w);
            clickAt(g.x + g.w / 2, g.y + 4);
            QVERIFY2(waitFor([&] { return inFront(dialog.id, held); }),
                     qPrintable(QStringLiteral("after a click on 0x%1: ").arg(w, 0, 16) + describe(dialog.id, held)));
        }
    } else {
        QWidget other;
        other.setWindowTitle(QStringLiteral("another application"));
        other.setGeometry(20, 20, 300, 200);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        const qulonglong otherId = other.winId();
        clickAt(other.x() + 150, other.y() + 100);
        QVERIFY2(waitFor([&] { return activeWindow() == otherId; }), "the other application never became active");
        QVERIFY2(waitFor([&] { return m_tray.hasIcon(); }), "the player docked no icon in the notification area");
        const QPoint icon = m_tray.iconCentre();
        clickAt(icon.x(), icon.y());
        QVERIFY2(waitFor([&] { return inFront(dialog.id, held); }),
                 qPrintable(QStringLiteral("after the tray click: ") + describe(dialog.id, held)));
        const QList<qulonglong> order = stacking();
        QVERIFY2(order.indexOf(otherId) < order.indexOf(dialog.id), qPrintable(describe(dialog.id, held)));
    }
}

void tst_dialogOwner_program::closingGivesTheKeyboardBackToThePlaylist_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("answer");
    QTest::newRow("remove question, Esc") << "Delete" << "Escape";
    QTest::newRow("remove question, No") << "Delete" << "Tab space";
    QTest::newRow("rename dialog, Esc") << "rename" << "Escape";
    QTest::newRow("about box, F12") << "F12" << "F12";
    QTest::newRow("add-file picker, Esc") << "F7" << "Escape";
}

void tst_dialogOwner_program::closingGivesTheKeyboardBackToThePlaylist()
{
    QFETCH(QString, opener);
    QFETCH(QString, answer);
    KeyboardSession s;
    QVERIFY2(s.start(), qPrintable("the main window and the playlist did not show\n" + s.said()));
    QVERIFY(s.selectSecond());

    if (opener == QLatin1String("rename"))
        click(geometry(s.playlist.id), 3495 + 1500, 5280 + 187);
    else
        key(opener);
    const qulonglong dialog = waitForNewWindow({s.main.id, s.playlist.id});
    QVERIFY2(dialog, qPrintable("nothing opened\n" + s.said()));
    QVERIFY2(waitFor([&] { return activeWindow() == dialog; }), qPrintable(describe(dialog, {s.playlist.id})));
    for (const QString &k : answer.split(u' '))
        key(k);
    QVERIFY2(waitUntilHidden(dialog), "the answer did not close it");

    QVERIFY2(waitFor([&] { return activeWindow() == s.playlist.id; }),
             qPrintable(QStringLiteral("the playlist did not get the keyboard back: ") + describe(dialog, {s.playlist.id})));
    // The list has it: Enter plays the entry selected before.
    key(QStringLiteral("Return"));
    QVERIFY2(waitFor([&] { return windowName(s.main.id).contains(QLatin1String("second")); }),
             qPrintable(windowName(s.main.id) + s.said()));
    QCOMPARE(s.player.state(), QProcess::Running);
}

void tst_dialogOwner_program::boxesCannotBeMinimisedAway_data()
{
    QTest::addColumn<QString>("opener");
    QTest::newRow("remove question") << "Delete";
    QTest::newRow("add-file picker") << "F7";
}

void tst_dialogOwner_program::boxesCannotBeMinimisedAway()
{
    QFETCH(QString, opener);
    KeyboardSession s;
    QVERIFY2(s.start(), qPrintable("the main window and the playlist did not show\n" + s.said()));
    QVERIFY(s.selectSecond());
    key(opener);
    const qulonglong box = waitForNewWindow({s.main.id, s.playlist.id});
    QVERIFY2(box, qPrintable("nothing opened\n" + s.said()));
    QVERIFY(waitFor([&] { return activeWindow() == box; }));

    // Its frame has no minimise button ...
    const QString hints = programDriver::toolOutput(QStringLiteral("xprop"), {"-id", QString::number(box), "_MOTIF_WM_HINTS"});
    const auto fields = QRegularExpression(QStringLiteral("= (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)")).match(hints);
    QVERIFY2(fields.hasMatch(), qPrintable(hints));
    QVERIFY2(fields.captured(1).toUInt(nullptr, 16) & 2, qPrintable(hints));          // decorations given
    QVERIFY2(!(fields.captured(3).toUInt(nullptr, 16) & 0x21), qPrintable(hints));    // neither all nor minimise
    // ... and a minimise asked all the same (the window manager's menu,
    // a key of the desktop) leaves it on the screen with its owner, where
    // Esc still reaches it.
    xdotool({"windowminimize", QString::number(box)});
    QVERIFY2(waitFor([&] { return isShown(box) && isShown(s.playlist.id); }), "the box or its owner stayed minimised");
    QVERIFY(waitFor([&] { return activeWindow() == box || activeWindow() == s.playlist.id; }));
    xdotool({"windowactivate", QString::number(box)});
    QVERIFY(waitFor([&] { return activeWindow() == box; }));
    key(QStringLiteral("Escape"));
    QVERIFY(waitUntilHidden(box));
    QVERIFY(waitFor([&] { return activeWindow() == s.playlist.id; }));
}

void tst_dialogOwner_program::dialogsOpenOverTheirOwnerAndSettingsLeaveTheMainWindowBe()
{
    KeyboardSession s;
    QVERIFY2(s.start(), qPrintable("the main window and the playlist did not show\n" + s.said()));
    const QRect area = [] {
        const QString out = programDriver::toolOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
        const auto m = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(out);
        return m.hasMatch() ? QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt())
                            : QRect(0, 0, 1280, 1024);
    }();
    const auto centred = [&](const Window &w, const Window &owner, int slack) {
        const QRect r(w.x, w.y, w.w, w.h), o(owner.x, owner.y, owner.w, owner.h);
        const QPoint off = r.center() - o.center();
        return area.contains(r) && std::abs(off.x()) <= slack && std::abs(off.y()) <= slack;
    };

    // The main window opened where the program put it, in the middle of
    // the work area, not wherever the window manager found room.
    QVERIFY2(std::abs(s.main.x + s.main.w / 2 - area.center().x()) <= 1, qPrintable(QString::number(s.main.x)));

    // The remove question over the playlist (its frame's title bar may
    // shift it down by that much).
    QVERIFY(s.selectSecond());
    key(QStringLiteral("Delete"));
    const qulonglong box = waitForNewWindow({s.main.id, s.playlist.id});
    QVERIFY(box);
    QVERIFY(waitFor([&] { return activeWindow() == box; }));
    QVERIFY2(centred(geometry(box), geometry(s.playlist.id), 40),
             qPrintable(QStringLiteral("box at %1,%2 %3x%4").arg(geometry(box).x).arg(geometry(box).y).arg(geometry(box).w).arg(geometry(box).h)));
    key(QStringLiteral("Escape"));
    QVERIFY(waitUntilHidden(box));

    // The rename dialog over the playlist.
    Window dialog;
    QVERIFY(waitFor([&] { return activeWindow() == s.playlist.id; }));
    click(geometry(s.playlist.id), 3495 + 1500, 5280 + 187);
    QVERIFY(waitForWindow(renameW, renameH, &dialog));
    QVERIFY2(centred(dialog, geometry(s.playlist.id), 2), qPrintable(QStringLiteral("dialog at %1,%2").arg(dialog.x).arg(dialog.y)));
    key(QStringLiteral("Escape"));
    QVERIFY(waitUntilHidden(dialog.id));

    // Settings' OK gives the main window back where it stood.
    const Window before = geometry(s.main.id);
    click(geometry(s.main.id), 2000, 150);
    QVERIFY(waitFor([&] { return activeWindow() == s.main.id; }));
    ctrlS();
    Window settings;
    QVERIFY(waitForWindow(settingsW, settingsH, &settings));
    QVERIFY(waitFor([&] { return activeWindow() == settings.id; }));
    ctrlS();
    QVERIFY(waitUntilHidden(settings.id));
    QVERIFY(waitFor([&] { return activeWindow() == s.main.id; }));
    const Window after = geometry(s.main.id);
    QCOMPARE(QPoint(after.x, after.y), QPoint(before.x, before.y));

    // The lyrics editor (the main window's do-lyrics image) over the main window.
    click(geometry(s.main.id), 2280 + 120, 3360 + 120);
    Window editor;
    QVERIFY2(waitForWindow(editorW, editorH, &editor), "the lyrics editor did not open");
    QVERIFY2(centred(editor, geometry(s.main.id), 2), qPrintable(QStringLiteral("editor at %1,%2").arg(editor.x).arg(editor.y)));
}

// A window the player brings up by itself never covers a dialog the user
// has open. A video that starts at a song's end (full screen, kept from the
// video before, or windowed) comes up under the open-file picker (modal) or
// the settings dialog, which stays above it in the window manager's stacking
// order; the picker or the settings stays the active window, and the key
// typed next reaches the picker, not the video (Esc there would leave full
// screen or hide it).
void tst_dialogOwner_program::videoStartingAtATrackChangeStaysUnderAnOpenDialog_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("videoSetting");
    QTest::newRow("open-file picker, full screen") << "F7" << true << true;
    QTest::newRow("settings, full screen") << "ctrl+s" << true << true;
    QTest::newRow("open-file picker, windowed") << "F7" << false << true;
    // The video setting off: the video plays in a plain window of its own.
    QTest::newRow("settings, the video's own window") << "ctrl+s" << false << false;
}

void tst_dialogOwner_program::videoStartingAtATrackChangeStaysUnderAnOpenDialog()
{
    QFETCH(QString, opener);
    QFETCH(bool, fullScreen);
    QFETCH(bool, videoSetting);
    KeyboardSession s;
    const QString music = s.dir.path() + QStringLiteral("/music/");
    const QString longClip = music + QStringLiteral("long clip.mp4"), song = music + QStringLiteral("song.wav"),
                  clip = music + QStringLiteral("clip.mp4");
    QVERIFY(QFile::copy(QStringLiteral(DQ_FIXTURES_DIR "/long_clip.mp4"), longClip));
    QVERIFY(QFile::copy(QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4"), clip));
    // Long enough to open the dialog while it plays, on a loaded machine too.
    QVERIFY(media::writeWav(song, 15000));
    if (videoSetting)
        s.setList({longClip, song, clip});
    else
        s.setList({song, longClip});
    QVERIFY(s.store(QStringLiteral("VideoInterface"), videoSetting ? 1 : 0));
    QVERIFY2(s.start(), qPrintable("the main window and the playlist did not show\n" + s.said()));
    const QSize windowed(10950 / 15, 7875 / 15);
    const QSize ownWindow(160, 120);     // the clips' picture
    const QSize videoSize = fullScreen ? QGuiApplication::primaryScreen()->geometry().size()
                            : videoSetting ? windowed : ownWindow;

    // The first video from the playlist (full screen with Enter in it, where
    // the row asks); the song straight away where the video plays in a
    // window of its own.
    click(geometry(s.playlist.id), 240 + 600, 600 + 100);
    QVERIFY(waitFor([&] { return activeWindow() == s.playlist.id; }));
    key(QStringLiteral("Return"));
    Window full;
    if (!videoSetting) {
        QVERIFY2(waitFor([&] { return windowName(s.main.id).contains(QLatin1String("song")); }), qPrintable(windowName(s.main.id)));
    } else {
        QVERIFY2(waitForManaged(windowed, &full), qPrintable("no video window\n" + s.said()));
        if (fullScreen) {
            QVERIFY(waitFor([&] { return activeWindow() == full.id; }));
            key(QStringLiteral("Return"));
            QVERIFY2(waitForManaged(videoSize, &full), qPrintable("the video did not go full screen\n" + s.said()));
        }
        // F6 there: the next track, the song; the video window goes.
        QVERIFY(waitFor([&] { return activeWindow() == full.id; }));
        key(QStringLiteral("F6"));
        QVERIFY2(waitUntilHidden(full.id), qPrintable("F6 did not go on to the song\n" + s.said()));
        QVERIFY2(waitFor([&] { return windowName(s.main.id).contains(QLatin1String("song")); }), qPrintable(windowName(s.main.id)));
    }

    // The dialog, opened while the song plays.
    qulonglong dialog = 0;
    if (opener == QLatin1String("F7")) {
        click(geometry(s.playlist.id), 240 + 600, 600 + 100);
        QVERIFY(waitFor([&] { return activeWindow() == s.playlist.id; }));
        key(opener);
    } else {
        click(geometry(s.main.id), 2000, 150);
        QVERIFY(waitFor([&] { return activeWindow() == s.main.id; }));
        ctrlS();
    }
    dialog = waitForNewWindow({s.main.id, s.playlist.id});
    QVERIFY2(dialog, qPrintable("nothing opened\n" + s.said()));
    QVERIFY(waitFor([&] { return activeWindow() == dialog; }));
    QVERIFY2(windowName(s.main.id).contains(QLatin1String("song")), "the song ended before the dialog opened");

    // The song ends and the next video opens.
    QVERIFY2(waitForManaged(videoSize, &full, 120000), qPrintable("the next video did not open\n" + s.said()));
    QList<qulonglong> held{full.id, s.main.id, s.playlist.id};
    // Above every window of that size the video shows in.
    const auto above = [&] {
        const QList<qulonglong> order = stacking();
        bool any = false;
        for (qulonglong id : shownWindows()) {
            const Window g = geometry(id);
            if (g.w != videoSize.width() || g.h != videoSize.height())
                continue;
            any = true;
            full = g;
            held[0] = id;
            if (order.indexOf(id) > order.indexOf(dialog))
                return false;
        }
        return any;
    };
    if (opener == QLatin1String("F7")) {
        QVERIFY2(waitFor([&] { return above() && activeWindow() == dialog; }), qPrintable(describe(dialog, held)));
        key(QStringLiteral("Escape"));
        QVERIFY2(waitUntilHidden(dialog), qPrintable(QStringLiteral("Esc did not reach the picker: ") + describe(dialog, held)));
        QVERIFY2(waitForManaged(videoSize, &full, 0), "the key went to the video, which left full screen or hid");
    } else {
        // Settings is not modal: the video the player brings up itself still
        // leaves it the keyboard.
        QVERIFY2(waitFor([&] { return above() && activeWindow() == dialog; }), qPrintable(describe(dialog, held)));
        if (!videoSetting) {
            // Letters typed now go where the keyboard is: still settings.
            xdotool({QStringLiteral("type"), QStringLiteral("abc")});
            QVERIFY2(xdotool({QStringLiteral("getwindowfocus")}).trimmed().toULongLong() == dialog,
                     qPrintable(QStringLiteral("the keys went elsewhere: ") + describe(dialog, held)));
            QVERIFY2(activeWindow() == dialog, qPrintable(describe(dialog, held)));
        }
    }
    QCOMPARE(s.player.state(), QProcess::Running);
}

// Two copies started together: the one that ends says so in a box that is
// the active window, also once the other's main window has come up, so the
// key the user gives answers it; the key never reaches the copy that goes
// on (Esc there would end it). A box of the copy that goes on (a machine
// without a sound card is told so) that has the keyboard keeps it while it
// is up, and is answered first.
void tst_dialogOwner_program::secondCopysBoxTakesTheKeys_data()
{
    QTest::addColumn<QString>("answer");
    for (int round = 1; round <= 4; ++round)
        QTest::addRow("round %d, Return", round) << "Return";
    for (int round = 1; round <= 2; ++round)
        QTest::addRow("round %d, Esc", round) << "Escape";
}

void tst_dialogOwner_program::secondCopysBoxTakesTheKeys()
{
    QFETCH(QString, answer);
    ActivationChanges changes;
    CopyGroup pair;
    QVERIFY(pair.start());
    // The box of the copy that ends is kept above all windows; the copy that
    // goes on may have a box of its own (no sound card) before its main
    // window shows.
    qulonglong box = 0;
    int loser = -1;
    QVERIFY2(waitFor([&] {
                 for (qulonglong id : shownWindows())
                     if (hasState(id, "_NET_WM_STATE_MODAL") && hasState(id, "_NET_WM_STATE_ABOVE")
                         && pair.pids.indexOf(windowPid(id)) >= 0) {
                         box = id;
                         loser = int(pair.pids.indexOf(windowPid(id)));
                     }
                 return box != 0;
             }, 120000),
             qPrintable("no copy showed its box\n" + pair.logs()));
    const int winner = 1 - loser;
    const auto winnersBox = [&] {
        for (qulonglong id : shownWindows())
            if (id != box && windowPid(id) == pair.pids[winner] && hasState(id, "_NET_WM_STATE_MODAL"))
                return id;
        return qulonglong(0);
    };
    // Once the activation has been still for a while: the box has the
    // keyboard, or the running copy's box does and is answered first.
    for (;;) {
        QVERIFY2(waitFor([&] {
                     const bool shown = pair.log(winner).contains(QLatin1String("main window exposed")) || winnersBox() != 0;
                     return shown && changes.stillFor() >= 1000;
                 }, 120000),
                 qPrintable("the running copy showed neither its main window nor a box\n" + pair.logs()));
        const qulonglong active = activeWindow(), theirs = winnersBox();
        if (active == box)
            break;
        QVERIFY2(theirs && active == theirs, qPrintable(QStringLiteral("the box is not the active window: ") + describe(box, {})));
        key(QStringLiteral("Return"));
        QVERIFY2(waitUntilHidden(theirs), qPrintable("Return did not answer the running copy's box\n" + pair.logs()));
    }
    key(answer);
    QVERIFY2(waitFor([&] { return !pair.alive(loser); }, 60000),
             qPrintable(QStringLiteral("the key did not answer the box: ") + describe(box, {}) + "\n" + pair.logs()));
    QVERIFY2(pair.log(loser).contains(QLatin1String("another copy is running; ending")), qPrintable(pair.logs()));
    QVERIFY2(pair.alive(winner), qPrintable("the running copy ended\n" + pair.logs()));
}

// Copies started together, beside a running one or with none running: each
// that ends says so in a box kept above the running copy's windows, and no
// box takes the activation from another box (the running copy may have one
// of its own: a machine without a sound card is told so). The activation
// settles after a handful of changes (the bound), not a loop between the
// boxes; then each Return goes to the box that is active and answers
// exactly that one (a copy that ends, ends), until only the running copy is
// left, still running.
void tst_dialogOwner_program::boxesOfCopiesStartedTogetherTakeTurns_data()
{
    QTest::addColumn<int>("running");
    QTest::addColumn<int>("together");
    QTest::newRow("two more beside a running one") << 1 << 2;
    QTest::newRow("three together, none running") << 0 << 3;
}

void tst_dialogOwner_program::boxesOfCopiesStartedTogetherTakeTurns()
{
    QFETCH(int, running);
    QFETCH(int, together);
    // The window manager's own moves of the focus as the boxes map and go
    // (to the new box, to none, back) are a few each. The running copy
    // coming up after its own box is answered makes the most: its box going,
    // its splash asking for the keyboard back, its main window showing, the
    // box on top taking the activation back from each, with "none" between
    // some of them (up to ten were seen). Boxes that take the activation
    // back from each other make thousands a second.
    constexpr int bound = 10, boundAfterRunnersBox = 16;
    constexpr qint64 stillMs = 1000;
    ActivationChanges changes;
    QVERIFY2(changes.works(), "the test's own X connection does not hear the root window");
    CopyGroup copies;
    // The copy that shows this window, where it is a box waiting for its answer.
    const auto boxOwner = [&](qulonglong id) {
        const int copy = int(copies.pids.indexOf(windowPid(id)));
        return copy >= 0 && hasState(id, "_NET_WM_STATE_MODAL") ? copy : -1;
    };
    const auto hasBox = [&](int copy) {
        for (qulonglong id : shownWindows())
            if (boxOwner(id) == copy)
                return true;
        return false;
    };
    const auto upAndRunning = [&](int copy) { return copies.log(copy).contains(QLatin1String("main window exposed")); };
    if (running > 0) {
        QVERIFY(copies.start(running));
        QList<qulonglong> answered;
        QVERIFY2(waitFor([&] {
                     const qulonglong active = activeWindow();
                     if (!answered.contains(active) && boxOwner(active) >= 0 && changes.stillFor() >= stillMs) {
                         answered << active;
                         key(QStringLiteral("Return"));
                     }
                     return upAndRunning(0);
                 }, 120000),
                 qPrintable("the first copy did not come up\n" + copies.logs()));
    }
    QVERIFY(copies.start(together));
    const int all = running + together;

    // Every copy but one shows the box of a copy that ends, kept above all.
    QHash<qulonglong, int> endingBoxes;
    int atLastBox = 0;
    QVERIFY2(waitFor([&] {
                 for (qulonglong id : shownWindows()) {
                     const int copy = boxOwner(id);
                     if (copy >= 0 && !endingBoxes.contains(id) && hasState(id, "_NET_WM_STATE_ABOVE")) {
                         endingBoxes.insert(id, copy);
                         atLastBox = changes.count();
                     }
                 }
                 return endingBoxes.size() >= all - 1;
             }, 120000),
             qPrintable(QStringLiteral("%1 boxes of copies that end\n").arg(endingBoxes.size()) + copies.logs()));
    QCOMPARE(endingBoxes.size(), all - 1);
    QSet<int> ending;
    for (int copy : std::as_const(endingBoxes))
        ending.insert(copy);
    QCOMPARE(ending.size(), all - 1);
    int runner = 0;
    while (ending.contains(runner))
        ++runner;

    int from = atLastBox, allowed = bound;
    QString since = QStringLiteral("the last box showed");
    for (;;) {
        // Still for a while (the running copy up, or waiting in a box of its
        // own), or past the bound. The running copy is looked at first: a
        // change while that is asked counts against the stillness.
        int seen = 0;
        bool still = false;
        waitFor([&] {
            const bool runnerWaits = upAndRunning(runner) || hasBox(runner);
            seen = changes.count() - from;
            still = runnerWaits && changes.stillFor() >= stillMs;
            return still || seen > allowed;
        }, 120000);
        qInfo().noquote() << seen << "changes of the active window since" << since << ":" << changes.lastSeen(seen);
        QVERIFY2(still && seen <= allowed,
                 qPrintable(QStringLiteral("%1 changes of the active window since %2, the last %3 ms ago\n")
                                .arg(seen)
                                .arg(since)
                                .arg(changes.stillFor())
                            + QStringLiteral("the last made active:") + changes.lastSeen(20) + QStringLiteral("\nwindows:")
                            + windowsOf(copies.pids) + QStringLiteral("\n") + describe(activeWindow(), {})));
        if (ending.isEmpty() && !hasBox(runner))
            break;
        // A box that waits has the keyboard.
        const qulonglong active = activeWindow();
        const int owner = boxOwner(active);
        QVERIFY2(owner >= 0, qPrintable(QStringLiteral("the active window is no box that is waiting: ") + describe(active, endingBoxes.keys())));
        from = changes.count();
        since = QStringLiteral("Return answered the box of copy %1").arg(owner);
        allowed = owner == runner ? boundAfterRunnersBox : bound;
        key(QStringLiteral("Return"));
        if (owner == runner) {
            QVERIFY2(waitUntilHidden(active), qPrintable(QStringLiteral("Return did not answer the running copy's box\n") + copies.logs()));
        } else {
            QVERIFY2(waitFor([&] { return !copies.alive(owner); }, 60000),
                     qPrintable(QStringLiteral("Return did not answer the active box of copy %1\n").arg(owner) + copies.logs()));
            QVERIFY2(copies.log(owner).contains(QLatin1String("another copy is running; ending")), qPrintable(copies.logs()));
            ending.remove(owner);
        }
        for (int other : std::as_const(ending))
            QVERIFY2(copies.alive(other), qPrintable(QStringLiteral("Return for copy %1 ended copy %2 too\n").arg(owner).arg(other)
                                                     + copies.logs()));
        QVERIFY2(copies.alive(runner), qPrintable(QStringLiteral("Return for copy %1 ended the running copy\n").arg(owner) + copies.logs()));
    }
    QVERIFY2(upAndRunning(runner) && copies.alive(runner), qPrintable("the running copy is not up\n" + copies.logs()));
}

QTEST_MAIN(tst_dialogOwner_program)
#include "tst_dialogOwner_program.moc"
