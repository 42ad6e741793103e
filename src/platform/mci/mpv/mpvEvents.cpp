// mpv's news, drained on the GUI thread, turned into the device's state:
// the load's progress, the observed properties through one table, seeks
// landing, and the end of the track.
#include "platform/mci/mpv/mpvDevice.h"

#include "platform/mci/mpv/mpvMap.h"

#include <QEventLoop>

#include <mpv/client.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace mci {

const MpvDevice::Observed MpvDevice::kObserved[5] = {
    {"time-pos", MPV_FORMAT_DOUBLE, &MpvDevice::onTimePos},
    {"duration", MPV_FORMAT_DOUBLE, &MpvDevice::onDuration},
    {"eof-reached", MPV_FORMAT_FLAG, &MpvDevice::onEofReached},
    {"pause", MPV_FORMAT_FLAG, &MpvDevice::onPause},
    {"current-ao", MPV_FORMAT_STRING, &MpvDevice::onCurrentAo},
};

void MpvDevice::wakeup(void *self)
{
    auto *device = static_cast<MpvDevice *>(self);
    if (device->m_drainQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(device, [device] {
        device->m_drainQueued = false;
        device->drainEvents();
    }, Qt::QueuedConnection);
}

void MpvDevice::drainEvents()
{
    while (m_mpv) {
        const mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
    judgeLeap();
}

void MpvDevice::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        if (static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id == m_entryId)
            m_started = true;
        break;
    case MPV_EVENT_FILE_LOADED:
        if (m_started && m_load == Load::Waiting) {
            m_load = Load::Loaded;
            if (m_loadLoop)
                m_loadLoop->quit();
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (end->playlist_entry_id != m_entryId)
            break;      // a file this player played before
        if (m_load == Load::Waiting) {
            qCDebug(lcMpv) << "refused:" << mpv_error_string(end->error);
            m_load = Load::Refused;
            if (m_loadLoop)
                m_loadLoop->quit();
        } else if (m_run == Run::Playing) {
            // With keep-open a file only ends like this when it fails mid-way.
            finishTrack();
        }
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto &property = *static_cast<const mpv_event_property *>(event.data);
        // Until our file has begun, the file news is of the one before.
        if (m_started || strcmp(property.name, "current-ao") == 0)
            onProperty(property);
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata == kTagLoad && m_load == Load::Waiting) {
            const mpv_node &result = static_cast<const mpv_event_command *>(event.data)->result;
            const mpv_node *id = event.error >= 0 ? mpv_map::mapValue(result, "playlist_entry_id") : nullptr;
            if (id && id->format == MPV_FORMAT_INT64) {
                m_entryId = id->u.int64;
            } else {
                qCDebug(lcMpv) << "refused:" << mpv_error_string(event.error);
                m_load = Load::Refused;
                if (m_loadLoop)
                    m_loadLoop->quit();
            }
        }
        if (event.reply_userdata == m_seekTag && m_seekPending) {
            m_seekIssued = true;
            if (event.error < 0)
                m_seekPending = false;
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (m_seekPending && m_seekIssued) {
            // How far short of the length a seek may land and still be at
            // its end: the length is rounded to the millisecond.
            constexpr double endSlackMs = 1;
            m_seekPending = false;
            anchorAt(double(m_seekTarget));
            m_anchorReadLate = true;
            m_landedAtEnd = double(m_seekTarget) + endSlackMs >= m_duration * 1000.0;
            m_playFromMs = double(m_seekTarget);
            m_playClock.start();
            checkEnd();
        }
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (event.reply_userdata == kTagChannel && event.error < 0)
            qCWarning(lcMpv) << "libmpv refused the channel filter:" << mpv_error_string(event.error);
        // No stream on the server yet (or no more): mpv's own volume then.
        // The newest setting decides: an older one that failed is ignored.
        if (event.reply_userdata == kTagAoVolume && --m_aoVolumeSets == 0 && event.error < 0) {
            double volume = 100.0 * std::cbrt(m_level / 1000.0);
            mpv_set_property_async(m_mpv, 0, "volume", MPV_FORMAT_DOUBLE, &volume);
        }
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (event.reply_userdata == kTagOutputCheck) {
            m_outputAsked = false;
            const auto &property = *static_cast<const mpv_event_property *>(event.data);
            const bool named = event.error >= 0 && property.format == MPV_FORMAT_STRING;
            onOutputChecked(named ? QByteArray(*static_cast<const char *const *>(property.data)) : QByteArray());
        }
        break;
    case MPV_EVENT_AUDIO_RECONFIG:
        // A new output (another channel layout, an output opened again) is
        // a new stream on the server, at full volume.
        applyVolume();
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto &message = *static_cast<const mpv_event_log_message *>(event.data);
        qCDebug(lcMpv) << "mpv" << message.prefix << QByteArray(message.text).trimmed();
        break;
    }
    default:
        break;
    }
}

