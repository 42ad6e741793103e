// Idle playback cost of the whole program: dqplayer playing a 60 s MP3 with
// its main window shown, and again in mini mode (the strip slid out of view
// at the top edge), against mpv playing the same file with no video and
// the null audio output. In both the video window is loaded and hidden, as
// the start of playback leaves it, with its clock running. Both programs are
// measured over the same wall-clock window from process start (start-up
// included for both); prints each paired ratio, their median per mode, and
// the player's peak resident size.
#include "core/setControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

struct Usage {
    double cpuSeconds = -1;
    long peakKb = -1;
};

Usage usageOf(qint64 pid)
{
    Usage u;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // Fields after the command name, which is in parentheses and may hold blanks.
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 13)
            u.cpuSeconds = (f[11].toDouble() + f[12].toDouble()) / sysconf(_SC_CLK_TCK);
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &l : status.readAll().split('\n'))
            if (l.startsWith("VmHWM:"))
                u.peakKb = l.mid(6).trimmed().split(' ').value(0).toLong();
    return u;
}

bool sh(const QString &command);

// Mini mode, as a user enters it: a double-click on the main window's title.
void enterMiniMode(qint64 pid)
{
    const QString id = QStringLiteral("$(xdotool search --sync --onlyvisible --pid %1 --name . | head -n 1)").arg(pid);
    if (!sh(QStringLiteral("xdotool mousemove --window %1 60 16 click --repeat 2 --delay 80 1 mousemove 640 600").arg(id)))
        std::fprintf(stderr, "xdotool could not switch to mini mode\n");
}

Usage run(const QString &program, const QStringList &args, const QProcessEnvironment &env, int seconds,
          bool mini = false)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return {};
    }
    QElapsedTimer clock;
    clock.start();
    if (mini)
        enterMiniMode(p.processId());
    QThread::msleep(qMax<qint64>(0, seconds * 1000 - clock.elapsed()));
    const Usage u = usageOf(p.processId());
    p.kill();
    p.waitForFinished(5000);
    return u;
}

bool sh(const QString &command)
{
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // The settings and folders below are the player's, written into a private HOME.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString player = a.value(1);
    const int runs = a.value(2, QStringLiteral("5")).toInt();
    const int seconds = a.value(3, QStringLiteral("20")).toInt();
    if (player.isEmpty()) {
        std::fprintf(stderr, "usage: bench_idle_cpu <dqplayer> [runs=5] [seconds=20]\n");
        return 2;
    }

    const QString mp3 = home.filePath(QStringLiteral("sixty seconds.mp3"));
    if (!sh(QStringLiteral("sox -n -r 44100 -c 2 '%1/t.wav' synth 60 sine 440 gain -6 && lame --quiet '%1/t.wav' '%2'")
                .arg(home.path(), mp3))) {
        std::fprintf(stderr, "sox and lame are needed to make the MP3\n");
        return 2;
    }
    // The player resumes the last played file at start when it is in the playlist.
    const QString listFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/DQ SoftWare/青禾乐匣/List");
    QDir().mkpath(listFolder);
    QFile list(listFolder + QStringLiteral("/dqPlayList.m3u"));
    if (!list.open(QIODevice::WriteOnly))
        return 2;
    list.write(mp3.toUtf8() + "\r\n");
    list.close();
    save_LastPlayFileName(mp3);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The measurement is of playing, not of writing debug lines to a terminal.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    int measured = 0;
    for (const bool mini : {false, true}) {
        const char *modeName = mini ? "mini mode" : "main window";
        QList<double> ratios;
        long peakKb = 0;
        for (int i = 0; i < runs; ++i) {
            const Usage ours = run(player, {}, env, seconds, mini);
            const Usage ref = run(QStringLiteral("mpv"), {QStringLiteral("--no-video"), QStringLiteral("--ao=null"),
                                                          QStringLiteral("--really-quiet"), mp3},
                                  env, seconds);
            if (ours.cpuSeconds < 0 || ref.cpuSeconds <= 0) {
                std::fprintf(stderr, "%s run %d: no measurement\n", modeName, i + 1);
                continue;
            }
            ratios << ours.cpuSeconds / ref.cpuSeconds;
            peakKb = std::max(peakKb, ours.peakKb);
            std::printf("%s run %d: dqplayer %.2f s, mpv %.2f s, ratio %.2f, peak RSS %.1f MB\n", modeName, i + 1,
                        ours.cpuSeconds, ref.cpuSeconds, ratios.last(), ours.peakKb / 1024.0);
            std::fflush(stdout);
        }
        if (ratios.isEmpty())
            continue;
        ++measured;
        std::sort(ratios.begin(), ratios.end());
        std::printf("idle_cpu (%s): median CPU ratio %.2f (goal <= 1.5), peak RSS %.1f MB (goal < 120 MB)\n",
                    modeName, ratios[ratios.size() / 2], peakKb / 1024.0);
    }
    if (measured == 0)
        return 1;
    return 0;
}
