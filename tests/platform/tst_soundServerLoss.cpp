// The light path on a private sound server that stops answering (SIGSTOP)
// before the first open, or stops or goes away (SIGKILL) in the middle of a
// track: every command still
// returns, the time runs on as on the null output, the track is not given
// up, a track opened meanwhile plays on the same clock, and once the server
// answers again (or a new one is started) the track is heard again from
// where it had got to.
#include "platform/mci/mci.h"
#include "platform/mciSend.h"
#include "playback/mediaMaker.h"
#include "privateSoundServer.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace mci;

namespace {

// Lets a stopped server go on after a long while, so that a command stuck
// waiting for it fails the test instead of hanging it.
class Rescue
{
public:
    explicit Rescue(PrivateSoundServer &server)
        : m_thread([this, &server] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::seconds(60), [this] { return m_cancelled; })) {
                  m_used = true;
                  server.answerAgain();
              }
          })
    {
    }
    ~Rescue() { cancel(); }
    // True when the server had to be let go on.
    bool cancel()
    {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_used;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_cancelled = false;
    std::atomic_bool m_used{false};
    std::thread m_thread;
};

} // namespace

class tst_soundServerLoss : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    PrivateSoundServer m_server;
    QString m_track;

    bool openAndPlay(qint64 from)
    {
        return send(QStringLiteral("open %1 type Waveaudio alias NOWMUSIC").arg(m_track)) == 0
            && send(QStringLiteral("seek NOWMUSIC to %1").arg(from)) == 0 && send(QStringLiteral("play NOWMUSIC")) == 0;
    }

private slots:
    void initTestCase()
    {
        if (!PrivateSoundServer::available())
            QSKIP("pulseaudio and pulseaudio-utils are not installed");
        QVERIFY(m_dir.isValid());
        m_track = m_dir.filePath(QStringLiteral("long tone.wav"));
        QVERIFY(media::writeWav(m_track, 240000, 440, 440, 0.5, 22050));
        QVERIFY2(m_server.start(m_dir.path()), qPrintable(m_server.log()));
        qputenv("PULSE_SERVER", m_server.address().toUtf8());
        setAudioOutput(QStringLiteral("pulse"));
    }

    void cleanup() { send(QStringLiteral("close NOWMUSIC")); }

    // Runs first, before anything has connected: the first open meets a
    // server that takes the connection and says nothing.
    void firstOpenWhileTheServerIsStopped()
    {
        QVERIFY(m_server.stopAnswering());
        Rescue rescue(m_server);
        QVERIFY(openAndPlay(0));
        QVERIFY2(QTest::qWaitFor([] { return position() >= 1500; }, 60000), qPrintable(QString::number(position())));
        QVERIFY2(!rescue.cancel(), "a command waited for the stopped server");
        const qint64 lost = position();
        QVERIFY(m_server.answerAgain());
        QVERIFY2(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000), qPrintable(m_server.log()));
        QVERIFY(m_server.waitForSound(30000));
        QVERIFY2(position() >= lost, qPrintable(QStringLiteral("%1 after %2").arg(position()).arg(lost)));
    }

    void trackHeardAgainAfterTheServer_data()
    {
        QTest::addColumn<bool>("kill");
        QTest::addColumn<bool>("reopen");
        for (bool kill : {false, true})
            for (bool reopen : {false, true})
                QTest::addRow("%s, %s", kill ? "killed, then started again" : "stopped, then answering again",
                              reopen ? "track opened again meanwhile" : "track left playing")
                    << kill << reopen;
    }
    void trackHeardAgainAfterTheServer()
    {
        QFETCH(bool, kill);
        QFETCH(bool, reopen);
        QVERIFY(openAndPlay(0));
        QVERIFY(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000));
        QVERIFY(m_server.waitForSound(30000));

        Rescue rescue(m_server);
        const qint64 before = position();
        QVERIFY(kill ? m_server.killHard() : m_server.stopAnswering());

        // The time runs on (past the moment the silence is noticed) and the
        // track stays the one playing.
        QVERIFY2(QTest::qWaitFor([before] { return position() >= before + 4000; }, 60000),
                 qPrintable(QString::number(position())));
        QCOMPARE(status(QStringLiteral("mode")), QStringLiteral("playing"));
        if (reopen) {
            // Next, as the player gives it: the track closed and opened
            // again, played on from where it was.
            const qint64 reached = position();
            QCOMPARE(send(QStringLiteral("close NOWMUSIC")), 0);
            QVERIFY(openAndPlay(reached));
            QVERIFY2(QTest::qWaitFor([reached] { return position() >= reached + 1500; }, 60000),
                     qPrintable(QString::number(position())));
        }
        QCOMPARE(send(QStringLiteral("pause NOWMUSIC")), 0);
        QCOMPARE(send(QStringLiteral("setaudio NOWMUSIC volume to 900")), 0);
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QVERIFY2(!rescue.cancel(), "a command waited for the stopped server");

        const qint64 lost = position();
        QVERIFY(kill ? m_server.startAgain() : m_server.answerAgain());
        QVERIFY2(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000), qPrintable(m_server.log()));
        QVERIFY(m_server.waitForSound(30000));
        QCOMPARE(status(QStringLiteral("mode")), QStringLiteral("playing"));
        QVERIFY2(position() >= lost, qPrintable(QStringLiteral("%1 after %2").arg(position()).arg(lost)));
    }

    void cleanupTestCase()
    {
        send(QStringLiteral("close NOWMUSIC"));
        m_server.answerAgain();
        m_server.stop();
    }
};

QTEST_MAIN(tst_soundServerLoss)
#include "tst_soundServerLoss.moc"
