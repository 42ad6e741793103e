// Lyrics web search: URL encoding, the occurrence counter, the link rules of
// one result page, the crawl over the fixture server's GB2312 pages and the
// lyrics download that never replaces a good file with a bad one.
#include "onlinecore/check_Network.h"
#include "online/fixture_server.h"
#include "online/shortTimeouts.h"
#include "onlinecore/lrc_Internet_Search.h"
#include "onlinecore/toUrlString.h"
#include "platform/charset.h"
#include "platform/net/net.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using Switches = QList<QPair<QString, QString>>;
// Registering the pair list as a metatype lets a QTest data column carry it, so each download row
// can name the server switches it needs.
Q_DECLARE_METATYPE(Switches)

class tst_lrc_search : public QObject
{
    Q_OBJECT
    FixtureServer server;
    // Every link the search hands to the sink set in initTestCase, in order; init empties it so
    // each test sees only its own links.
    QStringList sunk;

    // The address a site-1 lyric link has on the fixture server; for example, "101" gives the
    // server's URL for "/asp/lrc.asp?id=101".
    QString s1(const QString &id) const { return server.url("/asp/lrc.asp?id=" + id); }

    // Turns a scan result into one "kind:address" line per link, joined by line feeds, so a data
    // row can state every expected link in one string; no links give "".
    static QString describe(const QList<lrc_crawl::Link> &links)
    {
        // The link kind is used directly as the index here, so these four codes must follow the
        // order of the kind values.
        static const char *const kinds[] = {"O", "S1", "S2", "P"};
        QStringList out;
        for (const auto &l : links)
            out << QString::fromLatin1(kinds[l.kind]) + ':' + l.address;
        return out.join('\n');
    }

private slots:
    void initTestCase()
    {
        // Every test talks to this server, so a start failure ends the run with the server's own
        // error text.
        QVERIFY2(server.start(), qPrintable(server.error()));
        // Writes the settings file the search reads its addresses from;
        // notConfiguredFetchesNothing deletes it and calls this again.
        server.writeOnlineIni();
        // Installed once for the whole run; secondSearchDuringACrawlIsRefused swaps it and puts
        // this one back.
        set_Search_Lrc_List_Sink([this](const QString &link) { sunk << link; });
    }
    void init()
    {
        // Drops the recorded requests and any switches a test set, so no test inherits another's
        // server behaviour.
        server.reset();
        sunk.clear();
    }

