#include "appearance/qtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcQtTexts, "dq.appearance.qttexts")

namespace {

QPointer<QTranslator> &installed()
{
    static QPointer<QTranslator> t;
    return t;
}

} // namespace

bool qtTexts_Apply(int code)
{
    static const char *const locales[4] = {"zh_CN", "en", "fr", "ja"};
    if (code < 0 || code >= 4 || !QCoreApplication::instance())
        return false;
    if (installed()) {
        QCoreApplication::removeTranslator(installed());
        delete installed();
    }
    // English is the toolkit's own language: nothing to load.
    if (code == 1)
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_") + QLatin1String(locales[code]), folder)) {
        qCWarning(lcQtTexts) << "no toolkit translation" << locales[code] << "in" << folder;
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    return true;
}
