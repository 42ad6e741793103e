#include "core/trayIcon.h"

#include "core/formLinks.h"
#include "core/formSet.h"
#include "core/Form.h"
#include "platform/tray.h"
#include "platform/window.h"

#include <QCursor>
#include <QIcon>
#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget> &trayOwner()
{
    static QPointer<QWidget> m;
    return m;
}

void leftClick(QWidget *main)
{
    if (main->isMinimized()) {
        main->showNormal();
        return;
    }
    if (main->isVisible()) {
        // Pinned and released at once: comes to the front without staying on
        // top, with the playlist docked beside it; the window manager then
        // makes it the active window, as a click on a taskbar button would.
        set_Window_Top(main, true);
        set_Window_Top(main, false);
        for (Form *f : forms::all())
            if (f != main && f->isVisible() && qstrcmp(f->metaObject()->className(), "playList_Form") == 0)
                f->raise();
        window::bringToFront(main);
        return;
    }
    // Back from mini mode; the playlist stays as the user left it.
    QWidget *mini = formLinks::miniForm();
    if (mini && mini->isVisible()) {
        main->show();
        mini->hide();
    }
}
} // namespace

void add_Tray_Icon(QWidget *frm)
{
    if (!frm)
        return;
    trayOwner() = frm;
    tray::add(frm->windowIcon(), [](int mouseMessage) { tray_WindowProc(tray_Callback_Message, mouseMessage); });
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
        leftClick(main);
        break;
    case tray::RButtonUp:
        formLinks::popupMenu(QCursor::pos());
        break;
    default:
        break;
    }
    return 0;
}
