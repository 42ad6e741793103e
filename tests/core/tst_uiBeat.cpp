// The one UI beat: the ticks of the windows, called from one timer in a fixed
// order, a hidden window's tick left out until the window is shown again.
#include "core/uiBeat.h"
#include "support/stateWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A tick that writes its slot into a shared log each time it is called.
struct LoggedTick
{
    beatTick tick;
    int calls = 0;
    LoggedTick(beatTick::Slot slot, std::vector<int> &log, int interval = 70) : tick(slot, nullptr)
    {
        tick.setInterval(interval);
        QObject::connect(&tick, &QTimer::timeout, [this, slot, &log] {
            ++calls;
            log.push_back(slot);
        });
    }
};

} // namespace

class tst_uiBeat : public QObject
{
    Q_OBJECT

    QObject target;
    void nudge() { QCoreApplication::postEvent(&target, new QEvent(QEvent::User)); }

private slots:
    // Switched on in any order, the ticks of one interval are called at the
    // same moments, in the order of their slots.
    void ticksOfOneMomentRunInSlotOrder()
    {
        std::vector<int> log;
        LoggedTick lyrics(beatTick::DesktopLyrics, log), info(beatTick::TrackInfoLine, log),
            video(beatTick::VideoClock, log), mini(beatTick::MiniWindow, log), main(beatTick::MainLoop, log);
        for (LoggedTick *t : {&lyrics, &info, &video, &mini, &main})
            t->tick.start();
        QTRY_VERIFY_WITH_TIMEOUT(log.size() >= 15, stateWait);
        for (LoggedTick *t : {&lyrics, &info, &video, &mini, &main})
            t->tick.stop();
        for (std::size_t i = 0; i < log.size(); ++i)
            QCOMPARE(log[i], int(i % 5));
    }

    // The marquee keeps its own interval beside the 70 ms ticks, and a tick
    // stopped from inside its call is not called again.
    void twoIntervalsShareTheTimer()
    {
        std::vector<int> log;
        LoggedTick main(beatTick::MainLoop, log), marquee(beatTick::CaptionMarquee, log, 250);
        main.tick.start();
        marquee.tick.start();
        QTRY_VERIFY_WITH_TIMEOUT(marquee.calls >= 2, stateWait);
        QVERIFY(main.calls > marquee.calls);
        QObject::connect(&marquee.tick, &QTimer::timeout, [&] { marquee.tick.stop(); });
        QTRY_VERIFY_WITH_TIMEOUT(!marquee.tick.isActive(), stateWait);
        const int stoppedAt = marquee.calls;
        const int mainAt = main.calls;
        QTRY_VERIFY_WITH_TIMEOUT(main.calls >= mainAt + 10, stateWait);
        QCOMPARE(marquee.calls, stoppedAt);
    }

    // A hidden window's tick is not called; shown, it is called at once,
    // before show() returns, and then beats with the others again.
    void hiddenWindowsTickRestsAndCatchesUpWhenShown()
    {
        std::vector<int> log;
        QWidget window;
        LoggedTick main(beatTick::MainLoop, log), mini(beatTick::MiniWindow, log);
        int caughtUp = 0;
        mini.tick.restWhileHidden(&window, [&] { ++caughtUp; });
        main.tick.start();
        mini.tick.start();
        QTRY_VERIFY_WITH_TIMEOUT(main.calls >= 10, stateWait);
        QCOMPARE(mini.calls, 0);
        QCOMPARE(caughtUp, 0);
        QVERIFY(mini.tick.isActive() && mini.tick.isLeftOut());

        window.show();
        QCOMPARE(caughtUp, 1);
        QTRY_VERIFY_WITH_TIMEOUT(mini.calls >= 3, stateWait);
        window.hide();
        QTRY_VERIFY_WITH_TIMEOUT(mini.tick.isLeftOut(), stateWait);
        const int hiddenAt = mini.calls;
        const int mainAt = main.calls;
        QTRY_VERIFY_WITH_TIMEOUT(main.calls >= mainAt + 10, stateWait);
        QCOMPARE(mini.calls, hiddenAt);

        // A tick switched off is not brought up to date by a show.
        mini.tick.stop();
        window.show();
        QCOMPARE(caughtUp, 1);
    }

