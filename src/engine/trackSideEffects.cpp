#include "engine/trackSideEffects.h"

#include "core/fileShell.h"
#include "core/folderSet.h"
#include "core/publciParameter.h"
#include "core/saveFailure.h"
#include "engine/playListEntries.h"
#include "engine/player.h"
#include "engine/playerEvents.h"
#include "engine/playerInfo.h"
#include "engine/trackFiles.h"
#include "formats/lrcReader.h"
#include "onlinecore/lrc_Internet_Search.h"
#include "platform/net/netScope.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <optional>

Q_LOGGING_CATEGORY(lcLookup, "dq.engine.lyrics")

namespace {

fileInfo_Texts lastInfo;
bool frameEnabled = false;

// Lookup state between calls; nothing outside load_Lrc reads it.
QString lrc_Song_Folder;
QString lrc_Dir_Result;
QString lrc_Search_Key;
bool lrc_Search_OK = false;
bool lrc_Down_OK = false;

// Each lookup takes a number; a lookup that finds a newer number after a
// message pump (another track, a seek, a resume) gives up quietly.
quint64 lookupGeneration = 0;

void setStatus(const QString &text)
{
    emit playerEvents::instance().lyricsStatus(text);
}

void loadLyrics(const QString &path)
{
    emit playerEvents::instance().lyricsLoad(path);
}

enum class Attempt { Failed, Loaded, Abandoned };

struct Lookup {
    quint64 generation;       // this lookup's number
    quint64 engineGeneration; // the engine's open/close count when it began
    QString path;
    bool stale() const
    {
        return generation != lookupGeneration || engineGeneration != player::generation() || nowPlay_File != path;
    }
};

Attempt attempt(const QString &words, const QString &target, const Lookup &lookup)
{
    auto stale = [&] { return lookup.stale(); };
    lrc_Search_OK = lrc_Search_Start(words);
    if (stale())
        return Attempt::Abandoned;
    // A search that found no link leaves element 0 empty (or no element).
    if (!lrc_Search_OK || lrc_Link_List.isEmpty() || lrc_Link_List.first().isEmpty())
        return Attempt::Failed;
    setStatus(QStringLiteral("正在下载歌词..."));
    const QString link = lrc_Link_List.first();
    // A page that is not lyrics (a search or error page sent with 200) would
    // hide the track's lyrics from every later lookup: the download goes to a
    // scratch file and only lyrics reach the target.
    lrc_Down_OK = down_Lrc_File(link, target, trackSideEffects::isLyrics);
    if (stale())
        return Attempt::Abandoned;
    if (!lrc_Down_OK) {
        // Lyrics the user put in place meanwhile are kept, and they are the
        // ones this track shows.
        const QString appeared = trackSideEffects::findLrc(QFileInfo(target).path(), get_Song_Name(lookup.path));
        if (!appeared.isEmpty()) {
            loadLyrics(appeared);
            set_LrcInfo_Frame_Enabled(true);
            return Attempt::Loaded;
        }
        qCInfo(lcLookup) << "no lyrics downloaded from" << link;
        return Attempt::Failed;
    }
    loadLyrics(target);
    set_LrcInfo_Frame_Enabled(true);
    return Attempt::Loaded;
}

// The web part of a lookup: searches by the tag, then by the file title.
struct WebLookup {
    Lookup lookup;
    QString title;
    QString target;
};
std::optional<WebLookup> pendingWeb;
bool webRunning = false;
bool webHeld = false;
QPointer<net::Scope> webScope;

void web_Part(const WebLookup &web)
{
    const Lookup &lookup = web.lookup;
    // All searches and the download together: a site that drips or hangs
    // costs the lookup this long at most.
    net::Scope scope(lrc_Lookup_Deadline_Ms);
    webScope = &scope;
    qCInfo(lcLookup) << "web lookup for" << web.title;
    // The tag store keeps the last tag it read; it only speaks for this file
    // when this file's own tag was read.
    if (tagStore_BelongsTo(lookup.path)) {
        const QString A = player::tag().artist;
        const QString T = player::tag().title;
        if (!A.isEmpty() || !T.isEmpty()) {
            setStatus(QStringLiteral("正在以属性标志从可选网站搜索..."));
            lrc_Search_Key = T.isEmpty() ? A : A.isEmpty() ? T : T + QLatin1Char(' ') + A;
            switch (attempt(lrc_Search_Key, web.target, lookup)) {
            case Attempt::Loaded:
            case Attempt::Abandoned:
                return;
            case Attempt::Failed:
                break;
            }
            switch (attempt(T, web.target, lookup)) {
            case Attempt::Loaded:
            case Attempt::Abandoned:
                return;
            case Attempt::Failed:
                break;
            }
        }
    }
    setStatus(QStringLiteral("正在以文件名从可选网站搜索..."));
    switch (attempt(web.title, web.target, lookup)) {
    case Attempt::Loaded:
    case Attempt::Abandoned:
        return;
    case Attempt::Failed:
        break;
    }
    if (lookup.stale())
        return;
    loadLyrics(QString());
    set_LrcInfo_Frame_Enabled(false);
}

// One web part at a time: a newer lookup stops the running one, which then
// returns through its generation checks, and takes its turn after it.
void run_Web_Lookups()
{
    if (webRunning || webHeld)
        return;
    webRunning = true;
    while (pendingWeb && !webHeld) {
        const WebLookup web = *pendingWeb;
        pendingWeb.reset();
        if (!web.lookup.stale())
            web_Part(web);
    }
    webRunning = false;
}

} // namespace

