// The playlist window's list operations on real files in a temporary folder,
// with the dialogs and message boxes answered by the test.
#include "app/engineLinks.h"
#include "appearance/language_Set_playList_Form.h"
#include "controls/dqButton.h"
#include "core/folderSet.h"
#include "core/myCommondialog.h"
#include "core/publciParameter.h"
#include "fullDisk.h"
#include "playback/mediaMaker.h"
#include "engine/playListEntries.h"
#include "engine/player.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "playlist/listControl_Form.h"
#include "playlist/playList_Form.h"
#include "playlist/saveOrOpenFile.h"
#include "support/testFiles.h"
#include "support/stateWait.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QTimer>

namespace {

// Creates any missing parent folders and writes one byte "x", which renameRefusals later checks so
// it can tell the file was not replaced. A failing QVERIFY2 here returns only from this helper,
// not from the calling test.
void touchFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write("x");
}

} // namespace

class tst_playList_Form : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void addFile();
    void addFileCancelledStillSaves();
    void addOnAFullDiskIsToldOnce_data();
    void addOnAFullDiskIsToldOnce();
    void buttonsRunTheirActions();
    void addFolder_data();
    void addFolder();
    void addFolderSurvivesLoopsAndOddNames();
    void removeSelectedAndClear();
    void deleteFromDisk();
    void deleteFromDiskWithNothingSelected();
    void rename();
    void renameWhileAnotherFilePlays();
    void copyToFolder();
    void renameRefusals_data();
    void renameRefusals();
    void renameRefusalsSpeakTheLanguage_data();
    void renameRefusalsSpeakTheLanguage();
    void busySwitchNests();
    void closeImageHides();
    void closeFromOutsideIsTheWindowsOwnClose();
    void windowMadeAfterTheListShowsIt();

private:
    // The window is fetched anew on every call, since windowMadeAfterTheListShowsIt unloads it and
    // a later call has to give the newly made one.
    playList_Form *form() { return forms::get<playList_Form>(); }
    // Full paths from List1, in row order.
    QStringList paths() const;
    // Display titles (not paths) of the selected rows of playList_Item.
    QStringList selectedRows() const;
    // With no argument, the folder path is returned with a trailing slash.
    QString dir(const QString &rel = {}) const { return m_dir->path() + u'/' + rel; }

    // Replaced in every init, so the previous test's folder and everything in it are removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_dialogAnswers; // consumed in order; "" cancels
    // Every dialog request, in the order the dialogs were asked for.
    QList<myCommondialog::Request> m_dialogs;
    // The text of every message box shown.
    QStringList m_boxes;
    int m_boxAnswer = msgbox::Yes;
    // The URLs handed to the shell launcher; nothing is actually opened.
    QList<QUrl> m_opened;
};

QStringList tst_playList_Form::paths() const
{
    QStringList out;
    auto *f = forms::get<playList_Form>();
    for (int i = 0; i < f->List1->ListCount(); ++i)
        out << f->List1->List(i);
    return out;
}

QStringList tst_playList_Form::selectedRows() const
{
    QStringList out;
    auto *f = forms::get<playList_Form>();
    for (int i = 0; i < f->playList_Item->ListCount(); ++i)
        if (f->playList_Item->Selected(i))
            out << f->playList_Item->List(i);
    return out;
}

// The temporary folder is made under the home folder. The list folder and the delete-log folder
// are pointed into it, so the list file and delete log of each test are fresh. The dialog answerer
// pops the next queued path and accepts only when that path is not empty. The message box answerer
// records the text and returns m_boxAnswer. The launcher records the URL and reports success.
// clear_Entries empties a list left over from the previous test, since the window outlives single
// tests.
void tst_playList_Form::init()
{
    engineLinks::install();
    m_dir = std::make_unique<QTemporaryDir>(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)
                                            + QStringLiteral("/pl-XXXXXX"));
    playListSave_Folder = dir(QStringLiteral("List"));
    delFilesLog_Folder = dir(QStringLiteral("DelFilesLog"));
    QDir().mkpath(playListSave_Folder);
    m_dialogAnswers.clear();
    m_dialogs.clear();
    m_boxes.clear();
    m_opened.clear();
    m_boxAnswer = msgbox::Yes;
    myCommondialog::setAnswerer([this](const myCommondialog::Request &r) {
        m_dialogs << r;
        myCommondialog::Answer a;
        a.path = m_dialogAnswers.isEmpty() ? QString() : m_dialogAnswers.takeFirst();
        a.accepted = !a.path.isEmpty();
        return a;
    });
    msgbox::setAnswerer([this](const msgbox::Request &r) {
        m_boxes << r.text;
        return m_boxAnswer;
    });
    shell::setLauncher([this](const shell::Launch &l) {
        m_opened << l.url;
        return true;
    });
    form()->clear_Entries();
}

