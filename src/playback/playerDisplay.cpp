#include "playback/playerDisplay.h"

#include "core/Controls.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayerDisplay, "dq.playback.display")

namespace playerDisplay {

void marqueeStep(Label *label, double &left, double frameWidth, double step)
{
    if (label->Tag == QLatin1String("1")) {
        left += step;
        if (left >= 200)
            label->Tag = QStringLiteral("2");
    } else {
        left -= step;
        if (left <= frameWidth - twips::width(label) - 200)
            label->Tag = QStringLiteral("1");
    }
}

double centred(const Label *label, const PictureBox *frame)
{
    return twips::width(frame) / 2 - twips::width(label) / 2;
}

void guarded(const char *window, const char *step, const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &e) {
        qCWarning(lcPlayerDisplay) << window << step << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcPlayerDisplay) << window << step << "failed";
    }
}

} // namespace playerDisplay
