#include "online/updateCheck.h"

#include "core/onlineSettings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdate, "dq.online.update")

void check_Update(bool showMessages)
{
    Q_UNUSED(showMessages)
    // There is no built-in update server: without one in the settings there
    // is no description to fetch, which the check treats as "cannot be had".
    if (get_Online_Address(Online_Address::Update).isEmpty()) {
        qCInfo(lcUpdate) << "no update server configured; update check skipped";
        return;
    }
    qCInfo(lcUpdate) << "update server configured, but this build does not fetch update descriptions yet";
}
