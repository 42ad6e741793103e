#pragma once

class QWidget;

// Lyrics fonts. Each font's working copy is a preview box of the settings
// dialog; the labels are only ever dressed from that box. With fromSaved True
// the stored font record (lrcFont_Record) goes onto the box first (its back
// colour is kept in the record, never applied).
// desktopLrc_Font_Set: the desktop strip's line takes the desktop preview's
// font and colour, and the strip is placed anew (a new size, a new height).
void desktopLrc_Font_Set(bool fromSaved);
// otherLrc_Font_Set: the main window's and the track information's lyric
// lines take the other preview's font and colour; the track information's
// line also its back colour. Nothing moves.
void otherLrc_Font_Set(bool fromSaved);

// The record filled from a preview box: its font, its charset kept beside
// it, its fore and back colours.
void fill_Lrc_Font_Record(const QWidget *preview, int charset);
