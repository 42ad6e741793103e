// The time a device reports against what its sound server plays, from the
// first second after a seek to the track's end, on both back-ends: the
// position is asked every 70 ms, as the engine's tick does, and each whole
// second's tick (the time text's seconds) must show within 0.2 s of that
// second of the track being heard, the end (the position at the length)
// too. What is
// heard when is read from the recorded sink, in the place tone's pitches;
// on the null output, which has nothing to record, from the device's own
// steady clock before the end.
#include "platform/mci/mci.h"
#include "platform/heardPosition.h"
#include "platform/mciSend.h"
#include "privateSoundServer.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

using namespace mci;

class tst_heardTicks : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    PrivateSoundServer m_server;
    bool m_encoded = false;

    static constexpr int kSeconds = 20;

    QString track(const QString &name) const { return m_dir.filePath(name); }

    // The place tone in another format: MP3 (the light path), M4A or an MP4
    // with a small picture (libmpv).
    bool encodeTone(const QString &to) const
    {
        QStringList args{"-v", "error", "-y", "-i", track(QStringLiteral("place tone.wav"))};
        if (to.endsWith(QLatin1String(".mp4")))
            args << "-f" << "lavfi" << "-i" << "color=c=blue:s=64x48:r=5" << "-shortest" << "-c:v" << "mpeg4";
        args << "-c:a" << (to.endsWith(QLatin1String(".mp3")) ? "libmp3lame" : "aac") << track(to);
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), args);
        return p.waitForFinished(120000) && p.exitCode() == 0;
    }

    // Played from 8 s before the end. On the light path every second from
    // the first one after the seek to the end is judged: a server may take
    // seconds to start a new stream (the private server's null sink holds up
    // to two seconds of silence ahead), and the time stands until the sound
    // has started. The libmpv device's time comes from mpv's own output,
    // whose clock runs from the moment its stream is started, heard or not:
    // its last four seconds and the end are judged, well past that start.
    static constexpr qint64 kFromMs = (kSeconds - 8) * 1000;
    static constexpr qint64 kFirstJudgedLight = kFromMs / 1000 + 1;
    static constexpr qint64 kFirstJudgedModule = kSeconds - 4;

    // What the 70 ms tick saw: when each whole second of the position first
    // showed, every reading, and when the mode first was not "playing"
    // (wall ms).
    struct Ticks {
        std::map<qint64, double> shown;
        std::vector<std::pair<double, qint64>> readings;
        double endedAt = 0;
    };

    bool openTone(const QString &file, qint64 &length) const
    {
        const QString type = file.endsWith(QLatin1String(".wav")) ? QStringLiteral("Waveaudio") : QStringLiteral("MPEGVideo");
        if (send(QStringLiteral("open \"%1\" type %2 alias NOWMUSIC").arg(track(file), type)) != 0)
            return false;
        length = status(QStringLiteral("length")).toLongLong();
        if (length >= kSeconds * 1000 && length < kSeconds * 1000 + 500)
            return true;
        qWarning("length %lld", length);
        return false;
    }

    // Seeks to kFromMs, plays, and reads the position as the engine's tick
    // does until the track has ended.
    static bool playToTheEnd(Ticks &ticks)
    {
        if (send(QStringLiteral("seek NOWMUSIC to %1").arg(kFromMs)) != 0 || send(QStringLiteral("play NOWMUSIC")) != 0)
            return false;
        bool ended = false;
        QTimer tick;
        tick.setInterval(70);
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            const qint64 at = position();
            const double now = heard::wallMs();
            ticks.readings.emplace_back(now, at);
            for (qint64 s = kFromMs / 1000 + 1; s * 1000 <= at; ++s)
                ticks.shown.try_emplace(s, now);
            if (!ended && status(QStringLiteral("mode")) != QLatin1String("playing")) {
                ended = true;
                ticks.endedAt = now;
            }
        });
        tick.start();
        if (QTest::qWaitFor([&ended] { return ended; }, 60000))
            return true;
        qWarning("the track did not end; at %lld", position());
        return false;
    }

    // Each tick from `firstJudged` to the end within the bound of
    // its second being heard, `offset` (track ms minus wall ms) placing it.
    // A tick falls between the last reading that still showed the second
    // before and the first that showed it: a reading the loaded machine
    // took late moves the second, not the device's tick. The tick is away
    // only when the last reading before it came after its bound, or the
    // first with it before.
    static void judge(const Ticks &ticks, double offset, qint64 length, qint64 firstJudged)
    {
        constexpr double boundMs = 200;
        QString table;
        bool away = false;
        for (qint64 s = firstJudged; s <= length / 1000; ++s) {
            const auto it = ticks.shown.find(s);
            const double heardAt = double(s) * 1000 - offset;
            double lastBefore = qQNaN();
            for (const auto &[wall, at] : ticks.readings)
                if (at < s * 1000 && (it == ticks.shown.end() || wall < it->second))
                    lastBefore = wall;
            const double off = it == ticks.shown.end() ? qQNaN() : it->second - heardAt;
            const double before = lastBefore - heardAt;
            table += QStringLiteral("\n  %1 s: shown %2 ms after it was heard (the reading before it %3 ms)")
                         .arg(s)
                         .arg(off, 0, 'f', 0)
                         .arg(before, 0, 'f', 0);
            const bool late = !(before <= boundMs), early = !(off >= -boundMs);
            away = away || late || early;
        }
        // Told, not held to: when the device said the track had ended.
        table += QStringLiteral("\n  ended %1 ms after the end was heard").arg(ticks.endedAt - (double(length) - offset), 0, 'f', 0);
        qInfo("%s", qPrintable(table));
        QVERIFY2(!away, qPrintable(QStringLiteral("a tick more than %1 ms away from its second heard:").arg(boundMs) + table));
    }