void tst_playList_Form::cleanup()
{
    myCommondialog::clearAnswerer();
    msgbox::clearAnswerer();
    shell::setLauncher(nullptr);
    // Every test must leave the window's busy state balanced; a test that disables the window and
    // does not end the busy state fails here.
    QVERIFY(!form()->isBusy());
}

// Four clicks use the four answers in order. The fourth repeats the first path, so the list keeps
// three entries and both rows titled 晴天 end up selected. The list file holds every path followed
// by CRLF, in list order.
void tst_playList_Form::addFile()
{
    touchFile(dir("a/晴天.mp3"));
    touchFile(dir("b/晴天.mp3"));
    touchFile(dir("b/雨天.mp3"));
    m_dialogAnswers = {dir("a/晴天.mp3"), dir("b/雨天.mp3"), dir("b/晴天.mp3"), dir("a/晴天.mp3")};
    for (int i = 0; i < 4; ++i)
        form()->addFile_Click();
    QCOMPARE(m_dialogs.first().kind, myCommondialog::Kind::OpenFile);
    QCOMPARE(m_dialogs.first().title, addFile_Title);
    // The fourth was listed already: nothing added, every namesake selected.
    QCOMPARE(paths(), (QStringList{dir("a/晴天.mp3"), dir("b/雨天.mp3"), dir("b/晴天.mp3")}));
    QCOMPARE(selectedRows(), (QStringList{QStringLiteral("晴天"), QStringLiteral("晴天")}));
    QCOMPARE(readAll(saveOrOpenFile::playListPath()),
             (paths().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

    // A path whose display title is empty.
    m_dialogAnswers = {dir("c/.mp3")};
    form()->addFile_Click();
    QCOMPARE(m_boxes, QStringList{addFile_Error});
    QCOMPARE(form()->List1->ListCount(), 3);
}

// With no queued answer the dialog is cancelled, yet the list file is still rewritten with the one
// existing entry, and no box is shown.
void tst_playList_Form::addFileCancelledStillSaves()
{
    form()->add_Entry(QStringLiteral("/x/1.mp3"));
    form()->addFile_Click();
    QCOMPARE(readAll(saveOrOpenFile::playListPath()), QByteArray("/x/1.mp3\r\n"));
    QVERIFY(m_boxes.isEmpty());
}

void tst_playList_Form::addOnAFullDiskIsToldOnce_data()
{
    fullDisk::addRows();
}

// Files added with the add button stay on screen when the list file cannot
// be written; the user learns that they will not survive a restart, once.
void tst_playList_Form::addOnAFullDiskIsToldOnce()
{
    // DQ_SKIP_UNLESS_READY skips the row when the full disk cannot be set up. The list folder is
    // moved onto that disk, overriding init.
    QFETCH(bool, tmpfs);
    fullDisk::Disk full(dir(QStringLiteral("disk")), tmpfs);
    DQ_SKIP_UNLESS_READY(full);
    playListSave_Folder = full.path();
    touchFile(dir("a/晴天.mp3"));
    touchFile(dir("a/雨天.mp3"));
    // The window is shown and exposed so that the real mouse clicks reach the add button.
    form()->setVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(form(), stateWait));
    QVERIFY(full.fill(0));
    // Each add tries to save and fails. Only one box mentioning the list path may result, and no
    // partial list file may be left on the full disk.
    for (const QString &song : {dir("a/晴天.mp3"), dir("a/雨天.mp3")}) {
        m_dialogAnswers = {song};
        QTest::mouseClick(form()->addFile, Qt::LeftButton, {}, QPoint(5, 5));
    }
    form()->setVisible(false);
    QCOMPARE(paths(), (QStringList{dir("a/晴天.mp3"), dir("a/雨天.mp3")}));
    QVERIFY(!QFileInfo::exists(saveOrOpenFile::playListPath()));
    const QStringList told = m_boxes.filter(QStringLiteral("播放列表未能保存"));
    QCOMPARE(told.size(), 1);
    QVERIFY(told.first().contains(saveOrOpenFile::playListPath()));
    QCOMPARE(full.files(), QStringList());
}

// The answer to the one message box asked. With No, only the chosen folder's own files are added.
// With Yes, subfolders follow level by level. In both rows notes.txt, .hidden.mp3 and anything
// under .hid are left out.
void tst_playList_Form::addFolder_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected"); // relative to the chosen folder, in order
    QTest::newRow("no: the folder alone") << int(msgbox::No) << QStringList{"top.MP3"};
    QTest::newRow("yes: the folder, then breadth first")
        << int(msgbox::Yes) << QStringList{"top.MP3", "s1/one.flac", "s2/two.wma", "s1/deep/three.ogg"};
}

