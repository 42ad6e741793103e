// The song search request and its result parser against the fixture server,
// and the pure rules the song window builds on: download names, the cache
// name checks, the hover details and the progress texts.
#include "online/fixture_server.h"
#include "onlinecore/song_Internet_Search.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString cell(const QString &record, const QString &links, const QString &marker = u"<TD CLASS=\"DATA\">"_s)
{
    return marker + record + u"@@FI"_s + links + u"</TD>"_s;
}

// Truncates and rewrites the settings file, so each call replaces the endpoint a previous call
// wrote.
void writeSongIni(const QString &endpoint)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    QFile f(dir + u"/dqPlayer.ini"_s);
    // QVERIFY returns only from this helper on failure, so the calling slot carries on past a file
    // that could not be opened.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write((u"[online]\nsongSearch="_s + endpoint + u"\n[network]\nassume=online\n"_s).toUtf8());
}

// Keeps the parser's order, so one QCOMPARE checks both the texts and their numbering.
QStringList displays(const QList<Song_Row> &rows)
{
    QStringList out;
    for (const Song_Row &r : rows)
        out << r.display;
    return out;
}

} // namespace

// QTest runs the private slots in declaration order after initTestCase, and noEndpointNoRequest
// rewrites the settings, so it has to stay last or later searches lose their endpoint.
class tst_song_search : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void parsePage_data();
    void parsePage();
    void addressKeepsItsLetters();
    void manyCellsStopAtTheCap();
    void downloadName_data();
    void downloadName();
    void cacheName_data();
    void cacheName();
    void saveProposal();
    void hoverText_data();
    void hoverText();
    void progress_data();
    void progress();
    void requestWords_data();
    void requestWords();
    void requestOutcomes();
    void noEndpointNoRequest();

private:
    // Collects every row the callback hands over; the optional out-parameter receives
    // get_Song_List's own return value.
    QList<Song_Row> search(const QString &keyword, bool *result = nullptr);
    // Shared by all slots: overrides made with set() and the request log last until reset() is
    // called.
    FixtureServer m_server;
};

void tst_song_search::initTestCase()
{
    // Pins the default locale so any QLocale-based number formatting matches the grouping and
    // decimal point in the expected texts.
    QLocale::setDefault(QLocale::c());
    // The server has to be running before the settings are written, because its base address goes
    // into them.
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    writeSongIni(m_server.base());
}

QList<Song_Row> tst_song_search::search(const QString &keyword, bool *result)
{
    QList<Song_Row> rows;
    // The lambda captures rows by reference and is used only while get_Song_List runs.
    const bool ok = get_Song_List(keyword, [&rows](const Song_Row &r) { rows << r; });
    if (result)
        *result = ok;
    return rows;
}

