// Changing entries of the playlist: removing (from the list or from disk
// with the deletion log), renaming an entry's file and copying files to a folder.
#include "playlist/playList_Form.h"

#include "core/fileShell.h"
#include "core/folderSet.h"
#include "core/myCommondialog.h"
#include "core/publciParameter.h"
#include "core/windowHold.h"
#include "playback/Main.h"
#include "engine/playListEntries.h"
#include "engine/player.h"
#include "platform/charset.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "playlist/listControl_Form.h"
#include "playlist/saveOrOpenFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlaylist)

namespace {

// The deletion log's file inside delFilesLog_Folder; each disk delete writes it with only that
// run's text, starting from deletionLogHead.
QString deletionLogPath()
{
    return paths::join(delFilesLog_Folder, QStringLiteral("delFile.log"));
}

// The log's heading, with CRLF line ends: the program title, a rule of 66 dashes, "DelFiles
// List:", the local short date with a 24-hour time, a second rule and a blank line.
QString deletionLogHead()
{
    const QString rule(66, u'-');
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = QLocale::system().toString(now.date(), QLocale::ShortFormat) + u' '
        + now.time().toString(QStringLiteral("HH:mm:ss"));
    return saveOrOpenFile::programTitle() + QStringLiteral("\r\n") + rule + QStringLiteral("\r\nDelFiles List:\r\n")
        + stamp + QStringLiteral("\r\n") + rule + QStringLiteral("\r\n\r\n");
}

} // namespace

// Rows come out ascending because the loop runs from 0 upward. Each row keeps the path it held at
// this moment, so rowOf can later tell whether the list moved under it.
QList<playList_Form::MarkedEntry> playList_Form::markedEntries(bool all) const
{
    const playListEntries &entries = playListEntries::instance();
    QList<MarkedEntry> marked;
    for (int i = 0; i < entries.count(); ++i)
        if (all || playList_Item->Selected(i))
            marked.append({i, entries.path(i)});
    return marked;
}

// Example: rows 2 and 5 are marked and row 2 has gone (shift 1), so row 5's entry is expected at
// 4. If row 4 still holds its path, the answer is 4. Otherwise it is the first row with that path,
// or -1 once the file has left the list.
int playList_Form::rowOf(const MarkedEntry &entry, int shift) const
{
    const playListEntries &entries = playListEntries::instance();
    const int expected = entry.row - shift;
    if (expected >= 0 && expected < entries.count() && entries.path(expected) == entry.path)
        return expected;
    return entries.indexOfPath(entry.path);
}

void playList_Form::delOne(int style, bool selectedAll)
{
    const bool fromDisk = style == 1;
    // The entries are those marked when the user asked: while the question
    // waits, the player moves on and selects the next track, and that is not
    // the file the user meant to delete.
    const QList<MarkedEntry> marked = markedEntries(selectedAll);
    QString question = QStringLiteral("是否决定该操作？");
    if (fromDisk)
        question += QStringLiteral("\r\n\r\n从硬盘删除 %1 个文件（移到回收站）。").arg(marked.size());
    // Any answer but Yes returns before the busy state or the wait panel, leaving everything as it
    // was.
    if (msgbox::show(question, msgbox::YesNo, saveOrOpenFile::programTitle(), this) != msgbox::Yes)
        return;
    QPointer<playList_Form> guard(this);
    // The busy state keeps the list still while entries are taken off.
    controlEnabled(false);
    show_Wait(QString(), QString());
    if (fromDisk) {
        // The device is closed before any file is removed. The guard check after it allows for the
        // window going away while the engine runs.
        close_Music(0);
        if (!guard)
            return;
    }
    // With nothing marked, the panel and the busy state are undone and no log is written.
    if (marked.isEmpty()) {
        hide_Wait();
        controlEnabled(true);
        return;
    }
    QString log = deletionLogHead();
    int removed = 0;
    for (const MarkedEntry &entry : marked) {
        doEvents();
        if (!guard)
            return;
        // An entry whose file has left the list since is skipped.
        const int index = rowOf(entry, removed);
        if (index < 0)
            continue;
        // The shift grows only when the entry turned up at or above its expected row. Example:
        // rows 2 and 5 are marked; removing row 2 makes removed 1, so row 5's entry is looked for
        // at row 4.
        if (index <= entry.row - removed)
            ++removed;
        const QString path = playListEntries::instance().path(index);
        if (!fromDisk) {
            show_Wait(QStringLiteral("Delete (to delete from the list),Please wait..."), path);
            waitAdd->repaint();
        } else {
            show_Wait(QStringLiteral("Form the Hard-Drive removeing,Please wait..."), path);
            waitAdd->repaint();
            // A failed deletion still takes the entry off the list; the log records it with
            // delFile_Error_Text.
            if (del_File(path))
                log += QStringLiteral("【Successful】：\r\n");
            else
                log += QStringLiteral("【Unsuccessful】： ---->") + delFile_Error_Text + QStringLiteral("\r\n");
            log += QStringLiteral("    ") + path + QStringLiteral("\r\n");
        }
        remove_Entry(index);
        // The list file is saved after every removal, so it already matches the list if the window
        // goes away in the next pump.
        save_PlayList();
    }
    hide_Wait();
    controlEnabled(true);
    if (fromDisk) {
        // The folder is created first. The log opens in the shell only if the file exists after
        // writing; a failed write is only logged.
        QDir().mkpath(delFilesLog_Folder);
        const QString logPath = deletionLogPath();
        QString error;
        if (!saveOrOpenFile::writeFileAtomically(logPath, charset::encodeUtf8(log), &error))
            qCWarning(lcPlaylist) << "deletion log not written:" << error;
        if (file_Exists(logPath))
            shell::openLocal(logPath);
    }
}

