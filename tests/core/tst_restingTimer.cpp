#include "core/restingTimer.h"
#include "support/stateWait.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

// A tick that rests after every beat, as a player's loop does with nothing open.
struct RestingTick
{
    restingTimer timer;
    int beats = 0;
    explicit RestingTick(bool restsAfterEachBeat = true)
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, restsAfterEachBeat] {
            ++beats;
            if (restsAfterEachBeat)
                timer.rest();
        });
    }
};

class tst_restingTimer : public QObject
{
    Q_OBJECT

    QObject target;
    void nudge() { QCoreApplication::postEvent(&target, new QEvent(QEvent::User)); }

    // Lets `n` beats of a tick that never rests go by: resting ticks must not
    // take another tick's beat for news.
    static void letBeatsPass(int n)
    {
        RestingTick clock(false);
        clock.timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(clock.beats >= n, stateWait);
    }

private slots:
    void restsUntilTheNextEvent()
    {
        RestingTick tick;
        tick.timer.start();
        QTRY_COMPARE_WITH_TIMEOUT(tick.beats, 1, stateWait);
        QVERIFY(tick.timer.isResting());
        QVERIFY(tick.timer.isActive()); // still switched on
        letBeatsPass(20);
        QCOMPARE(tick.beats, 1);

        nudge();
        QTRY_COMPARE_WITH_TIMEOUT(tick.beats, 2, stateWait);
        QVERIFY(tick.timer.isResting());
    }

    void everyRestingTickWakes()
    {
        RestingTick a, b;
        a.timer.start();
        b.timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(a.timer.isResting() && b.timer.isResting(), stateWait);
        nudge();
        QTRY_VERIFY_WITH_TIMEOUT(a.beats == 2 && b.beats == 2, stateWait);
    }

    void stopAndStartWhileResting()
    {
        RestingTick stopped, started;
        stopped.timer.start();
        started.timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(stopped.timer.isResting() && started.timer.isResting(), stateWait);

        // Switched off by its owner while resting: no event brings it back.
        stopped.timer.stop();
        QVERIFY(!stopped.timer.isActive());
        // Switched on again: it beats on its own, once per interval.
        started.timer.start();
        QVERIFY(!started.timer.isResting());
        QTRY_COMPARE_WITH_TIMEOUT(started.beats, 2, stateWait);
        nudge();
        QTRY_COMPARE_WITH_TIMEOUT(started.beats, 3, stateWait);
        letBeatsPass(20);
        QCOMPARE(stopped.beats, 1);
        QVERIFY(!stopped.timer.isActive());
    }

    void aTimerDeletedWhileRestingIsForgotten()
    {
        auto gone = std::make_unique<RestingTick>();
        RestingTick kept;
        gone->timer.start();
        kept.timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(gone->timer.isResting() && kept.timer.isResting(), stateWait);
        gone.reset();
        nudge();
        QTRY_COMPARE_WITH_TIMEOUT(kept.beats, 2, stateWait);
    }
};

QTEST_GUILESS_MAIN(tst_restingTimer)
#include "tst_restingTimer.moc"