void tst_playList_Form::addFolder()
{
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    const QString root = dir("music/");
    touchFile(root + "top.MP3");
    touchFile(root + "notes.txt");
    touchFile(root + ".hidden.mp3");
    touchFile(root + "s1/one.flac");
    touchFile(root + "s1/deep/three.ogg");
    touchFile(root + "s2/two.wma");
    touchFile(root + ".hid/four.mp3");
    m_boxAnswer = answer;
    m_dialogAnswers = {root};
    form()->addDir_Click();
    QCOMPARE(m_dialogs.first().kind, myCommondialog::Kind::Folder);
    QCOMPARE(m_dialogs.first().title, selectFolder_Title);
    QCOMPARE(m_boxes.size(), 1);

    // Subfolders of one level come in the order the file system gives them.
    QStringList got = paths();
    for (QString &p : got)
        p.remove(0, root.size());
    if (got.size() == 4 && got.at(1).startsWith("s2"))
        got.swapItemsAt(1, 2);
    QCOMPARE(got, expected);
    // The list file holds one CRLF per added entry.
    QCOMPARE(readAll(saveOrOpenFile::playListPath()).count("\r\n"), expected.size());

    // Adding it again adds nothing and selects the namesakes.
    m_dialogAnswers = {root};
    form()->addDir_Click();
    QCOMPARE(paths().size(), expected.size());
    QCOMPARE(selectedRows().size(), expected.size());
}

void tst_playList_Form::addFolderSurvivesLoopsAndOddNames()
{
    const QString root = dir("loop/");
    touchFile(root + "a.mp3");
    // The names with a leading and trailing blank, the line break, the link back to the root and
    // the self link inside sub test the walk. Only a.mp3 and " b .mp3" may come out, each once.
    touchFile(root + "sub/ b .mp3");
    touchFile(root + "sub/line\nbreak.mp3");
    QVERIFY(QFile::link(root, root + "sub/back"));
    QVERIFY(QFile::link(root + "sub", root + "sub/self"));
    // A name that is not valid UTF-8.
    const QByteArray bad = QFile::encodeName(root + "sub/") + "bad\xff\xfe.mp3";
    // Created through fopen with the raw bytes, since the name is not valid UTF-8.
    FILE *raw = fopen(bad.constData(), "w");
    QVERIFY(raw);
    fclose(raw);

    m_dialogAnswers = {root};
    form()->addDir_Click();
    QCOMPARE(paths(), (QStringList{root + "a.mp3", root + "sub/ b .mp3"}));
}

