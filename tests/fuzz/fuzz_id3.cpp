// ID3v1 tag reading: the bytes are a whole audio file; the reader takes the
// last 128 bytes from disk.
#include "fuzz/fuzzSupport.h"

#include "formats/id3v1.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QString path = fuzz::asFile(input, QStringLiteral("song.mp3"));
    id3v1::Fields fromFile;
    const bool read = id3v1::readFile(path, fromFile);

    id3v1::Fields f;
    const bool isTag = input.size() >= id3v1::recordSize && id3v1::parse(input.right(id3v1::recordSize), f);
    if (read != isTag || (read && (fromFile.title != f.title || fromFile.genre != f.genre)))
        std::abort();
    // A field of n bytes never gives more than n characters.
    if (isTag && (f.title.size() > 30 || f.artist.size() > 30 || f.album.size() > 30 || f.year.size() > 4
                  || f.comment.size() > 30))
        std::abort();
    return 0;
}
