#include "playlist/saveOrOpenFile.h"

#include "core/folderSet.h"
#include "core/publciParameter.h"
#include "core/saveFailure.h"
#include "playback/Main.h"
#include "engine/playListEntries.h"
#include "engine/player.h"
#include "platform/charset.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/safe_file.h"
#include "platform/shell.h"
#include "playlist/playList_Form.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>


Q_LOGGING_CATEGORY(lcPlaylistFile, "dq.playlist.file")

QString delFile_Error_Text;

namespace saveOrOpenFile {

QString playListPath()
{
    return paths::join(playListSave_Folder, QStringLiteral("dqPlayList.m3u"));
}

QString restartFlagPath()
{
    return paths::join(shell::specialFolder(51), QStringLiteral("RestartDqPlayer.tmp"));
}

QString programTitle()
{
    if (Main *m = forms::existing<Main>())
        if (m->title && !m->title->caption().isEmpty())
            return m->title->caption();
    return QStringLiteral("青禾乐匣");
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    return safe_file::writeFile(path, bytes, error);
}

} // namespace saveOrOpenFile

using namespace saveOrOpenFile;

bool save_PlayList()
{
    playList_Form *form = forms::get<playList_Form>();
    const QString notSaved = saveFailure::playListText(QDir::toNativeSeparators(playListPath()));
    if (!form->list_Loaded && QFileInfo::exists(playListPath())) {
        // The file holds what the list does not show: writing would lose it,
        // and not writing loses the change. The user hears of it once, as of
        // any other list that cannot be saved.
        qCWarning(lcPlaylistFile) << "playlist not saved: the list was not loaded from" << playListPath();
        saveFailure::report(playListPath(), false, notSaved);
        return false;
    }
    QString error;
    const bool saved = writeFileAtomically(playListPath(), formatPlayList(playListEntries::instance().paths()), &error);
    saveFailure::report(playListPath(), saved, notSaved);
    if (!saved) {
        qCWarning(lcPlaylistFile) << "playlist not saved:" << playListPath() << error;
        return false;
    }
    form->list_Loaded = true; // the file now holds this list
    return true;
}

bool load_PlayList()
{
    playList_Form::doEvents();
    const QString path = playListPath();
    if (!QFileInfo::exists(path)) {
        // No file: nothing of the user's to lose; the list starts empty.
        forms::get<playList_Form>()->list_Loaded = true;
        return false;
    }
    if (!file_Exists(path)) {
        forms::get<playList_Form>()->list_Loaded = false;
        return false;
    }
    // The whole file is read before the lists are touched: a file that cannot
    // be read must not leave an empty list that the next save writes over it.
    QFile f(path);
    QByteArray bytes;
    bool ok = f.open(QIODevice::ReadOnly);
    if (ok) {
        bytes = f.readAll();
        ok = f.error() == QFileDevice::NoError;
    }
    if (!ok) {
        qCWarning(lcPlaylistFile) << "playlist not readable:" << path << f.errorString();
        forms::get<playList_Form>()->list_Loaded = false;
        msgbox::show(path + QStringLiteral("\r\n") + f.errorString(), msgbox::Critical, error_Title);
        return false;
    }
    const std::vector<PlayListLine> lines = parsePlayList(bytes);

    // A reload started from the menu while this one pumps messages takes
    // over: this one stops adding and leaves the list to it.
    static int generation = 0;
    const int mine = ++generation;
    playList_Form *form = forms::get<playList_Form>();
    form->list_Loaded = false;
    form->clear_Entries();
    form->controlEnabled(false);
    form->show_Wait(loadList_Wait, QString());
    QPointer<playList_Form> guard(form);
    for (const PlayListLine &line : lines) {
        playList_Form::doEvents();
        if (!guard)
            return true;
        if (generation != mine)
            break;
        form->waitAdd_Show->setCaption(line.line);
        form->waitAdd_Title->setCaption(loadList_Wait);
        // A pump may have added the same path meanwhile.
        if (!playListEntries::instance().holdsPath(line.path))
            form->add_Entry(get_Song_Name(line.line), line.path, -1);
    }
    if (generation == mine) {
        form->hide_Wait();
        form->list_Loaded = true;
    }
    form->controlEnabled(true);
    return true;
}

bool del_File(const QString &path)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isAbsolute()) {
        delFile_Error_Text = QStringLiteral("Not an absolute path");
        return false;
    }
    if (!fi.exists() && !fi.isSymLink()) {
        delFile_Error_Text = QStringLiteral("File not found");
        return false;
    }
    if (fi.isDir() || (!fi.isFile() && !fi.isSymLink())) {
        delFile_Error_Text = QStringLiteral("Not a regular file");
        return false;
    }
    // A read-only file is refused, whatever the folder's permissions would allow.
    if (!(QFile::permissions(path) & QFileDevice::WriteOwner)) {
        delFile_Error_Text = QStringLiteral("Access is denied (the file is read-only)");
        return false;
    }
    // The home trash must be there first: where it cannot be made, the
    // toolkit falls back to a "trash" below the current folder.
    const QString homeTrash = paths::join(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                          QStringLiteral("Trash"));
    if (!QFileInfo(homeTrash).isDir()
        && !(QDir().mkpath(homeTrash)
             && QFile::setPermissions(homeTrash, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))) {
        delFile_Error_Text = QStringLiteral("No trash can take the file: ") + homeTrash + QStringLiteral(" is not a folder");
        qCWarning(lcPlaylistFile) << "not moved to the trash, kept:" << path << delFile_Error_Text;
        return false;
    }
    QFile f(path);
    if (f.moveToTrash())
        return true;
    // The user was promised the trash: where no trash takes the file it
    // stays where it is, never deleted for good.
    delFile_Error_Text = f.errorString();
    if (delFile_Error_Text.isEmpty() || delFile_Error_Text == QLatin1String("Unknown error"))
        delFile_Error_Text = QStringLiteral("No trash can take the file");
    else
        delFile_Error_Text = QStringLiteral("No trash can take the file: ") + delFile_Error_Text;
    qCWarning(lcPlaylistFile) << "not moved to the trash, kept:" << path << delFile_Error_Text;
    return false;
}

bool set_Restart_Flag(bool flag)
{
    const QString marker = restartFlagPath();
    if (flag) {
        QString error;
        if (!writeFileAtomically(marker, charset::encodeUtf8(programTitle()), &error)) {
            qCWarning(lcPlaylistFile) << "restart marker not written:" << error;
            return false;
        }
        return true;
    }
    if (QFileInfo(marker).isDir())
        return QDir().rmdir(marker);
    return QFile::remove(marker);
}

bool check_File_Name(const QString &name)
{
    if (name.isEmpty() || name.size() > 222 || name.trimmed().isEmpty())
        return false;
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name)
        // Control characters too: a name with a line break cannot live in the
        // one-path-per-line playlist file.
        if (refused.contains(c) || c.unicode() < 0x20)
            return false;
    return true;
}
