#pragma once
// A notification area for whole-program tests: the smallest XEmbed system
// tray host (the freedesktop system tray protocol), living in the test
// process. It owns the screen's tray selection before the player starts,
// takes the icon window the player docks into its own small window at the
// screen's bottom-right corner and maps it there, so that a real click
// (xdotool) lands on the player's icon as it does on a desktop panel.
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace programDriver {

class TrayHost : public QAbstractNativeEventFilter
{
public:
    static constexpr int iconSize = 24;

    // False without an X connection or when another tray owns the selection.
    bool start()
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        m_c = x11 ? x11->connection() : nullptr;
        if (!m_c)
            return false;
        m_panel.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
        m_panel.setFixedSize(iconSize, iconSize);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_panel.move(screen->width_in_pixels - iconSize, screen->height_in_pixels - iconSize);
        m_panel.show();
        m_host = xcb_window_t(m_panel.winId());
        m_selection = atom("_NET_SYSTEM_TRAY_S0");
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        m_xembed = atom("_XEMBED");
        xcb_set_selection_owner(m_c, m_host, m_selection, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_selection), nullptr);
        const bool ours = owner && owner->owner == m_host;
        free(owner);
        if (!ours)
            return false;
        qGuiApp->installNativeEventFilter(this);
        // Tells running clients that a tray is there (the MANAGER message).
        xcb_client_message_event_t e = {};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = screen->root;
        e.type = atom("MANAGER");
        e.data.data32[0] = XCB_CURRENT_TIME;
        e.data.data32[1] = m_selection;
        e.data.data32[2] = m_host;
        xcb_send_event(m_c, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&e));
        xcb_flush(m_c);
        return true;
    }

    ~TrayHost() override
    {
        if (m_c)
            qGuiApp->removeNativeEventFilter(this);
    }

    // The icon's middle on the screen; valid once an icon docked.
    bool hasIcon() const { return m_icon != 0; }
    QPoint iconCentre() const { return m_panel.pos() + QPoint(iconSize / 2, iconSize / 2); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        auto *cm = reinterpret_cast<xcb_client_message_event_t *>(event);
        if (cm->type != m_opcode || cm->data.data32[1] != 0)   // SYSTEM_TRAY_REQUEST_DOCK
            return false;
        m_icon = cm->data.data32[2];
        xcb_reparent_window(m_c, m_icon, m_host, 0, 0);
        const quint32 size[] = {iconSize, iconSize};
        xcb_configure_window(m_c, m_icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_map_window(m_c, m_icon);
        xcb_client_message_event_t notify = {};
        notify.response_type = XCB_CLIENT_MESSAGE;
        notify.format = 32;
        notify.window = m_icon;
        notify.type = m_xembed;
        notify.data.data32[0] = XCB_CURRENT_TIME;
        notify.data.data32[1] = 0;   // XEMBED_EMBEDDED_NOTIFY
        notify.data.data32[3] = m_host;
        xcb_send_event(m_c, 0, m_icon, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
        xcb_flush(m_c);
        return true;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }

    xcb_connection_t *m_c = nullptr;
    QWidget m_panel;
    xcb_window_t m_host = 0, m_icon = 0;
    xcb_atom_t m_selection = 0, m_opcode = 0, m_xembed = 0;
};

} // namespace programDriver
