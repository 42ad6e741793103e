// The lyrics in the real player program on the test's X screen: a tagged MP3
// plays with its LRC file beside it and the strip shows each line at its
// second; the editor stamps three lines during playback and saves, and the
// strip reloads the saved stamps at once; a track with no lyrics of
// its own gets them from the fixture server's lyrics search. Clicks and keys
// are real X input (xdotool); what the strip shows is read from the
// program's lyrics log category.
#include "online/fixture_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include "app/programDriver.h"
#include "support/testFiles.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using namespace programDriver;

} // namespace

class tst_lyrics_program : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lyricsFollowPlayback();

private:
    // Waits until the program's output holds a match; returns it. The limit
    // only ends a failing run: a loaded machine running the sanitizer build
    // may take long over any step.
    QRegularExpressionMatch waitForLog(const QString &pattern, int ms = 120000);
    QProcess m_player;
    QString m_log;
    int m_logPos = 0;
};

QRegularExpressionMatch tst_lyrics_program::waitForLog(const QString &pattern, int ms)
{
    const QRegularExpression re(pattern);
    QElapsedTimer t;
    t.start();
    while (true) {
        m_log += QString::fromUtf8(m_player.readAll());
        const QRegularExpressionMatch m = re.match(m_log, m_logPos);
        if (m.hasMatch()) {
            m_logPos = m.capturedEnd();
            return m;
        }
        if (t.elapsed() > ms || m_player.state() == QProcess::NotRunning) {
            // What the program said besides its device polling, for the failure report.
            for (const QString &line : m_log.split(u'\n'))
                if (!line.contains(u"mci.command"_s))
                    qInfo().noquote() << line;
            return m;
        }
        QTest::qWait(50);
    }
}

void tst_lyrics_program::initTestCase()
{
    if (xdotool({"version"}).isEmpty())
        QSKIP("xdotool is not installed");
}

