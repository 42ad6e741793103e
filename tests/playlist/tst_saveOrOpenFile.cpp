// The playlist file, the LRC writer and the file tests, on real files in a
// temporary folder.
#include "core/folderSet.h"
#include "core/saveFailure.h"
#include "fullDisk.h"
#include "core/publciParameter.h"
#include "platform/charset.h"
#include "platform/message_box.h"
#include "platform/safe_file.h"
#include "platform/shell.h"
#include "playlist/playList_Form.h"
#include "playlist/saveOrOpenFile.h"
#include "support/testFiles.h"
#include "support/unreadable.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Truncates, so a file from an earlier step in the same test is replaced whole. A failed open is
// recorded through QVERIFY, which returns from this helper and not from the calling test.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Reads List1 from index 0 to ListCount()-1, so the result keeps list order and can be compared
// with the paths that were added or saved.
QStringList paths(playList_Form *f)
{
    QStringList out;
    for (int i = 0; i < f->List1->ListCount(); ++i)
        out << f->List1->List(i);
    return out;
}

// Reads playList_Item, the shown titles, in the same index order as paths(). For example,
// "/x/no-extension" shows as "no-extension".
QStringList titles(playList_Form *f)
{
    QStringList out;
    for (int i = 0; i < f->playList_Item->ListCount(); ++i)
        out << f->playList_Item->List(i);
    return out;
}

} // namespace

// QTest runs init() before each slot and cleanup() after it. The slots share the playlist window
// and the global playListSave_Folder, so init() has to reset both.
class tst_saveOrOpenFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void parse_data();
    void parse();
    void roundTripThroughTheWindow();
    void emptyListAndMissingFile();
    void unreadableFileLeavesListAndFile();
    void failedSaveKeepsTheOldFile();
    void readOnlyListIsKept();
    void fullDiskKeepsPlaylistAndLyrics_data();
    void fullDiskKeepsPlaylistAndLyrics();
    void probeFollowsNoLink();
    void hugeFileLoads();
    void reloadDuringALoadTakesOver();
    void checkFileName_data();
    void checkFileName();
    void lrcWriter();
    void restartMarker();
    void fileTestsAndProbe();
    void deleteGoesToTrash();
    void deleteWithoutATrashKeepsTheFile();
    void listNotLoadedIsNeverSaved();

private:
    // A new QTemporaryDir is made for each test. Assigning over the old pointer deletes the
    // previous folder and everything a test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Text of every message box asked for during the current test, in order. Tests count these to
    // check that a failure is reported exactly once.
    QStringList m_boxes;
    playList_Form *form() { return forms::get<playList_Form>(); }
};

void tst_saveOrOpenFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // playListPath() lies in this folder: tests that write playListPath() find "dqPlayList.m3u"
    // here.
    playListSave_Folder = m_dir->path() + QStringLiteral("/List");
    // The folder must exist before a save. A save into a folder that cannot be made fails, as
    // failedSaveKeepsTheOldFile shows.
    QDir().mkpath(playListSave_Folder);
    m_boxes.clear();
    // Every box is answered Yes at once, so no dialog blocks the run, and its text is kept for the
    // checks.
    msgbox::setAnswerer([this](const msgbox::Request &r) {
        m_boxes << r.text;
        return int(msgbox::Yes);
    });
    form()->clear_Entries();
    // Without this flag every save is refused; listNotLoadedIsNeverSaved tests that case on
    // purpose.
    form()->list_Loaded = true;
}

void tst_saveOrOpenFile::cleanup()
{
    // Drops the answerer, which captures this test object, so no box raised later lands in
    // m_boxes.
    msgbox::clearAnswerer();
}

