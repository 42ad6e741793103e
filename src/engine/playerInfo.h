#pragma once
#include <QString>

#include "formats/id3v1.h"

// The ID3v1 tag reader and the tag store: the tag last read, which the
// engine and the search windows read and the tag window shows.

// Reads the 128-byte ID3v1 record at the end of the file into the tag store
// (playerEvents::tagRead follows).
// True when a tag was read; False for a missing, short, untagged or
// unreadable file, which leaves the store as it was.
bool read_Mp3_Tag(const QString &path);

// True when the tag store holds the tag read from exactly this path by the
// last read_Mp3_Tag (false after a read that found no tag): the lyrics lookup
// only searches by the tag when it belongs to the playing file.
bool tagStore_BelongsTo(const QString &path);

namespace player {
// The tag store: empty fields until a tag was read.
const id3v1::Fields &tag();
// Whether the opened file's tag is worth showing: the track-information
// window offers the tag window only then. False until a file was opened.
bool tagUsable();
// Keeps the verdict for the opened file and tells the windows
// (playerEvents::tagUsable).
void announceTagUsable(bool usable);
} // namespace player
