#pragma once
#include <QtGlobal>

// The built-in skin applied to every window.

// The pass over every window (skin_Set_All) is the application's: it runs
// the procedures below in the order of its window list.

// The main window's skin: progress fill inside its bar, the centred displays,
// the window buttons right to left from the close button, the three channel
// icons on one place and the hand cursor on every clickable control.
void skin_Set_Main();

// The Left of every standard title label.
qint16 title_Left();
// The Top that centres a label of that height (twips) on the 300-twip title
// band that begins at 50; ties go to the even neighbour.
qint16 title_Top(const qint16 &labelHeight);
