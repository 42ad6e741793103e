// The two web search windows on real windows, against the fixture server:
// the search texts and requests, the hover details, the song downloads with
// their panel, stop and close, add-and-play with real playback, and the
// lyrics downloads into the lyrics folder.
#include "app/engineLinks.h"
#include "controls/dqButton.h"
#include "core/folderSet.h"
#include "core/myCommondialog.h"
#include "core/saveFailure.h"
#include "core/publciParameter.h"
#include "lyrics/lrcForm.h"
#include "online/fixture_server.h"
#include "online/search_Lrc_Internet_Form.h"
#include "online/search_Song_Internet_Form.h"
#include "onlinecore/dqWininetDown.h"
#include "onlinecore/song_Internet_Search.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "playback/mediaMaker.h"
#include "engine/player.h"
#include "engine/trackSideEffects.h"
#include "playlist/ListBox.h"
#include "playlist/playList_Form.h"
#include "playlist/saveOrOpenFile.h"
#include "support/stateWait.h"

#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives both search windows through their slots and members, with message boxes, file dialogs,
// URL launches and playback commands answered or recorded here instead of shown.
class tst_search_windows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void songSearchWords_data();
    void songSearchWords();
    void songSearchTexts();
    void browserLinks();
    void noEndpoint();
    void hoverDetails();
    void doubleClickPlaysAndKeepsIt();
    void stopOrCloseLeavesTarget_data();
    void stopOrCloseLeavesTarget();
    void wrongTypeAddsNothing();
    void busyWindowRefusesASecondRequest();
    void hostileNamesRefused();
    void dialogProposal();
    void namesTooLongRefusedBeforeFetching_data();
    void namesTooLongRefusedBeforeFetching();
    void fileAppearingDuringDownloadKept();

    void mainLinksToggleAndPrefill();
    void lyricsSearchAndReplace();
    void lyricsFailuresKeepTheFile_data();
    void lyricsFailuresKeepTheFile();
    void lyricsSavedNotLoaded_data();
    void lyricsSavedNotLoaded();
    void lyricsWithoutTrackAsksWhere();
    void lyricsSlowSearchKeepsControlsDisabled();

private:
    search_Song_Internet_Form *song() { return forms::get<search_Song_Internet_Form>(); }
    search_Lrc_Internet_Form *lyrics() { return forms::get<search_Lrc_Internet_Form>(); }
    void writeIni(bool withSong);
    void searchSongs(const QString &singer, const QString &title);
    // A path in the play cache folder that init points into this test's temporary folder.
    QString cacheFile(const QString &name) const { return playCacheSave_Folder + u'/' + name; }
    static QByteArray readAll(const QString &path);
    static QStringList playlistFileLines();

    FixtureServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The texts of message boxes, each answered at once with m_boxAnswer.
    QStringList m_boxes;
    int m_boxAnswer = msgbox::Yes;
    // Every file dialog request; m_dialogAnswers gives the answers in order, and when it is empty
    // the dialog counts as cancelled.
    QList<myCommondialog::Request> m_dialogs;
    QStringList m_dialogAnswers;
    // Addresses handed to the launcher; nothing is actually opened.
    QList<QUrl> m_opened;
    // Every playback command string, checked for its "play " and "close " prefixes.
    QStringList m_mci;
};

QByteArray tst_search_windows::readAll(const QString &path)
{
    QFile f(path);
    // Yields an empty array when the file cannot be opened, so a missing file simply fails the
    // comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList tst_search_windows::playlistFileLines()
{
    // The saved playlist read as UTF-8 and split on CR LF, with empty lines dropped.
    return QString::fromUtf8(readAll(saveOrOpenFile::playListPath())).split(u"\r\n"_s, Qt::SkipEmptyParts);
}

// Writes the lyric search and both lyric sites; the song endpoint is written only when withSong is
// true, and the network is assumed online.
void tst_search_windows::writeIni(bool withSong)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    QFile f(dir + u"/dqPlayer.ini"_s);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString text = u"[online]\nlrcSearch=%1\nlrcSite1=%1/\nlrcSite2=%2\n"_s.arg(m_server.base(), m_server.base2());
    if (withSong)
        text += u"songSearch=%1\n"_s.arg(m_server.base());
    text += u"[network]\nassume=online\n"_s;
    f.write(text.toUtf8());
}

