#include "platform/mci/mpv/mpvPlayers.h"

#include "platform/mci/mpv/pictureWindow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <mpv/client.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace mci::players {
namespace {

struct Players;
Players &players();

struct Players {
    struct Ending {
        std::thread thread;
        std::shared_ptr<std::atomic_bool> done;
        quint32 pictureWindow = 0;      // 0: the player never had a video output
    };
    // Whether a player that may have had a video output is still ending.
    bool videoEnding() const
    {
        for (const Ending &e : ending)
            if (e.pictureWindow)
                return true;
        return false;
    }
    mpv_handle *kept = nullptr;
    QByteArray keptAo;
    std::vector<Ending> ending;
    bool reapArmed = false;

    // Joins the players that have ended (all of them with `wait`) and
    // destroys the windows they drew in.
    void reap(bool wait, bool windows = true)
    {
        for (auto it = ending.begin(); it != ending.end();) {
            if (!wait && !it->done->load()) {
                ++it;
                continue;
            }
            it->thread.join();
            if (windows && QCoreApplication::instance())
                destroyXWindow(it->pictureWindow);
            it = ending.erase(it);
        }
        armReap();
    }
    void armReap()
    {
        if (ending.empty() || reapArmed || !QCoreApplication::instance())
            return;
        reapArmed = true;
        QTimer::singleShot(200, QCoreApplication::instance(), [this] {
            reapArmed = false;
            reap(false);
        });
    }
    void end(mpv_handle *mpv, quint32 pictureWindow)
    {
        // The libraries mpv's threads use may go at exit before we do:
        // every player has ended by the time the application has.
        static const bool joinAtAppEnd = [] {
            qAddPostRoutine([] {
                Players &p = players();
                if (p.kept)
                    p.end(std::exchange(p.kept, nullptr), 0);
                p.reap(true, false);
            });
            return true;
        }();
        Q_UNUSED(joinAtAppEnd);
        auto done = std::make_shared<std::atomic_bool>(false);
        ending.push_back({std::thread([mpv, done] {
                              mpv_terminate_destroy(mpv);
                              done->store(true);
                          }),
                          done, pictureWindow});
        armReap();
    }
    // At program end, when nobody called shutdown().
    ~Players()
    {
        if (kept)
            mpv_terminate_destroy(kept);
        for (Ending &e : ending)
            e.thread.join();
    }
};

Players &players()
{
    static Players p;
    return p;
}

} // namespace

mpv_handle *takeKept(const QByteArray &ao)
{
    Players &p = players();
    p.reap(false);
    if (!p.kept || p.keptAo != ao)
        return nullptr;
    return std::exchange(p.kept, nullptr);
}

bool mustWaitForEndings(const QByteArray &ao, bool video)
{
    Players &p = players();
    p.reap(false);
    // Only video outputs must not overlap; a player that never had one
    // may take long to end (its output waits for a stopped sound server).
    if (!p.videoEnding())
        return false;
    return video || !p.kept || p.keptAo != ao;
}

bool waitForEndings(const std::function<bool()> &givenUp)
{
    Players &p = players();
    p.reap(false);
    if (!p.videoEnding())
        return true;
    if (givenUp())
        return false;
    // Ending threads do not post to us (they may outlive the application):
    // their flags are looked at often enough to lose little time.
    QEventLoop loop;
    QTimer check;
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        p.reap(false);
        if (!p.videoEnding() || givenUp())
            loop.quit();
    });
    check.start();
    loop.exec();
    return !p.videoEnding();
}

void keep(mpv_handle *mpv, const QByteArray &ao)
{
    Players &p = players();
    if (p.kept)
        p.end(p.kept, 0);
    p.kept = mpv;
    p.keptAo = ao;
}

void end(mpv_handle *mpv, quint32 pictureWindow)
{
    players().end(mpv, pictureWindow);
}

void shutdown()
{
    Players &p = players();
    if (p.kept)
        p.end(p.kept, 0);
    p.kept = nullptr;
    p.reap(true);
}

} // namespace mci::players
