/*
 * Reads the web-service addresses and the network assumption from an ini file. The copy beside the
 * executable is used when it exists, otherwise the one in the per-user config folder. Each getter
 * maps its enum to a key, reads it through profile on every call and normalises the text.
 * get_Online_Address keeps only a bare http(s) scheme, host and port, and returns empty for
 * anything else. get_Network_Assume maps unrecognised text to Auto.
 */
#include "core/onlineSettings.h"

#include "platform/net/net.h"
#include "platform/profile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUrl>

Q_LOGGING_CATEGORY(lcOnlineSet, "dq.online.settings")

namespace {

const char *keyOf(Online_Address which)
{
    switch (which) {
    case Online_Address::Lrc_Search: return "lrcSearch";
    case Online_Address::Lrc_Site1: return "lrcSite1";
    case Online_Address::Lrc_Site2: return "lrcSite2";
    case Online_Address::Song_Search: return "songSearch";
    case Online_Address::Update: return "update";
    case Online_Address::News: return "news";
    }
    // An empty key for a value outside the enum.
    return "";
}

} // namespace

QString online_Ini_File()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/dqPlayer.ini");
    if (QFileInfo(beside).isFile())
        return beside;
    // This path is returned whether or not a file exists there.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/dqPlayer.ini");
}

QString get_Online_Address(Online_Address which)
{
    const QString key = QString::fromLatin1(keyOf(which));
    QString value = profile::getString(QStringLiteral("online"), key, QString(), online_Ini_File()).trimmed();
    while (value.endsWith(u'/'))
        value.chop(1);
    if (value.isEmpty())
        return {};
    // Paths and queries are fixed by each feature; the setting is only where
    // to send them, so anything beyond scheme, host and port is refused.
    QUrl url;
    if (!net::isAcceptedUrl(value, &url) || !url.path().isEmpty() || url.hasQuery() || url.hasFragment()
        || !url.userInfo().isEmpty()) {
        qCWarning(lcOnlineSet) << "ignoring the address" << key << "in dqPlayer.ini: not an http(s) scheme and host";
        return {};
    }
    return value;
}

Network_Assume get_Network_Assume()
{
    const QString v = profile::getString(QStringLiteral("network"), QStringLiteral("assume"), QString(),
                                         online_Ini_File())
                          .trimmed()
                          .toLower();
    // Matching happens after trimming and lowering, so " Offline " gives Offline; empty or other
    // text falls through to Auto.
    if (v == u"online")
        return Network_Assume::Online;
    if (v == u"offline")
        return Network_Assume::Offline;
    return Network_Assume::Auto;
}
