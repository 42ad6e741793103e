// The real player under a real window manager (openbox): a window closed from
// outside (Alt+F4, the title bar's close) does what its own close does. A
// secondary window hides and keeps what it holds, a dialog cancels and gives
// the windows it disabled back, the main window ends the program. Clicks and
// keys are real X input; the open-file dialog is answered through the
// environment.
#include "app/programDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace programDriver;

// Main window 4245 x 5775 twips: open-file button at (2280, 2520), playlist
// button at (3480, 2520). Playlist 6735 x 5820: first row at (240, 600),
// reload image at (6060, 0), rename button at (3495, 5280). Rename dialog
// 5805 x 2430.
constexpr int dialogW = 5805 / 15, dialogH = 2430 / 15;

enum How { AltF4, TitleBar };

bool closeWindow(How how, qulonglong id)
{
    if (how == AltF4)
        return closeWithAltF4(id);
    closeFromTitleBar(id);
    return true;
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool waitForBytes(const QString &path, const QByteArray &bytes, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (readBytes(path) != bytes && t.elapsed() < ms)
        QTest::qWait(100);
    return readBytes(path) == bytes;
}

// A private home, the player running in it.
class Session
{
public:
    Session()
    {
        home = dir.path() + QStringLiteral("/home");
        listFile = home + QStringLiteral("/.local/share/DQ SoftWare/青禾乐匣/List/dqPlayList.m3u");
        music = dir.path() + QStringLiteral("/音乐/");
        QDir().mkpath(music);
        QDir().mkpath(home + QStringLiteral("/Documents"));
        QDir().mkpath(dir.path() + QStringLiteral("/run"));
        QFile::setPermissions(dir.path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~Session()
    {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
    }

    QString track(const QString &name)
    {
        const QString path = music + name;
        writeBytes(path, QByteArrayLiteral("not really sound"));
        return path;
    }

    // With no answers the program shows its real dialogs.
    void start(const QString &answers)
    {
        QProcessEnvironment env = programDriver::environment(home, dir.path());
        if (answers.isNull())
            env.remove(QStringLiteral("DQ_DIALOG_ANSWER"));
        else
            writeBytes(dir.path() + QStringLiteral("/answers"), answers.toUtf8());
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(QStringLiteral(DQ_PLAYER_EXE), {});
    }

    QString said()
    {
        output += QString::fromUtf8(player.readAll());
        return output.right(3000) + QStringLiteral("\nboxes: ") + QString::fromUtf8(readBytes(dir.path() + "/boxes.log"));
    }

    QTemporaryDir dir;
    QString home, listFile, music, output;
    QProcess player;
};

} // namespace

class tst_windowManager_program : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void closedWindowsKeepTheirState_data();
    void closedWindowsKeepTheirState();
    void playlistClosedDuringAReloadKeepsTheFile();
    void modalDialogClosedFromOutsideIsACancel_data();
    void modalDialogClosedFromOutsideIsACancel();

private:
    WindowManager m_wm;
};

void tst_windowManager_program::initTestCase()
{
    DQ_START_DESKTOP(m_wm, true);
}

void tst_windowManager_program::closedWindowsKeepTheirState_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Alt+F4") << int(AltF4);
    QTest::newRow("title bar") << int(TitleBar);
}

void tst_windowManager_program::closedWindowsKeepTheirState()
{
    QFETCH(int, how);
    const How by = How(how);
    Session s;
    const QString first = s.track(QStringLiteral("第一.mp3")), second = s.track(QStringLiteral("second.wav"));
    const QString third = s.track(QStringLiteral("third.ogg"));
    const QByteArray twoEntries = (first + "\r\n" + second + "\r\n").toUtf8();
    QVERIFY(writeBytes(s.listFile, twoEntries));
    s.start(third + u'\n');

    Window main, playlist, again, dialog;
    QVERIFY2(waitForWindow(mainW, mainH, &main), qPrintable("the main window did not show\n" + s.said()));
    click(geometry(main.id), 3480 + 187, 2520 + 187);
    QVERIFY2(waitForWindow(listW, listH, &playlist, 60000), "the playlist button did not show the playlist");

    // The playlist hides: the same window comes back, lists and all.
    QVERIFY2(closeWindow(by, playlist.id), "the playlist never became the active window");
    QVERIFY2(waitUntilHidden(playlist.id), "the window manager's close did not hide the playlist");
    click(geometry(main.id), 3480 + 187, 2520 + 187);
    QVERIFY2(waitForWindow(listW, listH, &again, 60000), qPrintable("the playlist did not show again\n" + s.said()));
    QCOMPARE(again.id, playlist.id);

    // Closing the rename dialog is its Cancel: the main window answers again.
    click(again, 240 + 600, 600 + 100);
    click(again, 3495 + 1500, 5280 + 187);
    QVERIFY2(waitForWindow(dialogW, dialogH, &dialog, 60000), "the rename button did not open its dialog");
    QVERIFY2(closeWindow(by, dialog.id), "the rename dialog never became the active window");
    QVERIFY2(waitUntilHidden(dialog.id), "the window manager's close did not close the rename dialog");
    QVERIFY(isShown(again.id));
    click(geometry(main.id), 3480 + 187, 2520 + 187);
    QVERIFY2(waitUntilHidden(again.id), "the main window stayed disabled after the rename dialog was closed");

    // A save after all this writes the list the user had, plus the new file.
    click(geometry(main.id), 2280 + 180, 2520 + 170);
    QVERIFY2(waitForBytes(s.listFile, twoEntries + (third + "\r\n").toUtf8()),
             qPrintable(QString::fromUtf8(readBytes(s.listFile)) + u'\n' + s.said()));

    // The main window closed from outside ends the program as its close image
    // does, also while a rename waits in its dialog (the main window is
    // disabled then and cannot become the active one: the title bar's close).
    Window shownAgain;
    click(geometry(main.id), 3480 + 187, 2520 + 187);
    QVERIFY2(waitForWindow(listW, listH, &shownAgain, 60000), "the playlist did not show a third time");
    click(shownAgain, 240 + 600, 600 + 100);
    click(shownAgain, 3495 + 1500, 5280 + 187);
    QVERIFY2(waitForWindow(dialogW, dialogH, &dialog, 60000), "the rename button did not open its dialog again");
    closeFromTitleBar(main.id);
    QVERIFY2(ended(s.player, 60000), qPrintable("closing the main window left the program running\n" + s.said()));
    QCOMPARE(s.player.exitStatus(), QProcess::NormalExit);
    QCOMPARE(s.player.exitCode(), 0);
    QCOMPARE(readBytes(s.listFile), twoEntries + (third + "\r\n").toUtf8());
}

