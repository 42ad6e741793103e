// Sound through a sound server: on a machine with a PulseAudio server (a null
// sink) and no ALSA card, the wave-out count sees the server's sink, the
// start-up gives no no-sound-card warning, and the real player's stream
// reaches the server while a track plays. With a server answering, ALSA
// never comes into the player. A server that stops answering or is killed
// in the middle of a track leaves the window answering (Next included), and
// once it answers again or a new one starts the track sounds again, with no
// message on the way. The same holds for a track on the libmpv device (an
// M4A, an MP4): it stays the entry playing, the next one never comes.
#include "app/programDriver.h"
#include "core/setControl.h"
#include "platform/wave_out.h"
#include "privateSoundServer.h"
#include "support/testFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace {

using namespace programDriver;

// Mono 16-bit square wave at 8 kHz.
QByteArray squareWav(int seconds)
{
    const int rate = 8000, samples = rate * seconds;
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16((i / 9) % 2 ? 6000 : -6000), data.data() + 2 * i);
    QByteArray h(44, '\0');
    auto put32 = [&h](int at, quint32 v) { qToLittleEndian(v, h.data() + at); };
    auto put16 = [&h](int at, quint16 v) { qToLittleEndian(v, h.data() + at); };
    memcpy(h.data(), "RIFF", 4);
    put32(4, 36 + data.size());
    memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    memcpy(h.data() + 36, "data", 4);
    put32(40, data.size());
    return h + data;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// The window manager's check that a window still answers: _NET_WM_PING sent
// to the window, which a client busy elsewhere leaves unanswered. The
// answer goes to the root window.
bool answersPing(qulonglong window, int ms)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const auto done = qScopeGuard([c] { xcb_disconnect(c); });
    if (xcb_connection_has_error(c))
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Qt answers with the mask of the window's own structure events.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS"), ping = atom(c, "_NET_WM_PING");
    static uint32_t stamp = 1;
    const uint32_t mine = ++stamp;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(window);
    ev.type = protocols;
    ev.data.data32[0] = ping;
    ev.data.data32[1] = mine;
    ev.data.data32[2] = xcb_window_t(window);
    xcb_send_event(c, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
    xcb_flush(c);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            const bool answer = (e->response_type & 0x7F) == XCB_CLIENT_MESSAGE
                && reinterpret_cast<xcb_client_message_event_t *>(e)->data.data32[0] == ping
                && reinterpret_cast<xcb_client_message_event_t *>(e)->data.data32[1] == mine;
            free(e);
            if (answer)
                return true;
        }
        QTest::qWait(20);
    }
    return false;
}

