#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// Stand-in for the Windows registry: typed values under keys, kept in a
// REGEDIT4 text file in the user's config folder. The file is parsed once and
// kept in memory; it is read again only when it changed on disk. A writer
// rewrites it atomically, and only when a value actually changes. Key paths use "\" as in Windows
// ("SOFTWARE\DQ SoftWare\dqPlayer\playSet") below the root HKEY_LOCAL_MACHINE.
// Key and value names compare without regard to letter case.
//
// A file that does not parse completely is never rewritten: readers see no
// values at all (every reader falls back to its default), and the first
// writer moves the bad file aside (to "<file>.bad", numbered when that exists)
// before it starts a new one, so nothing is lost and nothing half-read is saved.
namespace registry {

enum Type { REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4 };

enum Result : long {
    Success = 0,
    FileNotFound = 2,
    AccessDenied = 5,
    InvalidData = 13,
    WriteFault = 29,
    InvalidParameter = 87,
    MoreData = 234,
};

// Full path of the backing file: <GenericConfigLocation>/DQ SoftWare/dqPlayer/dqPlayer.reg
// (what AppConfigLocation gives for the organisation "DQ SoftWare" and the
// application "dqPlayer", whatever the executable is called).
QString filePath();
void setFilePath(const QString &path); // empty: the default

// The "<file>.bad" name a corrupt file was kept under since the last call;
// empty when none was set aside. Asked once at start-up to tell the user.
QString takeSetAsideFile();
// Makes the next read go to the file whatever its stamp says.
void forgetCachedFile();

// Creates a key and its missing parents.
long createKey(const QString &key);
// REG_SZ: the bytes as given (with their length). REG_DWORD: a 32-bit number.
// The key is created when it is missing (RegCreateKey + RegSetValueEx).
long setString(const QString &key, const QString &name, const QByteArray &bytes);
long setDword(const QString &key, const QString &name, quint32 value);
struct Value;
// Several values of one key in one rewrite of the file (used for the values
// written together at every start).
long setValues(const QString &key, const QList<Value> &values);
// Several writes in one rewrite of the file: while a batch lives, changes are
// kept in memory (readers see them) and the file is written once, when the
// outermost batch ends, so a kill meanwhile leaves the old file whole.
class Batch {
public:
    Batch();
    ~Batch(); // commits when not committed yet
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
    // Writes what changed; the result of that one write (Success for an inner
    // batch, whose changes the outer one writes).
    long commit();

private:
    bool m_done = false;
    long m_result = 0;
};

// Fail (nonzero) on a missing key or value, or a value of another type.
long getString(const QString &key, const QString &name, QByteArray &bytes);
long getDword(const QString &key, const QString &name, quint32 &value);
// Deletes a key that has no subkeys; nonzero when it is missing or has subkeys.
long deleteKey(const QString &key);
bool keyExists(const QString &key);

// The file format, reachable from bytes (used by the store and the fuzz target).
struct Value {
    QString name; // "" is the key's default value ("@")
    int type = REG_SZ;
    QByteArray data; // REG_DWORD: 4 bytes, little-endian
};
struct Key {
    QString path; // below HKEY_LOCAL_MACHINE, "\"-separated
    QList<Value> values;
};
struct Hive {
    QList<Key> keys; // in file order
    // Parses a whole REGEDIT4 file. False (and an empty hive) on any line it
    // cannot read completely; `error` then names the line.
    bool parse(const QByteArray &bytes, QString *error = nullptr);
    QByteArray format() const;

    Key *findKey(const QString &path);
    const Key *findKey(const QString &path) const;
};

} // namespace registry
