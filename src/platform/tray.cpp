#include "platform/tray.h"

#include "platform/app.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSystemTrayIcon>

Q_LOGGING_CATEGORY(lcTray, "dq.platform.tray")

namespace tray {

namespace {
QPointer<QSystemTrayIcon> &icon()
{
    static QPointer<QSystemTrayIcon> i;
    return i;
}
bool endRegistered = false;
} // namespace

QString cutTip(const QString &tip)
{
    constexpr int maxBytes = 63;
    QString out;
    int bytes = 0;
    for (int i = 0; i < tip.size();) {
        const int len = (tip[i].isHighSurrogate() && i + 1 < tip.size() && tip[i + 1].isLowSurrogate()) ? 2 : 1;
        const QString ch = tip.mid(i, len);
        const int chBytes = int(ch.toUtf8().size());
        if (bytes + chBytes > maxBytes)
            break;
        out += ch;
        bytes += chBytes;
        i += len;
    }
    return out;
}

bool add(const QIcon &picture, std::function<void(int)> callback)
{
    if (icon())
        return false;
    auto *i = new QSystemTrayIcon(picture);
    QObject::connect(i, &QSystemTrayIcon::activated, i, [callback](QSystemTrayIcon::ActivationReason why) {
        if (!callback)
            return;
        switch (why) {
        case QSystemTrayIcon::Trigger: callback(LButtonUp); break;
        // The system sends a release for each click of a double-click as well.
        case QSystemTrayIcon::DoubleClick: callback(LButtonDblClk); break;
        case QSystemTrayIcon::Context: callback(RButtonUp); break;
        case QSystemTrayIcon::MiddleClick: callback(MButtonUp); break;
        default: break;
        }
    });
    icon() = i;
    if (QSystemTrayIcon::isSystemTrayAvailable())
        i->show();
    else
        qCInfo(lcTray) << "no notification area: running without a tray icon";
    if (!endRegistered) {
        endRegistered = true;
        app::onEnd([] { remove(); });
    }
    return true;
}

bool setTip(const QString &text)
{
    if (!icon())
        return false;
    icon()->setToolTip(cutTip(text));
    return true;
}

bool remove()
{
    QSystemTrayIcon *i = icon();
    if (!i)
        return false;
    icon() = nullptr;
    i->hide();
    // Deleted at once: remove() also runs from app::end(), just before the
    // process exits, when no event loop will run a deleteLater.
    delete i;
    return true;
}

bool isAdded()
{
    return icon() != nullptr;
}

QString tip()
{
    return icon() ? icon()->toolTip() : QString();
}

} // namespace tray
