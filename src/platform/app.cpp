#include "platform/app.h"

#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define DQ_CHECK_LEAKS_AT_END 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DQ_CHECK_LEAKS_AT_END 1
#endif
#endif
#ifdef DQ_CHECK_LEAKS_AT_END
#include <sanitizer/lsan_interface.h>
#endif

namespace app {

namespace {
std::vector<std::function<void()>> &steps()
{
    static std::vector<std::function<void()>> s;
    return s;
}
std::function<void(int)> &exitOverride()
{
    static std::function<void(int)> f;
    return f;
}
bool ending = false;
} // namespace

void onEnd(std::function<void()> step)
{
    steps().push_back(std::move(step));
}

void end(int exitCode)
{
    if (!ending) {
        ending = true;
        auto &s = steps();
        for (auto it = s.rbegin(); it != s.rend(); ++it) {
            try {
                (*it)();
            } catch (...) {
                // A failing clean-up step must not keep the program alive.
            }
        }
        s.clear();
        ending = false;
    }
    if (exitOverride()) {
        exitOverride()(exitCode);
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef DQ_CHECK_LEAKS_AT_END
    // _Exit skips the leak check the sanitizer runs at a normal exit; a
    // leak found here ends the program with the sanitizer's own exit code.
    __lsan_do_leak_check();
#endif
    std::_Exit(exitCode);
}

void setExitOverride(std::function<void(int)> exitFn)
{
    exitOverride() = std::move(exitFn);
}

} // namespace app
