#include "core/trayIcon.h"

#include "core/formSet.h"
#include "core/Form.h"
#include "platform/tray.h"

#include <QLoggingCategory>
#include <QIcon>
#include <QPointer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcTrayIcon, "dq.core.tray")

namespace {
QPointer<QWidget> &trayOwner()
{
    static QPointer<QWidget> m;
    return m;
}
} // namespace

void add_Tray_Icon(QWidget *frm)
{
    if (!frm)
        return;
    trayOwner() = frm;
    const QIcon icon = frm->windowIcon();
    tray::add(icon, [](int mouseMessage) { tray_WindowProc(tray_Callback_Message, mouseMessage); });
}

void set_Tray_Tip(const QString &text)
{
    tray::setTip(text);
}

void del_Tray_Icon()
{
    tray::remove();
    trayOwner() = nullptr;
}

long tray_WindowProc(int msg, long lParam)
{
    if (msg != tray_Callback_Message)
        return 0;
    if (Form *splash = forms::startObject(); splash && splash->isVisible())
        return 0;
    QWidget *main = trayOwner();
    if (!main)
        return 0;
    switch (lParam) {
    case tray::LButtonUp:
        if (main->isMinimized()) {
            main->showNormal();
        } else if (main->isVisible()) {
            // Pinned and released at once: comes to the front without staying on top.
            set_Window_Top(main, true);
            set_Window_Top(main, false);
        }
        break;
    case tray::RButtonUp:
        qCDebug(lcTrayIcon) << "tray menu requested";
        break;
    default:
        break;
    }
    return 0;
}
