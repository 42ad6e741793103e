/*
 * Works out the player's folders, lets the user's stored choices override the defaults, and
 * creates them. fix_Play_Folders fills the globals from system locations and then from the stored
 * settings. create_Play_Set makes the folders and writes the version, so it has to run after it.
 * defaultFolder builds on default_Folder, so before fix_Play_Folders it yields only "/Lyrics" and
 * the like.
 */
#include "core/folderSet.h"

#include "core/Form.h"
#include "core/fileShell.h"
#include "core/setControl.h"
#include "core/publciParameter.h"
#include "platform/registry.h"
#include "platform/safe_file.h"
#include "platform/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString default_Folder;
QString lrcSave_Folder;
QString playCacheSave_Folder;
QString playListSave_Folder;
QString appData_Folder;
QString delFilesLog_Folder;

namespace {

const QString programFolder = QStringLiteral("/DQ SoftWare/青禾乐匣");

QString versionText()
{
    // A version already known at run time wins; otherwise the compiled numbers give
    // "major.minor.revision".
    if (!program_Vesion.isEmpty())
        return program_Vesion;
    return QStringLiteral("%1.%2.%3").arg(DQ_VERSION_MAJOR).arg(DQ_VERSION_MINOR).arg(DQ_VERSION_REVISION);
}

void showInDialog(int box, const QString &folder)
{
    // The shadow copy keeps the folder even while no dialog has attached its setter.
    setControl::shadow().pathBox[box] = folder;
    if (setControl::links().setPathBoxText)
        setControl::links().setPathBoxText(box, folder);
}

} // namespace

namespace folderSet {

QString defaultFolder(int which)
{
    static const char16_t *const names[] = {u"/Lyrics", u"/List", u"/Cache"};
    // An index outside 0 to 2 gives the base folder itself.
    if (which < 0 || which > 2)
        return default_Folder;
    return default_Folder + QString::fromUtf16(names[which]);
}

QString acceptStoredFolder(const QString &stored, const QString &fallback)
{
    QString folder = stored;
    // Only one separator is stripped. "/data/Lyrics//" keeps one trailing "/", while "/" becomes
    // empty and falls back.
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        folder.chop(1);
    // A relative folder would follow the working directory of whoever started us.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return fallback;
    return folder;
}

QString settingsSetAside_Text(int language, const QString &keptFile)
{
    // 1 is English, 2 French, 3 Japanese; any other value, negatives included, gives Chinese.
    switch (language) {
    case 1:
        return QStringLiteral("The settings file could not be read, so the default settings are used. "
                              "The unreadable file has been kept as:\r\n%1").arg(keptFile);
    case 2:
        return QStringLiteral("Le fichier des réglages est illisible : les réglages par défaut sont utilisés. "
                              "Le fichier illisible a été conservé sous :\r\n%1").arg(keptFile);
    case 3:
        return QStringLiteral("設定ファイルを読み込めなかったため、既定の設定を使用します。"
                              "読み込めなかったファイルは次の名前で保存されています：\r\n%1").arg(keptFile);
    default:
        return QStringLiteral("设置文件无法读取，已使用默认设置。无法读取的文件已保留为：\r\n%1").arg(keptFile);
    }
}

} // namespace folderSet

void remove_Stale_Saves()
{
    // Temporaries of a write that a crash or a kill cut off, wherever they lie.
    safe_file::removePendingTemporaries();
    // Our own folders may also hold those of earlier versions. The lyrics,
    // list and cache folders the user chose are the user's: nothing in them
    // is touched but what the records name.
    const QString settingsFolder = QFileInfo(registry::filePath()).absolutePath();
    for (const QString &folder : {settingsFolder, folderSet::defaultFolder(0), folderSet::defaultFolder(1),
                                  folderSet::defaultFolder(2), delFilesLog_Folder, shell::privateTempFolder()})
        safe_file::removeStaleTemporaries(folder);
}

void init_Play_Set()
{
    fix_Play_Folders();
    create_Play_Set();
}

void fix_Play_Folders()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Example: with no data location, a home of "/home/u" puts default_Folder under
    // "/home/u/.local/share".
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    default_Folder = data + programFolder;
    // The record folder lies under default_Folder, so this line has to follow the one above.
    safe_file::setPendingRecordFolder(default_Folder + QStringLiteral("/.unfinishedWrites"));
    lrcSave_Folder = folderSet::defaultFolder(0);
    playListSave_Folder = folderSet::defaultFolder(1);
    playCacheSave_Folder = folderSet::defaultFolder(2);
    QString documents = get_Special_Folder(5);
    // get_Special_Folder always ends in "/". Chopping it keeps appData_Folder and
    // delFilesLog_Folder free of a trailing separator.
    documents.chop(1);
    appData_Folder = documents + programFolder;
    delFilesLog_Folder = appData_Folder + QStringLiteral("/DelFilesLog");
    // Replaces the three defaults just set with the stored values where those are usable; the
    // defaults stay as the fallback.
    load_Folder_Set();
}

void create_Play_Set()
{
    create_Set_Folder();
    write_Version_Set(versionText());
}

void load_Folder_Set()
{
    lrcSave_Folder = folderSet::acceptStoredFolder(get_LrcSaveFolder(), folderSet::defaultFolder(0));
    showInDialog(0, lrcSave_Folder);
    playListSave_Folder = folderSet::acceptStoredFolder(get_PlayListSaveFolder(), folderSet::defaultFolder(1));
    showInDialog(1, playListSave_Folder);
    playCacheSave_Folder = folderSet::acceptStoredFolder(get_PlayCacheSaveFolder(), folderSet::defaultFolder(2));
    showInDialog(2, playCacheSave_Folder);
}

void create_Set_Folder()
{
    // The pointers read the globals at call time. make_Folder_Cmd creates missing parents, so
    // nesting does not depend on this order.
    for (const QString *folder : {&default_Folder, &lrcSave_Folder, &playCacheSave_Folder, &playListSave_Folder,
                                  &appData_Folder, &delFilesLog_Folder})
        make_Folder_Cmd(*folder);
}
