#pragma once
#include "core/Controls.h"
#include "core/Form.h"

#include <QPointer>
#include <array>

class ListBox;
class QLineEdit;
class dqButton;
class dqProgress;
class dqWininetDown;

// The song search window: searches the music search service for a title, a
// singer or both, lists every download address found, shows a row's facts
// on hover and downloads the selected row into the song cache, to a chosen
// path, or (double-click) into the cache and then plays it from the playlist.
// While a search or a download runs the window takes no second request.
class search_Song_Internet_Form : public Form
{
    Q_OBJECT
public:
    search_Song_Internet_Form();

    void Form_Load() override;
    void windowManager_Close() override { close_Click(); }
    // Esc, which the close names, closes the window.
    void Form_KeyUp(int &keyCode, int shift) override;

    // Prefills the boxes from the playing track; left alone while busy.
    void startLoad();

    void search_Button_Click();
    void goto_Internet_Click();
    void close_Click();
    // x, y in twips within the list's rows.
    void search_Song_List_MouseMove(int button, int shift, double x, double y);

    // The three download actions and the stop button.
    void save_Click();
    void anotherSave_Click();
    void search_Song_List_DblClick();
    void downFileStop_Click();

    // Events of the download object.
    void wd_Progress(double dbFileSize, double dbFinished, double dbSpeed);
    void wd_DownloadEnd(bool bSuccess);
    void wd_Status(int lStatus);
    void wd_Error(int lErrorCode);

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
    ListBox *search_Song_List;
    PictureBox *P1, *P2, *P3, *P4;
    PictureBox *DownFileBox;
    std::array<Label *, 5> downInfo{};
    dqProgress *dqProgress1;
    dqButton *downFileStop;
    dqButton *save;
    dqButton *anotherSave;
    dqButton *goto_Internet;
    ListBox *List1;
    ListBox *List2;

    dqWininetDown *wd = nullptr;

protected:
    void placeForFirstShow() override;
    void showEvent(QShowEvent *event) override;

private:
    static inline const QString kSongSearchTitle = QStringLiteral("曲目网络搜索");
    enum class Action { Cache, Dialog, Play };
    void download(Action action);
    void addSong_And_Play(const QString &path);
    void set_Download_Controls(bool style);
    // The busy guard of searches and downloads.
    void setBusy(bool busy);
    void setTitle(const QString &text);

    QString song_Hint_Text;
    bool m_busy = false;
};
