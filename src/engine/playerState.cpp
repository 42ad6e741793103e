#include "engine/playerState.h"

#include "core/uiBeat.h"
#include "engine/player.h"

playerState &playerState::instance()
{
    static playerState *state = new playerState;
    return *state;
}

QString playerState::lyricLine() const
{
    return m_lyricSource ? m_lyricSource() : QString();
}

void playerState::refresh()
{
    const qint64 length = get_Length();
    Mode mode = Stopped;
    double position = 0;
    QString time = QStringLiteral("00:00:00 - 00:00:00");
    if (length > 0) {
        const int device = device_Play_State();
        mode = device == 3 ? Playing : device == 2 ? Paused : Stopped;
        position = player::positionMs();
        time = get_Position_Text() + QStringLiteral(" - ") + get_Length_Text();
    }
    if (mode == m_mode && length == m_lengthMs && position == m_positionMs && time == m_timeText
        && nowPlay_Title == m_title)
        return;
    m_mode = mode;
    m_lengthMs = length;
    m_positionMs = position;
    m_timeText = time;
    m_title = nowPlay_Title;
    emit changed();
}

void playerState::poll()
{
    const quint64 moment = beatTick::moment();
    // A beat that came while this poll's end-of-track action pumped messages
    // has polled the new track already: the interrupted beat's later ticks
    // must not poll again.
    if (moment != 0 && moment <= m_polledMoment)
        return;
    if (moment != 0)
        m_polledMoment = moment;
    check_Play_State();
    refresh();
}

void playerState::closed()
{
    const QString zero = QStringLiteral("00:00:00 - 00:00:00");
    if (m_mode == Stopped && m_lengthMs == 0 && m_timeText == zero && m_title == nowPlay_Title)
        return;
    m_mode = Stopped;
    m_lengthMs = 0;
    m_positionMs = 0;
    m_timeText = zero;
    m_title = nowPlay_Title;
    emit changed();
}

void playerState::setVolume(double level)
{
    level = qBound(0.0, level, 1000.0);
    if (level == m_volume)
        return;
    m_volume = level;
    emit volumeChanged(level);
}

void playerState::setChannel(int audioSource)
{
    if (audioSource < 0 || audioSource > 2 || audioSource == m_channel)
        return;
    m_channel = audioSource;
    emit channelChanged(audioSource);
}

void playerState::setLyricSource(std::function<QString()> source)
{
    m_lyricSource = std::move(source);
}
