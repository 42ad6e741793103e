#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Every file the user owns (settings, playlist, lyrics, INI files, downloads)
// is written through here. The bytes go to a temporary file beside the target;
// every write, the flush and an fsync are checked before the temporary file is
// renamed over the old one. On any failure the temporary file is removed, the
// old file stays as it was, and the caller gets False with the reason.
// (QSaveFile is not used: on a full disk it has reported success after the
// buffered bytes never reached the disk, and renamed the short file into place.)
namespace safe_file {

class Writer {
public:
    explicit Writer(const QString &path);
    ~Writer(); // an uncommitted file is cancelled
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    bool open();
    bool write(const QByteArray &bytes);
    bool write(const char *data, qint64 size);
    // Syncs, closes and renames into place. False (and nothing replaced) on any failure.
    bool commit();
    void cancel();

    bool isOpen() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }
    QString target() const { return m_target; }

private:
    void fail(int err, const char *what);

    QString m_target;
    QByteArray m_temp;
    int m_fd = -1;
    bool m_failed = false;
    QString m_error;
};

// The whole file in one go.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Temporary files are named "<file name>.dqtmp-XXXXXX" beside their target.
bool isOwnTemporary(const QString &fileName);
// Removes leftovers of interrupted saves in `folder`: our own temporaries and
// the older "<name>.XXXXXX" ones of the files named in `ownNames`. Only regular
// files are removed, never links. Returns how many went.
int removeStaleTemporaries(const QString &folder, const QStringList &ownNames = {});

// Test seam: once `byteBudget` more bytes have gone through writers, every
// further write fails with `err` (ENOSPC for a full disk), as a real file
// system would. A negative budget ends the injection.
void injectWriteFailure(int err, qint64 byteBudget);

} // namespace safe_file
