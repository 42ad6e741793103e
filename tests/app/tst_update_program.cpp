// The whole program with the online start-up steps: automatic update offered a
// signed newer program by the fixture server, and the news panel's start-up
// setting.
#include "online/fixture_server.h"
#include "online/updateSigning.h"
#include "programDriver.h"
#include "support/testFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace programDriver;

class tst_update_program : public QObject
{
    Q_OBJECT

private slots:
    void selfUpdateStartsTheNewProgram();
    void slowUpdateServerDoesNotHoldTheStart_data();
    void slowUpdateServerDoesNotHoldTheStart();
    void newsPanelAtStart_data();
    void newsPanelAtStart();

private:
    // Home, run folder and the settings of a fresh player.
    void prepare(const QTemporaryDir &dir, const QByteArray &playSet);
};

void tst_update_program::prepare(const QTemporaryDir &dir, const QByteArray &playSet)
{
    const QString home = dir.path() + u"/home"_s;
    QVERIFY(writeFile(home + u"/.config/DQ SoftWare/dqPlayer/dqPlayer.reg"_s,
                      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet]\r\n" + playSet));
    QDir().mkpath(home + u"/Documents"_s);
    QDir().mkpath(dir.path() + u"/run"_s);
    QFile::setPermissions(dir.path() + u"/run"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_update_program::selfUpdateStartsTheNewProgram()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    FixtureServer server;
    QVERIFY2(server.start(root.path()), qPrintable(server.error()));
    TestSigner signer;
    QVERIFY(signer.ok());
    const QByteArray program = readAll(QStringLiteral(DQ_PROBE_NEW));
    QVERIFY(!program.isEmpty());
    QVERIFY(writeFile(root.path() + u"/files/dqplayer"_s, program));
    QVERIFY(writeFile(root.path() + u"/files/dqplayer.sig"_s, signer.sign(program)));
    QVERIFY(writeFile(root.path() + u"/update.ini"_s,
                      u"[check]\r\nvesion=9.8.7\r\ndownload=%1\r\n[Updates]\r\nUpdates_Chinese=修正|改进\r\n"_s
                          .arg(server.url(u"/files/dqplayer"_s))
                          .toUtf8()));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    prepare(dir, "\"AutoUpadate\"=\"1\"\r\n\"AutoShowWelcome\"=\"0\"\r\n");
    const QString home = dir.path() + u"/home"_s;
    // The player runs from a folder of its own, its settings beside it.
    const QString bin = dir.path() + u"/bin"_s;
    QDir().mkpath(bin);
    QVERIFY(QFile::copy(QStringLiteral(DQ_PLAYER_EXE), bin + u"/dqplayer"_s));
    QVERIFY(writeFile(bin + u"/dqPlayer.ini"_s,
                      u"[online]\nupdate=%1\n[network]\nassume=online\n[update]\npublisher_key=%2\n"_s
                          .arg(server.base(), QString::fromLatin1(signer.publicKeyBase64()))
                          .toUtf8()));

    QProcess player;
    QProcessEnvironment env = environment(home, dir.path());
    env.insert("DQ_MSGBOX_ANSWER", "6"); // Yes to the download and to the restart
    env.insert("QT_LOGGING_RULES", "dq.online.*.info=true");
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start(bin + u"/dqplayer"_s, {});
    QVERIFY(player.waitForStarted(60000));
    const auto cleanup = qScopeGuard([&] {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
    });

    const QString started = home + u"/update-probe-started"_s;
    QVERIFY2(player.waitForFinished(180000), "the old copy did not end after starting the new one");
    const QString log = QString::fromUtf8(player.readAll());
    QCOMPARE(player.exitStatus(), QProcess::NormalExit);
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(started), qPrintable(log.right(3000)), 60000);
    QCOMPARE(readAll(started), QByteArray("args=0\n"));
    QVERIFY(QFileInfo(bin + u"/dqPlayer [9.8.7]"_s).isExecutable());
    QVERIFY(!QFile::exists(bin + u"/dqPlayer [9.8.7].part"_s));
    QVERIFY2(QFile::exists(dir.path() + u"/run/dqplayer/RestartDqPlayer.tmp"_s), qPrintable(log.right(3000)));
    const QString boxes = QString::fromUtf8(readAll(dir.path() + u"/boxes.log"_s));
    QVERIFY2(boxes.contains(u"9.8.7】？"_s) && boxes.contains(u"修正"_s), qPrintable(boxes));
}

void tst_update_program::slowUpdateServerDoesNotHoldTheStart_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("program sent a byte a second") << u"trickle"_s;
    QTest::newRow("description never answered") << u"silent"_s;
}

