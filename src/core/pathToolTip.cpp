#include "core/pathToolTip.h"

#include <QFontMetrics>
#include <QScreen>
#include <QStringList>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace {

// What a tooltip's box adds around its text: frame and margins.
constexpr int kTipBoxExtra = 16;

// Splits `path` into lines no wider than `room` pixels: each line ends after
// the last "/" that fits, or where the next character would not fit.
QStringList linesWithin(const QString &path, const QFontMetrics &fm, int room)
{
    QStringList lines;
    QString rest = path;
    while (!rest.isEmpty() && fm.horizontalAdvance(rest) > room) {
        qsizetype fits = 1;
        while (fits < rest.size() && fm.horizontalAdvance(rest.left(fits + 1)) <= room)
            ++fits;
        // A break between the two halves of a surrogate pair would split a character.
        if (fits < rest.size() && rest.at(fits).isLowSurrogate() && fits > 1)
            --fits;
        const qsizetype slash = rest.left(fits).lastIndexOf(u'/');
        const qsizetype cut = slash > 0 ? slash + 1 : fits;
        lines << rest.left(cut);
        rest = rest.mid(cut);
    }
    if (!rest.isEmpty() || lines.isEmpty())
        lines << rest;
    return lines;
}

} // namespace

QString pathToolTip(const QString &path, const QWidget *where)
{
    if (path.isEmpty())
        return {};
    const QScreen *screen = where ? where->screen() : nullptr;
    const int room = screen ? std::max(1, screen->availableGeometry().width() - kTipBoxExtra) : 1 << 20;
    QStringList lines = linesWithin(path, QFontMetrics(QToolTip::font()), room);
    // The toolkit wraps a rich tooltip into a narrow box of its own choosing
    // unless the text is marked as not to be wrapped; the lines are ours.
    for (QString &line : lines)
        line = line.toHtmlEscaped().replace(u' ', QStringLiteral("&nbsp;"));
    return QStringLiteral("<p style='white-space:nowrap'>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}
