#include "controls/progressText.h"

#include <cmath>

namespace progressText {

QString trimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

QString percentage(double value, int min, int max)
{
    const double p = (value - min) / (double(max) - double(min)) * 100.0;
    // Halves of the last digit go away from zero, as the format of the
    // toolkit does, not to even as printf would.
    const double rounded = std::round(p * 100.0) / 100.0;
    return QString::number(rounded, 'f', 2) + QLatin1Char('%');
}

QString text(int captionStyle, const QString &caption, double value, int min, int max)
{
    switch (captionStyle) {
    case 0:
        return QString();
    case 1:
        return caption;
    default: {
        const QString p = percentage(value, min, max);
        if (captionStyle == 2 || caption.isEmpty())
            return p;
        return caption + QLatin1Char(' ') + p;
    }
    }
}

} // namespace progressText
