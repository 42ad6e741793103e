// The module's two entry points, found by name by the MCI layer (mpvModule
// in the platform library). Everything libmpv brings in is loaded with
// this module and only then.
#include "platform/mci/mpv/mpvDevice.h"
#include "platform/mci/mpvModule.h"

#include "platform/mci/mciCodes.h"

extern "C" Q_DECL_EXPORT int dq_mpv_open(const mci::OpenRequest *request, qint64 deadlineMs, mci::MediaDevice **out)
{
    std::unique_ptr<mci::MpvDevice> device;
    const int code = mci::MpvDevice::open(*request, QDeadlineTimer(deadlineMs), device);
    if (code == mci::NoError)
        *out = device.release();
    return code;
}

extern "C" Q_DECL_EXPORT void dq_mpv_shutdown()
{
    mci::MpvDevice::shutdown();
}