void MpvDevice::onProperty(const mpv_event_property &property)
{
    for (const Observed &o : kObserved)
        if (strcmp(o.name, property.name) == 0) {
            (this->*o.apply)(property);
            return;
        }
}

void MpvDevice::onTimePos(const mpv_event_property &p)
{
    // While paused or stopped the position stands where it was left; mpv may
    // still settle its own value meanwhile.
    if (p.format != MPV_FORMAT_DOUBLE || m_run != Run::Playing || m_seekPending)
        return;
    const double ms = *static_cast<const double *>(p.data) * 1000.0;
    const bool moved = ms != m_lastTimePos;
    if (moved) {
        m_lastTimePos = ms;
        m_timePosClock.start();
        m_clockMoved = true;
    }
    // Past the end of the decoding mpv's clock stands there.
    if (m_draining)
        return;
    if (m_freeClock) {
        // mpv plays again after its output held it: on from where the
        // time has got to, as a track heard again after a silence.
        if (moved && !m_ended)
            seek(position());
        return;
    }
    // mpv's clock leaping ahead of ours is judged once the news read with
    // it is known (judgeLeap()): whether mpv has decoded to the end comes in
    // the same batch, before or after it. Until then the position runs on
    // from what was last heard.
    constexpr double leapMs = 250;
    constexpr double endMs = 50;
    const double heard = m_anchorMs + double(m_anchorClock.elapsed());
    const bool atEnd = m_eof || ms >= m_duration * 1000.0 - endMs;
    if (moved && !m_ended && (ms > heard + leapMs || (atEnd && ms > heard))) {
        m_leapMs = ms;
        return;
    }
    anchorAt(ms);
}

void MpvDevice::judgeLeap()
{
    const double ms = std::exchange(m_leapMs, -1.0);
    if (ms < 0 || m_run != Run::Playing || m_seekPending || m_freeClock || m_ended || m_draining)
        return;
    // How far short of the length mpv's clock may stand and be at its end.
    constexpr double endMs = 50;
    // mpv's clock goes to the end of what it decoded once it has decoded
    // the last of the file, while its output still holds a second or two of
    // it: the rest is heard on our clock, until mpv's output has played it out
    // (checkEnd()).
    if (m_eof || ms >= m_duration * 1000.0 - endMs) {
        qCDebug(lcMpv) << "mpv has decoded to the end; what it queued plays out from" << double(position());
        m_draining = true;
        return;
    }
    // A seek's landing is dated when we read of it, and may be read late.
    if (m_anchorReadLate) {
        anchorAt(ms);
        return;
    }
    // Else mpv's audio output dropped what it still had queued: the sound
    // server went away (the null output takes on from what was decoded,
    // seconds past what was heard) or the output was opened anew on it.
    // None of that was heard: the track plays on from where our clock,
    // running on from what was heard, has got to.
    const double heard = m_anchorMs + double(m_anchorClock.elapsed());
    qCDebug(lcMpv) << "mpv's clock leapt from" << heard << "to" << ms << "ms unheard; on from" << heard;
    seek(qBound<qint64>(0, std::llround(heard), length()));
}