void tst_song_search::parsePage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("records");

    // Seven @@ fields, read by the other tests as index, title, album, author, size, format and
    // rate.
    const QString r = u"0@@T@@AL@@AU@@1@@MP3@@9"_s;
    // The link list alternates address and label. A non-empty label is upper-cased into 【…】, and
    // each address repeats the cell's record.
    QTest::newRow("two labelled addresses, one record")
        << u"x"_s + cell(r, u";http://h/a.mp3;one;http://h/b.mp3;two;end"_s)
        << QStringList{u"0、【ONE】http://h/a.mp3"_s, u"1、【TWO】http://h/b.mp3"_s} << QStringList{r, r};
    QTest::newRow("address then an empty item: no brackets")
        << u"x"_s + cell(r, u";http://h/a.mp3;;end"_s) << QStringList{u"0、http://h/a.mp3"_s} << QStringList{r};
    // An address counts only when another item follows it.
    QTest::newRow("address as the last item makes no row")
        << u"x"_s + cell(r, u";lab;http://h/a.mp3"_s) << QStringList{} << QStringList{};
    // Only http and https addresses make rows; the empty item after the ftp one is skipped as
    // well.
    QTest::newRow("https makes a row, ftp does not")
        << u"x"_s + cell(r, u";https://h/s.mp3;;ftp://h/f.mp3;;end"_s) << QStringList{u"0、https://h/s.mp3"_s}
        << QStringList{r};
    // The row index continues from one cell to the next instead of restarting per cell.
    QTest::newRow("rows numbered across cells")
        << u"x"_s + cell(r, u";http://h/1.mp3;;end"_s) + cell(r, u";http://h/2.mp3;;http://h/3.mp3;;end"_s)
        << QStringList{u"0、http://h/1.mp3"_s, u"1、http://h/2.mp3"_s, u"2、http://h/3.mp3"_s} << QStringList{r, r, r};
    // The valid cell after the broken one yields nothing, so the parse stops instead of skipping
    // the bad cell.
    QTest::newRow("a cell without @@FI ends the parse")
        << u"x"_s + cell(r, u";http://h/1.mp3;;end"_s) + u"<TD CLASS=\"DATA\">0@@X;http://h/2.mp3;;e</TD>"_s
               + QString(2100, u'y') + cell(r, u";http://h/3.mp3;;end"_s)
        << QStringList{u"0、http://h/1.mp3"_s} << QStringList{r};
    // When no </TD> lies within the cell window, the links are read from the record itself after
    // its first ';'. The record is upper-cased up to @@FI, while the shown address is lower-case.
    QTest::newRow("</TD> beyond the cell window: links from the record")
        << u"x<TD CLASS=\"DATA\">0@@T;http://h/rec.mp3;lab;@@FI;http://h/near.mp3;;"_s + QString(2100, u'z')
               + u"</TD>"_s
        << QStringList{u"0、【LAB】http://h/rec.mp3"_s} << QStringList{u"0@@T;HTTP://H/REC.MP3;LAB;"_s};
    QTest::newRow("</TD> after a second @@FI: links from the record")
        << u"x<TD CLASS=\"DATA\">0@@T;http://h/rec.mp3;;@@FI;http://h/a.mp3;;@@FI;b</TD>"_s
        << QStringList{u"0、http://h/rec.mp3"_s} << QStringList{u"0@@T;HTTP://H/REC.MP3;;"_s};
    // Markers and @@FI match regardless of case. Records and labels come out upper-case and
    // displayed addresses lower-case.
    QTest::newRow("lower-case markup, texts upper case")
        << u"x<td class=\"data\">0@@song@@al@@au@@1@@mp3@@1@@fi;http://h/Low.mp3;lab;end</td>"_s
        << QStringList{u"0、【LAB】http://h/low.mp3"_s} << QStringList{u"0@@SONG@@AL@@AU@@1@@MP3@@1"_s};
    // Every other case starts with "x" because a marker at index 0 is not taken as a cell.
    QTest::newRow("a marker at the very first character is not a cell")
        << cell(r, u";http://h/a.mp3;;end"_s) << QStringList{} << QStringList{};
    QTest::newRow("no cells") << u"<html>nothing</html>"_s << QStringList{} << QStringList{};
}

void tst_song_search::parsePage()
{
    QFETCH(QString, page);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, records);
    // Parses the page text directly, with no request.
    const QList<Song_Row> got = song_search::parse_Page(page);
    QCOMPARE(displays(got), rows);
    QStringList gotRecords;
    for (const Song_Row &row : got)
        gotRecords << row.record;
    QCOMPARE(gotRecords, records);
}

// The "three" fixture has two cells sharing a record. Only the display is lower-cased, so
// rows[1].address keeps "Two".
void tst_song_search::addressKeepsItsLetters()
{
    // Servers tell paths apart by letter case: the address is requested as written.
    const QList<Song_Row> rows = search(u"three"_s);
    QCOMPARE(rows.size(), 3);
    QVERIFY(rows[1].address.endsWith(u"/songs/Two.mp3"_s));
    QVERIFY(rows[1].display.endsWith(u"/songs/two.mp3"_s));
    QCOMPARE(rows[0].record, u"0@@晴天@@叶惠美@@周杰伦@@1234567@@MP3@@85"_s);
    QCOMPARE(rows[0].record, rows[1].record);
    QVERIFY(rows[0].display.startsWith(u"0、【试听】http://"_s));
    QVERIFY(rows[2].display.startsWith(u"2、【高品质】"_s));
    // A search numbers from 0 again.
    QVERIFY(search(u"three"_s).first().display.startsWith(u"0、"_s));
}

// "many" serves more cells than the cap. The search still succeeds, and with numbering from 0 the
// last row being 999、 ties max_Rows to 1000.
void tst_song_search::manyCellsStopAtTheCap()
{
    bool ok = false;
    const QList<Song_Row> rows = search(u"many"_s, &ok);
    QVERIFY(ok);
    QCOMPARE(rows.size(), song_search::max_Rows);
    QVERIFY(rows.last().display.startsWith(u"999、"_s));
}

