#include "platform/numbers.h"

#include <cmath>
#include <limits>

namespace num {

double val(const QString &text)
{
    QString digits;
    int i = 0;
    const int n = text.size();
    // Only space, tab, LF and CR count as leading blanks.
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        digits += text[i++];
    bool seenDigit = false, seenPoint = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            digits += c;
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            digits += c;
            seenPoint = true;
        } else if (c == u' ') {
            // Blanks are skipped after the sign as well, so "- 5" gives -5.
            continue; // Val skips blanks inside the number ("1 2" -> 12)
        } else {
            break;
        }
    }
    // A lone sign or point, such as "-" or ".", gives 0.
    if (!seenDigit)
        return 0.0;
    // Exponent: only when followed by a digit (optionally signed).
    if (i < n && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        int j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            exp += text[j++];
        bool expDigit = false;
        while (j < n && text[j].unicode() >= '0' && text[j].unicode() <= '9') {
            exp += text[j++];
            expDigit = true;
        }
        if (expDigit)
            digits += exp;
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    // Overflow such as "1e999" gives 0 rather than infinity.
    if (!ok || !std::isfinite(v))
        return 0.0;
    return v;
}

long long roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    // 9.2e18 stays under the long long maximum, so the cast below is defined; larger magnitudes
    // become ±9.2e18.
    constexpr double limit = 9.2e18;
    if (value > limit)
        return static_cast<long long>(limit);
    if (value < -limit)
        return -static_cast<long long>(limit);
    return static_cast<long long>(std::nearbyint(value)); // default FE_TONEAREST: halves to even
}

int roundHalfEvenInt(double value)
{
    const long long r = roundHalfEven(value);
    if (r > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

} // namespace num
