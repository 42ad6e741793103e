/*
 * Keeps settings in a REGEDIT4 text file whose keys all sit under HKEY_LOCAL_MACHINE, held in
 * memory as a Hive of Keys that carry named, typed Values. Every call loads through loadHive.
 * While a Batch holds saved changes, loadHive serves those. Otherwise it serves a parsed copy
 * cached per file, which is read again when the file's stamp changes or, for a file changed in the
 * last three seconds, when its bytes differ. A change edits a loaded copy and hands it either to
 * the open batch or to an atomic write through safe_file, which then refreshes the cache. A
 * corrupt file is renamed aside before the first change, and its new name waits for
 * takeSetAsideFile.
 */
#include "platform/registry.h"

#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <utility>

#include <sys/stat.h>
#include <time.h>

Q_LOGGING_CATEGORY(lcRegistry, "dq.platform.registry")

namespace registry {

namespace {

// Every key header must start with this root followed by "\". The root is stripped on reading and
// added back on writing, so Key paths hold only what follows it.
const QByteArray rootName = "HKEY_LOCAL_MACHINE";

QString &overridePath()
{
    // Empty means filePath() uses its default location. setFilePath and Batch::commit set it.
    static QString p;
    return p;
}

// Key paths: components separated by single "\", none empty, no control
// characters and no "]" (which would end the section header).
bool validKeyPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    for (const QString &part : path.split(u'\\')) {
        // Splitting on "\" leaves an empty part for a doubled separator or one at either end, so
        // such paths are refused.
        if (part.isEmpty())
            return false;
        for (QChar c : part)
            if (c.unicode() < 0x20 || c == u']')
                return false;
    }
    return true;
}

bool validValueName(const QString &name)
{
    // An empty name is allowed: it is the default value, written as "@".
    for (QChar c : name)
        if (c.unicode() < 0x20)
            return false;
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// ---- reading ----

// A quoted string starting at `pos` (on the opening quote). Only \\ and \"
// are escapes, as regedit writes them.
bool readQuoted(const QByteArray &line, int &pos, QByteArray &out)
{
    // On success `pos` is left just past the closing quote, where callers look for "=" or trailing
    // text. Any escape other than these two, or a missing closing quote, fails the read.
    if (pos >= line.size() || line[pos] != '"')
        return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"')
            return true;
        if (c == '\\') {
            if (pos >= line.size())
                return false;
            const char e = line[pos++];
            if (e != '\\' && e != '"')
                return false;
            out += e;
        } else {
            out += c;
        }
    }
    return false;
}

bool readHexList(const QByteArray &text, QByteArray &out)
{
    // Each comma-separated item must be one or two hex digits. "0a, ff" gives two bytes and an
    // empty list gives empty data, while "0a,,ff" and "100" fail.
    out.clear();
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    for (const QByteArray &item : trimmed.split(',')) {
        const QByteArray b = item.trimmed();
        if (b.size() < 1 || b.size() > 2)
            return false;
        bool ok = false;
        const uint v = b.toUInt(&ok, 16);
        if (!ok)
            return false;
        out += char(v);
    }
    return true;
}

bool readValueData(const QByteArray &text, Value &v)
{
    if (text.startsWith('"')) {
        int pos = 0;
        QByteArray s;
        // Only blanks may follow the closing quote, so "\"x\" y" is bad data.
        if (!readQuoted(text, pos, s) || !text.mid(pos).trimmed().isEmpty())
            return false;
        v.type = REG_SZ;
        v.data = s;
        return true;
    }
    if (text.startsWith("dword:")) {
        // The value takes at most eight hex digits and is stored as four little-endian bytes:
        // dword:00000010 gives the bytes 10 00 00 00.
        const QByteArray digits = text.mid(6).trimmed();
        if (digits.isEmpty() || digits.size() > 8)
            return false;
        bool ok = false;
        const quint32 n = digits.toUInt(&ok, 16);
        if (!ok)
            return false;
        v.type = REG_DWORD;
        v.data.resize(4);
        qToLittleEndian(n, v.data.data());
        return true;
    }
    if (text.startsWith("hex:")) {
        v.type = REG_BINARY;
        return readHexList(text.mid(4), v.data);
    }
    if (text.startsWith("hex(")) {
        const int close = text.indexOf("):");
        if (close < 0)
            return false;
        bool ok = false;
        // The type number inside the parentheses is hex and at most 0xFFFF: hex(2):41,00 gives
        // type 2 with the bytes 41 00.
        const uint type = text.mid(4, close - 4).toUInt(&ok, 16);
        if (!ok || type > 0xFFFF)
            return false;
        v.type = int(type);
        return readHexList(text.mid(close + 2), v.data);
    }
    return false;
}

// ---- writing ----

bool printableUtf8(const QByteArray &bytes)
{
    // Only text without control bytes that also survives a UTF-8 round trip is written quoted. The
    // quoted form has escapes only for "\" and the double quote, so anything else must go out as
    // hex.
    for (char c : bytes)
        if (uchar(c) < 0x20 || uchar(c) == 0x7F)
            return false;
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

QByteArray quote(const QByteArray &bytes)
{
    // Mirrors readQuoted: only "\" and the double quote get a backslash in front.
    QByteArray out = "\"";
    for (char c : bytes) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

QByteArray hexList(const QByteArray &data)
{
    // Two lowercase digits per byte, separated by commas and kept on one line: the bytes 0x0A and
    // 0xFF give "0a,ff".
    QByteArray out;
    for (int i = 0; i < data.size(); ++i) {
        if (i)
            out += ',';
        out += QByteArray::number(uchar(data[i]), 16).rightJustified(2, '0');
    }
    return out;
}

// ---- the file ----

enum class Load { Missing, Ok, Corrupt, Unreadable };

// The file is parsed once and kept here; it is read again only when its
// identity (inode, size, modification time) changes, so a large settings
// file costs one parse, not one per setting read.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const FileStamp &o) const
    {
        // The change time is compared as well, so a rewrite that restores the old size and
        // modification time is still noticed.
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
               && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileStamp stampOf(const QString &path)
{
    // When stat fails, the stamp has exists false and every other field zero, so it equals any
    // other missing-file stamp.
    FileStamp s;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

struct Cache {
    // When valid is false, the next loadHive reads the file. bytes is what sameBytes compares
    // against while the stamp is young.
    bool valid = false;
    QString path;
    FileStamp stamp;
    Load state = Load::Missing;
    Hive hive;
    QByteArray bytes; // what the hive was read from (or written as)
};

Cache &cache()
{
    static Cache c;
    return c;
}

QString &setAsidePath()
{
    // Name of the last corrupt file moved aside. takeSetAsideFile hands it out once and clears it.
    static QString p;
    return p;
}

// File times tick coarsely: a file changed again within the same tick keeps
// its stamp. While the stamp is that young, the bytes are compared as well.
bool stampIsRecent(const FileStamp &stamp)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Only whole seconds count: a file modified less than three seconds ago is recent.
    return now.tv_sec - stamp.mtime.tv_sec < 3;
}

bool sameBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A size mismatch answers without reading the file.
    if (!f.open(QIODevice::ReadOnly) || f.size() != bytes.size())
        return false;
    return f.readAll() == bytes;
}

Load readHive(const QString &path, Hive &hive, QByteArray &bytesRead)
{
    // Missing, Unreadable and Corrupt all leave the hive empty. bytesRead is filled before
    // parsing, so a corrupt file's bytes are still held in the cache.
    hive.keys.clear();
    bytesRead.clear();
    QFile f(path);
    if (!f.exists())
        return Load::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return Load::Unreadable;
    // A settings file is small; anything this large is not ours.
    constexpr qint64 maxSize = 64 * 1024 * 1024;
    if (f.size() > maxSize)
        return Load::Corrupt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return Load::Unreadable;
    bytesRead = bytes;
    QString error;
    if (!hive.parse(bytes, &error)) {
        qCWarning(lcRegistry) << "settings file" << f.fileName() << "not read:" << error;
        return Load::Corrupt;
    }
    return Load::Ok;
}

// Changes made while a Batch is open: readers see them, the file gets them
// when the outermost batch ends.
struct Pending {
    // depth counts the open Batch objects. hive holds the whole hive last saved while any batch is
    // open, path holds the file it belongs to, and dirty tells whether anything was saved.
    int depth = 0;
    bool dirty = false;
    QString path;
    Hive hive;
};

Pending &pending()
{
    static Pending p;
    return p;
}

Load loadHive(Hive &hive)
{
    // The pending hive is served only while a batch is open, something was saved in it, and
    // filePath() still names the same file.
    if (const Pending &p = pending(); p.depth > 0 && p.dirty && p.path == filePath()) {
        hive = p.hive;
        return Load::Ok;
    }
    const QString path = filePath();
    Cache &c = cache();
    FileStamp stamp = stampOf(path);
    // The file is read again when the cache is empty, names another path, or has another stamp. It
    // is also read when the file changed in the last three seconds and its bytes differ from the
    // cached ones.
    if (!c.valid || c.path != path || !(c.stamp == stamp)
        || (stamp.exists && stampIsRecent(stamp) && !sameBytes(path, c.bytes))) {
        c.valid = false;
        c.state = readHive(path, c.hive, c.bytes);
        // The stamp taken before the read: a change made meanwhile makes the
        // next read look again.
        c.path = path;
        c.stamp = stamp;
        // An Unreadable result is not cached, so the next call tries again. Missing, Ok and
        // Corrupt are kept until the stamp changes.
        c.valid = c.state != Load::Unreadable;
    }
    hive = c.hive;
    return c.state;
}

void rememberSaved(const QString &path, const Hive &hive, const QByteArray &bytes)
{
    // The cache takes the hive just written, so the next read needs no parse. If the file cannot
    // be stat'ed afterwards, the cache stays invalid.
    Cache &c = cache();
    c.bytes = bytes;
    c.path = path;
    c.stamp = stampOf(path);
    c.state = Load::Ok;
    c.hive = hive;
    c.valid = c.stamp.exists;
}

QString asideName(const QString &path)
{
    // Takes the first free name among path.bad, path.bad.1, path.bad.2 and so on, so earlier
    // set-aside files are never overwritten.
    QString candidate = path + QStringLiteral(".bad");
    for (int i = 1; QFileInfo::exists(candidate); ++i)
        candidate = path + QStringLiteral(".bad.%1").arg(i);
    return candidate;
}

long writeHive(const Hive &hive)
{
    // The target is filePath() at the moment of the call, and its folder is created if needed.
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    safe_file::Writer f(path);
    if (!f.open()) {
        qCWarning(lcRegistry) << "settings file not written:" << f.errorString();
        return AccessDenied;
    }
    const QByteArray bytes = hive.format();
    if (!f.write(bytes) || !f.commit()) {
        qCWarning(lcRegistry) << "settings file not written:" << f.errorString();
        // After a failed write or commit the file's state is unknown, so the cache is dropped and
        // the next read looks at the disk.
        cache().valid = false;
        return WriteFault;
    }
    rememberSaved(path, hive, bytes);
    return Success;
}

long saveHive(const Hive &hive)
{
    // Inside a batch nothing reaches the disk: the whole hive replaces the pending one, and the
    // outermost Batch::commit writes it.
    Pending &p = pending();
    if (p.depth > 0) {
        p.dirty = true;
        p.path = filePath();
        p.hive = hive;
        return Success;
    }
    return writeHive(hive);
}

// Loads the hive for a change. A corrupt file is moved aside first, so the
// change starts a new file instead of rewriting a half-read one.
long loadForWrite(Hive &hive)
{
    // Success means the hive may be changed. Callers test the result with `if (const long r =
    // ...)`, so Success must be the only zero answer.
    switch (loadHive(hive)) {
    case Load::Ok:
    case Load::Missing:
        return Success;
    case Load::Unreadable:
        return AccessDenied;
    // Once renamed, the file is missing, so the change goes on with an empty hive and the next
    // write creates a new file.
    case Load::Corrupt: {
        const QString aside = asideName(filePath());
        if (!QFile::rename(filePath(), aside)) {
            qCWarning(lcRegistry) << "bad settings file could not be moved aside; not writing";
            return AccessDenied;
        }
        qCWarning(lcRegistry) << "bad settings file kept as" << aside;
        setAsidePath() = aside;
        cache().valid = false;
        hive.keys.clear();
        return Success;
    }
    }
    return AccessDenied;
}

Key &ensureKey(Hive &hive, const QString &path)
{
    // Every missing ancestor is created too: in an empty hive, "a\b\c" appends "a", "a\b" and
    // "a\b\c" in that order. The returned reference points into hive.keys and holds only until
    // that list changes again.
    const QStringList parts = path.split(u'\\');
    QString sofar;
    Key *last = nullptr;
    for (const QString &part : parts) {
        sofar = sofar.isEmpty() ? part : sofar + u'\\' + part;
        last = hive.findKey(sofar);
        if (!last) {
            hive.keys.append(Key{sofar, {}});
            last = &hive.keys.last();
        }
    }
    return *last;
}

// Sets values of one key in one rewrite; nothing is written when the file
// already holds exactly these values.
long setValueList(const QString &key, const QList<Value> &values)
{
    // Every name is checked before loading, so one bad name refuses the whole list and nothing is
    // written.
    if (!validKeyPath(key))
        return InvalidParameter;
    for (const Value &v : values)
        if (!validValueName(v.name))
            return InvalidParameter;
    Hive hive;
    if (const long r = loadForWrite(hive))
        return r;
    const int keysBefore = int(hive.keys.size());
    Key &k = ensureKey(hive, key);
    // A new key or a missing file counts as a change, so the file is created even when no value
    // differs.
    bool changed = hive.keys.size() != keysBefore || !QFileInfo::exists(filePath());
    for (const Value &value : values) {
        // Names match without regard to case, and the stored name keeps its spelling: setting
        // "Volume" over "volume" updates type and data but not the name.
        auto it = std::find_if(k.values.begin(), k.values.end(), [&](const Value &v) { return sameName(v.name, value.name); });
        if (it == k.values.end()) {
            k.values.append(value);
            changed = true;
        } else if (it->type != value.type || it->data != value.data) {
            it->type = value.type;
            it->data = value.data;
            changed = true;
        }
    }
    return changed ? saveHive(hive) : Success;
}

long setValue(const QString &key, const QString &name, int type, const QByteArray &data)
{
    return setValueList(key, {Value{name, type, data}});
}

long getValue(const QString &key, const QString &name, int type, QByteArray &data)
{
    Hive hive;
    // A missing, corrupt or unreadable file reads as FileNotFound.
    if (loadHive(hive) != Load::Ok)
        return FileNotFound;
    const Key *k = hive.findKey(key);
    if (!k)
        return FileNotFound;
    for (const Value &v : k->values) {
        if (sameName(v.name, name)) {
            // A value stored under another type gives InvalidData, and `data` is left untouched.
            if (v.type != type)
                return InvalidData;
            data = v.data;
            return Success;
        }
    }
    return FileNotFound;
}

} // namespace

bool Hive::parse(const QByteArray &raw, QString *error)
{
    // The text is parsed whole or not at all. Any bad line clears keys and reports its 1-based
    // line number through `error`.
    keys.clear();
    auto fail = [&](int lineNo, const char *why) {
        keys.clear();
        if (error)
            *error = QStringLiteral("line %1: %2").arg(lineNo).arg(QLatin1String(why));
        return false;
    };
    QByteArray bytes = raw.startsWith("\xEF\xBB\xBF") ? raw.mid(3) : raw;
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    const QList<QByteArray> lines = bytes.split('\n');
    bool headerSeen = false;
    Key *current = nullptr;
    // Names seen so far, folded, so a large file parses in linear time.
    QSet<QString> keyNames;
    QSet<QString> valueNames;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        // The first line that is neither blank nor a comment must be exactly REGEDIT4.
        if (!headerSeen) {
            if (line != "REGEDIT4")
                return fail(lineNo, "not a REGEDIT4 file");
            headerSeen = true;
            continue;
        }
        if (line.startsWith('[')) {
            if (!line.endsWith(']'))
                return fail(lineNo, "unclosed key");
            const QByteArray full = line.mid(1, line.size() - 2);
            if (!full.startsWith(rootName + '\\'))
                return fail(lineNo, "key outside HKEY_LOCAL_MACHINE");
            const QString path = QString::fromUtf8(full.mid(rootName.size() + 1));
            if (!validKeyPath(path))
                return fail(lineNo, "bad key name");
            // Keys are compared case-folded, and value names are compared case-folded within each
            // key, so "A" and "a" count as duplicates. Tracking them in sets keeps the check
            // linear.
            const QString folded = path.toCaseFolded();
            if (keyNames.contains(folded))
                return fail(lineNo, "key listed twice");
            keyNames.insert(folded);
            valueNames.clear();
            keys.append(Key{path, {}});
            current = &keys.last();
            continue;
        }
        if (!current)
            return fail(lineNo, "value outside a key");
        // Hex lists may continue on the next lines after a trailing "\".
        while (line.endsWith('\\') && i + 1 < lines.size() && (line.contains("=hex:") || line.contains("=hex("))) {
            line.chop(1);
            line += lines[++i].trimmed();
        }
        Value v;
        int pos = 0;
        // "@" is the default value, whose name stays empty.
        if (line.startsWith('@')) {
            pos = 1;
        } else {
            QByteArray name;
            if (!readQuoted(line, pos, name))
                return fail(lineNo, "bad value name");
            v.name = QString::fromUtf8(name);
            if (!validValueName(v.name))
                return fail(lineNo, "bad value name");
        }
        if (pos >= line.size() || line[pos] != '=')
            return fail(lineNo, "no \"=\"");
        if (!readValueData(line.mid(pos + 1).trimmed(), v))
            return fail(lineNo, "bad value data");
        const QString folded = v.name.toCaseFolded();
        if (valueNames.contains(folded))
            return fail(lineNo, "value listed twice");
        valueNames.insert(folded);
        current->values.append(v);
    }
    // This is reached without a header only when every line was blank or a comment. An all-blank
    // input is an empty hive, while a file of comments alone fails.
    if (!headerSeen && !raw.trimmed().isEmpty())
        return fail(1, "not a REGEDIT4 file");
    return true;
}

QByteArray Hive::format() const
{
    QByteArray out = "REGEDIT4\r\n";
    for (const Key &k : keys) {
        out += "\r\n[" + rootName + '\\' + k.path.toUtf8() + "]\r\n";
        for (const Value &v : k.values) {
            out += v.name.isEmpty() ? QByteArray("@") : quote(v.name.toUtf8());
            out += '=';
            // A string that cannot be quoted, or a DWORD whose data is not four bytes, is written
            // as hex(type), which keeps its type number and bytes.
            if (v.type == REG_SZ && printableUtf8(v.data))
                out += quote(v.data);
            else if (v.type == REG_DWORD && v.data.size() == 4)
                out += "dword:" + QByteArray::number(qFromLittleEndian<quint32>(v.data.constData()), 16).rightJustified(8, '0');
            else if (v.type == REG_BINARY)
                out += "hex:" + hexList(v.data);
            else
                out += "hex(" + QByteArray::number(v.type, 16) + "):" + hexList(v.data);
            out += "\r\n";
        }
    }
    return out;
}

Key *Hive::findKey(const QString &path)
{
    // Returns the first key whose path matches without regard to case, searching linearly.
    for (Key &k : keys)
        if (sameName(k.path, path))
            return &k;
    return nullptr;
}

const Key *Hive::findKey(const QString &path) const
{
    return const_cast<Hive *>(this)->findKey(path);
}

Batch::Batch()
{
    // Opening a batch only raises the depth. Saves made from now on go to pending() until the
    // outermost batch commits.
    ++pending().depth;
}

Batch::~Batch()
{
    commit();
}

long Batch::commit()
{
    // Runs once per Batch, from the destructor if not called before, and later calls return the
    // stored result. Only the outermost batch writes, and only when something was saved.
    if (m_done)
        return m_result;
    m_done = true;
    Pending &p = pending();
    if (--p.depth > 0 || !p.dirty)
        return m_result = Success;
    p.dirty = false;
    // The pending hive is emptied before writing, so a later batch starts from the file, not from
    // stale changes.
    const Hive hive = std::move(p.hive);
    p.hive = {};
    // The file may have been pointed elsewhere meanwhile (tests); the
    // changes belong to the file they were read from.
    const QString now = overridePath();
    overridePath() = p.path;
    m_result = writeHive(hive);
    overridePath() = now;
    return m_result;
}

QString filePath()
{
    // Returns the path set by setFilePath if there is one, or else a fixed file under the user's
    // generic configuration folder.
    if (!overridePath().isEmpty())
        return overridePath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/DQ SoftWare/dqPlayer/dqPlayer.reg");
}

void setFilePath(const QString &path)
{
    overridePath() = path;
    // The cache is dropped so the next read looks at the new file.
    cache().valid = false;
}

QString takeSetAsideFile()
{
    return std::exchange(setAsidePath(), QString());
}

void forgetCachedFile()
{
    cache().valid = false;
}

long createKey(const QString &key)
{
    if (!validKeyPath(key))
        return InvalidParameter;
    Hive hive;
    if (const long r = loadForWrite(hive))
        return r;
    const int before = int(hive.keys.size());
    ensureKey(hive, key);
    // Nothing is written when the key already exists in any letter case and the file is on disk.
    if (hive.keys.size() == before && QFileInfo::exists(filePath()))
        return Success;
    return saveHive(hive);
}

long setValues(const QString &key, const QList<Value> &values)
{
    return setValueList(key, values);
}

long setString(const QString &key, const QString &name, const QByteArray &bytes)
{
    return setValue(key, name, REG_SZ, bytes);
}

long setDword(const QString &key, const QString &name, quint32 value)
{
    // The DWORD is stored as four little-endian bytes, matching what readValueData builds from
    // "dword:".
    QByteArray data(4, '\0');
    qToLittleEndian(value, data.data());
    return setValue(key, name, REG_DWORD, data);
}

long getString(const QString &key, const QString &name, QByteArray &bytes)
{
    return getValue(key, name, REG_SZ, bytes);
}

long getDword(const QString &key, const QString &name, quint32 &value)
{
    QByteArray data;
    const long r = getValue(key, name, REG_DWORD, data);
    if (r != Success)
        return r;
    // A value typed as DWORD but not four bytes long, as a hex(type) entry can be, gives
    // InvalidData.
    if (data.size() != 4)
        return InvalidData;
    value = qFromLittleEndian<quint32>(data.constData());
    return Success;
}

long deleteKey(const QString &key)
{
    if (!validKeyPath(key))
        return InvalidParameter;
    Hive hive;
    switch (loadHive(hive)) {
    case Load::Ok: break;
    case Load::Missing:
    // A corrupt file is not moved aside here, and deleting from it answers FileNotFound.
    case Load::Corrupt: return FileNotFound;
    case Load::Unreadable: return AccessDenied;
    }
    int index = -1;
    for (int i = 0; i < hive.keys.size(); ++i) {
        const QString &p = hive.keys[i].path;
        if (sameName(p, key))
            index = i;
        else if (p.size() > key.size() && p[key.size()] == u'\\' && sameName(p.left(key.size()), key))
            return AccessDenied; // has subkeys
    }
    if (index < 0)
        return FileNotFound;
    hive.keys.removeAt(index);
    return saveHive(hive);
}

bool keyExists(const QString &key)
{
    Hive hive;
    // A corrupt, missing or unreadable file counts as having no keys.
    return loadHive(hive) == Load::Ok && hive.findKey(key) != nullptr;
}

} // namespace registry
