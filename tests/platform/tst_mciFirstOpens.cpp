// The first opens of a process on both back-ends (a WAV and an MP3, a MIDI
// song with FluidSynth's start, then the libmpv module loaded and its first
// player made, and the first video) keep the user-interface thread
// answering: on two cores shared with two busy loops, a timer of that thread
// never waits more than a quarter of a second during any of them, beyond
// what a timer on an idle thread of the same process waits meanwhile (the
// machine's own delays).
#include "platform/mci/mci.h"
#include "platform/mciSend.h"
#include "playback/mediaMaker.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sched.h>

#include <atomic>
#include <memory>

namespace {

// The longest wait between two ticks of a 10 ms timer, in the thread that
// runs it, from start() to stop().
class TickGap : public QObject
{
public:
    TickGap()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    qint64 longest() const { return m_longest; }

private:
    void tick()
    {
        m_longest = qMax(m_longest.load(), m_clock.restart());
    }
    QTimer m_timer{this};     // moves with its owner to the thread it measures
    QElapsedTimer m_clock;
    std::atomic<qint64> m_longest{0};
};

bool makeFirstOpenMedia(const QString &path, bool picture)
{
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=20"};
    if (picture)
        args << "-f" << "lavfi" << "-i" << "color=c=green:s=160x120:r=10:d=20" << "-c:v" << "mpeg4";
    args << "-c:a" << "aac" << path;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

} // namespace

class tst_mciFirstOpens : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void firstOpensKeepTheWindowAnswering()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        const QString sound = m_dir.filePath(QStringLiteral("first.m4a"));
        const QString video = m_dir.filePath(QStringLiteral("first.mp4"));
        QVERIFY(makeFirstOpenMedia(sound, false));
        QVERIFY(makeFirstOpenMedia(video, true));
        const QString wave = m_dir.filePath(QStringLiteral("first.wav"));
        const QString midi = m_dir.filePath(QStringLiteral("first.mid"));
        QVERIFY(media::writeWav(wave, 20000));
        QVERIFY(media::writeMidi(midi, 200));
        const QString mp3 = QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3");
        mci::setAudioOutput(QStringLiteral("null"));

        // Two cores of the ones given, shared with two busy loops: the
        // threads made from here on (libmpv's among them) and the loops
        // inherit them.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        QVERIFY(sched_getaffinity(0, sizeof allowed, &allowed) == 0);
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &two);
                ++taken;
            }
        QVERIFY(sched_setaffinity(0, sizeof two, &two) == 0);
        const auto restore = qScopeGuard([&allowed] { sched_setaffinity(0, sizeof allowed, &allowed); });
        QProcess loops[2];
        for (QProcess &loop : loops) {
            loop.start(QStringLiteral("sh"), {"-c", "while :; do :; done"});
            QVERIFY(loop.waitForStarted());
        }
        const auto endLoops = qScopeGuard([&loops] {
            for (QProcess &loop : loops) {
                loop.kill();
                loop.waitForFinished(5000);
            }
        });

        QThread idle;
        idle.start();
        auto control = std::make_unique<TickGap>();
        control->moveToThread(&idle);
        const auto endIdle = qScopeGuard([&] {
            QMetaObject::invokeMethod(control.get(), [&control] { control.reset(); }, Qt::BlockingQueuedConnection);
            idle.quit();
            idle.wait();
        });
        TickGap ui;
        for (const QString &path : {wave, mp3, midi, sound, video}) {
            QMetaObject::invokeMethod(control.get(), [&control] { control->start(); }, Qt::BlockingQueuedConnection);
            ui.start();
            QTest::qWait(100);
            const QString type = path.endsWith(QLatin1String(".wav")) ? QStringLiteral("Waveaudio")
                                 : path.endsWith(QLatin1String(".mid")) ? QStringLiteral("Sequencer")
                                                                        : QStringLiteral("MPEGVideo");
            const int code = send(QStringLiteral("open \"%1\" type %2 alias NOWMUSIC").arg(path, type));
            ui.stop();
            QMetaObject::invokeMethod(control.get(), [&control] { control->stop(); }, Qt::BlockingQueuedConnection);
            QCOMPARE(code, 0);
            QCOMPARE(send(QStringLiteral("close NOWMUSIC")), 0);
            qInfo("%s: the window waited %lld ms at most, an idle thread %lld ms", qPrintable(path.section(u'/', -1)),
                  ui.longest(), control->longest());
            QVERIFY2(ui.longest() <= 250 + control->longest(),
                     qPrintable(QStringLiteral("%1 ms without an answer").arg(ui.longest())));
        }
    }
};

QTEST_MAIN(tst_mciFirstOpens)
#include "tst_mciFirstOpens.moc"
