#pragma once
#include <QImage>
#include <QString>

#include <cstddef>
#include <span>

// The skin's pictures as the build drew them (tools/skinBake), at one device
// pixel per pixel: the same on every run, so the program shows them straight
// from its own read-only bytes instead of drawing them at each start.
namespace skin::baked {

enum class Kind : unsigned char { Picture, WindowBackground, Icon };

struct Entry {
    Kind kind;
    const char *name;
    int width;
    int height;
    int bytesPerLine;
    QImage::Format format;
    std::size_t offset; // into the pixel bytes
};

// Every baked image, in the order the build drew them.
std::span<const Entry> entries();

// A read-only view of an entry's pixels: nothing is copied until someone
// writes to it, and then only their copy changes.
QImage image(const Entry &entry);

// The baked image, or a null image for what the build did not bake.
QImage picture(const QString &name);
QImage windowBackground(const QString &name);
QImage icon(int size);

// Written by the build tool into the generated source.
extern const Entry table[];
extern const std::size_t tableSize;

} // namespace skin::baked

extern "C" __attribute__((visibility("hidden"))) const unsigned char dq_skin_pixels[];
