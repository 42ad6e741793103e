/*
 * Reads and writes the player's persistent options in the registry, and falls back to defaults
 * when a value is missing or bad. Texts go through writeText and readText as UTF-8, numbers as
 * decimal text, and font flags, sizes and colours as DWORDs. Values that live in the settings
 * dialog and the lyrics window are reached through links() when those windows have installed a
 * function, and through shadow() otherwise. A save failure of the last-played file goes to
 * saveFailure; other write failures are logged under lcSettings and returned as false.
 */
#include "core/setControl.h"

#include "core/Form.h"
#include "core/folderSet.h"
#include "core/publciParameter.h"
#include "core/onlineSettings.h"
#include "core/saveFailure.h"
#include "platform/charset.h"
#include "platform/numbers.h"
#include "platform/profile.h"
#include "platform/registry.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcSettings, "dq.core.settings")

lrcFont_Type lrcFont_Record;

namespace setControl {

// Defined before the other key paths in this file, so it is already built when they are
// concatenated from it.
const QString rootKey = QStringLiteral("SOFTWARE\\DQ SoftWare\\dqPlayer");
const QString versionKey = rootKey + QStringLiteral("\\Vesion");
const QString playSetKey = rootKey + QStringLiteral("\\playSet");
const QString parametersKey = rootKey + QStringLiteral("\\playParameters");

Links &links()
{
    // This function-local static, like those in shadow() and languagePass(), is built on its first
    // call, so other files can use it whatever their start-up order.
    static Links l;
    return l;
}

Shadow &shadow()
{
    static Shadow s;
    return s;
}

QString publisher;
QString urlInfoAbout;

std::function<void()> &languagePass()
{
    static std::function<void()> pass;
    return pass;
}

QString identityPublisher()
{
    // Read from the online INI file on each call and trimmed; a missing key yields an empty
    // string.
    return profile::getString(QStringLiteral("identity"), QStringLiteral("publisher"), QString(), online_Ini_File()).trimmed();
}

QString identityUrlInfoAbout()
{
    return profile::getString(QStringLiteral("identity"), QStringLiteral("urlInfoAbout"), QString(), online_Ini_File()).trimmed();
}

} // namespace setControl

using namespace setControl;

namespace {

bool writeText(const QString &key, const QString &name, const QString &text)
{
    // The registry call's code is logged on failure and also turned into the returned bool, so
    // callers can chain writes with &&.
    const long r = registry::setString(key, name, charset::encodeUtf8(text));
    if (r != registry::Success)
        qCWarning(lcSettings) << "setting not stored:" << name << r;
    return r == registry::Success;
}

// Numbers are stored as their whole decimal text.
bool writeNumber(const QString &name, int value)
{
    return writeText(playSetKey, name, QString::number(value));
}

bool writeDword(const QString &name, quint32 value)
{
    const long r = registry::setDword(playSetKey, name, value);
    if (r != registry::Success)
        qCWarning(lcSettings) << "setting not stored:" << name << r;
    return r == registry::Success;
}

bool readText(const QString &key, const QString &name, QString &text)
{
    QByteArray bytes;
    if (registry::getString(key, name, bytes) != registry::Success)
        return false;
    text = charset::decode(bytes);
    return true;
}

// A number setting: the leading number of the stored text, rounded half to
// even. A value outside 16 bits is unreadable, as it was for the 16-bit
// variables the settings were designed for.
bool readNumber(const QString &name, int &value)
{
    QString text;
    if (!readText(playSetKey, name, text))
        return false;
    // A stored 40000 falls outside the check below, so the read fails and callers such as
    // numberOrZero give their default.
    const long long n = num::roundHalfEven(num::val(text));
    if (n < -32768 || n > 32767)
        return false;
    value = int(n);
    return true;
}

int numberOrZero(const QString &name)
{
    int value = 0;
    // Serves four getters: a missing or out-of-range value reads as 0.
    return readNumber(name, value) ? value : 0;
}

bool readDword(const QString &name, quint32 &value)
{
    return registry::getDword(playSetKey, name, value) == registry::Success;
}

// Font flags are True only when stored as the DWORD 1; anything else is False.
bool readFlag(const QString &name)
{
    quint32 v = 0;
    return readDword(name, v) && v == 1;
}

QString pathBox(int box)
{
    // The dialog's box wins while it is linked. Before the dialog loads, the text kept in shadow
    // for that box is used.
    if (links().pathBoxText)
        return links().pathBoxText(box);
    return shadow().pathBox[box];
}

int autoOpenBox()
{
    if (links().autoOpenBox)
        return links().autoOpenBox();
    return shadow().autoOpenBox;
}

void setAutoOpen(bool on)
{
    // The shadow copy is updated even when windows are linked, since it is the one copy of the
    // flag; the links only show it.
    shadow().autoVisibleLrc = on;
    shadow().autoOpenBox = on ? 1 : 0;
    if (links().setAutoVisibleLrc)
        links().setAutoVisibleLrc(on);
    if (links().setAutoOpenBox)
        links().setAutoOpenBox(on ? 1 : 0);
}

void applyDefaultPreview(const QString &prefix)
{
    // Recorded so the last default applied is known even without a window.
    shadow().lastDefaultPreview = prefix;
    if (links().applyDefaultPreviewFont)
        links().applyDefaultPreviewFont(prefix);
}

QString folderSetting(const QString &name, const QString &current)
{
    QString text;
    // A missing value keeps the folder currently in use rather than an empty path.
    return readText(playSetKey, name, text) ? text : current;
}

} // namespace