void tst_saveOrOpenFile::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    // CJK text with an inner blank gives different bytes in UTF-8 and gb18030. The same path must
    // come back from both encodings.
    const QString cn = QStringLiteral("/音乐/周 杰伦/晴天.mp3");
    QTest::newRow("empty") << QByteArray() << QStringList();
    // CRLF, LF alone and CR alone each end a line, and a missing final line end still yields the
    // last entry.
    QTest::newRow("crlf") << QByteArray("/a/1.mp3\r\n/a/2.mp3\r\n") << QStringList{"/a/1.mp3", "/a/2.mp3"};
    QTest::newRow("lf only") << QByteArray("/a/1.mp3\n/a/2.mp3") << QStringList{"/a/1.mp3", "/a/2.mp3"};
    QTest::newRow("cr only") << QByteArray("/a/1.mp3\r/a/2.mp3\r") << QStringList{"/a/1.mp3", "/a/2.mp3"};
    // The UTF-8 byte order mark is dropped and does not become part of the first path.
    QTest::newRow("bom utf-8") << (QByteArray("\xEF\xBB\xBF") + cn.toUtf8() + "\r\n") << QStringList{cn};
    QTest::newRow("gb18030 from windows") << (charset::encodeAs(cn, "gb18030") + "\r\n") << QStringList{cn};
    // One line from Windows leaves every UTF-8 line as it is.
    QTest::newRow("utf-8 and gb18030 lines mixed")
        << (QStringLiteral("/音乐/中文歌曲.mp3\r\n").toUtf8() + charset::encodeAs(cn, "gb18030") + "\r\n"
            + QStringLiteral("/音乐/第二首.mp3\n").toUtf8())
        << QStringList{QStringLiteral("/音乐/中文歌曲.mp3"), cn, QStringLiteral("/音乐/第二首.mp3")};
    // Lines of only blanks or tabs give no entry.
    QTest::newRow("blank lines") << QByteArray("\r\n   \r\n\t\r\n/a/1.mp3\r\n\r\n") << QStringList{"/a/1.mp3"};
    // One surrounding pair of quotes is removed and the blanks inside are kept.
    QTest::newRow("quoted, blanks kept inside") << QByteArray("\"/a b/c d.mp3\"\r\n") << QStringList{"/a b/c d.mp3"};
    // Only the closing quote is stripped here. The leading blanks mean the line does not start
    // with a quote, and after trimming the opening quote stays.
    QTest::newRow("blank before the quote keeps it") << QByteArray("  \"/a.mp3\"\r\n") << QStringList{"\"/a.mp3"};
    // Two quotes at each end lose one each: ""/a.mp3"" gives "/a.mp3".
    QTest::newRow("only one quote stripped per end") << QByteArray("\"\"/a.mp3\"\"\r\n") << QStringList{"\"/a.mp3\""};
    // Unlike a blank line, a line of quotes gives an empty path entry. Both lines yield "", and
    // the repeat is dropped.
    QTest::newRow("quote lines are one empty entry") << QByteArray("\"\"\r\n\"\r\n") << QStringList{""};
    // Repeats are found after trimming and compared with case: " /a/1.mp3 " repeats the first
    // line, while "/A/1.mp3" is kept. The first occurrence keeps its place.
    QTest::newRow("repeats dropped, case kept apart")
        << QByteArray("/a/1.mp3\r\n/a/1.mp3\r\n/A/1.mp3\r\n /a/1.mp3 \r\n") << QStringList{"/a/1.mp3", "/A/1.mp3"};
    QTest::newRow("m3u directives are entries like any line")
        << QByteArray("#EXTM3U\r\n#EXTINF:12,A - B\r\n/a/1.mp3\r\n") << QStringList{"#EXTM3U", "#EXTINF:12,A - B", "/a/1.mp3"};
    // Relative paths are not resolved against any folder.
    QTest::newRow("relative path stays") << QByteArray("music/1.mp3\r\n") << QStringList{"music/1.mp3"};
    // The explicit size of 24 keeps the embedded NULs, which the plain const char* constructor
    // would stop at. The literal is split after "\x7f" so that the following letter is not read as
    // a further hex digit.
    QTest::newRow("binary: lines with NUL dropped")
        << QByteArray("\x7f" "ELF\x02\x01\x00\x00\r\n/a/1.mp3\r\n\xff\xfe\x00\x01", 24) << QStringList{"/a/1.mp3"};
}

void tst_saveOrOpenFile::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QStringList got;
    // Only the path field of each parsed line is compared.
    for (const auto &line : saveOrOpenFile::parsePlayList(bytes))
        got << line.path;
    QCOMPARE(got, expected);
}

