#pragma once
#include <QByteArray>
#include <QString>

// Stand-in for the Windows registry: typed values under keys, kept in a
// REGEDIT4 text file in the user's config folder. Every reader re-reads the
// file; every writer rewrites it atomically. Key paths use "\" as in Windows
// ("SOFTWARE\DQ SoftWare\dqPlayer\playSet") below the root HKEY_LOCAL_MACHINE.
namespace registry {

enum Type { REG_SZ = 1, REG_DWORD = 4 };

enum Result : long { Success = 0, FileNotFound = 2, AccessDenied = 5, InvalidData = 13, WriteFault = 29 };

// Full path of the backing file (tests may redirect it).
QString filePath();
void setFilePath(const QString &path); // empty: the default in AppConfigLocation

// Creates a key and its missing parents.
long createKey(const QString &key);
// REG_SZ: the bytes as given (with their length). REG_DWORD: a 32-bit number.
long setString(const QString &key, const QString &name, const QByteArray &bytes);
long setDword(const QString &key, const QString &name, quint32 value);
// Fail (nonzero) on a missing key or value, or a value of another type.
long getString(const QString &key, const QString &name, QByteArray &bytes);
long getDword(const QString &key, const QString &name, quint32 &value);
// Deletes a key that has no subkeys; nonzero when it is missing.
long deleteKey(const QString &key);
bool keyExists(const QString &key);

} // namespace registry