void tst_playList_Form::removeSelectedAndClear()
{
    for (const char *p : {"/m/1.mp3", "/m/2.mp3", "/m/3.mp3", "/m/4.mp3"})
        form()->add_Entry(QString::fromLatin1(p));
    // Rows 1 and 3 (2.mp3 and 4.mp3) are selected. The first removal is answered No and keeps all
    // four.
    form()->playList_Item->setSelected(1, true);
    form()->playList_Item->setSelected(3, true);
    m_boxAnswer = msgbox::No;
    form()->delIndx_Click();
    QCOMPARE(paths().size(), 4);
    m_boxAnswer = msgbox::Yes;
    form()->delIndx_Click();
    QCOMPARE(paths(), (QStringList{"/m/1.mp3", "/m/3.mp3"}));
    // Titles are the base names without extension, so the row now holding 3.mp3 reads "3".
    QCOMPARE(form()->playList_Item->List(1), QStringLiteral("3"));
    QCOMPARE(readAll(saveOrOpenFile::playListPath()), QByteArray("/m/1.mp3\r\n/m/3.mp3\r\n"));
    QVERIFY(form()->List1->holds("/m/3.mp3"));
    QVERIFY(!form()->List1->holds("/m/2.mp3"));

    // Clearing the list rewrites the list file as empty rather than removing it.
    form()->delAll_Click();
    QCOMPARE(paths(), QStringList());
    QCOMPARE(readAll(saveOrOpenFile::playListPath()), QByteArray());
}

void tst_playList_Form::deleteFromDisk()
{
    const QStringList files{dir("d/1.mp3"), dir("d/2.mp3"), dir("d/3.mp3"), dir("d/keep.mp3")};
    for (const QString &f : files) {
        touchFile(f);
        form()->add_Entry(f);
    }
    // files[1] is left with only owner read permission, and the test expects deleting it to fail
    // while files[0] and files[2] go.
    QFile::setPermissions(files.at(1), QFileDevice::ReadOwner);
    for (int i : {0, 1, 2})
        form()->playList_Item->setSelected(i, true);
    // Deletes the three selected files. The box must mention the count 3. All three rows leave the
    // list, the one that failed too, and only keep.mp3 is left.
    form()->delOne(1, false);

    QVERIFY(m_boxes.first().contains(QStringLiteral("3")));
    QCOMPARE(paths(), QStringList{files.at(3)});
    QVERIFY(!QFile::exists(files.at(0)));
    QVERIFY(QFile::exists(files.at(1)));
    QVERIFY(!QFile::exists(files.at(2)));
    // The deleted files go to the trash under the generic data location rather than being erased.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/";
    QVERIFY(QFile::exists(trash + "1.mp3"));

    const QString logPath = delFilesLog_Folder + QStringLiteral("/delFile.log");
    const QStringList log = QString::fromUtf8(readAll(logPath)).split(QStringLiteral("\r\n"));
    QCOMPARE(log.size(), 13); // six head lines, three blocks of two, and the last line's end
    QCOMPARE(log.at(0), saveOrOpenFile::programTitle());
    QCOMPARE(log.at(1), QString(66, u'-'));
    QCOMPARE(log.at(2), QStringLiteral("DelFiles List:"));
    QCOMPARE(log.at(4), QString(66, u'-'));
    QCOMPARE(log.at(5), QString());
    // After the head, each file gets two lines: a result line, then the path indented by four
    // blanks. A failure line carries a reason after the arrow.
    QCOMPARE(log.at(6), QStringLiteral("【Successful】："));
    QCOMPARE(log.at(7), QStringLiteral("    ") + files.at(0));
    QVERIFY(log.at(8).startsWith(QStringLiteral("【Unsuccessful】： ---->")));
    QVERIFY(log.at(8).size() > QStringLiteral("【Unsuccessful】： ---->").size());
    QCOMPARE(log.at(9), QStringLiteral("    ") + files.at(1));
    QCOMPARE(log.at(10), QStringLiteral("【Successful】："));
    QCOMPARE(log.at(12), QString());
    // The log is handed to the launcher once, as a local file URL.
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().toLocalFile(), logPath);

    // Everything, with selectedAll.
    form()->delOne(1, true);
    QCOMPARE(paths(), QStringList());
    QVERIFY(!QFile::exists(files.at(3)));
}

