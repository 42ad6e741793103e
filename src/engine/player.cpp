#include "engine/player.h"

#include "core/dqMySleep.h"
#include "core/fileShell.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "engine/playListEntries.h"
#include "engine/playerEvents.h"
#include "engine/playerInfo.h"
#include "engine/playerState.h"
#include "engine/trackFiles.h"
#include "engine/trackSideEffects.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "platform/numbers.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <exception>

Q_LOGGING_CATEGORY(lcPlayer, "dq.engine.player")

QString nowPlay_File;
QString nowPlay_Title;

namespace {

quint64 g_generation = 0;
// The display title without its list-position prefix, so a failed open that
// keeps the previous title never prefixes it twice.
QString g_baseTitle;

const QString kAlias = QStringLiteral("NOWMUSIC");

int send(const QString &command)
{
    return mci::sendString(command);
}

void showFailure(const char *what)
{
    msgbox::show(QString::fromLocal8Bit(what), msgbox::Critical, error_Title);
}

bool isVideoType(const QString &type)
{
    return type == QLatin1String("MPEGVideo") || type == QLatin1String("MPEGVideo2");
}

playerEvents &events()
{
    return playerEvents::instance();
}

void reset_Stopped_State()
{
    playerState::instance().refresh();
    emit events().stopped();
}

// Step 11 of an open: the display title from the file name or the tag, with
// the list position in front when the playlist has a selected entry.
void build_Title(const QString &path, bool opened)
{
    if (opened)
        g_baseTitle = get_Song_Name(path);
    QString title = g_baseTitle;
    const bool tagged = read_Mp3_Tag(nowPlay_File);
    const id3v1::Fields &tag = player::tag();
    const bool anyTag = !tag.artist.isEmpty() || !tag.title.isEmpty() || !tag.album.isEmpty() || !tag.year.isEmpty()
                        || !tag.comment.isEmpty() || !tag.genre.isEmpty();
    const bool usable = tagged && anyTag;
    player::announceTagUsable(usable);
    if (usable) {
        if (!tag.artist.isEmpty() && !tag.title.isEmpty())
            title = tag.artist + QStringLiteral(" -- ") + tag.title;
        else if (!tag.title.isEmpty())
            title = QStringLiteral("No Artist -- ") + tag.title;
        else if (!tag.artist.isEmpty())
            title = tag.artist + QStringLiteral(" -- No Title");
        g_baseTitle = title;
    }

    // The playing entry is the list's selected, current row (select_Playing_Item).
    const int row = player::playingRow(path);
    if (row >= 0)
        title = QStringLiteral("〖%1/%2〗 ").arg(row + 1).arg(playListEntries::instance().count()) + title;
    nowPlay_Title = title;
}

bool open_Music_Steps(const QString &path)
{
    if (path.isEmpty() || !file_Exists(path))
        return false;
    close_Music(0);
    reset_Stopped_State();
    const quint64 generation = ++g_generation;
    // The video window's making and the wait for a file the video back-end
    // opens let the windows run: a track change or a stop given meanwhile
    // is newer than this open, which then ends without a word, leaving the
    // title, the list position and the windows to the newer one.
    const auto superseded = [generation] { return generation != g_generation; };

    // Short (8.3) paths do not exist here: the device takes the path as it is.
    const QString type = get_Device_Type(path);
    if (type.isEmpty())
        return false;
    QString command = QStringLiteral("open ") + path + QStringLiteral(" type ") + type + QStringLiteral(" alias ") + kAlias;

    nowPlay_File = path;
    save_LastPlayFileName(path);
    load_File_Info(path);
    select_Playing_Item(nowPlay_File);

    const player::WindowAnswers &windows = player::windowAnswers();
    if (isVideoType(type)) {
        if (videoInterface_Value == 0) {
            command += QStringLiteral(" style child ");
        } else if (videoInterface_Value == 1) {
            const quint64 screen = windows.newVideoScreen ? windows.newVideoScreen() : 0;
            if (superseded())
                return false;
            if (screen != 0)
                command += QStringLiteral(" parent ") + QString::number(screen) + QStringLiteral(" style CHILD ");
        }
    }

    const int opened = send(command);
    if (superseded())
        return false;
    if (videoInterface_Value == 1)
        emit events().videoPlaced(windows.placeVideo && windows.placeVideo());
    if (superseded())
        return false;
    send(QStringLiteral("set NOWMUSIC time format milliseconds"));
    build_Title(path, opened == 0);

    playerState::instance().refresh();
    emit events().opened(nowPlay_Title);
    return opened == 0;
}

// The fade-in: from 0 up to the level the volume bar had when it began, one
// unit a step over the last five and six units a step before that.
bool fade_In(quint64 generation)
{
    const double start = player::volumeBarLevel();
    const long long target = num::roundHalfEven(start);
    dqMySleep waiter;
    for (long long i = 0; i <= target; ++i) {
        const double current = player::volumeBarLevel();
        // Never louder than the bar says now: a user who mutes during the fade stays muted.
        const long long ceiling = num::roundHalfEven(current);
        if (i >= ceiling) {
            set_Volume(int(ceiling));
            break;
        }
        set_Volume(int(i));
        if (current > double(i) + 5)
            i += 5;
        QCoreApplication::processEvents();
        if (generation != g_generation)
            return false;
        waiter.Wait(1);
        if (generation != g_generation)
            return false;
    }
    return true;
}

bool play_Music_Steps()
{
    const quint64 generation = g_generation;
    set_Volume(0);
    if (send(QStringLiteral("play NOWMUSIC")) != 0 || get_Length() == 0) {
        reset_Stopped_State();
        return false;
    }
    // The windows show the track as playing from the first step of the
    // fade-in, which lets them paint: not a quarter second later.
    playerState::instance().refresh();
    if (!fade_In(generation))
        return false;

    const player::WindowAnswers &windows = player::windowAnswers();
    for (int ch = 0; ch < 3; ++ch) {
        if (!windows.channelShown || !windows.channelShown(ch))
            continue;
        set_Audio_Source(ch);
        emit events().audioSourceApplied(ch);
    }

    load_Lrc(nowPlay_File);
    if (generation != g_generation)
        return false;
    emit events().playStarted();
    return true;
}

} // namespace