void tst_search_windows::initTestCase()
{
    engineLinks::install();
    // The C locale fixes number formatting, so sizes are shown as "1,234,567".
    QLocale::setDefault(QLocale::c());
    mci::setAudioOutput(u"null"_s);
    // Records each playback command so tests can check what was played or closed.
    mci::setCommandObserver([this](const QString &c, int) { m_mci << c; });
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    // Message boxes never block: the text is kept and m_boxAnswer is returned.
    msgbox::setAnswerer([this](const msgbox::Request &r) {
        m_boxes << r.text;
        return m_boxAnswer;
    });
    myCommondialog::setAnswerer([this](const myCommondialog::Request &r) {
        m_dialogs << r;
        myCommondialog::Answer a;
        a.path = m_dialogAnswers.isEmpty() ? QString() : m_dialogAnswers.takeFirst();
        // A cancelled dialog is one with no queued path.
        a.accepted = !a.path.isEmpty();
        return a;
    });
    shell::setLauncher([this](const shell::Launch &l) {
        m_opened << l.url;
        return true;
    });
    // The song window is shown and exposed first, because many checks depend on its visibility.
    song()->show();
    QVERIFY(QTest::qWaitForWindowExposed(song(), stateWait));
}

void tst_search_windows::init()
{
    // A fresh temporary folder per test; replacing the pointer deletes the previous one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    playCacheSave_Folder = m_dir->filePath(u"Cache"_s);
    lrcSave_Folder = m_dir->filePath(u"Lyrics"_s);
    playListSave_Folder = m_dir->filePath(u"List"_s);
    for (const QString &f : {playCacheSave_Folder, lrcSave_Folder, playListSave_Folder})
        QDir().mkpath(f);
    // Restores the settings, which songSearchTexts and noEndpoint overwrite.
    writeIni(true);
    m_server.reset();
    m_boxes.clear();
    m_boxAnswer = msgbox::Yes;
    m_dialogs.clear();
    m_dialogAnswers.clear();
    m_opened.clear();
    playList_Form *pl = forms::get<playList_Form>();
    pl->clear_Entries();
    pl->list_Loaded = true;
    // Starts with no current entry; after the first download the test expects index 1.
    current_Play_Index = 0;
    isAutoPlay_Value = 1;
    // Stops whatever the previous test left playing before its files go away.
    close_Music(0);
    nowPlay_File.clear();
    m_mci.clear();
}

void tst_search_windows::cleanup()
{
    // Closes playback so no track from this test is still open when init replaces the folder.
    close_Music(0);
}

// The checks read results right after this returns, so the search must finish within the click.
void tst_search_windows::searchSongs(const QString &singer, const QString &title)
{
    song()->singer_Str->setText(singer);
    song()->songName_Text->setText(title);
    song()->search_Button_Click();
}

void tst_search_windows::songSearchWords_data()
{
    QTest::addColumn<QString>("singer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("w");
    QTest::newRow("song only") << QString() << u"ab"_s << u"ab"_s;
    QTest::newRow("singer only") << u"cd"_s << QString() << u"cd"_s;
    // The singer comes first, joined to the song by a blank sent as %20.
    QTest::newRow("singer first, then song") << u"cd"_s << u"ab"_s << u"cd%20ab"_s;
}

void tst_search_windows::songSearchWords()
{
    QFETCH(QString, singer);
    QFETCH(QString, title);
    QFETCH(QString, w);
    searchSongs(singer, title);
    const QString expected = u"/fcgi-bin/m.q?w="_s + w + u"&source=1&t=0"_s;
    // Each search requests the same path twice.
    QCOMPARE(m_server.requested(u"/fcgi-bin/"_s), QStringList({expected, expected}));
    QCOMPARE(song()->search_Song_List->ListCount(), 1);
}

void tst_search_windows::songSearchTexts()
{
    searchSongs(QString(), u"twelve"_s);
    QCOMPARE(song()->show_Label->caption(), u"搜索到可提供下载的曲目：12条。\r\n双击曲目地址下载！"_s);
    QVERIFY(song()->save->isVisible() && song()->anotherSave->isVisible());
    // List1 and List2 hold one row per result, matching the twelve found.
    QCOMPARE(song()->List1->ListCount(), 12);
    QCOMPARE(song()->List2->ListCount(), 12);

    searchSongs(QString(), u"none"_s);
    QCOMPARE(song()->show_Label->caption(), u"无法搜索到匹配的曲目，请更换搜索词重新搜索！\r\n可能服务器无法链接。"_s);
    // A search with no results hides both save buttons.
    QVERIFY(!song()->save->isVisible() && !song()->anotherSave->isVisible());

    searchSongs(QString(), u"twelve"_s);
    m_server.reset();
    // Both boxes empty: the window refuses without a request and clears the earlier results.
    searchSongs(QString(), QString());
    QCOMPARE(song()->show_Label->caption(), u"无法搜索到匹配的曲目，请将搜索词输入完整！"_s);
    QCOMPARE(song()->search_Song_List->ListCount(), 0);
    QVERIFY(!song()->save->isVisible());
    QVERIFY(m_server.requested(u"/fcgi-bin/"_s).isEmpty());

    // Offline: nothing is asked.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QFile f(dir + u"/dqPlayer.ini"_s);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Offline by setting, with an endpoint still configured, so only the network setting can stop
    // the request.
    f.write(u"[online]\nsongSearch=%1\n[network]\nassume=offline\n"_s.arg(m_server.base()).toUtf8());
    f.close();
    searchSongs(QString(), u"twelve"_s);
    QCOMPARE(song()->show_Label->caption(), u"无法执行搜索，您的电脑未连接网络！"_s);
    QVERIFY(m_server.requested(u"/fcgi-bin/"_s).isEmpty());
}

void tst_search_windows::browserLinks()
{
    song()->singer_Str->clear();
    song()->songName_Text->setText(u"ab"_s);
    song()->goto_Internet_Click();
    lyrics()->songName_Text->clear();
    lyrics()->singer_Str->setText(u"cd"_s);
    lyrics()->goto_Internet_Click();
    lyrics()->songName_Text->setText(u"ab"_s);
    lyrics()->singer_Str->clear();
    lyrics()->goto_Internet_Click();
    QCOMPARE(m_opened.size(), 3);
    // Percent-decodes the full address so the launched text can be compared in plain form.
    const auto decoded = [](const QUrl &u) { return QUrl::fromPercentEncoding(u.toString(QUrl::FullyEncoded).toUtf8()); };
    // The browser link joins singer, blank and song even when the singer is empty, unlike the
    // request in songSearchWords.
    QCOMPARE(decoded(m_opened[0]), m_server.base() + u"/fcgi-bin/m.q?w= ab&source=1&t=0"_s);
    // Lyrics: the song first, even when empty; the service's blank before "&lm".
    QVERIFY2(decoded(m_opened[1]).endsWith(u"word= cd &lm=-1"_s), qPrintable(decoded(m_opened[1])));
    // The song, a blank, the empty singer, then the blank before &lm, which gives two blanks.
    QVERIFY(decoded(m_opened[2]).endsWith(u"word=ab  &lm=-1"_s));
}

void tst_search_windows::noEndpoint()
{
    writeIni(false);
    searchSongs(QString(), u"twelve"_s);
    QCOMPARE(song()->show_Label->caption(), u"未设置搜索服务地址，无法执行搜索！"_s);
    // Cleared so the next check proves the browser button sets the message again.
    song()->show_Label->setCaption(QString());
    song()->goto_Internet_Click();
    QCOMPARE(song()->show_Label->caption(), u"未设置搜索服务地址，无法执行搜索！"_s);
    // Without an endpoint, nothing is launched.
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_server.requested(u"/fcgi-bin/"_s).isEmpty());
}