void tst_playList_Form::deleteFromDiskWithNothingSelected()
{
    touchFile(dir("e/1.mp3"));
    form()->add_Entry(dir("e/1.mp3"));
    // With nothing selected the call changes nothing. It writes no log, opens nothing, and does
    // not leave the waitAdd indicator shown.
    form()->delOne(1, false);
    QCOMPARE(paths().size(), 1);
    QVERIFY(!QFile::exists(delFilesLog_Folder + QStringLiteral("/delFile.log")));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(!form()->waitAdd->isVisible());
}

void tst_playList_Form::rename()
{
    const QStringList files{dir("r/01.晴天.flac"), dir("r/song.rm"), dir("r/plain")};
    for (const QString &f : files) {
        touchFile(f);
        form()->add_Entry(f);
    }
    struct Case { int row; QString typed; QString file; QString title; };
    // The typed text is trimmed. Row 0 opens on "晴天". The file becomes r/雨天.flac, while the title
    // keeps its "01." prefix as "01.雨天". The extension is kept, and a file without one stays
    // without.
    const QList<Case> cases{
        {0, QStringLiteral("  雨天 "), dir("r/雨天.flac"), QStringLiteral("01.雨天")},
        {1, QStringLiteral("other"), dir("r/other.rm"), QStringLiteral("other")},
        {2, QStringLiteral("named"), dir("r/named"), QStringLiteral("named")},
    };
    for (const Case &c : cases) {
        form()->playList_Item->setListIndex(c.row);
        form()->Alter_Click();
        auto *dialog = forms::get<listControl_Form>();
        // The rename dialog is shown while the playlist window is disabled. OK must hide the
        // dialog and enable the window again.
        QVERIFY(dialog->isVisible());
        QVERIFY(!form()->isEnabled());
        if (c.row == 0)
            QCOMPARE(dialog->jieGuo->text(), QStringLiteral("晴天"));
        dialog->jieGuo->setText(c.typed);
        dialog->OK_Click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(form()->isEnabled());
        QCOMPARE(form()->List1->List(c.row), c.file);
        QCOMPARE(form()->playList_Item->List(c.row), c.title);
        QVERIFY(QFile::exists(c.file));
    }
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(!QFile::exists(files.at(0)));
    QVERIFY(form()->List1->holds(dir("r/雨天.flac")));
    QVERIFY(!form()->List1->holds(files.at(0)));
    // The list file is rewritten with the new paths.
    QCOMPARE(readAll(saveOrOpenFile::playListPath()),
             (QStringList{dir("r/雨天.flac"), dir("r/other.rm"), dir("r/named")}.join("\r\n") + "\r\n").toUtf8());
}

void tst_playList_Form::renameWhileAnotherFilePlays()
{
    const QString playing = dir("p/playing.wav"), renamed = dir("p/next.wav");
    QDir().mkpath(dir("p"));
    // Two real WAV files are written so the player can open and play one; state 3 is what
    // check_Play_State reports once playing.
    QVERIFY(media::writeWav(playing, 3000));
    QVERIFY(media::writeWav(renamed, 3000));
    form()->add_Entry(playing);
    form()->add_Entry(renamed);
    QVERIFY(open_Music(playing));
    play_Music();
    QCOMPARE(check_Play_State(), 3);

    form()->playList_Item->setListIndex(1);
    form()->Alter_Click();
    auto *dialog = forms::get<listControl_Form>();
    dialog->jieGuo->setText(QStringLiteral("改名"));
    dialog->OK_Click();
    QVERIFY(m_boxes.isEmpty());
    // The renamed entry plays now, under its new name.
    QCOMPARE(nowPlay_File, dir("p/改名.wav"));
    QCOMPARE(check_Play_State(), 3);
    QVERIFY(QFile::exists(dir("p/改名.wav")));
    QCOMPARE(paths(), (QStringList{playing, dir("p/改名.wav")}));
    // Playback is closed so the next test starts with nothing playing.
    close_Music(0);
}

