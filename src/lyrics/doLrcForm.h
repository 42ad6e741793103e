#pragma once
#include "controls/listScrollbar.h"
#include "core/Controls.h"
#include "core/Form.h"

#include <QLineEdit>
#include <QListWidget>

#include <functional>

// The lyrics editor: the rows of a lyrics file and its four tags. F9 stamps
// the current row with the play position and moves on, F10 removes a leading
// stamp and moves back; Save writes the track's LRC file into the lyrics
// folder, where the desktop lyrics pick it up at once.
class doLrcForm : public Form
{
    Q_OBJECT
public:
    doLrcForm();

    void Form_Load() override;
    void windowManager_Close() override { close_Click(); }

    // Empties the editor; with lyrics loaded on the desktop, copies them in.
    // Rows the user changed and has not saved are left alone; when they
    // belong to a track that is no longer playing, the user is asked once,
    // after the track change is done, whether to save them to that track's
    // file (No keeps them here, and nothing more is asked until they change).
    void startLoad();
    // Before the program ends: edits not saved are saved, dropped or kept
    // (the program then goes on) as the user answers. True when the program
    // may end.
    bool mayEnd();
    // The end mayEnd agreed to did not come (a restart refused or failed):
    // edits the user chose not to save are unsaved edits again.
    void endCalledOff();
    void all_Enabled(bool enabledStyle);
    // Loads a .lrc or .txt file into the editor.
    void addFile_To_List(const QString &FilePath);

    // The actions of the buttons and keys.
    void list_Load_Click();
    void openFile_Button_Click();
    void addTime_Label_Button_Click();
    void delTime_Label_Button_Click();
    void save_Button_Click();
    void anotherSave_Button_Click();
    void close_Click();

    // The modifier bits: 1 Shift, 2 Ctrl, 4 Alt.
    void lrcList_KeyUp(int keyCode, int shift);

    // Row that stamping and unstamping act on.
    int currentRow() const { return m_current; }
    // Set by stamps, unstamps and edits; cleared by loads and saves.
    bool isModified() const { return m_modified; }
    // A question about the edits is open, or waits for the dialog the user
    // is answering to close.
    bool isAsking() const { return m_asking; }
    // The track the rows were copied or opened for; Save names the file
    // after it, whatever plays by then.
    QString rowsTrack() const { return m_rowsTrack; }

    // The stamp text of the play position; the engine's get_Lrc_Time_Tag
    // unless a test installs its own.
    static void setTimeTagSource(std::function<QString()> source);

    Label *title;
    Image *title_ICO;
    Image *close;
    QListWidget *lrcList = nullptr;
    QLineEdit *lrc_Index_Text;
    Label *lrc_Ti, *lrc_AR, *lrc_Al, *lrc_By;
    QLineEdit *lrc_Ti_Str, *lrc_Ar_Str, *lrc_Al_Str, *lrc_By_Str;
    Image *list_Load, *openFile_Button, *addTime_Label_Button, *delTime_Label_Button;
    Image *save_Button, *anotherSave_Button;
    PictureBox *no_Lrc_Clew;
    PictureBox *P1, *P2, *P3, *P4;
    // The list's scrollbar; it shows as many rows as the playlist.
    listScrollbar *scrollbar;

protected:
    void placeForFirstShow() override;

private:
    bool lrcList_Event(QObject *watched, QEvent *event);
    void copyFromDesktop();
    void clearEditor();
    void fillRows(const QStringList &rows);
    void selectRow(int row);
    void lrcList_Click();
    void takeSelectedAsCurrent();
    // Before the editor takes other lyrics: true when it may (the edits were
    // saved or the user drops them).
    bool settleEditsBeforeLoad();
    void markEdited();
    int askAboutEdits(const QString &question, int buttons);
    void askAtTrackChange();
    // Writes the rows to their track's file in the lyrics folder (Save As
    // when they belong to no track). True when they were written.
    bool saveForRowsTrack();
    QStringList rows() const;
    void saveTo(const QString &path, bool reloadDesktop);
    QString rowsOwner() const;
    QString lrcPathFor(const QString &name, QString *existing) const;

    int m_current = 0;
    bool m_modified = false;
    bool m_fileHadLines = false;
    QString m_dialogPath;
    QString m_rowsTrack;
    // The user chose to keep these edits at a track change: no more
    // questions about them until they change.
    bool m_keepAnswered = false;
    // The user chose not to save these edits because the program was to end.
    bool m_droppedForEnd = false;
    // The track-change question waits for the change to be done.
    bool m_questionDue = false;
    // One of the editor's questions is open.
    bool m_asking = false;
};
