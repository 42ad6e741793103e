#include "core/dqMySleep.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSleep, "dq.core.sleep")

bool dqMySleep::Wait(int MilliSeconds)
{
    auto *app = QCoreApplication::instance();
    if (!app || MilliSeconds < 0 || m_waiting || QThread::currentThread() != app->thread()) {
        qCWarning(lcSleep) << "wait refused:" << MilliSeconds << "ms";
        return false;
    }
    if (MilliSeconds == 0) {
        QCoreApplication::processEvents();
        return true;
    }

    m_waiting = true;
    const QDeadlineTimer deadline(MilliSeconds, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // A precise timer may still fire a fraction of a millisecond early; the
    // deadline decides, and the timer is re-armed for whatever is left.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        const qint64 left = deadline.remainingTime();
        if (left > 0)
            timer.start(int(left));
        else
            loop.quit();
    });
    timer.start(MilliSeconds);
    // Events posted to be delivered on leaving a nested loop stay pending
    // until the outer loop runs again, as with any local event loop.
    loop.exec();
    m_waiting = false;

    // The loop also ends when the application quits (QCoreApplication::exit
    // ends every running loop): the caller then learns the wait was cut short.
    if (!deadline.hasExpired()) {
        qCDebug(lcSleep) << "wait cut short with" << deadline.remainingTime() << "ms left";
        return false;
    }
    return true;
}
