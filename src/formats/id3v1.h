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

// One text field: cut at its first NUL, decoded (UTF-8 when valid, else
// GB18030), blanks trimmed.
QString fieldText(const QByteArray &bytes);

// Reads the record at the end of the file: false for a missing, short,
// untagged or unreadable file.
bool readFile(const QString &path, Fields &out);

} // namespace id3v1
