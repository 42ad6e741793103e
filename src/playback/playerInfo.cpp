#include "playback/playerInfo.h"

#include "playback/another_PlayInfo_Form.h"
#include "platform/charset.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcTag, "dq.playback.tag")

QString genre_List;

namespace {

const char *const genreNames[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip Hop",
    "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game",
    "Sound Clip", "Gospel", "Noise", "Alt. Rock", "Bass", "Soul", "Punk", "Space", "Meditative",
    "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial",
    "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta Rap",
    "Top 40", "Christian Rap", "Pop/Punk", "Jungle", "Native American", "Cabaret", "New Wave",
    "Phychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz",
    "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk/Rock", "National Folk",
    "Swing", "Fast-Fusion", "Bebob", "Latin", "Revival", "Celtic", "Blue Grass", "Avantegarde",
    "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band",
    "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music",
    "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club",
    "Tango", "Samba", "Folklore", "Ballad", "power Ballad", "Rhythmic Soul", "Freestyle", "Duet",
    "Punk Rock", "Drum Solo", "A Capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass",
    "Club-House", "Hardcore", "Terror", "indie", "Brit Pop", "Negerpunk", "Polsk Punk", "Beat",
    "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover", "Comteporary Christian",
    "Christian Rock", "Merengue", "Salsa", "Trash Metal", "Anime", "JPop", "Synth Pop",
};
constexpr int genreCount = int(sizeof genreNames / sizeof genreNames[0]);
static_assert(genreCount == 148);

QString tagOwner;

// ID3v1 fields are legacy text, for this player's users mostly GBK. Short GBK
// text often happens to be valid two-byte UTF-8 ("一" D2 BB reads as "һ"), so
// the UTF-8 reading is believed only when it holds a three- or four-byte
// sequence (CJK and the like) or gives nothing beyond Latin (U+0080-U+024F),
// which GBK pairs almost never do.
bool believableUtf8(const QByteArray &bytes)
{
    if (!charset::isValidUtf8(bytes))
        return false;
    bool longSequence = false;
    bool latinOnly = true;
    const QString text = QString::fromUtf8(bytes);
    for (const unsigned char c : bytes)
        if (c >= 0xE0)
            longSequence = true;
    for (const QChar c : text)
        if (c.unicode() > 0x24F)
            latinOnly = false;
    return longSequence || latinOnly;
}

// A UTF-8 text cut by the 30-byte field in the middle of a character is
// still UTF-8: the incomplete tail is dropped. Only a field that fills all
// its bytes can have been cut; empty when this is not such a text.
QByteArray withoutCutUtf8Tail(const QByteArray &bytes)
{
    for (int drop = 1; drop <= 3 && drop < bytes.size(); ++drop) {
        const unsigned char c = static_cast<unsigned char>(bytes.at(bytes.size() - drop));
        if ((c & 0xC0) == 0x80)
            continue;
        if (c >= 0xC0) {
            const QByteArray head = bytes.left(bytes.size() - drop);
            if (believableUtf8(head))
                return head;
        }
        break;
    }
    return {};
}

// Tag text is shown on one line (title, caption marquee, tray tip, search
// words): every run of control characters becomes one blank.
QString oneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        const auto cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph) {
            if (!inRun)
                out += u' ';
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

} // namespace

void load_Genre_List()
{
    QStringList names;
    for (const char *n : genreNames)
        names << QString::fromLatin1(n);
    genre_List = names.join(u'|');
}

QString genre_Name(int g)
{
    if (genre_List.isEmpty())
        load_Genre_List();
    const QStringList genre_Array = genre_List.split(u'|');
    if (g < 0 || g >= genre_Array.size())
        return {};
    return genre_Array.at(g);
}

namespace id3v1 {

QString fieldText(const QByteArray &bytes)
{
    QByteArray b = bytes;
    const qsizetype nul = b.indexOf('\0');
    const bool filled = nul < 0;
    if (!filled)
        b.truncate(nul);
    QString text;
    if (believableUtf8(b)) {
        text = QString::fromUtf8(b);
    } else if (const QByteArray head = filled ? withoutCutUtf8Tail(b) : QByteArray(); !head.isEmpty()) {
        text = QString::fromUtf8(head);
    } else {
        text = charset::decodeAs(b, QStringLiteral("gb18030"));
    }
    text = oneLine(text);
    qsizetype s = 0;
    qsizetype e = text.size();
    while (s < e && text.at(s) == u' ')
        ++s;
    while (e > s && text.at(e - 1) == u' ')
        --e;
    return text.mid(s, e - s);
}

bool parse(const QByteArray &record, Fields &out)
{
    if (record.size() != recordSize || !record.startsWith("TAG"))
        return false;
    out.title = fieldText(record.mid(3, 30));
    out.artist = fieldText(record.mid(33, 30));
    out.album = fieldText(record.mid(63, 30));
    out.year = fieldText(record.mid(93, 4));
    out.comment = fieldText(record.mid(97, 30));
    out.genre = genre_Name(static_cast<unsigned char>(record.at(127)));
    return true;
}

} // namespace id3v1

bool read_Mp3_Tag(const QString &path)
{
    tagOwner.clear();
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    if (file.size() < id3v1::recordSize)
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcTag) << "cannot open for its tag:" << file.errorString();
        return false;
    }
    // The whole record is read before anything is stored, so a failing read
    // never leaves the store half old, half new.
    QByteArray record;
    if (file.seek(file.size() - id3v1::recordSize))
        record = file.read(id3v1::recordSize);
    file.close();
    id3v1::Fields f;
    if (!id3v1::parse(record, f))
        return false;
    auto *store = forms::get<another_PlayInfo_Form>();
    store->playInfo_TitleText->setText(f.title);
    store->playInfo_ArtistText->setText(f.artist);
    store->playInfo_AlbumText->setText(f.album);
    store->playInfo_YearText->setText(f.year);
    store->playInfo_CommentText->setText(f.comment);
    store->playInfo_GenreText->setText(f.genre);
    tagOwner = path;
    return true;
}

bool tagStore_BelongsTo(const QString &path)
{
    return !tagOwner.isEmpty() && tagOwner == path;
}
