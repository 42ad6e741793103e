// The whole program side by side with Audacious (`audacious --qt`), both
// playing to a private PulseAudio server with a null sink:
//  - playing: CPU seconds (utime + stime of the whole process) over the first
//    N seconds from process start, start-up included, while a 60 s MP3 plays
//    (the stream is checked on the server before the figure counts), and the
//    peak resident size (VmHWM) at the end of that run;
//  - idle: started where nothing plays, measured from 5 s after its window is
//    visible, over N seconds: CPU seconds (summed over the threads'
//    schedstat) and voluntary context switches (wake-ups) per second;
//  - steady playing: from 5 s after start to the end of the play run, CPU
//    seconds per second and wake-ups (voluntary context switches summed over
//    the threads) per second;
//  - the time from exec to the main window shown with the resumed track
//    (dqplayer's own log line; Audacious' first visible window);
//  - for reference, the engine alone (the mpv command-line player with the
//    options the MCI layer gives a sound file) playing the same 20 s.
// Each player has one home for playing and one for idling, started once
// unmeasured before the runs, so first-start work (settings files, config)
// is not measured. Runs interleave the players and alternate which goes
// first; medians of the runs are compared.
#include "core/setControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

constexpr int settleSeconds = 5;       // after the window shows, before an idle measurement
constexpr int warmUpSeconds = 8;       // unmeasured first start in each home
constexpr int windowTimeoutSeconds = 30;
constexpr int steadyFromSecond = 5;    // playing is steady from here on

double cpuSecondsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (f.size() <= 13)
        return -1;
    return (f[11].toDouble() + f[12].toDouble()) / sysconf(_SC_CLK_TCK);
}

