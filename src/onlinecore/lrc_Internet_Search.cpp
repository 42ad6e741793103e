/*
 * Searches a configured lyrics site and downloads lyrics files. lrc_Search_Start builds the search
 * address and runs the crawl under one deadline. get_Lrc_Links fetches each page with get_Html and
 * parses it with scan_Page. It fills the global lrc_Link_List with lyrics links, handing each one
 * to the sink, and fills lrc_Page_List with result pages to read next. down_File fetches one
 * address to a file, and down_Lrc_File checks the bytes through a scratch file before writing its
 * target. yieldOnce lets other handlers run between steps, so busy flags refuse a second search or
 * download meanwhile.
 */
#include "onlinecore/lrc_Internet_Search.h"

#include "core/fileShell.h"
#include "core/onlineSettings.h"
#include "onlinecore/asciiCase.h"
#include "onlinecore/toUrlString.h"
#include "platform/charset.h"
#include "platform/net/net.h"
#include "platform/net/netScope.h"
#include "platform/safe_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSet>

#include <cerrno>

Q_LOGGING_CATEGORY(lcLrcSearch, "dq.online.lyrics")

QStringList lrc_Link_List;

namespace {

// State of the current search: the address and first-page text of the last search, the result
// pages found on the first page, and the index of the page being read.
QString lrc_Search_Url;
QString lrc_Search_Html;
QStringList lrc_Page_List;
int lrc_Page_Index = 0;

LrcListSink g_sink;
// Refuse re-entry from handlers run by yieldOnce; each is cleared on every return of the function
// that set it.
bool g_searchBusy = false;
bool g_downBusy = false;

// The link counters were 16-bit; a page set with more links than that ended
// the crawl with an overflow. We end it there on purpose.
constexpr int maxLinks = 32767;

void yieldOnce()
{
    // A handler run here (another search, a track change) is not this crawl.
    const net::Scope::Suspended notOurs;
    QCoreApplication::processEvents();
}

// Records 1-based positions of find in text. The search begins at the second character, so a match
// at the very start is never counted: "HREF=a" finds nothing. Matches may overlap, since the next
// search starts one past the last hit: "aaa" in "xaaaa" gives positions 2 and 3.
int countMatches(const QString &text, const QString &find, QList<int> *positions)
{
    if (positions)
        positions->clear();
    if (text.isEmpty() || find.isEmpty())
        return 0;
    int count = 0;
    qsizetype from = 1; // the second character
    while (count < text.size()) {
        const qsizetype at = text.indexOf(find, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        if (positions)
            positions->append(static_cast<int>(at + 1));
        ++count;
        from = at + 1;
    }
    return count;
}

// Windows-written separators become "/"; a bare "scheme://host" gets its "/".
QString normaliseAddress(const QString &address)
{
    QString a = address;
    a.replace(u'\\', u'/');
    if (countMatches(a, QStringLiteral("/"), nullptr) == 2)
        a += u'/';
    return a;
}

// True when the address ends in "pn=" and one or two ASCII digits, compared without regard to
// case: "&pn=20" and "PN=5" pass, but "pn=123" and a bare "pn=" do not.
bool isPageLinkTail(const QString &link)
{
    const auto digit = [&](qsizetype i) { return i >= 0 && i < link.size() && link[i].isDigit() && link[i].unicode() < 128; };
    const qsizetype n = link.size();
    if (n >= 5 && asciiCase::equalAt(link, n - 5, QStringLiteral("PN=")) && digit(n - 2) && digit(n - 1))
        return true;
    return n >= 4 && asciiCase::equalAt(link, n - 4, QStringLiteral("PN=")) && digit(n - 1);
}

} // namespace

QString bytes_To_Charset(const QByteArray &bytes, const QString &charsetName)
{
    return charset::decodeAs(bytes, charsetName);
}

// Lets other handlers run, then fetches the address and decodes it as GB2312; an empty or failed
// response gives an empty text, which callers read as a page that could not be had.
QString get_Html(const QString &address)
{
    yieldOnce();
    const QByteArray body = net::httpGet(address);
    if (body.isEmpty())
        return {};
    return bytes_To_Charset(body, QStringLiteral("GB2312"));
}

int inStr_All(const QString &text, const QString &find, QList<int> *positions)
{
    yieldOnce();
    return countMatches(text, find, positions);
}

void set_Search_Lrc_List_Sink(LrcListSink sink)
{
    g_sink = std::move(sink);
}

namespace lrc_crawl {

// Example: a page containing href="a.lrc" gives the window "\"a.lrc\"…". The end is found at the
// closing quote, the leading quote is stripped, and the relative link "a.lrc" is joined to base.
QList<Link> scan_Page(const QString &pageText, const QString &pageAddress, const Sites &sites, bool collectPages)
{
    QList<Link> links;
    const QString address = normaliseAddress(pageAddress);
    const QString base = address.left(address.lastIndexOf(u'/') + 1);
    QList<int> positions;
    // Positions are 1-based, hence the p - 1 below; the ASCII-only upper copy has the same length
    // as pageText, so its positions fit the original.
    countMatches(asciiCase::upper(pageText), QStringLiteral("HREF"), &positions);
    for (const int p : positions) {
        // After "HREF" and the one character that follows it (normally "=").
        const QString window = pageText.mid(p - 1 + 5, 300);
        qsizetype end = -1;
        // Starts at 1 so that an opening quote right after "=" is not taken as the end; a link
        // with no closing quote, ">" or apostrophe within 300 characters is dropped.
        for (qsizetype i = 1; i < window.size(); ++i) {
            const QChar c = window[i];
            if (c == u'"' || c == u'>' || c == u'\'') {
                end = i;
                break;
            }
        }
        if (end < 0)
            continue;
        QString link = window.left(end);
        if (link.contains(u'+') || link.contains(u'#') || link.contains(u' ') || asciiCase::contains(link, QStringLiteral("MAILTO")))
            continue;
        // Control characters never belong in an address; such a row is hostile.
        if (std::any_of(link.cbegin(), link.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
            continue;
        if (link.startsWith(u'"') || link.startsWith(u'\''))
            link.remove(0, 1);

        Link found;
        if (!link.contains(u':'))
            found.address = (link.startsWith(u'/') || link.startsWith(u'\\')) ? base + link.mid(1) : base + link;
        else
            found.address = link;

        const QString &a = found.address;
        // Kinds are tested in this order; a link that matches none keeps Link's default kind and
        // is still returned, and takeLinks stores only the three kinds it knows.
        if (!sites.site1.isEmpty() && asciiCase::startsWith(a, sites.site1 + QStringLiteral("/asp/lrc.asp")))
            found.kind = Link::Site1;
        else if (!sites.site2.isEmpty() && asciiCase::startsWith(a, sites.site2 + QStringLiteral("/LrcDown/"))
                 && asciiCase::endsWith(a, QStringLiteral(".LRC")))
            found.kind = Link::Site2;
        else if (collectPages && !sites.searchEndpoint.isEmpty()
                 && asciiCase::startsWith(a, sites.searchEndpoint + QStringLiteral("/m")) && isPageLinkTail(a))
            found.kind = Link::ResultPage;
        links.append(found);
    }
    return links;
}

} // namespace lrc_crawl

// Crawls from address. The first page gives lyrics links and result pages, and each listed result
// page is then read for lyrics links only. The crawl stops at the first page that comes back empty
// or when either counter reaches maxLinks.
void get_Lrc_Links(const QString &address)
{
    using lrc_crawl::Link;
    yieldOnce();
    lrc_crawl::Sites sites;
    sites.searchEndpoint = get_Online_Address(Online_Address::Lrc_Search);
    sites.site1 = get_Online_Address(Online_Address::Lrc_Site1);
    sites.site2 = get_Online_Address(Online_Address::Lrc_Site2);

    int linkCount = 0;
    int pageCount = 0;
    // A result page is read once per crawl, however often pages link to it.
    QSet<QString> pagesRead;

    // False ends the whole crawl: a page that came back empty, or a counter that reached its cap.
    const auto takeLinks = [&](const QString &pageAddress, bool firstPage) -> bool {
        const QString addr = normaliseAddress(pageAddress);
        if (pagesRead.contains(addr))
            return true;
        pagesRead.insert(addr);
        const QString page = get_Html(addr);
        if (page.isEmpty())
            return false;
        const QList<Link> links = lrc_crawl::scan_Page(page, addr, sites, firstPage);
        for (const Link &link : links) {
            // Checked before each link, so once either counter reaches 32767 the rest of this page
            // and all later pages are dropped.
            if (linkCount >= maxLinks || pageCount >= maxLinks)
                return false;
            // Every link of any kind grows the lists by one slot before it is sorted. A slot that
            // gets no address is taken by the next link, or stays behind as the trailing empty
            // entry.
            lrc_Link_List.resize(linkCount + 1);
            if (firstPage)
                lrc_Page_List.resize(pageCount + 1);
            if (link.kind == Link::Site1 || link.kind == Link::Site2) {
                lrc_Link_List[linkCount++] = link.address;
                if (g_sink)
                    g_sink(link.address);
            } else if (link.kind == Link::ResultPage) {
                lrc_Page_List[pageCount++] = link.address;
            }
            yieldOnce();
        }
        return true;
    };

    if (!takeLinks(address, true))
        return;
    // The last two entries are never read: the list holds its pages and one
    // empty entry when the first page ended with another link.
    const int last = static_cast<int>(lrc_Page_List.size()) - 1 - 2;
    for (lrc_Page_Index = 0; lrc_Page_Index <= last && lrc_Page_Index < lrc_Page_List.size(); ++lrc_Page_Index) {
        if (!takeLinks(lrc_Page_List[lrc_Page_Index], false))
            return;
    }
}

// False when a search is already running, no endpoint is configured or the first page cannot be
// fetched; true once the crawl has run, even if it found no links.
bool lrc_Search_Start(const QString &searchWords)
{
    if (g_searchBusy) {
        qCInfo(lcLrcSearch) << "a lyrics search is running; the new one is refused";
        return false;
    }
    const QString endpoint = get_Online_Address(Online_Address::Lrc_Search);
    if (endpoint.isEmpty()) {
        qCInfo(lcLrcSearch) << "lyrics search is not configured (dqPlayer.ini [online] lrcSearch)";
        return false;
    }
    g_searchBusy = true;
    // Result pages link to further pages: the crawl as a whole has one
    // deadline, however slowly each page arrives.
    const net::Scope crawl(lrc_Crawl_Deadline_Ms);
    // The search words are URL-encoded into the query, and the other parameters are fixed text.
    const QString url = endpoint + QStringLiteral("/m?f=ms&rn=10&tn=baidump3lyric&ct=150994944&word=")
                        + to_UrlString(searchWords) + QStringLiteral(" &lm=-1");
    lrc_Search_Url = url;
    net::deleteUrlCacheEntry(url);
    lrc_Search_Html = get_Html(url);
    if (lrc_Search_Html.isEmpty()) {
        g_searchBusy = false;
        return false;
    }
    // The lists are emptied only after the first page arrived, so a failed search leaves the
    // previous results in place.
    lrc_Page_List.clear();
    lrc_Link_List.clear();
    get_Lrc_Links(url);
    g_searchBusy = false;
    return true;
}

// Downloads into a scratch file, named with the process id, in the folder that
// get_Special_Folder(51) returns. The bytes go to target through the writer only if they are not
// empty and isLyrics accepts them. The scratch file is removed before the transfer and again
// before the single return.
bool down_Lrc_File(const QString &address, const QString &target,
                   const std::function<bool(const QByteArray &)> &isLyrics)
{
    const QString scratch = get_Special_Folder(51) + QStringLiteral("dqLrcDown-%1.tmp").arg(QCoreApplication::applicationPid());
    QFile::remove(scratch);
    // Opened before the transfer: a link planted at the target's name is
    // replaced, as by any download, and a file the user puts there while the
    // lyrics come is kept (the commit then fails).
    safe_file::Writer out(target, safe_file::Links::Replace);
    // The writer is opened first; if it cannot open, the address is never fetched.
    bool ok = out.open() && down_File(address, scratch);
    if (ok) {
        QFile f(scratch);
        QByteArray bytes;
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        // Evaluated left to right, so isLyrics never sees empty bytes, and nothing is written or
        // committed unless it accepts them.
        ok = !bytes.isEmpty() && isLyrics(bytes) && out.write(bytes) && out.commit();
        if (!ok && out.errorNumber() == EEXIST)
            qCInfo(lcLrcSearch) << "a file appeared at" << target << "while its lyrics came; it is kept";
    }
    QFile::remove(scratch);
    return ok;
}

// A second download is refused while one runs, which can happen because yieldOnce runs handlers;
// an empty address or path is refused too. The busy flag is cleared after the transfer whatever
// its result.
bool down_File(const QString &address, const QString &filePath)
{
    if (g_downBusy) {
        qCInfo(lcLrcSearch) << "a lyrics download is running; the new one is refused";
        return false;
    }
    if (address.isEmpty() || filePath.isEmpty())
        return false;
    g_downBusy = true;
    net::deleteUrlCacheEntry(address);
    // Other handlers run once before the transfer, while g_downBusy is already set and refuses a
    // nested down_File.
    yieldOnce();
    const bool ok = net::downloadToFile(address, filePath, net::Use::Lyrics);
    g_downBusy = false;
    return ok;
}