void tst_search_windows::hoverDetails()
{
    song()->search_Song_List->Clear();
    song()->List2->Clear();
    song()->show_Label->setCaption(u"kept"_s);
    song()->search_Song_List->setToolTip(u"old"_s);
    QTest::mouseMove(song()->search_Song_List->viewport(), QPoint(20, 5));
    // Hovering an empty list clears the tooltip and leaves the label untouched.
    QTRY_COMPARE_WITH_TIMEOUT(song()->search_Song_List->toolTip(), QString(), stateWait);
    QCOMPARE(song()->show_Label->caption(), u"kept"_s);

    searchSongs(QString(), u"three"_s);
    QCOMPARE(song()->search_Song_List->ListCount(), 3);
    // Row 2's record has no author; a real pointer over the last row.
    const QRect last = song()->search_Song_List->visualItemRect(song()->search_Song_List->item(2));
    QTest::mouseMove(song()->search_Song_List->viewport(), last.center());
    // A record without an author still shows the author line, with fixed placeholder text.
    QTRY_VERIFY_WITH_TIMEOUT(song()->show_Label->caption().startsWith(u"曲名：七里香\r\n作者：未知\r\n"_s), stateWait);
    QCOMPARE(song()->search_Song_List->toolTip(), u"双击下载该曲目，并播放"_s);
    // Below the last row: the first row's details.
    QTest::mouseMove(song()->search_Song_List->viewport(), QPoint(20, last.bottom() + 40));
    QTRY_VERIFY_WITH_TIMEOUT(song()->show_Label->caption().startsWith(u"曲名：晴天\r\n作者：周杰伦\r\n"_s), stateWait);
    // The size is grouped by the C locale set in initTestCase.
    QVERIFY(song()->show_Label->caption().contains(u"大小：1,234,567（以实际为主）  格式：MP3   下载速率：85%"_s));
}