const fileInfo_Texts &last_File_Info()
{
    return lastInfo;
}

bool lrcInfo_Frame_Enabled()
{
    return frameEnabled;
}

void set_LrcInfo_Frame_Enabled(bool on)
{
    frameEnabled = on;
    emit playerEvents::instance().lyricsFound(on);
}

namespace trackSideEffects {

QString groupedBytes(qint64 bytes)
{
    if (bytes == 0)
        return QString();
    return QLocale::system().toString(bytes);
}

fileInfo_Texts fileInfo(const QString &path)
{
    fileInfo_Texts t;
    const QFileInfo fi(path);
    // Present only under exactly this name: a name stored in another letter
    // case counts as missing, as it did where names were compared exactly.
    const bool present = !path.isEmpty() && fi.isFile() && fi.fileName() == path.mid(path.lastIndexOf(u'/') + 1);
    if (!present) {
        t.playName = info_TrackName;
        t.playPath = info_Directory;
        t.playFile_Size = info_FileSize + QStringLiteral("0 bytes");
        t.playFile_DateCreated = info_Created;
        return t;
    }
    t.playName = info_TrackName + get_Song_Name(path);
    t.playPath = info_Directory + get_File_Folder(path);
    t.playFile_Size = info_FileSize + groupedBytes(fi.size()) + QStringLiteral(" bytes") + QStringLiteral("   ")
        + info_Format + get_File_Ext(path);
    QDateTime created = fi.birthTime();
    if (!created.isValid())
        created = fi.metadataChangeTime();
    t.playFile_DateCreated = info_Created + QLocale::system().toString(created, QLocale::ShortFormat);
    return t;
}

QString findLrc(const QString &folder, const QString &title)
{
    if (folder.isEmpty() || title.isEmpty())
        return QString();
    const QString wanted = title + QStringLiteral(".lrc");
    const QString found = paths::realNameOnDisk(paths::join(folder, title + QStringLiteral(".LRC")));
    if (found.isEmpty() || QFileInfo(found).fileName().toUpper() != wanted.toUpper())
        return QString();
    return found;
}

bool hasTimeStamp(const QStringList &lines)
{
    static const QRegularExpression stamp(QStringLiteral("\\[\\d+:\\d\\d"));
    for (const QString &line : lines)
        if (line.contains(stamp))
            return true;
    return false;
}

bool isLyrics(const QByteArray &bytes)
{
    const lrc::FileLines got = lrc::readBytes(bytes);
    return got.ok && hasTimeStamp(got.lines);
}

} // namespace trackSideEffects

