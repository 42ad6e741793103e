#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "onlinecore/lrc_Internet_Search.h"

// Song search: one request to the music search service, its result page cut
// into data cells, one row per download address a cell lists. Shows nothing;
// the song window reports the outcome.

// Address and page text of the last request (the page only tells whether the
// service answered; the parse asks again).
extern QString song_Search_Url;
extern QString song_Search_Html;

// One result row: the numbered display line, the download address as the
// page wrote it, and the song_Info_Record of its cell (ASCII letters upper case).
struct Song_Row {
    QString display;
    QString address;
    QString record;
};
using SongRowSink = std::function<void(const Song_Row &row)>;

// The page fetch and decoder every online feature shares.
inline QString get_Song_Html(const QString &address) { return get_Html(address); }
inline QString song_Bytes_To_Charset(const QByteArray &bytes, const QString &charsetName)
{
    return bytes_To_Charset(bytes, charsetName);
}

// Runs one search and hands its rows to `sink`. True when the service
// returned a non-empty page, also when the parse stopped early. False without
// a request when no song search endpoint is set.
bool get_Song_List(const QString &keyword, const SongRowSink &sink);

// Fetches the page at the address again and hands its rows to `sink`.
void analyse_Song_Html(const QString &address, const SongRowSink &sink);

namespace song_search {

// Rows one search adds at most; the rest of the page is ignored.
constexpr int max_Rows = 1000;

// The search address for a keyword (endpoint, path, encoded keyword).
QString search_Url(const QString &endpoint, const QString &keyword);
// The browser link: singer, a blank and song, always both.
QString web_Link(const QString &endpoint, const QString &singer, const QString &song);

// The rows of one page, numbered from 0. Pure: no request, no yield.
QList<Song_Row> parse_Page(const QString &page, int maxRows = max_Rows);

// The record split at "@@", padded with empty fields to at least seven.
QStringList record_Fields(const QString &record);

// The name a download is saved under: author, blank, title, ".", format;
// title, ".", format without an author; with neither title nor format the
// address after its last "/" (as the address holds it).
QString download_Name(const QString &record, const QString &address);

// The cache actions' checks beyond the playlist's name rules: no control
// character, not "." or "..", no leading ".", at most 255 UTF-8 bytes, and
// an extension the player plays.
bool is_Acceptable_Cache_Name(const QString &name);

// The save dialog's proposal: "/", "\" and control characters become "_",
// leading dots go, cut to 255 UTF-8 bytes.
QString save_Proposal(const QString &name);

// The size field grouped by thousands in the locale's way; a field that is
// not a whole number comes back unchanged.
QString grouped_Size(const QString &size);

// The hover details of a record (the status label's lines).
QString hover_Text(const QString &record);

// The download's percentage, clamped to 0..100 (0 for not a number).
double progress_Percent(double fileSize, double finished);
// "下载进度：..." and "下载速度：..." lines of the download panel.
QString progress_Text(double fileSize, double finished);
QString speed_Text(double speed);

} // namespace song_search
