#pragma once
#include <QObject>

#include <functional>

// An event filter that hands a control's events to a window's handler, so a
// window watches its own controls without filtering the whole program.
class EventTap : public QObject
{
public:
    using Handler = std::function<bool(QObject *watched, QEvent *event)>;
    EventTap(Handler handler, QObject *parent) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override { return m_handler(watched, event); }

private:
    Handler m_handler;
};
