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
    // The images carry their names from the skin; the two labels do not.
    textTable::nameControls({{m->title, "title"}, {m->playInfo_Show, "playInfo_Show"}});
    textTable::apply(m, QStringLiteral("Main"), code);
}
