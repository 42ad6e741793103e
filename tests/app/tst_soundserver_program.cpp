// Sound through a sound server: on a machine with a PulseAudio server (a null
// sink) and no ALSA card, the wave-out count sees the server's sink, the
// start-up gives no no-sound-card warning, and the real player's stream
// reaches the server while a track plays. With a server answering, ALSA
// never comes into the player.
#include "app/programDriver.h"
#include "platform/wave_out.h"
#include "privateSoundServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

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

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class tst_soundserver_program : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    PrivateSoundServer m_server;
    QString m_serverAddress;

    QString pactl(const QStringList &args) { return m_server.pactl(args); }

private slots:
    void initTestCase()
    {
        if (!PrivateSoundServer::available())
            QSKIP("pulseaudio and pulseaudio-utils are not installed");
        if (xdotool({"version"}).isEmpty())
            QSKIP("xdotool is not installed");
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
        const QString home = m_dir.filePath(QStringLiteral("home"));
        const QString track = m_dir.filePath(QStringLiteral("server song.wav"));
        QVERIFY(writeFile(track, squareWav(30)));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("answers")), (track + u'\n').toUtf8()));
        QDir().mkpath(home + QStringLiteral("/Documents"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("run")));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcessEnvironment env = programDriver::environment(home, m_dir.path());
        env.remove("DQ_AUDIO_OUTPUT");
        env.insert("PULSE_SERVER", m_serverAddress);
        QProcess player;
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(QStringLiteral(DQ_PLAYER_EXE), {});
        QVERIFY(player.waitForStarted());
        const auto cleanup = qScopeGuard([&player] {
            if (player.state() != QProcess::NotRunning) {
                player.kill();
                player.waitForFinished(5000);
            }
        });

        // Main window 4245 x 5775 twips: open-file button at (2280, 2520).
        Window main;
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

    void cleanupTestCase() { m_server.stop(); }
};

QTEST_MAIN(tst_soundserver_program)
#include "tst_soundserver_program.moc"
