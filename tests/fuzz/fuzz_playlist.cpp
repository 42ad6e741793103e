// Playlist file loading: the bytes are dqPlayList.m3u, loaded into the
// playlist window's two lists as at start-up, then saved and read back.
#include "fuzz/fuzzSupport.h"

#include "core/folderSet.h"
#include "playlist/playList_Form.h"
#include "playlist/saveOrOpenFile.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

QStringList pathsOf(const std::vector<saveOrOpenFile::PlayListLine> &lines)
{
    QStringList out;
    for (const auto &l : lines)
        out << l.path;
    return out;
}

QStringList listed(ListBox *list)
{
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i)
        out << list->List(i);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        playListSave_Folder = fuzz::scratchDir() + QStringLiteral("/List");
        return QDir().mkpath(playListSave_Folder);
    }();
    if (!ready)
        std::abort();

    const QByteArray input = fuzz::bytes(data, size);
    const QStringList parsed = pathsOf(saveOrOpenFile::parsePlayList(input));
    QFile file(saveOrOpenFile::playListPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
        std::abort();
    file.close();

    if (!load_PlayList())
        std::abort();
    playList_Form *form = forms::get<playList_Form>();
    if (listed(form->List1) != parsed || form->playList_Item->ListCount() != parsed.size())
        std::abort();

    // Saving what was loaded keeps every entry. (A path that itself starts
    // or ends with a quote loses it when read back, as the file format has
    // no way to tell it from an enclosing quote; a line of nothing but quotes
    // loads as an empty entry, which saves as a blank line and is skipped.)
    if (!save_PlayList())
        std::abort();
    QFile saved(saveOrOpenFile::playListPath());
    if (!saved.open(QIODevice::ReadOnly))
        std::abort();
    const QStringList again = pathsOf(saveOrOpenFile::parsePlayList(saved.readAll()));
    bool quoted = false;
    for (const QString &p : parsed)
        quoted = quoted || p.startsWith(u'"') || p.endsWith(u'"');
    QStringList named = parsed;
    named.removeAll(QString());
    if (!quoted && again != named)
        std::abort();
    return 0;
}
