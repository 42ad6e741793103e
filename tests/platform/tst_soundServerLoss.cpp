// Both back-ends on a private sound server that stops answering (SIGSTOP)
// before the first open, or stops or goes away (SIGKILL) in the middle of a
// track: every command still returns, the time runs on as on the null
// output, the track is not given up, a track opened meanwhile plays on the
// same clock, and once the server answers again (or a new one is started)
// the track is heard again from where it had got to, never further on and at
// most 2 s back beyond the time it takes to be heard again (read from what
// the sink hears), its place kept through the silence.
#include "platform/mci/mci.h"
#include "platform/heardPosition.h"
#include "platform/mciSend.h"
#include "playback/mediaMaker.h"
#include "privateSoundServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cmath>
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

// Makes a tone of `seconds` with ffmpeg: sound only (M4A) or with a small
// picture (MP4), in mono or stereo.
bool makeLossMedia(const QString &path, int seconds, int channels, bool picture)
{
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("sine=f=440:d=%1").arg(seconds)};
    if (picture)
        args << "-f" << "lavfi" << "-i" << QStringLiteral("color=c=blue:s=64x48:r=5:d=%1").arg(seconds) << "-c:v"
             << "mpeg4";
    args << "-ac" << QString::number(channels) << "-c:a" << "aac" << path;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

} // namespace

class tst_soundServerLoss : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    PrivateSoundServer m_server;
    bool m_madeMedia = false;
    bool m_madePlaceMedia = false;

    bool encode(const QString &from, const QString &to, bool picture) const
    {
        QStringList args{"-v", "error", "-y", "-i", track(from)};
        if (picture)
            args << "-f" << "lavfi" << "-i" << "color=c=blue:s=64x48:r=5" << "-shortest" << "-c:v" << "mpeg4";
        args << "-c:a" << (to.endsWith(QLatin1String(".mp3")) ? "libmp3lame" : "aac") << track(to);
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), args);
        return p.waitForFinished(120000) && p.exitCode() == 0;
    }


    QString track(const QString &name) const { return m_dir.filePath(name); }

    // The row's track: the light path's WAV or, on the libmpv device, an M4A
    // or MP4, which ffmpeg made.
    bool rowTrackMade(const QString &file) const { return file.endsWith(QLatin1String(".wav")) || m_madeMedia; }

    static bool openAndPlay(const QString &path, qint64 from)
    {
        const QString type = path.endsWith(QLatin1String(".wav")) ? QStringLiteral("Waveaudio") : QStringLiteral("MPEGVideo");
        return send(QStringLiteral("open \"%1\" type %2 alias NOWMUSIC").arg(path, type)) == 0
            && send(QStringLiteral("seek NOWMUSIC to %1").arg(from)) == 0 && send(QStringLiteral("play NOWMUSIC")) == 0;
    }

    static void addFileColumn(bool withVideo = true)
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("light path (WAV)") << "long tone.wav";
        QTest::newRow("libmpv (M4A)") << "long tone.m4a";
        if (withVideo)
            QTest::newRow("libmpv (MP4)") << "long clip.mp4";
    }

