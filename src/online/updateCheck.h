#pragma once
#include <QByteArray>
#include <QString>

// The update check and self-update. The maker's server describes the newest
// version; when it is newer than ours the user is asked, the new program is
// downloaded beside ours with its detached signature, verified against the
// publisher's key from the settings ([update] publisher_key in dqPlayer.ini,
// base64 of an Ed25519 public key) and, when the user agrees, started in
// place of this copy. Status texts go to the splash window's status line.

// The whole check. With showMessages False (start-up) a missing network
// connection and an up-to-date version stay silent; the questions and the
// failure boxes appear either way. Asked while one runs, it says so and lets
// the user cancel the running one, which then ends without a word.
void check_Update(bool showMessages);

// The description into the temp folder as dqPlayerUpdate.tmp.
bool down_Update_Ini();
// Reads the description and deletes it; True when version and address are set.
bool read_Update_Ini(const QString &file);
// True when the version is newer than the program's own.
bool compare_Version(const QString &newVersion);
// Downloads, verifies and keeps the announced program as "dqPlayer [<version>]"
// in the program's folder. Any failure leaves no file behind.
bool down_Update_Exe();

namespace update {

// What the last description announced (emptied at every reading).
struct State {
    QString update_Ini_File;
    QString new_Vesion;
    QString new_Download;
    QString updates_Chinese, updates_English, updates_French, updates_Japanese;
    QString updates_Text;
    int update_Down_Result = 0;
    QByteArray new_Signature; // of the program kept by down_Update_Exe
};
State &state();

// The change list of a language code (0 to 3), prepared for the question;
// empty for any other code.
QString change_List(int language);

// Where the new program goes: the program's own folder unless a test chose one.
QString programFolder();
// "<program folder>/dqPlayer [<version>]"
QString newProgramPath();

// Checks the kept program again (signature and embedded version); a program
// that fails is deleted.
bool verify_New_Program(const QString &path);

// The largest program we download.
qint64 programCap();

// Removes "dqPlayer [<version>].part" files in the program's folder: parts
// of a download that ended before it was checked. Run at start.
void remove_Stale_Parts();

// Test seams.
void setProgramFolder(const QString &folder); // empty: the program's folder
void setProgramCap(qint64 bytes);             // 0: the default
void setProgramDeadline(int ms);              // 0: the default
bool isChecking();

} // namespace update
