#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Lyrics on the web: the page fetch every online feature shares, the crawl of
// the lyrics search engine's result pages for links to the two lyric sites,
// and the download of one such link into a file.
//
// Addresses compared with links: ASCII letters without regard to case; every
// link keeps its own text (nothing is upper- or lower-cased).

// Page fetch: a blocking GET (window messages keep flowing) whose body comes
// back decoded from GB2312 whatever the status; empty when no complete
// response came back.
QString get_Html(const QString &address);

// The bytes decoded in a named character set (GB2312 is read as GB18030).
QString bytes_To_Charset(const QByteArray &bytes, const QString &charsetName);

// The lyric links of the last search, in the order found. After a crawl the
// list ends with one empty entry unless the last accepted link was a lyric
// link; a search that found no accepted link leaves it without entries.
extern QStringList lrc_Link_List;

// Milliseconds one search may take, its first page and every further result
// page together, on top of each request's own limits.
constexpr int lrc_Crawl_Deadline_Ms = 10000;

// Runs one search: true when the search engine returned a non-empty first
// page, whatever the crawl found. False when the lyrics search is not
// configured, another search is running, or no first page came back (then the
// lists keep what they held).
bool lrc_Search_Start(const QString &searchWords);

// The crawl of one search address; used by lrc_Search_Start.
void get_Lrc_Links(const QString &address);

// Occurrences of `find` in `text`, counted from the second character on
// (a match at the first character is never counted; matches may overlap).
// `positions`, when given, receives their 1-based positions.
int inStr_All(const QString &text, const QString &find, QList<int> *positions = nullptr);

// Downloads the address into the file (lyrics size cap). True only when the
// whole body arrived with a 2xx status; the old file stays otherwise.
bool down_File(const QString &address, const QString &filePath);

// Downloads lyrics for `target` into a scratch file of our own first; the
// target is written (atomically) only with a body that `isLyrics` accepts,
// so an error page or a cut download never touches the user's file.
bool down_Lrc_File(const QString &address, const QString &target,
                   const std::function<bool(const QByteArray &)> &isLyrics);

// The lyrics search window's result list receives each lyric link the crawl
// collects. The window installs its receiver when it is built; without one
// the links go to lrc_Link_List only.
using LrcListSink = std::function<void(const QString &link)>;
void set_Search_Lrc_List_Sink(LrcListSink sink);

namespace lrc_crawl {

// One scan of a result page (the link rules, resolution against the page
// address and the three link tests), as the crawl applies it to each page.
// Pure: no request, no yield; for the crawl and for checking the link rules.
struct Sites {
    QString searchEndpoint; // scheme and host, no trailing "/"
    QString site1;
    QString site2;
};
struct Link {
    enum Kind { Other, Site1, Site2, ResultPage };
    Kind kind = Other;
    QString address; // resolved against the page address
};
// Every link the rules yield, in page order (each one resizes the lists).
QList<Link> scan_Page(const QString &pageText, const QString &pageAddress, const Sites &sites,
                      bool collectPages);

} // namespace lrc_crawl
