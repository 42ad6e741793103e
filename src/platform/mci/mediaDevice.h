#pragma once
#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

struct mpv_handle;
struct mpv_event;
struct mpv_event_property;
class QWindow;

namespace mci {
namespace midi { struct Song; }

struct OpenRequest {
    QString path;
    QString deviceType;     // one of mci::type, already checked
    bool hasParent = false;
    quint64 parent = 0;     // native window the video is placed in
    QString audioOutput;    // mpv "ao" value
    QString pcmFile;        // target of the "pcm" output
};

// One open media file on libmpv. MIDI songs are synthesised as mpv reads
// them, on its own thread. Status questions are answered from the state below, which
// mpv's property notifications keep current: nothing asks mpv per call.
class MediaDevice : public QObject
{
    Q_OBJECT
public:
    ~MediaDevice() override;

    // Loads the file, paused, and returns once it is loaded or refused (never
    // later than the deadline). Runs no event loop meanwhile.
    static int open(const OpenRequest &request, QDeadlineTimer deadline, std::unique_ptr<MediaDevice> &out);

    int play();
    int pause();
    int stop();
    int seek(qint64 ms, bool toEnd);
    int setVolume(int level);           // 0..1000, proportional amplitude
    int setSource(int source);          // 0 stereo, 1 left, 2 right
    int putWindow(int x, int y, int w, int h);

    QString mode() const;
    qint64 position() const;
    qint64 length() const;
    // The native window showing the picture; 0 when there is none.
    quint64 windowHandle() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MediaDevice();
    int load(const OpenRequest &request, QDeadlineTimer deadline);
    int createVideoWindow(quint64 parent);
    int createOwnWindow(const QString &title);
    void createPictureWindow();
    void fitPictureWindow();
    void readTracks();
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void onProperty(const mpv_event_property &property);
    void onTimePos(const mpv_event_property &property);
    void onDuration(const mpv_event_property &property);
    void onEofReached(const mpv_event_property &property);
    void onPause(const mpv_event_property &property);
    void checkEnd();
    void finishTrack();
    void anchorAt(double ms);
    void command(std::initializer_list<const char *> args, quint64 tag = 0);
    void setFlag(const char *name, bool on);

    static void wakeup(void *self);

    // The observed mpv properties and what each updates: one table, one dispatch.
    struct Observed {
        const char *name;
        int format;     // mpv_format
        void (MediaDevice::*apply)(const mpv_event_property &);
    };
    static const Observed kObserved[4];

    enum class Run { Stopped, Playing, Paused };

    mpv_handle *m_mpv = nullptr;
    std::shared_ptr<const midi::Song> m_song;   // the MIDI song mpv's stream synthesises
    QPointer<QWindow> m_videoWindow;
    bool m_ownWindow = false;           // a top-level window of the device's own
    quint32 m_pictureWindow = 0;        // the X window mpv draws in, inside m_videoWindow
    std::atomic_bool m_drainQueued{false};

    // Device state (milliseconds).
    Run m_run = Run::Stopped;
    bool m_ended = false;
    double m_duration = 0;
    // The position runs on from the last time-pos mpv reported (the anchor)
    // while playing, and stands still otherwise.
    double m_anchorMs = 0;
    QElapsedTimer m_anchorClock;
    // mpv has decoded everything (eof-reached) and, with the output drained,
    // paused itself (keep-open): together they are the end of the track.
    bool m_eof = false;
    bool m_mpvPaused = true;
    bool m_hasVideo = false;
    int m_videoWidth = 0, m_videoHeight = 0;
    // A seek counts until mpv has restarted playback after the newest one;
    // until then the target is the position.
    bool m_seekPending = false;
    bool m_seekIssued = false;
    quint64 m_seekTag = 0;
    qint64 m_seekTarget = 0;
};

} // namespace mci
