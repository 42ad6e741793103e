#pragma once

#include "core/restingTimer.h"

#include <QPointer>

#include <functional>

class QWidget;

// A window's periodic tick, called by the program's one UI beat instead of a
// timer of its own. While a track plays, the main loop, the mini window, the
// video clock, the track-information line, the desktop lyrics and the caption
// marquee all want the user-interface thread every 70 or 250 ms; one timer
// that calls each of them when its moment comes wakes the program once per
// moment rather than once per window.
//
// It keeps the timer's face: setInterval, start, stop, isActive, rest and the
// timeout signal mean what they meant, so a window's wiring stays its own. The
// ticks of one interval share their moments; ticks due together are called in
// the order of their slots. A tick whose handler is still running (its step
// pumps messages) is skipped by the beats that come meanwhile, as a timer's
// would be; the other ticks go on beating.
class beatTick : public restingTimer
{
public:
    // The order in which ticks due at the same moment are called.
    enum Slot { MainLoop, MiniWindow, VideoClock, TrackInfoLine, DesktopLyrics, CaptionMarquee };

    beatTick(Slot slot, QObject *parent);
    ~beatTick() override;

    Slot slot() const { return m_slot; }

    // The work a beat does once, before it calls the ticks that draw what it
    // leaves: the engine's poll, which the engine hands in (the beat knows no
    // engine). It runs in each beat that calls at least one such tick,
    // however many; they then only draw. A beat that comes while the poll
    // pumps messages runs it again, so the poll must bear being re-entered.
    static void setPoll(std::function<void()> poll);
    // This tick draws what the beat's poll leaves.
    void drawsPoll() { m_drawsPoll = true; }

    // While `window` is hidden nobody sees what the tick keeps current, so the
    // beat leaves it out. When the window is shown again, `catchUp` (the tick
    // itself when none is given) runs at once, before the window is painted,
    // so it opens showing the present state; then the tick beats again.
    void restWhileHidden(QWidget *window, std::function<void()> catchUp = {});
    bool isLeftOut() const;

protected:
    bool running() const override { return m_on; }
    void run() override;
    void halt() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class uiBeat;
    void beat();
    void call(const std::function<void()> &body);

    Slot m_slot;
    bool m_on = false;
    bool m_inTick = false;
    bool m_drawsPoll = false;
    QPointer<QWidget> m_window;
    std::function<void()> m_catchUp;
};
