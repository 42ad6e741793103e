#include "engine/playerState.h"

#include "core/uiBeat.h"
#include "engine/player.h"

#include <QLoggingCategory>
#include <QScopeGuard>

#include <exception>

Q_LOGGING_CATEGORY(lcState, "dq.engine.state")

playerState &playerState::instance()
{
    static playerState *state = [] {
        auto *made = new playerState;
        // Called from the beat's timer: a failure is logged there, as a
        // window's tick logs its own, and the next beat polls again.
        beatTick::setPoll([made] {
            try {
                made->poll();
            } catch (const std::exception &e) {
                qCWarning(lcState) << "poll failed:" << e.what();
            }
        });
        return made;
    }();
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
    // The end-of-track action pumps messages (the next track's fade-in), and
    // a beat that comes meanwhile polls again. Until the action is done the
    // device may still read as stopped at the end, or the next track as not
    // yet playing: that beat only reads the device, so the list moves once.
    if (m_polling) {
        refresh();
        return;
    }
    m_polling = true;
    const auto done = qScopeGuard([this] { m_polling = false; });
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
