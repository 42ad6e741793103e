#pragma once

// Lyrics fonts. With fromSaved True the stored font record (lrcFont_Record)
// is taken first; the font and fore colour then go to the lyric labels: the
// desktop strip's (which is then placed and shown), or the main window's.
void desktopLrc_Font_Set(bool fromSaved);
void otherLrc_Font_Set(bool fromSaved);
