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
    void newsServerDoesNotHoldTheStart_data();
    void newsServerDoesNotHoldTheStart();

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

// The fixture server offering a signed 9.8.7 and a player with automatic
// update on, run from a folder of its own with its settings beside it; a
// stale part of an earlier download lies there too.
struct SelfUpdate {
    QTemporaryDir root, dir;
    FixtureServer server;
    TestSigner signer;
    QProcess player;

    QString home() const { return dir.path() + u"/home"_s; }
    QString bin() const { return dir.path() + u"/bin"_s; }
    bool offer()
    {
        const QByteArray program = readAll(QStringLiteral(DQ_PROBE_NEW));
        return root.isValid() && server.start(root.path()) && signer.ok() && !program.isEmpty()
               && writeFile(root.path() + u"/files/dqplayer"_s, program)
               && writeFile(root.path() + u"/files/dqplayer.sig"_s, signer.sign(program))
               && writeFile(root.path() + u"/update.ini"_s,
                            u"[check]\r\nvesion=9.8.7\r\ndownload=%1\r\n[Updates]\r\nUpdates_Chinese=修正|改进\r\n"_s
                                .arg(server.url(u"/files/dqplayer"_s))
                                .toUtf8());
    }
    // Starts the player, answering Yes to every question.
    bool start()
    {
        QDir().mkpath(bin());
        if (!QFile::copy(QStringLiteral(DQ_PLAYER_EXE), bin() + u"/dqplayer"_s)
            || !writeFile(bin() + u"/dqPlayer [9.8.6].part"_s, "the half of an earlier download")
            || !writeFile(bin() + u"/dqPlayer.ini"_s,
                          u"[online]\nupdate=%1\n[network]\nassume=online\n[update]\npublisher_key=%2\n"_s
                              .arg(server.base(), QString::fromLatin1(signer.publicKeyBase64()))
                              .toUtf8()))
            return false;
        QProcessEnvironment env = environment(home(), dir.path());
        env.insert("DQ_MSGBOX_ANSWER", "6");
        env.insert("QT_LOGGING_RULES", "dq.*.info=true");
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(bin() + u"/dqplayer"_s, {});
        return player.waitForStarted(60000);
    }
    ~SelfUpdate()
    {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
    }
};

void tst_update_program::selfUpdateStartsTheNewProgram()
{
    SelfUpdate update;
    QVERIFY2(update.offer(), qPrintable(update.server.error()));
    prepare(update.dir, "\"AutoUpadate\"=\"1\"\r\n\"AutoShowWelcome\"=\"0\"\r\n");
    QVERIFY(update.start());
    QProcess &player = update.player;
    const QString bin = update.bin();

    const QString started = update.home() + u"/update-probe-started"_s;
    QVERIFY2(ended(player, 180000), "the old copy did not end after starting the new one");
    const QString log = QString::fromUtf8(player.readAll());
    QCOMPARE(player.exitStatus(), QProcess::NormalExit);
    // The probe makes its file before it writes its line: wait for the line.
    QTRY_VERIFY2_WITH_TIMEOUT(readAll(started).endsWith('\n'), qPrintable(log.right(3000)), 60000);
    QCOMPARE(readAll(started), QByteArray("args=0\n"));
    QVERIFY(QFileInfo(bin + u"/dqPlayer [9.8.7]"_s).isExecutable());
    QVERIFY(!QFile::exists(bin + u"/dqPlayer [9.8.7].part"_s));
    QVERIFY2(QFile::exists(update.dir.path() + u"/run/dqplayer/RestartDqPlayer.tmp"_s), qPrintable(log.right(3000)));
    const QString boxes = QString::fromUtf8(readAll(update.dir.path() + u"/boxes.log"_s));
    QVERIFY2(boxes.contains(u"9.8.7】？"_s) && boxes.contains(u"修正"_s), qPrintable(boxes));
}

