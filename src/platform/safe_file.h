#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>

// Every file the user owns (settings, playlist, lyrics, INI files, downloads)
// is written through here. The bytes go to a temporary file in the target's
// folder; every write, the flush and an fsync are checked before the
// temporary file is renamed over the old one. On any failure the temporary
// file is removed, the old file stays as it was, and the caller gets False
// with the reason. A file the running user may not write (its mode, and
// root's override of modes where it has one) is refused the same way,
// though its folder would let the rename replace it.
// (QSaveFile is not used: on a full disk it has reported success after the
// buffered bytes never reached the disk, and renamed the short file into place.)
//
// The temporary file has no name while it is written (O_TMPFILE), so a crash
// or a kill leaves nothing behind: it is given its short name ".dqtmp-XXXXXX"
// only for the moment of the rename. Every named temporary is recorded in a
// folder of ours (setPendingRecordFolder) before it has its name, and the next
// start removes what a crash left (removePendingTemporaries): on file systems
// without unnamed files for the whole write, elsewhere for the moment between
// naming and moving.
namespace safe_file {

// What a symbolic link at the target's name means. A file the user keeps
// (playlist, settings) may be a link, or a chain of links, to where they keep
// it: the file at the chain's end is written, the links stay; a chain that
// ends in no file or in anything but a regular file is refused. A download replaces the link itself: a name planted in a folder
// must never send the bytes somewhere else; and it replaces only what stood
// at the name when it was opened: a file that appears there meanwhile stays,
// and the commit fails with EEXIST.
enum class Links { Follow, Replace };

class Writer {
public:
    explicit Writer(const QString &path, Links links = Links::Follow);
    ~Writer(); // an uncommitted file is cancelled
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Takes what stands at the name now as what a commit of a download may
    // replace (open() does so unless this was called before).
    void noteTarget();
    // The new file's permission bits, in place of the old file's (or, for a
    // new file, of what the umask leaves); set before open().
    void setMode(mode_t mode);
    bool open();
    bool write(const QByteArray &bytes);
    bool write(const char *data, qint64 size);
    // Syncs, closes and renames into place. False (and nothing replaced) on any failure.
    bool commit();
    void cancel();

    bool isOpen() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }
    // The errno of the first failure (ENOSPC for a full disk); 0 when none.
    int errorNumber() const { return m_errno; }
    QString target() const { return m_target; }

private:
    void fail(int err, const char *what);
    bool giveName();
    bool moveIntoPlace();

    QString m_path; // as given, made absolute
    QString m_target; // what the commit replaces: the path, or its chain's end
    Links m_links = Links::Follow;
    bool m_noted = false;
    int m_mode = -1; // -1: the old file's, or the umask's
    bool m_found = false; // something stood at the name when noted
    dev_t m_foundDev = 0;
    ino_t m_foundIno = 0;
    QByteArray m_temp; // the temporary's name once it has one
    QByteArray m_record; // its pending record, when one was made
    int m_fd = -1;
    bool m_failed = false;
    int m_errno = 0;
    QString m_error;
};

// The whole file in one go. `errorNumber` gets the errno of a failure.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr, int *errorNumber = nullptr);

// Our temporary files: ".dqtmp-XXXXXX" (and "<file name>.dqtmp-XXXXXX" of
// earlier versions).
bool isOwnTemporary(const QString &fileName);
// Removes our temporary files in `folder`, a folder of the player's own:
// nothing but names of our own making, only regular files, never links.
// Returns how many went.
int removeStaleTemporaries(const QString &folder);

// Where named temporaries are recorded while they exist (created when
// missing); empty: not recorded.
void setPendingRecordFolder(const QString &folder);
// Removes the temporaries whose writer never finished (the program was
// killed), wherever they lie, and clears the records. Returns how many went.
int removePendingTemporaries();

// Test seams. Once `byteBudget` more bytes have gone through writers, every
// further write fails with `err` (ENOSPC for a full disk), as a real file
// system would; a negative budget ends the injection. Without unnamed
// temporaries, writers take the named path of file systems that have none.
void injectWriteFailure(int err, qint64 byteBudget);
// Called with a temporary's name once it has one, just before it is moved
// into place (a test stops the program there); empty: none.
void setNamedHook(std::function<void(const QString &temporary)> hook);
void setUnnamedTemporaries(bool on);

} // namespace safe_file
