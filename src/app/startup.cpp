#include "app/startup.h"

#include "app/startLoad_Form.h"
#include "platform/playerApplication.h"
#include "platform/version_info.h"

#include <QApplication>
#include <QFont>
#include <QLoggingCategory>

#include <cstring>
#include <ctime>

Q_LOGGING_CATEGORY(lcBoot, "dq.core.boot")

// Only the player program links this file, so only it carries the version
// block by which running copies of the player are recognised.
DQ_EMBED_VERSION_BLOCK()

namespace {

bool platformChosen(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    return false;
}

} // namespace

namespace startup {

int run(int argc, char **argv)
{
    // Window placement, stacking and the colour-keyed shapes need X11: on a
    // Wayland session ask for XWayland, falling back to Wayland without it.
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                         || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    if (wayland && !platformChosen(argc, argv))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");

    // The media layer and the timers trace every step at debug level, hundreds
    // of lines a second while playing; QT_LOGGING_RULES still turns them on.
    QLoggingCategory::setFilterRules(QStringLiteral("dq.*.debug=false"));

    QApplication::setOrganizationName(QStringLiteral("DQ SoftWare"));
    QApplication::setApplicationName(QStringLiteral("dqPlayer"));
    // Knows whether the program acts on the user's input or by itself.
    PlayerApplication application(argc, argv);
    // The program ends only through the splash window's unload.
    application.setQuitOnLastWindowClosed(false);

    // The skin's design font; Linux desktops have the WenQuanYi font instead.
    for (const char *name : {"微软雅黑", "Microsoft YaHei"})
        QFont::insertSubstitution(QString::fromUtf8(name), QStringLiteral("WenQuanYi Micro Hei"));

    qCInfo(lcBoot) << "starting";
    qCDebug(lcBoot, "toolkit up after %ld ms of process CPU", static_cast<long>(std::clock() / (CLOCKS_PER_SEC / 1000)));
    forms::get<startLoad_Form>();
    return application.exec();
}

} // namespace startup
