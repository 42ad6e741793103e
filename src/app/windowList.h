#pragma once
#include <QStringList>

// The windows of the program and the passes that go over all of them. A
// window joins the passes by its one row in windowList.cpp.

// Skins every window in the fixed order of the skin pass: a window with a
// skin procedure runs it, the others are touched, which creates them hidden
// and runs their Load. Run once at start-up.
void skin_Set_All();

// The shared texts, then every window's text procedure in the fixed order of
// the language pass; then the track-information lines of the current file
// and, while the desktop-lyrics label is hidden, its no-lyrics message.
void language_Set_All();

namespace windowList {
// Registers language_Set_All as the settings store's language pass, and
// attaches the mini window and the pop-up menus to the window utilities,
// each unless one is there already (tests may put their own).
void install();
// The windows whose text procedures the language pass runs, in its order.
QStringList languagePassWindows();
} // namespace windowList
