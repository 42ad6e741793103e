#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Shell services: special folders, handing links and local files to the
// desktop, and starting programs. Outside text can never start a program:
// links open only as http, https or mailto, local files open in the file
// manager or their viewer and are never executed, and only our own
// executable or an update whose hash was approved after its signature check
// is ever started (directly, never through a shell).
namespace shell {

// Special folder by its Windows CSIDL code, always ending with "/".
// 5: Documents (the home folder when the system has none); 51: the per-user
// private temp folder (created, mode 0700). A few other codes map to their
// XDG counterparts; an unknown code gives "/".
QString specialFolder(int code);

// The private temp folder without its trailing "/": $XDG_RUNTIME_DIR/dqplayer,
// else <tmp>/dqplayer-<uid>; created with mode 0700. A folder of that name
// that is not ours (other owner, a symlink, a file) is never used: the
// fallback is a folder below the user's cache folder.
QString privateTempFolder();

// Opens an http, https or mailto link in the user's browser or mail program.
// False for any other scheme, a malformed link or when the desktop refused.
bool openWebLink(const QString &link);

// Opens a local folder in the file manager, or a plain text file in its
// viewer. Any other file (programs, scripts, launchers, documents of unknown
// kind) is shown by opening its folder instead. False when nothing exists at
// the path or the desktop refused.
bool openLocal(const QString &path);

// Starts a program with arguments, without a shell: only our own executable,
// or a file approved with approveProgram whose content still has the approved
// hash. The new process is detached. False when refused or it did not start.
bool startProgram(const QString &path, const QStringList &arguments = {});

// Records that the file at `path` with this SHA-256 may be started (called by
// the update check after the file's signature was verified).
void approveProgram(const QString &path, const QByteArray &sha256);

// Tests see what would be handed to the desktop or started instead of
// launching a browser or a program. The hook's answer is the call's result.
struct Launch {
    enum Kind { Url, Program } kind;
    QUrl url;
    QString program;
    QStringList arguments;
};
void setLauncher(std::function<bool(const Launch &)> launcher);

} // namespace shell
