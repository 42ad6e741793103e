#pragma once
#include "core/Controls.h"
#include "core/Form.h"
#include "core/setControl.h"
#include "core/uiBeat.h"

#include <QRegion>
#include <QStringList>
#include <QTimer>

#include <functional>

// The desktop-lyrics strip and the lyrics engine of the player: it owns the
// loaded lines and the current line lrc_Str, which every player window shows.
// The strip is as wide as the screen, lies on the bottom of the work area,
// stays on top, lets every click through and never takes the focus.
class lrcForm : public Form
{
    Q_OBJECT
public:
    lrcForm();

    void Form_Load() override;
    // The strip hides its line as the main window's desktop-lyrics switch does.
    void windowManager_Close() override
    {
        lrc_Text->setVisible(false);
        isVisible = false;
        position();
    }

    // Loads an LRC file (an empty path shows the no-lyrics state), decides
    // whether the strip shows, then reloads the editor.
    void startLoad(const QString &Path);
    // Index of the first loaded line that contains ItemTxt, -1 when none.
    int ListIndex(const QString &ItemTxt) const;
    // Places the strip at the bottom of the work area, shows it, on top.
    void position();
    // One tick of Timer1: the play position's "mm:ss" key picks the line.
    void Timer1_Timer();
    // The tick's steps for a given key (the timer passes the play position's).
    void showKey(const QString &key);

    // Public state read and written by the other windows.
    QString lrc_Path;
    QString lrcShow;
    bool isOK = false;
    bool isVisible = false;
    // Kept by the settings store, which sets it from the saved fonts.
    bool &isAuto_Visible_Lrc = setControl::shadow().autoVisibleLrc;
    QString lrc_SpeedStr = QStringLiteral("Music...");
    QString lrc_LrcShow = QStringLiteral("该曲目无对应的LRC格式歌词文件。");
    QString lrc_Tmp_Str = QStringLiteral("歌词加载中，请稍后...");
    QString lrc_Str;
    QString lrc_Str_Full;
    QString lrc_Ti, lrc_AR, lrc_Al, lrc_By;

    // The line list: the loaded non-blank lines in file order (a hidden list
    // box in the original window).
    QStringList List1;

    Label *lrc_Text = nullptr;
    beatTick *Timer1;

    // The play position's key for the tick; the engine's get_Position_Mmss
    // unless a test installs its own.
    static void setKeySource(std::function<QString()> source);

signals:
    // After every startLoad, successful or not (the track-information window
    // refreshes its lyric boxes from the public members).
    void lyricsLoaded();

private:
    bool lrc_Text_Event(QEvent *event);
    // Shrinks the strip's font to fit the work area; true when it did.
    bool capFont();
    void failLoad();
    void layoutLine();
    void refreshMask();
    int naturalTextWidthPixels();

    // Index of the line matched by the last tick, -1 for none.
    int m_lastIndex = -1;
    // The line last laid out for scrolling.
    QString m_scrollLine;
    // Width of the label's text, measured once per new caption or font.
    QString m_measuredText;
    int m_measuredWidth = -1;
    // Glyph shape of the label, rebuilt only when its picture changes.
    QString m_maskText;
    QSize m_maskSize;
    QRegion m_maskRegion;
    bool m_maskValid = false;
    bool m_inRefreshMask = false;
};
