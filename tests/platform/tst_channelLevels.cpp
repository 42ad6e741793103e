// What is heard on each side through both back-ends, recorded from the
// monitor of a private sound server's null sink: a mono and a stereo file
// at every channel (stereo, left, right), muted or at a level, give the
// same levels on the libmpv device as on the light path.
#include "platform/mci/mci.h"
#include "platform/mciSend.h"
#include "privateSoundServer.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace mci;

namespace {

// A tone of `seconds` from ffmpeg's sine source, the codec chosen by the
// name: mono, or stereo with the right channel at half the left's level, so
// that the channel heard can be told by its level.
bool makeChannelTone(const QString &path, int seconds, int channels)
{
    const QString pan = channels == 1 ? QStringLiteral("pan=mono|c0=c0") : QStringLiteral("pan=stereo|c0=c0|c1=0.5*c0");
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("sine=f=440:d=%1").arg(seconds),
                                       "-af", pan, path});
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

// The level heard on each side (RMS of full scale): the median of 100 ms
// stretches of the sink's monitor over a second, so that a gap a
// loaded machine leaves in the sound does not count; negative when nothing
// could be recorded.
struct SideLevels {
    double left = -1, right = -1;
};
SideLevels heardSideLevels(const PrivateSoundServer &server)
{
    constexpr qsizetype window = 4410;      // frames of 16-bit stereo at 44.1 kHz
    constexpr qsizetype windows = 11;
    QProcess recording;
    if (!server.startRecording(recording))
        return {};
    // The first stretch may hold what the monitor had before.
    const qsizetype bytes = (windows + 1) * window * 4;
    QByteArray pcm;
    QElapsedTimer t;
    t.start();
    while (pcm.size() < bytes && t.elapsed() < 30000 && recording.state() == QProcess::Running) {
        recording.waitForReadyRead(200);
        pcm += recording.readAllStandardOutput();
    }
    pcm += PrivateSoundServer::stopRecording(recording);
    if (pcm.size() < bytes)
        return {};
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData()) + 2 * window;
    QList<double> left, right;
    for (qsizetype w = 0; w < windows; ++w) {
        double sl = 0, sr = 0;
        for (qsizetype i = w * window; i < (w + 1) * window; ++i) {
            sl += double(s[2 * i]) * s[2 * i];
            sr += double(s[2 * i + 1]) * s[2 * i + 1];
        }
        left << std::sqrt(sl / window) / 32768.0;
        right << std::sqrt(sr / window) / 32768.0;
    }
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return {left[windows / 2], right[windows / 2]};
}

} // namespace

class tst_channelLevels : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    PrivateSoundServer m_server;
    bool m_madeMedia = false;
    QMap<int, SideLevels> m_reference;  // the light path's stereo file at stereo, by level

    QString track(const QString &name) const { return m_dir.filePath(name); }

    // Opens `name` at the channel and level the player gives a track it
    // opens, and plays it.
    bool openAtLevel(const QString &name, int source, int level) const
    {
        static const char *const words[] = {"stereo", "left", "right"};
        const QString type = name.endsWith(QLatin1String(".wav")) ? QStringLiteral("Waveaudio") : QStringLiteral("MPEGVideo");
        return send(QStringLiteral("open \"%1\" type %2 alias NOWMUSIC").arg(track(name), type)) == 0
            && send(QStringLiteral("setaudio NOWMUSIC volume to %1").arg(level)) == 0
            && send(QStringLiteral("setaudio NOWMUSIC source to %1").arg(QLatin1String(words[source]))) == 0
            && send(QStringLiteral("play NOWMUSIC")) == 0;
    }

    // The track has played on for `ms` from now: whatever new stream a
    // change made is up, and what was queued before it has been heard.
    static bool playedOn(qint64 ms)
    {
        const qint64 from = position();
        return QTest::qWaitFor([from, ms] { return position() >= from + ms; }, 30000);
    }