bool save_Play_Set()
{
    // && stops at the first failed write. For example, if PlayMode cannot be written, Language and
    // the three folders are not written either, and no folders are created.
    const bool ok = writeNumber(QStringLiteral("AutoUpadate"), autoUpdate_Value)
                    && writeNumber(QStringLiteral("isAutoPlay"), isAutoPlay_Value)
                    && writeNumber(QStringLiteral("PlayMode"), playMode_Value)
                    && writeNumber(QStringLiteral("Language"), language_Value)
                    && writeNumber(QStringLiteral("VideoInterface"), videoInterface_Value)
                    && writeText(playSetKey, QStringLiteral("LrcSaveFolder"), pathBox(0))
                    && writeText(playSetKey, QStringLiteral("PlayListSaveFolder"), pathBox(1))
                    && writeText(playSetKey, QStringLiteral("PlayCacheSaveFolder"), pathBox(2));
    if (!ok)
        return false;
    // Runs only after all eight values are stored.
    create_Set_Folder();
    return true;
}

bool save_Lrc_Font_Set(const QString &prefix)
{
    // With the prefix "Desktop" the names become Desktop_Lrc_Bold, Desktop_Lrc_Size and so on.
    const QString p = prefix + QStringLiteral("_Lrc_");
    // Bools go out as the DWORD 1 or 0, and readFlag reads only 1 as true.
    const lrcFont_Type &r = lrcFont_Record;
    // The auto-open switch has one name whatever the prefix.
    return writeText(playSetKey, QStringLiteral("Desktop_Lrc_AutoOpen"), QString::number(autoOpenBox()))
           && writeDword(p + QStringLiteral("Bold"), r.Bold ? 1 : 0)
           && writeDword(p + QStringLiteral("Charset"), quint32(r.Charset))
           && writeDword(p + QStringLiteral("Italic"), r.Italic ? 1 : 0)
           && writeText(playSetKey, p + QStringLiteral("Name"), r.Name)
           && writeDword(p + QStringLiteral("Size"), quint32(r.Size))
           && writeDword(p + QStringLiteral("Strikethrough"), r.Strikethrough ? 1 : 0)
           && writeDword(p + QStringLiteral("Underline"), r.Underline ? 1 : 0)
           && writeDword(p + QStringLiteral("Weight"), quint32(r.Weight))
           && writeDword(p + QStringLiteral("ForeColor"), r.ForeColor)
           && writeDword(p + QStringLiteral("BackColor"), r.BackColor);
}

bool load_Lrc_Font_Set(const QString &prefix)
{
    const QString p = prefix + QStringLiteral("_Lrc_");
    lrcFont_Type &r = lrcFont_Record;
    // Reading stops at the first missing value; the fields read so far keep
    // their new values.
    const bool ok = [&] {
        int autoOpen = 0;
        // A missing auto-open value fails the whole load before any font field changes.
        if (!readNumber(QStringLiteral("Desktop_Lrc_AutoOpen"), autoOpen))
            return false;
        // The greyed value 2, or any other value, is read but leaves the switch as it is.
        if (autoOpen == 1 || autoOpen == 0)
            setAutoOpen(autoOpen == 1);
        quint32 n = 0;
        // A missing flag reads as false and never stops the load; only the charset, name, size,
        // weight and the two colours can stop it.
        r.Bold = readFlag(p + QStringLiteral("Bold"));
        if (!readDword(p + QStringLiteral("Charset"), n))
            return false;
        r.Charset = int(n);
        r.Italic = readFlag(p + QStringLiteral("Italic"));
        if (!readText(playSetKey, p + QStringLiteral("Name"), r.Name))
            return false;
        if (!readDword(p + QStringLiteral("Size"), n))
            return false;
        r.Size = int(n);
        r.Strikethrough = readFlag(p + QStringLiteral("Strikethrough"));
        r.Underline = readFlag(p + QStringLiteral("Underline"));
        if (!readDword(p + QStringLiteral("Weight"), n))
            return false;
        r.Weight = int(n);
        if (!readDword(p + QStringLiteral("ForeColor"), r.ForeColor))
            return false;
        return readDword(p + QStringLiteral("BackColor"), r.BackColor);
    }();
    // On any failure the prefix's default font goes to its preview, while lrcFont_Record keeps the
    // fields read before the gap.
    if (!ok)
        applyDefaultPreview(prefix);
    return ok;
}

