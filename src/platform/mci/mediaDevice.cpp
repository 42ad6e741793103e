#include "platform/mci/mediaDevice.h"

#include "platform/mci/mciCodes.h"
#include "platform/mci/midiRender.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QLoggingCategory>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QWindow>

#include <mpv/client.h>
#include <mpv/stream_cb.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstring>

Q_LOGGING_CATEGORY(lcDevice, "dq.platform.mci")

namespace mci {
namespace {

constexpr quint64 kTagSeekBase = 1000;

// ---- a MIDI song's WAV image, synthesised as mpv's demuxer thread reads it

int64_t midiRead(void *cookie, char *buf, uint64_t nbytes)
{
    return static_cast<midi::Stream *>(cookie)->read(buf, qint64(qMin<uint64_t>(nbytes, 1u << 30)));
}

int64_t midiSeek(void *cookie, int64_t offset)
{
    return static_cast<midi::Stream *>(cookie)->seek(offset) ? offset : int64_t(MPV_ERROR_GENERIC);
}

int64_t midiSize(void *cookie) { return static_cast<midi::Stream *>(cookie)->size(); }
void midiClose(void *cookie) { delete static_cast<midi::Stream *>(cookie); }

int midiOpen(void *userData, char *, mpv_stream_cb_info *info)
{
    const auto *song = static_cast<const std::shared_ptr<const midi::Song> *>(userData);
    QString reason;
    std::unique_ptr<midi::Stream> stream = midi::Stream::open(*song, reason);
    if (!stream) {
        qCWarning(lcDevice) << "MIDI refused:" << reason;
        return MPV_ERROR_LOADING_FAILED;
    }
    info->cookie = stream.release();
    info->read_fn = midiRead;
    info->seek_fn = midiSeek;
    info->size_fn = midiSize;
    info->close_fn = midiClose;
    return 0;
}

// The window a video draws into when nobody gave the device one: a plain
// top-level window of the device's own. Closing it from the title bar only
// hides it; it goes when the device closes.
class OwnVideoWindow : public QWindow
{
public:
    using QWindow::QWindow;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Close) {
            e->ignore();
            hide();
            return true;
        }
        return QWindow::event(e);
    }
};

bool isWaveFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    return head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

const mpv_node *mapValue(const mpv_node &map, const char *key)
{
    if (map.format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (strcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    return nullptr;
}

bool flagValue(const mpv_node &map, const char *key)
{
    const mpv_node *v = mapValue(map, key);
    return v && v->format == MPV_FORMAT_FLAG && v->u.flag;
}

int intValue(const mpv_node &map, const char *key)
{
    const mpv_node *v = mapValue(map, key);
    return v && v->format == MPV_FORMAT_INT64 ? int(v->u.int64) : 0;
}

QString stringValue(const mpv_node &map, const char *key)
{
    const mpv_node *v = mapValue(map, key);
    return v && v->format == MPV_FORMAT_STRING ? QString::fromUtf8(v->u.string) : QString();
}

} // namespace

const MediaDevice::Observed MediaDevice::kObserved[4] = {
    {"time-pos", MPV_FORMAT_DOUBLE, &MediaDevice::onTimePos},
    {"duration", MPV_FORMAT_DOUBLE, &MediaDevice::onDuration},
    {"eof-reached", MPV_FORMAT_FLAG, &MediaDevice::onEofReached},
    {"pause", MPV_FORMAT_FLAG, &MediaDevice::onPause},
};

MediaDevice::MediaDevice() = default;

MediaDevice::~MediaDevice()
{
    if (m_mpv) {
        // After this returns no wake-up is in flight; queued drains die with
        // this object.
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
    }
    if (m_pictureWindow && m_videoWindow) {
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_destroy_window(x11->connection(), m_pictureWindow);
            xcb_flush(x11->connection());
        }
    }
    delete m_videoWindow.data();
}

