#pragma once
#include "platform/mci/mediaDevice.h"

#include <memory>

// The libmpv device lives in a module of its own (libdqmpv.so), loaded the
// first time a video or a format the light audio path does not take is
// opened, so a player that only plays sound files never maps libmpv.
namespace mci::mpv_module {

// The module's entry points (C names, looked up after loading).
using OpenFunction = int (*)(const OpenRequest *request, qint64 deadlineMs, MediaDevice **out);
using ShutdownFunction = void (*)();
inline constexpr const char *openSymbol = "dq_mpv_open";
inline constexpr const char *shutdownSymbol = "dq_mpv_shutdown";

// Opens the file on libmpv, loading the module first if need be: on a
// thread of its own, the event loop running meanwhile, within the deadline
// (ms). Fails with ErrCannotLoadDriver when the module cannot be found or
// loaded, and with ErrDeviceNotReady when the open is dropped or out of
// time while the load goes on.
int open(const OpenRequest &request, qint64 deadlineMs, std::unique_ptr<MediaDevice> &out);

// Ends the module's kept player, if the module was ever loaded.
void shutdown();

// True once the module is loaded (it stays for the program's life).
bool loaded();

// Where to look for the module instead of the usual places (tests).
void setPath(const QString &path);

} // namespace mci::mpv_module
