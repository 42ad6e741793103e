/*
 * Tells the user once about a file that failed to save, and supplies the failure texts in the
 * interface language. report keeps a set of the file keys already told: a failure adds the key and
 * shows a critical message box, and a later success removes it so that the next failure is told
 * again. The texts pick their wording from now_Language.
 */
#include "core/saveFailure.h"

#include "core/publciParameter.h"
#include "platform/message_box.h"

#include <QSet>

namespace saveFailure {

namespace {

// A function-local static, so the set exists from its first use and is shared by every call of
// report.
QSet<QString> &told()
{
    static QSet<QString> files;
    return files;
}

} // namespace

void report(const QString &file, bool saved, const QString &text)
{
    // A good save re-arms the warning: once a full disk has been cleared, a new failure raises a
    // box again.
    if (saved) {
        told().remove(file);
        return;
    }
    if (told().contains(file))
        return;
    told().insert(file);
    msgbox::show(text, msgbox::Critical, error_Title);
}

QString settingsText()
{
    // 1, 2 and 3 choose English, French and Japanese. Any other value, 0 included, gives Chinese.
    switch (now_Language) {
    case 1: return QStringLiteral("The settings could not be saved: the settings file cannot be written.");
    case 2: return QStringLiteral("Les paramètres n'ont pas pu être enregistrés : le fichier des paramètres est protégé en écriture.");
    case 3: return QStringLiteral("設定を保存できませんでした。設定ファイルに書き込めません。");
    default: return QStringLiteral("设置未能保存：无法写入设置文件。");
    }
}

QString playListText(const QString &file)
{
    switch (now_Language) {
    case 1:
        return QStringLiteral("The playlist could not be saved (is the disk full or write-protected?). "
                              "Changes to the list will be lost when the player is restarted.\r\n\r\n%1").arg(file);
    case 2:
        return QStringLiteral("La liste de lecture n'a pas pu être enregistrée (disque plein ou protégé en écriture ?). "
                              "Les modifications de la liste seront perdues au prochain démarrage.\r\n\r\n%1").arg(file);
    case 3:
        return QStringLiteral("プレイリストを保存できませんでした（ディスクがいっぱいか、書き込み禁止です）。"
                              "リストの変更は次回の起動時に失われます。\r\n\r\n%1").arg(file);
    default:
        return QStringLiteral("播放列表未能保存（磁盘已满或没有写入权限？），重新启动后列表的改动将会丢失！\r\n\r\n%1").arg(file);
    }
}

QString nameTooLongText()
{
    switch (now_Language) {
    case 1: return QStringLiteral("The file name is too long to be saved!");
    case 2: return QStringLiteral("Le nom du fichier est trop long pour être enregistré !");
    case 3: return QStringLiteral("ファイル名が長すぎるため保存できません！");
    default: return QStringLiteral("文件名过长，无法保存！");
    }
}

} // namespace saveFailure
