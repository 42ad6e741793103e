// Opening a file: the player (the kept one when it suits, else a new one),
// what this file needs of it, and the wait for mpv to load the file or
// refuse it.
#include "platform/mci/mpv/mpvDevice.h"

#include "platform/mci/mciCodes.h"
#include "platform/mci/mpv/mpvMap.h"
#include "platform/mci/mpv/mpvPlayers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <mpv/client.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

namespace mci {

int MpvDevice::open(const OpenRequest &request, QDeadlineTimer deadline, std::unique_ptr<MpvDevice> &out)
{
    std::unique_ptr<MpvDevice> device(new MpvDevice());
    const int code = device->load(request, deadline);
    if (code == NoError)
        out = std::move(device);
    return code;
}

int MpvDevice::createPlayer(const QByteArray &ao, bool askServer, bool &serverAnswers)
{
    // Making a player (libmpv's start) and asking a sound server that may be
    // stopped each take a while: they run on a thread of their own while the
    // event loop runs. A player being made is waited for even when the open
    // is dropped meanwhile: it is a player like any other then.
    m_ao = ao;
    m_aoList = ao.isEmpty() ? QByteArrayLiteral("pulse,alsa,") : ao;
    m_mpv = players::takeKept(ao);
    if (!m_mpv || askServer) {
        struct Work {
            mpv_handle *mpv = nullptr;
            int code = NoError;
            bool answers = true;
            std::atomic_bool done{false};
        };
        auto work = std::make_shared<Work>();
        const bool make = !m_mpv;
        const std::function<bool(int)> ask = askServer ? m_serverAnswers : nullptr;
        const QByteArray aoList = m_aoList;
        std::thread worker([work, make, ask, aoList] {
            // Asked before the player opens its output on the server: a
            // stopped one would hold that output's start until it answers.
            if (ask)
                work->answers = ask(250);
            if (make)
                work->code = makePlayer(aoList, work->mpv);
            work->done.store(true);
        });
        if (QCoreApplication::instance() && !work->done.load()) {
            QEventLoop loop;
            QTimer check;
            check.setInterval(10);
            QObject::connect(&check, &QTimer::timeout, &loop, [&] {
                if (work->done.load())
                    loop.quit();
            });
            check.start();
            loop.exec();
        }
        worker.join();
        serverAnswers = work->answers;
        if (make)
            m_mpv = work->mpv;
        if (work->code != NoError)
            return work->code;
    }
    return m_mpv ? NoError : ErrOutOfMemory;
}

int MpvDevice::makePlayer(const QByteArray &aoList, mpv_handle *&mpv)
{
    mpv = mpv_create();
    if (!mpv)
        return ErrOutOfMemory;
    const std::pair<const char *, const char *> options[] = {
        {"config", "no"}, {"terminal", "no"}, {"load-scripts", "no"}, {"osc", "no"}, {"ytdl", "no"},
        // The built-in scripts each run in a thread of their own with a
        // script engine; nothing of ours talks to them.
        {"load-stats-overlay", "no"}, {"load-osd-console", "no"}, {"load-auto-profiles", "no"},
        {"input-default-bindings", "no"}, {"input-vo-keyboard", "no"}, {"input-cursor", "no"},
        {"idle", "yes"}, {"keep-open", "yes"}, {"pause", "yes"}, {"hr-seek", "yes"},
        {"audio-display", "no"}, {"sub-auto", "no"}, {"audio-file-auto", "no"}, {"cover-art-auto", "no"},
        // A media file may name other files (playlists, EDL, ordered chapters):
        // we play the one file we were given and nothing it points to.
        {"access-references", "no"}, {"ordered-chapters", "no"}, {"load-unsafe-playlists", "no"},
        {"osd-level", "0"}, {"hwdec", "no"}, {"vo", "gpu,x11,null"},
        // The picture goes into an X window of ours: only the X context is
        // tried (the console ones grab the terminal and its descriptors), and
        // a software renderer is good enough rather than a reason to move
        // on. (Debian's libmpv has no GLX context: a list naming "x11" is refused.)
        {"gpu-context", "x11egl"}, {"gpu-sw", "yes"},
        {"audio-client-name", "dqplayer"},
        // The sound server first, with about a second queued: the audio
        // thread then wakes a few times a second instead of ten. The volume
        // is applied on the server's side of that queue. With no output
        // left (the server went away) mpv plays on the null one, which
        // keeps time, rather than giving up the sound and, for a sound
        // file, the file.
        {"ao", aoList.constData()}, {"pulse-buffer", "1000"}, {"audio-fallback-to-null", "yes"},
    };
    for (const auto &[name, value] : options)
        if (const int rc = mpv_set_option_string(mpv, name, value); rc < 0)
            qCWarning(lcMpv) << "libmpv refused the option" << name << "=" << value << mpv_error_string(rc);
    if (const int rc = mpv_initialize(mpv); rc < 0) {
        qCWarning(lcMpv) << "libmpv did not start:" << mpv_error_string(rc);
        return ErrHardware;
    }
    // mpv's warnings (an X error in its video output among them) go to our
    // log; DQ_MPV_LOG names another of mpv's levels ("v", "debug") to follow
    // what its outputs say.
    const QByteArray logLevel = qEnvironmentVariableIsEmpty("DQ_MPV_LOG") ? QByteArray("warn") : qgetenv("DQ_MPV_LOG");
    mpv_request_log_messages(mpv, logLevel.constData());
    for (size_t i = 0; i < std::size(kObserved); ++i)
        if (const int rc = mpv_observe_property(mpv, i + 1, kObserved[i].name, mpv_format(kObserved[i].format)); rc < 0)
            qCWarning(lcMpv) << "libmpv does not report" << kObserved[i].name << mpv_error_string(rc);
    return NoError;
}

int MpvDevice::load(const OpenRequest &request, QDeadlineTimer deadline)
{
    const QFileInfo info(request.path);
    const bool videoType = request.deviceType == type::MpegVideo || request.deviceType == type::MpegVideo2;
    const bool video = request.hasParent || videoType;
    if (video) {
        const int code = request.hasParent ? m_picture.createInHost(request.parent, this)
                                           : m_picture.createOwn(info.fileName(), this);
        if (code != NoError)
            return code;
    }

    // No new player starts while an earlier one is still ending: a close
    // returns at once, so the next open is where the two would overlap.
    // Running out of time here is a load that did not finish in time.
    const QByteArray ao = request.audioOutput.toUtf8();
    if (players::mustWaitForEndings(ao, video)
        && !players::waitForEndings(
            [&] { return deadline.hasExpired() || (request.abandoned && request.abandoned()); })) {
        qCDebug(lcMpv) << "earlier players still ending; not opened" << request.path;
        return ErrDeviceNotReady;
    }
    m_serverAnswers = request.serverAnswers;
    m_showOwnWindow = request.showOwnWindow;
    bool serverAnswers = true;
    const int created = createPlayer(ao, bool(m_serverAnswers), serverAnswers);
    if (created != NoError)
        return created;
    // Dropped while the player was made: it gets no file (nor a picture
    // window, whose output could overlap a newer open's).
    if (deadline.hasExpired() || (request.abandoned && request.abandoned()))
        return ErrDeviceNotReady;
    // A server that does not answer now would hold the output's start:
    // mpv keeps time on the null output until it answers.
    m_aoSetNull = !serverAnswers;
    m_waitingForServer = m_aoSetNull;
    // What this file needs of the player, which may have played another.
    // Sent in order, without waiting: a player whose output still waits
    // for a stopped server must not hold the window.
    const quint32 picture = m_picture.picture();
    const QByteArray wid = QByteArray::number(picture ? qint64(picture) : qint64(-1));
    const std::pair<const char *, const char *> perFile[] = {
        {"pause", "yes"}, {"volume", "100"}, {"af", ""}, {"wid", wid.constData()},
        {"vid", picture ? "auto" : "no"}, {"stop-screensaver", picture ? "yes" : "no"},
        {"ao", m_aoSetNull ? "null" : m_aoList.constData()},
    };
    for (const auto &[name, value] : perFile)
        mpv_set_property_async(m_mpv, 0, name, MPV_FORMAT_STRING, const_cast<char **>(&value));
    m_pictureOffered = picture != 0;

    // An absolute path never reads as a URL or an mpv protocol. Sent the way
    // the previous file's "stop" was, so it comes after it: a synchronous
    // command may overtake an asynchronous one.
    const QByteArray target = info.absoluteFilePath().toUtf8();
    command({"loadfile", target.constData()}, kTagLoad);
    const int waited = waitForFile(request, deadline);
    if (waited != NoError)
        return waited;

    readTracks();
    double duration = 0;
    if (mpv_get_property(m_mpv, "duration", MPV_FORMAT_DOUBLE, &duration) >= 0 && duration > 0)
        m_duration = duration;
    if (char *ao = mpv_get_property_string(m_mpv, "current-ao")) {
        setAoName(ao);
        // A kept player may still be where an earlier server's loss left it,
        // and mpv reports no change of an output it already had.
        if (belongsOnServer(ao))
            m_waitingForServer = true;
        mpv_free(ao);
    }
    ensureWatching();
    applyVolume();
    // No track with a picture: mpv made no video output for this file.
    if (!m_videoTracks)
        m_pictureOffered = false;
    if (m_duration <= 0)
        return ErrInvalidFile;

    if (m_picture.window()) {
        if (m_hasVideo && m_videoWidth > 0 && m_videoHeight > 0) {
            m_picture.showAtVideoSize(QSize(m_videoWidth, m_videoHeight), m_showOwnWindow);
        } else if (m_picture.own()) {
            // A sound file: no picture, no window.
            mpv_set_property_string(m_mpv, "vid", "no");
            m_picture.drop(m_pictureOffered);
        }
    }
    return NoError;
}

// Waits for mpv to begin our file and load it (or refuse it), with the
// event loop running: a file mpv probes for seconds freezes nothing.
int MpvDevice::waitForFile(const OpenRequest &request, QDeadlineTimer deadline)
{
    mpv_set_wakeup_callback(m_mpv, &MpvDevice::wakeup, this);
    const auto given_up = [&] { return deadline.hasExpired() || (request.abandoned && request.abandoned()); };
    drainEvents();
    if (m_load == Load::Waiting && !given_up()) {
        QEventLoop loop;
        QTimer check;
        check.setInterval(50);
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (given_up())
                loop.quit();
        });
        check.start();
        m_loadLoop = &loop;
        loop.exec();
        m_loadLoop = nullptr;
    }
    switch (m_load) {
    case Load::Loaded: return request.abandoned && request.abandoned() ? ErrDeviceNotReady : NoError;
    case Load::Refused: return ErrInvalidFile;
    case Load::Waiting: break;
    }
    qCDebug(lcMpv) << "not loaded" << request.path << (deadline.hasExpired() ? "in time" : "before it was dropped")
                   << "begun:" << m_started;
    return ErrDeviceNotReady;
}

void MpvDevice::readTracks()
{
    mpv_node list;
    if (mpv_get_property(m_mpv, "track-list", MPV_FORMAT_NODE, &list) < 0)
        return;
    bool audio = false;
    bool still = false;
    if (list.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < list.u.list->num; ++i) {
            const mpv_node &t = list.u.list->values[i];
            const QString kind = mpv_map::stringValue(t, "type");
            if (kind == QLatin1String("audio")) {
                audio = true;
                if (mpv_map::flagValue(t, "selected"))
                    m_sourceChannels = mpv_map::intValue(t, "demux-channel-count");
            }
            if (kind != QLatin1String("video"))
                continue;
            m_videoTracks = true;
            if (mpv_map::flagValue(t, "albumart") || mpv_map::flagValue(t, "image")) {
                still = true;
                continue;
            }
            m_hasVideo = true;
            m_videoWidth = mpv_map::intValue(t, "demux-w");
            m_videoHeight = mpv_map::intValue(t, "demux-h");
        }
    }
    mpv_free_node_contents(&list);
    // A picture with no sound is not media this device plays.
    if (!audio && !m_hasVideo && still)
        m_duration = 0;
}

} // namespace mci
