#include "platform/moduleSearch.h"

#include <QCoreApplication>
#include <QDir>

QStringList moduleCandidates(const QString &fileName, const QString &installDir, const QString &buildDir)
{
    QStringList list;
    if (QCoreApplication::instance())
        list << QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
    list << QDir(installDir).filePath(fileName) << QDir(buildDir).filePath(fileName);
    return list;
}
