#pragma once
#include <QString>

// One MCI command string taken apart. Only the vocabulary the player sends is
// understood; everything else is refused with MCI's own error numbers.
namespace mci {

struct Command {
    enum Verb { None, Open, Set, Play, Pause, Stop, Close, Seek, Status, SetAudio, Put };
    enum StatusItem { Mode, Position, Length, WindowHandle };
    enum AudioItem { Volume, Source };

    Verb verb = None;
    int error = 0;          // nonzero: the command is refused with this code
    QString alias;

    // open
    QString path;
    QString deviceType;
    bool styleChild = false;
    bool hasParent = false;
    quint64 parent = 0;

    // seek
    qint64 seekTo = 0;
    bool seekToEnd = false;

    // status
    StatusItem statusItem = Mode;

    // setaudio
    AudioItem audioItem = Volume;
    int volume = 0;
    int source = 0;         // 0 stereo, 1 left, 2 right

    // put ... window at
    int x = 0, y = 0, w = 0, h = 0;
};

// Parses a command string. Keywords compare without regard to letter case;
// blanks between words may repeat. The path of "open" runs up to the last
// " type " (paths contain blanks), or is enclosed in double quotes.
Command parseCommand(const QString &text);

} // namespace mci
