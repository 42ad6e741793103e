#pragma once
#include <QByteArray>
#include <QString>

// The ID3v1 tag: the 128-byte record at the end of an MP3 file and the
// genre table.

// The 148 genre names joined by "|" (filled by load_Genre_List).
extern QString genre_List;

// Builds genre_List; called once at start-up.
void load_Genre_List();

// Name of genre number g (an unsigned byte); empty above 147.
QString genre_Name(int g);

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

// Reads the record at the end of the file: false for a missing, short,
// untagged or unreadable file.
bool readFile(const QString &path, Fields &out);

} // namespace id3v1
