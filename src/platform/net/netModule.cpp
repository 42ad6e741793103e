/*
 * Loads the network module on first demand and hands out its Transport, which is cached for every
 * later call. transport() tries the path given to setPath, or else the candidate list built from
 * the build-time module name and folders. For each path it resolves the entry symbol, asks for
 * this interface version, and keeps the first non-null answer. loaded() only reports whether that
 * has happened and never loads anything itself.
 */
#include "platform/net/netModule.h"
#include "platform/net/transport.h"
#include "platform/moduleSearch.h"

#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNetModule, "dq.platform.net")

namespace net::net_module {
namespace {

struct Module {
    QString overridePath;
    QLibrary *library = nullptr; // never unloaded: sockets and the jar live in it
    Transport *transport = nullptr;
};

Module &module()
{
    // Built on first use; the library and transport it holds are never released.
    static Module m;
    return m;
}

QStringList candidates()
{
    return moduleCandidates(QStringLiteral(DQ_NET_MODULE_NAME), QStringLiteral(DQ_NET_MODULE_INSTALL_DIR),
                            QStringLiteral(DQ_NET_MODULE_BUILD_DIR));
}

} // namespace

Transport *transport()
{
    Module &m = module();
    if (m.transport)
        return m.transport;
    // Once a transport is cached the early return above skips this, so setPath only matters before
    // the first successful load.
    const QStringList paths = m.overridePath.isEmpty() ? candidates() : QStringList{m.overridePath};
    m.library = loadFirstModule(paths, [&m](QLibrary &library, const QString &path) {
        const auto entry = reinterpret_cast<TransportEntry>(library.resolve(transportSymbol));
        // A resolved entry that answers null was built for another interface version; the warnings
        // below tell that apart from a library that would not load.
        m.transport = entry ? entry(transportVersion) : nullptr;
        if (m.transport) {
            qCDebug(lcNetModule) << "loaded" << path;
            return true;
        }
        if (entry)
            qCWarning(lcNetModule) << "the network module" << path << "was built for another version of the player";
        else
            qCWarning(lcNetModule) << "cannot load the network module" << path << library.errorString();
        return false;
    });
    // On failure m.transport stays null, so the next call searches the candidates again.
    if (m.transport)
        return m.transport;
    qCWarning(lcNetModule) << "no request can be made: no usable network module in" << paths;
    return nullptr;
}

bool loaded()
{
    return module().transport != nullptr;
}

void setPath(const QString &path)
{
    module().overridePath = path;
}

} // namespace net::net_module
