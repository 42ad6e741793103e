#pragma once
#include <QMap>
#include <QString>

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
