#include "engine/playerInfo.h"

#include "engine/playerEvents.h"

namespace {
QString tagOwner;
id3v1::Fields store;
bool usableTag = false;
} // namespace

const id3v1::Fields &player::tag()
{
    return store;
}

bool player::tagUsable()
{
    return usableTag;
}

void player::announceTagUsable(bool usable)
{
    usableTag = usable;
    emit playerEvents::instance().tagUsable(usable);
}

bool read_Mp3_Tag(const QString &path)
{
    tagOwner.clear();
    // The whole record is read before anything is stored, so a failing read
    // never leaves the store half old, half new.
    id3v1::Fields f;
    if (!id3v1::readFile(path, f))
        return false;
    store = f;
    tagOwner = path;
    emit playerEvents::instance().tagRead();
    return true;
}

bool tagStore_BelongsTo(const QString &path)
{
    return !tagOwner.isEmpty() && tagOwner == path;
}
