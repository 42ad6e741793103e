/*
 * Answers whether to treat the machine as online: the Online and Offline settings decide outright,
 * and only Auto asks the system.
 */
#include "onlinecore/check_Network.h"

#include "core/onlineSettings.h"
#include "platform/net/net.h"

bool check_Online()
{
    switch (get_Network_Assume()) {
    case Network_Assume::Online:
        return true;
    case Network_Assume::Offline:
        return false;
    case Network_Assume::Auto:
        break;
    }
    return net::isConnected();
}
