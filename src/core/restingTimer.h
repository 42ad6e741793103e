#pragma once

#include <QTimer>

// A periodic tick that can tell when it has nothing left to do. rest() stops
// it until the program handles its next event of any kind (input, a window
// message, a network reply, the engine's notice, another timer): a player
// that sits still then wakes nobody, and whatever could give the tick work
// again starts it at once. The owner's start() and stop() keep their meaning,
// and isActive() still answers "switched on" while the tick rests.
class restingTimer : public QTimer
{
public:
    using QTimer::QTimer;
    ~restingTimer() override;

    // From the tick: sleep until the next event.
    void rest();
    bool isResting() const { return m_resting; }
    bool isActive() const { return running() || m_resting; }

    void start();
    void stop();

protected:
    // What makes the tick beat. A plain timer beats by itself; a tick of the
    // shared UI beat (core/uiBeat.h) is called by the beat instead.
    virtual bool running() const { return QTimer::isActive(); }
    virtual void run() { QTimer::start(); }
    virtual void halt() { QTimer::stop(); }

private:
    friend class restingTimerWaker;
    void wake();

    bool m_resting = false;
};