int MediaDevice::open(const OpenRequest &request, QDeadlineTimer deadline, std::unique_ptr<MediaDevice> &out)
{
    std::unique_ptr<MediaDevice> device(new MediaDevice());
    const int code = device->load(request, deadline);
    if (code == NoError)
        out = std::move(device);
    return code;
}

int MediaDevice::load(const OpenRequest &request, QDeadlineTimer deadline)
{
    const QFileInfo info(request.path);
    if (!info.exists())
        return ErrFileNotFound;
    if (!info.isFile() || info.size() == 0)
        return ErrInvalidFile;
    if (!info.isReadable())
        return ErrFileRead;

    const bool midi = midi::looksLikeMidi(request.path);
    if (request.deviceType == type::WaveAudio && !isWaveFile(request.path))
        return ErrInvalidFile;
    if (request.deviceType == type::Sequencer && !midi)
        return ErrInvalidFile;
    if (midi) {
        // Only the song's timeline is read here; the sound is made later, on
        // mpv's thread, as it plays.
        auto song = std::make_shared<midi::Song>();
        QString reason;
        if (!midi::readSong(request.path, *song, reason)) {
            qCWarning(lcDevice) << "MIDI refused:" << reason;
            return ErrInvalidFile;
        }
        m_song = std::move(song);
    }

    m_mpv = mpv_create();
    if (!m_mpv)
        return ErrOutOfMemory;

    const bool videoType = request.deviceType == type::MpegVideo || request.deviceType == type::MpegVideo2;
    const bool video = (request.hasParent || videoType) && !midi;
    if (video) {
        const int code = request.hasParent ? createVideoWindow(request.parent) : createOwnWindow(info.fileName());
        if (code != NoError)
            return code;
    }

    const QByteArray ao = request.audioOutput.toUtf8();
    if (m_videoWindow)
        createPictureWindow();
    const QByteArray wid = m_pictureWindow ? QByteArray::number(m_pictureWindow) : QByteArray();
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
        {"osd-level", "0"}, {"hwdec", "no"}, {"stop-screensaver", video ? "yes" : "no"},
        {"vid", video ? "auto" : "no"}, {"vo", video ? "gpu,x11,null" : "null"},
        // The picture goes into an X window of ours: only X contexts are
        // tried (the console ones grab the terminal and its descriptors), and a
        // software renderer is good enough rather than a reason to move on.
        {"gpu-context", "x11egl,x11"}, {"gpu-sw", "yes"},
        {"audio-client-name", "dqplayer"},
    };
    for (const auto &[name, value] : options)
        mpv_set_option_string(m_mpv, name, value);
    if (!ao.isEmpty())
        mpv_set_option_string(m_mpv, "ao", ao.constData());
    if (request.audioOutput == QLatin1String("pcm") && !request.pcmFile.isEmpty()) {
        mpv_set_option_string(m_mpv, "ao-pcm-file", QFile::encodeName(request.pcmFile).constData());
        mpv_set_option_string(m_mpv, "ao-pcm-waveheader", "yes");
    }
    if (!wid.isEmpty())
        mpv_set_option_string(m_mpv, "wid", wid.constData());

    if (mpv_initialize(m_mpv) < 0)
        return ErrHardware;
    for (size_t i = 0; i < std::size(kObserved); ++i)
        mpv_observe_property(m_mpv, i + 1, kObserved[i].name, mpv_format(kObserved[i].format));

    QByteArray target;
    if (midi) {
        mpv_stream_cb_add_ro(m_mpv, "dqmidi", &m_song, midiOpen);
        target = "dqmidi://song";
    } else {
        // An absolute path never reads as a URL or an mpv protocol.
        target = info.absoluteFilePath().toUtf8();
    }
    const char *load[] = {"loadfile", target.constData(), nullptr};
    if (mpv_command(m_mpv, load) < 0)
        return ErrInvalidFile;

    while (true) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return ErrDeviceNotReady;
        const mpv_event *event = mpv_wait_event(m_mpv, left < 0 ? 1.0 : qMin(left, qint64(1000)) / 1000.0);
        if (event->event_id == MPV_EVENT_FILE_LOADED)
            break;
        if (event->event_id == MPV_EVENT_END_FILE) {
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            qCDebug(lcDevice) << "refused" << request.path << mpv_error_string(end->error);
            return ErrInvalidFile;
        }
        if (event->event_id != MPV_EVENT_NONE)
            handleEvent(*event);
    }

    readTracks();
    double duration = 0;
    if (mpv_get_property(m_mpv, "duration", MPV_FORMAT_DOUBLE, &duration) >= 0 && duration > 0)
        m_duration = duration;
    if (m_duration <= 0)
        return ErrInvalidFile;

    if (m_videoWindow) {
        if (m_hasVideo && m_videoWidth > 0 && m_videoHeight > 0) {
            const qreal dpr = m_videoWindow->devicePixelRatio();
            const QSize size(qRound(m_videoWidth / dpr), qRound(m_videoHeight / dpr));
            if (m_ownWindow)
                m_videoWindow->resize(size.boundedTo(m_videoWindow->screen()->availableSize()));
            else
                m_videoWindow->setGeometry(QRect(QPoint(0, 0), size));
            m_videoWindow->show();
        } else if (m_ownWindow) {
            // A sound file: no picture, no window.
            mpv_set_property_string(m_mpv, "vid", "no");
            delete m_videoWindow.data();
        }
    }
    mpv_set_wakeup_callback(m_mpv, &MediaDevice::wakeup, this);
    drainEvents();
    return NoError;
}

