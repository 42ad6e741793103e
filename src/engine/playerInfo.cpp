#include "playback/playerInfo.h"

#include "playback/another_PlayInfo_Form.h"

namespace {
QString tagOwner;
} // namespace

bool read_Mp3_Tag(const QString &path)
{
    tagOwner.clear();
    // The whole record is read before anything is stored, so a failing read
    // never leaves the store half old, half new.
    id3v1::Fields f;
    if (!id3v1::readFile(path, f))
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