void tst_windowManager_program::playlistClosedDuringAReloadKeepsTheFile()
{
    Session s;
    // Long enough that the reload is still running when the window goes.
    QByteArray list;
    for (int i = 0; i < 4000; ++i)
        list += (s.music + QStringLiteral("track %1.mp3\r\n").arg(i, 4, 10, QLatin1Char('0'))).toUtf8();
    QVERIFY(writeBytes(s.listFile, list));
    const QString extra = s.track(QStringLiteral("extra.wav"));
    s.start(extra + u'\n');

    Window main, playlist;
    QVERIFY2(waitForWindow(mainW, mainH, &main, 120000), qPrintable("the main window did not show\n" + s.said()));
    click(geometry(main.id), 3480 + 187, 2520 + 187);
    QVERIFY2(waitForWindow(listW, listH, &playlist, 60000), "the playlist button did not show the playlist");
    click(playlist, 6060 + 150, 150);
    closeFromTitleBar(playlist.id);
    QVERIFY2(waitUntilHidden(playlist.id), "the window manager's close did not hide the playlist");
    // A file added meanwhile is saved with the whole list, or not at all
    // while the list is still loading; the user's entries are never lost.
    click(geometry(main.id), 2280 + 180, 2520 + 170);

    closeFromTitleBar(main.id);
    QVERIFY2(ended(s.player, 60000), qPrintable("closing the main window left the program running\n" + s.said()));
    QCOMPARE(s.player.exitCode(), 0);
    const QByteArray after = readBytes(s.listFile);
    QVERIFY2(after == list || after == list + (extra + "\r\n").toUtf8(), after.left(300).constData());
}

void tst_windowManager_program::modalDialogClosedFromOutsideIsACancel_data()
{
    closedWindowsKeepTheirState_data();
}

void tst_windowManager_program::modalDialogClosedFromOutsideIsACancel()
{
    QFETCH(int, how);
    Session s;
    const QString only = s.track(QStringLiteral("only.mp3"));
    const QByteArray oneEntry = (only + "\r\n").toUtf8();
    QVERIFY(writeBytes(s.listFile, oneEntry));
    s.start(QString());

    Window main, playlist;
    QVERIFY2(waitForWindow(mainW, mainH, &main), qPrintable("the main window did not show\n" + s.said()));
    // The open-file button disables the main window and the playlist while
    // its file dialog is up.
    click(geometry(main.id), 2280 + 180, 2520 + 170);
    qulonglong dialog = 0;
    QElapsedTimer t;
    t.start();
    while (!dialog && t.elapsed() < 60000) {
        // Found by its title, the open-file title of the shared texts.
        const QStringList ids = xdotool({"search", "--onlyvisible", "--name", QStringLiteral("添加媒体文件")}).split(u'\n', Qt::SkipEmptyParts);
        if (!ids.isEmpty())
            dialog = ids.constFirst().toULongLong();
        if (!dialog)
            QTest::qWait(200);
    }
    QVERIFY2(dialog, qPrintable("the open-file dialog did not show\n" + s.said()));
    QVERIFY2(closeWindow(How(how), dialog), "the file dialog never became the active window");
    QVERIFY2(waitUntilHidden(dialog), "the window manager's close did not close the file dialog");

    // Cancelled: nothing added, and the main window answers again.
    click(geometry(main.id), 3480 + 187, 2520 + 187);
    QVERIFY2(waitForWindow(listW, listH, &playlist, 60000), qPrintable("the main window stayed disabled\n" + s.said()));
    QVERIFY2(closeWindow(How(how), main.id), "the main window never became the active window");
    QVERIFY2(ended(s.player, 60000), qPrintable("closing the main window left the program running\n" + s.said()));
    QCOMPARE(s.player.exitCode(), 0);
    QCOMPARE(readBytes(s.listFile), oneEntry);
}

QTEST_MAIN(tst_windowManager_program)
#include "tst_windowManager_program.moc"