void tst_saveOrOpenFile::roundTripThroughTheWindow()
{
    // These names cover a CJK name with a blank, leading and trailing blanks, a name with no
    // extension, and accented and full-width characters.
    const QStringList list{QStringLiteral("/音乐/周 杰伦/01.晴天.mp3"), QStringLiteral("/home/u/My Music/ a b .flac"),
                           QStringLiteral("/x/no-extension"), QStringLiteral("/x/Ünïcödé ＆ 空格.ogg")};
    for (const QString &p : list)
        form()->add_Entry(p);
    QVERIFY(save_PlayList());
    const QByteArray bytes = readAll(saveOrOpenFile::playListPath());
    // The save writes plain UTF-8 with no byte order mark, each entry followed by CRLF, including
    // the last. For example, a,b gives "a\r\nb\r\n".
    QCOMPARE(bytes, (list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

    form()->clear_Entries();
    // A leftover entry proves that the load replaces the list instead of appending to it.
    form()->add_Entry(QStringLiteral("/left/over.mp3"));
    QVERIFY(load_PlayList());
    QCOMPARE(paths(form()), list);
    // A title is the file name with its extension removed; blanks inside it are kept.
    QCOMPARE(titles(form()), (QStringList{QStringLiteral("01.晴天"), QStringLiteral(" a b "), QStringLiteral("no-extension"),
                                           QStringLiteral("Ünïcödé ＆ 空格")}));
    // When the load ends, the window is no longer busy, its wait indicator is hidden and the list
    // is enabled again.
    QVERIFY(!form()->isBusy());
    QVERIFY(!form()->waitAdd->isVisible());
    QVERIFY(form()->playList_Item->isEnabled());
}

void tst_saveOrOpenFile::emptyListAndMissingFile()
{
    // An empty list saves a zero-byte file, not a lone line end.
    QVERIFY(save_PlayList());
    QCOMPARE(readAll(saveOrOpenFile::playListPath()), QByteArray());
    form()->add_Entry(QStringLiteral("/a/1.mp3"));
    // Loading an empty file succeeds and clears the entry added before it.
    QVERIFY(load_PlayList());
    QCOMPARE(form()->List1->ListCount(), 0);

    QFile::remove(saveOrOpenFile::playListPath());
    form()->add_Entry(QStringLiteral("/a/1.mp3"));
    // A missing file fails the load, keeps the list as it was and shows no box.
    QVERIFY(!load_PlayList());
    QCOMPARE(paths(form()), QStringList{"/a/1.mp3"});
    QVERIFY(m_boxes.isEmpty());
}

void tst_saveOrOpenFile::unreadableFileLeavesListAndFile()
{
    // Opens fine, fails on the first read (EIO), even for root.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), saveOrOpenFile::playListPath()));
    form()->add_Entry(QStringLiteral("/a/1.mp3"));
    form()->add_Entry(QStringLiteral("/a/2.mp3"));
    // A file that opens but cannot be read fails the load. The list is kept, exactly one box names
    // the file, and the window is not left busy.
    QVERIFY(!load_PlayList());
    QCOMPARE(paths(form()), (QStringList{"/a/1.mp3", "/a/2.mp3"}));
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(m_boxes.first().contains(saveOrOpenFile::playListPath()));
    QVERIFY(!form()->isBusy());
}

void tst_saveOrOpenFile::failedSaveKeepsTheOldFile()
{
    const QByteArray old("/old/1.mp3\r\n/old/2.mp3\r\n");
    writeBytes(saveOrOpenFile::playListPath(), old);
    // Each entry is about 50 bytes, so 2000 of them come to about 100 KB, far past the 4 KiB cap
    // set below.
    for (int i = 0; i < 2000; ++i)
        form()->add_Entry(QStringLiteral("/new/a long enough path to pass the limit %1.mp3").arg(i));
    // A full disk: writes past 4 KiB fail (EFBIG) for this process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The old limit is saved so it can be restored straight after the save, before any check could
    // leave the test and keep the cap for later tests.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = save_PlayList();
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!ok);
    // The old bytes survive a write that failed part way.
    QCOMPARE(readAll(saveOrOpenFile::playListPath()), old);
    // No temporary file is left beside the list.
    QCOMPARE(QDir(playListSave_Folder).entryList(QDir::Files), QStringList{"dqPlayList.m3u"});

    // A playlist folder that cannot exist.
    writeBytes(m_dir->path() + QStringLiteral("/plain"), "x");
    // "plain" is a file, so a folder beneath it cannot be created and the save must fail.
    playListSave_Folder = m_dir->path() + QStringLiteral("/plain/List");
    QVERIFY(!save_PlayList());
}

// A list file the user may not write, in a folder they may (root lays down
// its override of modes, as any user): kept byte for byte, and the user is
// told the list could not be saved.
void tst_saveOrOpenFile::readOnlyListIsKept()
{
    const QByteArray old("/old/1.mp3\r\n");
    writeBytes(saveOrOpenFile::playListPath(), old);
    QVERIFY(QFile::setPermissions(saveOrOpenFile::playListPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const unreadable::OwnerModesOnly asAnyUser;
    // AT_EACCESS checks with the effective ids. If writing is still allowed here, the save would
    // succeed, so the test is skipped instead.
    if (::faccessat(AT_FDCWD, QFile::encodeName(saveOrOpenFile::playListPath()).constData(), W_OK, AT_EACCESS) == 0)
        QSKIP("root's override of file modes cannot be laid down here");
    form()->add_Entry(QStringLiteral("/new/1.mp3"));
    QVERIFY(!save_PlayList());
    QCOMPARE(readAll(saveOrOpenFile::playListPath()), old);
    // Exactly one box, whose text comes from saveFailure::playListText with native separators.
    QCOMPARE(m_boxes, QStringList{saveFailure::playListText(QDir::toNativeSeparators(saveOrOpenFile::playListPath()))});
    // QDir::Hidden is included so that a dot-named temporary file left behind would also show up.
    QCOMPARE(QDir(playListSave_Folder).entryList(QDir::Files | QDir::Hidden), QStringList{"dqPlayList.m3u"});
}

void tst_saveOrOpenFile::fullDiskKeepsPlaylistAndLyrics_data()
{
    fullDisk::addRows();
}

void tst_saveOrOpenFile::fullDiskKeepsPlaylistAndLyrics()
{
    // The rows and this column come from fullDisk::addRows.
    QFETCH(bool, tmpfs);
    fullDisk::Disk full(m_dir->path() + QStringLiteral("/disk"), tmpfs);
    DQ_SKIP_UNLESS_READY(full);
    const QString disk = full.path();
    playListSave_Folder = disk;
    for (int i = 0; i < 61; ++i)
        form()->add_Entry(QStringLiteral("/music/album/track %1.mp3").arg(i));
    // The list and the lyrics are saved while there is still room, giving the bytes that must
    // survive the failed saves.
    QVERIFY(save_PlayList());
    const QByteArray list = readAll(saveOrOpenFile::playListPath());
    const QString lrc = disk + QStringLiteral("/good.lrc");
    QVERIFY(save_Lrc_File(lrc, 0, {QStringLiteral("[00:01.00]第一行"), QStringLiteral("[00:02.00]第二行")}));
    const QByteArray lyrics = readAll(lrc);
    QVERIFY(full.fill(0));

    form()->add_Entry(QStringLiteral("/music/album/one more.mp3"));
    // Both writers fail on the full disk, and each keeps its earlier file byte for byte.
    QVERIFY(!save_PlayList());
    QVERIFY(!save_Lrc_File(lrc, 1, {QStringLiteral("[00:03.00]新的一行")}, {QStringLiteral("晴天"), "A", "", ""}));
    QCOMPARE(readAll(saveOrOpenFile::playListPath()), list);
    QCOMPARE(readAll(lrc), lyrics);
    // No partial or temporary file is left on the disk.
    QCOMPARE(full.files(), (QStringList{"dqPlayList.m3u", "good.lrc"}));

    // The user is told of the list once, naming its file, not at every change.
    const QString told = QStringLiteral("播放列表未能保存");
    QCOMPARE(m_boxes.filter(told).size(), 1);
    QVERIFY(m_boxes.filter(told).first().contains(saveOrOpenFile::playListPath()));
    form()->add_Entry(QStringLiteral("/music/album/and another.mp3"));
    // A second failed save adds no further box.
    QVERIFY(!save_PlayList());
    QCOMPARE(m_boxes.filter(told).size(), 1);
}

// The folder probe must create its own file and not write through a link it finds.
void tst_saveOrOpenFile::probeFollowsNoLink()
{
    const QString dir = m_dir->path();
    const QString victim = dir + QStringLiteral("/victim.txt");
    writeBytes(victim, "the user's own text");
    // A link planted under the probe's old fixed name changes nothing.
    QVERIFY(QFile::link(victim, dir + QStringLiteral("/dqPlay.tmp")));
    QVERIFY(check_Folder_Write(dir));
    QCOMPARE(readAll(victim), QByteArray("the user's own text"));
    QVERIFY(QFileInfo(dir + QStringLiteral("/dqPlay.tmp")).isSymLink());
    // QDir::System and QDir::Hidden are included so that any file the probe left, of any kind,
    // would be listed.
    QStringList left = QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden);
    left.sort();
    QCOMPARE(left, (QStringList{"dqPlay.tmp", "victim.txt"}));
}

void tst_saveOrOpenFile::hugeFileLoads()
{
    QByteArray big;
    // i % 50000 writes each path twice. The repeats are dropped, leaving 50000 entries, and the
    // last index, 49999, holds folder 49999.
    for (int i = 0; i < 100000; ++i)
        big += "/music/folder " + QByteArray::number(i % 50000) + "/track.mp3\r\n";
    writeBytes(saveOrOpenFile::playListPath(), big);
    QVERIFY(load_PlayList());
    QCOMPARE(form()->List1->ListCount(), 50000);
    QCOMPARE(form()->playList_Item->ListCount(), 50000);
    QCOMPARE(form()->List1->List(49999), QStringLiteral("/music/folder 49999/track.mp3"));
}

// The timer fires during the first load once entries have appeared, rewrites the file and loads
// again from inside it.
void tst_saveOrOpenFile::reloadDuringALoadTakesOver()
{
    QByteArray big;
    for (int i = 0; i < 50000; ++i)
        big += "/big/" + QByteArray::number(i) + ".mp3\r\n";
    writeBytes(saveOrOpenFile::playListPath(), big);
    bool nested = false;
    // The menu's reload, reached while the first load lets messages through.
    QTimer menu;
    connect(&menu, &QTimer::timeout, this, [&] {
        if (form()->List1->ListCount() == 0)
            return;
        menu.stop();
        writeBytes(saveOrOpenFile::playListPath(), "/small/1.mp3\r\n/small/2.mp3\r\n");
        // The inner load must succeed, and its contents are what remain when the outer load
        // returns.
        nested = load_PlayList();
    });
    menu.start(1);
    QVERIFY(load_PlayList());
    QVERIFY(nested);
    QCOMPARE(paths(form()), (QStringList{"/small/1.mp3", "/small/2.mp3"}));
    QCOMPARE(titles(form()), (QStringList{"1", "2"}));
    QVERIFY(!form()->isBusy());
    QVERIFY(!form()->waitAdd->isVisible());
}

void tst_saveOrOpenFile::checkFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "song" << true;
    QTest::newRow("chinese with blanks") << "晴天 (live)" << true;
    // 222 characters is the longest name accepted; 223 is refused.
    QTest::newRow("222 characters") << QString(222, u'a') << true;
    QTest::newRow("223 characters") << QString(223, u'a') << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    // Each of these nine characters is refused wherever it appears in a name.
    const QString refused = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : refused)
        QTest::newRow(qPrintable(QStringLiteral("holds ") + c)) << (QStringLiteral("a") + c + u'b') << false;
    QTest::newRow("line break") << "a\nb" << false;
}

