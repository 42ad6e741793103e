#pragma once
// A PulseAudio server of the test's own: one null sink ("dqtest"), reached
// through a socket in a temporary folder, with anonymous access and no
// shared memory (so it also runs as root). What reaches the sink can be
// recorded from its monitor.
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <cmath>
#include <csignal>

class PrivateSoundServer
{
public:
    ~PrivateSoundServer() { stop(); }

    static bool available()
    {
        for (const char *tool : {"pulseaudio", "pactl", "parec"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return false;
        return true;
    }

    enum Sink { WithSink, NoSinkYet };

    // Starts the server with its socket and home in `folder`; true once it
    // lists its sink (or, with NoSinkYet, answers with none: it takes no
    // stream until loadSink()).
    bool start(const QString &folder, Sink sink = WithSink)
    {
        m_folder = folder;
        const QString socket = folder + QStringLiteral("/native");
        m_address = QStringLiteral("unix:") + socket;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", folder);
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{"-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "--disallow-exit", "--disable-shm"};
        if (sink == WithSink)
            args << "-L" << "module-null-sink sink_name=dqtest";
        args << "-L" << "module-native-protocol-unix auth-anonymous=1 socket=" + socket;
        m_server.start(QStringLiteral("pulseaudio"), args);
        if (!m_server.waitForStarted())
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            if (sink == WithSink ? hasSink() : !pactl({"info"}).isEmpty())
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    // SIGSTOP: the server stops answering; its connections stay open.
    bool stopAnswering() { return ::kill(pid_t(m_server.processId()), SIGSTOP) == 0; }
    bool answerAgain() { return ::kill(pid_t(m_server.processId()), SIGCONT) == 0; }
    // SIGKILL: the server is gone at once, as after a crash.
    bool killHard()
    {
        m_server.kill();
        return m_server.waitForFinished(10000);
    }
    // A new server on the same socket.
    bool startAgain(Sink sink = WithSink) { return start(m_folder, sink); }
    bool hasSink() const { return pactl({"list", "short", "sinks"}).contains(QLatin1String("dqtest")); }
    bool loadSink() const { return !pactl({"load-module", "module-null-sink", "sink_name=dqtest"}).isEmpty() && hasSink(); }
    bool running() const { return m_server.state() != QProcess::NotRunning; }

    // A playback stream of the player's ("dqplayer") is on the server, not corked.
    bool playerStreamPlaying() const
    {
        const QStringList inputs = pactl({"list", "sink-inputs"}).split(QStringLiteral("Sink Input #"));
        for (const QString &input : inputs)
            if (input.contains(QLatin1String("application.name = \"dqplayer\""))
                && input.contains(QRegularExpression(QStringLiteral("Corked: no\\b"))))
                return true;
        return false;
    }

    // Records the sink's monitor until a tenth of a second of it is louder
    // than `level` (RMS of full scale), or `ms` have passed.
    bool waitForSound(int ms, double level = 0.02) const
    {
        QProcess recording;
        if (!startRecording(recording))
            return false;
        QElapsedTimer t;
        t.start();
        QByteArray pcm;
        constexpr qsizetype window = 4410 * 4;    // 100 ms of 16-bit stereo
        bool heard = false;
        while (!heard && t.elapsed() < ms && recording.state() == QProcess::Running) {
            recording.waitForReadyRead(200);
            pcm += recording.readAllStandardOutput();
            while (!heard && pcm.size() >= window) {
                const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
                double sum = 0;
                for (qsizetype i = 0; i < window / 2; ++i)
                    sum += double(s[i]) * s[i];
                heard = std::sqrt(sum / double(window / 2)) / 32768.0 > level;
                pcm.remove(0, window);
            }
        }
        stopRecording(recording);
        return heard;
    }

    QString address() const { return m_address; }
    QString log() { return QString::fromUtf8(m_server.readAll()); }

    QString pactl(const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(clientEnvironment());
        p.start(QStringLiteral("pactl"), args);
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Records the sink's monitor (16-bit stereo at 44.1 kHz, raw) into `to`
    // until stopRecording().
    bool startRecording(QProcess &to) const
    {
        to.setProcessEnvironment(clientEnvironment());
        to.start(QStringLiteral("parec"), {"--device=dqtest.monitor", "--format=s16le", "--rate=44100",
                                          "--channels=2", "--latency-msec=50"});
        return to.waitForStarted();
    }

    static QByteArray stopRecording(QProcess &recording)
    {
        QByteArray pcm = recording.readAllStandardOutput();
        recording.terminate();
        recording.waitForFinished(10000);
        return pcm + recording.readAllStandardOutput();
    }

    QProcessEnvironment clientEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", m_address);
        return env;
    }

    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

private:
    QProcess m_server;
    QString m_address;
    QString m_folder;
};
