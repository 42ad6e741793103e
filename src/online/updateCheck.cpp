/*
 * Checks for a newer version of the player and places it as a separate program file in the
 * program's folder. check_Update drives the sequence: it fetches a description file from the
 * update server and reads the announced version, download address and change lists into the shared
 * State. After asking the user, it downloads the program into a .part file under a size cap and
 * one deadline, fetches a 64-byte signature, and verifies both the signature and the embedded
 * version. The part is then renamed into place and checked once more before it is started and this
 * copy ends. g_checking allows one check at a time, and a second request may cancel the first by
 * stopping the net::Scope that the running download registered in g_scope.
 */
#include "online/updateCheck.h"

#include "core/Controls.h"
#include "core/Form.h"
#include "lyrics/doLrcForm.h"
#include "core/fileShell.h"
#include "core/onlineSettings.h"
#include "core/publciParameter.h"
#include "onlinecore/check_Network.h"
#include "onlinecore/descriptionFile.h"
#include "onlinecore/updateRules.h"
#include "onlinecore/updateSignature.h"
#include "platform/app.h"
#include "platform/message_box.h"
#include "platform/net/netScope.h"
#include "platform/net/session.h"
#include "platform/safe_file.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/version_info.h"
#include "playlist/saveOrOpenFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>

#include <cstdio> // rename
#include <unistd.h>

Q_LOGGING_CATEGORY(lcUpdate, "dq.online.update")

