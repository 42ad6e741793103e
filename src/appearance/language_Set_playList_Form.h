#pragma once

// The playlist window's texts in the current language `now_Language`: its
// title, close and reload tooltips and button captions from the text table,
// and the rename refusals shown when a new file name cannot be used. Any
// code outside 0-3 sets nothing.
void language_Set_playList_Form();
