#pragma once
#include "core/Controls.h"
#include "core/Form.h"
#include "core/uiBeat.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

class dqButton;

// The track-information window: the playing file's facts with the current
// lyric line scrolling beneath them, and the facts of the loaded lyrics
// file. It only displays what the engine and the lyrics write into it, and
// is only ever hidden, never unloaded, so its contents last the whole run.
class playInfo_Form : public Form
{
    Q_OBJECT
public:
    playInfo_Form();

    void Form_Load() override;
    void Form_QueryUnload(bool &cancel, int unloadMode) override;
    void Form_KeyUp(int &keyCode, int shift) override;
    void windowManager_Close() override { close_Click(); }

    void close_Click();
    void close_Button_Click();
    void anotherInfo_Button_Click();
    void openLrcFile_Click();
    // One tick of the lyric line's scrolling.
    void Timer1_Timer();
    void scroll_Lyric_Line();

    // The file facts last worked out for the playing file.
    void show_File_Info();
    // The lyrics facts of the desktop lyrics as loaded last.
    void show_Lrc_Info();

    Image *title_ICO;
    Label *title;
    Image *close;

    QGroupBox *nowPlay_Frame;
    Label *playName, *playPath, *playFile_Size, *playFile_DateCreated;
    Label *lrc_Text;

    QGroupBox *lrcInfo_Frame;
    Label *lrc_Ti, *lrc_AR, *lrc_Al, *lrc_By, *lrc_Path, *lrc;
    QLineEdit *lrc_Ti_Str, *lrc_Ar_Str, *lrc_Al_Str, *lrc_By_Str, *lrc_Path_Str;
    QPlainTextEdit *lrc_Full;
    Image *openLrcFile;

    dqButton *close_Button;
    dqButton *anotherInfo_Button;

    beatTick *Timer1;

    // How many times Form_Load ran (it runs once for the whole program).
    int loadCount() const { return m_loads; }

protected:
    void placeForFirstShow() override;

private:

    // The long lyric line the scrolling last started on.
    QString m_scrolled;
    int m_loads = 0;
};
