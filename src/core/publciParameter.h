#pragma once
#include <QRect>
#include <QString>

// Shared state of the player: the settings values, the current language and
// play index, the dialog results, the drag state, the screen metrics and the
// 41 shared interface texts. Everything here is read and written on the one
// user-interface thread.

// ---- settings values (edited by the settings dialog, stored by setControl) ----
extern int autoUpdate_Value;
extern int isAutoPlay_Value;     // stored inverted: 0 = go on at the end of a track
extern int playMode_Value;       // 0 in order, 1 random, 2 repeat one (other values kept as they are)
extern int videoInterface_Value; // 1 = play video inside the video window
extern int language_Value;       // fallback of load_Language_Set

// 0 Chinese, 1 English, 2 French, 3 Japanese; any other value selects no language.
// Written only by load_Language_Set.
extern int now_Language;

// ---- playback and dialogs ----
extern int current_Play_Index;        // 1-based playlist index of the playing entry, 0 before anything plays
extern int list_Find_Index;           // 0-based index of search_In_List's last match
extern QString listControl_Jieguo;    // text entered in the one-line list dialog
extern bool lrcEditor_Visible;        // copy of the lyrics editor's visibility, taken by the main loop
extern bool video_IsFullScreen;       // outlives the video window
extern int slide_Sleep;               // ms waited after each auto-hide step of the mini window
// The program version "major.minor.revision", stored by start-up step 1 and
// shown as the main window's `vesion`; empty before that step.
extern QString program_Vesion;

// ---- drag state: press point of a window drag or a scrollbar-thumb drag ----
extern float drag_Start_X; // twips, as pressed
extern int drag_Start_Y;   // twips, rounded to a whole number

// ---- screen metrics (pixels) ----
extern int twips_Per_Pixel; // always 15
extern QRect work_Area;
extern int taskbar_Height;

// ---- the 41 shared interface texts ----
// They start with the built-in Chinese texts (a language code outside 0-3
// then still leaves readable message boxes) and are refilled by
// language_Set_Public on every language pass.
// File and folder dialogs
extern QString media_Filter; // description/pattern pairs joined by NUL characters
extern QString addFile_Title;
extern QString selectFolder_Title;
// Playlist window and its list dialog
extern QString loadList_Wait;
extern QString alterName_Title;
extern QString alterName_Prompt;
extern QString searchList_Title;
extern QString searchList_Prompt;
// Messages of the windows and dialogs
extern QString error_Title;
extern QString openFolder_Error;
extern QString copyFile_Error;
extern QString selectFile_Error;
extern QString addFile_Error;
extern QString noPlay_LrcHide;
extern QString noPlay_NoInfo;
extern QString noNetwork_Error;
// Status texts of the player windows
extern QString welcome_Text;
extern QString setProgress_Wait;
// Update check
extern QString update_Latest;
extern QString update_Ask;
extern QString update_Done;
extern QString update_Failed;
extern QString startProgram_Error;
// Start-up messages
extern QString safeMode_Warning;
extern QString already_Running;
extern QString noSoundCard_Warning;
// Restoring the default settings
extern QString resetSet_Ask;
extern QString resetSet_Failed;
extern QString resetSet_Done;
// Track-information labels
extern QString info_TrackName;
extern QString info_Directory;
extern QString info_FileSize;
extern QString info_Created;
extern QString info_Format;
// Sound-card report labels
extern QString driver_ProductName;
extern QString driver_ProductId;
extern QString driver_DriverId;
extern QString driver_Version;
extern QString driver_Channels;
extern QString driver_Formats;
extern QString driver_Support;

namespace publciParameter {

// One shared text: its identifier, its variable and its built-in value.
struct SharedText {
    const char *id;
    QString *variable;
    QString builtIn;
};

// The 41 shared texts in table order (the order of the text table in resources).
const SharedText *sharedTexts(int *count);

// Puts the built-in Chinese values back into every shared text.
void resetSharedTexts();

} // namespace publciParameter