// A tone of two minutes with ffmpeg: sound only (M4A) or with a small
// picture (MP4).
bool makeModuleSong(const QString &path, bool picture)
{
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=120"};
    if (picture)
        args << "-f" << "lavfi" << "-i" << "color=c=blue:s=64x48:r=5:d=120" << "-c:v" << "mpeg4";
    args << "-c:a" << "aac" << path;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

// The list `entries` and its first entry as the last played file, written
// into `home` as the player itself writes them: it resumes that entry at start.
bool seedResumedList(const QString &home, const QStringList &entries)
{
    const QByteArray saved[] = {qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_DATA_HOME")};
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    const QString listFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                               + QStringLiteral("/DQ SoftWare/青禾乐匣/List");
    QDir().mkpath(listFolder);
    const bool ok = writeFile(listFolder + QStringLiteral("/dqPlayList.m3u"), (entries.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    if (ok)
        save_LastPlayFileName(entries.first());
    qputenv("HOME", saved[0]);
    qputenv("XDG_CONFIG_HOME", saved[1]);
    qputenv("XDG_DATA_HOME", saved[2]);
    return ok;
}

} // namespace

class tst_soundserver_program : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    WindowManager m_windowManager;
    PrivateSoundServer m_server;
    QString m_serverAddress;
    QProcess m_player;      // started by the first test that plays, kept for the next
    Window m_main;

    QString pactl(const QStringList &args) { return m_server.pactl(args); }

private slots:
    void initTestCase()
    {
        if (!PrivateSoundServer::available())
            QSKIP("pulseaudio and pulseaudio-utils are not installed");
        DQ_START_DESKTOP(m_windowManager, true);
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_server.start(m_dir.path()), qPrintable(m_server.log()));
        m_serverAddress = m_server.address();
    }

    void countSeesTheServerSink()
    {
        qputenv("PULSE_SERVER", m_serverAddress.toUtf8());
        const int count = wave_out::deviceCount();
        const bool any = wave_out::anyDevice();
        qunsetenv("PULSE_SERVER");
        QVERIFY(count >= 1);
        QVERIFY(any);
    }

    void playerStreamReachesTheServer()
    {
        startPlayer();
    }

    void serverStoppedThenAnsweringAgain()
    {
        QVERIFY2(m_player.state() == QProcess::Running, "the player of the test before is not running");
        QVERIFY(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000));
        QVERIFY(m_server.stopAnswering());
        const auto resume = qScopeGuard([this] { m_server.answerAgain(); });
        // Next (F6) to the main window: the track closed and opened again
        // while the server says nothing.
        QVERIFY(activate(m_main.id));
        xdotool({"key", "--clearmodifiers", "F6"});
        QVERIFY2(answersPing(m_main.id, 60000), "the main window stopped answering");
        QVERIFY(m_server.answerAgain());
        QVERIFY2(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000),
                 qPrintable(m_server.log() + QString::fromUtf8(m_player.readAll())));
        QVERIFY(m_server.waitForSound(30000));
        QVERIFY2(answersPing(m_main.id, 60000), "the main window stopped answering");
        QVERIFY(readText(m_dir.filePath(QStringLiteral("boxes.log"))).isEmpty());
    }

    void serverKilledThenStartedAgain()
    {
        QVERIFY2(m_player.state() == QProcess::Running, "the player of the test before is not running");
        QVERIFY(m_server.killHard());
        QVERIFY2(answersPing(m_main.id, 60000), "the main window stopped answering");
        QVERIFY2(m_server.startAgain(), qPrintable(m_server.log()));
        QVERIFY2(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000),
                 qPrintable(m_server.log() + QString::fromUtf8(m_player.readAll())));
        QVERIFY(m_server.waitForSound(30000));
        QVERIFY2(answersPing(m_main.id, 60000), "the main window stopped answering");
        QVERIFY(readText(m_dir.filePath(QStringLiteral("boxes.log"))).isEmpty());
    }

    // A track on the libmpv device, resumed at start from a list of two:
    // the server killed (then a new one started) or stopped (then going on)
    // while it plays. The track stays the entry playing (the title names it,
    // not the next entry) and is heard again, with no message.
    void moduleTrackStaysThroughTheServer_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("kill");
        for (const char *file : {"module song.m4a", "module clip.mp4"})
            for (bool kill : {true, false})
                QTest::addRow("%s, %s", file, kill ? "killed" : "stopped") << QString::fromLatin1(file) << kill;
    }
    void moduleTrackStaysThroughTheServer()
    {
        QFETCH(QString, file);
        QFETCH(bool, kill);
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        if (m_player.state() != QProcess::NotRunning) {
            m_player.kill();
            m_player.waitForFinished(10000);
        }
        const QString track = m_dir.filePath(file);
        if (!QFile::exists(track))
            QVERIFY(makeModuleSong(track, file.endsWith(QLatin1String(".mp4"))));
        const QString after = m_dir.filePath(QStringLiteral("next entry.wav"));
        if (!QFile::exists(after))
            QVERIFY(writeFile(after, squareWav(60)));
        const QString home = m_dir.filePath(QStringLiteral("home %1 %2").arg(QFileInfo(file).suffix()).arg(kill));
        QVERIFY(seedResumedList(home, {track, after}));
        QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
        QFile::remove(m_dir.filePath(QStringLiteral("boxes.log")));

        QProcessEnvironment env = programDriver::environment(home, m_dir.path());
        env.remove("DQ_AUDIO_OUTPUT");
        env.insert("PULSE_SERVER", m_serverAddress);
        QProcess player;
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(QStringLiteral(DQ_PLAYER_EXE), {});
        QVERIFY(player.waitForStarted());
        const auto end = qScopeGuard([&player] {
            player.kill();
            player.waitForFinished(10000);
        });
        Window main;
        QVERIFY2(waitForWindow(4245 / 15, 5775 / 15, &main), "the main window did not show");
        const QString name = QFileInfo(file).completeBaseName();
        QVERIFY2(QTest::qWaitFor([&] { return windowName(main.id).contains(name); }, 60000), qPrintable(windowName(main.id)));
        QVERIFY2(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000),
                 qPrintable(m_server.log() + QString::fromUtf8(player.readAll())));

        QVERIFY(kill ? m_server.killHard() : m_server.stopAnswering());
        const auto resume = qScopeGuard([this] { m_server.answerAgain(); });
        QVERIFY2(answersPing(main.id, 60000), "the main window stopped answering");
        QVERIFY2(kill ? m_server.startAgain() : m_server.answerAgain(), qPrintable(m_server.log()));
        QVERIFY2(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000),
                 qPrintable(m_server.log() + QString::fromUtf8(player.readAll())));
        QVERIFY(m_server.waitForSound(30000));
        QVERIFY2(windowName(main.id).contains(name), qPrintable(windowName(main.id)));
        QVERIFY(readText(m_dir.filePath(QStringLiteral("boxes.log"))).isEmpty());
    }

    void cleanupTestCase()
    {
        if (m_player.state() != QProcess::NotRunning) {
            m_player.kill();
            m_player.waitForFinished(5000);
        }
        m_server.stop();
    }