// The name is author, a space, title, a point and format. An empty author drops the space, and
// only when both title and format are empty does the address's last path segment (or the whole
// address without a '/') take over.
void tst_song_search::downloadName_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("author, title, format") << u"0@@T@@A@@AU@@1@@MP3@@1"_s << u"http://h/x"_s << u"AU T.MP3"_s;
    QTest::newRow("no author") << u"0@@T@@A@@@@1@@MP3@@1"_s << u"http://h/x"_s << u"T.MP3"_s;
    QTest::newRow("no format ends in a point") << u"0@@T@@A@@AU@@1@@@@1"_s << u"http://h/x"_s << u"AU T."_s;
    QTest::newRow("neither title nor format") << u"0@@@@A@@AU@@1@@@@1"_s << u"http://h/d/SONG.MP3"_s
                                              << u"SONG.MP3"_s;
    QTest::newRow("address without /") << u"0@@@@A@@AU@@1@@@@1"_s << u"NOSLASH"_s << u"NOSLASH"_s;
    // Fields are neither trimmed nor cleaned, so the '/' in "a/b" stays.
    QTest::newRow("fields kept as they are") << u"0@@ T @@A@@a/b@@1@@MP3@@1"_s << u"http://h/x"_s
                                             << u"a/b  T .MP3"_s;
    QTest::newRow("fewer fields") << u"0@@T"_s << u"http://h/x"_s << u"T."_s;
}

void tst_song_search::downloadName()
{
    QFETCH(QString, record);
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(song_search::download_Name(record, address), name);
}

// Names are rejected for control characters, ".", "..", a leading dot, more than 255 UTF-8 bytes,
// or an extension that is missing or not accepted for playback.
void tst_song_search::cacheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << u"周杰伦 晴天.MP3"_s << true;
    QTest::newRow("wav") << u"A.WAV"_s << true;
    QTest::newRow("CR LF") << u"a\r\nb.MP3"_s << false;
    QTest::newRow("NUL") << u"a"_s + QChar(0) + u".MP3"_s << false;
    QTest::newRow("dot") << u"."_s << false;
    QTest::newRow("dot dot") << u".."_s << false;
    QTest::newRow("leading dot") << u".hidden.MP3"_s << false;
    // 长 is three UTF-8 bytes: 90*3+4 = 274 is over the limit, while 83*3+5 = 254 below is within
    // it.
    QTest::newRow("over 255 bytes") << QString(90, u'长') + u".MP3"_s << false;
    QTest::newRow("255 bytes") << QString(83, u'长') + u"2.MP3"_s << true;
    QTest::newRow("not played") << u"a.EXE"_s << false;
    QTest::newRow("no extension") << u"AU T."_s << false;
    QTest::newRow("refused by the engine") << u"a.RMVB"_s << false;
    QTest::newRow("rm") << u"a.rm"_s << false;
}

void tst_song_search::cacheName()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(song_search::is_Acceptable_Cache_Name(name), accepted);
}

// Leading dots are dropped and each '/', '\\', CR and LF becomes '_'. 100 长 (300 bytes) is cut to
// 85 whole characters, which is exactly 255 bytes.
void tst_song_search::saveProposal()
{
    QCOMPARE(song_search::save_Proposal(u"..a/b\\c\r\n.MP3"_s), u"a_b_c__.MP3"_s);
    const QString cut = song_search::save_Proposal(QString(100, u'长'));
    QCOMPARE(cut, QString(85, u'长'));
    QVERIFY(cut.toUtf8().size() <= 255);
}

// Missing author, album, size or format shows 未知, a missing rate leaves only the '%', and markup
// is not escaped.
void tst_song_search::hoverText_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("text");
    QTest::newRow("full") << u"0@@T@@AL@@AU@@1234567@@MP3@@85"_s
                          << u"曲名：T\r\n作者：AU\r\n专辑：AL\r\n大小：1,234,567（以实际为主）  格式：MP3   下载速率：85%"_s;
    QTest::newRow("empty author and rate") << u"0@@T@@AL@@@@12@@MP3@@"_s
                                           << u"曲名：T\r\n作者：未知\r\n专辑：AL\r\n大小：12（以实际为主）  格式：MP3   下载速率：%"_s;
    QTest::newRow("markup shown as it is") << u"0@@<b>x</b>@@AL@@AU@@1@@MP3@@1"_s
                                           << u"曲名：<b>x</b>\r\n作者：AU\r\n专辑：AL\r\n大小：1（以实际为主）  格式：MP3   下载速率：1%"_s;
    QTest::newRow("fewer fields") << u"0@@T"_s
                                  << u"曲名：T\r\n作者：未知\r\n专辑：未知\r\n大小：未知（以实际为主）  格式：未知   下载速率：%"_s;
    // An all-digit size is grouped by thousands even at 20 digits, while "12AB" is shown
    // unchanged.
    QTest::newRow("20 digits") << u"0@@T@@AL@@AU@@12345678901234567890@@MP3@@1"_s
                               << u"曲名：T\r\n作者：AU\r\n专辑：AL\r\n大小：12,345,678,901,234,567,890（以实际为主）  格式：MP3   下载速率：1%"_s;
    QTest::newRow("not a number") << u"0@@T@@AL@@AU@@12AB@@MP3@@1"_s
                                  << u"曲名：T\r\n作者：AU\r\n专辑：AL\r\n大小：12AB（以实际为主）  格式：MP3   下载速率：1%"_s;
}