// Automatic update on and an update server that takes for ever: the main
// window shows and takes input all the same, while the check goes on behind
// it; a part an earlier download left is gone.
void tst_update_program::slowUpdateServerDoesNotHoldTheStart()
{
    QFETCH(QString, server);
    if (xdotool({"version"}).isEmpty())
        QSKIP("xdotool is not installed");
    QTemporaryDir root;
    FixtureServer fixture;
    QVERIFY2(fixture.start(root.path()), qPrintable(fixture.error()));
    TestSigner signer;
    QVERIFY(signer.ok());
    const QByteArray program = readAll(QStringLiteral(DQ_PROBE_NEW));
    QVERIFY(writeFile(root.path() + u"/files/dqplayer"_s, program));
    QVERIFY(writeFile(root.path() + u"/files/dqplayer.sig"_s, signer.sign(program)));
    QVERIFY(writeFile(root.path() + u"/update.ini"_s,
                      u"[check]\r\nvesion=9.8.7\r\ndownload=%1\r\n"_s.arg(fixture.url(u"/files/dqplayer"_s)).toUtf8()));
    if (server == u"trickle")
        fixture.set(u"/files/dqplayer"_s, {{u"drip"_s, u"1000"_s}, {u"chunk"_s, u"1"_s}});
    else
        fixture.set(u"/source/softwareDate/dqPlayerUpdate.php"_s, {{u"stall"_s, u"600000"_s}});

    QTemporaryDir dir;
    prepare(dir, "\"AutoUpadate\"=\"1\"\r\n\"AutoShowWelcome\"=\"0\"\r\n");
    const QString home = dir.path() + u"/home"_s;
    const QString bin = dir.path() + u"/bin"_s;
    QDir().mkpath(bin);
    QVERIFY(QFile::copy(QStringLiteral(DQ_PLAYER_EXE), bin + u"/dqplayer"_s));
    QVERIFY(writeFile(bin + u"/dqPlayer [9.8.6].part"_s, "the half of an earlier download"));
    QVERIFY(writeFile(bin + u"/dqPlayer.ini"_s,
                      u"[online]\nupdate=%1\n[network]\nassume=online\n[update]\npublisher_key=%2\n"_s
                          .arg(fixture.base(), QString::fromLatin1(signer.publicKeyBase64()))
                          .toUtf8()));

    QProcess player;
    QProcessEnvironment env = environment(home, dir.path());
    env.insert("DQ_MSGBOX_ANSWER", "6"); // Yes to the download
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start(bin + u"/dqplayer"_s, {});
    QVERIFY(player.waitForStarted(60000));
    const auto cleanup = qScopeGuard([&] {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
    });
    Window main;
    QVERIFY2(waitForWindow(4245 / 15, 5775 / 15, &main), "the main window did not show");
    // The check is under way behind the shown window.
    const QString waitedOn = server == u"trickle" ? u"/files/dqplayer"_s : u"/source/softwareDate/"_s;
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.requested(waitedOn).isEmpty(), 60000);
    QVERIFY(isShown(main.id));
    QCOMPARE(player.state(), QProcess::Running);
    QVERIFY(!QFile::exists(bin + u"/dqPlayer [9.8.6].part"_s));
    QVERIFY(!QFile::exists(bin + u"/dqPlayer [9.8.7]"_s));
}

void tst_update_program::newsPanelAtStart_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("opens");
    QTest::newRow("stored 1 opens the panel") << QByteArray("1") << true;
    QTest::newRow("stored 0 shows the news link") << QByteArray("0") << false;
}

void tst_update_program::newsPanelAtStart()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, opens);
    if (xdotool({"version"}).isEmpty())
        QSKIP("xdotool is not installed");
    QTemporaryDir root;
    FixtureServer server;
    QVERIFY2(server.start(root.path()), qPrintable(server.error()));
    QVERIFY(writeFile(root.path() + u"/news.ini"_s,
                      "[check]\r\nvesion=1.0.0\r\nupdate=1\r\n[config]\r\ntitle=News\r\nprovider=P\r\n"
                      "providerLink=https://p.example/\r\nbuttonStr0=A\r\nbuttonStr1=B\r\nbuttonStr2=C\r\n"
                      "[Advertising]\r\nAdvertisingNumbers=0\r\n[databases]\r\ndatabases_0_Ubound=1\r\n"
                      "databases_0_0_Str=item\r\ndatabases_1_Ubound=0\r\ndatabases_2_Ubound=0\r\n"));
    QTemporaryDir dir;
    prepare(dir, "\"AutoUpadate\"=\"0\"\r\n\"AutoShowWelcome\"=\"" + stored + "\"\r\n");
    const QString home = dir.path() + u"/home"_s;
    QVERIFY(writeFile(home + u"/.config/DQ SoftWare/dqPlayer/dqPlayer.ini"_s,
                      u"[online]\nnews=%1\n[network]\nassume=online\n"_s.arg(server.base()).toUtf8()));

    QProcess player;
    player.setProcessEnvironment(environment(home, dir.path()));
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start(QStringLiteral(DQ_PLAYER_EXE), {});
    QVERIFY(player.waitForStarted(60000));
    const auto cleanup = qScopeGuard([&] {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
    });
    // The main window shows once the start-up sequence is through.
    Window main;
    QVERIFY2(waitForWindow(4245 / 15, 5775 / 15, &main), "the main window did not show");
    const QStringList fetched = server.requested(u"/source/mini/dqPlayerWelcome.php"_s);
    QCOMPARE(fetched.size(), opens ? 1 : 0);
    Window panel;
    QCOMPARE(waitForWindow(6795 / 15, 5805 / 15, &panel, opens ? 60000 : 2000), opens);
    // No news box (a missing sound card may have its own).
    const QString boxes = QString::fromUtf8(readAll(dir.path() + u"/boxes.log"_s));
    QVERIFY2(!boxes.contains(u"远程"_s) && !boxes.contains(u"资讯"_s), qPrintable(boxes));
}

QTEST_MAIN(tst_update_program)
#include "tst_update_program.moc"
