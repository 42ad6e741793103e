#pragma once

// The tag window's title and close tooltip in the current language
// `now_Language`; any code outside 0-3 sets nothing.
void language_Set_another_PlayInfo_Form();
