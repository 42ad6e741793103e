#pragma once

// The main window's texts (caption, title, welcome text and tooltips) in the
// current language `now_Language`; any code outside 0-3 sets nothing.
void language_Set_Main();
