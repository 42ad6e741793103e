// The song window's three downloads, the download panel and add-and-play.
#include "online/search_Song_Internet_Form.h"

#include "controls/dqButton.h"
#include "controls/dqProgress.h"
#include "core/fileShell.h"
#include "core/folderSet.h"
#include "core/myCommondialog.h"
#include "core/publciParameter.h"
#include "core/saveFailure.h"
#include "onlinecore/dqWininetDown.h"
#include "onlinecore/song_Internet_Search.h"
#include "playback/Main.h"
#include "engine/playListEntries.h"
#include "engine/player.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "playlist/ListBox.h"
#include "playlist/playList_Form.h"
#include "playlist/saveOrOpenFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

// This category carries the warning logged when the playlist file could not be rewritten.
Q_LOGGING_CATEGORY(lcSongDownload, "dq.online.songdownload")

void search_Song_Internet_Form::save_Click()
{
    download(Action::Cache);
}

void search_Song_Internet_Form::anotherSave_Click()
{
    download(Action::Dialog);
}

void search_Song_Internet_Form::search_Song_List_DblClick()
{
    download(Action::Play);
}

// All three buttons end here; action decides the target and whether the song is played afterwards.
// DownloadToFile blocks with the controls disabled, and m_busy turns away any click that arrives
// meanwhile.
void search_Song_Internet_Form::download(Action action)
{
    if (m_busy || !wd)
        return;
    const int row = search_Song_List->ListIndex();
    // Only the two buttons complain about a missing selection; a double-click without a row
    // returns silently below.
    if (action != Action::Play && row < 0) {
        msgbox::show(QStringLiteral("未选择指定下载链接！"), msgbox::Critical | msgbox::OkOnly, error_Title, this);
        return;
    }
    // A double-click with no row, or a row without its hidden data, has nothing to fetch.
    if (row < 0 || row >= List1->ListCount() || row >= List2->ListCount())
        return;
    setTitle(kSongSearchTitle + QStringLiteral(" - 正在下载..."));
    // The title is painted now, before the blocking download call below.
    title->repaint();
    const QString address = List1->List(row);
    const QString name = song_search::download_Name(List2->List(row), address);

    QString target;
    if (action == Action::Dialog) {
        // The filter pairs a label with a pattern, and the two are separated by a NUL character.
        const QString chosen = file_Dialog(this, 0, QStringLiteral("选择要保存曲目的地址 - ") + saveOrOpenFile::programTitle(),
                                           song_search::save_Proposal(name),
                                           QStringLiteral("所有文件（*.*）") + QChar(0) + QStringLiteral("*.*"), QString(),
                                           QString());
        if (chosen.isEmpty()) {
            setTitle(kSongSearchTitle);
            return;
        }
        // For a chosen path, the folder that must be writable is the one containing the chosen
        // file.
        if (!check_Folder_Write(get_File_Folder(chosen))) {
            setTitle(kSongSearchTitle + QStringLiteral(" - 歌曲缓存目录无法创建文件！"));
            return;
        }
        target = chosen;
    } else {
        if (!check_Folder_Write(playCacheSave_Folder)) {
            setTitle(kSongSearchTitle + QStringLiteral(" - 歌曲缓存目录无法创建文件！"));
            return;
        }
        target = playCacheSave_Folder + u'/' + name;
        // The name comes from the service: it must name a playable file
        // directly inside the cache folder and nothing else.
        const QString folder = QDir(playCacheSave_Folder).canonicalPath();
        // canonicalPath is empty for a folder that does not exist, so a missing cache folder is
        // refused. Comparing canonical folders also catches a name that leads elsewhere; for
        // example, "../x.mp3" resolves to the cache folder's parent.
        if (!check_File_Name(name) || !song_search::is_Acceptable_Cache_Name(name) || folder.isEmpty()
            || QDir(QFileInfo(target).absolutePath()).canonicalPath() != folder) {
            setTitle(kSongSearchTitle + QStringLiteral(" - 保存的文件名不正确！"));
            return;
        }
    }
    // Told now, before the song is fetched: the move into place would fail.
    if (!paths::nameFits(target)) {
        setTitle(kSongSearchTitle + QStringLiteral(" - ") + saveFailure::nameTooLongText());
        return;
    }

    if (QFileInfo::exists(target)) {
        const int answer = msgbox::show(
            QStringLiteral("该曲目文件已存在，是否覆盖？如果指定文件是当前播放的文件，将停止当前播放的曲目！"), msgbox::YesNo,
            saveOrOpenFile::programTitle(), this);
        if (answer != msgbox::Yes) {
            setTitle(kSongSearchTitle);
            return;
        }
        // The song playing from this file is closed before its file is replaced.
        if (target == nowPlay_File)
            close_Music(0);
    }

    // The QPointer guards the code after the blocking download against the window having been
    // destroyed during it.
    QPointer<search_Song_Internet_Form> self(this);
    set_Download_Controls(false);
    DownFileBox->show();
    DownFileBox->repaint();
    wd->setURL(address);
    wd->setFileName(target);
    downInfo[0]->setCaption(QStringLiteral("文件名：") + name);
    downInfo[1]->setCaption(QStringLiteral("存放到：") + wd->FileName());
    downInfo[2]->setCaption(QStringLiteral("来  源：") + wd->URL());

    // The object writes a temporary file and replaces the target only with a
    // whole body, so a stop or a failure leaves the target as it was.
    const bool ok = wd->DownloadToFile(QStringLiteral("music"));
    if (!self)
        return;
    if (ok) {
        // Only a double-click plays the song. addSong_And_Play can show a message box while the
        // window goes away, so self is checked again afterwards.
        if (action == Action::Play)
            addSong_And_Play(target);
        if (!self)
            return;
        setTitle(kSongSearchTitle + QStringLiteral(" - 下载成功！"));
    } else if (wd->LastError() == 5) {
        // The user's file that took the name meanwhile stays.
        setTitle(kSongSearchTitle + QStringLiteral(" - ") + dqWininetDown::error_Text(5));
    } else if (wd->LastError() == 11) {
        setTitle(kSongSearchTitle + QStringLiteral(" - 磁盘空间不足，曲目未能保存！"));
    } else {
        setTitle(kSongSearchTitle + QStringLiteral(" - 无法下载改曲目，请选择其他链接！"));
    }
    // Every outcome of the transfer restores the idle controls and hides the panel.
    set_Download_Controls(true);
    DownFileBox->hide();
}