void tst_search_windows::doubleClickPlaysAndKeepsIt()
{
    searchSongs(QString(), u"three"_s);
    song()->search_Song_List->setListIndex(0);
    const QString target = cacheFile(u"周杰伦 晴天.MP3"_s);
    // Emitting the signal acts like a real double click, and the download finishes later, so the
    // next check waits.
    emit song()->search_Song_List->itemDoubleClicked(song()->search_Song_List->item(0));
    QTRY_COMPARE_WITH_TIMEOUT(song()->title->caption(), u"曲目网络搜索 - 下载成功！"_s, stateWait);
    // The cached file must equal the fixture byte for byte.
    QCOMPARE(readAll(target), readAll(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3")));
    playList_Form *pl = forms::get<playList_Form>();
    QCOMPARE(pl->List1->ListCount(), 1);
    QCOMPARE(pl->List1->List(0), target);
    // The playlist shows the name without folder or extension.
    QCOMPARE(pl->playList_Item->List(0), u"周杰伦 晴天"_s);
    QCOMPARE(current_Play_Index, 1);
    QCOMPARE(nowPlay_File, target);
    // The played file was opened and reports a length.
    QVERIFY(get_Length() > 2000);
    QVERIFY(m_mci.filter(QRegularExpression(u"^play "_s)).size() >= 1);
    // The saved playlist holds exactly the cached path.
    QCOMPARE(playlistFileLines(), QStringList{target});
    QVERIFY(!song()->DownFileBox->isVisible());
    // Once done, the panel closes and the search controls are back.
    QVERIFY(song()->search_Button->isVisible() && song()->search_Song_List->isEnabled());

    // The same row again, with another entry listed first: the listed file is
    // selected, not appended, and the index follows it.
    pl->add_Entry(u"other"_s, m_dir->filePath(u"other.mp3"_s), 0);
    m_boxes.clear();
    m_mci.clear();
    song()->search_Song_List->setListIndex(0);
    // The slot is called directly, so the checks below see its finished result.
    song()->search_Song_List_DblClick();
    QCOMPARE(song()->title->caption(), u"曲目网络搜索 - 下载成功！"_s);
    QCOMPARE(m_boxes.size(), 1); // the overwrite question
    QVERIFY(m_boxes.first().startsWith(u"该曲目文件已存在，是否覆盖？"_s));
    // The second download selects the existing entry instead of adding a third.
    QCOMPARE(pl->List1->ListCount(), 2);
    // The index follows the selected entry, now second in the list.
    QCOMPARE(current_Play_Index, 2);
    QVERIFY(pl->playList_Item->Selected(1));
    QVERIFY(!pl->playList_Item->Selected(0));
    // Yes on the playing file closed it before the transfer.
    QVERIFY(!m_mci.filter(QRegularExpression(u"^close "_s)).isEmpty());
    // The same path plays again after the overwrite.
    QCOMPARE(nowPlay_File, target);
}

void tst_search_windows::stopOrCloseLeavesTarget_data()
{
    QTest::addColumn<bool>("byClose");
    QTest::newRow("stop button") << false;
    QTest::newRow("close image") << true;
}

void tst_search_windows::stopOrCloseLeavesTarget()
{
    QFETCH(bool, byClose);
    song()->show();
    searchSongs(QString(), u"three"_s);
    const QString target = cacheFile(u"周杰伦 晴天.MP3"_s);
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    // Dripped slowly, so progress fires well before the transfer ends.
    m_server.set(u"/songs/tone.mp3"_s, {{u"drip"_s, u"100"_s}, {u"chunk"_s, u"256"_s}});
    QStringList titles;
    bool stopped = false;
    // Records the title at every error, so the abort text can be seen before the final title
    // replaces it.
    QMetaObject::Connection c1 = connect(song()->wd, &dqWininetDown::Error, this, [&] { titles << song()->title->caption(); });
    // Acts on the first progress report only: checks the panel, then stops or closes.
    QMetaObject::Connection c2 = connect(song()->wd, &dqWininetDown::Progress, this, [&] {
        if (stopped)
            return;
        stopped = true;
        QVERIFY(song()->DownFileBox->isVisible());
        QVERIFY(song()->downInfo[0]->caption().startsWith(u"文件名：周杰伦 晴天.MP3"_s));
        QVERIFY(song()->downInfo[3]->caption().startsWith(u"下载进度："_s));
        if (byClose)
            song()->close_Click();
        else
            QTest::mouseClick(song()->downFileStop, Qt::LeftButton, {}, QPoint(5, 5));
    });
    song()->search_Song_List->setListIndex(0);
    song()->search_Song_List_DblClick();
    // Disconnected before the captured locals go out of scope.
    disconnect(c1);
    disconnect(c2);
    QVERIFY(stopped);
    QVERIFY(titles.contains(u"曲目网络搜索 - 下载被中止..."_s));
    QCOMPARE(song()->title->caption(), u"曲目网络搜索 - 无法下载改曲目，请选择其他链接！"_s);
    // The earlier file is untouched, and the folder listing below shows no partial file.
    QCOMPARE(readAll(target), "earlier"_ba);
    QCOMPARE(QDir(playCacheSave_Folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"周杰伦 晴天.MP3"_s});
    QCOMPARE(forms::get<playList_Form>()->List1->ListCount(), 0);
    QVERIFY(!song()->DownFileBox->isVisible());
    // Only the close image hides the window.
    QCOMPARE(song()->isVisible(), !byClose);
    for (QLabel *l : song()->downInfo)
        QCOMPARE(l->text(), QString());
    // Shown again for the tests that follow.
    song()->show();
}

void tst_search_windows::wrongTypeAddsNothing()
{
    searchSongs(QString(), u"three"_s);
    // The server answers with an HTML content type, which is refused as a type mismatch.
    m_server.set(u"/songs/tone.mp3"_s, {{u"type"_s, u"text/html"_s}});
    QStringList titles;
    QMetaObject::Connection c = connect(song()->wd, &dqWininetDown::Error, this, [&] { titles << song()->title->caption(); });
    song()->search_Song_List->setListIndex(0);
    song()->search_Song_List_DblClick();
    disconnect(c);
    QCOMPARE(titles, QStringList{u"曲目网络搜索 - 类型不匹配..."_s});
    QCOMPARE(song()->title->caption(), u"曲目网络搜索 - 无法下载改曲目，请选择其他链接！"_s);
    // Nothing is written, added or played.
    QVERIFY(!QFile::exists(cacheFile(u"周杰伦 晴天.MP3"_s)));
    QCOMPARE(forms::get<playList_Form>()->List1->ListCount(), 0);
    QVERIFY(nowPlay_File.isEmpty());
}

void tst_search_windows::busyWindowRefusesASecondRequest()
{
    searchSongs(QString(), u"three"_s);
    m_server.set(u"/songs/tone.mp3"_s, {{u"drip"_s, u"50"_s}, {u"chunk"_s, u"2048"_s}});
    int checks = 0;
    QMetaObject::Connection c = connect(song()->wd, &dqWininetDown::Progress, this, [&] {
        // Only the first progress report runs the checks.
        if (checks++)
            return;
        search_Song_Internet_Form *w = song();
        QVERIFY(!w->search_Song_List->isEnabled());
        QVERIFY(!w->songName_Text->isEnabled() && !w->singer_Str->isEnabled());
        QVERIFY(!w->search_Button->isVisible() && !w->save->isVisible());
        QVERIFY(w->downFileStop->isEnabled() && w->goto_Internet->isEnabled());
        const int asked = m_server.requestedNow(u"/fcgi-bin/"_s).size();
        // Three attempts made while busy; none may send a request or change the lists.
        w->search_Button_Click();
        w->startLoad();
        w->save_Click();
        QCOMPARE(m_server.requestedNow(u"/fcgi-bin/"_s).size(), asked);
        QCOMPARE(w->search_Song_List->ListCount(), 3);
        QCOMPARE(w->List1->ListCount(), 3);
    });
    song()->search_Song_List->setListIndex(0);
    song()->search_Song_List_DblClick();
    disconnect(c);
    QVERIFY(checks > 0);
    QCOMPARE(song()->title->caption(), u"曲目网络搜索 - 下载成功！"_s);
    // The song itself is fetched just once.
    QCOMPARE(m_server.requested(u"/songs/"_s).size(), 1);
}

void tst_search_windows::hostileNamesRefused()
{
    searchSongs(QString(), u"hostile"_s);
    QCOMPARE(song()->search_Song_List->ListCount(), 7);
    // Markup, CR LF, "/" with "..", NUL, 400 characters, no format, ".EXE".
    for (int row : {0, 1, 2, 3, 4, 6}) {
        song()->search_Song_List->setListIndex(row);
        song()->save_Click();
        QCOMPARE(song()->title->caption(), u"曲目网络搜索 - 保存的文件名不正确！"_s);
    }
    QVERIFY(m_server.requested(u"/songs/"_s).isEmpty());
    QVERIFY(QDir(playCacheSave_Folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Nothing is written to the cache or next to it.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A 20-digit size is only shown; the row downloads.
    m_server.set(u"/songs/h6.mp3"_s, {{u"size"_s, u"3000"_s}});
    song()->search_Song_List->setListIndex(5);
    song()->save_Click();
    QCOMPARE(song()->title->caption(), u"曲目网络搜索 - 下载成功！"_s);
    QVERIFY(QFile::exists(cacheFile(u"周杰伦 晴天.MP3"_s)));
    // The cache action adds nothing to the playlist.
    QCOMPARE(forms::get<playList_Form>()->List1->ListCount(), 0);
    // No row selected.
    song()->search_Song_List->setListIndex(-1);
    song()->save_Click();
    // With no row selected, a message box explains instead of any transfer.
    QCOMPARE(m_boxes.last(), u"未选择指定下载链接！"_s);
}

void tst_search_windows::dialogProposal()
{
    searchSongs(QString(), u"hostile"_s);
    song()->search_Song_List->setListIndex(1);
    // No answer is queued, so the dialog counts as cancelled.
    song()->anotherSave_Click(); // cancelled
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(m_dialogs[0].kind, myCommondialog::Kind::SaveFile);
    // The proposed name is built from row 1 but is not its raw text.
    QCOMPARE(m_dialogs[0].defaultName, u" A_B.MP3"_s);
    // A cancel puts the plain title back.
    QCOMPARE(song()->title->caption(), u"曲目网络搜索"_s);
    // The chosen path is the user's: downloaded there unchecked.
    const QString chosen = m_dir->filePath(u"my:song"_s);
    m_dialogAnswers << chosen;
    song()->anotherSave_Click();
    QCOMPARE(song()->title->caption(), u"曲目网络搜索 - 下载成功！"_s);
    QVERIFY(QFile::exists(chosen));
}

void tst_search_windows::namesTooLongRefusedBeforeFetching_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fits");
    // 252 letters plus ".mp3" make 256 bytes, one over the 255 a name may take.
    QTest::newRow("256 bytes") << QString(252, u'x') + u".mp3"_s << false;
    // Each of these characters is three bytes in UTF-8: 84 × 3 = 252, plus 4 makes 256.
    QTest::newRow("88 characters, 256 bytes") << QString(84, u'歌') + u".mp3"_s << false;
    // 251 + 4 = 255 bytes, which still fits.
    QTest::newRow("255 bytes") << QString(251, u'y') + u".mp3"_s << true;
}

// A name the file system cannot take is told as such before the song is
// fetched, not as a bad link after it.
void tst_search_windows::namesTooLongRefusedBeforeFetching()
{
    QFETCH(QString, name);
    QFETCH(bool, fits);
    searchSongs(QString(), u"three"_s);
    song()->search_Song_List->setListIndex(0);
    const QString chosen = m_dir->filePath(name);
    m_dialogAnswers << chosen;
    song()->anotherSave_Click();
    if (fits) {
        QCOMPARE(song()->title->caption(), u"曲目网络搜索 - 下载成功！"_s);
        QVERIFY(QFile::exists(chosen));
        return;
    }
    QCOMPARE(song()->title->caption(), u"曲目网络搜索 - "_s + saveFailure::nameTooLongText());
    // Refused before fetching: no request, no file, no message box.
    QVERIFY(m_server.requested(u"/songs/"_s).isEmpty());
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(m_boxes.isEmpty());
}

// A file the user puts at the song's name while it downloads is theirs: it
// stays, and the window says the file exists.
void tst_search_windows::fileAppearingDuringDownloadKept()
{
    searchSongs(QString(), u"three"_s);
    const QString target = cacheFile(u"周杰伦 晴天.MP3"_s);
    m_server.set(u"/songs/tone.mp3"_s, {{u"drip"_s, u"50"_s}, {u"chunk"_s, u"4096"_s}});
    bool put = false;
    // On the first progress report a file with the user's content appears at the target.
    QMetaObject::Connection c = connect(song()->wd, &dqWininetDown::Progress, this, [&] {
        if (put)
            return;
        put = true;
        QFile mine(target);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
    });
    song()->search_Song_List->setListIndex(0);
    song()->search_Song_List_DblClick();
    disconnect(c);
    QVERIFY(put);
    QCOMPARE(readAll(target), "mine"_ba);
    // The window reports that the file exists instead of replacing it.
    QCOMPARE(song()->title->caption(), u"曲目网络搜索 - 文件已经存在..."_s);
    QCOMPARE(QDir(playCacheSave_Folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"周杰伦 晴天.MP3"_s});
    // The download is neither added to the list nor played.
    QCOMPARE(forms::get<playList_Form>()->List1->ListCount(), 0);
    QVERIFY(nowPlay_File.isEmpty());
}

void tst_search_windows::mainLinksToggleAndPrefill()
{
    Main *m = forms::get<Main>();
    song()->hide();
    song()->songName_Text->setText(u"typed"_s);
    song()->singer_Str->setText(u"typed"_s);
    // A stale success title, to show that opening the window resets it.
    song()->title->setCaption(u"曲目网络搜索 - 下载成功！"_s);
    m->search_Song_Internet_Click();
    QVERIFY(song()->isVisible());
    // No track yet: both boxes empty, what was typed is replaced.
    QCOMPARE(song()->songName_Text->text(), QString());
    QCOMPARE(song()->singer_Str->text(), QString());
    QCOMPARE(song()->title->caption(), u"曲目网络搜索"_s);
    QCOMPARE(song()->show_Label->caption(), u"搜索中，请填写完整，以保证搜索的准确性，本搜索由搜搜搜索引擎搜索提供！"_s);
    // A second click on the same link hides the window.
    m->search_Song_Internet_Click();
    QVERIFY(!song()->isVisible());

    nowPlay_File = QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3");
    lyrics()->hide();
    m->search_Lrc_Internet_Click();
    QVERIFY(lyrics()->isVisible());
    // Centred when first shown.
    QTRY_VERIFY_WITH_TIMEOUT((lyrics()->geometry().center() - window::screenRect().center()).manhattanLength() <= 4, stateWait);
    // Both boxes are filled from the playing file's tags.
    QCOMPARE(lyrics()->songName_Text->text(), u"Tone Title"_s);
    QCOMPARE(lyrics()->singer_Str->text(), u"Tone Artist"_s);
    QVERIFY(!lyrics()->save->isVisible());

    // Without a tag: the file title, and the singer box emptied.
    const QString plain = m_dir->filePath(u"plain song.mp3"_s);
    QFile f(plain);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Bytes without any tag, so only the file name can be used.
    f.write(QByteArray(1000, '\x11'));
    f.close();
    nowPlay_File = plain;
    // The song window was hidden earlier, so this click shows it again.
    m->search_Song_Internet_Click();
    QVERIFY(song()->isVisible());
    QCOMPARE(song()->songName_Text->text(), u"plain song"_s);
    QCOMPARE(song()->singer_Str->text(), QString());
    // The lyrics window is still open from before, so this click hides it.
    m->search_Lrc_Internet_Click();
    QVERIFY(!lyrics()->isVisible());
}

void tst_search_windows::lyricsSearchAndReplace()
{
    search_Lrc_Internet_Form *w = lyrics();
    w->show();
    // The track need not exist; its base name gives the lyrics file name.
    nowPlay_File = m_dir->filePath(u"Music/晴天.mp3"_s);
    w->songName_Text->setText(u"qt"_s);
    w->singer_Str->clear();
    w->search_Button_Click();
    const int n = w->search_Lrc_List->ListCount();
    QVERIFY(n > 0);
    QCOMPARE(w->show_Label->caption(),
             u"搜索到可提供下载的歌词："_s + QString::number(n) + u"条。\r\n双击歌词地址下载，并与播放曲目匹配！"_s);
    QVERIFY(w->save->isVisible() && w->anotherSave->isVisible());

    // The track's base name with .LRC, inside the lyrics folder.
    const QString target = lrcSave_Folder + u"/晴天.LRC"_s;
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("[00:01.00]old\r\n");
    }
    w->search_Lrc_List->setListIndex(0);
    emit w->search_Lrc_List->itemDoubleClicked(w->search_Lrc_List->item(0));
    QTRY_COMPARE_WITH_TIMEOUT(w->show_Label->caption(), u"下载成功！"_s, stateWait);
    QVERIFY(readAll(target).contains("[00:01.00]"));
    QVERIFY(!readAll(target).contains("old"));
    // The saved lyrics are loaded into the lyrics window.
    QCOMPARE(forms::get<lrcForm>()->lrc_Path, target);
    QVERIFY(lrcInfo_Frame_Enabled());

    // Below the last row the tooltip names the first row.
    QTest::mouseMove(w->search_Lrc_List->viewport(), QPoint(20, w->search_Lrc_List->viewport()->height() - 3));
    QTRY_VERIFY_WITH_TIMEOUT(w->search_Lrc_List->toolTip().startsWith(w->search_Lrc_List->List(0)), stateWait);
}

void tst_search_windows::lyricsFailuresKeepTheFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("404") << u"status"_s << u"404"_s;
    QTest::newRow("HTML page") << u"body"_s << u"<html><body>no lyrics here</body></html>"_s;
    QTest::newRow("cut short") << u"truncate"_s << u"10"_s;
}

void tst_search_windows::lyricsFailuresKeepTheFile()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    search_Lrc_Internet_Form *w = lyrics();
    nowPlay_File = m_dir->filePath(u"Music/晴天.mp3"_s);
    w->songName_Text->setText(u"op"_s);
    w->singer_Str->clear();
    w->search_Button_Click();
    QVERIFY(w->search_Lrc_List->ListCount() > 0);
    const QString target = lrcSave_Folder + u"/晴天.LRC"_s;
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("[00:01.00]old\r\n");
    }
    // Applied after the search, so only the lyric download fails.
    m_server.set(u"/asp/lrc.asp"_s, {{key, value}});
    w->search_Lrc_List->setListIndex(0);
    w->search_Lrc_List_DblClick();
    QCOMPARE(w->show_Label->caption(), u"无法下载改歌词，请选择其他链接！"_s);
    // The old file stays byte for byte, and no other file appears in the folder.
    QCOMPARE(readAll(target), "[00:01.00]old\r\n"_ba);
    QCOMPARE(QDir(lrcSave_Folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"晴天.LRC"_s});
}