int MediaDevice::createVideoWindow(quint64 parent)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return ErrNoWindow;
    // Only our own windows may host the picture: a handle from elsewhere is refused.
    QWindow *host = nullptr;
    for (QWindow *w : QGuiApplication::allWindows())
        if (w->handle() && quint64(w->winId()) == parent)
            host = w;
    if (!host)
        return ErrCreateWindow;
    auto *child = new QWindow(host);
    child->setFlag(Qt::WindowTransparentForInput);
    child->setGeometry(0, 0, 1, 1);
    child->create();
    child->installEventFilter(this);
    m_videoWindow = child;
    return NoError;
}

// Qt selects substructure redirection on its windows, so a window mpv
// creates inside one of them is never mapped or sized: the picture stays
// black. mpv draws inside a plain X window of ours instead, which Qt does not
// manage and which passes its children's requests through.
void MediaDevice::createPictureWindow()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const QSize size = m_videoWindow->size() * m_videoWindow->devicePixelRatio();
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, xcb_window_t(m_videoWindow->winId()), 0, 0,
                      quint16(qMax(1, size.width())), quint16(qMax(1, size.height())), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, w);
    xcb_flush(c);
    m_pictureWindow = w;
}

void MediaDevice::fitPictureWindow()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!m_pictureWindow || !m_videoWindow || !x11)
        return;
    const QSize size = m_videoWindow->size() * m_videoWindow->devicePixelRatio();
    const uint32_t values[] = {uint32_t(qMax(1, size.width())), uint32_t(qMax(1, size.height()))};
    xcb_configure_window(x11->connection(), m_pictureWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(x11->connection());
}

int MediaDevice::createOwnWindow(const QString &title)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return NoError;     // no native window to draw into: the sound plays alone
    auto *window = new OwnVideoWindow();
    window->setTitle(title);
    window->setMinimumSize(QSize(64, 48));
    window->resize(320, 240);
    window->create();
    window->installEventFilter(this);
    m_videoWindow = window;
    m_ownWindow = true;
    return NoError;
}

