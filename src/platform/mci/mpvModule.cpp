#include "platform/mci/mpvModule.h"

#include "platform/mci/mciCodes.h"
#include "platform/moduleSearch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLibrary>
#include <QLoggingCategory>
#include <QTimer>

#include <atomic>
#include <thread>

Q_LOGGING_CATEGORY(lcModule, "dq.platform.mci.module")

namespace mci::mpv_module {
namespace {

struct Module {
    QString overridePath;
    QLibrary *library = nullptr;    // never unloaded: libmpv's threads and the devices' code live in it
    OpenFunction open = nullptr;
    ShutdownFunction shutdown = nullptr;
    // Loading libmpv and what it links takes from a tenth of a second to
    // most of one on a busy machine: it runs on a thread of its own while
    // the open waits with the windows answering. Set once the thread is done.
    std::thread loader;
    std::atomic_bool loadDone{false};
    bool loadTried = false;

    ~Module()
    {
        if (loader.joinable())
            loader.join();
    }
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

bool loadFrom(const QStringList &paths)
{
    Module &m = module();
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

// The module's load, begun on its thread by the first open, waited for by
// every open until it is done. An open dropped meanwhile (or out of time)
// stops waiting; the load goes on for the next one.
enum class Loading { Loaded, Missing, GivenUp };

Loading load(const OpenRequest &request, QDeadlineTimer deadline)
{
    Module &m = module();
    if (m.open)
        return Loading::Loaded;
    if (!m.loadTried) {
        m.loadTried = true;
        const QStringList paths = m.overridePath.isEmpty() ? candidates() : QStringList{m.overridePath};
        if (!QCoreApplication::instance())
            return loadFrom(paths) ? Loading::Loaded : Loading::Missing;
        m.loader = std::thread([paths, &m] {
            loadFrom(paths);
            m.loadDone.store(true, std::memory_order_release);
        });
    }
    if (!m.loadDone.load(std::memory_order_acquire)) {
        const auto givenUp = [&] { return deadline.hasExpired() || (request.abandoned && request.abandoned()); };
        QEventLoop loop;
        QTimer check;
        check.setInterval(10);
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (m.loadDone.load(std::memory_order_acquire) || givenUp())
                loop.quit();
        });
        check.start();
        if (!givenUp())
            loop.exec();
        if (!m.loadDone.load(std::memory_order_acquire))
            return Loading::GivenUp;
    }
    if (m.loader.joinable())
        m.loader.join();
    return m.open ? Loading::Loaded : Loading::Missing;
}

} // namespace

int open(const OpenRequest &request, qint64 deadlineMs, std::unique_ptr<MediaDevice> &out)
{
    const QDeadlineTimer deadline(deadlineMs);
    switch (load(request, deadline)) {
    case Loading::Loaded: break;
    case Loading::Missing: return ErrCannotLoadDriver;
    case Loading::GivenUp: return ErrDeviceNotReady;
    }
    MediaDevice *device = nullptr;
    const qint64 left = deadline.isForever() ? deadlineMs : qMax<qint64>(0, deadline.remainingTime());
    const int code = module().open(&request, left, &device);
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
    Module &m = module();
    m.overridePath = path;
    // A test points at another module before anything was loaded: the
    // next open tries again. A loaded module stays.
    if (!m.open && (!m.loadTried || m.loadDone.load())) {
        if (m.loader.joinable())
            m.loader.join();
        m.loadTried = false;
        m.loadDone = false;
    }
}

} // namespace mci::mpv_module