void tst_search_windows::lyricsSavedNotLoaded_data()
{
    QTest::addColumn<bool>("trackChanges");
    QTest::newRow("stopped at the end, no auto-play") << false;
    QTest::newRow("another track opened meanwhile") << true;
}

void tst_search_windows::lyricsSavedNotLoaded()
{
    QFETCH(bool, trackChanges);
    const QString first = m_dir->filePath(u"short.wav"_s);
    const QString second = m_dir->filePath(u"second.wav"_s);
    // The second argument is the only difference, and it is smaller for the first file.
    QVERIFY(media::writeWav(first, 300));
    QVERIFY(media::writeWav(second, 5000));
    search_Lrc_Internet_Form *w = lyrics();
    w->songName_Text->setText(u"op"_s);
    w->singer_Str->clear();
    w->search_Button_Click();
    QVERIFY(w->search_Lrc_List->ListCount() > 0);
    QVERIFY(open_Music(first));
    QTimer change;
    // The download is dripped while a zero timer opens the second track during it.
    if (trackChanges) {
        m_server.set(u"/asp/lrc.asp"_s, {{u"drip"_s, u"100"_s}, {u"chunk"_s, u"8"_s}});
        change.setSingleShot(true);
        connect(&change, &QTimer::timeout, this, [&] { open_Music(second); });
        change.start(0);
    } else {
        QVERIFY(play_Music());
        // Plays the first file until check_Play_State reports 1.
        QTRY_COMPARE_WITH_TIMEOUT(check_Play_State(), 1, 20000);
    }
    if (!trackChanges)
        QTRY_VERIFY_WITH_TIMEOUT(!lrc_Web_Lookup_Busy(), 30000);
    const QString loadedBefore = forms::get<lrcForm>()->lrc_Path;
    w->search_Lrc_List->setListIndex(0);
    w->search_Lrc_List_DblClick();
    QCOMPARE(w->show_Label->caption(), u"下载成功！"_s);
    // The lyrics are named after the track that was playing when the download started.
    const QString target = lrcSave_Folder + u"/short.LRC"_s;
    QVERIFY(readAll(target).contains("[00:01.00]"));
    // Nothing new is loaded into the lyrics window.
    QCOMPARE(forms::get<lrcForm>()->lrc_Path, loadedBefore);
    QCOMPARE(nowPlay_File, trackChanges ? second : first);
}

