#include "platform/mci/mpv/mpvDevice.h"

#include "platform/mci/hostWindow.h"
#include "platform/mci/mciCodes.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QLoggingCategory>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <mpv/client.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcDevice, "dq.platform.mci.mpv")

namespace mci {
namespace {

constexpr quint64 kTagLoad = 1;
constexpr quint64 kTagAoVolume = 2;
constexpr quint64 kTagChannel = 3;
constexpr quint64 kTagSeekBase = 1000;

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

const MpvDevice::Observed MpvDevice::kObserved[5] = {
    {"time-pos", MPV_FORMAT_DOUBLE, &MpvDevice::onTimePos},
    {"duration", MPV_FORMAT_DOUBLE, &MpvDevice::onDuration},
    {"eof-reached", MPV_FORMAT_FLAG, &MpvDevice::onEofReached},
    {"pause", MPV_FORMAT_FLAG, &MpvDevice::onPause},
    {"current-ao", MPV_FORMAT_STRING, &MpvDevice::onCurrentAo},
};

MpvDevice::MpvDevice() = default;

namespace {

xcb_connection_t *xConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void destroyXWindow(quint32 window)
{
    if (xcb_connection_t *c = window ? xConnection() : nullptr) {
        xcb_destroy_window(c, window);
        xcb_flush(c);
    }
}

// The players: the one kept between files, with the audio output it was
// made with, and those still ending. Only ever touched on the GUI thread.
// Ending a player waits for its threads (the video output's among them),
// which may take a while: it happens on a thread of its own, and the X
// window the player drew in goes only once it has.
struct Players;
Players &players();

struct Players {
    struct Ending {
        std::thread thread;
        std::shared_ptr<std::atomic_bool> done;
        quint32 pictureWindow = 0;
    };
    mpv_handle *kept = nullptr;
    QByteArray keptAo;
    std::vector<Ending> ending;
    bool reapArmed = false;

    // Joins the players that have ended (all of them with `wait`) and
    // destroys the windows they drew in.
    void reap(bool wait, bool windows = true)
    {
        for (auto it = ending.begin(); it != ending.end();) {
            if (!wait && !it->done->load()) {
                ++it;
                continue;
            }
            it->thread.join();
            if (windows && QCoreApplication::instance())
                destroyXWindow(it->pictureWindow);
            it = ending.erase(it);
        }
        armReap();
    }
    void armReap()
    {
        if (ending.empty() || reapArmed || !QCoreApplication::instance())
            return;
        reapArmed = true;
        QTimer::singleShot(200, QCoreApplication::instance(), [this] {
            reapArmed = false;
            reap(false);
        });
    }
    void end(mpv_handle *mpv, quint32 pictureWindow)
    {
        // The libraries mpv's threads use may go at exit before we do:
        // every player has ended by the time the application has.
        static const bool joinAtAppEnd = [] {
            qAddPostRoutine([] {
                Players &p = players();
                if (p.kept)
                    p.end(std::exchange(p.kept, nullptr), 0);
                p.reap(true, false);
            });
            return true;
        }();
        Q_UNUSED(joinAtAppEnd);
        auto done = std::make_shared<std::atomic_bool>(false);
        ending.push_back({std::thread([mpv, done] {
                              mpv_terminate_destroy(mpv);
                              done->store(true);
                          }),
                          done, pictureWindow});
        armReap();
    }
    void keep(mpv_handle *mpv, const QByteArray &ao)
    {
        if (kept)
            end(kept, 0);
        kept = mpv;
        keptAo = ao;
    }
    void shutdown()
    {
        if (kept)
            end(kept, 0);
        kept = nullptr;
        reap(true);
    }
    // At program end, when nobody called shutdown().
    ~Players()
    {
        if (kept)
            mpv_terminate_destroy(kept);
        for (Ending &e : ending)
            e.thread.join();
    }
};
Players &players()
{
    static Players p;
    return p;
}

} // namespace

void MpvDevice::shutdown()
{
    players().shutdown();
}

// The picture window leaves its host (which is going, or may go any
// moment) for the root window, unmapped, so the video output inside it
// never sees it destroyed under it: it is destroyed once the player has ended.
void MpvDevice::releasePictureWindow()
{
    xcb_connection_t *c = xConnection();
    if (!m_pictureWindow || m_pictureOrphaned || !c)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_unmap_window(c, m_pictureWindow);
    xcb_reparent_window(c, m_pictureWindow, screen->root, 0, 0);
    xcb_flush(c);
    m_pictureOrphaned = true;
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
        const bool keep = QCoreApplication::instance() && m_load != Load::Waiting && !m_pictureOffered
                          && !m_pictureWindow;
        if (keep) {
            command({"stop"});
            players().keep(m_mpv, m_ao);
        } else {
            releasePictureWindow();
            players().end(m_mpv, m_pictureOrphaned ? m_pictureWindow : 0);
            m_pictureWindow = m_pictureOrphaned ? 0 : m_pictureWindow;
        }
        m_mpv = nullptr;
    }
    if (m_pictureWindow && m_videoWindow)
        destroyXWindow(m_pictureWindow);
    delete m_videoWindow.data();
}

int MpvDevice::open(const OpenRequest &request, QDeadlineTimer deadline, std::unique_ptr<MpvDevice> &out)
{
    std::unique_ptr<MpvDevice> device(new MpvDevice());
    const int code = device->load(request, deadline);
    if (code == NoError)
        out = std::move(device);
    return code;
}

int MpvDevice::createPlayer(const QByteArray &ao)
{
    Players &p = players();
    p.reap(false);
    if (p.kept && p.keptAo == ao) {
        m_mpv = p.kept;
        p.kept = nullptr;
        m_ao = ao;
        return NoError;
    }
    m_mpv = mpv_create();
    if (!m_mpv)
        return ErrOutOfMemory;
    m_ao = ao;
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
        // is applied on the server's side of that queue.
        {"ao", ao.isEmpty() ? "pulse,alsa," : ao.constData()}, {"pulse-buffer", "1000"},
    };
    for (const auto &[name, value] : options)
        if (const int rc = mpv_set_option_string(m_mpv, name, value); rc < 0)
            qCWarning(lcDevice) << "libmpv refused the option" << name << "=" << value << mpv_error_string(rc);
    if (const int rc = mpv_initialize(m_mpv); rc < 0) {
        qCWarning(lcDevice) << "libmpv did not start:" << mpv_error_string(rc);
        return ErrHardware;
    }
    for (size_t i = 0; i < std::size(kObserved); ++i)
        if (const int rc = mpv_observe_property(m_mpv, i + 1, kObserved[i].name, mpv_format(kObserved[i].format)); rc < 0)
            qCWarning(lcDevice) << "libmpv does not report" << kObserved[i].name << mpv_error_string(rc);
    return NoError;
}

