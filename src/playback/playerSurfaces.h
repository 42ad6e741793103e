#pragma once

// The engine's calls that measure or place a player window: the seek bars
// of the main (window_Index 0), mini (1) and video (2) windows, and the
// video picture inside the video window.

// Width in twips of the played part of that window's seek bar. With a
// positive position and no length there is no width: `ok` turns false and
// the caller keeps the fill as it is.
int get_Progress_Width(int window_Index, bool *ok = nullptr);
// The same for the position and length the windows show (engine/playerState.h),
// but an open track at position 0 shows no played part.
int shown_Progress_Width(int window_Index, bool *ok = nullptr);
// Seeks to the point X twips along that window's seek bar.
void set_Progress(int window_Index, float X);
// Puts the video picture at x y w h (the window's pixels) inside the video
// window and shows it; a window smaller than its default size, or a device
// that refuses, unloads the window (False).
bool put_Video_Window(int x, int y, int w, int h);