void tst_saveOrOpenFile::checkFileName()
{
    QFETCH(QString, name);
    QFETCH(bool, ok);
    QCOMPARE(check_File_Name(name), ok);
}

void tst_saveOrOpenFile::lrcWriter()
{
    const QString path = m_dir->path() + QStringLiteral("/歌.Lrc");
    // Mode 1 writes four tag lines, Ti, Ar, Al and By, in that order, each followed by CRLF. Tags
    // that are left out give empty brackets.
    QVERIFY(save_Lrc_File(path, 1, {}, {}));
    QCOMPARE(readAll(path), QByteArray("[Ti:]\r\n[Ar:]\r\n[Al:]\r\n[By:]\r\n"));

    QVERIFY(save_Lrc_File(path, 1, {QStringLiteral("[00:01.00]第一行")}, {QStringLiteral("晴天"), "A", "", "me"}));
    // The tags fill the four brackets in order, and the lyric lines follow the tags.
    QCOMPARE(readAll(path), QStringLiteral("[Ti:晴天]\r\n[Ar:A]\r\n[Al:]\r\n[By:me]\r\n[00:01.00]第一行\r\n").toUtf8());

    // Refused: an empty copy and an unknown mode leave the file as it was.
    const QByteArray before = readAll(path);
    // Mode 0 with no lines and the unknown mode 7 are both refused without touching the file.
    QVERIFY(!save_Lrc_File(path, 0, {}));
    QVERIFY(!save_Lrc_File(path, 7, {QStringLiteral("x")}));
    QCOMPARE(readAll(path), before);

    QVERIFY(save_Lrc_File(path, 0, {QStringLiteral("[00:01.00]a"), QStringLiteral("[00:02.00]b")}));
    // Mode 0 writes only the lines, replacing the whole earlier content, tags included.
    QCOMPARE(readAll(path), QByteArray("[00:01.00]a\r\n[00:02.00]b\r\n"));
    // The writer does not create a missing folder.
    QVERIFY(!save_Lrc_File(m_dir->path() + QStringLiteral("/missing/x.lrc"), 0, {QStringLiteral("a")}));
}

