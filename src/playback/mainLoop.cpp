// The main window's two timers. Timer1 (70 ms) is the player's main loop:
// lyric line, play state and the custom list scrollbars of the other
// windows. Timer2 (250 ms) turns the caption marquee. Each step is cheap when
// nothing changed: labels and geometry are only re-set when they differ.
#include "playback/Main.h"

#include "controls/listScrollbar.h"
#include "core/publciParameter.h"
#include "lyrics/doLrcForm.h"
#include "lyrics/lrcForm.h"
#include "engine/player.h"
#include "playback/playerDisplay.h"
#include "playlist/playList_Form.h"

#include <QApplication>
#include <QListWidget>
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
    playerDisplay::lyricLine(lrc_Text, lrcBox, lrc_Left, last_Lrc_Line, playerDisplay::marqueeTurnAtOnce);
}

void Main::loop_Play_State()
{
    // The beat's poll has carried out the end of a track; what it left is drawn.
    show_State();
    playerDisplay::rollTitle(playerView(), playerDisplay::marqueeTurnAtOnce);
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