void MediaDevice::readTracks()
{
    mpv_node list;
    if (mpv_get_property(m_mpv, "track-list", MPV_FORMAT_NODE, &list) < 0)
        return;
    bool audio = false;
    bool still = false;
    if (list.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < list.u.list->num; ++i) {
            const mpv_node &t = list.u.list->values[i];
            const QString kind = stringValue(t, "type");
            if (kind == QLatin1String("audio"))
                audio = true;
            if (kind != QLatin1String("video"))
                continue;
            if (flagValue(t, "albumart") || flagValue(t, "image")) {
                still = true;
                continue;
            }
            m_hasVideo = true;
            m_videoWidth = intValue(t, "demux-w");
            m_videoHeight = intValue(t, "demux-h");
        }
    }
    mpv_free_node_contents(&list);
    // A picture with no sound is not media this device plays.
    if (!audio && !m_hasVideo && still)
        m_duration = 0;
}

bool MediaDevice::eventFilter(QObject *watched, QEvent *event)
{
    // The host window is going away with the picture still in it: mpv must
    // let go of its window first, or it draws into a destroyed one.
    if (watched == m_videoWindow && event->type() == QEvent::Resize)
        fitPictureWindow();
    if (watched == m_videoWindow && event->type() == QEvent::PlatformSurface && m_mpv
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
               == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        mpv_set_property_string(m_mpv, "vid", "no");
        m_hasVideo = false;
        m_pictureWindow = 0;    // goes with its parent
    }
    return QObject::eventFilter(watched, event);
}

