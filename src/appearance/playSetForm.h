#pragma once
#include "core/Controls.h"
#include "core/Form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <array>
#include <functional>

class dqButton;

// The settings dialog: playback options, lyrics fonts and colours, the three
// working folders, the interface language, and the shortcut and help pages.
// It keeps the settings being edited in its controls and nowhere else. It is
// created hidden when it is first used (opened, or touched by what the user
// does), taking what start-up read for it from where that lives, and then
// lives for the whole run: every way of closing it only hides it, so its
// edits survive a Cancel. While it is open its
// openers keep the main and playlist windows disabled; it enables them again
// when it closes.
class playSetForm : public Form
{
    Q_OBJECT
public:
    playSetForm();
    ~playSetForm() override;

    void Form_Load() override;
    void Form_Dressed() override;
    // Refuses every unload: the dialog hides and gives the windows back.
    void Form_QueryUnload(bool &cancel, int unloadMode) override;
    void Form_KeyUp(int &keyCode, int shift) override;
    // The window manager's close is the dialog's own close.
    void windowManager_Close() override { close_Click(); }

    // Public members other windows call.
    // Chooses the option of a language code (0 Chinese, 1 English, 2 French,
    // 3 Japanese); any other code changes nothing.
    void language_Load(int index);
    // Enables the play-mode options while `isAutoPlay` is ticked, disables
    // them while it is clear; their choice is kept.
    void isAutoPlay_Click();
    // Shows the help page (the dialog itself is shown by the caller).
    void help_Click();

    // The buttons, also reached by tests and keys.
    void qd_Click();   // OK
    void yy_Click();   // Apply
    void qx_Click();   // Cancel
    void close_Click();
    void abount_Click();
    void playSet_Resume_Click();
    void desktop_Lrc_Font_Button_Click();
    void desktop_Lrc_FroeColor_Button_Click();
    void other_Lrc_Font_Button_Click();
    void other_Lrc_FroeColor_Button_Click();
    // box: 0 lyrics, 1 playlist, 2 cache.
    void save_Path_Image_Click(int box);

    // The section button of a frame: shows that frame alone.
    void show_Frame(QGroupBox *frame);

    // Title bar and left column.
    Image *title_ICO;
    Label *title;
    Image *close;
    PictureBox *Picture1;
    dqButton *playSet, *lrcSet, *folderSet, *languageSet, *Shortcuts, *help, *abount;
    // Bottom row.
    Image *playSet_Resume;
    dqButton *yy, *qd, *qx;

    // Frames.
    QGroupBox *playFrame, *lrc_Frame, *folder_Frame, *Language_Frame, *Shortcuts_Frame, *help_Frame;

    QCheckBox *isAutoPlay;
    QRadioButton *Play_Order, *Play_Random, *Play_RepeatPlay;
    QCheckBox *openVideo_Interface;
    QCheckBox *autoUpdate;

    QGroupBox *desktop_Lrc_Frame, *other_Lrc_Frame;
    QCheckBox *desktopLrc_AutoOpen;
    dqButton *desktop_Lrc_Font_Button, *desktop_Lrc_FroeColor_Button;
    QLineEdit *desktop_Lrc_Preview;
    dqButton *other_Lrc_Font_Button, *other_Lrc_FroeColor_Button;
    Label *other_Lrc_Exclamation;
    QLineEdit *other_Lrc_Preview;
    // The fonts' stored character sets: a QFont has no place for one, so it
    // travels beside its preview box and is saved back unchanged.
    int desktop_Lrc_Charset = 134;
    int other_Lrc_Charset = 134;

    Label *save_Lrc_Path_Label, *save_PlayList_Path_Label, *save_PlayCache_Path_Label;
    QLineEdit *save_Lrc_Path, *save_PlayList_Path, *save_PlayCache_Path;
    Image *save_Lrc_Path_Image, *save_PlayList_Path_Image, *save_PlayCache_Path_Image;

    QRadioButton *Language_China, *Language_English, *Language_French, *Language_Japanese;

    QPlainTextEdit *Shortcuts_Show_Chinese, *Shortcuts_Show_English, *Shortcuts_Show_French, *Shortcuts_Show_Japanese;
    QPlainTextEdit *helpShow_Chinese, *helpShow_English, *helpShow_French, *helpShow_Japanese;

    // A preview box's colours (the text and the box's back colour).
    static QColor foreColor(const QWidget *box);
    static void setForeColor(QWidget *box, const QColor &colour);
    static QColor backColor(const QWidget *box);

    // Whether the main window is the player's current mode (not the mini
    // window); closing the dialog brings it to the front only then. By default
    // the main window's visibility tells; the mini window may install its own.
    static std::function<bool()> &mainIsCurrentMode();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void set_Frame_Place();
    void close_Dialog();
    // False, saving nothing, when a folder box cannot be used: the dialog
    // then says why and shows that box with its text for correction.
    bool save_Dialog_Settings();
    bool foldersUsable();
    void install_Store_Links();
    QLineEdit *pathBox(int box) const;
};

// The openers of the main window (settings image), the shortcuts and the menu:
// fill the dialog from the store and show it (load_PlaySet_Form), then
// disable the playlist and the main window.
void open_PlaySet_Form();
// The menu's help entry: the same, with the help page shown. The store's
// values are filled in first, so an OK after Help saves the user's settings
// rather than the dialog's design values.
void open_PlaySet_Help();