void tst_playList_Form::copyToFolder()
{
    // The first call is made with an empty list. The second, with entries but no selection, shows
    // only selectFile_Error and asks for no folder.
    form()->to_Folder(); // an empty list: nothing at all
    QVERIFY(m_boxes.isEmpty() && m_dialogs.isEmpty());

    const QStringList files{dir("src/1.mp3"), dir("src/2.mp3"), dir("src/3.mp3")};
    for (const QString &f : files) {
        touchFile(f);
        form()->add_Entry(f);
    }
    form()->to_Folder();
    QCOMPARE(m_boxes, QStringList{selectFile_Error});
    QVERIFY(m_dialogs.isEmpty());

    // Only the selected rows 0 and 2 are copied into the chosen folder. The list is left unchanged
    // and the waitAdd indicator hidden afterwards.
    form()->playList_Item->setSelected(0, true);
    form()->playList_Item->setSelected(2, true);
    QDir().mkpath(dir("target"));
    m_dialogAnswers = {dir("target")};
    form()->to_Folder();
    QCOMPARE(m_dialogs.last().kind, myCommondialog::Kind::Folder);
    QCOMPARE(QDir(dir("target")).entryList(QDir::Files), (QStringList{"1.mp3", "3.mp3"}));
    QVERIFY(!form()->waitAdd->isVisible());
    QCOMPARE(paths(), files);
}

void tst_playList_Form::renameRefusals_data()
{
    // Empty input is dropped with no box. A bad character, blanks only or an existing target each
    // give one box.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("box");
    QTest::newRow("empty: nothing happens") << QString() << false;
    QTest::newRow("bad character") << QStringLiteral("a/b") << true;
    QTest::newRow("blanks only") << QStringLiteral("   ") << true;
    QTest::newRow("existing target is not replaced") << QStringLiteral("taken") << true;
}

// After any refusal the list still holds mine.mp3. taken.mp3 still holds its "x", so it was not
// replaced. mine.mp3 still exists and the window is enabled again.
void tst_playList_Form::renameRefusals()
{
    QFETCH(QString, typed);
    QFETCH(bool, box);
    touchFile(dir("q/mine.mp3"));
    touchFile(dir("q/taken.mp3"));
    form()->add_Entry(dir("q/mine.mp3"));
    form()->playList_Item->setListIndex(0);
    form()->Alter_Click();
    auto *dialog = forms::get<listControl_Form>();
    dialog->jieGuo->setText(typed);
    dialog->OK_Click();
    QCOMPARE(m_boxes.size(), box ? 1 : 0);
    QCOMPARE(paths(), QStringList{dir("q/mine.mp3")});
    QCOMPARE(readAll(dir("q/taken.mp3")), QByteArray("x"));
    QVERIFY(QFile::exists(dir("q/mine.mp3")));
    QVERIFY(form()->isEnabled());
}

