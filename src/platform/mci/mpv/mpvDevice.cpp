// The device's command surface: MCI's commands sent on to mpv as
// asynchronous requests, and its status replies read from the state that
// mpv's news keeps (mpvEvents.cpp).
#include "platform/mci/mpv/mpvDevice.h"

#include "platform/mci/mciCodes.h"
#include "platform/mci/mpv/mpvPlayers.h"

#include <QCoreApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <mpv/client.h>

#include <cmath>
#include <vector>

Q_LOGGING_CATEGORY(lcMpv, "dq.platform.mci.mpv")

namespace mci {

MpvDevice::MpvDevice()
{
    connect(&m_watch, &QTimer::timeout, this, &MpvDevice::watchOutput);
    m_heardOut.setSingleShot(true);
    m_heardOut.setTimerType(Qt::PreciseTimer);
    connect(&m_heardOut, &QTimer::timeout, this, &MpvDevice::checkEnd);
}

void MpvDevice::shutdown()
{
    players::shutdown();
}

MpvDevice::~MpvDevice()
{
    if (m_mpv) {
        // After this returns no wake-up is in flight; queued drains die with
        // this object.
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        // A player that was never given a picture window is kept for the
        // next file (past the application's end nothing is kept); what it
        // still says about this file is skipped by the next load. One that
        // was given a window may still have its video output inside it, and
        // the window must outlive that output: mpv's X error at its end
        // would otherwise end the whole program.
        // Nor is one whose output is held by a stopped sound server: its
        // next command would wait for the server.
        const bool keep = QCoreApplication::instance() && m_load != Load::Waiting && !m_pictureOffered
                          && !m_picture.picture() && !m_freeClock;
        if (keep) {
            command({"stop"});
            players::keep(m_mpv, m_ao);
        } else {
            m_picture.release();
            players::end(m_mpv, m_picture.takeReleased());
        }
        m_mpv = nullptr;
    }
    // Here, while the device is whole: the Qt window's last events, sent as
    // it goes, still reach eventFilter().
    m_picture.close();
}

bool MpvDevice::eventFilter(QObject *watched, QEvent *event)
{
    // The host window is going away with the picture still in it: mpv must
    // let go of its window first, or it draws into a destroyed one.
    const bool ours = watched == m_picture.window();
    if (ours && event->type() == QEvent::Resize)
        m_picture.fit();
    if (ours && event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
               == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        if (m_mpv) {
            const char *no = "no";
            mpv_set_property_async(m_mpv, 0, "vid", MPV_FORMAT_STRING, &no);
        }
        m_hasVideo = false;
        // With no player yet (the open may still wait for others to end)
        // nobody draws in the picture window: it goes with its host, and
        // the player is given none, not a window that is gone.
        m_picture.hostGoing(m_mpv && m_pictureOffered);
    }
    return QObject::eventFilter(watched, event);
}

void MpvDevice::anchorAt(double ms)
{
    m_anchorMs = ms;
    m_anchorClock.start();
    m_anchorReadLate = false;
}

void MpvDevice::command(std::initializer_list<const char *> args, quint64 tag)
{
    std::vector<const char *> argv(args);
    argv.push_back(nullptr);
    mpv_command_async(m_mpv, tag, argv.data());
}

void MpvDevice::setFlag(const char *name, bool on)
{
    int flag = on ? 1 : 0;
    mpv_set_property_async(m_mpv, 0, name, MPV_FORMAT_FLAG, &flag);
}

int MpvDevice::play()
{
    if (m_ended) {
        m_ended = false;
        seek(0);
    }
    if (m_run != Run::Playing) {
        anchorAt(m_anchorMs);
        m_run = Run::Playing;
        m_mpvPaused = false;
        // A clock running alone goes on doing so: the output still holds mpv.
        m_clockMoved = false;
        m_timePosClock.start();
        m_playFromMs = m_anchorMs;
        m_playClock.start();
        setFlag("pause", false);
        ensureWatching();
    }
    return NoError;
}

int MpvDevice::pause()
{
    if (m_run == Run::Playing) {
        anchorAt(double(position()));
        m_run = Run::Paused;
        setFlag("pause", true);
    }
    return NoError;
}

int MpvDevice::stop()
{
    if (m_run != Run::Stopped) {
        anchorAt(double(position()));
        m_run = Run::Stopped;
        setFlag("pause", true);
    }
    return NoError;
}

int MpvDevice::seek(qint64 ms)
{
    m_ended = false;
    m_landedAtEnd = false;
    m_draining = false;
    m_leapMs = -1;
    m_heardOut.stop();
    m_seekPending = true;
    m_seekIssued = false;
    m_seekTarget = ms;
    m_freeClock = false;
    m_clockMoved = false;
    m_timePosClock.start();
    anchorAt(double(ms));
    m_seekTag = kTagSeekBase + (m_seekTag >= kTagSeekBase ? m_seekTag - kTagSeekBase + 1 : 0);
    const QByteArray secs = QByteArray::number(double(ms) / 1000.0, 'f', 3);
    command({"seek", secs.constData(), "absolute+exact"}, m_seekTag);
    return NoError;
}

int MpvDevice::setVolume(int level)
{
    m_level = qBound(0, level, 1000);
    applyVolume();
    return NoError;
}

void MpvDevice::applyVolume()
{
    // Both mpv's volume and the sound server's stream volume are cubic;
    // MCI's level is proportional to the amplitude. On the sound server the
    // stream's volume is applied as the server mixes, so a change is heard at
    // once; mpv's own volume is applied before the output's second of queue,
    // and only serves the other outputs (where mpv's output volume would be
    // the system mixer's). Until the output is up neither is touched, or
    // what mpv queues meanwhile would get both.
    double volume = 100.0 * std::cbrt(m_level / 1000.0);
    double full = 100.0;
    switch (m_output) {
    case Output::None:
        break;
    case Output::Pulse:
        mpv_set_property_async(m_mpv, 0, "volume", MPV_FORMAT_DOUBLE, &full);
        ++m_aoVolumeSets;
        mpv_set_property_async(m_mpv, kTagAoVolume, "ao-volume", MPV_FORMAT_DOUBLE, &volume);
        break;
    case Output::Other:
        mpv_set_property_async(m_mpv, 0, "volume", MPV_FORMAT_DOUBLE, &volume);
        break;
    }
}

void MpvDevice::ensureWatching()
{
    // Quicker while the server is looked for: it is heard soon after it is back.
    const int interval = m_waitingForServer ? 250 : 500;
    if (m_watch.interval() != interval)
        m_watch.setInterval(interval);
    if (!m_watch.isActive() && (m_run == Run::Playing || m_waitingForServer))
        m_watch.start();
}

void MpvDevice::watchOutput()
{
    // How long mpv's clock may stand still while it plays before the output
    // counts as stuck (a stopped server takes what it was given and plays none of it).
    constexpr qint64 stuckMs = 1500;
    // Asked after any request sent before: the answer tells how the last
    // attempt to open the output on the server ended (onOutputChecked).
    if (m_waitingForServer && !m_outputAsked) {
        m_outputAsked = true;
        mpv_get_property_async(m_mpv, kTagOutputCheck, "current-ao", MPV_FORMAT_STRING);
    }
    if (m_run == Run::Playing && m_clockMoved && !m_freeClock && !m_seekPending && !m_eof && !m_ended
        && m_timePosClock.elapsed() > stuckMs) {
        qCDebug(lcMpv) << "the audio output holds the clock; it runs on alone";
        m_freeClock = true;
    }
    if (m_freeClock && m_run == Run::Playing && position() >= length()) {
        m_freeClock = false;
        finishTrack();
    }
    // Everything decoded, and time enough to hear it has passed: mpv's
    // output has played it all, whether or not it told mpv so (checkEnd()).
    if (m_run == Run::Playing && m_eof && !m_seekPending && !m_freeClock && soundPlayedOut())
        finishTrack();
    if (m_run != Run::Playing && !m_waitingForServer)
        m_watch.stop();
    else
        ensureWatching();
}

void MpvDevice::onOutputChecked(const QByteArray &name)
{
    if (!m_waitingForServer)
        return;
    if (name == "pulse") {
        m_waitingForServer = false;
        m_reopenSpacingMs = 0;
        if (m_output != Output::Pulse) {
            setAoName(name);
            applyVolume();
        }
        return;
    }
    // No output at the moment: mpv is opening one, and says how it went.
    if (name.isEmpty())
        return;
    // A failed attempt leaves mpv's output as it was, so no news of it
    // comes: the answer to the question is the only sign.
    if (m_reopenClock.isValid() && m_reopenClock.elapsed() < m_reopenSpacingMs)
        return;
    if (m_serverAnswers && m_serverAnswers(0))
        reopenOutput();
}

void MpvDevice::reopenOutput()
{
    // The first attempt follows the server's answer at once; one that fails
    // is tried again after a second, then every two: each one has mpv try
    // its outputs again, and the track is heard within that of the server
    // taking streams.
    constexpr int firstSpacingMs = 1000;
    constexpr int longestSpacingMs = 2000;
    m_reopenClock.start();
    m_reopenSpacingMs = m_reopenSpacingMs == 0 ? firstSpacingMs : qMin(2 * m_reopenSpacingMs, longestSpacingMs);
    qCDebug(lcMpv) << "the sound server answers; the output opens on it again";
    // Setting the outputs reopens the output; the same setting as before
    // needs the explicit reload.
    if (m_aoSetNull) {
        m_aoSetNull = false;
        const char *list = m_aoList.constData();
        mpv_set_property_async(m_mpv, 0, "ao", MPV_FORMAT_STRING, &list);
    } else {
        command({"ao-reload"});
    }
}

int MpvDevice::setSource(int source)
{
    // Left or right: that channel of the source on both sides, at its own
    // level (the pan copies; the source is made stereo first so that it
    // has a right channel to copy).
    static const char *const filters[] = {
        "",
        "lavfi=[aformat=channel_layouts=stereo,pan=stereo|c0=c0|c1=c0]",
        "lavfi=[aformat=channel_layouts=stereo,pan=stereo|c0=c1|c1=c1]",
    };
    if (source < 0 || source > 2)
        return ErrBadConstant;
    // A mono source is heard alike on both sides at every channel: its one
    // channel is both. Made stereo it would be 3 dB lower on each side,
    // the level a centre channel gets when spread over two.
    const int filter = m_sourceChannels == 1 ? 0 : source;
    // Playing on after a pause or a seek sets the channel again: the same
    // filter leaves what is queued alone.
    if (filter == m_filter)
        return NoError;
    const char *value = filters[filter];
    // Asynchronous requests are carried out in the order they were made: a
    // "play" sent right after already hears the new channel, and the window
    // never waits for a player that is busy.
    mpv_set_property_async(m_mpv, kTagChannel, "af", MPV_FORMAT_STRING, &value);
    m_filter = filter;
    // The output's queue (about a second) still holds the old channel: a
    // seek to where we are empties it.
    if (!m_ended)
        seek(position());
    return NoError;
}

int MpvDevice::putWindow(int x, int y, int w, int h)
{
    if (!m_picture.window())
        return ErrNoWindow;
    if (!m_hasVideo)
        return ErrUnsupportedFunction;
    m_picture.place(x, y, w, h);
    return NoError;
}

QString MpvDevice::mode() const
{
    return modeWord(m_run);
}

qint64 MpvDevice::length() const
{
    return qMax<qint64>(0, std::llround(m_duration * 1000.0));
}

qint64 MpvDevice::position() const
{
    // How far the position may run on past mpv's last report; mpv reports
    // many times a second while it plays.
    constexpr qint64 maxRunOnMs = 250;
    const qint64 len = length();
    if (m_seekPending)
        return qMin(m_seekTarget, len);
    if (m_ended)
        return len;
    double ms = m_anchorMs;
    if (m_run == Run::Playing && m_anchorClock.isValid())
        ms += double(m_freeClock || m_draining ? m_anchorClock.elapsed() : qMin(m_anchorClock.elapsed(), maxRunOnMs));
    return qBound<qint64>(0, std::llround(ms), len);
}

quint64 MpvDevice::windowHandle() const
{
    QWindow *window = m_picture.window();
    return window && m_hasVideo ? quint64(window->winId()) : 0;
}

} // namespace mci
