#pragma once
#include "core/Controls.h"
#include "core/Form.h"

#include <QPlainTextEdit>

// The about dialog: title, version, translation credit, supported systems,
// a description and a statement, and two mail links whose addresses are
// settings. Made the first time it opens and only ever hidden; whoever opens it
// disables the windows behind it and records who it was in `hand`, and closing
// enables those windows again.
class aboutForm : public Form
{
    Q_OBJECT
public:
    aboutForm();

    void Form_Load() override;
    void Form_QueryUnload(bool &cancel, int unloadMode) override;
    void Form_KeyUp(int &keyCode, int shift) override;
    void windowManager_Close() override { close_Click(); }

    // Records the opener and shows the dialog, not modal. The caller has
    // disabled what the dialog is to enable again.
    void open(const QString &opener);
    // Closes: "main" or "playlist_Form" (any letter case) enable the playlist
    // and the main window, "playset" the settings dialog; then it hides.
    void close_Click();

    // Who opened the dialog: "main", "playset", "Main" or "playList_Form".
    QString hand;

    Image *title_ICO;
    Label *title;
    Image *close;
    Label *vesion;
    Label *Translate;
    Label *system_Support;
    QPlainTextEdit *information;
    QPlainTextEdit *announce;
    Image *Image2;
    Label *contact_Mail;
    Label *cooperation_Mail;

    // The two addresses as the settings file gives them ([identity]
    // contactMail=, cooperationMail= of dqPlayer.ini); each link shows its
    // address, or is hidden when it has none that is a plain address.
    void load_Mail_Links();

private:
    void mail_Click(const Label *link);
};

// Disables what the opener stands for ("playset": the settings dialog;
// anything else: the playlist, then the main window) and opens the dialog.
void open_About_Form(const QString &hand);
// The menu's about entry: from the settings dialog while that is shown,
// else from the main window.
void about_Menu_Click();
