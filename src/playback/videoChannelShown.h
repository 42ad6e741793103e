#pragma once

// The channel icon the video window's control bar shows (0 stereo, 1 left,
// 2 right). The bar mirrors the channel applied at each start and every
// channel click, but the video window is made only when a video opens: the
// choice waits here and a window takes it when it is made. A new video
// window starts at stereo until the start applies the channel, so dropping
// the window (a track closed, a fresh window for the next video) sets this
// back to stereo whether or not a window was there.
namespace videoChannelShown {

int current();
// Records the channel and puts it on the video window when there is one.
void show(int audioSource);
// The video window went or is about to be made afresh.
void windowDropped();

} // namespace videoChannelShown
