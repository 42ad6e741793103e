/*
 * Sets three string members of the lyrics window from a built-in table, picking each text by
 * now_Language; a code outside 0-3 leaves them as they are.
 */
#include "appearance/language_Set_lrcForm.h"

#include "core/publciParameter.h"
#include "lyrics/lrcForm.h"

namespace {

struct LrcFormText {
    // A pointer to a QString member of lrcForm, so one loop can write every row into the form
    // through ->*.
    QString lrcForm::*member;
    const char16_t *text[4]; // Chinese, English, French, Japanese
};

const LrcFormText lrcFormTexts[] = {
    {&lrcForm::lrc_LrcShow,
     {u"该曲目无对应的LRC格式歌词文件。", u"No track corresponding to lyrics!", u"Pas de piste correspondant à lyrics!",
      u"いいえトラック歌詞に対応！"}},
    {&lrcForm::lrc_SpeedStr, {u"Music...", u"Music...", u"Music...", u"Music..."}},
    {&lrcForm::lrc_Tmp_Str,
     {u"歌词加载中，请稍后...", u"Load lyrics, please later ...", u"Paroles de charge, s'il vous plaît plus tard ...",
      u"負荷歌詞、保存してください..."}},
};

} // namespace

void language_Set_lrcForm()
{
    const int language = now_Language;
    if (language < 0 || language > 3)
        return;
    lrcForm *form = forms::get<lrcForm>();
    for (const LrcFormText &row : lrcFormTexts)
        form->*row.member = QString::fromUtf16(row.text[language]);
}
