// Draws the built-in skin's pictures, window backgrounds and icon images at
// one device pixel per pixel, with the program's own drawing code, and writes
// them for the program to show without drawing:
//   skinBake <pixels.bin> <table.cpp>
// The pixels go into the binary as they are (read-only, mapped on demand);
// the table names each image and where its bytes start.
#include "appearance/skinArtwork.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

namespace {

struct Baked {
    const char *kind;
    QString name;
    QImage image;
    qsizetype offset = 0;
};

QString cString(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

bool fail(const QString &why)
{
    std::fprintf(stderr, "skinBake: %s\n", qPrintable(why));
    return false;
}

bool bake(const QString &pixelsPath, const QString &tablePath)
{
    QList<Baked> images;
    for (const QString &name : skin::artwork::pictureNames()) {
        const QImage picture = skin::artwork::render(name, 1.0);
        if (picture.isNull())
            return fail(name + QStringLiteral(": no artwork"));
        // A window shows its background only keyed, never as a picture.
        if (skin::artwork::isWindowBackground(name))
            images.append({"WindowBackground", name, skin::artwork::keyed(picture)});
        else
            images.append({"Picture", name, picture});
    }
    QSvgRenderer icon;
    if (!skin::artwork::parse(icon, QStringLiteral("title_ICO")))
        return fail(QStringLiteral("no icon artwork"));
    for (int size : skin::artwork::iconSizes())
        images.append({"Icon", QStringLiteral("title_ICO"), skin::artwork::render(icon, QSize(size, size))});

    QSaveFile pixels(pixelsPath);
    if (!pixels.open(QIODevice::WriteOnly))
        return fail(pixelsPath + QStringLiteral(": ") + pixels.errorString());
    qsizetype offset = 0;
    for (Baked &b : images) {
        // Each image starts on a cache line, as a freshly allocated one would.
        const QByteArray padding((64 - offset % 64) % 64, '\0');
        pixels.write(padding);
        offset += padding.size();
        b.offset = offset;
        const qsizetype size = b.image.sizeInBytes();
        pixels.write(reinterpret_cast<const char *>(b.image.constBits()), size);
        offset += size;
    }
    if (!pixels.commit())
        return fail(pixelsPath + QStringLiteral(": ") + pixels.errorString());

    QString table = QStringLiteral("// Made by tools/skinBake from the skin's artwork at each build.\n"
                                   "#include \"appearance/skinBaked.h\"\n\n"
                                   "namespace skin::baked {\n\n"
                                   "const Entry table[] = {\n");
    for (const Baked &b : images)
        table += QStringLiteral("    {Kind::%1, \"%2\", %3, %4, %5, QImage::Format(%6), %7},\n")
                     .arg(QLatin1String(b.kind), cString(b.name))
                     .arg(b.image.width())
                     .arg(b.image.height())
                     .arg(b.image.bytesPerLine())
                     .arg(int(b.image.format()))
                     .arg(b.offset);
    table += QStringLiteral("};\n\nconst std::size_t tableSize = %1;\n\n} // namespace skin::baked\n\n").arg(images.size());
    table += QStringLiteral("__asm__(\".pushsection .rodata.dq_skin_pixels,\\\"a\\\",@progbits\\n\"\n"
                            "        \".balign 64\\n\"\n"
                            "        \".globl dq_skin_pixels\\n\"\n"
                            "        \".hidden dq_skin_pixels\\n\"\n"
                            "        \".type dq_skin_pixels, @object\\n\"\n"
                            "        \"dq_skin_pixels:\\n\"\n"
                            "        \".incbin \\\"%1\\\"\\n\"\n"
                            "        \".size dq_skin_pixels, . - dq_skin_pixels\\n\"\n"
                            "        \".popsection\\n\");\n")
                 .arg(cString(cString(QFileInfo(pixelsPath).absoluteFilePath())));

    QSaveFile source(tablePath);
    if (!source.open(QIODevice::WriteOnly))
        return fail(tablePath + QStringLiteral(": ") + source.errorString());
    source.write(table.toUtf8());
    if (!source.commit())
        return fail(tablePath + QStringLiteral(": ") + source.errorString());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The artwork's text needs the font database, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: skinBake <pixels.bin> <table.cpp>\n");
        return 2;
    }
    return bake(args.at(1), args.at(2)) ? 0 : 1;
}
