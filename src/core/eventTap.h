#pragma once
#include <QObject>

#include <functional>

// An event filter that hands a control's events to a window's handler, so a
// window watches its own controls without filtering the whole program.
// A window disarms its taps as it is destroyed: its controls still send
// events (hide, leave, focus-out) while the toolkit tears them down, and by
// then the handler's window no longer exists.
class EventTap : public QObject
{
public:
    using Handler = std::function<bool(QObject *watched, QEvent *event)>;
    EventTap(Handler handler, QObject *parent) : QObject(parent), m_handler(std::move(handler)) {}

    void disarm() { m_handler = nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return m_handler ? m_handler(watched, event) : false;
    }

private:
    Handler m_handler;
};
