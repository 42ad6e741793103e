#pragma once
#include <QObject>
#include <QString>

#include <functional>

// How the engine and the windows talk without the engine knowing a window.
// News goes up as one signal of playerEvents each; the few things the engine
// must ask (what the volume bar shows, where a video goes) are answered by
// functions the window layer hands in. Both are wired in src/app/. With
// nothing wired the engine still plays: nobody hears the news, and the
// answers are full volume, no channel choice and no video window.
class playerEvents : public QObject
{
    Q_OBJECT
public:
    static playerEvents &instance();

signals:
    // The player windows should show the stopped state (a track was closed
    // for another, failed to start, or a track change found no file).
    void stopped();
    // A track was opened: the lists should mark `path` as the playing entry,
    // with `row` (0-based, -1 when the list does not hold it) as the current row.
    void playingEntry(const QString &path, int row);
    // The facts of the opened file were worked out (trackSideEffects::last_File_Info).
    void fileInfoChanged();
    // read_Mp3_Tag stored a new tag (player::tag()).
    void tagRead();
    // Whether the opened file's tag is worth showing; the tag window hides when not.
    void tagUsable(bool usable);
    // A video opened inside the video window; `placed` says whether its
    // picture could be put there.
    void videoPlaced(bool placed);
    // The open is done; `title` is the new display title (nowPlay_Title).
    void opened(const QString &title);
    // Channel `audioSource` (0 stereo, 1 left, 2 right) was applied at a start.
    void audioSourceApplied(int audioSource);
    // Playback started after the fade-in: the lyrics clock may run.
    void playStarted();
    // The track was closed for good (not only its device).
    void closed();
    // The lyrics lookup's progress text for the desktop lyrics.
    void lyricsStatus(const QString &text);
    // Load the lyrics of this LRC file; "" when the track has none.
    void lyricsLoad(const QString &path);
    // Lyrics were found (true) or not (false) for the playing file.
    void lyricsFound(bool found);
};

namespace player {

// What the engine asks of the windows. An empty function gives the answer
// named above.
struct WindowAnswers {
    // The level 0..1000 the volume bar shows now, not rounded.
    std::function<double()> volumeBarLevel;
    // True when the channel `audioSource` is the one the player shows as chosen.
    std::function<bool(int audioSource)> channelShown;
    // A fresh video window for the video about to open: the native handle of
    // its picture area, 0 when there is none.
    std::function<quint64()> newVideoScreen;
    // Puts the open video's picture over the video window's picture area.
    std::function<bool()> placeVideo;
};
void answerFrom(const WindowAnswers &answers);
const WindowAnswers &windowAnswers();

} // namespace player
