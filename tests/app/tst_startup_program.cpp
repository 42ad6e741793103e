// Starts the real player program on the test's X screen, each case in a home
// of its own, and checks what it created and showed, and how copies meet.
#include "app/programDriver.h"
#include "platform/wave_out.h"
#include "support/testFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>

namespace {

const QString alreadyRunning = QStringLiteral("青禾乐匣已经运行了一个，请先关闭前者！");

// One home: the folders a user's session provides.
struct Home {
    QTemporaryDir dir;
    QString home() const { return dir.path() + "/home"; }
    QString runtime() const { return dir.path() + "/run"; }
    QString boxLog() const { return dir.path() + "/boxes.log"; }
    QString marker() const { return runtime() + "/dqplayer/RestartDqPlayer.tmp"; }
    Home()
    {
        QDir().mkpath(home() + "/Documents");
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = programDriver::environment(home(), dir.path());
        // No dialog is answered here; the log shows each start-up step.
        env.remove("DQ_DIALOG_ANSWER");
        env.insert("QT_LOGGING_RULES", "dq.*.info=true");
        return env;
    }
    QStringList boxes() const
    {
        QFile f(boxLog());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

// A running copy of the player with its log.
class Player
{
public:
    Player(const Home &home, const QString &exe = QStringLiteral(DQ_PLAYER_EXE))
    {
        m_process.setProcessEnvironment(home.environment());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(exe, {});
    }
    ~Player()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Waits for a log line; false when the program ended or time ran out first.
    bool waitFor(const QString &line, int ms = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (!log().contains(line)) {
            if (m_process.state() == QProcess::NotRunning || t.elapsed() > ms)
                return log().contains(line);
            m_process.waitForReadyRead(100);
        }
        return true;
    }
    bool waitForEnd(int ms = 60000)
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(ms))
            return false;
        log();
        return m_process.exitStatus() == QProcess::NormalExit;
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    int exitCode() const { return m_process.exitCode(); }
    qint64 pid() const { return m_process.processId(); }
    QString log()
    {
        m_log += QString::fromUtf8(m_process.readAll());
        return m_log;
    }

private:
    QProcess m_process;
    QString m_log;
};

// The player's top-level X windows with their map state, by xwininfo.
struct XWindow {
    QString id;
    QSize size;
    bool viewable = false;
};
QList<XWindow> playerWindows()
{
    QList<XWindow> out;
    static const QRegularExpression row(R"((0x[0-9a-f]+) .*\("dqplayer" "dqPlayer"\)\s+(\d+)x(\d+))");
    const QStringList lines = programDriver::toolOutput("xwininfo", {"-root", "-children"}).split('\n');
    for (const QString &line : lines) {
        const auto m = row.match(line);
        if (!m.hasMatch())
            continue;
        out.append({m.captured(1), QSize(m.captured(2).toInt(), m.captured(3).toInt()),
                    programDriver::toolOutput("xwininfo", {"-id", m.captured(1)}).contains("IsViewable")});
    }
    return out;
}

// Running (an ended child not yet reaped by its shell counts as ended).
bool alive(qint64 pid)
{
    const QString stat = readText(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(u')');
    return close > 0 && stat.mid(close + 2, 1) != u"Z";
}

} // namespace

class tst_startup_program : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(DQ_PLAYER_EXE).isExecutable(), DQ_PLAYER_EXE);
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs an X screen");
    }

    void firstStartPreparesAndShows()
    {
        Home home;
        Player player(home);
        QVERIFY2(player.waitFor("main window exposed"), qPrintable(player.log()));
        const QString log = player.log();
        QVERIFY2(log.indexOf("splash exposed") >= 0 && log.indexOf("splash exposed") < log.indexOf("main window exposed"),
                 qPrintable(log));

        const QString data = home.home() + "/.local/share/DQ SoftWare/青禾乐匣";
        for (const QString &folder : {data, data + "/Lyrics", data + "/Cache", data + "/List",
                                      home.home() + "/Documents/DQ SoftWare/青禾乐匣/DelFilesLog"})
            QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));

        const QString reg = readText(home.home() + "/.config/DQ SoftWare/dqPlayer/dqPlayer.reg");
        QVERIFY2(reg.startsWith("REGEDIT4"), qPrintable(reg));
        const QString root = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DQ SoftWare\\dqPlayer\\";
        const QString version = QStringLiteral("%1.%2.%3").arg(DQ_VERSION_MAJOR).arg(DQ_VERSION_MINOR).arg(DQ_VERSION_REVISION);
        QVERIFY2(reg.contains(root + "Vesion]"), qPrintable(reg));
        QVERIFY2(reg.contains("\"DisplayName\"=\"青禾乐匣\""), qPrintable(reg));
        QVERIFY2(reg.contains("\"DisplayVersion\"=\"" + version + "\""), qPrintable(reg));
        // The two settings keys exist and hold nothing yet.
        for (const QString key : {"playSet]", "playParameters]"}) {
            const int at = reg.indexOf(root + key);
            QVERIFY2(at >= 0, qPrintable(key));
            const QString after = reg.mid(at).section('\n', 1).trimmed();
            QVERIFY2(after.isEmpty() || after.startsWith('['), qPrintable(after));
        }

        // The splash is hidden again and the main window is on screen.
        const QList<XWindow> windows = playerWindows();
        bool splashHidden = false, mainShown = false;
        for (const XWindow &w : windows) {
            if (w.size == QSize(383, 157))
                splashHidden = !w.viewable;
            else if (w.viewable && w.size.width() > 100 && w.size.height() > 100)
                mainShown = true;
        }
        QVERIFY(splashHidden);
        QVERIFY(mainShown);
        QVERIFY(!home.boxes().join('\n').contains(alreadyRunning));
        QVERIFY(player.running());
    }

    // Without the marker a second start says so and ends; the first goes on.
    // With the marker (a copy restarting itself) the second starts and the
    // marker is gone. A folder of the marker's name is no marker.
    void secondCopy_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("secondRuns");
        QTest::newRow("no marker") << "none" << false;
        QTest::newRow("restart marker") << "file" << true;
        QTest::newRow("folder named like the marker") << "folder" << false;
    }
    void secondCopy()
    {
        QFETCH(QString, marker);
        QFETCH(bool, secondRuns);
        Home home;
        Player first(home);
        QVERIFY2(first.waitFor("main window exposed"), qPrintable(first.log()));

        if (marker == "file") {
            QFile f(home.marker());
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (marker == "folder") {
            QVERIFY(QDir().mkpath(home.marker()));
        }

        Player second(home);
        if (secondRuns) {
            QVERIFY2(second.waitFor("main window exposed"), qPrintable(second.log()));
            QVERIFY(!QFileInfo::exists(home.marker()));
            QVERIFY(!home.boxes().join('\n').contains(alreadyRunning));
        } else {
            QVERIFY2(second.waitForEnd(), qPrintable(second.log()));
            QCOMPARE(second.exitCode(), 0);
            QVERIFY(!second.log().contains("main window exposed"));
            const QStringList boxes = home.boxes().filter(alreadyRunning);
            QCOMPARE(boxes.size(), 1);
            QVERIFY(boxes[0].startsWith("青禾乐匣")); // titled with the program title
            if (marker == "folder")
                QVERIFY(QFileInfo(home.marker()).isDir());
        }
        // The first goes on. Only a stretch of time shows that something
        // does not end; the second has started or ended by now, so whatever
        // it did to the first is done and an end would follow at once. The
        // wait returns early if the first ends.
        first.waitForEnd(300);
        QVERIFY2(first.running(), qPrintable(first.log()));
    }

    // A second copy that ends because one runs leaves every file as it found
    // it, whatever state the settings are in: a bad settings file is not
    // moved aside, a missing one is not made again, no folder appears. (Moved
    // aside by a copy that then ends, the settings of the copy that goes on
    // would be reset without a word.)
    void losingCopyWritesNothing_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::newRow("settings turned to garbage") << "garbage";
        QTest::newRow("settings removed") << "removed";
        QTest::newRow("settings and folders removed") << "everything";
    }
    void losingCopyWritesNothing()
    {
        QFETCH(QString, settings);
        Home home;
        Player first(home);
        QVERIFY2(first.waitFor("main window exposed"), qPrintable(first.log()));
        const QString reg = home.home() + "/.config/DQ SoftWare/dqPlayer/dqPlayer.reg";
        if (settings == "garbage")
            writeAll(reg, "garbage, not settings [at all\r\n");
        else if (settings == "removed")
            QVERIFY(QFile::remove(reg));
        else
            for (const char *folder : {"/.config", "/.local", "/Documents"})
                QVERIFY(QDir(home.home() + folder).removeRecursively());
        const auto everything = [&home] {
            QStringList state;
            QDirIterator it(home.home(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                state << path + " = " + QString::fromLatin1(readAll(path).toHex());
            }
            state.sort();
            return state;
        };
        const QStringList before = everything();

        Player second(home);
        QVERIFY2(second.waitForEnd(), qPrintable(second.log()));
        QCOMPARE(home.boxes().filter(alreadyRunning).size(), 1);
        QCOMPARE(everything(), before);
        QVERIFY2(first.running(), qPrintable(first.log()));
    }

    // Without an output device (as on a build machine) the start warns and
    // hides the sound test; with one it says nothing.
    void soundCardCheckAtStart()
    {
        const QString warning = QStringLiteral("您的系统未安装声卡或声卡驱动无效");
        Home home;
        Player player(home);
        QVERIFY2(player.waitFor("main window exposed"), qPrintable(player.log()));
        const bool noCard = wave_out::deviceCount() == 0;
        QCOMPARE(home.boxes().filter(warning).size(), noCard ? 1 : 0);
        QCOMPARE(player.log().contains("no sound card: the sound test is hidden"), noCard);
    }

    // Two copies started in the same millisecond: exactly one goes on, the
    // other says that one runs and ends, every time.
    void twoCopiesInTheSameMillisecond()
    {
        for (int round = 0; round < 4; ++round) {
            Home home;
            QProcess pair;
            pair.setProcessEnvironment(home.environment());
            pair.setWorkingDirectory(home.dir.path());
            // One shell starts both, one right after the other.
            pair.start("sh", {"-c", "\"$0\" >a.log 2>&1 & echo $!; \"$0\" >b.log 2>&1 & echo $!; wait",
                              QStringLiteral(DQ_PLAYER_EXE)});
            QVERIFY(pair.waitForStarted());
            QByteArray pids;
            while (pids.count('\n') < 2 && pair.waitForReadyRead(30000))
                pids += pair.readAllStandardOutput();
            const QList<QByteArray> ids = pids.trimmed().split('\n');
            QCOMPARE(ids.size(), 2);
            const qint64 a = ids[0].toLongLong(), b = ids[1].toLongLong();
            const auto cleanup = qScopeGuard([&] {
                ::kill(pid_t(a), SIGKILL);
                ::kill(pid_t(b), SIGKILL);
                pair.waitForFinished(10000);
            });
            const auto logOf = [&home](const char *name) { return readText(home.dir.path() + "/" + name); };
            // One ends after its box, the other shows its main window.
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 120000) {
                const bool oneEnded = alive(a) != alive(b);
                const bool oneShown = logOf("a.log").contains("main window exposed") || logOf("b.log").contains("main window exposed");
                if (oneEnded && oneShown)
                    break;
                QVERIFY2(alive(a) || alive(b), qPrintable(logOf("a.log") + logOf("b.log")));
                QTest::qWait(100);
            }
            QVERIFY2(alive(a) != alive(b), qPrintable(QStringLiteral("round %1: %2 %3").arg(round).arg(alive(a)).arg(alive(b))));
            const QString survivor = logOf(alive(a) ? "a.log" : "b.log");
            QVERIFY2(survivor.contains("main window exposed"), qPrintable(survivor));
            QVERIFY(!logOf(alive(a) ? "b.log" : "a.log").contains("main window exposed"));
            QCOMPARE(home.boxes().filter(alreadyRunning).size(), 1);
        }
    }

    // The program users run takes no answer from its environment: the box
    // about unreadable settings is shown on screen, however the test seams'
    // variables are set, and nothing is logged.
    void productAnswersNothingFromItsEnvironment()
    {
        Home home;
        const QString reg = home.home() + "/.config/DQ SoftWare/dqPlayer/dqPlayer.reg";
        QDir().mkpath(QFileInfo(reg).absolutePath());
        QFile bad(reg);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X\r\n");
        bad.close();
        QProcess player;
        QProcessEnvironment env = home.environment();
        env.insert("DQ_MSGBOX_ANSWER", "6");
        env.insert("DQ_DIALOG_ANSWER", home.dir.path() + "/answers");
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(QStringLiteral(DQ_PRODUCT_EXE), {});
        QVERIFY(player.waitForStarted());
        const auto cleanup = qScopeGuard([&] {
            player.kill();
            player.waitForFinished(5000);
        });
        QElapsedTimer t;
        t.start();
        bool boxShown = false;
        while (!boxShown && player.state() == QProcess::Running && t.elapsed() < 120000) {
            for (const XWindow &w : playerWindows())
                boxShown = boxShown || (w.viewable && w.size != QSize(383, 157) && w.size != QSize(283, 385));
            if (!boxShown)
                QTest::qWait(200);
        }
        QVERIFY2(boxShown, qPrintable(QString::fromUtf8(player.readAll())));
        QVERIFY(!QFileInfo::exists(home.boxLog()));
        QVERIFY(!QString::fromUtf8(player.readAll()).contains("main window exposed"));
    }

    // Copies are recognised by the name inside the program, not the file name.
    void renamedCopyIsRecognised()
    {
        Home home;
        const QString copy = home.dir.path() + "/some-other-player";
        QVERIFY(QFile::copy(DQ_PLAYER_EXE, copy));
        Player first(home, copy);
        QVERIFY2(first.waitFor("main window exposed"), qPrintable(first.log()));
        Player second(home);
        QVERIFY2(second.waitForEnd(), qPrintable(second.log()));
        QCOMPARE(home.boxes().filter(alreadyRunning).size(), 1);
        QVERIFY(first.running());
    }
};

QTEST_GUILESS_MAIN(tst_startup_program)
#include "tst_startup_program.moc"