    // A tick whose call pumps messages (a slide step, a fade-in) holds up
    // neither the others nor the timer, and is not called again meanwhile.
    void aPumpingTickHoldsNobodyUp()
    {
        std::vector<int> log;
        LoggedTick main(beatTick::MainLoop, log), lyrics(beatTick::DesktopLyrics, log);
        int inside = 0, deepest = 0;
        QObject::connect(&main.tick, &QTimer::timeout, [&] {
            if (main.calls != 1)
                return;
            ++inside;
            deepest = std::max(deepest, inside);
            const int from = lyrics.calls;
            QEventLoop loop;
            QObject::connect(&lyrics.tick, &QTimer::timeout, &loop, [&] {
                if (lyrics.calls >= from + 5)
                    loop.quit();
            });
            loop.exec();
            --inside;
        });
        main.tick.start();
        lyrics.tick.start();
        QTRY_VERIFY_WITH_TIMEOUT(main.calls >= 3, stateWait);
        QCOMPARE(deepest, 1);
        QVERIFY(lyrics.calls >= 5);
    }

    // A resting tick sleeps through the beats the others go on with, and the
    // next event of the program wakes it.
    void aRestingTickWakesOnTheNextEventNotOnTheBeat()
    {
        std::vector<int> log;
        LoggedTick main(beatTick::MainLoop, log), mini(beatTick::MiniWindow, log);
        QObject::connect(&main.tick, &QTimer::timeout, [&] { main.tick.rest(); });
        main.tick.start();
        mini.tick.start();
        QTRY_VERIFY_WITH_TIMEOUT(main.tick.isResting(), stateWait);
        QCOMPARE(main.calls, 1);
        const int miniAt = mini.calls;
        QTRY_VERIFY_WITH_TIMEOUT(mini.calls >= miniAt + 10, stateWait);
        QCOMPARE(main.calls, 1);

        nudge();
        QTRY_COMPARE_WITH_TIMEOUT(main.calls, 2, stateWait);
        QVERIFY(main.tick.isActive());
        mini.tick.stop();
    }

    // The poll runs once before the ticks that draw what it leaves, in each
    // beat that calls one of them, and in no beat that calls none.
    void thePollRunsOnceBeforeTheTicksThatDrawIt()
    {
        std::vector<int> log;
        LoggedTick main(beatTick::MainLoop, log), mini(beatTick::MiniWindow, log),
            lyrics(beatTick::DesktopLyrics, log);
        main.tick.drawsPoll();
        mini.tick.drawsPoll();
        static constexpr int poll = -1;
        beatTick::setPoll([&log] { log.push_back(poll); });
        const auto unset = qScopeGuard([] { beatTick::setPoll({}); });
        for (LoggedTick *t : {&main, &mini, &lyrics})
            t->tick.start();
        QTRY_VERIFY_WITH_TIMEOUT(log.size() >= 16, stateWait);
        main.tick.stop();
        const std::vector<int> beat{poll, beatTick::MainLoop, beatTick::MiniWindow, beatTick::DesktopLyrics};
        const std::size_t whole = log.size();
        QCOMPARE(whole % beat.size(), std::size_t(0));
        for (std::size_t i = 0; i < whole; ++i)
            QCOMPARE(log[i], beat[i % beat.size()]);

        mini.tick.stop();
        const auto polls = [&log] { return std::count(log.begin(), log.end(), poll); };
        const auto polled = polls();
        const int lyricsAt = lyrics.calls;
        QTRY_VERIFY_WITH_TIMEOUT(lyrics.calls >= lyricsAt + 5, stateWait);
        QCOMPARE(polls(), polled);
    }

    // A tick that goes away while others run is forgotten, also from inside
    // a call of the beat.
    void aTickDeletedMidBeatIsForgotten()
    {
        std::vector<int> log;
        auto gone = std::make_unique<LoggedTick>(beatTick::VideoClock, log);
        LoggedTick main(beatTick::MainLoop, log), lyrics(beatTick::DesktopLyrics, log);
        QObject::connect(&main.tick, &QTimer::timeout, [&] {
            if (main.calls == 3)
                gone.reset();
        });
        gone->tick.start();
        main.tick.start();
        lyrics.tick.start();
        QTRY_VERIFY_WITH_TIMEOUT(main.calls >= 6 && lyrics.calls >= 6, stateWait);
        QVERIFY(!gone);
    }
};

QTEST_MAIN(tst_uiBeat)
#include "tst_uiBeat.moc"
