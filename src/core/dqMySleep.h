#pragma once

// A timed wait that keeps the program alive: the calling code pauses for the
// given time while window messages, timers and handlers keep running. Waits
// nest (a handler run during a wait may wait again); each instance has its own
// timer, so two waits never cut each other short.
class dqMySleep
{
public:
    dqMySleep() = default;
    dqMySleep(const dqMySleep &) = delete;
    dqMySleep &operator=(const dqMySleep &) = delete;

    // Sleeps in an event loop until MilliSeconds have passed, then returns
    // true. Returns false without waiting out the time when it cannot wait
    // (no application object, a negative time, a wait already running on
    // this instance) or when the application is quitting, so a caller's loop
    // of waits ends instead of spinning.
    bool Wait(int MilliSeconds);

    // True while Wait runs on this instance.
    bool isWaiting() const { return m_waiting; }

private:
    bool m_waiting = false;
};
