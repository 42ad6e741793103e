#include "platform/mci/mpvModule.h"

#include "platform/mci/mciCodes.h"
#include "platform/moduleSearch.h"

#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcModule, "dq.platform.mci.module")

namespace mci::mpv_module {
namespace {

struct Module {
    QString overridePath;
    QLibrary *library = nullptr;    // never unloaded: libmpv's threads and the devices' code live in it
    OpenFunction open = nullptr;
    ShutdownFunction shutdown = nullptr;
};

Module &module()
{
    static Module m;
    return m;
}

QStringList candidates()
{
    return moduleCandidates(QStringLiteral(DQ_MPV_MODULE_NAME), QStringLiteral(DQ_MPV_MODULE_INSTALL_DIR),
                            QStringLiteral(DQ_MPV_MODULE_BUILD_DIR));
}

bool load()
{
    Module &m = module();
    if (m.open)
        return true;
    const QStringList paths = m.overridePath.isEmpty() ? candidates() : QStringList{m.overridePath};
    m.library = loadFirstModule(paths, [&m](QLibrary &library, const QString &path) {
        auto open = reinterpret_cast<OpenFunction>(library.resolve(openSymbol));
        auto shutdown = reinterpret_cast<ShutdownFunction>(library.resolve(shutdownSymbol));
        if (!open || !shutdown) {
            qCWarning(lcModule) << "cannot load the video module" << path << library.errorString();
            return false;
        }
        qCDebug(lcModule) << "loaded" << path;
        m.open = open;
        m.shutdown = shutdown;
        return true;
    });
    if (m.library)
        return true;
    qCWarning(lcModule) << "the video module was not found in" << paths;
    return false;
}

} // namespace

int open(const OpenRequest &request, qint64 deadlineMs, std::unique_ptr<MediaDevice> &out)
{
    if (!load())
        return ErrCannotLoadDriver;
    MediaDevice *device = nullptr;
    const int code = module().open(&request, deadlineMs, &device);
    if (code == NoError)
        out.reset(device);
    return code;
}

void shutdown()
{
    if (module().shutdown)
        module().shutdown();
}

bool loaded()
{
    return module().open != nullptr;
}

void setPath(const QString &path)
{
    module().overridePath = path;
}

} // namespace mci::mpv_module