void MpvDevice::onDuration(const mpv_event_property &p)
{
    // The length stays what it was when mpv forgets it (end of file, unload).
    if (p.format == MPV_FORMAT_DOUBLE && *static_cast<const double *>(p.data) > 0)
        m_duration = *static_cast<const double *>(p.data);
}

void MpvDevice::onEofReached(const mpv_event_property &p)
{
    m_eof = p.format == MPV_FORMAT_FLAG && *static_cast<const int *>(p.data);
    checkEnd();
}

void MpvDevice::onPause(const mpv_event_property &p)
{
    m_mpvPaused = p.format == MPV_FORMAT_FLAG && *static_cast<const int *>(p.data);
    checkEnd();
}

void MpvDevice::onCurrentAo(const mpv_event_property &p)
{
    const QByteArray name = p.format == MPV_FORMAT_STRING ? QByteArray(*static_cast<const char *const *>(p.data)) : QByteArray();
    setAoName(name);
    applyVolume();
    // mpv left the sound server on its own: the server went away, and mpv
    // fell back to the null output or whatever other output it found. Its
    // output belongs on the server again once that answers.
    if (belongsOnServer(name) && !m_waitingForServer) {
        m_waitingForServer = true;
        ensureWatching();
    } else if (name == "pulse") {
        m_waitingForServer = false;
        m_reopenSpacingMs = 0;
    }
}

bool MpvDevice::belongsOnServer(const QByteArray &name) const
{
    return !name.isEmpty() && name != "pulse" && m_serverAnswers && m_aoList.startsWith("pulse");
}

void MpvDevice::setAoName(const QByteArray &name)
{
    m_output = name.isEmpty() ? Output::None : name == "pulse" ? Output::Pulse : Output::Other;
}

void MpvDevice::checkEnd()
{
    // eof-reached comes while the output still plays its buffer; the track
    // has ended when mpv then pauses by itself. A seek in flight may still
    // see the end it is leaving.
    if (!m_eof || m_run != Run::Playing || m_seekPending)
        return;
    // mpv pauses only once its output says it has played the last of it,
    // and an output that ran dry just before mpv began to drain it (a seek
    // into the file's last moments) never says so: mpv would play on in
    // silence for good. A seek that landed at the end left nothing to
    // play; after any other, the time it takes to play the rest tells
    // (soundPlayedOut()).
    if (m_landedAtEnd) {
        finishTrack();
        return;
    }
    if (!m_mpvPaused)
        return;
    // Just after a seek into the last moments mpv may take its output for
    // drained before the rest could have been heard (its clock never leapt
    // to the end): that rest too is heard on our clock, from where it has
    // got to.
    if (!m_draining && position() < length()) {
        qCDebug(lcMpv) << "mpv's output drained at" << double(position()) << "of" << double(length()) << "ms";
        anchorAt(double(position()));
        m_draining = true;
    }
    // mpv's output has drained once the sound server has taken the last of
    // it, which the server plays a little later: on our clock, which runs
    // on from what was heard, the rest is still to be heard. No more than
    // the server's own latency, though: a length past the end of the sound
    // (a longer picture track that is not shown) is not waited for.
    constexpr qint64 serverLatencyMs = 500;
    const qint64 restMs = m_draining ? qMin(length() - position(), serverLatencyMs) : 0;
    if (restMs > 0)
        m_heardOut.start(int(restMs));
    else
        finishTrack();
}

bool MpvDevice::soundPlayedOut() const
{
    // More than the output's queue (about a second) and the server's
    // latency add to the time the rest of the file takes to play.
    constexpr double drainMs = 1500;
    return m_playClock.isValid() && double(m_playClock.elapsed()) > m_duration * 1000.0 - m_playFromMs + drainMs;
}

void MpvDevice::finishTrack()
{
    m_run = Run::Stopped;
    m_ended = true;
    m_draining = false;
    setFlag("pause", true);
}

} // namespace mci