int MpvDevice::load(const OpenRequest &request, QDeadlineTimer deadline)
{
    const QFileInfo info(request.path);
    const bool videoType = request.deviceType == type::MpegVideo || request.deviceType == type::MpegVideo2;
    const bool video = request.hasParent || videoType;
    if (video) {
        const int code = request.hasParent ? createVideoWindow(request.parent) : createOwnWindow(info.fileName());
        if (code != NoError)
            return code;
    }
    if (m_videoWindow)
        createPictureWindow();

    const int created = createPlayer(request.audioOutput.toUtf8());
    if (created != NoError)
        return created;
    // What this file needs of the player, which may have played another.
    const QByteArray wid = QByteArray::number(m_pictureWindow ? qint64(m_pictureWindow) : qint64(-1));
    const std::pair<const char *, const char *> perFile[] = {
        {"pause", "yes"}, {"volume", "100"}, {"af", ""}, {"wid", wid.constData()},
        {"vid", m_pictureWindow ? "auto" : "no"}, {"stop-screensaver", m_pictureWindow ? "yes" : "no"},
    };
    for (const auto &[name, value] : perFile)
        if (const int rc = mpv_set_property_string(m_mpv, name, value); rc < 0)
            qCWarning(lcDevice) << "libmpv refused" << name << "=" << value << mpv_error_string(rc);
    m_pictureOffered = m_pictureWindow != 0;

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
        mpv_free(ao);
    }
    applyVolume();
    // No track with a picture: mpv made no video output for this file.
    if (!m_videoTracks)
        m_pictureOffered = false;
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
            if (!m_pictureOffered) {
                destroyXWindow(m_pictureWindow);
                m_pictureWindow = 0;
            } else {
                releasePictureWindow();
            }
            delete m_videoWindow.data();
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
    qCDebug(lcDevice) << "not loaded" << request.path << (deadline.hasExpired() ? "in time" : "before it was dropped")
                      << "begun:" << m_started;
    return ErrDeviceNotReady;
}

int MpvDevice::createVideoWindow(quint64 parent)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return ErrNoWindow;
    // Only our own windows may host the picture: a handle from elsewhere is refused.
    QWindow *host = hostWindow(parent);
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
void MpvDevice::createPictureWindow()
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

