// Adding to the playlist: one file from the open dialog, or a folder's media
// files (optionally with every subfolder, breadth first).
#include "playlist/playList_Form.h"

#include "core/fileShell.h"
#include "core/myCommondialog.h"
#include "core/publciParameter.h"
#include "engine/playListEntries.h"
#include "engine/player.h"
#include "platform/message_box.h"
#include "playlist/saveOrOpenFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

Q_DECLARE_LOGGING_CATEGORY(lcPlaylist)

void playList_Form::addFile_Click()
{
    controlEnabled(false);
    QPointer<playList_Form> guard(this);
    QString failure;
    try {
        const QString path = file_Dialog(this, 1, addFile_Title, QString(), media_Filter, QString(), QString());
        if (!guard)
            return;
        if (!path.isEmpty()) {
            const QString songName = get_Song_Name(path);
            if (playListEntries::instance().holdsPath(path)) {
                if (!songName.isEmpty())
                    select_Title(songName);
            } else if (!songName.isEmpty() && !holdsLineBreak(path)) {
                add_Entry(songName, path, -1);
            } else {
                msgbox::show(addFile_Error, msgbox::Critical, error_Title, this);
            }
        }
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    if (!guard)
        return;
    if (!failure.isEmpty())
        showFailure(failure);
    save_PlayList();
    reset_Alter_Search_Vars();
    controlEnabled(true);
    bringToFront();
}

// The chosen folder and, breadth first, every folder below it. A folder is
// visited once by its canonical path, so symlink loops end.
QStringList playList_Form::scanFolders(const QString &folder)
{
    QStringList queue{folder};
    QSet<QString> visited{QFileInfo(folder).canonicalFilePath()};
    int found = 0;
    QPointer<playList_Form> guard(this);
    for (qsizetype i = 0; i < queue.size(); ++i) {
        try {
            const QDir dir(queue.at(i));
            const QStringList subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
            for (const QString &name : subs) {
                doEvents();
                if (!guard)
                    return queue;
                if (holdsLineBreak(name))
                    continue;
                const QString sub = queue.at(i) + name + u'/';
                const QString canonical = QFileInfo(sub).canonicalFilePath();
                if (canonical.isEmpty() || visited.contains(canonical))
                    continue;
                visited.insert(canonical);
                ++found;
                show_Wait(QStringLiteral("Add Files Loading..."),
                          QStringLiteral("Folders：") + QString::number(found) + QStringLiteral("\r\n") + sub);
                queue << sub;
            }
        } catch (const std::exception &e) {
            qCWarning(lcPlaylist) << "folder scan:" << queue.at(i) << e.what();
        }
    }
    return queue;
}

// Appends the media files directly in `folder` (plain files, hidden ones
// left out, in the order the file system gives them). A file already listed
// adds nothing: `alreadyListed` gets its title instead. Events are let
// through before each file; the loop ends when the window goes away.
void playList_Form::addFolderFiles(const QString &folder,
                                   const std::function<void(const QString &title)> &alreadyListed)
{
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Unsorted);
    QPointer<playList_Form> guard(this);
    for (const QString &name : files) {
        doEvents();
        if (!guard)
            return;
        // File names are taken as they are: blanks are part of a name.
        const QString path = folder + name;
        waitAdd_Show->setCaption(path);
        waitAdd_Title->setCaption(loadList_Wait);
        if (!is_Media_File(path) || holdsLineBreak(path))
            continue;
        if (playListEntries::instance().holdsPath(path)) {
            if (const QString title = get_Song_Name(path); !title.isEmpty())
                alreadyListed(title);
            continue;
        }
        // A name that is not valid UTF-8 comes back changed and names no file.
        if (!QFileInfo::exists(path))
            continue;
        add_Entry(path, -1);
    }
}

void playList_Form::addDir_Click()
{
    controlEnabled(false);
    QPointer<playList_Form> guard(this);
    QString failure;
    try {
        const QString folder = browse_Folder(this, selectFolder_Title);
        if (!guard)
            return;
        if (!folder.isEmpty()) {
            for (int i = 0; i < playList_Item->ListCount(); ++i)
                playList_Item->setSelected(i, false);
            doEvents();
            if (!guard)
                return;
            QStringList queue{folder};
            const QString question = QStringLiteral("包含子文件夹吗？如果子文件夹过多将需要过多的时间哦！\r\n\r\n警告：不支持停止哦！！");
            const bool withSubfolders = msgbox::show(question, msgbox::YesNo, saveOrOpenFile::programTitle(), this) == msgbox::Yes;
            if (!guard)
                return;
            if (withSubfolders) {
                show_Wait(QStringLiteral("Add Files Loading..."), QString());
                queue = scanFolders(folder);
                if (!guard)
                    return;
            }
            show_Wait(loadList_Wait, QString());
            QHash<QString, int> namesakes;
            for (const QString &f : queue) {
                try {
                    // A listed file's namesakes are selected at the end:
                    // title -> the entry count when it was met, so only
                    // entries that existed then are selected.
                    addFolderFiles(f, [&](const QString &title) { namesakes[title] = playListEntries::instance().count(); });
                } catch (const std::exception &e) {
                    if (!withSubfolders)
                        throw;
                    qCWarning(lcPlaylist) << "adding folder:" << f << e.what();
                }
                if (!guard)
                    return;
            }
            if (!namesakes.isEmpty())
                for (int i = 0; i < playList_Item->ListCount(); ++i) {
                    const auto it = namesakes.constFind(playList_Item->List(i));
                    if (it != namesakes.constEnd() && i < it.value())
                        playList_Item->setSelected(i, true);
                }
        }
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    if (!guard)
        return;
    hide_Wait();
    if (!failure.isEmpty())
        showFailure(failure);
    save_PlayList();
    reset_Alter_Search_Vars();
    controlEnabled(true);
}
