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

// The pickers' type column names a folder (and a drive) through the icon
// provider, whose words the toolkit's translations lack; the file dialog's
// own words for the same things are there, and are taken instead.
class iconProviderTexts : public QTranslator
{
public:
    iconProviderTexts(QTranslator *toolkit, QObject *parent) : QTranslator(parent), m_toolkit(toolkit) {}
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation)
        if (!m_toolkit || qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        return m_toolkit->translate("QFileDialog", source, nullptr, n);
    }

private:
    QPointer<QTranslator> m_toolkit;
};

QPointer<QTranslator> &installedIconTexts()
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
    for (QPointer<QTranslator> *t : {&installedIconTexts(), &installed()})
        if (*t) {
            QCoreApplication::removeTranslator(*t);
            delete t->data();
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
    auto *iconTexts = new iconProviderTexts(translator, QCoreApplication::instance());
    QCoreApplication::installTranslator(iconTexts);
    installedIconTexts() = iconTexts;
    return true;
}
