#include "onlinecore/WininetDownClass.h"

#include "platform/numbers.h"

#include <QDir>
#include <cmath>
#include <QFileInfo>

bool make_File_Dir(QString &path)
{
    path.replace(u'\\', u'/');
    path.remove(QChar(0));
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (!QDir::isAbsolutePath(path))
        return false;
    // The path always names the target file: its folder is everything up to
    // the last "/", whether or not the name carries a ".".
    const QString folder = path.left(path.lastIndexOf(u'/') + 1);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    return true;
}

QString format_Byte_Size(double bytes)
{
    if (!(bytes > -0.5) || bytes >= 2147483647.5)
        return {};
    const qint64 whole = num::roundHalfEven(bytes);
    if (whole < 0 || whole > 2147483647)
        return {};
    if (whole < 1024)
        return QString::number(whole) + QStringLiteral(" bytes");
    static const char *const units[] = {"KB", "MB", "GB"};
    double value = static_cast<double>(whole) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 2) {
        value /= 1024.0;
        ++unit;
    }
    // The shell cuts the digits off rather than rounding them (1340 bytes is
    // "1.30 KB"), which also keeps 1023.9 from turning into a four-digit "1024".
    const int decimals = value < 10.0 ? 2 : (value < 100.0 ? 1 : 0);
    const double scale = decimals == 2 ? 100.0 : (decimals == 1 ? 10.0 : 1.0);
    const double cut = std::floor(value * scale + 1e-9) / scale;
    return QString::number(cut, 'f', decimals) + u' ' + QLatin1String(units[unit]);
}
