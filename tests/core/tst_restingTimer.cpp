#include "core/restingTimer.h"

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
        QTRY_VERIFY(clock.beats >= n);
    }

private slots:
    void restsUntilTheNextEvent()
    {
        RestingTick tick;
        tick.timer.start();
        QTRY_COMPARE(tick.beats, 1);
        QVERIFY(tick.timer.isResting());
        QVERIFY(tick.timer.isActive()); // still switched on
        letBeatsPass(20);
        QCOMPARE(tick.beats, 1);

        nudge();
        QTRY_COMPARE(tick.beats, 2);
        QVERIFY(tick.timer.isResting());
    }

    void everyRestingTickWakes()
    {
        RestingTick a, b;
        a.timer.start();
        b.timer.start();
        QTRY_VERIFY(a.timer.isResting() && b.timer.isResting());
        nudge();
        QTRY_VERIFY(a.beats == 2 && b.beats == 2);
    }

    void stopAndStartWhileResting()
    {
        RestingTick stopped, started;
        stopped.timer.start();
        started.timer.start();
        QTRY_VERIFY(stopped.timer.isResting() && started.timer.isResting());

        // Switched off by its owner while resting: no event brings it back.
        stopped.timer.stop();
        QVERIFY(!stopped.timer.isActive());
        // Switched on again: it beats on its own, once per interval.
        started.timer.start();
        QVERIFY(!started.timer.isResting());
        QTRY_COMPARE(started.beats, 2);
        nudge();
        QTRY_COMPARE(started.beats, 3);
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
        QTRY_VERIFY(gone->timer.isResting() && kept.timer.isResting());
        gone.reset();
        nudge();
        QTRY_COMPARE(kept.beats, 2);
    }
};

QTEST_GUILESS_MAIN(tst_restingTimer)
#include "tst_restingTimer.moc"
