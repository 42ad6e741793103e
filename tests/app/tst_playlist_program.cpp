// The real player program on the test's X screen: files added through the
// playlist window's add button survive a restart. The clicks are real X
// input (xdotool); the open-file dialog is answered through DQ_DIALOG_ANSWER.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include "app/programDriver.h"
#include "support/testFiles.h"
#include "support/unreadable.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using programDriver::click;
using programDriver::Window;
using programDriver::waitForWindow;
using programDriver::xdotool;

class AnsweredPlayer
{
public:
    // `anyUser`: run without root's override of file modes, as any user.
    AnsweredPlayer(const QTemporaryDir &dir, const QString &answers, bool anyUser = false)
    {
        const QString home = dir.path() + "/home";
        QDir().mkpath(home + "/Documents");
        QDir().mkpath(dir.path() + "/run");
        QFile::setPermissions(dir.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile f(dir.path() + "/answers");
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(answers.toUtf8());
        QProcessEnvironment env = programDriver::environment(home, dir.path());
        env.insert("DQ_DIALOG_LOG", dir.path() + "/dialogs.log");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        if (anyUser)
            m_process.setChildProcessModifier(unreadable::layDownForGood);
        m_process.start(QStringLiteral(DQ_PLAYER_EXE), {});
    }
    ~AnsweredPlayer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

bool waitForText(const QString &path, const QString &text, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (readText(path) != text && t.elapsed() < ms)
        QTest::qWait(100);
    return readText(path) == text;
}

} // namespace

class tst_playlist_program : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void addedFilesSurviveARestart();
    void unreadableListSaysItsChangesAreLost();
};

void tst_playlist_program::initTestCase()
{
    if (xdotool({"version"}).isEmpty())
        QSKIP("xdotool is not installed (scripts/install-deps --test installs it)");
}

void tst_playlist_program::addedFilesSurviveARestart()
{
    QTemporaryDir dir;
    const QString music = dir.path() + QStringLiteral("/我的 音乐/");
    QDir().mkpath(music);
    const QStringList files{music + QStringLiteral("晴天.mp3"), music + QStringLiteral("a b.wav"), music + QStringLiteral("third.ogg")};
    for (const QString &f : files)
        QFile(f).open(QIODevice::WriteOnly);
    const QString list = dir.path() + QStringLiteral("/home/.local/share/DQ SoftWare/青禾乐匣/List/dqPlayList.m3u");

    // Main window 4245 x 5775 twips with its playlist button at (3480, 2520);
    // the playlist window 6735 x 5820 with its add-file button at (3495, 4320).
    const int mainW = 4245 / 15, mainH = 5775 / 15, listW = 6735 / 15, listH = 5820 / 15;
    // Each click adds the next of `listed`; the next click comes once the list
    // saved has its file (a click while the file dialog is still up would go
    // nowhere).
    const auto addThroughTheWindow = [&](const QStringList &listed, int clicks) {
        Window main, playlist;
        QVERIFY2(waitForWindow(mainW, mainH, &main), "the main window did not show");
        click(main, 3480 + 187, 2520 + 187);
        QVERIFY2(waitForWindow(listW, listH, &playlist, 60000), "the playlist button did not show the playlist");
        for (int i = 0; i < clicks; ++i) {
            click(playlist, 3495 + 1500, 4320 + 187);
            const QString added = listed.mid(0, listed.size() - clicks + i + 1).join("\r\n") + "\r\n";
            QVERIFY2(waitForText(list, added), qPrintable(readText(list)));
        }
    };

    {
        AnsweredPlayer first(dir, files.at(0) + u'\n' + files.at(1) + u'\n');
        addThroughTheWindow(files.mid(0, 2), 2);
        QVERIFY2(waitForText(list, files.at(0) + "\r\n" + files.at(1) + "\r\n"), qPrintable(readText(list)));
    }
    {
        // The list loaded at start is the one the third file is added to.
        AnsweredPlayer second(dir, files.at(2) + u'\n');
        addThroughTheWindow(files, 1);
        QVERIFY2(waitForText(list, files.join("\r\n") + "\r\n"), qPrintable(readText(list)));
    }
}

// A list file the user cannot read: the start says so; the files added then
// show in the list but cannot be saved over a file whose entries the list
// never held, and the user is told once, at the first, that the changes will
// be lost at the next start. The file keeps its bytes.
void tst_playlist_program::unreadableListSaysItsChangesAreLost()
{
    QTemporaryDir dir;
    const QString list = dir.path() + QStringLiteral("/home/.local/share/DQ SoftWare/青禾乐匣/List/dqPlayList.m3u");
    const QByteArray kept("/mine/old 1.mp3\r\n/mine/old 2.mp3\r\n");
    writeAll(list, kept);
    QVERIFY(QFile::setPermissions(list, {}));
    {
        QProcess probe;
        probe.setChildProcessModifier(unreadable::layDownForGood);
        probe.start(QStringLiteral("cat"), {list});
        QVERIFY(probe.waitForFinished(30000));
        if (probe.exitCode() == 0)
            QSKIP("root's override of file modes cannot be laid down here");
    }
    const QString music = dir.path() + QStringLiteral("/音乐/");
    QDir().mkpath(music);
    const QStringList files{music + QStringLiteral("一.mp3"), music + QStringLiteral("二.wav")};
    for (const QString &f : files)
        QFile(f).open(QIODevice::WriteOnly);
    const QString boxLog = dir.path() + QStringLiteral("/boxes.log");
    const QString dialogLog = dir.path() + QStringLiteral("/dialogs.log");
    const auto lines = [](const QString &path) { return readText(path).split(u'\n', Qt::SkipEmptyParts); };

    // The third dialog is cancelled: it opens only once the second file's
    // add, save and message are done.
    AnsweredPlayer player(dir, files.join(u'\n') + QStringLiteral("\n\n"), true);
    Window main, playlist;
    QVERIFY2(waitForWindow(programDriver::mainW, programDriver::mainH, &main), "the main window did not show");
    QCOMPARE(lines(boxLog).filter(QStringLiteral("dqPlayList.m3u")).size(), 1); // the read error at start
    click(main, 3480 + 187, 2520 + 187);
    QVERIFY2(waitForWindow(programDriver::listW, programDriver::listH, &playlist), "the playlist did not show");
    for (int i = 1; i <= 3; ++i) {
        click(playlist, 3495 + 1500, 4320 + 187);
        QVERIFY2(QTest::qWaitFor([&] { return lines(dialogLog).size() == i; }, 60000), qPrintable(readText(dialogLog)));
    }
    const QStringList lost = lines(boxLog).filter(QStringLiteral("重新启动后列表的改动将会丢失"));
    QCOMPARE(lost.size(), 1);
    QVERIFY2(lost[0].contains(QStringLiteral("dqPlayList.m3u")), qPrintable(lost[0]));
    QCOMPARE(readAll(list), kept);
}

QTEST_MAIN(tst_playlist_program)
#include "tst_playlist_program.moc"