private slots:
    void initTestCase()
    {
        if (!PrivateSoundServer::available())
            QSKIP("pulseaudio and pulseaudio-utils are not installed");
        QVERIFY(m_dir.isValid());
        QVERIFY(media::writeWav(track(QStringLiteral("long tone.wav")), 240000, 440, 440, 0.5, 22050));
        m_madeMedia = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()
            && makeLossMedia(track(QStringLiteral("long tone.m4a")), 240, 2, false)
            && makeLossMedia(track(QStringLiteral("long clip.mp4")), 240, 2, true);
        QVERIFY(heard::writePlaceTone(track(QStringLiteral("place tone.wav")), 120));
        m_madePlaceMedia = m_madeMedia && encode(QStringLiteral("place tone.wav"), QStringLiteral("place tone.mp3"), false)
            && encode(QStringLiteral("place tone.wav"), QStringLiteral("place tone.m4a"), false)
            && encode(QStringLiteral("place tone.wav"), QStringLiteral("place clip.mp4"), true);
        QVERIFY2(m_server.start(m_dir.path()), qPrintable(m_server.log()));
        qputenv("PULSE_SERVER", m_server.address().toUtf8());
        setAudioOutput(QStringLiteral("pulse"));
    }

    // A row that failed half-way leaves the server answering for the next.
    void cleanup()
    {
        send(QStringLiteral("close NOWMUSIC"));
        m_server.answerAgain();
        if (!m_server.running())
            QVERIFY2(m_server.startAgain(), qPrintable(m_server.log()));
        else if (!m_server.hasSink())
            QVERIFY2(m_server.loadSink(), qPrintable(m_server.log()));
    }

    // Runs first, before anything has connected: the first open of each
    // back-end meets a server that takes the connection and says nothing.
    void firstOpenWhileTheServerIsStopped_data() { addFileColumn(false); }
    void firstOpenWhileTheServerIsStopped()
    {
        QFETCH(QString, file);
        if (!rowTrackMade(file))
            QSKIP("ffmpeg could not make the M4A and MP4 files");
        const QString path = track(file);
        QVERIFY(m_server.stopAnswering());
        Rescue rescue(m_server);
        QVERIFY(openAndPlay(path, 0));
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
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("kill");
        QTest::addColumn<bool>("reopen");
        // Not covered: a video opened again while the server is stopped.
        // Its earlier player ends only once its output has let go of the
        // stopped server, and no video output starts while another ends.
        for (const char *file : {"long tone.wav", "long tone.m4a", "long clip.mp4"})
            for (bool kill : {false, true})
                for (bool reopen : {false, true})
                    if (kill || !reopen || !QByteArray(file).endsWith(".mp4"))
                        QTest::addRow("%s, %s, %s", file, kill ? "killed, then started again" : "stopped, then answering again",
                                  reopen ? "track opened again meanwhile" : "track left playing")
                            << QString::fromLatin1(file) << kill << reopen;
    }
    void trackHeardAgainAfterTheServer()
    {
        QFETCH(QString, file);
        QFETCH(bool, kill);
        QFETCH(bool, reopen);
        if (!rowTrackMade(file))
            QSKIP("ffmpeg could not make the M4A and MP4 files");
        const QString path = track(file);
        QVERIFY(openAndPlay(path, 0));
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
            QVERIFY(openAndPlay(path, reached));
            QVERIFY2(QTest::qWaitFor([reached] { return position() >= reached + 1500; }, 60000),
                     qPrintable(QString::number(position())));
        }
        QCOMPARE(send(QStringLiteral("pause NOWMUSIC")), 0);
        QCOMPARE(send(QStringLiteral("setaudio NOWMUSIC volume to 900")), 0);
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
        QVERIFY2(!rescue.cancel(), "a command waited for the stopped server");

        const qint64 lost = position();
        QVERIFY(kill ? m_server.startAgain() : m_server.answerAgain());
        QElapsedTimer back;
        back.start();
        QVERIFY2(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000), qPrintable(m_server.log()));
        // Told, not held to: how soon the track plays on the server again.
        qInfo("the track plays on the server %lld ms after it is back", back.elapsed());
        QVERIFY(m_server.waitForSound(30000));
        QCOMPARE(status(QStringLiteral("mode")), QStringLiteral("playing"));
        QVERIFY2(position() >= lost, qPrintable(QStringLiteral("%1 after %2").arg(position()).arg(lost)));
        // Heard from there on, not from where the output was left.
        const qint64 heard = position();
        QVERIFY(QTest::qWaitFor([heard] { return position() >= heard + 1000; }, 30000));
        QVERIFY2(position() >= lost, qPrintable(QStringLiteral("%1 after %2").arg(position()).arg(lost)));
    }

    // The track keeps time through the silence: when the server comes back
    // its place is where it had got to as it was heard, or up to 300 ms
    // behind on the light path after a server that went away, and up to
    // 500 ms otherwise: a server that stops answering holds the place for
    // the quarter second a new stream is waited for, and the libmpv
    // module's place falls a tenth of a second or two behind (more on a
    // loaded machine). Nothing but the device's own refills asks for the
    // place in the seconds before the server goes, as with the player's
    // windows hidden: what the light path's output last saw of its stream
    // may then be a whole refill (a second) old.
    //
    // What is heard once the server is back, read from the recorded sink in
    // the place tone's pitches against the clock: never further on than
    // where the track had got to (nothing is skipped), and at most 2 s
    // before it plus the time the player took to be heard again after the
    // server came back. That time is told, not held to: the player finds
    // the server on its own schedule, and a stream that starts on the
    // test's null sink, new or just woken, waits out the up to 2 s of
    // silence the sink has already rendered ahead, with the track's place
    // standing meanwhile.
    void heardWhereTheServerStopped_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("kill");
        for (const char *file : {"place tone.wav", "place tone.mp3", "place tone.m4a", "place clip.mp4"})
            for (bool kill : {true, false})
                QTest::addRow("%s, %s", file, kill ? "killed, then started again" : "stopped, then answering again")
                    << QString::fromLatin1(file) << kill;
    }
    void heardWhereTheServerStopped()
    {
        QFETCH(QString, file);
        QFETCH(bool, kill);
        if (!file.endsWith(QLatin1String(".wav")) && !m_madePlaceMedia)
            QSKIP("ffmpeg could not make the place tone's MP3, M4A and MP4");
        // What the recordings' dates and the stretches' edges may be off by.
        constexpr double measureMs = 150;
        QVERIFY(openAndPlay(track(file), 0));
        QVERIFY(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000));

        // How the track runs against the clock while the server takes it.
        // Its place is asked last here, seconds before the server goes.
        heard::Recording before;
        QVERIFY(before.start(m_server));
        const double roughly = double(position()) - heard::wallMs();
        QVERIFY2(QTest::qWaitFor([&before] { return before.soundMs() >= 2500; }, 30000),
                 qPrintable(QStringLiteral("%1 ms of sound").arg(before.soundMs())));
        before.stop();
        const double steady = heard::steadyOffset(heard::stretches(before, roughly));
        QVERIFY2(!std::isnan(steady), "the place tone was not heard whole before the server went");

        Rescue rescue(m_server);
        QVERIFY(kill ? m_server.killHard() : m_server.stopAnswering());
        // Past the moment a stopped server is noticed.
        const qint64 lostAt = position();
        QVERIFY2(QTest::qWaitFor([lostAt] { return position() >= lostAt + 3000; }, 60000),
                 qPrintable(QString::number(position())));
        QVERIFY2(!rescue.cancel(), "a command waited for the stopped server");

        const double kept = double(position()) - heard::wallMs() - steady;
        qInfo("the track's place when the server comes back: %.0f ms from where it had got to", kept);
        const bool light = file.endsWith(QLatin1String(".wav")) || file.endsWith(QLatin1String(".mp3"));
        QVERIFY2(kept >= (kill && light ? -300 : -500) && kept <= measureMs,
                 qPrintable(QStringLiteral("the place is %1 ms from where the track had got to").arg(kept, 0, 'f', 0)));
        QVERIFY(kill ? m_server.startAgain() : m_server.answerAgain());
        const double backMs = heard::wallMs();
        heard::Recording after;
        QVERIFY(after.start(m_server));
        QVERIFY2(QTest::qWaitFor([&after] { return after.soundMs() >= 2500; }, 60000),
                 qPrintable(QStringLiteral("%1 ms of sound; %2").arg(after.soundMs()).arg(m_server.log())));
        after.stop();

        // Against the track as it ran before: past that point is skipped.
        // How long the player takes to be heard again is its own (told, not
        // held to): the track may come back that much later, and from up to
        // 2 s before where it had got to when the server came back.
        double resumeMs = -1;
        for (const heard::Stretch &st : heard::stretches(after, steady)) {
            if (st.lengthMs() < 50)
                continue;
            const double low = st.lowOffset - steady, high = st.highOffset - steady;
            if (resumeMs < 0) {
                resumeMs = qMax(0.0, st.fromMs - backMs);
                qInfo("heard again %.0f ms after the server came back, %.0f..%.0f ms from where the track had got to",
                      resumeMs, low, high);
            }
            const QString where = QStringLiteral("half second %1 heard %2..%3 ms from where the track had got to, %4 ms after the server came back")
                                      .arg(st.segment).arg(low, 0, 'f', 0).arg(high, 0, 'f', 0).arg(st.fromMs - backMs, 0, 'f', 0);
            QVERIFY2(low <= measureMs, qPrintable(where + QStringLiteral(": skipped")));
            QVERIFY2(high >= -2000 - resumeMs - measureMs, qPrintable(where + QStringLiteral(": more than 2 s back")));
        }
        QVERIFY2(resumeMs >= 0, "no stretch of the place tone heard after the server came back");
    }

    // mpv's own first try after the loss does not end on the server: the
    // new server takes no stream at first (its sink comes later), or mpv
    // finds another output that opens (SDL's dummy driver stands for any
    // output mpv tries after the server's) and stays there. Either way the
    // track is heard on the server again once it takes streams.
    void trackHeardOnceTheServerTakesStreams_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("sinkLater");
        QTest::newRow("libmpv (M4A), no sink at first") << "long tone.m4a" << true;
        QTest::newRow("libmpv (M4A), another output found") << "long tone.m4a" << false;
        QTest::newRow("libmpv (MP4), another output found") << "long clip.mp4" << false;
    }
    void trackHeardOnceTheServerTakesStreams()
    {
        QFETCH(QString, file);
        QFETCH(bool, sinkLater);
        if (!m_madeMedia)
            QSKIP("ffmpeg could not make the M4A and MP4 files");
        // The system's own output, as the program asks for it: mpv then
        // tries every output it has after the server's.
        const QByteArray testOutput = qgetenv("DQ_AUDIO_OUTPUT");
        if (!sinkLater) {
            qputenv("SDL_AUDIODRIVER", "dummy");
            qunsetenv("DQ_AUDIO_OUTPUT");
            setAudioOutput(QString());
        }
        const auto restore = qScopeGuard([testOutput] {
            send(QStringLiteral("close NOWMUSIC"));
            qunsetenv("SDL_AUDIODRIVER");
            qputenv("DQ_AUDIO_OUTPUT", testOutput);
            setAudioOutput(QStringLiteral("pulse"));
        });
        QVERIFY(openAndPlay(track(file), 0));
        QVERIFY(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000));
        QVERIFY(m_server.killHard());
        // Seconds of the track with the server gone, then back: long enough
        // for mpv to settle on another output, and for the device to find
        // the new server and try it.
        QVERIFY2(QTest::qWaitFor([] { return position() >= 2000; }, 60000), qPrintable(QString::number(position())));
        const qint64 gone = position();
        QVERIFY2(QTest::qWaitFor([gone] { return position() >= gone + 1500; }, 60000), qPrintable(QString::number(position())));
        QVERIFY2(m_server.startAgain(sinkLater ? PrivateSoundServer::NoSinkYet : PrivateSoundServer::WithSink), qPrintable(m_server.log()));
        if (sinkLater) {
            const qint64 back = position();
            QVERIFY2(QTest::qWaitFor([back] { return position() >= back + 3000; }, 60000), qPrintable(QString::number(position())));
            QVERIFY2(m_server.loadSink(), qPrintable(m_server.log()));
        }
        QVERIFY2(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000), qPrintable(m_server.log()));
        QVERIFY(m_server.waitForSound(30000));
        QCOMPARE(status(QStringLiteral("mode")), QStringLiteral("playing"));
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