private slots:
    void initTestCase()
    {
        if (!PrivateSoundServer::available())
            QSKIP("pulseaudio and pulseaudio-utils are not installed");
        QVERIFY(m_dir.isValid());
        m_madeMedia = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()
            && makeChannelTone(track(QStringLiteral("mono tone.wav")), 60, 1)
            && makeChannelTone(track(QStringLiteral("stereo tone.wav")), 60, 2)
            && makeChannelTone(track(QStringLiteral("mono tone.m4a")), 60, 1)
            && makeChannelTone(track(QStringLiteral("stereo tone.m4a")), 60, 2);
        QVERIFY2(m_server.start(m_dir.path()), qPrintable(m_server.log()));
        qputenv("PULSE_SERVER", m_server.address().toUtf8());
        setAudioOutput(QStringLiteral("pulse"));
    }

    void cleanup() { send(QStringLiteral("close NOWMUSIC")); }

    // What is heard on each side, recorded from the sink's monitor, is
    // what the light path gives for the same sound: a mono file's one
    // channel on both sides at every channel, a stereo file's two sides at
    // stereo, one of them on both at left or right; the level scales it and
    // muted is silence. Checked at the open, after a channel change, after a
    // level change and on the next file (the player kept between sound
    // files on the libmpv device), against the light path's stereo file at
    // stereo.
    void channelsHeardAtTheirLevel_data()
    {
        QTest::addColumn<QString>("suffix");    // wav: the light path; m4a: the libmpv device
        QTest::addColumn<bool>("monoFirst");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("level");
        static const char *const sources[] = {"stereo", "left", "right"};
        for (const char *suffix : {"wav", "m4a"})
            for (bool monoFirst : {true, false})
                for (int source = 0; source < 3; ++source)
                    for (int level : {0, 400})
                        QTest::addRow("%s, %s then %s, %s, %s", suffix[0] == 'w' ? "light path" : "libmpv",
                                      monoFirst ? "mono" : "stereo", monoFirst ? "stereo" : "mono", sources[source],
                                      level ? "level 400, then muted" : "muted, then full")
                            << QString::fromLatin1(suffix) << monoFirst << source << level;
    }
    void channelsHeardAtTheirLevel()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, monoFirst);
        QFETCH(int, source);
        QFETCH(int, level);
        if (!m_madeMedia)
            QSKIP("ffmpeg could not make the tones");
        static const char *const words[] = {"stereo", "left", "right"};
        const int other = (source + 1) % 3;
        const int otherLevel = level ? 0 : 1000;
        for (int l : {level, otherLevel})
            if (l && !m_reference.contains(l)) {
                SideLevels heard;
                QVERIFY(openAtLevel(QStringLiteral("stereo tone.wav"), 0, l));
                QVERIFY(playedOn(500));
                heard = heardSideLevels(m_server);
                QCOMPARE(send(QStringLiteral("close NOWMUSIC")), 0);
                QVERIFY2(heard.left > 0.01 && heard.right > 0.005,
                         qPrintable(QStringLiteral("the light path's reference at level %1: %2, %3").arg(l).arg(heard.left).arg(heard.right)));
                m_reference.insert(l, heard);
            }

        // Heard against the reference within half a decibel; muted: silence.
        const auto check = [&](const char *when, bool mono, int channel, int at) {
            const SideLevels heard = heardSideLevels(m_server);
            const SideLevels ref = at ? m_reference.value(at) : SideLevels{0, 0};
            const double wantLeft = mono || channel == 1 ? ref.left : channel == 2 ? ref.right : ref.left;
            const double wantRight = mono || channel == 1 ? ref.left : ref.right;
            const auto near = [at](double got, double want) {
                return at == 0 ? got >= 0 && got < 0.001 : got > 0 && std::abs(20 * std::log10(got / want)) <= 0.5;
            };
            QVERIFY2(near(heard.left, wantLeft) && near(heard.right, wantRight),
                     qPrintable(QStringLiteral("%1 (%2 at %3, level %4): heard %5 dB, %6 dB; %7 dB, %8 dB wanted")
                                    .arg(QLatin1String(when), mono ? QStringLiteral("mono") : QStringLiteral("stereo"),
                                         QLatin1String(words[channel]))
                                    .arg(at)
                                    .arg(20 * std::log10(heard.left), 0, 'f', 2).arg(20 * std::log10(heard.right), 0, 'f', 2)
                                    .arg(20 * std::log10(wantLeft), 0, 'f', 2).arg(20 * std::log10(wantRight), 0, 'f', 2)));
        };
        const QString first = (monoFirst ? QStringLiteral("mono tone.") : QStringLiteral("stereo tone.")) + suffix;
        const QString second = (monoFirst ? QStringLiteral("stereo tone.") : QStringLiteral("mono tone.")) + suffix;

        QVERIFY(openAtLevel(first, source, level));
        QVERIFY(playedOn(500));
        check("at the open", monoFirst, source, level);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(send(QStringLiteral("setaudio NOWMUSIC source to %1").arg(QLatin1String(words[other]))), 0);
        QVERIFY(playedOn(500));
        check("after the channel change", monoFirst, other, level);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(send(QStringLiteral("setaudio NOWMUSIC volume to %1").arg(otherLevel)), 0);
        QVERIFY(playedOn(300));
        check("after the level change", monoFirst, other, otherLevel);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(send(QStringLiteral("close NOWMUSIC")), 0);
        QVERIFY(openAtLevel(second, other, otherLevel));
        QVERIFY(playedOn(500));
        check("on the next file", !monoFirst, other, otherLevel);
    }
    void cleanupTestCase()
    {
        send(QStringLiteral("close NOWMUSIC"));
        m_server.stop();
    }
};

QTEST_MAIN(tst_channelLevels)
#include "tst_channelLevels.moc"
