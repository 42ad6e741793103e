// One listening session in the real player program on the test's X screen:
// open a track, let it play to its end (auto-play off: it stays stopped),
// open the lyrics editor, stamp a row, save, quit. Clicks and keys are real X input (xdotool); dialogs and message
// boxes are answered through the environment. In the sanitizer build this is
// the whole-program check: any AddressSanitizer, LeakSanitizer or
// UndefinedBehaviorSanitizer report fails it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include "app/programDriver.h"
#include "platform/registry.h"
#include "playback/mediaMaker.h"
#include "support/testFiles.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace programDriver;

} // namespace

class tst_session_program : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playStampSaveQuitWithoutReports();
};

void tst_session_program::initTestCase()
{
    if (xdotool({"version"}).isEmpty())
        QSKIP("xdotool is not installed");
}

void tst_session_program::playStampSaveQuitWithoutReports()
{
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home");
    const QString track = dir.path() + QStringLiteral("/音乐 files/session song.wav");
    const QString lyricsFolder = home + QStringLiteral("/.local/share/DQ SoftWare/青禾乐匣/Lyrics");
    QVERIFY(QDir().mkpath(QFileInfo(track).absolutePath()));
    QVERIFY(media::writeWav(track, 2000));
    QVERIFY(writeFile(lyricsFolder + QStringLiteral("/session song.lrc"),
                      QByteArrayLiteral("[ti:Session]\r\nfirst line\r\nsecond line\r\n")));
    QVERIFY(writeFile(dir.path() + QStringLiteral("/answers"), (track + u'\n').toUtf8()));
    // Auto-play off: the track stays stopped at its end, for all to see.
    registry::setFilePath(home + QStringLiteral("/.config/DQ SoftWare/dqPlayer/dqPlayer.reg"));
    QCOMPARE(registry::setString(QStringLiteral("SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet"), QStringLiteral("isAutoPlay"), "1"),
             long(registry::Success));
    registry::setFilePath(QString());
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(dir.path() + QStringLiteral("/run"));
    QFile::setPermissions(dir.path() + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = programDriver::environment(home, dir.path());
    env.insert("QT_LOGGING_RULES", "dq.lyrics.*.debug=true");
    QProcess player;
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start(QStringLiteral(DQ_PLAYER_EXE), {});
    QVERIFY(player.waitForStarted(60000));
    const auto cleanup = qScopeGuard([&player] {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
    });

    // Main window 4245 x 5775 twips: open-file button at (2280, 2520), the
    // lyrics editor toggle at (2280, 3360), the exit button at (3840, 0).
    QString output;
    const auto programSaid = [&player, &output] {
        output += QString::fromUtf8(player.readAll());
        return output.right(4000);
    };

    Window main;
    QVERIFY2(waitForWindow(4245 / 15, 5775 / 15, &main), "the main window did not show");
    click(main, 2280 + 180, 2520 + 170);
    // The two-second track plays (its name in the title) and ends (the
    // program's name alone).
    QVERIFY2(QTest::qWaitFor([&main] { return windowName(main.id).contains(QStringLiteral("session song")); }, 60000),
             qPrintable(windowName(main.id) + programSaid()));
    QVERIFY2(QTest::qWaitFor([&main] { return !windowName(main.id).contains(QStringLiteral("session song")); }, 60000),
             qPrintable(windowName(main.id) + programSaid()));

    click(main, 2280 + 120, 3360 + 120);
    Window editor;
    QVERIFY2(waitForWindow(7410 / 15, 6225 / 15, &editor, 60000), "the lyrics editor did not show");
    // No window manager gives the clicked window the keyboard: give it here.
    xdotool({"windowfocus", "--sync", QString::number(editor.id)});
    click(editor, 240 + 600, 480 + 100); // the first row of lrcList
    xdotool({"key", "F9"});
    // The editor acts on the key's release with the modifiers then held;
    // "key ctrl+s" lets go of Ctrl first.
    xdotool({"keydown", "ctrl", "keydown", "s", "keyup", "s", "keyup", "ctrl"});

    QString saved;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        const QStringList names = QDir(lyricsFolder).entryList({QStringLiteral("session song.*")}, QDir::Files);
        for (const QString &n : names) {
            const QString text = readText(lyricsFolder + u'/' + n);
            if (text.startsWith(QStringLiteral("[Ti:")))
                saved = text;
        }
        if (!saved.isEmpty())
            break;
        QTest::qWait(200);
    }
    QVERIFY2(QRegularExpression(QStringLiteral("\\[\\d\\d:\\d\\d\\.\\d\\d\\]first line")).match(saved).hasMatch(),
             qPrintable(saved + QStringLiteral("\nboxes: ") + readText(dir.path() + "/boxes.log") + u'\n' + programSaid()));

    // The editor moves aside so that it cannot take the exit click.
    xdotool({"windowmove", "--sync", QString::number(editor.id), "786", "0"});
    click(main, 3840 + 150, 150);
    QVERIFY2(ended(player, 20000), qPrintable("the exit button did not end the program\n" + programSaid()));
    programSaid();
    for (const char *report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        QVERIFY2(!output.contains(QLatin1String(report)), qPrintable(output.right(6000)));
    QCOMPARE(player.exitStatus(), QProcess::NormalExit);
    QCOMPARE(player.exitCode(), 0);
}

QTEST_MAIN(tst_session_program)
#include "tst_session_program.moc"