void tst_song_search::hoverText()
{
    QFETCH(QString, record);
    QFETCH(QString, text);
    QCOMPARE(song_search::hover_Text(record), text);
}

// The percent is received/total*100, capped at 100 and 0 for a zero total; for example
// 500000/2000000 gives 25. The shown text drops trailing zeros up to two decimals.
void tst_song_search::progress_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("received");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a quarter") << 2000000.0 << 500000.0 << 25.0 << u" (25%)"_s;
    QTest::newRow("above the total") << 1000.0 << 5000.0 << 100.0 << u" (100%)"_s;
    QTest::newRow("two decimals") << 3.0 << 1.0 << 100.0 / 3 << u" (33.33%)"_s;
    QTest::newRow("one decimal") << 8.0 << 1.0 << 12.5 << u" (12.5%)"_s;
    QTest::newRow("zero total") << 0.0 << 0.0 << 0.0 << u" (0%)"_s;
}

void tst_song_search::progress()
{
    QFETCH(double, total);
    QFETCH(double, received);
    QFETCH(double, percent);
    QFETCH(QString, shown);
    // QCOMPARE on doubles compares fuzzily, so 100.0/3 matches exactly enough.
    QCOMPARE(song_search::progress_Percent(total, received), percent);
    const QString text = song_search::progress_Text(total, received);
    QVERIFY2(text.startsWith(u"下载进度："_s) && text.endsWith(shown), qPrintable(text));
    // Between the prefix and the percent only " of " is checked; how the amounts are written is
    // left open.
    QVERIFY(text.contains(u" of "_s));
}

void tst_song_search::requestWords_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("w");
    // As it travels: unreserved characters need no escape on the wire.
    QTest::newRow("song") << u"晴天"_s << u"%E6%99%B4%E5%A4%A9"_s;
    QTest::newRow("singer and song") << u"A B"_s << u"A%20B"_s;
    QTest::newRow("characters that would reshape the request") << u"a&t=1#\\"_s << u"a%26t%3D1%23%5C"_s;
}

void tst_song_search::requestWords()
{
    QFETCH(QString, keyword);
    QFETCH(QString, w);
    m_server.reset();
    search(keyword);
    // Only w varies; source=1 and t=0 are fixed.
    const QString expected = u"/fcgi-bin/m.q?w="_s + w + u"&source=1&t=0"_s;
    // One request tells whether the service answers, the second is parsed.
    QCOMPARE(m_server.requested(u"/fcgi-bin/"_s), QStringList({expected, expected}));
}

// Each keyword selects a fixture answer. "empty" makes the search fail, while "none" succeeds with
// no rows, so the flag tells a missing answer apart from no match.
void tst_song_search::requestOutcomes()
{
    bool ok = true;
    QVERIFY(search(u"empty"_s, &ok).isEmpty());
    QVERIFY(!ok);
    QVERIFY(search(u"none"_s, &ok).isEmpty());
    QVERIFY(ok);
    // UTF-8 bytes read as GB2312 still give the row; the address is ASCII.
    QCOMPARE(search(u"utf8"_s, &ok).size(), 1);
    QCOMPARE(search(u"hostile"_s, &ok).size(), 7);
    m_server.set(u"/fcgi-bin/m.q"_s, {{u"status"_s, u"404"_s}});
    QCOMPARE(search(u"three"_s, &ok).size(), 3); // the body counts, whatever the status
    // Drops the 404 override so later slots get the normal status.
    m_server.reset();
}

// With an empty endpoint the search fails and nothing reaches the server. The log is reset first
// so older requests cannot hide one.
void tst_song_search::noEndpointNoRequest()
{
    writeSongIni(QString());
    m_server.reset();
    bool ok = true;
    QVERIFY(search(u"three"_s, &ok).isEmpty());
    QVERIFY(!ok);
    QVERIFY(m_server.requested(u"/fcgi-bin/"_s).isEmpty());
}

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(tst_song_search)
#include "tst_song_search.moc"
