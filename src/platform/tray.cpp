/*
 * Keeps the program's single tray icon in a guarded pointer that add() fills and remove() clears,
 * along with the tip as last set. add() routes the icon's activations through mouseMessageOf to
 * the caller's callback. Once per process, it also registers remove() to run at app end. setTip()
 * stores the cut plain tip and hands the host an escaped form of it, while tip() returns the
 * stored plain text.
 */
#include "platform/tray.h"

#include "platform/app.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTextDocument>

Q_LOGGING_CATEGORY(lcTray, "dq.platform.tray")

namespace tray {

namespace {
QPointer<QSystemTrayIcon> &icon()
{
    static QPointer<QSystemTrayIcon> i;
    return i;
}
// Set once, so repeated add and remove cycles register only one end handler.
bool endRegistered = false;
// The tip as set, before any escaping for the host.
QString &plainTip()
{
    static QString t;
    return t;
}
} // namespace

QString cutTip(const QString &tip)
{
    constexpr int maxChars = 63;
    QString out;
    int chars = 0;
    // chars counts code points, not UTF-16 units: 62 letters followed by an emoji make 63
    // characters in 64 units, and all of them are kept.
    for (int i = 0; i < tip.size() && chars < maxChars; ++chars) {
        const int len = (tip[i].isHighSurrogate() && i + 1 < tip.size() && tip[i + 1].isLowSurrogate()) ? 2 : 1;
        out += tip.mid(i, len);
        i += len;
    }
    return out;
}

QString tipForHost(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    // For example, "<b>hi</b>" becomes "<qt>&lt;b&gt;hi&lt;/b&gt;</qt>", which the host then shows
    // literally.
    QString escaped = tip.toHtmlEscaped();
    // "\r\n" is replaced first so that it becomes one <br>, not two.
    escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return QLatin1String("<qt>") + escaped + QLatin1String("</qt>");
}

int mouseMessageOf(int why)
{
    switch (why) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick: return LButtonUp;
    case QSystemTrayIcon::Context: return RButtonUp;
    case QSystemTrayIcon::MiddleClick: return MButtonUp;
    // Any other reason gives 0, which the handler in add() does not forward.
    default: return 0;
    }
}

bool add(const QIcon &picture, std::function<void(int)> callback)
{
    if (icon())
        return false;
    auto *i = new QSystemTrayIcon(picture);
    QObject::connect(i, &QSystemTrayIcon::activated, i, [callback](QSystemTrayIcon::ActivationReason why) {
        if (!callback)
            return;
        if (const int message = mouseMessageOf(why))
            callback(message);
    });
    // The icon is recorded even without a notification area, so a second add() still returns
    // false.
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
    plainTip() = cutTip(text);
    icon()->setToolTip(tipForHost(plainTip()));
    return true;
}

bool remove()
{
    QSystemTrayIcon *i = icon();
    if (!i)
        return false;
    // The pointer is cleared before the delete, so isAdded() and tip() report no icon from here
    // on.
    icon() = nullptr;
    plainTip().clear();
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
    return icon() ? plainTip() : QString();
}

} // namespace tray
