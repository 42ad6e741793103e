#include "platform/playerApplication.h"

#include <QEvent>

#include <vector>

namespace {

enum class Origin : unsigned char { None, User, Player };

// What each event being handled stands for, innermost last. An event that
// says nothing of its own (a paint, a show, a focus change sent on the way)
// takes on the one it is handled inside.
thread_local std::vector<Origin> frames;
bool installed = false;

Origin originOf(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
        return Origin::User;
    case QEvent::Close:
        // The window manager's close (Alt+F4, the title bar's button) comes
        // from the window system; the program's own close() does not.
        return event->spontaneous() ? Origin::User : Origin::None;
    case QEvent::Timer:
    case QEvent::ZeroTimerEvent:
    case QEvent::MetaCall:
    case QEvent::SockAct:
    case QEvent::SockClose:
    case QEvent::DeferredDelete:
        return Origin::Player;
    default:
        return Origin::None;
    }
}

struct Frame {
    explicit Frame(Origin origin)
    {
        frames.push_back(origin == Origin::None && !frames.empty() ? frames.back() : origin);
    }
    ~Frame() { frames.pop_back(); }
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;
};

} // namespace

PlayerApplication::PlayerApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    installed = true;
}

PlayerApplication::~PlayerApplication()
{
    installed = false;
}

bool PlayerApplication::notify(QObject *receiver, QEvent *event)
{
    const Frame frame(originOf(event));
    return QApplication::notify(receiver, event);
}

namespace eventOrigin {

bool byPlayer()
{
    return installed && !frames.empty() && frames.back() == Origin::Player;
}

} // namespace eventOrigin
