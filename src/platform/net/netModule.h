#pragma once
#include <QString>

namespace net {
class Transport;
}

// The network module (libdqnet.so) is loaded by the first call that needs a
// connection, a cookie or the system's reachability; pure checks never load
// it. It stays loaded for the program's life.
namespace net::net_module {

// The module's transport, loading it first if need be; null, with a warning
// naming the reason, when it cannot be found or loaded (every request then
// fails as when the network is unreachable).
Transport *transport();

// True once the module is loaded.
bool loaded();

// Where to look for the module instead of the usual places (tests).
void setPath(const QString &path);

} // namespace net::net_module
