#pragma once
#include "platform/mci/mediaDevice.h"
#include "platform/mci/mpv/pictureWindow.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

struct mpv_handle;
struct mpv_event;
struct mpv_event_property;
class QEventLoop;

Q_DECLARE_LOGGING_CATEGORY(lcMpv)

namespace mci {

// One open media file on libmpv: videos and the sound formats the light
// path does not take. Lives in the module that alone links libmpv. Status
// questions are answered from the state below, which mpv's property
// notifications keep current: nothing asks mpv per call. A player that never
// had a picture window in use is kept when its device closes and serves the
// next file; any other ends on a thread of its own, its picture window kept
// out of sight until it has. A new player is made only once every earlier
// one has ended: the open waits for them within its deadline.
//
// The device's parts: the MCI commands and status replies (mpvDevice.cpp),
// opening a file (mpvLoad.cpp), mpv's news turned into device state
// (mpvEvents.cpp), the players kept and ending (mpvPlayers.h) and the
// windows the picture is shown in (pictureWindow.h).
class MpvDevice : public QObject, public MediaDevice
{
    Q_OBJECT
public:
    ~MpvDevice() override;

    // Loads the file, paused, and returns once it is loaded or refused, no
    // later than the deadline and at once when the request is abandoned.
    // Runs the event loop meanwhile, so the windows keep answering.
    static int open(const OpenRequest &request, QDeadlineTimer deadline, std::unique_ptr<MpvDevice> &out);
    // Ends the player kept between files (program end).
    static void shutdown();

    int play() override;
    int pause() override;
    int stop() override;
    int seek(qint64 ms) override;
    int setVolume(int level) override;
    int setSource(int source) override;
    int putWindow(int x, int y, int w, int h) override;

    QString mode() const override;
    qint64 position() const override;
    qint64 length() const override;
    quint64 windowHandle() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MpvDevice();
    int load(const OpenRequest &request, QDeadlineTimer deadline);
    int waitForFile(const OpenRequest &request, QDeadlineTimer deadline);
    int createPlayer(const QByteArray &ao, bool askServer, bool &serverAnswers);
    static int makePlayer(const QByteArray &aoList, mpv_handle *&mpv);
    void applyVolume();
    void setAoName(const QByteArray &name);
    void readTracks();
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void onProperty(const mpv_event_property &property);
    void onTimePos(const mpv_event_property &property);
    void onDuration(const mpv_event_property &property);
    void onEofReached(const mpv_event_property &property);
    void onPause(const mpv_event_property &property);
    void onCurrentAo(const mpv_event_property &property);
    void judgeLeap();
    void onOutputChecked(const QByteArray &name);
    bool belongsOnServer(const QByteArray &name) const;
    void reopenOutput();
    void checkEnd();
    bool soundPlayedOut() const;
    void watchOutput();
    void ensureWatching();
    void finishTrack();
    void anchorAt(double ms);
    void command(std::initializer_list<const char *> args, quint64 tag = 0);
    void setFlag(const char *name, bool on);

    static void wakeup(void *self);

    // What an asynchronous request's reply is about.
    static constexpr quint64 kTagLoad = 1;
    static constexpr quint64 kTagAoVolume = 2;
    static constexpr quint64 kTagChannel = 3;
    static constexpr quint64 kTagOutputCheck = 4;
    static constexpr quint64 kTagSeekBase = 1000;    // and up: one per seek

    // The observed mpv properties and what each updates: one table, one dispatch.
    struct Observed {
        const char *name;
        int format;     // mpv_format
        void (MpvDevice::*apply)(const mpv_event_property &);
    };
    static const Observed kObserved[5];

    mpv_handle *m_mpv = nullptr;
    QByteArray m_ao;                    // the audio output the player was made with
    PictureWindow m_picture;
    // mpv may have made its video output inside the picture window: from the
    // load of a file that may have a picture on. Such a player is never kept.
    bool m_pictureOffered = false;