namespace player {

int playingRow(const QString &path)
{
    const playListEntries &list = playListEntries::instance();
    if (path.isEmpty() || !list.holdsPath(path))
        return -1;
    const int playing = current_Play_Index - 1;
    return list.path(playing) == path ? playing : list.indexOfPath(path);
}

} // namespace player

void select_Playing_Item(const QString &path)
{
    if (path.isEmpty())
        return;
    // The playing row also becomes the current row, so that the list position
    // in the display title and a resume at start-up name the playing entry.
    emit playerEvents::instance().playingEntry(path, player::playingRow(path));
}

void load_File_Info(const QString &path)
{
    lastInfo = trackSideEffects::fileInfo(path);
    emit playerEvents::instance().fileInfoChanged();
}

void load_Lrc(const QString &path)
{
    lrc_Song_Folder = get_File_Folder(path);
    if (lrc_Song_Folder.isEmpty())
        return;
    const Lookup lookup{++lookupGeneration, player::generation(), path};
    // A web lookup still running belongs to an earlier start: its request
    // ends now and whatever it finds is dropped.
    pendingWeb.reset();
    if (webScope)
        webScope->stop();
    const QString title = get_Song_Name(path);

    QString found = trackSideEffects::findLrc(lrcSave_Folder, title);
    if (!found.isEmpty()) {
        lrc_Dir_Result = QFileInfo(found).fileName().toUpper();
        loadLyrics(found);
        set_LrcInfo_Frame_Enabled(true);
        return;
    }
    found = trackSideEffects::findLrc(lrc_Song_Folder, title);
    if (!found.isEmpty()) {
        lrc_Dir_Result = QFileInfo(found).fileName().toUpper();
        loadLyrics(found);
        set_LrcInfo_Frame_Enabled(true);
        // A copy in the lyrics folder, as the desktop lyrics hold them.
        const lrc::FileLines file = lrc::readFile(found);
        if (file.ok)
            save_Lrc_File(paths::join(lrcSave_Folder, title + QStringLiteral(".Lrc")), 0,
                          lrc::forDesktop(file.lines).lines);
        return;
    }
    lrc_Dir_Result.clear();

    if (!check_Folder_Write(lrcSave_Folder)) {
        loadLyrics(QString());
        set_LrcInfo_Frame_Enabled(false);
        return;
    }
    const QString target = paths::join(lrcSave_Folder, title + QStringLiteral(".LRC"));
    // Lyrics that could not be stored under their name are not fetched.
    if (!paths::nameFits(target)) {
        qCInfo(lcLookup) << "the lyrics' file name is too long for the lyrics folder:" << title;
        loadLyrics(QString());
        set_LrcInfo_Frame_Enabled(false);
        setStatus(saveFailure::nameTooLongText());
        return;
    }
    // The web can take seconds or hang: it runs from the event loop once the
    // caller (start-up, a button, the end of a track) is done, so windows show
    // and buttons answer meanwhile.
    pendingWeb = WebLookup{lookup, title, target};
    QTimer::singleShot(0, &run_Web_Lookups);
}

void abandon_Lrc_Lookup()
{
    ++lookupGeneration;
    pendingWeb.reset();
    if (webScope)
        webScope->stop();
}

void hold_Web_Lookups(bool on)
{
    webHeld = on;
    if (!on && pendingWeb)
        QTimer::singleShot(0, &run_Web_Lookups);
}

bool lrc_Web_Lookup_Busy()
{
    return webRunning || pendingWeb.has_value();
}
