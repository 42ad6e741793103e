// The time a device reports against what its sound server plays, over a
// track's last seconds up to its end, on both back-ends: the position is
// asked every 70 ms, as the engine's tick does, and each whole second's
// tick (the time text's seconds) must show within 0.2 s of that second of
// the track being heard, the end (the position at the length) too. What is
// heard when is read from the recorded sink, in the place tone's pitches.
#include "platform/mci/mci.h"
#include "platform/heardPosition.h"
#include "platform/mciSend.h"
#include "privateSoundServer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <map>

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
        // The bound.
        constexpr double boundMs = 200;
        // Played from 8 s before the end; the last four seconds and the end
        // are judged, well past the stream's start on the server.
        constexpr qint64 fromMs = (kSeconds - 8) * 1000;
        constexpr qint64 firstJudged = kSeconds - 4;
        const QString type = file.endsWith(QLatin1String(".wav")) ? QStringLiteral("Waveaudio") : QStringLiteral("MPEGVideo");
        QCOMPARE(send(QStringLiteral("open \"%1\" type %2 alias NOWMUSIC").arg(track(file), type)), 0);
        const qint64 length = status(QStringLiteral("length")).toLongLong();
        QVERIFY2(length >= kSeconds * 1000 && length < kSeconds * 1000 + 500, qPrintable(QString::number(length)));

        heard::Recording recording;
        QVERIFY(recording.start(m_server));
        if (seekWhilePlaying) {
            QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);
            QVERIFY(QTest::qWaitFor([this] { return m_server.playerStreamPlaying(); }, 30000));
        }
        QCOMPARE(send(QStringLiteral("seek NOWMUSIC to %1").arg(fromMs)), 0);
        QCOMPARE(send(QStringLiteral("play NOWMUSIC")), 0);

        // When each whole second of the position first showed (wall ms).
        std::map<qint64, double> shown;
        bool ended = false;
        double endedAt = 0;
        QTimer tick;
        tick.setInterval(70);
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            const qint64 at = position();
            const double now = heard::wallMs();
            if (qEnvironmentVariableIsSet("TRACE")) qInfo("trace %.0f %lld", now, at);
            for (qint64 s = fromMs / 1000 + 1; s * 1000 <= at; ++s)
                shown.try_emplace(s, now);
            if (!ended && status(QStringLiteral("mode")) != QLatin1String("playing")) {
                ended = true;
                endedAt = now;
            }
        });
        tick.start();
        QVERIFY2(QTest::qWaitFor([&ended] { return ended; }, 60000), qPrintable(QString::number(position())));
        tick.stop();
        recording.stop();
        QCOMPARE(position(), length);

        // Where the track stood against the clock while it played, from
        // what was heard past the seek.
        std::vector<heard::Stretch> stretches = heard::stretches(recording, double(fromMs) + 1000 - shown.begin()->second);
        std::erase_if(stretches, [](const heard::Stretch &st) {
            return double(st.segment) * heard::kSegmentMs < fromMs || st.segment >= 2 * kSeconds;
        });
        const double offset = heard::steadyOffset(stretches);
        QVERIFY2(!std::isnan(offset), "the place tone was not heard whole past the seek");

        QString table;
        bool late = false;
        for (qint64 s = firstJudged; s <= length / 1000; ++s) {
            const double heardAt = double(s) * 1000 - offset;
            const auto it = shown.find(s);
            const double off = it == shown.end() ? qQNaN() : it->second - heardAt;
            table += QStringLiteral("\n  %1 s: shown %2 ms after it was heard").arg(s).arg(off, 0, 'f', 0);
            late = late || !(std::abs(off) <= boundMs);
        }
        // Told, not held to: when the device said the track had ended.
        table += QStringLiteral("\n  ended %1 ms after the end was heard").arg(endedAt - (double(length) - offset), 0, 'f', 0);
        qInfo("%s", qPrintable(table));
        if (qEnvironmentVariableIsSet("TRACE")) { qInfo("offset %.0f", offset); for (auto &st : stretches) qInfo("st %lld %.0f..%.0f", st.segment, st.fromMs, st.toMs); }
        QVERIFY2(!late, qPrintable(QStringLiteral("a tick more than %1 ms away from its second heard:").arg(boundMs) + table));
    }

    void cleanupTestCase()
    {
        send(QStringLiteral("close NOWMUSIC"));
        m_server.stop();
    }
};

QTEST_MAIN(tst_heardTicks)
#include "tst_heardTicks.moc"
