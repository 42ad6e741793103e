#pragma once
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Shared set-up for the fuzz targets. Every target is one file defining
// LLVMFuzzerTestOneInput; this part gives it the application the readers
// expect (an offscreen QApplication, message boxes answered, logging quiet)
// and a file on disk for readers that only take a path.
namespace fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// A folder private to this process, removed at exit.
QString scratchDir();

// Writes the input to scratchDir()/fileName (the same file for every input of
// the run) and returns its path.
QString asFile(const QByteArray &bytes, const QString &fileName = QStringLiteral("input"));

// Splits the input at its first NUL byte: a short parameter (a charset name,
// a key, a base address) and the body the reader gets. No NUL: empty parameter.
struct Split {
    QByteArray head;
    QByteArray body;
};
Split splitAtNul(const QByteArray &bytes);

} // namespace fuzz
