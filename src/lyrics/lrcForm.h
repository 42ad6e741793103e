#pragma once
#include "core/Controls.h"
#include "core/Form.h"
#include "core/setControl.h"
#include "core/uiBeat.h"

#include <QFont>
#include <QImage>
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
    // The stopped state's empty line: lrc_Str and the strip's line both go
    // empty, on the screen at once.
    void clearLine();
    // What the strip shows on the screen now: its picture (device pixels)
    // and, inside it, the part the window is cut to.
    const QImage &shownPicture() const { return m_shownPicture; }
    const QRegion &shownShape() const { return m_shownShape; }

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
    // The strip has put a new picture on the screen.
    void shown();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Everything the strip's picture is made from.
    struct Look {
        QString text;
        QRect place;
        bool shown = false;
        Qt::Alignment alignment;
        QFont font;
        QRgb colour = 0;
        QSize size;
        qreal ratio = 1;
        WId window = 0;
        bool operator==(const Look &) const = default;
    };

    bool lrc_Text_Event(QEvent *event);
    // A compositing manager started or stopped: the strip's window is made
    // anew with or without an alpha channel.
    void followCompositor(bool running);
    // Shrinks the strip's font to fit the work area; true when it did.
    bool capFont();
    void failLoad();
    void layoutLine();
    int naturalTextWidthPixels();
    Look currentLook() const;
    // Draws the line as it now is and puts picture and shape on the screen
    // together; nothing when the look is the one shown.
    void present();
    // A present once the current event is done: for changes made to the
    // label from outside (its caption, font, colour, visibility).
    void presentSoon();
    void renderLabel(const Look &look);

    // Index of the line matched by the last tick, -1 for none.
    int m_lastIndex = -1;
    // The line last laid out for scrolling.
    QString m_scrollLine;
    // Width of the label's text, measured once per new caption or font.
    QString m_measuredText;
    int m_measuredWidth = -1;
    // The label drawn alone (device pixels) and its glyphs' shape, redrawn
    // only when its text or look changes, not when it merely moves.
    Look m_labelLook;
    QImage m_labelPicture;
    QRegion m_labelShape;
    // What the screen shows.
    Look m_shownLook;
    bool m_shownValid = false;
    QImage m_shownPicture;
    QRegion m_shownShape;
    bool m_presenting = false;
    bool m_presentQueued = false;
};
