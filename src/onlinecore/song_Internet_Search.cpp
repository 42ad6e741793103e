/*
 * Cuts the music search service's result page into rows and formats a row's record for the song
 * window. get_Song_List builds the address from the configured endpoint and the encoded keyword
 * and keeps address and page in the two globals. analyse_Song_Html then fetches that address again
 * and hands each row of parse_Page to the sink. parse_Page finds markers in an ASCII upper-cased
 * copy and reads addresses from the original page at the same offsets. The song_search helpers
 * work on strings only.
 */
#include "onlinecore/song_Internet_Search.h"

#include "core/fileShell.h"
#include "core/onlineSettings.h"
#include "onlinecore/WininetDownClass.h"
#include "onlinecore/asciiCase.h"
#include "onlinecore/toUrlString.h"
#include "platform/numbers.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cmath>

Q_LOGGING_CATEGORY(lcSongSearch, "dq.online.songs")

QString song_Search_Url;
// Only its emptiness is used, as the sign that the service answered.
QString song_Search_Html;

namespace {

const QString cellMarker = QStringLiteral("<TD CLASS=\"DATA\">");
// Characters taken per cell with the marker included, so 2000 − 17 = 1983 follow it.
constexpr int cellWindow = 2000;

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// Cuts a text to at most `bytes` bytes of UTF-8 without splitting a character.
QString cutToUtf8Bytes(const QString &s, int bytes)
{
    // A surrogate pair counts as one character, and the walk stops at the first character that
    // would pass the limit: "aé中" at 4 bytes keeps a (1) and é (2), since 中 would make 6, giving
    // "aé".
    QString out;
    int used = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const bool pair = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
        const QString ch = pair ? s.mid(i, 2) : s.mid(i, 1);
        const int n = int(ch.toUtf8().size());
        if (used + n > bytes)
            break;
        out += ch;
        used += n;
        if (pair)
            ++i;
    }
    return out;
}

} // namespace

namespace song_search {

// Example: endpoint "E" and keyword "a b" give "E/fcgi-bin/m.q?w=%61%20%62&source=1&t=0".
QString search_Url(const QString &endpoint, const QString &keyword)
{
    // Encoded, so "&", "#" or "\" in what the user typed cannot reshape the request.
    return endpoint + QStringLiteral("/fcgi-bin/m.q?w=") + to_UrlString(keyword) + QStringLiteral("&source=1&t=0");
}

QString web_Link(const QString &endpoint, const QString &singer, const QString &song)
{
    return endpoint + QStringLiteral("/fcgi-bin/m.q?w=") + to_UrlString(singer + u' ' + song)
        + QStringLiteral("&source=1&t=0");
}

QList<Song_Row> parse_Page(const QString &page, int maxRows)
{
    QList<Song_Row> rows;
    const QString upper = asciiCase::upper(page);
    qsizetype from = 1; // as the occurrence counter: never a match at the first character
    int number = 0;
    while (rows.size() < maxRows) {
        const qsizetype at = upper.indexOf(cellMarker, from);
        if (at < 0)
            break;
        from = at + 1;
        const qsizetype cellStart = at + cellMarker.size();
        // Near the end of the page the cell is just what remains.
        const qsizetype cellLen = qMin<qsizetype>(cellWindow - cellMarker.size(), upper.size() - cellStart);
        const QString cell = upper.mid(cellStart, cellLen);
        const qsizetype fi = cell.indexOf(QStringLiteral("@@FI"));
        // A cell without its separator ends the parse; earlier rows stay.
        if (fi < 0)
            break;
        const QString record = cell.left(fi);
        const qsizetype secondStart = fi + 4;
        qsizetype secondEnd = cell.indexOf(QStringLiteral("@@FI"), secondStart);
        if (secondEnd < 0)
            secondEnd = cell.size();
        const qsizetype td = cell.indexOf(QStringLiteral("</TD>"), secondStart);
        qsizetype linkStart = 0;
        qsizetype linkLen = record.size();
        // Links lie between "@@FI" and "</TD>" when the tag comes before any second "@@FI".
        // Otherwise the record itself is split for links.
        if (td >= 0 && td < secondEnd) {
            linkStart = secondStart;
            linkLen = td - secondStart;
        }
        const QString linkUpper = cell.mid(linkStart, linkLen);
        // Same offsets in the original page, so the address keeps the page's letter case. This
        // holds while the upper-casing keeps every character in place.
        const QString linkOriginal = page.mid(cellStart + linkStart, linkLen);
        const QStringList items = linkUpper.split(u';');
        // Each item's start in the link text: the previous start plus its length plus one for the
        // ";".
        QList<qsizetype> starts;
        qsizetype pos = 0;
        for (const QString &item : items) {
            starts << pos;
            pos += item.size() + 1;
        }
        for (qsizetype i = 0; i + 1 < items.size() && rows.size() < maxRows; ++i) {
            const QString &item = items[i];
            if (!item.startsWith(QStringLiteral("HTTP://")) && !item.startsWith(QStringLiteral("HTTPS://")))
                continue;
            const QString address = linkOriginal.mid(starts[i], item.size());
            const QString &label = items[i + 1];
            QString display = QString::number(number) + QStringLiteral("、");
            if (!label.isEmpty())
                display += QStringLiteral("【") + label + QStringLiteral("】");
            // Only the display is lower-cased; the row keeps the address as written.
            display += asciiCase::lower(address);
            rows.append({display, address, record});
            ++number;
        }
    }
    return rows;
}

QStringList record_Fields(const QString &record)
{
    // Padding lets download_Name and hover_Text read indexes 1 to 6 of any record.
    QStringList f = record.split(QStringLiteral("@@"));
    while (f.size() < 7)
        f << QString();
    return f;
}

QString download_Name(const QString &record, const QString &address)
{
    // Records from parse_Page are upper-cased: "0@@SONG@@ALBUM@@SINGER@@1024@@MP3@@90" gives
    // "SINGER SONG.MP3", and an empty title alone gives "SINGER .MP3".
    const QStringList f = record_Fields(record);
    const QString &title = f[1];
    const QString &author = f[3];
    const QString &format = f[5];
    if (format.isEmpty() && title.isEmpty())
        return address.mid(address.lastIndexOf(u'/') + 1);
    if (!author.isEmpty())
        return author + u' ' + title + u'.' + format;
    return title + u'.' + format;
}

bool is_Acceptable_Cache_Name(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(u'.'))
        return false;
    if (std::any_of(name.cbegin(), name.cend(), isControl))
        return false;
    if (name.toUtf8().size() > 255)
        return false;
    const QString ext = get_File_Ext(name);
    // The engine refuses these types although they count as media.
    if (ext == QLatin1String("RM") || ext == QLatin1String("RMVB"))
        return false;
    return is_Media_File(name);
}