void tst_playList_Form::buttonsRunTheirActions()
{
    // The window is shown so that real clicks reach the buttons. Each fade timer must stop within
    // stateWait.
    form()->setVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(form(), stateWait));
    // Idle buttons stop their fade clock once the fade to the normal face is done.
    for (dqButton *b : {form()->addDir, form()->addFile, form()->delIndx, form()->delAll, form()->Search, form()->Alter})
        QTRY_VERIFY2_WITH_TIMEOUT(!b->TimerPaint->isActive(), qPrintable(b->objectName()), stateWait);
    touchFile(dir("a/晴天.mp3"));
    m_dialogAnswers = {dir("a/晴天.mp3")};
    // A left click on the add button asks one dialog and adds the file. A click on the clear
    // button empties the list.
    QTest::mouseClick(form()->addFile, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(m_dialogs.first().title, addFile_Title);
    QCOMPARE(paths(), QStringList{dir("a/晴天.mp3")});
    QTest::mouseClick(form()->delAll, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(form()->List1->ListCount(), 0);
    // A right click is no click.
    m_dialogAnswers = {dir("a/晴天.mp3")};
    // The queued answer stays unused, since the dialog count must still be 1.
    QTest::mouseClick(form()->addFile, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(m_dialogs.size(), 1);
    form()->setVisible(false);
}

void tst_playList_Form::busySwitchNests()
{
    // Two calls with false need two calls with true: after the first true the list is still
    // disabled and addFile and afresh_Load stay hidden.
    form()->controlEnabled(false);
    form()->controlEnabled(false);
    form()->controlEnabled(true);
    QVERIFY(!form()->playList_Item->isEnabled());
    QVERIFY(form()->addFile->isHidden());
    QVERIFY(form()->afresh_Load->isHidden());
    form()->controlEnabled(true);
    QVERIFY(form()->playList_Item->isEnabled());
    QVERIFY(!form()->addFile->isHidden());
    QVERIFY(!form()->afresh_Load->isHidden());
    // An extra True does not make later calls unbalanced.
    form()->controlEnabled(true);
    form()->controlEnabled(false);
    QVERIFY(!form()->playList_Item->isEnabled());
    form()->controlEnabled(true);

    // Insert rows are clamped to the list.
    form()->add_Entry(QStringLiteral("/z/b.mp3"), 99);
    form()->add_Entry(QStringLiteral("/z/a.mp3"), -5);
    form()->add_Entry(QStringLiteral("/z/0.mp3"), 0);
    QCOMPARE(paths(), (QStringList{"/z/0.mp3", "/z/b.mp3", "/z/a.mp3"}));
}

void tst_playList_Form::closeImageHides()
{
    form()->show();
    QVERIFY(QTest::qWaitForWindowExposed(form(), stateWait));
    // The click must hide the window; QTRY polls for up to stateWait.
    QTest::mouseClick(form()->close, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form()->isVisible(), stateWait);
}

void tst_playList_Form::renameRefusalsSpeakTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("listMoved");
    QTest::addColumn<QString>("said");
    // Languages 0 to 3 are Chinese, English, French and Japanese. The relative paths in the
    // expected texts are swapped for full ones in the test body.
    const QString taken = QStringLiteral("q/taken.mp3");
    const QString mine = QStringLiteral("q/mine.mp3");
    QTest::newRow("Chinese, bad name") << 0 << QStringLiteral("a|b") << false << QStringLiteral("文件名无效：a|b");
    QTest::newRow("Chinese, taken") << 0 << QStringLiteral("taken") << false << QStringLiteral("已存在同名文件：") + taken;
    QTest::newRow("Chinese, list moved") << 0 << QStringLiteral("new") << true
                                         << QStringLiteral("列表已改变，该曲目不在原来的位置，未改名：") + mine;
    QTest::newRow("English, bad name") << 1 << QStringLiteral("a|b") << false << QStringLiteral("The file name is not valid: a|b");
    QTest::newRow("English, taken") << 1 << QStringLiteral("taken") << false << QStringLiteral("A file of that name already exists: ") + taken;
    QTest::newRow("English, list moved")
        << 1 << QStringLiteral("new") << true
        << QStringLiteral("The list has changed and the track is no longer where it was; not renamed: ") + mine;
    QTest::newRow("French, bad name") << 2 << QStringLiteral("a|b") << false << QStringLiteral("Le nom de fichier n'est pas valide : a|b");
    QTest::newRow("French, taken") << 2 << QStringLiteral("taken") << false << QStringLiteral("Un fichier portant ce nom existe déjà : ") + taken;
    QTest::newRow("French, list moved")
        << 2 << QStringLiteral("new") << true
        << QStringLiteral("La liste a changé et la piste n'est plus à sa place ; elle n'a pas été renommée : ") + mine;
    QTest::newRow("Japanese, bad name") << 3 << QStringLiteral("a|b") << false << QStringLiteral("ファイル名が無効です：a|b");
    QTest::newRow("Japanese, taken") << 3 << QStringLiteral("taken") << false << QStringLiteral("同じ名前のファイルが既に存在します：") + taken;
    QTest::newRow("Japanese, list moved")
        << 3 << QStringLiteral("new") << true
        << QStringLiteral("リストが変更され、曲が元の位置にないため、名前を変更しませんでした：") + mine;
}

void tst_playList_Form::renameRefusalsSpeakTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, typed);
    QFETCH(bool, listMoved);
    QFETCH(QString, said);
    touchFile(dir("q/mine.mp3"));
    touchFile(dir("q/taken.mp3"));
    form()->add_Entry(dir("q/mine.mp3"));
    // The guard restores the language and re-applies the texts on any return, a failing QCOMPARE
    // included, so later tests see the language they started with.
    const int saved = now_Language;
    const auto restore = qScopeGuard([saved] {
        now_Language = saved;
        language_Set_playList_Form();
    });
    // A code the pass does not know leaves the texts as they were.
    now_Language = 7;
    language_Set_playList_Form();
    now_Language = language;
    language_Set_playList_Form();
    form()->playList_Item->setListIndex(0);
    form()->Alter_Click();
    auto *dialog = forms::get<listControl_Form>();
    // taken.mp3 is inserted at row 0 while the dialog is open, so mine.mp3 moves to row 1 and the
    // rename must be refused.
    if (listMoved)
        form()->add_Entry(dir("q/taken.mp3"), 0);
    dialog->jieGuo->setText(typed);
    dialog->OK_Click();
    said.replace(QStringLiteral("q/taken.mp3"), dir("q/taken.mp3"));
    said.replace(QStringLiteral("q/mine.mp3"), dir("q/mine.mp3"));
    // Exactly one box is expected, in the chosen language; mine.mp3 must still exist.
    QCOMPARE(m_boxes, QStringList{said});
    QVERIFY(QFile::exists(dir("q/mine.mp3")));
}

