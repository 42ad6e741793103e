#pragma once
#include "core/Controls.h"
#include "core/Form.h"

class ListBox;
class QLineEdit;
class dqButton;

// The lyrics search window: searches lyrics by song and singer through the
// lyrics crawler (which fills the result list) and downloads one result:
// matched to the playing track and loaded, saved under the track's name, or
// saved where the user chooses. While a search or download runs the window
// takes no second request.
class search_Lrc_Internet_Form : public Form
{
    Q_OBJECT
public:
    search_Lrc_Internet_Form();
    ~search_Lrc_Internet_Form() override;

    void Form_Load() override;
    void windowManager_Close() override { close_Click(); }
    // Esc, which the close names, closes the window.
    void Form_KeyUp(int &keyCode, int shift) override;

    // Prefills the boxes from the playing track; left alone while busy.
    void startLoad();

    void search_Button_Click();
    void goto_Internet_Click();
    void search_Lrc_List_DblClick();
    void save_Click();
    void anotherSave_Click();
    void close_Click();
    // x, y in twips within the list's rows.
    void search_Lrc_List_MouseMove(int button, int shift, double x, double y);

    bool isBusy() const { return m_busy; }

    int list_TmpCout = 11;

    Image *title_ICO;
    Label *title;
    Image *close;
    Label *singer_Label;
    QLineEdit *singer_Str;
    Label *songName_Label;
    QLineEdit *songName_Text;
    dqButton *search_Button;
    Label *show_Label;
    ListBox *search_Lrc_List;
    PictureBox *P1, *P2, *P3, *P4;
    dqButton *save;
    dqButton *anotherSave;
    dqButton *goto_Internet;

protected:
    void placeForFirstShow() override;
    void showEvent(QShowEvent *event) override;

private:
    // The matched target: the lyrics folder, the track's title, ".LRC".
    QString matchedTarget() const;
    // The start of a download to the matched target: false when it goes no
    // further here (no track: the Save As dialog took over; the lyrics
    // folder cannot be written: the status line says so).
    bool readyToSaveMatched();
    // Downloads the row's address to `target` through a scratch file: the
    // target is replaced only by complete lyrics, else an earlier file stays.
    bool downloadLyrics(const QString &address, const QString &target);
    void setBusy(bool busy);

    QString lrc_Hint_Text;
    bool m_busy = false;
};
