#pragma once
#include <QString>

class QWidget;

// The text procedures of the windows. Each reads now_Language once: a code
// outside 0-3 (negative ones too) sets nothing; otherwise the window's rows
// of the text table are set in order. Reaching a window that is not loaded
// creates it hidden and runs its Load first. A control a window lacks stops
// that window's procedure there; the video window's alone passes over a
// step that fails and goes on.

void language_Set_miniForm();
void language_Set_playInfo_Form();
void language_Set_listControl_Form();
void language_Set_aboutForm();
void language_Set_doLrcForm();
void language_Set_check_SoundDriver_Form();
void language_Set_search_Lrc_Internet_Form();
void language_Set_playSetForm();
void language_Set_MenuForm();
// Also copies 13 tooltips from the main window for every code and places
// the full-screen label again; the video window runs it first in its Load.
void language_Set_VideoScreen_Form();

namespace Language_Set {
// The design texts of the settings dialog's eight per-language boxes:
// the help page and the shortcut page of a language (0-3), CR LF kept.
// Empty for any other code.
QString helpPage(int code);
QString shortcutPage(int code);
// Puts those pages into the dialog's boxes helpShow_<Language> and
// Shortcuts_Show_<Language> found by name; the dialog's Load calls it.
void fillDesignPages(QWidget *playSetForm);
} // namespace Language_Set
