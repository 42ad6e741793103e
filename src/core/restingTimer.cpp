#include "core/restingTimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>

// Watches every event the program handles while at least one tick rests.
class restingTimerWaker : public QObject
{
public:
    static restingTimerWaker &instance()
    {
        static restingTimerWaker waker;
        return waker;
    }

    void add(restingTimer *timer)
    {
        if (!m_installed && QCoreApplication::instance()) {
            QCoreApplication::instance()->installEventFilter(this);
            m_installed = true;
        }
        if (!m_resting.contains(timer))
            m_resting << timer;
    }

    void remove(restingTimer *timer) { m_resting.removeAll(timer); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (m_resting.isEmpty())
            return false;
        // Another tick's own beat is no news: ticks that woke each other
        // would never all rest.
        if (e->type() == QEvent::Timer && dynamic_cast<restingTimer *>(o))
            return false;
        // A woken tick may rest again from inside this loop's events.
        const QList<QPointer<restingTimer>> waking = std::exchange(m_resting, {});
        for (const QPointer<restingTimer> &timer : waking)
            if (timer)
                timer->wake();
        return false;
    }

private:
    QList<QPointer<restingTimer>> m_resting;
    bool m_installed = false;
};

restingTimer::~restingTimer()
{
    if (m_resting)
        restingTimerWaker::instance().remove(this);
}

void restingTimer::rest()
{
    if (!running())
        return;
    halt();
    m_resting = true;
    restingTimerWaker::instance().add(this);
}

void restingTimer::wake()
{
    if (!m_resting)
        return;
    m_resting = false;
    run();
}

void restingTimer::start()
{
    if (m_resting) {
        m_resting = false;
        restingTimerWaker::instance().remove(this);
    }
    run();
}

void restingTimer::stop()
{
    if (m_resting) {
        m_resting = false;
        restingTimerWaker::instance().remove(this);
    }
    halt();
}
