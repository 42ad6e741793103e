#include "appearance/language_Set_another_PlayInfo_Form.h"

#include "core/publciParameter.h"
#include "playback/another_PlayInfo_Form.h"

void language_Set_another_PlayInfo_Form()
{
    static const char16_t *const closeTip[4] = {u"退出(Esc)", u"Exit(ESC)", u"Exit(ESC)", u"終了(ESC)"};
    static const char16_t *const title[4] = {u"曲目其他信息", u"Track additional information",
                                             u"Suivi des informations supplémentaires", u"トラックの追加情報"};
    const int language = now_Language;
    if (language < 0 || language > 3)
        return;
    another_PlayInfo_Form *form = forms::get<another_PlayInfo_Form>();
    form->close->setToolTipText(QString::fromUtf16(closeTip[language]));
    form->title->setCaption(QString::fromUtf16(title[language]));
}
