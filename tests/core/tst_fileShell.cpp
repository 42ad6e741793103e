/*
 * Checks the file helpers: extensions and folders taken from path strings, the working folders
 * chosen at start, copying into a folder, the link filter in front of the desktop opener,
 * byte-buffer conversions and exact search in the playlist. Message boxes and launches are
 * intercepted, so each test sees the requests instead of a dialog or a running program. init
 * installs an answerer that records every box and returns the answer field, and cleanup removes
 * it. Tests that open links swap in a recording launcher and clear it before their checks.
 * Registry values go to a file inside the temporary folder.
 */
#include "core/Form.h"
#include "core/fileShell.h"
#include "core/folderSet.h"
#include "core/publciParameter.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/safe_file.h"
#include "platform/shell.h"
#include "playlist/ListBox.h"
#include "playlist/playList_Form.h"
#include "support/testFiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

} // namespace

class tst_fileShell : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Every box request during the current test, in order. Each box returns answer, which init
    // resets to Yes.
    QList<msgbox::Request> boxes;
    int answer = msgbox::Yes;

private slots:
    void init()
    {
        boxes.clear();
        answer = msgbox::Yes;
        msgbox::setAnswerer([this](const msgbox::Request &r) {
            boxes << r;
            return answer;
        });
    }
    void cleanup() { msgbox::clearAnswerer(); }

    // The extension is everything after the last dot of the whole path, upper-cased, even across
    // slashes. So "/a.b/file" gives "B/FILE", which is not media; a folder named like a media file
    // therefore never counts. M4A is not among the media extensions, while MID, MIDI, RM and RMVB
    // are.
    void fileExt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("media");
        QTest::newRow("song.mp3") << "/m/song.mp3" << "MP3" << true;
        QTest::newRow("mixed case") << "/m/x.Flac" << "FLAC" << true;
        QTest::newRow("m4a is not listed") << "/m/x.m4a" << "M4A" << false;
        QTest::newRow("MIDI") << "a.midi" << "MIDI" << true;
        QTest::newRow("MID") << "a.MID" << "MID" << true;
        QTest::newRow("RM") << "a.rm" << "RM" << true;
        QTest::newRow("RMVB") << "a.rmvb" << "RMVB" << true;
        QTest::newRow("dot in a folder") << "/a.b/file" << "B/FILE" << false;
        QTest::newRow("media-named folder") << "/x.mp3/file" << "MP3/FILE" << false;
        QTest::newRow("no dot") << "/m/file" << "" << false;
        QTest::newRow("ends with dot") << "/m/file." << "" << false;
        QTest::newRow("last dot counts") << "/m/a.mp3.txt" << "TXT" << false;
        QTest::newRow("Chinese name") << "/音乐/歌 曲.Ape" << "APE" << true;
    }
    void fileExt()
    {
        QFETCH(QString, path);
        QFETCH(QString, ext);
        QFETCH(bool, media);
        QCOMPARE(get_File_Ext(path), ext);
        QCOMPARE(is_Media_File(path), media);
    }

    // The folder is the path up to and including its last slash; a bare name gives an empty
    // string.
    void fileFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("file") << "/a/b/c.mp3" << "/a/b/";
        QTest::newRow("folder with slash") << "/a/b/" << "/a/b/";
        QTest::newRow("root file") << "/c.mp3" << "/";
        QTest::newRow("no slash") << "c.mp3" << "";
        QTest::newRow("spaces and Chinese") << "/音乐 库/a b.mp3" << "/音乐 库/";
    }
    void fileFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(get_File_Folder(path), folder);
    }

    // Exactly one trailing slash or backslash is stripped, so "/x//" gives "/x/". A result that is
    // empty or not absolute in Unix form, such as a relative path or a drive path, gives back the
    // default passed in.
    void storedFolder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("taken");
        QTest::newRow("one slash stripped") << "/x/Lyrics/" << "/x/Lyrics";
        QTest::newRow("only one") << "/x//" << "/x/";
        QTest::newRow("windows separator") << "/x/Lyrics\\" << "/x/Lyrics";
        QTest::newRow("root strips to empty") << "/" << "<default>";
        QTest::newRow("empty") << "" << "<default>";
        QTest::newRow("relative") << "music/lyrics" << "<default>";
        QTest::newRow("windows drive") << "C:\\Music\\" << "<default>";
        QTest::newRow("spaces and Chinese") << "/m/歌 词" << "/m/歌 词";
    }
    void storedFolder()
    {
        QFETCH(QString, stored);
        QFETCH(QString, taken);
        QCOMPARE(folderSet::acceptStoredFolder(stored, "<default>"), taken);
    }

    // Three stored folders are tried: a valid one with a trailing slash, one naming an existing
    // regular file, and a relative one. After init_Play_Set the first loses its slash. The second
    // is kept even though it cannot become a folder. The third falls back to default_Folder +
    // "/List". All other folders must exist afterwards.
    void workingFoldersAtStart()
    {
        registry::setFilePath(dir.filePath("reg/dqPlayer.reg"));
        const QString mine = dir.filePath(QStringLiteral("我的 歌词/"));
        const QString blocked = dir.filePath("a file");
        writeAll(blocked, "x");
        registry::setString("SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet", "LrcSaveFolder", mine.toUtf8());
        registry::setString("SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet", "PlayCacheSaveFolder", blocked.toUtf8());
        registry::setString("SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet", "PlayListSaveFolder", "relative/list");

        init_Play_Set();

        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QCOMPARE(default_Folder, data + QStringLiteral("/DQ SoftWare/青禾乐匣"));
        QCOMPARE(lrcSave_Folder, mine.chopped(1));
        QCOMPARE(playCacheSave_Folder, blocked); // kept; it just cannot be created
        QCOMPARE(playListSave_Folder, default_Folder + "/List");
        QCOMPARE(appData_Folder, QDir::homePath() + QStringLiteral("/Documents/DQ SoftWare/青禾乐匣"));
        QCOMPARE(delFilesLog_Folder, appData_Folder + "/DelFilesLog");
        for (const QString &f : {default_Folder, lrcSave_Folder, playListSave_Folder, appData_Folder, delFilesLog_Folder})
            QVERIFY2(QFileInfo(f).isDir(), qPrintable(f));
        QVERIFY(QFileInfo(blocked).isFile());
        QByteArray name;
        QCOMPARE(registry::getString("SOFTWARE\\DQ SoftWare\\dqPlayer\\Vesion", "DisplayName", name), 0L);
    }

    // Folder 5 must be a non-root path ending in a slash. Folder 51 must end in exactly one slash
    // and exist with mode 0700. Unknown ids such as 99 and -1 give "/".
    void specialFolders()
    {
        const QString docs = get_Special_Folder(5);
        QVERIFY(docs.endsWith(u'/') && docs.size() > 1);
        const QString temp = get_Special_Folder(51);
        QVERIFY(temp.endsWith(u'/') && !temp.endsWith(QStringLiteral("//")));
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(temp).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QCOMPARE(get_Special_Folder(99), QStringLiteral("/"));
        QCOMPARE(get_Special_Folder(-1), QStringLiteral("/"));
    }

    // file_Copy takes a destination folder and keeps the source's file name. An existing target
    // raises one box. No leaves the old contents and still returns true, while Yes replaces them.
    // The hidden-file count proves no temporary remains.
    void copyToFolder()
    {
        const QString src = dir.filePath("src/歌 1.mp3");
        const QString dst = dir.filePath("dst");
        writeAll(src, "new");
        QDir().mkpath(dst);

        QVERIFY(file_Copy(src, dst));
        QCOMPARE(readAll(dst + "/歌 1.mp3"), QByteArray("new"));
        QVERIFY(boxes.isEmpty());

        // Existing target: asked; No keeps it and is no error.
        writeAll(dst + "/歌 1.mp3", "old");
        answer = msgbox::No;
        QVERIFY(file_Copy(src, dst));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(readAll(dst + "/歌 1.mp3"), QByteArray("old"));
        answer = msgbox::Yes;
        QVERIFY(file_Copy(src, dst));
        QCOMPARE(readAll(dst + "/歌 1.mp3"), QByteArray("new"));
        QCOMPARE(QDir(dst).entryList(QDir::Files | QDir::Hidden).size(), 1); // no leftovers
    }

    // A copy is a temporary until it is whole. While it has a name (the
    // moment before it takes the target's, or all along where the file
    // system has no unnamed files) it is recorded, so that a kill then leaves
    // nothing the next start does not remove; it takes the source's mode.
    void copyIsRecordedWhileNamed()
    {
        const QString src = dir.filePath("rec-src/song.mp3");
        const QString dst = dir.filePath("rec-dst");
        const QString records = dir.filePath("rec-records");
        const QByteArray bytes(300 * 1024, 's');
        writeAll(src, bytes);
        // An unusual mode (owner read-write, group read) lets the later check prove that the mode
        // was copied rather than defaulted.
        QVERIFY(QFile::setPermissions(src, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QDir().mkpath(dst);
        safe_file::setPendingRecordFolder(records);
        // The guard restores the shared safe_file settings even when a failed check returns early.
        const auto restore = qScopeGuard([] {
            safe_file::setNamedHook(nullptr);
            safe_file::setUnnamedTemporaries(true);
            safe_file::setPendingRecordFolder(QString());
        });
        // Both kinds of temporary are run. Either way the hook must fire exactly once, while the
        // temporary has a name.
        for (const bool unnamed : {true, false}) {
            safe_file::setUnnamedTemporaries(unnamed);
            QStringList seen;
            // At that moment the temporary sits in the destination folder and already holds all
            // bytes. The record folder holds exactly one entry, a link pointing at it.
            safe_file::setNamedHook([&](const QString &temporary) {
                seen << temporary;
                QCOMPARE(QFileInfo(temporary).absolutePath(), QFileInfo(dst).absoluteFilePath());
                QCOMPARE(readAll(temporary), bytes);
                const QFileInfoList recorded = QDir(records).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
                QCOMPARE(recorded.size(), 1);
                QCOMPARE(recorded[0].symLinkTarget(), temporary);
            });
            QFile::remove(dst + "/song.mp3");
            QVERIFY(file_Copy(src, dst));
            QCOMPARE(seen.size(), 1);
            QCOMPARE(readAll(dst + "/song.mp3"), bytes);
            QCOMPARE(QFile::permissions(dst + "/song.mp3"), QFile::permissions(src));
            QCOMPARE(QDir(dst).entryList(QDir::Files | QDir::Hidden), QStringList{"song.mp3"});
            // Once the copy has its final name, its record is removed.
            QVERIFY(QDir(records).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
        }
        QVERIFY(boxes.isEmpty());
    }

    // The four failures are: a destination that is the source's own folder, a missing source, a
    // missing folder, and a destination that is a file. Each must show one error box and leave the
    // source untouched.
    void copyFailuresAreReported_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::newRow("onto itself") << "src/a.mp3" << "src";
        QTest::newRow("missing source") << "src/none.mp3" << "dst";
        QTest::newRow("missing folder") << "src/a.mp3" << "nowhere";
        QTest::newRow("folder is a file") << "src/a.mp3" << "src/a.mp3";
    }
    void copyFailuresAreReported()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        writeAll(dir.filePath("src/a.mp3"), "data");
        QDir().mkpath(dir.filePath("dst"));
        QVERIFY(!file_Copy(dir.filePath(source), dir.filePath(destination)));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, copyFile_Error);
        QCOMPARE(boxes[0].title, error_Title);
        QCOMPARE(readAll(dir.filePath("src/a.mp3")), QByteArray("data"));
    }

    // The recording launcher returns true, so the result depends only on the filter. Four calls
    // are accepted: a web link, a mail address, a local folder and a script. Index 3 shows that
    // the script's launch opens its canonical folder, not the script. Script-like links, ftp, bare
    // names, missing paths and empty text launch nothing.
    void openUrl()
    {
        QList<shell::Launch> launched;
        shell::setLauncher([&](const shell::Launch &l) {
            launched << l;
            return true;
        });
        const QString script = dir.filePath("run.sh");
        writeAll(script, "#!/bin/sh\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QVERIFY(open_Url("http://example.org/a?b=c"));
        QVERIFY(send_Mail("someone@example.org"));
        QVERIFY(open_Url(dir.path())); // a local folder
        QVERIFY(open_Url(script));     // shown in its folder, never run
        QVERIFY(!open_Url("javascript:alert(1)"));
        QVERIFY(!open_Url("ftp://example.org/"));
        QVERIFY(!open_Url("run.sh"));
        QVERIFY(!open_Url(dir.filePath("missing")));
        QVERIFY(!open_Url(""));
        // The launcher is cleared before the checks, so a failed check cannot leave the recorder
        // installed for later tests.
        shell::setLauncher({});

        QCOMPARE(launched.size(), 4);
        for (const shell::Launch &l : launched)
            QCOMPARE(l.kind, shell::Launch::Url);
        QCOMPARE(launched[1].url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(launched[3].url.toLocalFile(), QFileInfo(dir.path()).canonicalFilePath());
    }

    // Every link the program hands to the desktop (news, About, the main
    // window's web address) goes through one filter: what reaches the opener.
    void outsideLinks_data()
    {
        QTest::addColumn<bool>("mail"); // through send_Mail, else as a link
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opened"); // empty: nothing opens
        // open_Outside_Link strips a mailto query but accepts the link. send_Mail refuses an
        // address that carries an attachment query. Both accept the mailto scheme in any case and
        // drop a subject.
        QTest::newRow("http") << false << "http://example.org/a" << "http://example.org/a";
        QTest::newRow("https") << false << "https://example.org/a?b=c" << "https://example.org/a?b=c";
        QTest::newRow("mailto with an attachment") << false << "mailto:a@b.org?attach=/etc/passwd" << "mailto:a@b.org";
        QTest::newRow("mailto twice") << false << "mailto:mailto:z@a.example" << "";
        QTest::newRow("file") << false << "file:///etc/passwd" << "";
        QTest::newRow("local path") << false << "/etc/passwd" << "";
        QTest::newRow("javascript") << false << "javascript:alert(1)" << "";
        QTest::newRow("no host") << false << "http:///x" << "";
        QTest::newRow("line break") << false << "https://example.org/\nX" << "";
        QTest::newRow("address") << true << "z@a.example" << "mailto:z@a.example";
        QTest::newRow("address written as a link") << true << "mailto:z@a.example" << "mailto:z@a.example";
        QTest::newRow("link in capitals with a subject") << true << "MAILTO:z@a.example?subject=x" << "mailto:z@a.example";
        QTest::newRow("address with an attachment") << true << "z@a.example?attach=/etc/passwd" << "";
        QTest::newRow("not an address") << true << "file:///etc/passwd" << "";
    }
    void outsideLinks()
    {
        QFETCH(bool, mail);
        QFETCH(QString, text);
        QFETCH(QString, opened);
        QList<QUrl> launched;
        shell::setLauncher([&](const shell::Launch &l) {
            launched << l.url;
            return true;
        });
        const bool ok = mail ? send_Mail(text) : open_Outside_Link(text);
        shell::setLauncher({});
        // The call must succeed exactly when something is expected to open, and then exactly that
        // one URL is launched.
        QCOMPARE(ok, !opened.isEmpty());
        QCOMPARE(launched, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    }

    // Into a 32-byte buffer, "Arial" is written and padded with 27 NULs, and the text itself is
    // padded to 32 characters. Converting back keeps the NULs. An empty buffer is sized to the
    // text, so "宋体" round-trips exactly.
    void bytesAndText()
    {
        QByteArray bytes(32, 'x');
        QString text = QStringLiteral("Arial");
        string_To_Bytes(bytes, text);
        QCOMPARE(bytes, QByteArray("Arial") + QByteArray(27, '\0'));
        QCOMPARE(text.size(), 32);
        QCOMPARE(bytes_To_String(bytes).size(), 32); // NULs stay
        QByteArray empty;
        QVERIFY(isArray_Empty(empty));
        QString chinese = QStringLiteral("宋体");
        string_To_Bytes(empty, chinese);
        QCOMPARE(bytes_To_String(empty), QStringLiteral("宋体"));
    }

    // Search is an exact, case-sensitive match on the whole path. A hit stores its row in
    // list_Find_Index, which is 1 for the second entry, while a prefix such as "/m/a.mp" finds
    // nothing.
    void searchInList()
    {
        playList_Form *list = forms::get<playList_Form>();
        list->add_Entry(QStringLiteral("/m/a.mp3"));
        list->add_Entry(QStringLiteral("/m/B.mp3"));
        QVERIFY(search_In_List("/m/B.mp3"));
        QCOMPARE(list_Find_Index, 1);
        QVERIFY(!search_In_List("/m/b.mp3"));
        QVERIFY(!search_In_List("/m/a.mp"));
    }
};

QTEST_MAIN(tst_fileShell)
#include "tst_fileShell.moc"