namespace update {
namespace {

// These are overrides set through the setters further down; an empty folder or a value of zero
// means the default is used.
QString g_programFolder;
qint64 g_programCap = 0;
int g_programDeadlineMs = 0;
bool g_checking = false;
bool g_cancelled = false;
// The network work of the running check, stopped by a cancel.
QPointer<net::Scope> g_scope;

// This is 256 MiB, that is 268,435,456 bytes.
constexpr qint64 defaultProgramCap = 256LL * 1024 * 1024;
// However slowly the server sends, the program download ends by this.
constexpr int defaultProgramDeadlineMs = 30 * 60 * 1000;

int programDeadline()
{
    // Any value of zero or below falls back to the default, so setProgramDeadline(0) restores 30
    // minutes, that is 1,800,000 ms.
    return g_programDeadlineMs > 0 ? g_programDeadlineMs : defaultProgramDeadlineMs;
}

QString checkRunningText()
{
    // Language 1, 2 and 3 get English, French and Japanese; any other value gets the Chinese text.
    switch (now_Language) {
    case 1: return QStringLiteral("An update check is already running. Cancel it?");
    case 2: return QStringLiteral("Une recherche de mise à jour est déjà en cours. L'annuler ?");
    case 3: return QStringLiteral("更新の確認は既に実行中です。中止しますか？");
    default: return QStringLiteral("正在检测更新，是否取消？");
    }
}

// The splash window's status line, repainted at once: the check runs inside
// the start-up sequence before the event loop is idle.
void set_Status(const QString &text)
{
    Form *splash = forms::startObject();
    if (!splash)
        return;
    if (Label *line = splash->findChild<Label *>(QStringLiteral("showText"))) {
        line->setCaption(text);
        line->repaint();
    }
}

QByteArray publisherKey()
{
    // The key comes from publisher_key in the [update] section of the online settings file;
    // down_Update_Exe refuses to continue when the result is empty.
    return publisher_Key_From_Text(
        profile::getString(QStringLiteral("update"), QStringLiteral("publisher_key"), QString(), online_Ini_File()));
}

// The embedded version must be the announced one and newer than ours: a
// validly signed but older program would otherwise be a downgrade.
bool embeddedVersionFits(const QString &path)
{
    // For an announced 2.1.3, the file's fields must be exactly 2, 1 and 3, and that version must
    // also compare newer than program_Vesion.
    const version_info::Values found = version_info::read(path);
    int major = 0, minor = 0, revision = 0;
    if (found.isEmpty() || !version_Numbers(state().new_Vesion, major, minor, revision))
        return false;
    if (found.major != major || found.minor != minor || found.revision != revision) {
        qCWarning(lcUpdate) << "the downloaded program carries version" << found.version() << "not"
                            << state().new_Vesion;
        return false;
    }
    return compare_Version_Text(found.version(), program_Vesion.trimmed());
}

bool readAll(const QString &path, QByteArray &bytes)
{
    QFile f(path);
    // The size is checked before reading, so no more than the cap is ever loaded into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > programCap())
        return false;
    bytes = f.readAll();
    return f.error() == QFile::NoError;
}

// The signed bytes are the ones we keep: the hash handed to the shell is
// taken from the very buffer whose signature was checked.
bool verifyFile(const QString &path, const QByteArray &signature, const QByteArray &key)
{
    QByteArray bytes;
    if (!readAll(path, bytes)) {
        qCWarning(lcUpdate) << "the downloaded program cannot be read back";
        return false;
    }
    if (QString why; !verify_Update_Signature(bytes, signature, key, why)) {
        qCWarning(lcUpdate).noquote() << "the downloaded program is refused:" << why;
        return false;
    }
    if (!embeddedVersionFits(path))
        return false;
    shell::approveProgram(path, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    return true;
}

// The program's bytes into `part`, capped. The file is unnamed until the
// whole body is in, so an ended or killed download leaves nothing.
bool downloadProgram(const QString &url, const QString &part)
{
    safe_file::Writer out(part, safe_file::Links::Replace);
    if (!out.open())
        return false;
    net::Session session;
    net::Session::Request request;
    request.url = url;
    request.use = net::Use::Program;
    // The reply must have a 2xx status and an announced length within the cap before any body is
    // read.
    bool ok = session.send(request) && session.status() >= 200 && session.status() <= 299
        && session.contentLength() <= programCap();
    qint64 total = 0;
    while (ok) {
        // The body is read in 64 KiB pieces; an empty piece ends the loop.
        const QByteArray piece = session.read(64 * 1024);
        if (piece.isEmpty())
            break;
        total += piece.size();
        // The running total is checked as well, because the announced length need not match the
        // body. With the default cap, the piece that takes the total past 268,435,456 bytes ends
        // the download.
        if (total > programCap()) {
            qCWarning(lcUpdate) << "the program is larger than" << programCap() << "bytes";
            ok = false;
            break;
        }
        ok = out.write(piece);
    }
    // An incomplete or empty body is never committed, so the part name does not appear.
    ok = ok && session.complete() && total > 0;
    return ok && out.commit();
}

} // namespace

State &state()
{
    // A function-local static, built on first use and shared by every function here and in
    // check_Update.
    static State s;
    return s;
}

QString change_List(int language)
{
    const State &s = state();
    switch (language) {
    // Languages 0 to 3 have change lists; any other language gets an empty text.
    case 0: return change_List_Text(s.updates_Chinese);
    case 1: return change_List_Text(s.updates_English);
    case 2: return change_List_Text(s.updates_French);
    case 3: return change_List_Text(s.updates_Japanese);
    default: return {};
    }
}

QString programFolder()
{
    QString folder = g_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_programFolder;
    // Trailing slashes are dropped but a lone "/" is kept; for example, "/opt/dq//" becomes
    // "/opt/dq".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString newProgramPath()
{
    // Version 2.1.3 gives "<folder>/dqPlayer [2.1.3]". down_Update_Exe checks the version with
    // is_Update_Version before building this name.
    return programFolder() + QStringLiteral("/dqPlayer [") + state().new_Vesion + u']';
}

qint64 programCap()
{
    return g_programCap > 0 ? g_programCap : defaultProgramCap;
}

bool verify_New_Program(const QString &path)
{
    if (verifyFile(path, state().new_Signature, publisherKey()))
        return true;
    // A program that fails verification is deleted, so it cannot be started later.
    QFile::remove(path);
    return false;
}

void remove_Stale_Parts()
{
    // Only plain files named like "dqPlayer [2.1.3].part" match, with no "]" or "/" inside the
    // brackets; symbolic links are skipped.
    static const QRegularExpression partName(QStringLiteral("^dqPlayer \\[[^\\]/]*\\]\\.part$"));
    const QFileInfoList entries = QDir(programFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : entries) {
        if (!fi.isSymLink() && fi.isFile() && partName.match(fi.fileName()).hasMatch() && QFile::remove(fi.filePath()))
            qCInfo(lcUpdate) << "removed the part of an ended download:" << fi.filePath();
    }
}

// A folder set here replaces applicationDirPath in programFolder; zero for the deadline or the cap
// restores the default.
void setProgramFolder(const QString &folder) { g_programFolder = folder; }
void setProgramDeadline(int ms) { g_programDeadlineMs = ms; }
void setProgramCap(qint64 bytes) { g_programCap = bytes; }
bool isChecking() { return g_checking; }

} // namespace update

using update::state;

bool compare_Version(const QString &newVersion)
{
    // True means newVersion is newer than the running program's version, trimmed.
    return compare_Version_Text(newVersion, program_Vesion.trimmed());
}

bool down_Update_Ini()
{
    const QString server = get_Online_Address(Online_Address::Update);
    if (server.isEmpty())
        return false;
    const QString url = server + QStringLiteral("/source/softwareDate/dqPlayerUpdate.php");
    net::deleteUrlCacheEntry(url);
    // The description file is written into the folder returned for 51 and must be writable there.
    const QString temp = get_Special_Folder(51);
    if (!check_Folder_Write(temp))
        return false;
    state().update_Ini_File = temp + QStringLiteral("dqPlayerUpdate.tmp");
    del_File_Cmd(state().update_Ini_File);
    QCoreApplication::processEvents();
    net::Scope scope(net::timeouts().pageMs);
    // Registering the scope lets a cancel from a second check stop it. g_scope is a QPointer, so
    // it reads null once the scope is destroyed at the end of this function.
    update::g_scope = &scope;
    // A cancel that came in before this point skips the download entirely.
    const bool ok = !update::g_cancelled && net::downloadToFile(url, state().update_Ini_File, net::Use::Ini);
    // update_Down_Result is 0 on success and 1 on failure.
    state().update_Down_Result = ok ? 0 : 1;
    return ok;
}

bool read_Update_Ini(const QString &file)
{
    update::State &s = state();
    // Every field is cleared first, so a missing key leaves that field empty rather than holding a
    // value from an earlier check.
    s.new_Vesion.clear();
    s.new_Download.clear();
    s.updates_Chinese.clear();
    s.updates_English.clear();
    s.updates_French.clear();
    s.updates_Japanese.clear();
    s.updates_Text.clear();
    descriptionFile ini;
    ini.load(file);
    s.new_Vesion = ini.value(QStringLiteral("check"), QStringLiteral("vesion"));
    s.new_Download = ini.value(QStringLiteral("check"), QStringLiteral("download"));
    s.updates_Chinese = ini.value(QStringLiteral("Updates"), QStringLiteral("Updates_Chinese"));
    s.updates_English = ini.value(QStringLiteral("Updates"), QStringLiteral("Updates_English"));
    s.updates_French = ini.value(QStringLiteral("Updates"), QStringLiteral("Updates_French"));
    s.updates_Japanese = ini.value(QStringLiteral("Updates"), QStringLiteral("Updates_Japanese"));
    // The downloaded file is deleted once read. The check succeeds only when both the version and
    // the download address are present.
    QFile::remove(file);
    return !s.new_Vesion.isEmpty() && !s.new_Download.isEmpty();
}

bool down_Update_Exe()
{
    update::State &s = state();
    net::deleteUrlCacheEntry(s.new_Download);
    s.new_Signature.clear();
    // The version becomes part of a file name.
    if (!is_Update_Version(s.new_Vesion)) {
        qCWarning(lcUpdate) << "refused: the announced version is not a plain version number";
        return false;
    }
    QUrl url;
    // The address must be accepted by net::isAcceptedUrl, valid and absolute.
    if (!net::isAcceptedUrl(s.new_Download, &url) || !url.isValid() || url.isRelative()) {
        qCWarning(lcUpdate) << "refused: the program address is not http or https";
        return false;
    }
    const QByteArray key = update::publisherKey();
    if (key.isEmpty()) {
        qCWarning(lcUpdate) << "refused: no usable [update] publisher_key in" << online_Ini_File();
        return false;
    }
    const QString folder = update::programFolder();
    if (!check_Folder_Write(folder)) {
        qCWarning(lcUpdate) << "refused: the program's folder is not writable:" << folder;
        return false;
    }
    const QString target = update::newProgramPath();
    // The part is named like "dqPlayer [2.1.3].part", the form that remove_Stale_Parts looks for.
    const QString part = target + QStringLiteral(".part");
    // A part left by an earlier run is removed so the writer starts fresh.
    QFile::remove(part);
    QCoreApplication::processEvents();
    // One deadline and one stop for the program and its signature: a server
    // that sends a byte now and then cannot keep the download for ever.
    net::Scope scope(update::programDeadline());
    update::g_scope = &scope;
    bool ok = !update::g_cancelled && update::downloadProgram(s.new_Download, part);
    if (ok) {
        // The signature lives at the program's address plus ".sig" and must be exactly 64 bytes.
        const net::Result sig = net::get(s.new_Download + QStringLiteral(".sig"), net::Use::Page);
        ok = sig.complete && sig.status >= 200 && sig.status <= 299 && sig.body.size() == 64;
        if (ok)
            s.new_Signature = sig.body;
        else
            qCWarning(lcUpdate) << "no usable signature for the program";
    }
    ok = ok && update::verifyFile(part, s.new_Signature, key);
    // A program of the same version kept by an earlier check is replaced
    // only by one that verified.
    const bool renamed =
        ok && ::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0;
    // The permissions amount to 0755: the owner may read, write and run the file, and everyone
    // else may read and run it.
    ok = renamed
        && QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                             | QFileDevice::ReadOther | QFileDevice::ExeOther);
    s.update_Down_Result = ok ? 0 : 1;
    // On any failure the part is deleted, a target renamed by this call is deleted too, and the
    // signature is cleared.
    if (!ok) {
        QFile::remove(part);
        if (renamed)
            QFile::remove(target);
        s.new_Signature.clear();
        return false;
    }
    return true;
}

// The no-server, no-network and already-latest messages show only when showMessages is set; the
// question, failure and restart boxes always show.
void check_Update(bool showMessages)
{
    using update::set_Status;
    // A second check (the menu during the start-up one) would work on the
    // same files and state: the user is told, and may cancel the running one.
    if (update::g_checking) {
        if (msgbox::show(update::checkRunningText(), msgbox::YesNo | msgbox::Question, saveOrOpenFile::programTitle())
            == msgbox::Yes) {
            qCInfo(lcUpdate) << "the running check is cancelled";
            update::g_cancelled = true;
            if (update::g_scope)
                update::g_scope->stop();
        }
        return;
    }
    update::g_checking = true;
    update::g_cancelled = false;
    // Done's destructor clears g_checking on every return, including the early ones below.
    struct Done {
        ~Done() { update::g_checking = false; }
    } done;

    const QString title = saveOrOpenFile::programTitle();
    if (get_Online_Address(Online_Address::Update).isEmpty()) {
        qCInfo(lcUpdate) << "no update server configured";
        if (showMessages)
            msgbox::show(update_Failed, msgbox::Critical, title);
        return;
    }
    if (!check_Online()) {
        if (showMessages)
            msgbox::show(noNetwork_Error, msgbox::Critical, title);
        return;
    }
    // A cancel during the description download ends the check without any message.
    if (!down_Update_Ini() || update::g_cancelled || !read_Update_Ini(state().update_Ini_File))
        return;
    update::State &s = state();
    if (!compare_Version(s.new_Vesion)) {
        if (showMessages)
            msgbox::show(update_Latest, msgbox::Information, title);
        return;
    }
    s.updates_Text = update::change_List(now_Language);
    set_Status(QStringLiteral("发现最新版本：【") + s.new_Vesion + QStringLiteral("】，等待用户选择是否下载..."));
    if (msgbox::show(update_Ask + s.new_Vesion + QStringLiteral("】？\r\n\r\n") + s.updates_Text, msgbox::YesNo, title)
        != msgbox::Yes)
        return;
    set_Status(QStringLiteral("正在下载最新版本：【") + s.new_Vesion + QStringLiteral("】，请稍后..."));
    if (!down_Update_Exe()) {
        // A cancelled program download ends without the failure box.
        if (update::g_cancelled)
            return;
        set_Status(update_Failed);
        msgbox::show(update_Failed, msgbox::Critical, title);
        return;
    }
    set_Status(QStringLiteral("成功下载最新版本：【") + s.new_Vesion + QStringLiteral("】，等待用户选择是否重启..."));
    if (msgbox::show(update_Done, msgbox::YesNo, title) != msgbox::Yes)
        return;
    // This copy ends once the new one has started: the lyrics editor's
    // unsaved edits are settled before, or the restart waits.
    if (doLrcForm *editor = forms::existing<doLrcForm>(); editor && !editor->mayEnd())
        return;
    set_Status(QStringLiteral("准备重启..."));
    const QString program = update::newProgramPath();
    // The file may have changed while the question was open.
    bool started = update::verify_New_Program(program);
    if (started) {
        // The marker first: the new copy would otherwise meet this one in its
        // running-copy test and quit.
        set_Restart_Flag(true);
        started = shell::startProgram(program);
        if (!started)
            set_Restart_Flag(false);
    }
    if (!started) {
        set_Status(startProgram_Error);
        msgbox::show(startProgram_Error, msgbox::Exclamation, title);
        return;
    }
    qCInfo(lcUpdate) << "started the new version" << s.new_Vesion << "; this copy ends";
    // This copy ends by unloading the splash window when it is open, and through app::end
    // otherwise.
    if (Form *splash = forms::startObject())
        forms::unload(splash);
    else
        app::end();
}
