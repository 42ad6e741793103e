// The main window's two timers. Timer1 (70 ms) is the player's main loop:
// lyric line, play state and the custom list scrollbars of the other
// windows. Timer2 (250 ms) turns the caption marquee. Each step is cheap when
// nothing changed: labels and geometry are only re-set when they differ.
#include "playback/Main.h"

#include "controls/listScrollbar.h"
#include "core/publciParameter.h"
#include "formats/lrcReader.h"
#include "lyrics/doLrcForm.h"
#include "lyrics/lrcForm.h"
#include "engine/player.h"
#include "playback/playerDisplay.h"
#include "playlist/playList_Form.h"

#include <QApplication>
#include <QListWidget>
namespace {

// The marquee of a label wider than its frame: it moves by `step` twips a
// tick towards the left until its right end is 200 twips inside the frame,
// then back until its Left reaches 200. The direction lives in the label's Tag.
// Unlike the mini and video windows' step, a turn to the right moves right
// in the same tick.
void marquee(Label *label, double &left, double frameWidth, double step)
{
    if (label->Tag != QLatin1String("1")) {
        left -= step;
        if (left <= frameWidth - twips::width(label) - 200)
            label->Tag = QStringLiteral("1");
    }
    if (label->Tag == QLatin1String("1")) {
        left += step;
        if (left >= 200)
            label->Tag = QStringLiteral("2");
    }
}

} // namespace

void Main::Timer1_Timer()
{
    playerDisplay::guarded("Main", "lyric line", [this] { loop_Lyric_Line(); });
    playerDisplay::guarded("Main", "play state", [this] { loop_Play_State(); });
    playerDisplay::guarded("Main", "list scrollbars", [this] { loop_List_Scrollbars(); });
    // With nothing open every later tick would set what this one set; the
    // next event (a track opened, a list scrolled) starts the loop again.
    if (get_Length() == 0)
        Timer1->rest();
}

void Main::loop_Lyric_Line()
{
    if (get_Length() == 0) {
        stop_Sub();
        return;
    }
    const QString line = forms::get<lrcForm>()->lrc_Str;
    lrc_Text->setCaption(lrc::shownLine(line));
    const double boxWidth = twips::width(lrcBox);
    if (twips::width(lrc_Text) > boxWidth) {
        if (line != last_Lrc_Line) {
            lrc_Left = 0;
            last_Lrc_Line = line;
        }
        marquee(lrc_Text, lrc_Left, boxWidth, 50);
    } else {
        lrc_Left = boxWidth / 2 - twips::width(lrc_Text) / 2;
    }
    twips::setLeft(lrc_Text, lrc_Left);
}

void Main::loop_Play_State()
{
    if (check_Play_State() == 3) {
        playerDisplay::showPlaying(0, playButton, pauseButton, play_Time, playInfo_Show, load_Played);
        loop_Title_Marquee();
        return;
    }
    // A second poll: a track that just ended and was followed by the next
    // one reports playing here, which shows the stopped state for one tick.
    if (check_Play_State() == 2) {
        playerDisplay::showPaused(playButton, pauseButton);
    } else {
        stop_Sub();
    }
}

void Main::loop_Title_Marquee()
{
    const double boxWidth = twips::width(nameBox);
    if (twips::width(playInfo_Show) > boxWidth)
        marquee(playInfo_Show, info_Left, boxWidth, 30);
    else
        info_Left = boxWidth / 2 - twips::width(playInfo_Show) / 2;
    twips::setLeft(playInfo_Show, info_Left);
}

void Main::loop_List_Scrollbars()
{
    // Every list window's scrollbar (playlist, lyrics editor, the search
    // windows), each skipped while its window is hidden.
    listScrollbar::redrawAll();
    doLrcForm *editor = forms::existing<doLrcForm>();
    lrcEditor_Visible = editor && editor->isVisible();
}

void Main::Timer2_Timer()
{
    playerDisplay::guarded("Main", "caption marquee", [this] { loop_Caption_Marquee(); });
    if (get_Length() == 0)
        Timer2->rest();
}

void Main::loop_Caption_Marquee()
{
    if (get_Length() == 0)
        return;
    const QString base = QStringLiteral(" ") + title->caption() + QStringLiteral(" - ") + nowPlay_Title;
    if (base.size() < Roll_Count)
        Roll_Count = 1;
    else
        ++Roll_Count;
    Roll_Title = base;
    // Once a cycle (offset length + 1) there is nothing left to start from,
    // and the caption shows the base text alone.
    if (Roll_Count <= base.size())
        Roll_Title = base.mid(Roll_Count) + QStringLiteral("  -  ") + base;
    if (Caption() != Roll_Title)
        setRollingCaption(Roll_Title, base);
    app_Title = Roll_Title;
}