void tst_update_program::slowUpdateServerDoesNotHoldTheStart_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("program sent a byte a second") << u"trickle"_s;
    QTest::newRow("description never answered") << u"silent"_s;
}

// Automatic update on and an update server that takes for ever: the main
// window shows all the same, while the check goes on behind it; a part an
// earlier download left is gone.
void tst_update_program::slowUpdateServerDoesNotHoldTheStart()
{
    QFETCH(QString, server);
    if (xdotool({"version"}).isEmpty())
        QSKIP("xdotool is not installed");
    SelfUpdate update;
    QVERIFY2(update.offer(), qPrintable(update.server.error()));
    if (server == u"trickle")
        update.server.set(u"/files/dqplayer"_s, {{u"drip"_s, u"1000"_s}, {u"chunk"_s, u"1"_s}});
    else
        update.server.set(u"/source/softwareDate/dqPlayerUpdate.php"_s, {{u"stall"_s, u"600000"_s}});
    prepare(update.dir, "\"AutoUpadate\"=\"1\"\r\n\"AutoShowWelcome\"=\"0\"\r\n");
    QVERIFY(update.start());

    Window main;
    QVERIFY2(waitForWindow(4245 / 15, 5775 / 15, &main), qPrintable(QString::fromUtf8(update.player.readAll()).right(3000)));
    // The check is under way behind the shown window.
    const QString waitedOn = server == u"trickle" ? u"/files/dqplayer"_s : u"/source/softwareDate/"_s;
    QTRY_VERIFY_WITH_TIMEOUT(!update.server.requested(waitedOn).isEmpty(), 60000);
    QVERIFY(isShown(main.id));
    QCOMPARE(update.player.state(), QProcess::Running);
    QVERIFY(!QFile::exists(update.bin() + u"/dqPlayer [9.8.6].part"_s));
    QVERIFY(!QFile::exists(update.bin() + u"/dqPlayer [9.8.7]"_s));
}

void tst_update_program::newsPanelAtStart_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("opens");
    QTest::newRow("stored 1 opens the panel") << QByteArray("1") << true;
    QTest::newRow("stored 0 shows the news link") << QByteArray("0") << false;
}

// A player whose news panel is set to open at start (or not), its news
// server the fixture's.
struct NewsStart {
    QTemporaryDir root, dir;
    FixtureServer server;
    QProcess player;
    int newsDeadlineMs = 0;     // the panel's own when 0

    QString home() const { return dir.path() + u"/home"_s; }
    QString boxes() const { return QString::fromUtf8(readAll(dir.path() + u"/boxes.log"_s)); }
    bool serve()
    {
        return server.start(root.path())
               && writeFile(root.path() + u"/news.ini"_s,
                            "[check]\r\nvesion=1.0.0\r\nupdate=1\r\n[config]\r\ntitle=News\r\nprovider=P\r\n"
                            "providerLink=https://p.example/\r\nbuttonStr0=A\r\nbuttonStr1=B\r\nbuttonStr2=C\r\n"
                            "[Advertising]\r\nAdvertisingNumbers=0\r\n[databases]\r\ndatabases_0_Ubound=1\r\n"
                            "databases_0_0_Str=item\r\ndatabases_1_Ubound=0\r\ndatabases_2_Ubound=0\r\n");
    }
    bool start()
    {
        if (!writeFile(home() + u"/.config/DQ SoftWare/dqPlayer/dqPlayer.ini"_s,
                       u"[online]\nnews=%1\n[network]\nassume=online\n"_s.arg(server.base()).toUtf8()))
            return false;
        QProcessEnvironment env = environment(home(), dir.path());
        if (newsDeadlineMs > 0)
            env.insert(u"DQ_NEWS_DEADLINE_MS"_s, QString::number(newsDeadlineMs));
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(QStringLiteral(DQ_PLAYER_EXE), {});
        return player.waitForStarted(60000);
    }
    ~NewsStart()
    {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
    }
};

const QString newsPath = u"/source/mini/dqPlayerWelcome.php"_s;

