#include "platform/compositorWatch.h"

#include "platform/x11.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdlib>
#include <cstring>
#include <functional>

Q_LOGGING_CATEGORY(lcCompositor, "dq.platform.compositor")

namespace window {

namespace {

// XFixes, named for libxcb as the SHAPE request is; the program sends one
// request of it. The toolkit has agreed on its version on this connection.
xcb_extension_t fixesExtension = {"XFIXES", 0};

xcb_atom_t managerSelection = XCB_ATOM_NONE;
// XFixesSelectionNotify's event code; 0 when the server has no XFixes.
uint8_t selectionNotify = 0;

// XFixesSelectSelectionInput: an event whenever the selection gets an owner,
// or its owner's window or connection goes.
void selectOwnerChanges(xcb_connection_t *c, xcb_window_t window, xcb_atom_t selection)
{
    struct Request {
        uint8_t majorOpcode; // filled in by libxcb
        uint8_t minorOpcode; // filled in by libxcb
        uint16_t length;     // filled in by libxcb
        uint32_t window;
        uint32_t selection;
        uint32_t eventMask; // SetSelectionOwner, SelectionWindowDestroy, SelectionClientClose
    };
    static_assert(sizeof(Request) == 16, "the request is 16 bytes");
    Request request = {0, 0, 0, window, selection, 1 | 2 | 4};
    iovec parts[3] = {};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t info = {};
    info.count = 1;
    info.ext = &fixesExtension;
    info.opcode = 2; // SelectSelectionInput
    info.isvoid = 1;
    xcb_send_request(c, 0, parts + 2, &info);
}

// The X events the toolkit reads pass here first: news of the compositing
// manager's selection has the watch look again once the event is done.
class SelectionFilter : public QAbstractNativeEventFilter
{
public:
    explicit SelectionFilter(std::function<void()> onChange) : m_onChange(std::move(onChange)) {}

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (selectionNotify == 0 || type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != selectionNotify)
            return false;
        // The selection's atom follows the subtype, the sequence number,
        // the window and the new owner.
        xcb_atom_t selection;
        std::memcpy(&selection, reinterpret_cast<const char *>(event) + 12, sizeof selection);
        if (selection == managerSelection)
            m_onChange();
        return false;
    }

private:
    std::function<void()> m_onChange;
};

} // namespace

CompositorWatch *CompositorWatch::instance()
{
    static CompositorWatch *watch = new CompositorWatch;
    return watch;
}

CompositorWatch::CompositorWatch()
{
    xcb_connection_t *c = x11::connection();
    if (!c)
        return;
    char *host = nullptr;
    int display = 0, screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    free(host);
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && roots.rem; ++i)
        xcb_screen_next(&roots);
    if (!roots.rem)
        return;
    managerSelection = x11::atom(c, ("_NET_WM_CM_S" + QByteArray::number(screen)).constData());
    if (managerSelection == XCB_ATOM_NONE)
        return;
    const xcb_query_extension_reply_t *fixes = xcb_get_extension_data(c, &fixesExtension);
    if (fixes && fixes->present) {
        selectionNotify = fixes->first_event; // XFixesSelectionNotify is its first event
        selectOwnerChanges(c, roots.data->root, managerSelection);
        xcb_flush(c);
        // As long as the program: there is one watch.
        static SelectionFilter filter([this] {
            if (m_checkQueued)
                return;
            m_checkQueued = true;
            QMetaObject::invokeMethod(this, &CompositorWatch::runningNow, Qt::QueuedConnection);
        });
        QCoreApplication::instance()->installNativeEventFilter(&filter);
    }
    runningNow();
}

bool CompositorWatch::runningNow()
{
    m_checkQueued = false;
    xcb_connection_t *c = x11::connection();
    if (!c || managerSelection == XCB_ATOM_NONE)
        return m_running;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, managerSelection), nullptr);
    const bool running = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    if (running != m_running) {
        m_running = running;
        qCInfo(lcCompositor) << (running ? "a compositing manager runs" : "no compositing manager runs");
        emit changed(running);
    }
    return m_running;
}

} // namespace window
