/*
 * Finds baked images by kind and name in the generated table, and wraps each entry's pixels in a
 * QImage over the program's own bytes without copying them.
 */
#include "appearance/skinBaked.h"

namespace skin::baked {

namespace {

QImage find(Kind kind, const QString &name, int size = 0)
{
    // A size of 0 takes the first entry of that kind and name; icons pick theirs by width.
    for (const Entry &e : entries())
        if (e.kind == kind && name == QLatin1String(e.name) && (size == 0 || e.width == size))
            return image(e);
    return {};
}

} // namespace

std::span<const Entry> entries()
{
    return {table, tableSize};
}

QImage image(const Entry &entry)
{
    return QImage(dq_skin_pixels + entry.offset, entry.width, entry.height, entry.bytesPerLine, entry.format);
}

QImage picture(const QString &name)
{
    return find(Kind::Picture, name);
}

QImage windowBackground(const QString &name)
{
    return find(Kind::WindowBackground, name);
}

QImage icon(int size)
{
    return find(Kind::Icon, QStringLiteral("title_ICO"), size);
}

} // namespace skin::baked
