/*
 * Sets the main window's texts from the text table's "Main" rows, and does nothing for a language
 * code outside 0-3.
 */
#include "appearance/language_Set_Main.h"

#include "appearance/language_Set_Table.h"
#include "core/publciParameter.h"
#include "playback/Main.h"

void language_Set_Main()
{
    const int code = now_Language;
    if (!textTable::isLanguage(code))
        return;
    Main *m = forms::get<Main>();
    textTable::apply(m, QStringLiteral("Main"), code);
}