void tst_update_program::newsPanelAtStart()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, opens);
    if (xdotool({"version"}).isEmpty())
        QSKIP("xdotool is not installed");
    NewsStart news;
    QVERIFY2(news.serve(), qPrintable(news.server.error()));
    prepare(news.dir, "\"AutoUpadate\"=\"0\"\r\n\"AutoShowWelcome\"=\"" + stored + "\"\r\n");
    QVERIFY(news.start());
    Window main;
    QVERIFY2(waitForWindow(4245 / 15, 5775 / 15, &main), "the main window did not show");
    Window panel;
    QCOMPARE(waitForWindow(6795 / 15, 5805 / 15, &panel, opens ? 60000 : 2000), opens);
    QCOMPARE(news.server.requested(newsPath).size(), opens ? 1 : 0);
    if (opens) {
        // The fetch went through the network module, loaded for it.
        QFile maps(u"/proc/%1/maps"_s.arg(news.player.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY2(maps.readAll().contains("/libdqnet.so"), "the news came without the network module");
    }
    // No news box (a missing sound card may have its own).
    const QString boxes = news.boxes();
    QVERIFY2(!boxes.contains(u"远程"_s) && !boxes.contains(u"资讯"_s), qPrintable(boxes));
}

void tst_update_program::newsServerDoesNotHoldTheStart_data()
{
    QTest::addColumn<QStringList>("switches"); // name=value
    QTest::addColumn<bool>("holds");           // the server keeps the request open
    QTest::newRow("silent") << QStringList{u"silent=600000"_s} << true;
    QTest::newRow("a byte a second") << QStringList{u"drip=1000"_s, u"chunk=1"_s} << true;
    QTest::newRow("reset") << QStringList{u"reset=1"_s} << false;
    QTest::newRow("huge length") << QStringList{u"length=999999999999"_s, u"stall=600000"_s} << false;
}

// The news panel set to open at start and a news server that never gives
// the description: the main window is on screen and usable while the
// request is still held, and the failure is told, as for any failed
// transfer, when the fetch's deadline ends it.
void tst_update_program::newsServerDoesNotHoldTheStart()
{
    QFETCH(QStringList, switches);
    QFETCH(bool, holds);
    if (xdotool({"version"}).isEmpty())
        QSKIP("xdotool is not installed");
    NewsStart news;
    // Shorter than the panel's 20 s: what is checked is that the start does
    // not wait for it and that it ends the transfer, not its length.
    news.newsDeadlineMs = 8000;
    QVERIFY2(news.serve(), qPrintable(news.server.error()));
    QList<QPair<QString, QString>> set;
    for (const QString &sw : switches)
        set.append({sw.section(u'=', 0, 0), sw.section(u'=', 1)});
    news.server.set(newsPath, set);
    prepare(news.dir, "\"AutoUpadate\"=\"0\"\r\n\"AutoShowWelcome\"=\"1\"\r\n");
    QVERIFY(news.start());
    Window main;
    QVERIFY2(waitForWindow(4245 / 15, 5775 / 15, &main), qPrintable(QString::fromUtf8(news.player.readAll()).right(3000)));
    QTRY_VERIFY_WITH_TIMEOUT(!news.server.requested(newsPath).isEmpty(), 60000);
    if (holds) {
        // Shown while the server still has the request.
        QVERIFY(isShown(main.id));
        QCOMPARE(news.server.openRequests(newsPath).size(), 1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(news.boxes().contains(u"远程数据传输错误！"_s), 90000);
    // The player let go of the request.
    QTRY_VERIFY_WITH_TIMEOUT(news.server.openRequests(newsPath).isEmpty(), 30000);
    QVERIFY(isShown(main.id));
    QCOMPARE(news.player.state(), QProcess::Running);
    Window panel;
    QVERIFY(!waitForWindow(6795 / 15, 5805 / 15, &panel, 1000));
}

QTEST_MAIN(tst_update_program)
#include "tst_update_program.moc"