    // The load: our file's playlist entry, and how far it got.
    enum class Load { Waiting, Loaded, Refused };
    Load m_load = Load::Waiting;
    qint64 m_entryId = -1;
    bool m_started = false;             // mpv has begun our file; news before that is of an earlier one
    QEventLoop *m_loadLoop = nullptr;
    bool m_videoTracks = false;         // the file has a picture of any kind

    // The level is applied on the sound server's stream when mpv plays
    // there (heard at once), else by mpv's own filter ahead of the output's queue.
    int m_level = 1000;
    enum class Output { None, Pulse, Other };
    Output m_output = Output::None;     // mpv's audio output, once it is up
    int m_aoVolumeSets = 0;             // stream volume settings not yet answered
    int m_filter = 0;                   // the channel filter in force (setSource())
    int m_sourceChannels = 0;           // of the audio track played; 0 when not known
    std::atomic_bool m_drainQueued{false};

    // A sound server that goes away, or was not answering when the file
    // opened, leaves mpv on its null output, which keeps time (or on any
    // other output mpv found while looking); it is asked every quarter
    // second and, once it answers, the output is opened on it again, until
    // mpv reports its output on the server: an attempt that fails (the
    // server came back while mpv was still looking, or is not ready to take
    // a stream yet) is tried again, after a second, then every two. A server that
    // stops answering in the middle holds mpv's clock still: the device's
    // clock then runs on alone, and once mpv plays again it is sent to where
    // that clock has got to. One that goes away, or an output opened anew,
    // drops what mpv had queued unheard, and mpv's clock leaps past it: the
    // track is sent back to where the device's clock, running on from what
    // was heard, has got to (judgeLeap()).
    QByteArray m_aoList;                // the outputs to try, in order
    std::function<bool(int)> m_serverAnswers;
    std::function<void(QWindow *)> m_showOwnWindow;
    bool m_waitingForServer = false;
    bool m_aoSetNull = false;           // "ao" is set to null (the server did not answer at the open)
    bool m_outputAsked = false;         // mpv is asked which output it plays on
    QElapsedTimer m_reopenClock;        // since the output was last opened anew
    int m_reopenSpacingMs = 0;          // before the next attempt may follow
    bool m_freeClock = false;
    bool m_clockMoved = false;          // mpv's clock has moved since the last play or seek
    double m_lastTimePos = -1;
    QElapsedTimer m_timePosClock;       // since mpv last reported a new time-pos while playing
    QTimer m_watch;

    // Device state (milliseconds).
    Run m_run = Run::Stopped;
    bool m_ended = false;
    double m_duration = 0;
    // The position runs on from the last time-pos mpv reported (the anchor)
    // while playing, and stands still otherwise.
    double m_anchorMs = 0;
    QElapsedTimer m_anchorClock;
    bool m_anchorReadLate = false;      // dated when mpv's news of it was read (a seek's landing)
    // mpv has decoded everything (eof-reached) and, with the output drained,
    // paused itself (keep-open): together they are the end of the track.
    bool m_eof = false;
    // mpv's clock went to the end of the file once it had decoded the last
    // of it, while its output still plays what it holds: the position runs
    // on from what was heard until the output has played it out.
    bool m_draining = false;
    double m_leapMs = -1;               // mpv's clock leapt ahead to here: judged once the batch of news is read
    QTimer m_heardOut;                  // the last of it reaches the listener after mpv's output has drained
    bool m_mpvPaused = true;
    bool m_hasVideo = false;
    int m_videoWidth = 0, m_videoHeight = 0;
    // A seek counts until mpv has restarted playback after the newest one;
    // until then the target is the position.
    bool m_seekPending = false;
    bool m_seekIssued = false;
    bool m_landedAtEnd = false;         // the newest seek landed at the end: nothing is left to play
    // Since playing began or went on from a point (a play, a seek landing),
    // and that point: the longest the rest of the file takes to be heard.
    QElapsedTimer m_playClock;
    double m_playFromMs = 0;
    quint64 m_seekTag = 0;
    qint64 m_seekTarget = 0;
};

} // namespace mci
