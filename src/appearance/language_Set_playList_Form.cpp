/*
 * Gives the playlist window its texts for now_Language. First come three rename messages, held as
 * QString members and taken from a built-in table through member pointers; then come the window's
 * rows of the text table. A code outside 0-3 sets neither.
 */
#include "appearance/language_Set_playList_Form.h"

#include "appearance/language_Set_Table.h"

#include "core/publciParameter.h"
#include "playlist/playList_Form.h"

namespace {

struct PlayListText {
    QString playList_Form::*member;
    const char16_t *text[4]; // Chinese, English, French, Japanese
};

// Each row pairs a member with its text in the four languages, indexed by the same code that
// selects the text table's column.
const PlayListText playListTexts[] = {
    {&playList_Form::alterName_Invalid,
     {u"文件名无效：", u"The file name is not valid: ", u"Le nom de fichier n'est pas valide : ",
      u"ファイル名が無効です："}},
    {&playList_Form::alterName_Exists,
     {u"已存在同名文件：", u"A file of that name already exists: ", u"Un fichier portant ce nom existe déjà : ",
      u"同じ名前のファイルが既に存在します："}},
    {&playList_Form::alterName_Moved,
     {u"列表已改变，该曲目不在原来的位置，未改名：",
      u"The list has changed and the track is no longer where it was; not renamed: ",
      u"La liste a changé et la piste n'est plus à sa place ; elle n'a pas été renommée : ",
      u"リストが変更され、曲が元の位置にないため、名前を変更しませんでした："}},
};

} // namespace

void language_Set_playList_Form()
{
    const int language = now_Language;
    if (language < 0 || language > 3)
        return;
    playList_Form *form = forms::get<playList_Form>();
    // The rename messages are the window's own texts, set even when a
    // control is missing.
    for (const PlayListText &row : playListTexts)
        form->*row.member = QString::fromUtf16(row.text[language]);
    textTable::apply(form, QStringLiteral("playList_Form"), language);
}
