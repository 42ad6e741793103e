// Restoring the defaults in the real player: the settings dialog's restore,
// Yes and Yes; a new copy starts from the restart marker while the first one
// ends, finds none of the user's settings, and the marker is gone.
#include "app/programDriver.h"
#include "support/testFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

using namespace programDriver;

} // namespace

class tst_restore_program : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (xdotool({"version"}).isEmpty())
            QSKIP("xdotool is not installed");
    }

    void restoreRestartsIntoDefaults()
    {
        QTemporaryDir dir;
        const QString home = dir.path() + QStringLiteral("/home");
        const QString run = dir.path() + QStringLiteral("/run");
        const QString store = home + QStringLiteral("/.config/DQ SoftWare/dqPlayer/dqPlayer.reg");
        const QString marker = run + QStringLiteral("/dqplayer/RestartDqPlayer.tmp");
        QDir().mkpath(home + QStringLiteral("/Documents"));
        QDir().mkpath(run);
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcess player;
        player.setProcessEnvironment(programDriver::environment(home, dir.path()));
        // Into a file: the new copy inherits the output and must not meet a
        // pipe that this test closed when the first copy ended.
        const QString log = dir.path() + QStringLiteral("/player.log");
        player.setStandardOutputFile(log);
        player.setStandardErrorFile(log, QIODevice::Append);
        player.start(QStringLiteral(DQ_PLAYER_EXE), {});
        QVERIFY(player.waitForStarted(60000));
        qint64 secondPid = 0;
        const auto cleanup = qScopeGuard([&] {
            if (player.state() != QProcess::NotRunning) {
                player.kill();
                player.waitForFinished(5000);
            }
            if (secondPid > 0)
                ::kill(pid_t(secondPid), SIGKILL);
        });

        Window main;
        QVERIFY2(waitForWindow(4245 / 15, 5775 / 15, &main), "the main window did not show");
        // The settings image, then the dialog's OK: the user's settings are stored.
        click(main, 2880 + 180, 2520 + 180);
        Window dialog;
        QVERIFY2(waitForWindow(454, 367, &dialog), "the settings dialog did not show");
        click(dialog, 4560 + 480, 4920 + 180);
        QTRY_VERIFY_WITH_TIMEOUT(readText(store).contains(QLatin1String("\"PlayMode\"")), 30000);
        // The settings can be stored before the dialog has gone; while it is
        // still shown it holds the main window, which drops the next click.
        QVERIFY2(waitUntilHidden(dialog.id), "the settings dialog did not close");

        // Again, and restore: every box takes its first button (Yes).
        click(main, 2880 + 180, 2520 + 180);
        QVERIFY2(waitForWindow(454, 367, &dialog), "the settings dialog did not show again");
        click(dialog, 3000 + 180, 4920 + 180);
        QVERIFY2(ended(player, 60000), "the first copy did not end");
        QCOMPARE(player.exitCode(), 0);

        // The new copy, detached from this test, shows its main window.
        Window second;
        QVERIFY2(waitForWindow(4245 / 15, 5775 / 15, &second),
                 qPrintable("the new copy did not show its main window\nboxes: "
                            + readText(dir.path() + QStringLiteral("/boxes.log")) + "\nmarker: "
                            + QString::number(QFileInfo::exists(marker)) + "\nplayers said: "
                            + readText(log).right(3000)));
        secondPid = xdotool({"getwindowpid", QString::number(second.id)}).trimmed().toLongLong();
        QVERIFY(secondPid > 0);
        QVERIFY(secondPid != player.processId());
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(marker), 30000);
        const QString settings = readText(store);
        QVERIFY2(!settings.contains(QLatin1String("\"PlayMode\"")), qPrintable(settings));
        QVERIFY2(!settings.contains(QLatin1String("\"Language\"")), qPrintable(settings));
        const QString boxes = readText(dir.path() + QStringLiteral("/boxes.log"));
        QVERIFY2(!boxes.contains(QLatin1String("Restart Error")), qPrintable(boxes));

        // The new copy ends through its exit button.
        click(second, 3840 + 150, 150);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(secondPid), 0) != 0, 30000);
        secondPid = 0;
    }
};

QTEST_MAIN(tst_restore_program)
#include "tst_restore_program.moc"