void tst_lyrics_program::lyricsFollowPlayback()
{
    FixtureServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));

    QTemporaryDir dir;
    const QString home = dir.path() + u"/home"_s;
    const QString music = dir.path() + u"/音乐"_s;
    const QString lyrics = home + u"/.local/share/DQ SoftWare/青禾乐匣/Lyrics"_s;
    const QByteArray song = readAll(QStringLiteral(DQ_FIXTURES_DIR "/lyrics_song.mp3"));
    QVERIFY(!song.isEmpty());
    QVERIFY(writeFile(music + u"/Harbor.mp3"_s, song));
    QVERIFY(writeFile(music + u"/qt.mp3"_s, song));
    QVERIFY(writeFile(music + u"/harbor.LRC"_s,
                      "[ti:Harbor]\r\n[00:01.00]line one\r\n[00:02.00]line two\r\n[00:03.00]line three\r\n"
                      "alpha\r\nbeta\r\ngamma\r\n"));
    QVERIFY(writeFile(home + u"/.config/DQ SoftWare/dqPlayer/dqPlayer.ini"_s,
                      u"[online]\nlrcSearch=%1\nlrcSite1=%1\nlrcSite2=%2\n[network]\nassume=online\n"_s
                          .arg(server.base(), server.base2())
                          .toUtf8()));
    QVERIFY(writeFile(dir.path() + u"/answers"_s, (music + u"/Harbor.mp3\n"_s + music + u"/qt.mp3\n"_s).toUtf8()));
    QDir().mkpath(home + u"/Documents"_s);
    QDir().mkpath(dir.path() + u"/run"_s);
    QFile::setPermissions(dir.path() + u"/run"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = programDriver::environment(home, dir.path());
    env.insert("QT_LOGGING_RULES", "dq.lyrics.*.debug=true");
    m_player.setProcessEnvironment(env);
    m_player.setProcessChannelMode(QProcess::MergedChannels);
    m_player.start(QStringLiteral(DQ_PLAYER_EXE), {});
    QVERIFY(m_player.waitForStarted(60000));
    const auto cleanup = qScopeGuard([this] {
        if (m_player.state() != QProcess::NotRunning) {
            m_player.kill();
            m_player.waitForFinished(5000);
        }
    });
    const auto boxes = [&] { return QString::fromUtf8(readAll(dir.path() + u"/boxes.log"_s)); };

    // Main window 4245 x 5775 twips: open-file button at (2280, 2520), play
    // at (240, 2520), the editor toggle at (2280, 3360), exit at (3840, 0).
    Window main;
    QVERIFY2(waitForWindow(4245 / 15, 5775 / 15, &main, 180000), "the main window did not show");
    click(main, 2280 + 180, 2520 + 170);

    // The file beside the track is found whatever its letter case, and its
    // lines show at their seconds.
    QVERIFY2(waitForLog(u"lyrics loaded \"[^\"]*/harbor.LRC\" 7 lines"_s).hasMatch(), qPrintable(m_log.right(3000)));
    QVERIFY2(waitForLog(u"line 1 at \"00:01\" \"line one\""_s).hasMatch(), qPrintable(m_log.right(3000)));
    QVERIFY2(waitForLog(u"line 2 at \"00:02\" \"line two\""_s).hasMatch(), qPrintable(m_log.right(3000)));
    QVERIFY(QFile::exists(lyrics + u"/Harbor.Lrc"_s)); // the copy in the lyrics folder

    // The editor: a character key makes "alpha" the current row; three F9
    // presses stamp alpha, beta and gamma while the track plays. They go in
    // one burst, as a quick hand gives them: spaced out, the three of them
    // could outlast the eight-second track on a loaded machine.
    click(main, 2280 + 120, 3360 + 120);
    Window editor;
    QVERIFY2(waitForWindow(7410 / 15, 6225 / 15, &editor, 120000), "the lyrics editor did not show");
    // No window manager gives the clicked window the keyboard: give it here.
    xdotool({"windowfocus", "--sync", QString::number(editor.id)});
    click(editor, 240 + 600, 480 + 100);
    xdotool({"key", "a"});
    QVERIFY2(waitForLog(u"line 3 at \"00:03\" \"line three\""_s).hasMatch(), qPrintable(m_log.right(3000)));
    xdotool({"key", "F9", "F9", "F9"});
    // The editor acts on the key's release with the modifiers then held.
    xdotool({"keydown", "ctrl", "keydown", "s", "keyup", "s", "keyup", "ctrl"});
    // Save asks before overwriting the copy (answered Yes) and the strip
    // reloads the saved file at once: four tag lines and the six rows.
    QVERIFY2(waitForLog(u"lyrics loaded \"[^\"]*/Lyrics/Harbor.Lrc\" 10 lines"_s).hasMatch(),
             qPrintable(m_log.right(3000) + boxes()));
    const QString saved = QString::fromUtf8(readAll(lyrics + u"/Harbor.Lrc"_s));
    const QRegularExpression stamped(u"\\[(\\d\\d:\\d\\d)\\.\\d\\d\\](alpha|beta|gamma)"_s);
    QStringList seconds;
    for (auto it = stamped.globalMatch(saved); it.hasNext();)
        seconds << it.next().captured(1);
    QVERIFY2(seconds.size() == 3, qPrintable(saved));
    QVERIFY(saved.startsWith(u"[Ti:Harbor]\r\n[Ar:]\r\n[Al:]\r\n[By:]\r\n"_s));
    // The strip takes the saved file before the player tells of the save.
    QTRY_VERIFY2_WITH_TIMEOUT(boxes().contains(u"已成功保存，并匹配！"_s), qPrintable(boxes()), 60000);

    // A track without lyrics of its own: the web search finds them by its
    // file title, downloads them into the lyrics folder and shows them. The
    // editor moves aside so the main window's button can be clicked.
    xdotool({"windowmove", "--sync", QString::number(editor.id), "786", "0"});
    click(main, 2280 + 180, 2520 + 170);
    QVERIFY2(waitForLog(u"lyrics loaded \"[^\"]*/Lyrics/qt.LRC\""_s).hasMatch(), qPrintable(m_log.right(3000)));
    // The strip shows the line for where the track is: under load the
    // download can end after the first line's time.
    QVERIFY2(waitForLog(u"line \\d+ at \"00:0\\d\" \"(第一行 101|第二行)\""_s).hasMatch(), qPrintable(m_log.right(3000)));
    QVERIFY(!server.requested(u"/asp/lrc.asp?id=101"_s).isEmpty());

    click(main, 3840 + 150, 150);
    QVERIFY2(ended(m_player, 120000), "the exit button did not end the program");
}

QTEST_MAIN(tst_lyrics_program)
#include "tst_lyrics_program.moc"
