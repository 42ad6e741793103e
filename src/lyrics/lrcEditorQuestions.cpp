/*
 * Builds the texts of the questions the lyrics editor asks before unsaved edits could be lost, in
 * the language `now_Language` selects. Each public function joins three parts: `unsaved()`, which
 * gives the track name and the unsaved notice; `yesSaves()`, which gives the Yes line; and its own
 * answer lines for No and, where the question has one, Cancel. The two helpers are shared, so Yes
 * means the same in every question.
 */
#include "lyrics/lrcEditorQuestions.h"

#include "core/publciParameter.h"

namespace lrcEditorQuestions {

namespace {

// The first lines of every question: which track's lyrics are unsaved.
QString unsaved(const QString &trackName)
{
    // The values 1, 2 and 3 select the three translated texts. Any other value, including 0, falls
    // to the default text. `arg` puts `trackName` in place of `%1` as it stands.
    switch (now_Language) {
    case 1: return QStringLiteral("Track: %1\r\nThe lyrics in the lyrics editor were changed and are not saved.").arg(trackName);
    case 2: return QStringLiteral("Piste : %1\r\nLes paroles de l'éditeur de paroles ont été modifiées et ne sont pas enregistrées.").arg(trackName);
    case 3: return QStringLiteral("曲：%1\r\n歌詞エディターの歌詞は変更されていますが、保存されていません。").arg(trackName);
    default: return QStringLiteral("曲目：%1\r\n编辑区的歌词已修改，尚未保存。").arg(trackName);
    }
}

// Only the Yes line is returned, with no line end, so a caller can extend it (for example ", then
// exit") before starting its next line.
QString yesSaves()
{
    switch (now_Language) {
    case 1: return QStringLiteral("Yes: save them to this track's lyrics file");
    case 2: return QStringLiteral("Oui : les enregistrer dans le fichier de paroles de cette piste");
    case 3: return QStringLiteral("はい：この曲の歌詞ファイルに保存します");
    default: return QStringLiteral("【Y】：保存到该曲目的歌词文件");
    }
}

} // namespace

QString trackChanged(const QString &trackName)
{
    switch (now_Language) {
    case 1:
        // The notice goes on along the same line: a leading space in English and French, none in
        // Japanese and Chinese. There is no Cancel line, so this question offers only Yes and No.
        return unsaved(trackName) + QStringLiteral(" Another track is playing now.\r\n\r\n") + yesSaves()
            + QStringLiteral("\r\nNo: don't save; keep them in the editor (Save still saves them for this track)");
    case 2:
        return unsaved(trackName) + QStringLiteral(" Une autre piste est en cours de lecture.\r\n\r\n") + yesSaves()
            + QStringLiteral("\r\nNon : ne pas enregistrer ; les garder dans l'éditeur (Enregistrer les enregistre "
                             "toujours pour cette piste)");
    case 3:
        return unsaved(trackName) + QStringLiteral("現在は別の曲を再生しています。\r\n\r\n") + yesSaves()
            + QStringLiteral("\r\nいいえ：保存せず、エディターに残します（保存すると引き続きこの曲の歌詞として保存されます）");
    default:
        return unsaved(trackName) + QStringLiteral("现在播放的是另一首曲目。\r\n\r\n") + yesSaves()
            + QStringLiteral("\r\n【N】：不保存，保留在编辑区（保存时仍存为该曲目的歌词）");
    }
}

QString replacing(const QString &trackName)
{
    switch (now_Language) {
    case 1:
        // Unlike `trackChanged`, this adds a blank line after the notice, extends the Yes line
        // with what follows the save, and ends with a Cancel line. That makes it a three-answer
        // question.
        return unsaved(trackName) + QStringLiteral("\r\n\r\n") + yesSaves()
            + QStringLiteral(", then load the new lyrics\r\nNo: don't save; drop the changes and load the new lyrics"
                             "\r\nCancel: keep the changes in the editor");
    case 2:
        return unsaved(trackName) + QStringLiteral("\r\n\r\n") + yesSaves()
            + QStringLiteral(", puis charger les nouvelles paroles\r\nNon : ne pas enregistrer ; abandonner les "
                             "modifications et charger les nouvelles paroles\r\nAnnuler : garder les modifications "
                             "dans l'éditeur");
    case 3:
        return unsaved(trackName) + QStringLiteral("\r\n\r\n") + yesSaves()
            + QStringLiteral("、それから新しい歌詞を読み込みます\r\nいいえ：保存せず、変更を破棄して新しい歌詞を読み込みます"
                             "\r\nキャンセル：変更をエディターに残します");
    default:
        return unsaved(trackName) + QStringLiteral("\r\n\r\n") + yesSaves()
            + QStringLiteral("，再加载新的歌词\r\n【N】：不保存，放弃这些修改并加载新的歌词\r\n【取消】：保留编辑区的修改");
    }
}

QString ending(const QString &trackName)
{
    switch (now_Language) {
    case 1:
        // Same layout as `replacing`: Yes saves and then exits, No exits without saving, Cancel
        // keeps the program running.
        return unsaved(trackName) + QStringLiteral("\r\n\r\n") + yesSaves()
            + QStringLiteral(", then exit\r\nNo: don't save; exit\r\nCancel: don't exit");
    case 2:
        return unsaved(trackName) + QStringLiteral("\r\n\r\n") + yesSaves()
            + QStringLiteral(", puis quitter\r\nNon : ne pas enregistrer ; quitter\r\nAnnuler : ne pas quitter");
    case 3:
        return unsaved(trackName) + QStringLiteral("\r\n\r\n") + yesSaves()
            + QStringLiteral("、それから終了します\r\nいいえ：保存せずに終了します\r\nキャンセル：終了しません");
    default:
        return unsaved(trackName) + QStringLiteral("\r\n\r\n") + yesSaves()
            + QStringLiteral("，然后退出\r\n【N】：不保存，退出\r\n【取消】：不退出");
    }
}

} // namespace lrcEditorQuestions
