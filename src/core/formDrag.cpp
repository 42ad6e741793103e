#include "core/formDrag.h"

#include "core/eventTap.h"
#include "core/publciParameter.h"
#include "platform/numbers.h"
#include "platform/units.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace formDrag {

namespace {

int buttonOf(Qt::MouseButtons b)
{
    int v = 0;
    if (b & Qt::LeftButton) v |= 1;
    if (b & Qt::RightButton) v |= 2;
    if (b & Qt::MiddleButton) v |= 4;
    return v;
}

// One per dragged window: the filter on its handles and the state of a press.
// An EventTap, so that the window disarms it as it is destroyed.
class Dragger : public EventTap
{
public:
    Dragger(QWidget *window, Active active, std::optional<Pair> pair)
        : EventTap([this](QObject *watched, QEvent *event) { return filter(watched, event); }, window),
          m_window(window), m_active(std::move(active)), m_pair(std::move(pair))
    {
        // The program-wide watch is a tap of its own: a filter on the
        // application sees every event with its real receiver, handles too.
        if (m_pair)
            m_appWatch = new EventTap([this](QObject *, QEvent *event) {
                watchForLostRelease(event);
                return false;
            }, window);
    }

    void addHandle(QWidget *handle)
    {
        if (handle && !m_handles.contains(handle)) {
            m_handles.append(handle);
            handle->installEventFilter(this);
        }
    }

private:
    bool filter(QObject *watched, QEvent *event)
    {
        auto *handle = qobject_cast<QWidget *>(watched);
        if (!handle)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (takes(handle, static_cast<QMouseEvent *>(event)))
                press(handle, static_cast<QMouseEvent *>(event));
            break;
        case QEvent::MouseMove:
            move(handle, static_cast<QMouseEvent *>(event));
            break;
        case QEvent::MouseButtonRelease:
            if (handle == m_pressedOn)
                release(static_cast<QMouseEvent *>(event));
            break;
        case QEvent::WindowBlocked:
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            if (handle == m_window)
                lostRelease();
            break;
        default:
            break;
        }
        return false;
    }

    // The window's own surface counts only where no control lies: a press on
    // a button or a list that passes its event on to the window starts no drag.
    bool takes(QWidget *handle, const QMouseEvent *e) const
    {
        if (handle == m_window && m_window->childAt(e->position().toPoint()))
            return false;
        return !m_active || m_active(handle);
    }

    void press(QWidget *handle, const QMouseEvent *e)
    {
        m_pressedOn = handle;
        if (e->button() == Qt::LeftButton) {
            drag_Start_X = float(units::pixelsToTwips(e->position().x()));
            drag_Start_Y = num::roundHalfEvenInt(units::pixelsToTwips(e->position().y()));
            m_leftPressOn = handle;
            m_pressGlobal = e->globalPosition();
            m_pressWindowPos = m_window->pos();
        }
        if (m_pair) {
            if (!m_pinned)
                watchApp(true);
            m_pinned = true;
            m_releaseSeen = false;
            if (m_pair->pin)
                m_pair->pin(true);
        }
    }

    void move(QWidget *handle, const QMouseEvent *e)
    {
        if (e->buttons() != Qt::LeftButton || handle != m_leftPressOn || (m_active && !m_active(handle)))
            return;
        const QPoint target = m_pressWindowPos + (e->globalPosition() - m_pressGlobal).toPoint();
        const QPoint delta = target - m_window->pos();
        if (delta.isNull())
            return;
        m_window->move(target);
        if (m_pair && m_pair->other)
            if (QWidget *other = m_pair->other(); other && other != m_window)
                other->move(other->pos() + delta);
    }

    void release(const QMouseEvent *e)
    {
        const int button = buttonOf(e->button());
        if (button == 1)
            m_leftPressOn = nullptr;
        if (e->buttons() == Qt::NoButton)
            m_pressedOn = nullptr;
        if (!m_pair)
            return;
        m_releaseSeen = true;
        QPointer<Dragger> self(this);
        const QPoint at = e->globalPosition().toPoint();
        if (button == 2 && m_pair->menuBeforeUnpin && m_pair->menu) {
            m_pair->menu(at);
            if (!self)
                return;
        }
        unpin();
        if (button == 2 && !m_pair->menuBeforeUnpin && m_pair->menu)
            m_pair->menu(at);
    }

    void unpin()
    {
        if (m_pinned)
            watchApp(false);
        m_pinned = false;
        if (m_pair->pin)
            m_pair->pin(false);
        if (m_pair->afterUnpin)
            m_pair->afterUnpin();
    }

    void lostRelease()
    {
        m_leftPressOn = nullptr;
        m_pressedOn = nullptr;
        if (m_pair && m_pinned && !m_releaseSeen)
            unpin();
    }

    // A release that leaves no button held anywhere ends the press; when it
    // did not reach the pressed handle (the handle's own filter runs after
    // this one and marks it), the pair is un-pinned once the event is through.
    void watchForLostRelease(QEvent *event)
    {
        if (event->type() != QEvent::MouseButtonRelease || !m_pinned || m_releaseSeen)
            return;
        if (static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            return;
        QTimer::singleShot(0, this, [this] {
            if (m_pinned && !m_releaseSeen)
                lostRelease();
        });
    }

    void watchApp(bool on)
    {
        if (on)
            qApp->installEventFilter(m_appWatch);
        else
            qApp->removeEventFilter(m_appWatch);
    }

    QWidget *m_window;
    EventTap *m_appWatch = nullptr;
    Active m_active;
    std::optional<Pair> m_pair;
    QList<QPointer<QWidget>> m_handles;
    QPointer<QWidget> m_pressedOn;
    QPointer<QWidget> m_leftPressOn;
    QPointF m_pressGlobal;
    QPoint m_pressWindowPos;
    bool m_pinned = false;
    bool m_releaseSeen = false;
};

void attachTo(QWidget *window, const QList<QWidget *> &handles, Active active, std::optional<Pair> pair)
{
    if (!window)
        return;
    auto *d = new Dragger(window, std::move(active), std::move(pair));
    for (QWidget *h : handles)
        d->addHandle(h);
}

} // namespace

void attach(QWidget *window, const QList<QWidget *> &handles, Active active)
{
    attachTo(window, handles, std::move(active), std::nullopt);
}

void attachPair(QWidget *window, const QList<QWidget *> &handles, Pair pair)
{
    attachTo(window, handles, {}, std::move(pair));
}

} // namespace formDrag
