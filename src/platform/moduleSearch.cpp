/*
 * Lists the places a module file may be, in order, and walks such a list, returning the first
 * existing library the caller's callback accepts; the caller owns that QLibrary object.
 */
#include "platform/moduleSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>

QStringList moduleCandidates(const QString &fileName, const QString &installDir, const QString &buildDir)
{
    QStringList list;
    // The program's directory needs an application object, so without one the install directory
    // comes first.
    if (QCoreApplication::instance())
        list << QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
    list << QDir(installDir).filePath(fileName) << QDir(buildDir).filePath(fileName);
    return list;
}

QLibrary *loadFirstModule(const QStringList &paths, const std::function<bool(QLibrary &library, const QString &path)> &take)
{
    for (const QString &path : paths) {
        if (!QFile::exists(path))
            continue;
        auto *library = new QLibrary(path);
        if (take(*library, path))
            return library;
        delete library; // the object only: the library itself stays loaded
    }
    return nullptr;
}