long statusField(const QString &path, const QByteArray &name)
{
    QFile status(path);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : status.readAll().split('\n'))
        if (l.startsWith(name))
            return l.mid(name.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

long peakKbOf(qint64 pid)
{
    return statusField(QStringLiteral("/proc/%1/status").arg(pid), "VmHWM:");
}

// The sum of one reading over the threads alive at this moment; -1 when the
// process is gone. A thread that ends between two sums takes its share with
// it, so a difference of two sums is a floor.
double sumOverThreads(qint64 pid, const std::function<double(const QString &threadDir)> &reading)
{
    const QString taskDir = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList tids = QDir(taskDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (tids.isEmpty())
        return -1;
    double sum = 0;
    for (const QString &tid : tids)
        sum += std::max(0.0, reading(taskDir + u'/' + tid));
    return sum;
}

// /proc/PID/status counts the main thread only: wake-ups are summed over
// the threads.
double wakeUpsOf(qint64 pid)
{
    return sumOverThreads(pid, [](const QString &thread) {
        return double(statusField(thread + QStringLiteral("/status"), "voluntary_ctxt_switches:"));
    });
}

// CPU time to the nanosecond (the first field of each thread's schedstat):
// idle figures are a few clock ticks at most, below what /proc/PID/stat
// resolves.
double threadCpuSecondsOf(qint64 pid)
{
    return sumOverThreads(pid, [](const QString &thread) {
        QFile f(thread + QStringLiteral("/schedstat"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() / 1e9 : 0.0;
    });
}

// SIGTERM, then SIGKILL when it has not ended after 10 s.
void endPolitely(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool sh(const QString &command)
{
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}) == 0;
}

QString quoted(QString s)
{
    return u'\'' + s.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QString lastLines(const QString &path, int count)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return lines.mid(std::max(0, int(lines.size()) - count)).join(u'\n');
}

// A private PulseAudio server with one null sink, reached by its own socket;
// a server run as root needs anonymous access and no shared memory.
class SoundServer
{
public:
    bool start(const QString &dir)
    {
        const QString socket = dir + QStringLiteral("/native");
        m_address = QStringLiteral("unix:") + socket;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.setStandardOutputFile(dir + QStringLiteral("/server.log"));
        m_log = dir + QStringLiteral("/server.log");
        m_server.start(QStringLiteral("pulseaudio"),
                       {"-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "--disallow-exit",
                        "--disable-shm", "-L", "module-null-sink sink_name=vsplayers",
                        "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (!m_server.waitForStarted(10000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && m_server.state() == QProcess::Running) {
            if (pactl({"list", "short", "sinks"}).contains(QLatin1String("vsplayers")))
                return true;
            QThread::msleep(100);
        }
        std::fprintf(stderr, "the sound server did not come up:\n%s\n", qPrintable(lastLines(m_log, 20)));
        return false;
    }

    void stop() { endPolitely(m_server); }

    QString address() const { return m_address; }

    QString pactl(const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), m_address);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("pactl"), args);
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    bool streaming() const { return !pactl({"list", "short", "sink-inputs"}).trimmed().isEmpty(); }

private:
    QProcess m_server;
    QString m_address;
    QString m_log;
};

struct Player {
    QString name;    // as printed
    QString program;
    QStringList playArgs, idleArgs;
    QProcessEnvironment playEnv, idleEnv;
    QString logPath; // both channels of every start, appended
};

struct PlayFigures {
    double cpu = -1;
    long peakKb = -1;
    double steadyCpuPerSecond = -1;
    double wakeUpsPerSecond = -1;
};

struct IdleFigures {
    double cpu = -1;
    double wakeUpsPerSecond = -1;
};

// A started player, ended politely (SIGTERM, then SIGKILL after 10 s) when
// it goes out of scope.
class Running
{
public:
    Running(const Player &p, const QStringList &args, const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(p.logPath, QIODevice::Append);
        m_process.start(p.program, args);
        m_started = m_process.waitForStarted(10000);
        m_clock.start();
        if (!m_started)
            std::fprintf(stderr, "cannot start %s\n", qPrintable(p.program));
    }
    ~Running() { endPolitely(m_process); }
    bool started() const { return m_started; }
    bool alive() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    // Sleeps until `seconds` after the process started.
    void sleepUntil(double seconds) const
    {
        QThread::msleep(qMax<qint64>(0, qint64(seconds * 1000) - m_clock.elapsed()));
    }

private:
    QProcess m_process;
    QElapsedTimer m_clock;
    bool m_started = false;
};

void warmUp(const Player &p, const QStringList &args, const QProcessEnvironment &env)
{
    Running r(p, args, env);
    if (r.started())
        r.sleepUntil(warmUpSeconds);
}

std::optional<PlayFigures> play(const Player &p, const SoundServer &server, int seconds, QString *why)
{
    Running r(p, p.playArgs, p.playEnv);
    if (!r.started()) {
        *why = QStringLiteral("did not start");
        return {};
    }
    const int steadyFrom = std::min(steadyFromSecond, seconds - 1);
    r.sleepUntil(steadyFrom);
    const double steadyCpu0 = threadCpuSecondsOf(r.pid());
    const double wake0 = wakeUpsOf(r.pid());
    // The stream is looked for a second before the end, so the look itself
    // falls inside the measured time of neither player.
    r.sleepUntil(std::max(1, seconds - 1));
    const bool streams = server.streaming();
    r.sleepUntil(seconds);
    PlayFigures f;
    f.cpu = cpuSecondsOf(r.pid());
    f.peakKb = peakKbOf(r.pid());
    const double steadyCpu1 = threadCpuSecondsOf(r.pid());
    const double wake1 = wakeUpsOf(r.pid());
    if (steadyCpu0 >= 0 && steadyCpu1 >= 0 && wake0 >= 0 && wake1 >= 0) {
        f.steadyCpuPerSecond = (steadyCpu1 - steadyCpu0) / (seconds - steadyFrom);
        f.wakeUpsPerSecond = (wake1 - wake0) / (seconds - steadyFrom);
    }
    if (!r.alive() || f.cpu < 0) {
        *why = QStringLiteral("ended before the measurement");
        return {};
    }
    if (!streams) {
        *why = QStringLiteral("no stream on the sound server");
        return {};
    }
    return f;
}

std::optional<IdleFigures> idle(const Player &p, const SoundServer &server, int seconds, QString *why)
{
    Running r(p, p.idleArgs, p.idleEnv);
    if (!r.started()) {
        *why = QStringLiteral("did not start");
        return {};
    }
    if (!sh(QStringLiteral("timeout %1 xdotool search --sync --onlyvisible --pid %2 --name . >/dev/null")
                .arg(windowTimeoutSeconds)
                .arg(r.pid()))) {
        *why = QStringLiteral("no visible window within %1 s").arg(windowTimeoutSeconds);
        return {};
    }
    QThread::sleep(settleSeconds);
    const double cpu0 = threadCpuSecondsOf(r.pid());
    const double wake0 = wakeUpsOf(r.pid());
    QElapsedTimer t;
    t.start();
    QThread::msleep(seconds * 1000);
    const double cpu1 = threadCpuSecondsOf(r.pid());
    const double wake1 = wakeUpsOf(r.pid());
    const double elapsed = t.elapsed() / 1000.0;
    if (!r.alive() || cpu0 < 0 || cpu1 < 0 || wake0 < 0 || wake1 < 0) {
        *why = QStringLiteral("ended before the measurement");
        return {};
    }
    if (server.streaming())
        std::printf("  note: %s streams while idle\n", qPrintable(p.name));
    return IdleFigures{cpu1 - cpu0, (wake1 - wake0) / elapsed};
}

// Milliseconds from exec to the main window on screen with the resumed
// track: dqplayer logs the moment its main window is first painted with the
// track's title in its title label (its splash comes before it; an exposed
// window still showing the welcome text does not count); Audacious shows its
// main window first, found by asking the X server every 10 ms. -1 when it
// never showed.
double windowShownMs(const Player &p, bool logsIt)
{
    QProcessEnvironment env = p.playEnv;
    if (logsIt)
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;dq.core.startup.info=true"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(p.program, p.playArgs);
    double shown = -1;
    QByteArray log;
    while (clock.elapsed() < windowTimeoutSeconds * 1000 && process.state() != QProcess::NotRunning) {
        if (logsIt) {
            process.waitForReadyRead(5);
            log += process.readAll();
            if (log.contains("main window painted with the track")) {
                shown = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
            continue;
        }
        if (process.processId() > 0
            && sh(QStringLiteral("xdotool search --onlyvisible --pid %1 --name . >/dev/null 2>&1").arg(process.processId()))) {
            shown = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        process.readAll();
        QThread::msleep(10);
    }
    endPolitely(process);
    return shown;
}

double median(QList<double> v)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A home of its own for one player and one use: folders, and the variables
// that point every settings, data and runtime path into it.
QProcessEnvironment homeEnvironment(QProcessEnvironment env, const QString &home)
{
    const QString run = home + QStringLiteral("/.run");
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(run);
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    return env;
}

// The player resumes the last played file at start when it is in the
// playlist: both are written into `home` as the player itself would.
bool seedResume(const QString &home, const QString &mp3)
{
    const QByteArray saved[] = {qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_DATA_HOME")};
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    const QString listFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                               + QStringLiteral("/DQ SoftWare/青禾乐匣/List");
    QDir().mkpath(listFolder);
    QFile list(listFolder + QStringLiteral("/dqPlayList.m3u"));
    const bool ok = list.open(QIODevice::WriteOnly) && list.write(mp3.toUtf8() + "\r\n") > 0;
    list.close();
    if (ok)
        save_LastPlayFileName(mp3);
    qputenv("HOME", saved[0]);
    qputenv("XDG_CONFIG_HOME", saved[1]);
    qputenv("XDG_DATA_HOME", saved[2]);
    return ok;
}

QString ratioText(double ours, double theirs)
{
    if (ours < 0 || theirs <= 0)
        return QStringLiteral("-");
    return QString::number(ours / theirs, 'f', 2);
}

QString valueText(double v, int decimals)
{
    return v < 0 ? QStringLiteral("-") : QString::number(v, 'f', decimals);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString dqplayer = a.value(1);
    const int runs = std::max(1, a.value(2, QStringLiteral("5")).toInt());
    const int seconds = std::max(2, a.value(3, QStringLiteral("20")).toInt());
    if (dqplayer.isEmpty()) {
        std::fprintf(stderr, "usage: bench_vs_players <dqplayer> [runs=5] [seconds=20]\n");
        return 2;
    }
    QStringList missing;
    for (const char *tool : {"pulseaudio", "pactl", "sox", "lame", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "missing: %s (Debian packages: pulseaudio pulseaudio-utils sox lame xdotool)\n",
                     qPrintable(missing.join(QStringLiteral(", "))));
        return 2;
    }
    const bool withAudacious = !QStandardPaths::findExecutable(QStringLiteral("audacious")).isEmpty();
    if (!withAudacious)
        std::printf("Audacious is not installed: measuring dqplayer alone (install it with: apt-get install audacious)\n");

    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    const QString mp3 = dir.filePath(QStringLiteral("sixty seconds.mp3"));
    if (!sh(QStringLiteral("sox -n -r 44100 -c 2 %1 synth 60 sine 440 gain -6 && lame --quiet -b 192 %1 %2")
                .arg(quoted(dir.filePath(QStringLiteral("t.wav"))), quoted(mp3)))) {
        std::fprintf(stderr, "sox and lame could not make the MP3\n");
        return 2;
    }

    QDir().mkpath(dir.filePath(QStringLiteral("server")));
    SoundServer server;
    if (!server.start(dir.filePath(QStringLiteral("server")))) {
        server.stop();
        return 1;
    }

    // Both players see the same environment but for their homes. Their
    // sound goes to the server above; without a session bus Audacious logs a
    // D-Bus error and carries on.
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.remove(QStringLiteral("DQ_AUDIO_OUTPUT"));
    base.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    base.insert(QStringLiteral("PULSE_SERVER"), server.address());
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The measurement is of playing, not of writing debug lines to a terminal.
    base.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    // A box (the no-sound-card warning, say) is answered at once, never waited on.
    base.insert(QStringLiteral("DQ_MSGBOX_LOG"), dir.filePath(QStringLiteral("boxes.log")));

    Player dq;
    dq.name = QStringLiteral("dqplayer");
    dq.program = dqplayer;
    dq.playEnv = homeEnvironment(base, dir.filePath(QStringLiteral("dq-play")));
    dq.idleEnv = homeEnvironment(base, dir.filePath(QStringLiteral("dq-idle")));
    dq.logPath = dir.filePath(QStringLiteral("dqplayer.log"));
    if (!seedResume(dir.filePath(QStringLiteral("dq-play")), mp3)) {
        std::fprintf(stderr, "cannot write the player's playlist\n");
        server.stop();
        return 2;
    }
    Player aud;
    aud.name = QStringLiteral("Audacious");
    aud.program = QStringLiteral("audacious");
    aud.playArgs = {QStringLiteral("--qt"), mp3};
    aud.idleArgs = {QStringLiteral("--qt")};
    aud.playEnv = homeEnvironment(base, dir.filePath(QStringLiteral("aud-play")));
    aud.idleEnv = homeEnvironment(base, dir.filePath(QStringLiteral("aud-idle")));
    aud.logPath = dir.filePath(QStringLiteral("audacious.log"));

    // libmpv on its own, as the command-line player with the options the
    // MCI layer's module gives it: what a sound file would cost on the
    // module instead of the light path.
    const bool withEngine = !QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty();
    Player engine;
    engine.name = QStringLiteral("mpv");
    engine.program = QStringLiteral("mpv");
    engine.playArgs = {QStringLiteral("--no-config"), QStringLiteral("--no-video"), QStringLiteral("--load-scripts=no"),
                       QStringLiteral("--osc=no"), QStringLiteral("--ytdl=no"), QStringLiteral("--load-stats-overlay=no"),
                       QStringLiteral("--load-osd-console=no"), QStringLiteral("--load-auto-profiles=no"),
                       QStringLiteral("--ao=pulse"), QStringLiteral("--pulse-buffer=1000"),
                       QStringLiteral("--really-quiet"), mp3};
    engine.playEnv = homeEnvironment(base, dir.filePath(QStringLiteral("mpv-play")));
    engine.logPath = dir.filePath(QStringLiteral("mpv.log"));

    QList<const Player *> players{&dq};
    if (withAudacious)
        players << &aud;

    // First starts, unmeasured: the settings files and config get written here.
    for (const Player *p : players) {
        warmUp(*p, p->playArgs, p->playEnv);
        warmUp(*p, p->idleArgs, p->idleEnv);
    }

    struct Series {
        QList<double> playCpu, peakMb, steadyCpu, playWakeUps, windowMs, idleCpu, wakeUps;
    };
    Series series[2];
    Series engineSeries;
    int failures = 0;
    const auto failed = [&](int run, const char *figure, const Player &p, const QString &why) {
        ++failures;
        std::printf("run %d %-5s %-9s FAILED: %s\n", run, figure, qPrintable(p.name), qPrintable(why));
        std::printf("  last lines of its log:\n%s\n", qPrintable(lastLines(p.logPath, 5)));
        std::fflush(stdout);
    };
    for (int run = 1; run <= runs; ++run) {
        QList<int> order{0};
        if (withAudacious)
            order = run % 2 ? QList<int>{0, 1} : QList<int>{1, 0};
        for (const int i : order) {
            QString why;
            if (const auto f = play(*players[i], server, seconds, &why)) {
                series[i].playCpu << f->cpu;
                series[i].peakMb << f->peakKb / 1024.0;
                series[i].steadyCpu << f->steadyCpuPerSecond;
                series[i].playWakeUps << f->wakeUpsPerSecond;
                std::printf("run %d play  %-9s CPU %.2f s over %d s, peak RSS %.1f MB, steady %.4f s/s, "
                            "%.1f wake-ups/s\n", run, qPrintable(players[i]->name), f->cpu, seconds,
                            f->peakKb / 1024.0, f->steadyCpuPerSecond, f->wakeUpsPerSecond);
                std::fflush(stdout);
            } else {
                failed(run, "play", *players[i], why);
            }
        }
        if (withEngine) {
            QString why;
            if (const auto f = play(engine, server, seconds, &why)) {
                engineSeries.playCpu << f->cpu;
                engineSeries.peakMb << f->peakKb / 1024.0;
                std::printf("run %d play  %-9s CPU %.2f s over %d s, peak RSS %.1f MB (the engine alone)\n", run,
                            qPrintable(engine.name), f->cpu, seconds, f->peakKb / 1024.0);
                std::fflush(stdout);
            } else {
                failed(run, "play", engine, why);
            }
        }
        for (const int i : order) {
            const double ms = windowShownMs(*players[i], players[i] == &dq);
            if (ms >= 0) {
                series[i].windowMs << ms;
                std::printf("run %d start %-9s main window shown after %.0f ms\n", run, qPrintable(players[i]->name), ms);
                std::fflush(stdout);
            } else {
                failed(run, "start", *players[i], QStringLiteral("no window within %1 s").arg(windowTimeoutSeconds));
            }
        }
        for (const int i : order) {
            QString why;
            if (const auto f = idle(*players[i], server, seconds, &why)) {
                series[i].idleCpu << f->cpu;
                series[i].wakeUps << f->wakeUpsPerSecond;
                std::printf("run %d idle  %-9s CPU %.4f s over %d s, %.1f wake-ups/s\n", run,
                            qPrintable(players[i]->name), f->cpu, seconds, f->wakeUpsPerSecond);
                std::fflush(stdout);
            } else {
                failed(run, "idle", *players[i], why);
            }
        }
    }
    server.stop();

    struct Row {
        const char *figure;
        QList<double> Series::*values;
        int decimals;
        const char *goal;
        std::function<std::optional<bool>(double ours, double theirs)> met;
    };
    const auto ratioAtMost = [](double limit) {
        return [limit](double ours, double theirs) -> std::optional<bool> {
            if (ours < 0 || theirs <= 0)
                return {};
            return ours / theirs <= limit;
        };
    };
    const Row rows[] = {
        {"play CPU (s)", &Series::playCpu, 2, "ratio <= 0.5", ratioAtMost(0.5)},
        {"steady CPU (s/s)", &Series::steadyCpu, 4, "ratio <= 0.5", ratioAtMost(0.5)},
        {"play wake-ups (/s)", &Series::playWakeUps, 1, "ratio <= 0.5", ratioAtMost(0.5)},
        {"peak RSS (MB)", &Series::peakMb, 1, "ratio <= 0.6, < 60",
         [](double ours, double theirs) -> std::optional<bool> {
             if (ours < 0 || theirs <= 0)
                 return {};
             return ours / theirs <= 0.6 && ours < 60;
         }},
        {"main window (ms)", &Series::windowMs, 0, "ratio <= 1.2", ratioAtMost(1.2)},
        {"idle CPU (s)", &Series::idleCpu, 4, "ratio <= 1.0", ratioAtMost(1.0)},
        {"idle wake-ups (/s)", &Series::wakeUps, 1, "dqplayer <= 5/s",
         [](double ours, double) -> std::optional<bool> {
             if (ours < 0)
                 return {};
             return ours <= 5.0;
         }},
    };
    std::printf("\nvs_players: medians of %d runs, %d s each (%d failed measurements)\n", runs, seconds, failures);
    std::printf("%-20s | %-15s | %-16s | %-14s | %-16s | %s\n", "figure", "dqplayer median", "Audacious median",
                "ratio (dq/aud)", "goal", "met");
    int measured = 0;
    for (const Row &row : rows) {
        const double ours = median(series[0].*row.values);
        const double theirs = withAudacious ? median(series[1].*row.values) : -1;
        if (ours >= 0)
            ++measured;
        const std::optional<bool> met = row.met(ours, theirs);
        std::printf("%-20s | %-15s | %-16s | %-14s | %-16s | %s\n", row.figure,
                    qPrintable(valueText(ours, row.decimals)), qPrintable(valueText(theirs, row.decimals)),
                    qPrintable(ratioText(ours, theirs)), row.goal,
                    met ? (*met ? "yes" : "NO") : "-");
    }
    if (withEngine && !engineSeries.playCpu.isEmpty())
        std::printf("\nlibmpv alone (mpv with the module's options, no window): play CPU median %.2f s, peak RSS "
                    "median %.1f MB\n",
                    median(engineSeries.playCpu), median(engineSeries.peakMb));
    const QString boxes = lastLines(dir.filePath(QStringLiteral("boxes.log")), 10);
    if (!boxes.isEmpty())
        std::printf("\nmessage boxes dqplayer showed (answered at once):\n%s\n", qPrintable(boxes));
    return measured > 0 ? 0 : 1;
}
