#include "core/dqMySleep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

namespace {
qint64 cpuMicroseconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}
} // namespace

class tst_dqMySleep : public QObject
{
    Q_OBJECT
private slots:
    void lastsAtLeastTheRequest_data()
    {
        QTest::addColumn<int>("ms");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
        QTest::newRow("15") << 15;
        QTest::newRow("120") << 120;
    }
    void lastsAtLeastTheRequest()
    {
        QFETCH(int, ms);
        dqMySleep sleep;
        QElapsedTimer t;
        t.start();
        QVERIFY(sleep.Wait(ms));
        QVERIFY2(t.nsecsElapsed() >= qint64(ms) * 1000000, qPrintable(QString::number(t.nsecsElapsed())));
        QVERIFY(!sleep.isWaiting());
    }

    // A repeating timer keeps firing inside the wait, not just once. At a
    // zero interval it fires on each pass of the loop, so the count does not
    // hang on how often a loaded machine lets the process run.
    void timersAndHandlersRunInside()
    {
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            if (++ticks == 3)
                tick.stop();
        });
        tick.start(0);
        bool once = false;
        QTimer::singleShot(10, this, [&] { once = true; });
        dqMySleep sleep;
        QVERIFY(sleep.Wait(150));
        QVERIFY(once);
        QCOMPARE(ticks, 3);
    }

    void sleepsInsteadOfSpinning()
    {
        const qint64 before = cpuMicroseconds();
        dqMySleep sleep;
        QVERIFY(sleep.Wait(400));
        const qint64 used = cpuMicroseconds() - before;
        QVERIFY2(used < 100000, qPrintable(QStringLiteral("%1 us of CPU").arg(used)));
    }

    // A handler that runs during a wait waits again: the inner wait ends first,
    // and a short inner wait is not stretched to the outer one's time (waits
    // started in the same second do not share a timer): it is over while
    // the outer one still has time left.
    void nestedWaitsEndInOrder_data()
    {
        QTest::addColumn<int>("outerMs");
        QTest::addColumn<int>("innerMs");
        QTest::newRow("short inner") << 2000 << 20;
        QTest::newRow("inner outlasts outer") << 20 << 80;
    }
    void nestedWaitsEndInOrder()
    {
        QFETCH(int, outerMs);
        QFETCH(int, innerMs);
        QStringList order;
        QElapsedTimer clock;
        qint64 innerStart = -1, innerEnd = -1;
        bool innerResult = false;
        QTimer::singleShot(5, this, [&] {
            dqMySleep inner;
            innerStart = clock.elapsed();
            innerResult = inner.Wait(innerMs);
            innerEnd = clock.elapsed();
            order << QStringLiteral("inner");
        });
        clock.start();
        dqMySleep outer;
        QVERIFY(outer.Wait(outerMs));
        order << QStringLiteral("outer");
        const qint64 outerEnd = clock.elapsed();

        QCOMPARE(order, QStringList({QStringLiteral("inner"), QStringLiteral("outer")}));
        QVERIFY(innerResult);
        QVERIFY(innerEnd - innerStart >= innerMs);
        QVERIFY(outerEnd >= outerMs);
        if (innerMs < outerMs)
            QVERIFY2(innerEnd < outerMs, qPrintable(QString::number(innerEnd)));
    }

    void refusesWhatItCannotDo()
    {
        dqMySleep sleep;
        QElapsedTimer t;
        t.start();
        QVERIFY(!sleep.Wait(-5));
        // The same instance asked again from inside its own wait.
        bool reentered = true;
        QTimer::singleShot(0, this, [&] { reentered = sleep.Wait(10); });
        QVERIFY(sleep.Wait(30));
        QVERIFY(!reentered);
    }

    // Must stay last: quitting the application ends every event loop of the thread.
    void leavesWhenTheApplicationQuits()
    {
        QTimer::singleShot(10, this, [] { QCoreApplication::exit(0); });
        dqMySleep sleep;
        // False: the wait ended before its time was up.
        QVERIFY(!sleep.Wait(5000));
        // A caller looping over short waits gets false at once instead of spinning.
        int rounds = 0;
        while (rounds < 1000 && sleep.Wait(1))
            ++rounds;
        QVERIFY(rounds < 1000);
    }
};

QTEST_MAIN(tst_dqMySleep)
#include "tst_dqMySleep.moc"