void tst_playList_Form::closeFromOutsideIsTheWindowsOwnClose()
{
    touchFile(dir("c/kept.mp3"));
    form()->add_Entry(dir("c/kept.mp3"));
    playList_Form *before = form();
    before->show();
    QVERIFY(QTest::qWaitForWindowExposed(before, stateWait));
    // A plain close is refused (it returns false) but hides the window. After deferred deletes are
    // run, the same object is still the one registered, and its entries are kept.
    QVERIFY(!before->QWidget::close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(forms::existing<playList_Form>(), before);
    QVERIFY(!before->isVisible());
    QCOMPARE(paths(), QStringList{dir("c/kept.mp3")});

    // The rename dialog closed from outside is its Cancel.
    before->playList_Item->setListIndex(0);
    before->Alter_Click();
    auto *dialog = forms::get<listControl_Form>();
    QVERIFY(dialog->isVisible());
    QVERIFY(!before->isEnabled());
    // Closing the dialog the same way acts as Cancel: it hides the dialog but keeps the object,
    // re-enables the playlist window, and leaves the file and boxes untouched.
    QVERIFY(!dialog->QWidget::close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(forms::existing<listControl_Form>(), dialog);
    QVERIFY(!dialog->isVisible());
    QVERIFY(before->isEnabled());
    QVERIFY(QFile::exists(dir("c/kept.mp3")));
    QVERIFY(m_boxes.isEmpty());
}

// The entries belong to the engine: a playlist window made after the list
// was filled shows it and leaves it whole.
void tst_playList_Form::windowMadeAfterTheListShowsIt()
{
    // The window is unloaded first, so the entries are added to the engine's list while no window
    // exists.
    QVERIFY(forms::unload(form()));
    QVERIFY(!forms::isLoaded<playList_Form>());
    playListEntries &entries = playListEntries::instance();
    // Index -1 appends, so "one" comes before "two".
    entries.insert(-1, QStringLiteral("one"), dir("a/one.mp3"));
    entries.insert(-1, QStringLiteral("two"), dir("a/two.mp3"));

    // Making the window must show both entries without adding them again: the engine's count stays
    // 2.
    playList_Form *made = form();
    QCOMPARE(entries.count(), 2);
    QCOMPARE(paths(), (QStringList{dir("a/one.mp3"), dir("a/two.mp3")}));
    QCOMPARE(made->playList_Item->List(1), QStringLiteral("two"));

    // The engine names the playing entry by its path.
    made->show_Playing_Item(dir("a/two.mp3"), 1);
    QCOMPARE(selectedRows(), QStringList{QStringLiteral("two")});
}

// Each test function is run with init before it and cleanup after it.
QTEST_MAIN(tst_playList_Form)
#include "tst_playList_Form.moc"
