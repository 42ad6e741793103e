/*
 * Reads now_Language once and, when it is 0-3, applies the text table's another_PlayInfo_Form rows
 * to that window.
 */
#include "appearance/language_Set_another_PlayInfo_Form.h"

#include "appearance/language_Set_Table.h"
#include "core/publciParameter.h"
#include "playback/another_PlayInfo_Form.h"

void language_Set_another_PlayInfo_Form()
{
    const int code = now_Language;
    if (!textTable::isLanguage(code))
        return;
    another_PlayInfo_Form *form = forms::get<another_PlayInfo_Form>();
    textTable::apply(form, QStringLiteral("another_PlayInfo_Form"), code);
}
