/*
 * Checks and reads what the update server sends: version order and shape, change-list layout and
 * strict number parsing.
 */
#include "onlinecore/updateRules.h"

#include "core/playSetRules.h"

#include "platform/numbers.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

// Parts compare as numbers, so "1.2.10" beats "1.2.9". "1.2" against "1.2.0" is false because a
// third part is missing, and equal versions are false.
bool compare_Version_Text(const QString &newVersion, const QString &ownVersion)
{
    const QStringList fresh = newVersion.split(u'.');
    const QStringList own = ownVersion.split(u'.');
    for (int i = 0; i < 3; ++i) {
        if (i >= fresh.size() || i >= own.size())
            return false;
        const double n = num::val(fresh[i]);
        const double o = num::val(own[i]);
        if (n > o)
            return true;
        // Equal third parts end the comparison as not newer.
        if (n < o || i == 2)
            return false;
    }
    return false;
}

bool is_Update_Version(const QString &version)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,5}(\\.[0-9]{1,5}){2,3}$"));
    return form.match(version).hasMatch();
}

bool version_Numbers(const QString &version, int &major, int &minor, int &revision)
{
    // At most nine digits per part, so toInt always fits.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})\\.([0-9]{1,9})\\.([0-9]{1,9})(\\..*)?$"));
    const auto m = form.match(version.trimmed());
    if (!m.hasMatch())
        return false;
    major = m.captured(1).toInt();
    minor = m.captured(2).toInt();
    revision = m.captured(3).toInt();
    return true;
}

QString change_List_Text(const QString &list)
{
    if (list.isEmpty())
        return {};
    QString text;
    for (const QString &item : list.split(u'|'))
        text += item + QStringLiteral("\r\n");
    return text;
}

bool read_Whole_Number(const QString &text, int &value)
{
    // Ten digits keep toLongLong from overflowing; the range check then rejects values such as
    // 9999999999.
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]{1,10}$"));
    const QString t = text.trimmed();
    if (!form.match(t).hasMatch())
        return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v < INT_MIN || v > INT_MAX)
        return false;
    value = int(v);
    return true;
}

bool read_Decimal_Number(const QString &text, double &value)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString t = text.trimmed();
    if (!form.match(t).hasMatch())
        return false;
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

bool is_Update_Required(const QString &text)
{
    double v = 0;
    // Exact comparison: "1.00" passes, while "0.999" and "1.5" do not.
    return read_Decimal_Number(text, v) && v == 1.0;
}