void playList_Form::Alter_Click()
{
    const playListEntries &entries = playListEntries::instance();
    const int i = playList_Item->ListIndex();
    if (i < 0 || i >= entries.count())
        return;
    const QString d = entries.title(i);
    const QString p = entries.path(i);
    const qsizetype dot = d.indexOf(u'.');
    m_alterPath = p;
    m_alterRow = i;
    // Example: title "3.My Song" gives "My Song" after the dot and "3." before it. A title without
    // a dot keeps all of it after and nothing before. The after-dot text is cut to 100 characters.
    m_alterAfterDot = (dot < 0 ? d : d.mid(dot + 1)).left(100);
    m_alterBeforeDot = dot < 0 ? QString() : d.left(dot + 1);
    const qsizetype slash = p.lastIndexOf(u'/');
    // Example: "/music/a b.mp3" gives folder "/music/" and extension ".mp3". A path without "/"
    // gives an empty folder and the whole path as the file name.
    m_alterFolder = p.left(slash + 1);
    const QString fileName = p.mid(slash + 1);
    const qsizetype extDot = fileName.lastIndexOf(u'.');
    m_alterExt = extDot < 0 ? QString() : fileName.mid(extDot);

    listControl_Jieguo.clear();
    listControl_Form *dialog = forms::get<listControl_Form>();
    windowHold::hold(dialog, {this, forms::existing<Main>()});
    dialog->title->setCaption(alterName_Title);
    dialog->showText->setCaption(alterName_Prompt);
    dialog->jieGuo->setText(m_alterAfterDot.trimmed());
    dialog->cotorl = 2;
    dialog->showDialog();
}

void playList_Form::alter_Jieguo()
{
    m_alterName = listControl_Jieguo;
    // An empty dialog result renames nothing and shows nothing.
    if (m_alterName.isEmpty())
        return;
    // The entry renamed is the one the dialog was opened for. The dialog is
    // not modal: when the list changed under it, that entry is not there any
    // more, and a guess could rename another file.
    const playListEntries &entries = playListEntries::instance();
    int index = m_alterRow;
    // A rename goes ahead only while the recorded row still holds the recorded path. Any other
    // case, including a list emptied meanwhile, is refused with the path shown.
    if (m_alterPath.isEmpty() || index < 0 || index >= entries.count() || entries.path(index) != m_alterPath) {
        msgbox::show(alterName_Moved + m_alterPath, msgbox::Critical, error_Title, this);
        return;
    }
    const QString name = m_alterName.trimmed();
    // Example: "/music/" + "New" + ".mp3" gives "/music/New.mp3". The typed name is trimmed, so
    // surrounding blanks never reach the file name.
    const QString newPath = m_alterFolder.trimmed() + name + m_alterExt.trimmed();
    QString failure;
    if (!check_File_Name(name))
        failure = alterName_Invalid + m_alterName;
    else if (newPath != m_alterPath && QFileInfo::exists(newPath))
        failure = alterName_Exists + newPath;
    if (failure.isEmpty()) {
        // The play state is read before the device closes; only if it matched is the renamed file
        // reopened and played.
        const bool wasPlaying = check_Play_State() == 3;
        close_Music(0);
        QFile file(m_alterPath);
        if (newPath != m_alterPath && !file.rename(newPath)) {
            failure = file.errorString();
        } else {
            // The list may have moved while the engine pumped messages.
            if (entries.path(index) != m_alterPath)
                index = entries.indexOfPath(m_alterPath);
            if (index >= 0)
                playListEntries::instance().setEntry(index, m_alterBeforeDot.trimmed() + name, newPath);
            save_PlayList();
            if (wasPlaying && index >= 0) {
                playList_Item->setListIndex(index);
                if (open_Music(newPath))
                    play_Music();
            }
        }
    }
    if (!failure.isEmpty())
        msgbox::show(failure, msgbox::Critical, error_Title, this);
}

void playList_Form::to_Folder()
{
    if (playListEntries::instance().count() == 0)
        return;
    // Without a selection, nothing becomes busy and an error is shown; an empty list returns
    // silently.
    if (playList_Item->SelCount() == 0) {
        msgbox::show(selectFile_Error, msgbox::Critical, error_Title, this);
        return;
    }
    // The files are those marked now: the folder picker waits for the user
    // while the player may move the selection on.
    const QList<MarkedEntry> marked = markedEntries(false);
    QPointer<playList_Form> guard(this);
    controlEnabled(false);
    Main *main = forms::existing<Main>();
    // The main window's locate button is also switched off while copying. It is looked up again
    // afterwards, because Main may have gone meanwhile.
    if (main && main->song_GoTo_List)
        main->song_GoTo_List->setEnabled(false);
    show_Wait(QStringLiteral("CopyFile Loading..."), QString());
    QString failure;
    try {
        const QString target = browse_Folder(this, selectFolder_Title);
        if (!guard)
            return;
        if (!target.isEmpty()) {
            for (const MarkedEntry &entry : marked) {
                // Only entries whose file is still in the list are copied, using the path taken
                // when they were marked.
                if (rowOf(entry, 0) < 0)
                    continue;
                const QString &path = entry.path;
                show_Wait(QStringLiteral("CopyFile To：") + target, QStringLiteral("From：") + path);
                waitAdd->repaint();
                file_Copy(path, target);
                if (!guard)
                    return;
            }
        }
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    // The busy state, the locate button and the wait panel are restored before any failure is
    // shown.
    reset_Alter_Search_Vars();
    if ((main = forms::existing<Main>()) && main->song_GoTo_List)
        main->song_GoTo_List->setEnabled(true);
    controlEnabled(true);
    bringToFront();
    hide_Wait();
    if (!failure.isEmpty())
        showFailure(failure);
}