void tst_search_windows::lyricsWithoutTrackAsksWhere()
{
    search_Lrc_Internet_Form *w = lyrics();
    // With no track, there is no name to save under, so the window asks through the dialog.
    nowPlay_File.clear();
    w->songName_Text->setText(u"op"_s);
    w->search_Button_Click();
    QVERIFY(w->search_Lrc_List->ListCount() > 0);
    w->search_Lrc_List->setListIndex(0);
    w->search_Lrc_List_DblClick();
    w->save_Click();
    // Both the double click and save opened a save dialog; both were cancelled, so nothing was
    // written.
    QCOMPARE(m_dialogs.size(), 2);
    QCOMPARE(m_dialogs[0].kind, myCommondialog::Kind::SaveFile);
    QVERIFY(QDir(lrcSave_Folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // No row: the message box, no dialog.
    w->search_Lrc_List->setListIndex(-1);
    w->save_Click();
    w->anotherSave_Click();
    QCOMPARE(m_boxes, QStringList({u"未选择指定下载链接！"_s, u"未选择指定下载链接！"_s}));
    // No row means no dialog at all.
    QCOMPARE(m_dialogs.size(), 2);
}

void tst_search_windows::lyricsSlowSearchKeepsControlsDisabled()
{
    search_Lrc_Internet_Form *w = lyrics();
    w->songName_Text->setText(u"op"_s);
    w->singer_Str->clear();
    // Holds the search page back, so the click stays busy long enough to sample.
    m_server.set(u"/m"_s, {{u"stall"_s, u"1500"_s}});
    int busySamples = 0;
    bool allDisabled = true;
    QTimer probe;
    // Fires every 20 ms while the blocking click runs its own waiting loop.
    probe.setInterval(20);
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!w->isBusy())
            return;
        ++busySamples;
        // While busy, only the browser button stays enabled.
        allDisabled = allDisabled && !w->search_Button->isEnabled() && !w->search_Lrc_List->isEnabled()
                      && !w->songName_Text->isEnabled() && w->goto_Internet->isEnabled();
        // A second request is refused, and startLoad leaves the boxes alone.
        w->startLoad();
        w->search_Button_Click();
    });
    probe.start();
    w->search_Button_Click();
    probe.stop();
    QVERIFY(busySamples > 0);
    QVERIFY(allDisabled);
    // startLoad left the typed word in place.
    QCOMPARE(w->songName_Text->text(), u"op"_s);
    // Controls come back once the search ends.
    QVERIFY(w->search_Button->isEnabled() && w->search_Lrc_List->isEnabled());
    QVERIFY(w->search_Lrc_List->ListCount() > 0);
}

QTEST_MAIN(tst_search_windows)
#include "tst_search_windows.moc"
