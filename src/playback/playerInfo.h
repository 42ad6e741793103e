#pragma once
#include <QByteArray>
#include <QString>

// The ID3v1 tag reader. The tag of the playing file is stored in the six
// text boxes of the tag window another_PlayInfo_Form, which the engine and
// the search windows read back.

// The 148 genre names joined by "|" (filled by load_Genre_List).
extern QString genre_List;

// Builds genre_List; called once at start-up.
void load_Genre_List();

// Name of genre number g (an unsigned byte); empty above 147.
QString genre_Name(int g);

// Reads the 128-byte ID3v1 record at the end of the file into the tag store.
// True when a tag was read; False for a missing, short, untagged or
// unreadable file, which leaves the store as it was.
bool read_Mp3_Tag(const QString &path);

// True when the tag store holds the tag read from exactly this path by the
// last read_Mp3_Tag (false after a read that found no tag): the lyrics lookup
// only searches by the tag when it belongs to the playing file.
bool tagStore_BelongsTo(const QString &path);

namespace id3v1 {

constexpr int recordSize = 128;

struct Fields {
    QString title, artist, album, year, comment, genre;
};

// Decodes a 128-byte record; false when it is not one ("TAG" marker).
bool parse(const QByteArray &record, Fields &out);

// One text field: cut at its first NUL; read as UTF-8 when that is valid and
// believable for a tag (a three- or four-byte sequence, or nothing beyond
// U+024F), else as GB18030; a field that fills all its bytes may end in a
// UTF-8 character cut short, which is dropped. Every run of control
// characters becomes one blank; blanks trimmed.
QString fieldText(const QByteArray &bytes);

} // namespace id3v1
