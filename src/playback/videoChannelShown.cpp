/*
 * Keeps the channel last shown in a file-scope value and passes it to the video window only when
 * that window already exists.
 */
#include "playback/videoChannelShown.h"

#include "core/Form.h"
#include "playback/VideoScreen_Form.h"

namespace {
int shown = 0;
} // namespace

namespace videoChannelShown {

int current()
{
    return shown;
}

void show(int audioSource)
{
    shown = audioSource;
    if (VideoScreen_Form *video = forms::existing<VideoScreen_Form>())
        video->showChannel(audioSource);
}

void windowDropped()
{
    shown = 0;
}

} // namespace videoChannelShown
