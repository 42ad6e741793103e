#pragma once
#include <QMap>
#include <QString>

#define DQ_VERSION_TEXT2(x) #x
#define DQ_VERSION_TEXT(x) DQ_VERSION_TEXT2(x)

// The version block: a magic line, then one "name=value" line per value.
#define DQ_VERSION_BLOCK_CONTENT                                                                   \
    "DQVERSIONINFO/1\n"                                                                            \
    "InternalName=dqPlayer\n"                                                                      \
    "OriginalFilename=dqplayer\n"                                                                  \
    "ProductName=青禾乐匣\n"                                                                        \
    "FileDescription=DQ Sound Harbor\n"                                                            \
    "FileVersion=" DQ_VERSION_TEXT(DQ_VERSION_MAJOR) "." DQ_VERSION_TEXT(DQ_VERSION_MINOR) "."      \
        DQ_VERSION_TEXT(DQ_VERSION_REVISION) "\n"                                                  \
    "Major=" DQ_VERSION_TEXT(DQ_VERSION_MAJOR) "\n"                                                \
    "Minor=" DQ_VERSION_TEXT(DQ_VERSION_MINOR) "\n"                                                \
    "Revision=" DQ_VERSION_TEXT(DQ_VERSION_REVISION) "\n"

// Puts the block into the executable, in a section of its own where
// version_info::read finds it. Used once, in a source only the player program
// links: every program carrying the block counts as a running copy of the
// player, so test programs must not carry it.
#define DQ_EMBED_VERSION_BLOCK()                                                                   \
    namespace {                                                                                    \
    __attribute__((used, section(".dqversion"), aligned(16))) const char dqVersionBlock[512] =    \
        DQ_VERSION_BLOCK_CONTENT;                                                                  \
    }

// Version values embedded in our executable at build time (the Windows
// version resource's string table), and the reader that finds them in an
// executable file. The reader looks only at the ELF section table and the one
// small section that holds the values: a few bounded reads, never the whole
// binary.
namespace version_info {

struct Values {
    QMap<QString, QString> strings;  // InternalName, ProductName, FileVersion ...
    int major = 0;
    int minor = 0;
    int revision = 0;

    QString internalName() const { return strings.value(QStringLiteral("InternalName")); }
    // "major.minor.revision"
    QString version() const;
    bool isEmpty() const { return strings.isEmpty(); }
};

// The values of the running program, as compiled in.
Values own();

// The values embedded in the executable file at `path`; empty when the file
// cannot be read, is not an ELF file, or carries no (or a damaged) block.
Values read(const QString &path);

} // namespace version_info