void search_Song_Internet_Form::downFileStop_Click()
{
    if (wd)
        wd->bStop();
}

// The song is selected if the playlist already has it; otherwise it is appended, and then it is
// played. current_Play_Index takes the same form in both branches: list_Find_Index + 1, or the
// count after the append, which is 8 when appending to 7 entries.
void search_Song_Internet_Form::addSong_And_Play(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString name = get_Song_Name(path);
    playList_Form *list = forms::get<playList_Form>();
    if (search_In_List(path)) {
        if (!name.isEmpty()) {
            list->select_Title(name);
            // Next and Previous step from the song that plays.
            current_Play_Index = list_Find_Index + 1;
        }
    } else if (!name.isEmpty()) {
        list->add_Entry(name, path, -1);
        current_Play_Index = playListEntries::instance().count();
    }
    if (check_Play_State() == 3)
        close_Music(0);
    if (!name.isEmpty()) {
        open_Music(path);
        play_Music();
    } else {
        msgbox::show(addFile_Error, msgbox::Critical | msgbox::OkOnly, error_Title, this);
    }
    if (get_Length() == 0)
        forms::get<Main>()->stop_Sub();
    // A playlist that cannot be written is only logged, and the song keeps playing.
    if (!save_PlayList())
        qCWarning(lcSongDownload) << "the playlist file was not rewritten";
}

// Fills the bar and the last two info rows from the object's size, done and speed figures;
// song_search formats them.
void search_Song_Internet_Form::wd_Progress(double dbFileSize, double dbFinished, double dbSpeed)
{
    dqProgress1->setValue(song_search::progress_Percent(dbFileSize, dbFinished));
    downInfo[3]->setCaption(song_search::progress_Text(dbFileSize, dbFinished));
    downInfo[4]->setCaption(song_search::speed_Text(dbSpeed));
}

// All five info rows are cleared at the end, whether or not the download succeeded.
void search_Song_Internet_Form::wd_DownloadEnd(bool)
{
    for (Label *l : downInfo)
        l->setCaption(QString());
}

void search_Song_Internet_Form::wd_Status(int lStatus)
{
    // Status and error events only change the title; the result itself is read from
    // DownloadToFile's return value.
    setTitle(kSongSearchTitle + QStringLiteral(" - ") + dqWininetDown::status_Text(lStatus));
}

void search_Song_Internet_Form::wd_Error(int lErrorCode)
{
    setTitle(kSongSearchTitle + QStringLiteral(" - ") + dqWininetDown::error_Text(lErrorCode));
}