    void toUrlString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // Letters are percent-encoded too; "ab" becomes "%61%62".
        QTest::newRow("letters too") << "ab" << "%61%62";
        // Each byte is written as two uppercase hex digits, with no leading zero dropped.
        QTest::newRow("line feed, two digits") << "\n" << "%0A";
        QTest::newRow("blank") << " " << "%20";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("request characters") << "#&%?/" << "%23%26%25%3F%2F";
        // The text goes out as its UTF-8 bytes, so this character takes three escapes.
        QTest::newRow("Chinese as UTF-8") << "晴" << "%E6%99%B4";
    }
    void toUrlString()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(to_UrlString(text), encoded);
    }

    void inStrAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QList<int>>("positions");
        // Positions count from 1 and a match at position 1 is never reported: "aXaXa" matches at
        // 1, 3 and 5, but only 3 and 5 come back.
        QTest::newRow("first character never counted") << "aXaXa" << "a" << QList<int>{3, 5};
        // Matches may overlap: "aa" sits in "aaaa" at 1, 2 and 3, and dropping 1 leaves 2 and 3.
        QTest::newRow("overlapping") << "aaaa" << "aa" << QList<int>{2, 3};
        // The search is case-sensitive, and the uppercase match at position 1 is skipped, which
        // leaves only 11.
        QTest::newRow("case matters") << "HREF href HREF" << "HREF" << QList<int>{11};
        QTest::newRow("empty text") << "" << "a" << QList<int>{};
        QTest::newRow("empty find") << "abc" << "" << QList<int>{};
    }
    void inStrAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QList<int>, positions);
        // Seeded with a stray value so the comparison proves the list is replaced rather than
        // appended to.
        QList<int> found{99};
        // The return value is the number of positions written.
        QCOMPARE(inStr_All(text, find, &found), positions.size());
        QCOMPARE(found, positions);
    }

    void linkRules_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("collectPages");
        QTest::addColumn<QString>("links");
        // A search page whose links are resolved against its host; lib below sits in a folder.
        const QString page = "http://s.test/m?word=x";
        const QString lib = "http://s.test/dir/page.html";
        // A link on site 1's host with the lrc.asp path is marked S1.
        QTest::newRow("site 1, double quotes") << "<a href=\"http://one.test/asp/lrc.asp?id=1\">" << page << true
                                               << "S1:http://one.test/asp/lrc.asp?id=1";
        QTest::newRow("letters compared without case, text kept")
            << "<A HREF='HTTP://ONE.TEST/ASP/LRC.asp?Id=1'><a href=\"http://TWO.test/lrcdown/Ab/X.Lrc\">" << page << true
            << "S1:HTTP://ONE.TEST/ASP/LRC.asp?Id=1\nS2:http://TWO.test/lrcdown/Ab/X.Lrc";
        // Site 2 only counts a link ending in .lrc; this one stays an ordinary link.
        QTest::newRow("site 2 wants .lrc") << "<a href=\"http://two.test/LrcDown/a.txt\">" << page << true
                                           << "O:http://two.test/LrcDown/a.txt";
        // The host must match exactly; a host that merely starts with site 1's name is foreign.
        QTest::newRow("foreign host") << "<a href=\"http://evil.test/asp/lrc.asp?id=1\"><a href=\"http://one.test.evil/asp/lrc.asp\">"
                                      << page << true << "O:http://evil.test/asp/lrc.asp?id=1\nO:http://one.test.evil/asp/lrc.asp";
        // Links with "#" or "+", and mailto links in any case, are dropped outright rather than
        // kept as ordinary links.
        QTest::newRow("anchor, plus, mailto dropped")
            << "<a href=\"http://one.test/asp/lrc.asp?id=1#x\"><a href=\"http://one.test/asp/lrc.asp?a+b\"><a href=\"MailTo:x@y\">"
            << page << true << "";
        // Blanks around "=" are not accepted, so no link is read.
        QTest::newRow("blank, =, blank, quoted link") << "<a href = \"http://one.test/asp/lrc.asp\">" << page << true << "";
        // Consistent with inStr_All skipping position 1, an href at the very first character is
        // not found.
        QTest::newRow("HREF at the first character") << "HREF=\"http://one.test/asp/lrc.asp\">" << page << true << "";
        QTest::newRow("unquoted link ends at >") << " href=http://one.test/asp/lrc.asp?id=6>x" << page << true
                                                 << "S1:http://one.test/asp/lrc.asp?id=6";
        // The prefix plus 298 digits runs past 300 characters before the closing quote, so the
        // link is dropped.
        QTest::newRow("no terminator in 300 characters")
            << "<a href=\"http://one.test/asp/lrc.asp?id=" + QString(298, '9') + "\">" << page << true << "";
        // A link carrying CR or LF is dropped entirely, so nothing after it can pass as request
        // text.
        QTest::newRow("control characters") << "<a href=\"http://one.test/asp/lrc.asp?id=1\r\nX:y\">" << page << true << "";
        QTest::newRow("leading / stays in the page's folder") << "<a href=\"/x.html\">" << lib << true
                                                              << "O:http://s.test/dir/x.html";
        QTest::newRow("relative link keeps its case") << "<a href='Sub/Page.HTML'>" << lib << true
                                                      << "O:http://s.test/dir/Sub/Page.HTML";
        // Backslashes in the page address are turned into slashes before links are resolved.
        QTest::newRow("backslashes of the address") << "<a href='a.html'>" << "http:\\\\s.test" << true
                                                    << "O:http://s.test/a.html";
        // A page link needs path /m and a pn value of one or two digits, with the key matched in
        // any case; pn=100 and path /x stay ordinary links.
        QTest::newRow("result pages: one or two digits")
            << "<a href=\"/m?pn=10\"><a href=\"/m?word=y&PN=5\"><a href=\"/m?pn=100\"><a href=\"/x?pn=1\">" << page << true
            << "P:http://s.test/m?pn=10\nP:http://s.test/m?word=y&PN=5\nO:http://s.test/m?pn=100\nO:http://s.test/x?pn=1";
        // With collectPages false, the same link is kept but counted as ordinary.
        QTest::newRow("no result pages on further pages") << "<a href=\"/m?pn=10\">" << page << false
                                                           << "O:http://s.test/m?pn=10";
        // Text with ß before the link must not change which characters are taken as the link.
        QTest::newRow("ß before the link shifts nothing")
            << "<p>Straße ßß</p><a href=\"http://one.test/asp/lrc.asp?id=9\">" << page << true
            << "S1:http://one.test/asp/lrc.asp?id=9";
        // An empty quoted href still counts as a link and resolves to the page host's root.
        QTest::newRow("empty quotes still count") << "<a href=\"\">" << page << true << "O:http://s.test/";
    }
    void linkRules()
    {
        QFETCH(QString, page);
        QFETCH(QString, address);
        QFETCH(bool, collectPages);
        QFETCH(QString, links);
        // The order is search host, then site 1, then site 2.
        const lrc_crawl::Sites sites{"http://s.test", "http://one.test", "http://two.test"};
        QCOMPARE(describe(lrc_crawl::scan_Page(page, address, sites, collectPages)), links);
    }

    void crawlFollowsPagesAndKeepsOrder()
    {
        // Returns true once the first result page has been read.
        QVERIFY(lrc_Search_Start(QStringLiteral("晴天")));
        // Links keep their page order across both sites, and site 2 accepts an uppercase .LRC.
        const QStringList expected{s1("101"), server.url2("/LrcDown/a/qingtian.lrc"), s1("102"),
                                   server.url2("/LrcDown/c/third.LRC")};
        // The stored list and the sink get the same links in the same order.
        QCOMPARE(lrc_Link_List, expected);
        QCOMPARE(sunk, expected);
        // The first page twice (search, then crawl); pages 10 and 20 of the
        // three page links, never a lyric link and never the other host.
        const QString first = "/m?f=ms&rn=10&tn=baidump3lyric&ct=150994944&word=%E6%99%B4%E5%A4%A9%20&lm=-1";
        QCOMPARE(server.requested(), (QStringList{first, first, "/m?f=ms&word=qt&pn=10", "/m?f=ms&word=qt&pn=20"}));
    }

    void crawlShapes_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("links"); // "" = an empty entry
        QTest::addColumn<QStringList>("pages");  // pn values read after the first page
        QTest::newRow("no links at all") << "nolinks" << QStringList{} << QStringList{};
        QTest::newRow("last accepted link is a page link") << "lastpage" << QStringList{"200", "201"} << QStringList{"1"};
        QTest::newRow("one page link, then others") << "onepage" << QStringList{"301", ""} << QStringList{};
        // A page link that shows up again is not requested a second time.
        QTest::newRow("page links that repeat are read once") << "loop" << QStringList{"401", ""} << QStringList{"1"};
        // The last row, a bare "<a href", takes "</body" from the next line as an ordinary link.
        QTest::newRow("hostile rows") << "hostile" << QStringList{"1", "6", ""} << QStringList{};
        // A page served as UTF-8 is read as well as the GB2312 ones.
        QTest::newRow("UTF-8 page") << "utf8" << QStringList{"501"} << QStringList{};
    }
    void crawlShapes()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, links);
        QFETCH(QStringList, pages);
        QVERIFY(lrc_Search_Start(word));
        QStringList expected;
        for (const QString &id : links)
            expected << (id.isEmpty() ? QString() : s1(id));
        QCOMPARE(lrc_Link_List, expected);
        QStringList read;
        // Only page requests carry "&pn="; section keeps just the value after it, so this collects
        // the pn values in request order.
        for (const QString &p : server.requested("/m?"))
            if (p.contains("&pn="))
                read << p.section("&pn=", 1);
        QCOMPARE(read, pages);
    }

    void thousandsOfLinks()
    {
        QVERIFY(lrc_Search_Start("many"));
        // All 3000 links are kept; nothing caps the list below that.
        QCOMPARE(lrc_Link_List.size(), 3000);
        QCOMPARE(lrc_Link_List.last(), s1("2999"));
        QCOMPARE(sunk.size(), 3000);
    }

    void noFirstPageKeepsTheLists()
    {
        QVERIFY(lrc_Search_Start("onepage"));
        // The result of a good search; every failed start below must leave it as it is.
        const QStringList before = lrc_Link_List;
        QVERIFY(!lrc_Search_Start("empty"));
        QVERIFY(!lrc_Search_Start("huge")); // over the page cap
        // A 500 answer with an empty body gives no first page.
        server.set("/m", {{"status", "500"}, {"body", ""}});
        QVERIFY(!lrc_Search_Start("onepage"));
        QCOMPARE(lrc_Link_List, before);
    }

    void errorPageWithLinksIsStillAPage()
    {
        // A page that comes back with status 404 but holds links is still read for those links.
        server.set("/m", {{"status", "404"}});
        QVERIFY(lrc_Search_Start("onepage"));
        QCOMPARE(lrc_Link_List, (QStringList{s1("301"), ""}));
    }

    void searchWordsCannotChangeTheRequest()
    {
        QVERIFY(lrc_Search_Start("a#b&pn=1 %"));
        const QStringList paths = server.requested("/m?");
        QVERIFY(!paths.isEmpty());
        // Letters travel as themselves (the same address); everything else stays encoded.
        QVERIFY2(paths.first().endsWith("&word=a%23b%26pn%3D1%20%25%20&lm=-1"), qPrintable(paths.first()));
    }

    void secondSearchDuringACrawlIsRefused()
    {
        QList<bool> inner;
        // Each reported link tries to start a new search from inside the running crawl; every
        // attempt must be refused.
        set_Search_Lrc_List_Sink([&inner](const QString &) { inner << lrc_Search_Start("nolinks"); });
        QVERIFY(lrc_Search_Start("晴天"));
        // Puts back the recording sink so later tests collect links again.
        set_Search_Lrc_List_Sink([this](const QString &link) { sunk << link; });
        // Four links reported means four refused attempts.
        QCOMPARE(inner, QList<bool>(4, false));
        QCOMPARE(lrc_Link_List.size(), 4);
    }

    void notConfiguredFetchesNothing()
    {
        const QString ini = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/dqPlayer.ini";
        // The removal must succeed, which shows the settings file existed beforehand.
        QVERIFY(QFile::remove(ini));
        const bool result = lrc_Search_Start("晴天");
        // Rewritten before the checks, so a failing check cannot leave later tests without
        // settings.
        server.writeOnlineIni();
        QVERIFY(!result);
        QVERIFY(server.requested().isEmpty());
    }

    void onlineSetting()
    {
        server.writeOnlineIni("offline");
        // check_Online follows the setting written to the file, in both directions.
        QVERIFY(!check_Online());
        server.writeOnlineIni("online");
        QVERIFY(check_Online());
    }

    void downFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Switches>("switches");
        QTest::addColumn<bool>("ok");
        QTest::newRow("lyric site 1") << "/asp/lrc.asp?id=7" << Switches{} << true;
        QTest::newRow("lyric site 2") << "/LrcDown/a/b.lrc" << Switches{} << true;
        QTest::newRow("chunked") << "/LrcDown/c.lrc" << Switches{{"chunked", "1"}} << true;
        QTest::newRow("slow but steady") << "/LrcDown/slow.lrc" << Switches{{"drip", "100"}, {"chunk", "20"}} << true;
        QTest::newRow("404 page") << "/LrcDown/none.lrc" << Switches{{"status", "404"}} << false;
        QTest::newRow("empty body") << "/LrcDown/empty.lrc" << Switches{{"body", ""}} << false;
        QTest::newRow("over the lyrics cap") << "/songs/big.lrc" << Switches{{"size", "1100000"}} << false;
        QTest::newRow("truncated") << "/LrcDown/t.lrc" << Switches{{"truncate", "20"}} << false;
        QTest::newRow("stalls") << "/LrcDown/s.lrc" << Switches{{"stall", "4000"}, {"stallafter", "5"}} << false;
        QTest::newRow("redirect loop") << "/loop?n=0" << Switches{} << false;
    }
    void downFile()
    {
        QFETCH(QString, path);
        QFETCH(Switches, switches);
        QFETCH(bool, ok);
        // Switches are keyed by the path alone; QUrl drops the query, so "/asp/lrc.asp?id=7" would
        // be set as "/asp/lrc.asp".
        if (!switches.isEmpty())
            server.set(QUrl(path).path(), switches);
        // Shortens timeouts for rows that runsIntoATimeout picks out, so the stall row fails
        // quickly.
        const ShortTimeouts shortTimeouts(runsIntoATimeout(path, switches));
        QTemporaryDir folder;
        const QString target = folder.filePath("歌手 - 晴天.LRC");
        // A known old file at the target, so a failed download can be shown to leave it byte for
        // byte.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("[00:01.00]old\r\n");
        old.close();
        QCOMPARE(down_File(server.url(path), target), ok);
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // charset::decode reads the saved bytes, which may be GB2312, before the text is searched.
        const QString text = charset::decode(f.readAll());
        if (ok)
            QVERIFY2(text.contains("[00:01.00]第一行"), qPrintable(text));
        else
            QCOMPARE(text, QStringLiteral("[00:01.00]old\r\n"));
        // Exactly one file remains, so neither success nor failure leaves a temporary file behind.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void downFileUnreachable()
    {
        // Listening on port 0 takes a free local port; closing it leaves nothing listening there,
        // so the connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int port = probe.serverPort();
        probe.close();
        QTemporaryDir folder;
        QVERIFY(!down_File(QStringLiteral("http://127.0.0.1:%1/x.lrc").arg(port), folder.filePath("x.LRC")));
        // A failed connection creates no file at the target.
        QVERIFY(!QFile::exists(folder.filePath("x.LRC")));
    }
};

QTEST_MAIN(tst_lrc_search)
#include "tst_lrc_search.moc"