void MpvDevice::fitPictureWindow()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!m_pictureWindow || !m_videoWindow || !x11)
        return;
    const QSize size = m_videoWindow->size() * m_videoWindow->devicePixelRatio();
    const uint32_t values[] = {uint32_t(qMax(1, size.width())), uint32_t(qMax(1, size.height()))};
    xcb_configure_window(x11->connection(), m_pictureWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(x11->connection());
}

int MpvDevice::createOwnWindow(const QString &title)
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
            const QString kind = stringValue(t, "type");
            if (kind == QLatin1String("audio"))
                audio = true;
            if (kind != QLatin1String("video"))
                continue;
            m_videoTracks = true;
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

bool MpvDevice::eventFilter(QObject *watched, QEvent *event)
{
    // The host window is going away with the picture still in it: mpv must
    // let go of its window first, or it draws into a destroyed one.
    if (watched == m_videoWindow && event->type() == QEvent::Resize)
        fitPictureWindow();
    if (watched == m_videoWindow && event->type() == QEvent::PlatformSurface && m_mpv
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
               == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        const char *no = "no";
        mpv_set_property_async(m_mpv, 0, "vid", MPV_FORMAT_STRING, &no);
        m_hasVideo = false;
        if (m_pictureOffered)
            releasePictureWindow();
        else
            m_pictureWindow = 0;    // goes with its parent
    }
    return QObject::eventFilter(watched, event);
}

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
            qCDebug(lcDevice) << "refused:" << mpv_error_string(end->error);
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
            const mpv_node *id = event.error >= 0 ? mapValue(result, "playlist_entry_id") : nullptr;
            if (id && id->format == MPV_FORMAT_INT64) {
                m_entryId = id->u.int64;
            } else {
                qCDebug(lcDevice) << "refused:" << mpv_error_string(event.error);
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
            m_seekPending = false;
            anchorAt(double(m_seekTarget));
            checkEnd();
        }
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        // No stream on the server yet (or no more): mpv's own volume then.
        // The newest setting decides: an older one that failed is ignored.
        if (event.reply_userdata == kTagChannel && event.error < 0)
            qCWarning(lcDevice) << "libmpv refused the channel filter:" << mpv_error_string(event.error);
        if (event.reply_userdata == kTagAoVolume && --m_aoVolumeSets == 0 && event.error < 0) {
            double volume = 100.0 * std::cbrt(m_level / 1000.0);
            mpv_set_property_async(m_mpv, 0, "volume", MPV_FORMAT_DOUBLE, &volume);
        }
        break;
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
    if (p.format == MPV_FORMAT_DOUBLE && m_run == Run::Playing && !m_seekPending)
        anchorAt(*static_cast<const double *>(p.data) * 1000.0);
}

void MpvDevice::anchorAt(double ms)
{
    m_anchorMs = ms;
    m_anchorClock.start();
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
    setAoName(p.format == MPV_FORMAT_STRING ? QByteArray(*static_cast<const char *const *>(p.data)) : QByteArray());
    applyVolume();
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
    if (m_eof && m_mpvPaused && m_run == Run::Playing && !m_seekPending)
        finishTrack();
}

void MpvDevice::finishTrack()
{
    m_run = Run::Stopped;
    m_ended = true;
    setFlag("pause", true);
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
        setFlag("pause", false);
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
    m_seekPending = true;
    m_seekIssued = false;
    m_seekTarget = ms;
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

int MpvDevice::setSource(int source)
{
    static const char *const filters[] = {
        "",
        "lavfi=[aformat=channel_layouts=stereo,pan=stereo|c0=c0|c1=c0]",
        "lavfi=[aformat=channel_layouts=stereo,pan=stereo|c0=c1|c1=c1]",
    };
    if (source < 0 || source > 2)
        return ErrBadConstant;
    // Playing on after a pause or a seek sets the channel again: the same
    // channel leaves what is queued alone.
    if (source == m_source)
        return NoError;
    const char *value = filters[source];
    // Asynchronous requests are carried out in the order they were made: a
    // "play" sent right after already hears the new channel, and the window
    // never waits for a player that is busy.
    mpv_set_property_async(m_mpv, kTagChannel, "af", MPV_FORMAT_STRING, &value);
    m_source = source;
    // The output's queue (about a second) still holds the old channel: a
    // seek to where we are empties it.
    if (!m_ended)
        seek(position());
    return NoError;
}

int MpvDevice::putWindow(int x, int y, int w, int h)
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
        ms += double(qMin(m_anchorClock.elapsed(), maxRunOnMs));
    return qBound<qint64>(0, std::llround(ms), len);
}

quint64 MpvDevice::windowHandle() const
{
    return m_videoWindow && m_hasVideo ? quint64(m_videoWindow->winId()) : 0;
}

} // namespace mci