void tst_saveOrOpenFile::restartMarker()
{
    const QString marker = saveOrOpenFile::restartFlagPath();
    // Removed first so that clearing with no marker present can be checked to return false.
    QFile::remove(marker);
    QVERIFY(marker.startsWith(shell::specialFolder(51)));
    QVERIFY(!set_Restart_Flag(false));
    QVERIFY(set_Restart_Flag(true));
    // The marker holds the program title in UTF-8.
    QCOMPARE(readAll(marker), saveOrOpenFile::programTitle().toUtf8());
    // Setting the flag again while the marker exists still succeeds.
    QVERIFY(set_Restart_Flag(true));
    // Clearing removes the marker and reports success.
    QVERIFY(set_Restart_Flag(false));
    QVERIFY(!QFile::exists(marker));
}

void tst_saveOrOpenFile::fileTestsAndProbe()
{
    const QString dir = m_dir->path();
    writeBytes(dir + QStringLiteral("/a.mp3"), "x");
    writeBytes(dir + QStringLiteral("/.hidden.mp3"), "x");
    QVERIFY(file_Exists(dir + QStringLiteral("/a.mp3")));
    // A dot-named file counts as not existing, as do a folder, a missing path and an empty path.
    QVERIFY(!file_Exists(dir + QStringLiteral("/.hidden.mp3")));
    QVERIFY(!file_Exists(dir));
    QVERIFY(!file_Exists(dir + QStringLiteral("/none.mp3")));
    QVERIFY(!file_Exists(QString()));

    QVERIFY(check_Folder_Write(dir));
    // A successful probe leaves nothing behind in the folder.
    QVERIFY(!QFile::exists(dir + QStringLiteral("/dqPlay.tmp")));
    QVERIFY(!check_Folder_Write(dir + QStringLiteral("/none")));
    // A path to a file, not a folder, fails the probe.
    QVERIFY(!check_Folder_Write(dir + QStringLiteral("/a.mp3")));
}