namespace player {
quint64 generation()
{
    return g_generation;
}
} // namespace player

QString get_Song_Name(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString get_Device_Type(const QString &path)
{
    const QString ext = get_File_Ext(path);
    static const QStringList sequencer = {"MID", "RMI", "IDI"};
    static const QStringList video2 = {"ASX", "IVF", "LSF", "LSX", "P2V", "WAX", "WVX", "WMX", "WMP"};
    static const QStringList refused = {"RM", "RAM", "RA", "RMVB"};
    if (sequencer.contains(ext))
        return QStringLiteral("Sequencer");
    if (ext == QLatin1String("WAV"))
        return QStringLiteral("Waveaudio");
    if (video2.contains(ext))
        return QStringLiteral("MPEGVideo2");
    if (refused.contains(ext))
        return QString();
    return QStringLiteral("MPEGVideo");
}

bool open_Music(const QString &path)
{
    try {
        return open_Music_Steps(path);
    } catch (const std::exception &e) {
        showFailure(e.what());
        return false;
    }
}

bool play_Music()
{
    try {
        return play_Music_Steps();
    } catch (const std::exception &e) {
        showFailure(e.what());
        return false;
    }
}

bool pause_Music()
{
    const bool paused = send(QStringLiteral("pause NOWMUSIC")) == 0;
    playerState::instance().refresh();
    return paused;
}

bool close_Music(int keepUi)
{
    const bool closed = send(QStringLiteral("close NOWMUSIC")) == 0;
    ++g_generation;
    abandon_Lrc_Lookup();
    playerState::instance().closed();
    if (keepUi != 0)
        return closed;
    emit events().closed();
    return closed;
}

int device_Play_State()
{
    QString mode;
    mci::sendString(QStringLiteral("status NOWMUSIC mode"), &mode, 255);
    if (mode.startsWith(QLatin1String("playing")) || mode.startsWith(QStringLiteral("播放")))
        return 3;
    if (!mode.startsWith(QLatin1String("stopped")) && !mode.startsWith(QStringLiteral("停止")))
        return 2;
    return 0;
}

int check_Play_State()
{
    const int state = device_Play_State();
    if (state != 0)
        return state;
    if (isAutoPlay_Value != 0)
        return 1;
    if (lrcEditor_Visible)
        return 0;
    switch (playMode_Value) {
    case 2:
        close_Music(0);
        if (open_Music(nowPlay_File))
            play_Music();
        break;
    case 0: change_Song(1); break;
    case 1: change_Song(3); break;
    default: break;
    }
    return 0;
}

void change_Song(int song_Step)
{
    QString path;
    if (lrcEditor_Visible) {
        path = nowPlay_File;
    } else {
        const playListEntries &list = playListEntries::instance();
        const int n = list.count();
        int k = current_Play_Index;
        switch (song_Step) {
        case 1:
            k = k < n ? k + 1 : 1;
            break;
        case 2:
            if (k > 1 && k - 1 <= n)
                k = k - 1;
            else if (n >= 1)
                k = 1;
            else
                return;
            break;
        case 3:
            k = n > 0 ? int(QRandomGenerator::global()->bounded(1, n + 1)) : 1;
            break;
        default:
            return;
        }
        current_Play_Index = k;
        path = list.path(k - 1);
    }
    // A file the path test refuses is not opened, so the track that played
    // must not go on playing under the new index.
    if (path.isEmpty() || !file_Exists(path)) {
        close_Music(0);
        reset_Stopped_State();
        return;
    }
    if (open_Music(path))
        play_Music();
}

quint64 get_Video_Handle()
{
    QString reply;
    mci::sendString(QStringLiteral("status NOWMUSIC window handle"), &reply, 80);
    return quint64(qMax(0.0, num::val(reply)));
}
