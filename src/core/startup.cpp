/*
 * Runs the Qt event loop, which keeps going after the last window closes.
 */
#include "core/startup.h"

#include <QApplication>

namespace startup {

int run(int argc, char **argv)
{
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    return application.exec();
}

} // namespace startup
