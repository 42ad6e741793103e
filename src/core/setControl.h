#pragma once
#include <QString>

#include <functional>

// The settings store: every persistent option under
// HKEY_LOCAL_MACHINE\SOFTWARE\DQ SoftWare\dqPlayer of the registry file.
// Readers never fail: a missing, mistyped or unreadable value gives the
// default. Numbers are written as their full decimal text, texts as UTF-8.

// One record, filled for one prefix ("Desktop" or "Other") at a time.
struct lrcFont_Type {
    bool Bold = false;
    int Charset = 0;
    bool Italic = false;
    QString Name;
    int Size = 0;
    bool Strikethrough = false;
    bool Underline = false;
    int Weight = 0;
    quint32 ForeColor = 0; // 0x00BBGGRR
    quint32 BackColor = 0; // 0x00BBGGRR
};
extern lrcFont_Type lrcFont_Record;

namespace setControl {
// Registry key paths (below HKEY_LOCAL_MACHINE).
extern const QString rootKey;       // SOFTWARE\DQ SoftWare\dqPlayer
extern const QString versionKey;    // ...\Vesion
extern const QString playSetKey;    // ...\playSet
extern const QString parametersKey; // ...\playParameters

// What the store reads from and writes into the settings dialog and the
// desktop-lyrics window. Those windows install the functions when they load;
// until then the store keeps the values itself (`shadow` below), so the
// store works, and is tested, without any window.
struct Links {
    // Text of the dialog's path boxes save_Lrc_Path, save_PlayList_Path, save_PlayCache_Path.
    std::function<QString(int box)> pathBoxText;                   // box: 0 lyrics, 1 playlist, 2 cache
    std::function<void(int box, const QString &text)> setPathBoxText;
    // Value of the dialog's check box desktopLrc_AutoOpen (0, 1, or 2 when greyed).
    std::function<int()> autoOpenBox;
    std::function<void(int value)> setAutoOpenBox;
    // Told of every change of the desktop lyrics' auto-open flag, which
    // lives in `shadow().autoVisibleLrc` (lrcForm.isAuto_Visible_Lrc shows it).
    std::function<void(bool on)> setAutoVisibleLrc;
    // Puts the prefix's default font onto its preview box ("Desktop": 微软雅黑,
    // red, 36; "Other": 微软雅黑, yellow).
    std::function<void(const QString &prefix)> applyDefaultPreviewFont;
};
Links &links();

// Values used while no window has installed its link; `autoVisibleLrc` is
// the one copy of the desktop lyrics' auto-open flag.
struct Shadow {
    QString pathBox[3];
    int autoOpenBox = 0;
    bool autoVisibleLrc = false;
    QString lastDefaultPreview; // prefix of the last default font applied
};
Shadow &shadow();

// The maker's identity values, read afresh from the [identity] section
// (publisher=, urlInfoAbout=) of the settings file dqPlayer.ini; no built-in values.
QString identityPublisher();
QString identityUrlInfoAbout();
// The pass load_Language_Set runs over every window (language_Set_All),
// registered by the application; nothing runs while none is registered.
std::function<void()> &languagePass();

// The values last written into the identity key by write_Version_Set.
extern QString publisher;
extern QString urlInfoAbout;
} // namespace setControl

// Writers: True, False when a write failed (values written before the
// failure stay written; the folders are then not created).
bool save_Play_Set();
bool save_Lrc_Font_Set(const QString &prefix);
void save_LastPlayFileName(const QString &path);
void save_AutoShowWelcome(const QString &value);

// Readers.
bool load_Lrc_Font_Set(const QString &prefix);
int get_AutoUpdate();
int get_isAutoPlay();
int get_PlayMode();
int get_VideoInterface();
QString get_LrcSaveFolder();
QString get_PlayListSaveFolder();
QString get_PlayCacheSaveFolder();
QString get_LastPlayFileName();
bool get_AutoShowWelcome();

// Identity values (DisplayName, DisplayVersion, Publisher, URLInfoAbout) and
// the empty playSet/playParameters keys; run by init_Play_Set at every start.
void write_Version_Set(const QString &version);

// Language: sets now_Language from the store (language_Value when it cannot
// be read) and applies it to every window through `languagePass`. A failure
// of the pass falls back to language_Value once more; a second failure is
// logged and the texts in place stay.
void load_Language_Set();

// Deletes the playSet key: True when it was deleted.
bool del_Play_Set();

// One INI value; a missing or empty key gets the default written back.
QString read_INI_Key(const QString &file, const QString &section, const QString &key, const QString &defaultValue);
