#pragma once
#include <QString>

// The keyboard shortcuts of the main window and the playlist: one dispatcher
// that their key-release handlers call with the virtual-key code, the
// modifier mask (1 Shift, 2 Ctrl, 4 Alt) and the name of their window
// ("Main" or "playList_Form", compared without regard to letter case).
// Function keys act with any modifiers held; keys that match no row are
// ignored.
void shortcut_Key_Down(int KeyCode, int Shift, const QString &formName);