private slots:
    void initTestCase()
    {
        if (!PrivateSoundServer::available())
            QSKIP("pulseaudio and pulseaudio-utils are not installed");
        QVERIFY(m_dir.isValid());
        QVERIFY(heard::writePlaceTone(track(QStringLiteral("place tone.wav")), kSeconds));
        m_encoded = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
        for (const char *to : {"place tone.mp3", "place tone.m4a", "place clip.mp4"})
            m_encoded = m_encoded && encodeTone(QString::fromLatin1(to));
        QVERIFY2(m_server.start(m_dir.path()), qPrintable(m_server.log()));
        qputenv("PULSE_SERVER", m_server.address().toUtf8());
        setAudioOutput(QStringLiteral("pulse"));
    }

    void cleanup() { send(QStringLiteral("close NOWMUSIC")); }

    // Played from 5 s before the end after a seek (stopped), or from the
    // start with a seek there while it plays, as a click on the bar gives it.
    void ticksFollowWhatIsHeard_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("seekWhilePlaying");
        for (const char *file : {"place tone.wav", "place tone.mp3", "place tone.m4a", "place clip.mp4"})
            for (bool seekWhilePlaying : {false, true})
                QTest::addRow("%s, %s", file, seekWhilePlaying ? "seek while playing" : "seek, then play")
                    << QString::fromLatin1(file) << seekWhilePlaying;
    }
    void ticksFollowWhatIsHeard()
    {
        QFETCH(QString, file);
        QFETCH(bool, seekWhilePlaying);
        if (!file.endsWith(QLatin1String(".wav")) && !m_encoded)
            QSKIP("ffmpeg could not make the place tone's MP3, M4A and MP4");
        qint64 length = 0;
        QVERIFY(openTone(file, length));
        heard::Recording recording;
        QVERIFY(recording.start(m_server));
        if (seekWhilePlaying) {
            QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
            QVERIFY(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000));
        }
        Ticks ticks;
        QVERIFY(playToTheEnd(ticks));
        recording.stop();
        QCOMPARE(position(), length);

        // Where the track stood against the clock while it played, from
        // what was heard past the seek.
        std::vector<heard::Stretch> stretches = heard::stretches(recording, double(kFromMs) + 1000 - ticks.shown.begin()->second);
        std::erase_if(stretches, [](const heard::Stretch &st) {
            return double(st.segment) * heard::kSegmentMs < kFromMs || st.segment >= 2 * kSeconds;
        });
        const double offset = heard::steadyOffset(stretches);
        QVERIFY2(!std::isnan(offset), "the place tone was not heard whole past the seek");
        const bool lightPath = file.endsWith(QLatin1String(".wav")) || file.endsWith(QLatin1String(".mp3"));
        judge(ticks, offset, length, lightPath ? kFirstJudgedLight : kFirstJudgedModule);
    }

    // The null output plays in real time, and what it has played is the
    // device's own clock while that runs steadily (before the last of the
    // file is decoded): the ticks of the last seconds and the end keep to it.
    void nullOutputTicksKeepPace_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("light path (WAV)") << "place tone.wav";
        QTest::newRow("libmpv (M4A)") << "place tone.m4a";
    }
    void nullOutputTicksKeepPace()
    {
        QFETCH(QString, file);
        if (!file.endsWith(QLatin1String(".wav")) && !m_encoded)
            QSKIP("ffmpeg could not make the place tone's M4A");
        setAudioOutput(QStringLiteral("null"));
        const auto restore = qScopeGuard([] {
            send(QStringLiteral("close NOWMUSIC"));
            setAudioOutput(QStringLiteral("pulse"));
        });
        qint64 length = 0;
        QVERIFY(openTone(file, length));
        Ticks ticks;
        QVERIFY(playToTheEnd(ticks));
        QCOMPARE(position(), length);
        // The clock's place against the wall clock from the second to the
        // fifth second played, well before the decoding ends.
        std::vector<double> offsets;
        for (const auto &[wall, at] : ticks.readings)
            if (at >= kFromMs + 2000 && at <= kFromMs + 5000)
                offsets.push_back(double(at) - wall);
        QVERIFY2(offsets.size() >= 10, qPrintable(QString::number(offsets.size())));
        std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
        judge(ticks, offsets[offsets.size() / 2], length, kFirstJudgedModule);
    }

    void cleanupTestCase()
    {
        send(QStringLiteral("close NOWMUSIC"));
        m_server.stop();
    }
};

QTEST_MAIN(tst_heardTicks)
#include "tst_heardTicks.moc"
