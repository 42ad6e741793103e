// CPU cost of the engine's playback path: our MCI layer playing a 60 s MP3
// for 20 s while polled like the player windows (mode, position and length,
// four times every 70 ms), against mpv itself playing the same 20 s with
// no video and the null audio output. Prints the median ratio of 5 pairs,
// then how long opening a 60 s MIDI song takes.
#include "platform/mci/mci.h"
#include "../../tests/playback/mediaMaker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

double cpuSeconds(const rusage &u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double selfCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return cpuSeconds(u);
}

// Our side: open, play, poll for `seconds`, close. CPU seconds of this process.
double runOurs(const QString &mp3, int seconds)
{
    const double before = selfCpu();
    if (mci::sendString(QStringLiteral("open %1 type MPEGVideo alias NOWMUSIC style child ").arg(mp3)) != 0)
        return -1;
    mci::sendString(QStringLiteral("set NOWMUSIC time format milliseconds"));
    mci::sendString(QStringLiteral("play NOWMUSIC"));
    QTimer poll;
    poll.setInterval(70);
    QObject::connect(&poll, &QTimer::timeout, [] {
        QString reply;
        for (int window = 0; window < 4; ++window) {
            mci::sendString(QStringLiteral("status NOWMUSIC mode"), &reply, 255);
            mci::sendString(QStringLiteral("status NOWMUSIC position"), &reply, 80);
            mci::sendString(QStringLiteral("status NOWMUSIC length"), &reply, 80);
        }
    });
    poll.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    mci::sendString(QStringLiteral("close NOWMUSIC"));
    return selfCpu() - before;
}

// mpv's side: the command-line player on the same file and span.
double runMpv(const QString &mp3, int seconds)
{
    const QByteArray end = "--end=" + QByteArray::number(seconds);
    const QByteArray file = mp3.toLocal8Bit();
    const char *argv[] = {"mpv", "--no-config", "--no-video", "--ao=null", "--really-quiet", end.constData(),
                          file.constData(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "mpv", nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
        return -1;
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid)
        return -1;
    return cpuSeconds(u);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? atoi(argv[1]) : 5;
    const int seconds = argc > 2 ? atoi(argv[2]) : 20;
    mci::setAudioOutput(QStringLiteral("null"));

    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("sixty.wav"));
    const QString mp3 = dir.filePath(QStringLiteral("sixty seconds.mp3"));
    if (QProcess::execute(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", wav, "synth", "60", "sine", "440",
                                                  "sine", "550", "gain", "-6"}) != 0
        || QProcess::execute(QStringLiteral("lame"), {"--quiet", "-b", "192", wav, mp3}) != 0) {
        fprintf(stderr, "needs sox and lame\n");
        return 2;
    }

    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        const double ours = runOurs(mp3, seconds);
        const double theirs = runMpv(mp3, seconds);
        if (ours < 0 || theirs <= 0) {
            fprintf(stderr, "run %d failed (ours %.3f, mpv %.3f)\n", i + 1, ours, theirs);
            return 1;
        }
        ratios.push_back(ours / theirs);
        printf("run %d: ours %.3f s, mpv %.3f s, ratio %.2f\n", i + 1, ours, theirs, ours / theirs);
        fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());

    // A MIDI song is synthesised whole when it is opened.
    const QString midi = dir.filePath(QStringLiteral("sixty seconds.mid"));
    media::writeMidi(midi, 120);
    QElapsedTimer opening;
    opening.start();
    const int code = mci::sendString(QStringLiteral("open %1 type Sequencer alias NOWMUSIC").arg(midi));
    const qint64 openMs = opening.elapsed();
    QString length;
    mci::sendString(QStringLiteral("status NOWMUSIC length"), &length, 80);
    mci::sendString(QStringLiteral("close NOWMUSIC"));
    printf("midi open: %lld ms for a %s ms song (code %d; goal well under 1/50 of the length)\n",
           openMs, qPrintable(length), code);

    printf("playback_cpu: median CPU ratio ours/mpv %.2f over %d runs of %d s (goal <= 1.3)\n",
           ratios[ratios.size() / 2], runs, seconds);
    return 0;
}
