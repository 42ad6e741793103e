#pragma once
#include <QStringList>

// The windows of the program and the passes that go over all of them. A
// window joins the passes by its one row in windowList.cpp.

// Windows come to life when they are first touched, not all at start-up.
// Skins every window that exists, in the fixed order of the skin pass; from
// then on a window is skinned as it is created. Run at start-up.
void skin_Set_All();

// The shared texts, then the text procedure of every window that exists, in
// the fixed order of the language pass (the desktop strip's no-lyrics message
// with its window); then the track-information lines of the current file.
// From then on a window takes the texts as it is created.
void language_Set_All();

namespace windowList {
// Has windows dressed as they come to life (once the passes have run),
// registers language_Set_All as the settings store's language pass, and
// attaches the mini window and the pop-up menus to the window utilities,
// each unless one is there already (tests may put their own).
void install();
// The windows whose text procedures the language pass runs, in its order.
QStringList languagePassWindows();
} // namespace windowList
