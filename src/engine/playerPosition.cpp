// The engine's small, frequent operations: length and position, their time
// texts, seek, volume and channel.
#include "engine/player.h"

#include "engine/playerEvents.h"
#include "engine/playerState.h"
#include "formats/timeTexts.h"
#include "platform/mci/mci.h"
#include "platform/numbers.h"

#include <cmath>

namespace {

// The last texts built, split as the builders keep them.
QString length_Hour_Text, length_Minute_Text, length_Second_Text;
QString position_Hour_Text, position_Minute_Text, position_Second_Text;
QString position_Mmss_Text;

double statusNumber(const char *item)
{
    QString reply;
    mci::sendString(QStringLiteral("status NOWMUSIC ") + QLatin1String(item), &reply, 80);
    return num::val(reply);
}

} // namespace

namespace player {

double volumeBarLevel()
{
    const WindowAnswers &windows = windowAnswers();
    return windows.volumeBarLevel ? windows.volumeBarLevel() : 1000.0;
}

double positionMs()
{
    return statusNumber("position");
}

} // namespace player

qint64 get_Length()
{
    return num::roundHalfEven(statusNumber("length"));
}

QString get_Length_Text()
{
    player::splitTime(statusNumber("length"), length_Hour_Text, length_Minute_Text, length_Second_Text);
    return length_Hour_Text + QLatin1Char(':') + length_Minute_Text + QLatin1Char(':') + length_Second_Text;
}

QString get_Position_Text()
{
    player::splitTime(statusNumber("position"), position_Hour_Text, position_Minute_Text, position_Second_Text);
    return position_Hour_Text + QLatin1Char(':') + position_Minute_Text + QLatin1Char(':') + position_Second_Text;
}

QString get_Position_Mmss()
{
    position_Mmss_Text = player::mmssKey(statusNumber("position"));
    return position_Mmss_Text;
}

QString get_Lrc_Time_Tag()
{
    return player::lrcTimeTag(statusNumber("position"));
}

bool seek_Music(qint64 ms)
{
    if (mci::sendString(QStringLiteral("seek NOWMUSIC to ") + QString::number(ms)) != 0)
        return false;
    playerState::instance().refresh();
    play_Music();
    return true;
}

bool seek_Music_To_End()
{
    // A playing track plays on from its end and so ends by itself; a play
    // sent after the seek could come once the device has ended, and a play
    // of an ended track starts it again. A paused or stopped one is played
    // from there, which ends it at once.
    const bool playing = device_Play_State() == 3;
    if (mci::sendString(QStringLiteral("seek NOWMUSIC to ") + QString::number(get_Length())) != 0)
        return false;
    playerState::instance().refresh();
    if (!playing)
        play_Music();
    return true;
}

bool set_Volume(int level)
{
    return mci::sendString(QStringLiteral("setaudio NOWMUSIC volume to ") + QString::number(level)) == 0;
}

bool set_Audio_Source(int audio_Source)
{
    static const char *const words[] = {"stereo", "left", "right"};
    const QString word = audio_Source >= 0 && audio_Source <= 2 ? QLatin1String(words[audio_Source]) : QString();
    if (mci::sendString(QStringLiteral("setaudio  NOWMUSIC source to ") + word) != 0)
        return false;
    playerState::instance().setChannel(audio_Source);
    return true;
}