void tst_saveOrOpenFile::deleteGoesToTrash()
{
    // The file must live where the user's trash can take it.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    const QString folder = home + QStringLiteral("/del test");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/晴天.mp3");
    writeBytes(file, "music");
    QVERIFY(del_File(file));
    QVERIFY(!QFile::exists(file));
    // The file keeps its name inside the trash's files folder.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
    QVERIFY2(QFile::exists(trash + QStringLiteral("/晴天.mp3")), qPrintable(trash));

    const QString readOnly = folder + QStringLiteral("/ro.mp3");
    writeBytes(readOnly, "x");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    // A file with only the owner's read bit is not deleted; the error text is set and the file
    // stays.
    QVERIFY(!del_File(readOnly));
    QVERIFY(!delFile_Error_Text.isEmpty());
    QVERIFY(QFile::exists(readOnly));

    // Cleared so the next check proves that this call set the text.
    delFile_Error_Text.clear();
    // A folder is refused, as are a relative path and a missing file.
    QVERIFY(!del_File(folder));
    QVERIFY(!delFile_Error_Text.isEmpty());
    QVERIFY(QDir(folder).exists());
    QVERIFY(!del_File(QStringLiteral("relative.mp3")));
    QVERIFY(!del_File(folder + QStringLiteral("/none.mp3")));
}