QString save_Proposal(const QString &name)
{
    QString out = name;
    for (QChar &c : out)
        if (c == u'/' || c == u'\\' || isControl(c))
            c = u'_';
    // Dots go after the replacements, so "../a" becomes ".._a" and then "_a"; an all-dot name ends
    // up empty.
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    return cutToUtf8Bytes(out, 255);
}

QString grouped_Size(const QString &size)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*\\+?([0-9]+)\\s*$"));
    const QRegularExpressionMatch m = digits.match(size);
    if (!m.hasMatch())
        return size;
    QString d = m.captured(1);
    // Leading zeros go, so "000" reduces to "0" and yields an empty text.
    while (d.size() > 1 && d.startsWith(u'0'))
        d.remove(0, 1);
    if (d == QLatin1String("0"))
        return QString(); // the pattern shows no digit for zero
    // Grouped on the digits themselves, so a size beyond 64 bits stays exact.
    const QString sep = QLocale().groupSeparator();
    QString out;
    // A separator precedes each digit whose remaining count is a multiple of three: "1234567"
    // gives "1,234,567" with a comma separator.
    for (qsizetype i = 0; i < d.size(); ++i) {
        if (i > 0 && (d.size() - i) % 3 == 0)
            out += sep;
        out += d[i];
    }
    return out;
}

QString hover_Text(const QString &record)
{
    QStringList f = record_Fields(record);
    // Field 6, the rate, gets no 未知, so an empty rate shows just "%"; grouped_Size passes 未知
    // through unchanged.
    for (int i = 1; i <= 5; ++i)
        if (f[i].isEmpty())
            f[i] = QStringLiteral("未知");
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("曲名：") + f[1] + crlf + QStringLiteral("作者：") + f[3] + crlf + QStringLiteral("专辑：") + f[2]
        + crlf + QStringLiteral("大小：") + grouped_Size(f[4]) + QStringLiteral("（以实际为主）  格式：") + f[5]
        + QStringLiteral("   下载速率：") + f[6] + u'%';
}

double progress_Percent(double fileSize, double finished)
{
    // A zero size gives infinity (clamped to 100), or NaN (0) when nothing is finished. 512 of
    // 2048 gives 25.
    const double pct = finished / (fileSize / 100);
    if (std::isnan(pct) || pct < 0)
        return 0;
    return pct > 100 ? 100 : pct;
}

QString progress_Text(double fileSize, double finished)
{
    const double pct = progress_Percent(fileSize, finished);
    // Hundredths by half-even rounding of pct × 100: 33.3333 becomes 3333.33, then 3333, shown as
    // 33.33; 25 shows as "25".
    const double rounded = double(num::roundHalfEven(pct * 100)) / 100;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral("下载进度：") + format_Byte_Size(finished) + QStringLiteral(" of ") + format_Byte_Size(fileSize)
        + QStringLiteral(" (") + locale.toString(rounded, 'f', QLocale::FloatingPointShortest) + QStringLiteral("%)");
}

QString speed_Text(double speed)
{
    return QStringLiteral("下载速度：") + format_Byte_Size(speed) + QStringLiteral(" /s");
}

} // namespace song_search

bool get_Song_List(const QString &keyword, const SongRowSink &sink)
{
    const QString endpoint = get_Online_Address(Online_Address::Song_Search);
    // No endpoint: no request is made, and both globals keep their values.
    if (endpoint.isEmpty())
        return false;
    // Stored before the fetch, so a failed fetch still replaces the address and leaves the page
    // empty.
    song_Search_Url = song_search::search_Url(endpoint, keyword);
    song_Search_Html = get_Song_Html(song_Search_Url);
    if (song_Search_Html.isEmpty())
        return false;
    // True from here on, even when the second fetch comes back empty.
    analyse_Song_Html(song_Search_Url, sink);
    return true;
}

void analyse_Song_Html(const QString &address, const SongRowSink &sink)
{
    QCoreApplication::processEvents();
    const QString page = get_Song_Html(address);
    if (page.isEmpty())
        return;
    const QList<Song_Row> rows = song_search::parse_Page(page);
    qCInfo(lcSongSearch) << "song search rows:" << rows.size();
    // Without a sink the rows only reach the log count.
    if (sink)
        for (const Song_Row &row : rows)
            sink(row);
}