int get_AutoUpdate() { return numberOrZero(QStringLiteral("AutoUpadate")); }
int get_isAutoPlay() { return numberOrZero(QStringLiteral("isAutoPlay")); }
int get_PlayMode() { return numberOrZero(QStringLiteral("PlayMode")); }
int get_VideoInterface() { return numberOrZero(QStringLiteral("VideoInterface")); }

QString get_LrcSaveFolder() { return folderSetting(QStringLiteral("LrcSaveFolder"), lrcSave_Folder); }
QString get_PlayListSaveFolder() { return folderSetting(QStringLiteral("PlayListSaveFolder"), playListSave_Folder); }
QString get_PlayCacheSaveFolder() { return folderSetting(QStringLiteral("PlayCacheSaveFolder"), playCacheSave_Folder); }

void save_LastPlayFileName(const QString &path)
{
    const bool saved = writeText(parametersKey, QStringLiteral("lastPlayFileName"), path);
    // Reported against the registry file's path, so a failing store raises one box until a later
    // write of the last-played name succeeds.
    saveFailure::report(registry::filePath(), saved, saveFailure::settingsText());
}

QString get_LastPlayFileName()
{
    QString text;
    return readText(parametersKey, QStringLiteral("lastPlayFileName"), text) ? text : QString();
}

void save_AutoShowWelcome(const QString &value)
{
    // The check box value as text; True as a word counts too.
    const QString v = value.trimmed();
    // For example, " True " counts as on by the word check and "-1" by its nonzero number; the
    // stored text is always "1" or "0".
    const bool on = v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || num::val(v) != 0;
    writeText(playSetKey, QStringLiteral("AutoShowWelcome"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool get_AutoShowWelcome()
{
    int value = 0;
    // A missing value reads as off.
    return readNumber(QStringLiteral("AutoShowWelcome"), value) && value != 0;
}

void write_Version_Set(const QString &version)
{
    // Refreshed from the INI file at every call, so these globals match what is written below.
    publisher = identityPublisher();
    urlInfoAbout = identityUrlInfoAbout();
    // One rewrite for the four values; none when they are unchanged since the last start.
    auto text = [](const char *name, const QString &value) {
        return registry::Value{QLatin1String(name), registry::REG_SZ, charset::encodeUtf8(value)};
    };
    const long r = registry::setValues(versionKey, {text("DisplayName", QStringLiteral("青禾乐匣")),
                                                    text("DisplayVersion", version), text("Publisher", publisher),
                                                    text("URLInfoAbout", urlInfoAbout)});
    // A failed write is only logged. Start-up continues, and both keys below are still created.
    if (r != registry::Success)
        qCWarning(lcSettings) << "identity values not stored:" << r;
    registry::createKey(playSetKey);
    registry::createKey(parametersKey);
}

void load_Language_Set()
{
    int code = 0;
    // A missing code, or one outside 16 bits, falls back to language_Value.
    now_Language = readNumber(QStringLiteral("Language"), code) ? code : language_Value;
    // Without a registered pass (the store on its own) there is nothing to apply.
    if (!languagePass())
        return;
    try {
        languagePass()();
        return;
    } catch (const std::exception &e) {
        qCWarning(lcSettings) << "language pass failed:" << e.what();
    } catch (...) {
        qCWarning(lcSettings) << "language pass failed";
    }
    // The second try uses the default language, and it runs even when the stored code already was
    // language_Value.
    now_Language = language_Value;
    try {
        languagePass()();
    } catch (...) {
        // Start-up goes on; message boxes keep readable texts.
        qCWarning(lcSettings) << "language pass failed again; built-in texts kept";
        // Called only after both passes have thrown.
        publciParameter::resetSharedTexts();
    }
}

bool del_Play_Set()
{
    // True only on a registry Success code; the caller gets no reason for a failure.
    return registry::deleteKey(playSetKey) == registry::Success;
}

QString read_INI_Key(const QString &file, const QString &section, const QString &key, const QString &defaultValue)
{
    QString value = profile::getString(section, key, QString(), file);
    // Embedded NUL characters are stripped first, so a value made only of them counts as empty.
    value.remove(QChar(0));
    if (!value.isEmpty())
        return value;
    // A key that is present but empty is also overwritten with the default. A failed write-back is
    // logged, and the default is still returned.
    if (!profile::writeString(section, key, defaultValue, file))
        qCWarning(lcSettings) << "INI default not written:" << key;
    return defaultValue;
}
