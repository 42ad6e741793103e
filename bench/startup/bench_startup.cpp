// Time from starting the player program to its main window being on screen
// (mapped and exposed under X), median of N runs, printed as one line. Each
// run starts in a fresh home, as a first start does.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds until the main window is exposed; -1 when it never was.
qint64 oneRun(const QString &exe)
{
    QTemporaryDir dir;
    const QString home = dir.path() + "/home", run = dir.path() + "/run";
    QDir().mkpath(home + "/Documents");
    QDir().mkpath(run);
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", run);
    env.insert("DQ_MSGBOX_LOG", dir.path() + "/boxes.log"); // boxes answered, never waited on
    env.insert("QT_LOGGING_RULES", "dq.*.info=true");

    QProcess player;
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    player.start(exe, {});
    QByteArray log;
    qint64 shown = -1;
    while (clock.elapsed() < 60000 && player.state() != QProcess::NotRunning) {
        player.waitForReadyRead(5);
        log += player.readAll();
        if (log.contains("main window exposed")) {
            shown = clock.elapsed();
            break;
        }
    }
    player.kill();
    player.waitForFinished(5000);
    return shown;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_startup <dqplayer> [runs=10]\n");
        return 2;
    }
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 10;
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        const qint64 t = oneRun(args[1]);
        if (t < 0) {
            std::fprintf(stderr, "run %d: the main window never appeared\n", i + 1);
            return 1;
        }
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    const qint64 median = times.size() % 2 ? times[times.size() / 2]
                                           : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf("startup: median %lld ms to the main window over %d runs (min %lld, max %lld)\n",
                static_cast<long long>(median), runs, static_cast<long long>(times.front()),
                static_cast<long long>(times.back()));
    return 0;
}