private:
    static bool activate(qulonglong id)
    {
        return QTest::qWaitFor([id] {
            xdotool({"windowactivate", QString::number(id)});
            return xdotool({"getactivewindow"}).trimmed() == QString::number(id);
        }, 30000);
    }

    // Starts the player on the private server and plays a long track through
    // the open-file button, until its stream reaches the server.
    void startPlayer()
    {
        const QString home = m_dir.filePath(QStringLiteral("home"));
        const QString track = m_dir.filePath(QStringLiteral("server song.wav"));
        QVERIFY(writeFile(track, squareWav(600)));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("answers")), (track + u'\n').toUtf8()));
        QDir().mkpath(home + QStringLiteral("/Documents"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcessEnvironment env = programDriver::environment(home, m_dir.path());
        env.remove("DQ_AUDIO_OUTPUT");
        env.insert("PULSE_SERVER", m_serverAddress);
        QProcess &player = m_player;
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(QStringLiteral(DQ_PLAYER_EXE), {});
        QVERIFY(player.waitForStarted());

        // Main window 4245 x 5775 twips: open-file button at (2280, 2520).
        Window &main = m_main;
        QVERIFY2(waitForWindow(4245 / 15, 5775 / 15, &main), "the main window did not show");
        const QString boxes = readText(m_dir.filePath(QStringLiteral("boxes.log")));
        QVERIFY2(!boxes.contains(QStringLiteral("声卡")), qPrintable(boxes));

        click(main, 2280 + 180, 2520 + 170);
        QString inputs;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && !inputs.contains(QLatin1String("dqplayer"))) {
            QTest::qWait(200);
            inputs = pactl({"list", "sink-inputs"});
        }
        QVERIFY2(inputs.contains(QLatin1String("dqplayer")),
                 qPrintable(inputs + readText(m_dir.filePath(QStringLiteral("boxes.log"))) + QString::fromUtf8(player.readAll())));
        const QString maps = readText(QStringLiteral("/proc/%1/maps").arg(player.processId()));
        QVERIFY2(!maps.contains(QLatin1String("/libasound.so")), "ALSA was loaded with a sound server answering");
    }
};

QTEST_MAIN(tst_soundserver_program)
#include "tst_soundserver_program.moc"
