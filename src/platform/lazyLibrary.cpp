/*
 * Opens a library by name and version and resolves symbols from it, turning each failure into a
 * readable reason that report() logs as a warning.
 */
#include "platform/lazyLibrary.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLazyLibrary, "dq.platform.library")

namespace lazy_library::detail {

QLibrary *open(const QString &title, const QString &name, int version, QString &failure)
{
    auto *library = new QLibrary(name, version);
    if (library->load())
        return library;
    failure = title + QStringLiteral(" cannot be loaded: ") + library->errorString();
    // A library that fails to load is deleted here, so callers only ever hold a loaded one.
    delete library;
    return nullptr;
}

QFunctionPointer resolve(QLibrary &library, const QString &title, const char *symbol, QString &failure)
{
    const QFunctionPointer found = library.resolve(symbol);
    // Each miss overwrites failure, so a table's reason names the last symbol missing.
    if (!found)
        failure = title + QStringLiteral(" has no ") + QLatin1String(symbol);
    return found;
}

void report(const QString &failure)
{
    qCWarning(lcLazyLibrary).noquote() << failure;
}

} // namespace lazy_library::detail