void MediaDevice::wakeup(void *self)
{
    auto *device = static_cast<MediaDevice *>(self);
    if (device->m_drainQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(device, [device] {
        device->m_drainQueued = false;
        device->drainEvents();
    }, Qt::QueuedConnection);
}

void MediaDevice::drainEvents()
{
    while (m_mpv) {
        const mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MediaDevice::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        onProperty(*static_cast<const mpv_event_property *>(event.data));
        break;
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata == m_seekTag && m_seekPending) {
            m_seekIssued = true;
            if (event.error < 0)
                m_seekPending = false;
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (m_seekPending && m_seekIssued) {
            m_seekPending = false;
            anchorAt(double(m_seekTarget));
        }
        break;
    case MPV_EVENT_END_FILE:
        // With keep-open a file only ends like this when it fails mid-way.
        if (m_run == Run::Playing)
            finishTrack();
        break;
    default:
        break;
    }
}

void MediaDevice::onProperty(const mpv_event_property &property)
{
    for (const Observed &o : kObserved)
        if (strcmp(o.name, property.name) == 0) {
            (this->*o.apply)(property);
            return;
        }
}

void MediaDevice::onTimePos(const mpv_event_property &p)
{
    // While paused or stopped the position stands where it was left; mpv may
    // still settle its own value meanwhile.
    if (p.format == MPV_FORMAT_DOUBLE && m_run == Run::Playing && !m_seekPending)
        anchorAt(*static_cast<const double *>(p.data) * 1000.0);
}

void MediaDevice::anchorAt(double ms)
{
    m_anchorMs = ms;
    m_anchorClock.start();
}

void MediaDevice::onDuration(const mpv_event_property &p)
{
    // The length stays what it was when mpv forgets it (end of file, unload).
    if (p.format == MPV_FORMAT_DOUBLE && *static_cast<const double *>(p.data) > 0)
        m_duration = *static_cast<const double *>(p.data);
}

void MediaDevice::onEofReached(const mpv_event_property &p)
{
    m_eof = p.format == MPV_FORMAT_FLAG && *static_cast<const int *>(p.data);
    checkEnd();
}

void MediaDevice::onPause(const mpv_event_property &p)
{
    m_mpvPaused = p.format == MPV_FORMAT_FLAG && *static_cast<const int *>(p.data);
    checkEnd();
}

void MediaDevice::checkEnd()
{
    // eof-reached comes while the output still plays its buffer; the track
    // has ended when mpv then pauses by itself. A seek in flight may still
    // see the end it is leaving.
    if (m_eof && m_mpvPaused && m_run == Run::Playing && !m_seekPending)
        finishTrack();
}

void MediaDevice::finishTrack()
{
    m_run = Run::Stopped;
    m_ended = true;
    setFlag("pause", true);
}

void MediaDevice::command(std::initializer_list<const char *> args, quint64 tag)
{
    std::vector<const char *> argv(args);
    argv.push_back(nullptr);
    mpv_command_async(m_mpv, tag, argv.data());
}

void MediaDevice::setFlag(const char *name, bool on)
{
    int flag = on ? 1 : 0;
    mpv_set_property_async(m_mpv, 0, name, MPV_FORMAT_FLAG, &flag);
}

int MediaDevice::play()
{
    if (m_ended) {
        m_ended = false;
        seek(0, false);
    }
    if (m_run != Run::Playing) {
        anchorAt(m_anchorMs);
        m_run = Run::Playing;
        m_mpvPaused = false;
        setFlag("pause", false);
    }
    return NoError;
}

int MediaDevice::pause()
{
    if (m_run == Run::Playing) {
        anchorAt(double(position()));
        m_run = Run::Paused;
        setFlag("pause", true);
    }
    return NoError;
}

int MediaDevice::stop()
{
    if (m_run != Run::Stopped) {
        anchorAt(double(position()));
        m_run = Run::Stopped;
        setFlag("pause", true);
    }
    return NoError;
}

int MediaDevice::seek(qint64 ms, bool toEnd)
{
    const qint64 len = length();
    if (toEnd)
        ms = len;
    if (ms < 0 || ms > len)
        return ErrOutOfRange;
    m_ended = false;
    m_seekPending = true;
    m_seekIssued = false;
    m_seekTarget = ms;
    anchorAt(double(ms));
    m_seekTag = kTagSeekBase + (m_seekTag >= kTagSeekBase ? m_seekTag - kTagSeekBase + 1 : 0);
    const QByteArray secs = QByteArray::number(double(ms) / 1000.0, 'f', 3);
    command({"seek", secs.constData(), "absolute+exact"}, m_seekTag);
    return NoError;
}

int MediaDevice::setVolume(int level)
{
    // mpv's volume scale is cubic; MCI's level is proportional to the amplitude.
    double volume = 100.0 * std::cbrt(qBound(0, level, 1000) / 1000.0);
    mpv_set_property_async(m_mpv, 0, "volume", MPV_FORMAT_DOUBLE, &volume);
    return NoError;
}

int MediaDevice::setSource(int source)
{
    static const char *const filters[] = {
        "",
        "lavfi=[aformat=channel_layouts=stereo,pan=stereo|c0=c0|c1=c0]",
        "lavfi=[aformat=channel_layouts=stereo,pan=stereo|c0=c1|c1=c1]",
    };
    if (source < 0 || source > 2)
        return ErrBadConstant;
    const char *value = filters[source];
    // Synchronous: a "play" sent right after must already hear the new channel.
    return mpv_set_property(m_mpv, "af", MPV_FORMAT_STRING, &value) < 0 ? ErrHardware : NoError;
}

int MediaDevice::putWindow(int x, int y, int w, int h)
{
    if (!m_videoWindow)
        return ErrNoWindow;
    if (!m_hasVideo)
        return ErrUnsupportedFunction;
    const qreal dpr = m_videoWindow->devicePixelRatio();
    m_videoWindow->setGeometry(qRound(x / dpr), qRound(y / dpr), qMax(1, qRound(w / dpr)), qMax(1, qRound(h / dpr)));
    m_videoWindow->show();
    return NoError;
}

QString MediaDevice::mode() const
{
    switch (m_run) {
    case Run::Playing: return mode::Playing;
    case Run::Paused: return mode::Paused;
    case Run::Stopped: break;
    }
    return mode::Stopped;
}

qint64 MediaDevice::length() const
{
    return qMax<qint64>(0, std::llround(m_duration * 1000.0));
}

qint64 MediaDevice::position() const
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
        ms += double(qMin(m_anchorClock.elapsed(), maxRunOnMs));
    return qBound<qint64>(0, std::llround(ms), len);
}

quint64 MediaDevice::windowHandle() const
{
    return m_videoWindow && m_hasVideo ? quint64(m_videoWindow->winId()) : 0;
}

} // namespace mci