void tst_saveOrOpenFile::deleteWithoutATrashKeepsTheFile()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString trash = data + QStringLiteral("/Trash");
    QDir(trash).removeRecursively();
    QDir().mkpath(data);
    // A plain file where the trash folder should be means no trash can be made.
    writeBytes(trash, "a file where the trash folder should be");
    // Removes the blocking file on every way out of the test, so later tests get a working trash.
    const auto restore = qScopeGuard([&] { QFile::remove(trash); });
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QStringLiteral("/keep");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/晴天.mp3");
    writeBytes(file, "music");
    // The current folder is where a trash would wrongly be made.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    const bool deleted = del_File(file);
    // Restored before the checks, so a failed check cannot leave the process in the temporary
    // folder.
    QDir::setCurrent(cwd);
    QVERIFY(!deleted);
    QCOMPARE(readAll(file), QByteArray("music"));
    // The error text must say that the trash was the cause.
    QVERIFY2(delFile_Error_Text.contains(QStringLiteral("trash")), qPrintable(delFile_Error_Text));
    QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/files")));
}

void tst_saveOrOpenFile::listNotLoadedIsNeverSaved()
{
    const QByteArray users("/mine/1.mp3\r\n/mine/2.mp3\r\n");
    writeBytes(saveOrOpenFile::playListPath(), users);
    // A list window made afresh holds nothing of the file yet.
    form()->list_Loaded = false;
    form()->add_Entry(QStringLiteral("/new/1.mp3"));
    // A save before any load is refused, and the user's file stays byte for byte.
    QVERIFY(!save_PlayList());
    QCOMPARE(readAll(saveOrOpenFile::playListPath()), users);
    // The change is lost at the next start: said once, not at every change.
    const QString lost = saveFailure::playListText(QDir::toNativeSeparators(saveOrOpenFile::playListPath()));
    form()->add_Entry(QStringLiteral("/new/2.mp3"));
    QVERIFY(!save_PlayList());
    // Two refused saves give a single box.
    QCOMPARE(m_boxes, QStringList{lost});

    // A load that fails leaves the file alone too.
    QFile::remove(saveOrOpenFile::playListPath());
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), saveOrOpenFile::playListPath()));
    // A failed load leaves the list marked not loaded, so the save after it is refused and the
    // link is not replaced.
    QVERIFY(!load_PlayList());
    QVERIFY(!save_PlayList());
    QVERIFY(QFileInfo(saveOrOpenFile::playListPath()).isSymLink());

    // Saves made while a load is still filling the list wait for it to end.
    QFile::remove(saveOrOpenFile::playListPath());
    QByteArray big;
    for (int i = 0; i < 20000; ++i)
        big += "/big/" + QByteArray::number(i) + ".mp3\r\n";
    writeBytes(saveOrOpenFile::playListPath(), big);
    // Starts true, so the check below also fails if the timer never ran the save.
    bool savedMidway = true;
    QTimer during;
    connect(&during, &QTimer::timeout, this, [&] {
        if (form()->List1->ListCount() == 0)
            return;
        during.stop();
        savedMidway = save_PlayList();
    });
    during.start(1);
    QVERIFY(load_PlayList());
    // The save made during the load is refused, and the file stays as written.
    QVERIFY(!savedMidway);
    QCOMPARE(readAll(saveOrOpenFile::playListPath()), big);
    form()->add_Entry(QStringLiteral("/new/2.mp3"));
    QVERIFY(save_PlayList());
    // Once the load is done, saving works: the list in file order plus the new entry, with CRLF.
    QCOMPARE(readAll(saveOrOpenFile::playListPath()), big + "/new/2.mp3\r\n");
}

// Builds the application and runs every slot. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp.
QTEST_MAIN(tst_saveOrOpenFile)
#include "tst_saveOrOpenFile.moc"
