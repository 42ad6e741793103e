#include "core/trayIcon.h"

#include "core/formSet.h"
#include "core/startLoad_Form.h"
#include "platform/tray.h"
#include "playback/Main.h"

#include <QLoggingCategory>
#include <QPixmap>
#include <QPointer>

Q_LOGGING_CATEGORY(lcTrayIcon, "dq.core.tray")

namespace {
QPointer<Main> &trayOwner()
{
    static QPointer<Main> m;
    return m;
}
} // namespace

void add_Tray_Icon(Main *frm)
{
    if (!frm)
        return;
    trayOwner() = frm;
    QIcon icon = frm->windowIcon();
    if (icon.isNull() && frm->title_ICO && !frm->title_ICO->picture().isNull())
        icon = QIcon(QPixmap::fromImage(frm->title_ICO->picture()));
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
    if (auto *splash = forms::existing<startLoad_Form>(); splash && splash->isVisible())
        return 0;
    Main *main = trayOwner();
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
