#pragma once
#include <functional>

// The program's end. On Windows the splash window's unload closed the media
// device, removed the tray icon and ended the process at once; here the
// platform layers register what must be undone and app::end() runs it.
namespace app {

// Registers a clean-up step (closing the media device, removing the tray
// icon). Steps run in reverse order of registration.
void onEnd(std::function<void()> step);

// Runs the clean-up steps and ends the process at once, with no further event
// processing. Works before exec() and inside nested event loops.
void end(int exitCode = 0);

// Tests replace the process exit; end() then runs the steps, calls this and returns.
void setExitOverride(std::function<void(int)> exitFn);

} // namespace app
