// The news panel against the fixture server: real descriptions fetched over
// HTTP into the temp folder, the panel a real window. Message boxes and the
// links handed to the desktop are answered through their hooks.
#include "controls/dqButton.h"
#include "core/fileShell.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "fixture_server.h"
#include "fullDisk.h"
#include "online/welcomeForm.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "playback/Main.h"
#include "support/testFiles.h"
#include "support/stateWait.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Expected box texts, compared character for character with what the panel shows.
const QString transferError = u"远程数据传输错误！"_s;
const QString dataError = u"远程数据错误！"_s;
const QString refusal = u"您当前的程序与资讯要求匹配版本低，在此版本上以无法提供正确数据加载，请您更新您的程序后在此启用！"_s;
const QString retryText = u"数据错误，无法加载，请点击重试获取！"_s;
// The server path of the news description. Overrides apply to it, otherwise the server answers
// from news.ini, and removing news.ini makes it answer 404.
const QString newsPath = u"/source/mini/dqPlayerWelcome.php"_s;

// section/key -> value; an empty value of QString() removes the key.
using Keys = QList<QPair<QString, QString>>;

} // namespace

// Drives the news panel, one shared window instance, through Start. init closes the panel and
// hides the news link so each test sees only what its own Start shows.
class tst_welcome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void failures_data();
    void failures();
    void versionGate_data();
    void versionGate();
    void advertisements_data();
    void advertisements();
    void listRows();
    void longTitleLeavesCloseFree();
    void designedLabelsAndLayoutFromThem();
    void reloadShowsOnlyItsOwnItems();
    void retryAfterListFailure();
    void listCounts_data();
    void listCounts();
    void tickerAlternatesShortAdvertisements();
    void tickerScrollsALongOne();
    void links_data();
    void links();
    void autoShowStoresTheOpposite();
    void closeDuringDownloadShowsNothing();
    void secondStartIsRefused();

private:
    void writeNews(const Keys &changes = {});
    // forms::get returns the same instance every time, so state such as the ad timer carries over
    // between tests unless init closes the panel.
    welcomeForm *panel() { return forms::get<welcomeForm>(); }
    // The news link in the main window is shown when the panel failed or was closed, and hidden
    // while the panel is showing.
    bool newsLinkShown() { return !forms::get<Main>()->welcome->isHidden(); }
    QStringList boxTexts() const;

    FixtureServer m_server;
    QTemporaryDir m_root;
    QList<msgbox::Request> m_boxes;
    // Every URL handed to the launcher; the hook reports each launch as successful.
    QList<QUrl> m_opened;
};

// The settings hold only the news address and online mode. error_Title and noNetwork_Error are
// replaced by tokens the rows compare against.
void tst_welcome::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY2(m_server.start(m_root.path()), qPrintable(m_server.error()));
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    writeAll(dir + u"/dqPlayer.ini"_s, u"[online]\nnews=%1\n[network]\nassume=online\n"_s.arg(m_server.base()).toUtf8());
    program_Vesion = u"1.0.0"_s;
    error_Title = u"ERR"_s;
    noNetwork_Error = u"NO-NETWORK"_s;
    // Every box is answered Ok.
    msgbox::setAnswerer([this](const msgbox::Request &r) {
        m_boxes << r;
        return int(msgbox::Ok);
    });
    shell::setLauncher([this](const shell::Launch &l) {
        m_opened << l.url;
        return true;
    });
}

void tst_welcome::init()
{
    m_server.reset();
    m_boxes.clear();
    m_opened.clear();
    writeNews();
    // Closes the panel that an earlier test may have left open, then hides the news link again.
    panel()->close_Click();
    forms::get<Main>()->welcome->hide();
}

QStringList tst_welcome::boxTexts() const
{
    QStringList texts;
    for (const auto &b : m_boxes)
        texts << b.text;
    return texts;
}

// Builds the default description, which passes every check, and applies the changes in order. A
// missing section is appended. A changed key is removed and re-added at the end of its section, or
// left out if its value is null. The text is written with CRLF as UTF-8.
void tst_welcome::writeNews(const Keys &changes)
{
    QList<QPair<QString, QList<QPair<QString, QString>>>> sections = {
        {u"check"_s, {{u"vesion"_s, u"1.0.0"_s}, {u"update"_s, u"1"_s}}},
        {u"config"_s,
         {{u"title"_s, u"<b>晴川</b>"_s},
          {u"provider"_s, u"Provider"_s},
          {u"providerLink"_s, u"https://provider.example/"_s},
          {u"buttonStr0"_s, u"Tab0"_s},
          {u"buttonStr1"_s, u"Tab1"_s},
          {u"buttonStr2"_s, u"Tab2"_s}}},
        {u"Advertising"_s,
         {{u"AdvertisingNumbers"_s, u"2"_s},
          {u"index_0_Str"_s, u"ad one"_s},
          {u"index_0_Link"_s, u"https://ads.example/1"_s},
          {u"index_1_Str"_s, u"ad two"_s},
          {u"index_1_Link"_s, u"https://ads.example/2"_s}}},
        {u"databases"_s,
         {{u"databases_0_Ubound"_s, u"3"_s},
          {u"databases_0_0_Str"_s, u"first"_s},
          {u"databases_0_0_Link"_s, u"https://news.example/0"_s},
          {u"databases_0_1_Str"_s, u"<i>second</i>"_s},
          {u"databases_0_1_Link"_s, u"https://news.example/1"_s},
          {u"databases_0_2_Str"_s, u"third"_s},
          {u"databases_0_2_Link"_s, u"https://news.example/2"_s},
          {u"databases_1_Ubound"_s, u"0"_s},
          {u"databases_2_Ubound"_s, u"1"_s},
          {u"databases_2_0_Str"_s, u"other"_s},
          {u"databases_2_0_Link"_s, u"mailto:news@example.org"_s}}},
    };
    for (const auto &[path, value] : changes) {
        // A path "databases/databases_0_Ubound" splits into section "databases" and key
        // "databases_0_Ubound"; everything after the first slash is the key.
        const QString section = path.section(u'/', 0, 0);
        const QString key = path.section(u'/', 1);
        auto it = std::find_if(sections.begin(), sections.end(), [&](const auto &s) { return s.first == section; });
        if (it == sections.end())
            it = sections.insert(sections.end(), {section, {}});
        auto &keys = it->second;
        auto k = std::find_if(keys.begin(), keys.end(), [&](const auto &p) { return p.first == key; });
        if (k != keys.end())
            keys.erase(k);
        if (!value.isNull())
            keys.append({key, value});
    }
    QString text;
    for (const auto &[section, keys] : sections) {
        text += u'[' + section + u"]\r\n"_s;
        for (const auto &[key, value] : keys)
            text += key + u'=' + value + u"\r\n"_s;
    }
    writeAll(m_root.path() + u"/news.ini"_s, text.toUtf8());
}

// Each row should end with one critical box and the panel hidden. fetches tells whether the
// description was requested before the failure.
void tst_welcome::failures_data()
{
    QTest::addColumn<Keys>("changes");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("fetches");
    QTest::newRow("offline") << Keys{} << "offline" << u"NO-NETWORK"_s << false;
    QTest::newRow("no news server") << Keys{} << "no server" << transferError << false;
    QTest::newRow("description 404") << Keys{} << "404" << transferError << true;
    QTest::newRow("description is HTML") << Keys{} << "html" << dataError << true;
    QTest::newRow("description over its cap") << Keys{} << "huge" << transferError << true;
    QTest::newRow("read-only temp folder") << Keys{} << "read-only" << transferError << false;
    // Each of these keys, when removed, is reported as a data error.
    for (const QString &key : {u"check/vesion"_s, u"check/update"_s, u"config/title"_s, u"config/provider"_s,
                              u"config/providerLink"_s, u"config/buttonStr0"_s, u"config/buttonStr1"_s,
                              u"config/buttonStr2"_s, u"Advertising/AdvertisingNumbers"_s})
        QTest::newRow(qPrintable(u"missing "_s + key)) << Keys{{key, QString()}} << "" << dataError << true;
    QTest::newRow("advertisements x") << Keys{{u"Advertising/AdvertisingNumbers"_s, u"x"_s}} << "" << dataError << true;
    // The advertisement count must be a whole number; "2.5" is refused, not rounded.
    QTest::newRow("advertisements 2.5") << Keys{{u"Advertising/AdvertisingNumbers"_s, u"2.5"_s}} << "" << dataError
                                        << true;
    QTest::newRow("frame colour not a number") << Keys{{u"config/databaseFrame_BackColor"_s, u"green"_s}} << ""
                                               << dataError << true;
    // 16777216 is one more than 0xFFFFFF, the largest colour value.
    QTest::newRow("frame colour out of range") << Keys{{u"config/databaseFrame_BackColor"_s, u"16777216"_s}} << ""
                                               << dataError << true;
    // Newer content with update set to 1, 01 or 1.0 gives the refusal; versionGate shows other
    // update values only warning.
    for (const QString &update : {u"1"_s, u"01"_s, u"1.0"_s})
        QTest::newRow(qPrintable(u"newer content, update "_s + update))
            << Keys{{u"check/vesion"_s, u"1.0.1"_s}, {u"check/update"_s, update}} << "" << refusal << true;
}

// Saves the settings file first, because some setups rewrite it.
void tst_welcome::failures()
{
    QFETCH(Keys, changes);
    QFETCH(QString, setup);
    QFETCH(QString, box);
    QFETCH(bool, fetches);
    writeNews(changes);
    const QString ini = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u"/dqPlayer.ini"_s;
    const QByteArray settings = readAll(ini);
    QString mounted;
    if (setup == u"offline")
        writeAll(ini, u"[online]\nnews=%1\n[network]\nassume=offline\n"_s.arg(m_server.base()).toUtf8());
    else if (setup == u"no server")
        writeAll(ini, "[network]\nassume=online\n");
    else if (setup == u"404")
        QFile::remove(m_root.path() + u"/news.ini"_s);
    else if (setup == u"html")
        m_server.set(newsPath, {{u"body"_s, u"<html><body>down</body></html>"_s}, {u"type"_s, u"text/html"_s}});
    else if (setup == u"huge")
        m_server.set(newsPath, {{u"huge"_s, u"5000000"_s}});
    else if (setup == u"read-only") {
        // The panel downloads into this private temp folder. Mounting it read-only makes the write
        // fail before any request is sent.
        mounted = shell::privateTempFolder();
        if (!fullDisk::privateMounts())
            QSKIP("a read-only temp folder needs a private mount namespace");
        QVERIFY(::mount("tmpfs", QFile::encodeName(mounted).constData(), "tmpfs", MS_RDONLY, "mode=0700") == 0);
    }

    panel()->Start(false);

    // Undoes the mount and the settings before the compares, since a failing compare returns at
    // once.
    if (!mounted.isEmpty())
        fullDisk::unmount(mounted);
    writeAll(ini, settings);
    QCOMPARE(boxTexts(), QStringList{box});
    QCOMPARE(m_boxes[0].style, int(msgbox::Critical));
    QCOMPARE(m_boxes[0].title, u"ERR"_s);
    QVERIFY(panel()->isHidden());
    QVERIFY(newsLinkShown());
    // A failed start leaves no downloaded description in the temp folder.
    QVERIFY(!QFile::exists(panel()->iniPath()));
    QCOMPARE(!m_server.requested(newsPath).isEmpty(), fetches);
}

// Content that is the own version or older shows no box. Newer content whose update flag is not 1
// gives an information box, and the panel still opens.
void tst_welcome::versionGate_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("update");
    QTest::addColumn<bool>("warns");
    QTest::newRow("own version, update 1") << "1.0.0" << "1" << false;
    QTest::newRow("older content") << "0.9.9" << "1" << false;
    QTest::newRow("newer, update 0") << "1.0.1" << "0" << true;
    QTest::newRow("newer, update 2") << "1.0.1" << "2" << true;
    QTest::newRow("newer, update abc") << "1.0.1" << "abc" << true;
    QTest::newRow("newer, update 1x") << "1.0.1" << "1x" << true;
}

void tst_welcome::versionGate()
{
    QFETCH(QString, version);
    QFETCH(QString, update);
    QFETCH(bool, warns);
    writeNews({{u"check/vesion"_s, version}, {u"check/update"_s, update}});
    panel()->Start(false);
    QCOMPARE(m_boxes.size(), warns ? 1 : 0);
    if (warns) {
        QCOMPARE(m_boxes[0].title, u"友情提示"_s);
        QCOMPARE(m_boxes[0].style, int(msgbox::Information));
    }
    QVERIFY(panel()->isVisible());
    QVERIFY(!newsLinkShown());
}

// entries is the size of the ad list. Two ads give five entries, and a count of a million is
// capped at 101. Both end with an empty entry. Without ads the built-in caption stays and has no
// link.
void tst_welcome::advertisements_data()
{
    QTest::addColumn<Keys>("changes");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("link");
    const QString builtIn = welcomeForm::builtInAdvertising();
    QTest::newRow("none, keys present") << Keys{{u"Advertising/AdvertisingNumbers"_s, u"0"_s}} << 0 << builtIn << "";
    QTest::newRow("one without keys")
        << Keys{{u"Advertising/AdvertisingNumbers"_s, u"1"_s}, {u"Advertising/index_0_Str"_s, QString()},
                {u"Advertising/index_0_Link"_s, QString()}}
        << 0 << builtIn << "";
    QTest::newRow("negative count") << Keys{{u"Advertising/AdvertisingNumbers"_s, u"-3"_s}} << 0 << builtIn << "";
    QTest::newRow("two") << Keys{} << 5 << "ad one" << "https://ads.example/1";
    QTest::newRow("a million, capped") << Keys{{u"Advertising/AdvertisingNumbers"_s, u"1000000"_s}} << 101 << "ad one"
                                       << "https://ads.example/1";
}

void tst_welcome::advertisements()
{
    QFETCH(Keys, changes);
    QFETCH(int, entries);
    QFETCH(QString, caption);
    QFETCH(QString, link);
    writeNews(changes);
    panel()->Start(false);
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(panel()->adList().size(), entries);
    if (entries)
        QCOMPARE(panel()->adList().last(), QString());
    QCOMPARE(panel()->Advertising->caption(), caption);
    QCOMPARE(welcomeForm::linkOf(panel()->Advertising), link);
    // The ad timer runs in every case, also when the built-in caption is used.
    QVERIFY(panel()->Timer1->isActive());
}

// A news title of 999 characters ends before the close button, which stays
// clickable; the whole title is the tooltip.
void tst_welcome::longTitleLeavesCloseFree()
{
    // 999 characters, each much wider than the title can show.
    const QString longTitle(999, u'讯');
    writeNews({{u"config/title"_s, longTitle}});
    panel()->Start(false);
    QVERIFY(m_boxes.isEmpty());
    welcomeForm *p = panel();
    QVERIFY(p->isVisible());
    // The title's right edge stays left of the close button.
    QVERIFY(p->title->geometry().right() < p->close->x());
    // The shown caption is cut and ends in an ellipsis (U+2026).
    QVERIFY(p->title->caption().endsWith(QChar(0x2026)));
    QVERIFY(p->title->toolTip().contains(longTitle));
    QVERIFY(p->title->width() >= p->title->fontMetrics().horizontalAdvance(p->title->caption()));
    // The point at the centre of close hits close itself, not the title above it.
    QCOMPARE(p->childAt(p->close->geometry().center()), p->close);
}

void tst_welcome::listRows()
{
    panel()->Start(false);
    QVERIFY(m_boxes.isEmpty());
    welcomeForm *p = panel();
    QVERIFY(p->isVisible());
    // After Start only the first frame is shown, and the retry label is hidden.
    QVERIFY(p->FrameDate[0]->isVisible() && p->FrameDate[1]->isHidden() && p->FrameDate[2]->isHidden());
    QVERIFY(p->loadStr->isHidden());
    const auto &rows = p->databases[0];
    QCOMPARE(int(rows.size()), 3);
    const double h = twips::height(rows[0]);
    QVERIFY(h > 0);
    // Row i starts at 100·(i+1) + i·h: row 2 of height h starts at 300 + 2h.
    QCOMPARE(welcomeForm::rowTop(rows[0]), 100.0);
    QCOMPARE(welcomeForm::rowTop(rows[1]), 200.0 + h);
    QCOMPARE(welcomeForm::rowTop(rows[2]), 300.0 + 2 * h);
    QCOMPARE(twips::left(rows[1]), 0.0);
    // Outside text stays plain, also in the title and the tooltips.
    QCOMPARE(rows[1]->textFormat(), Qt::PlainText);
    QCOMPARE(rows[1]->caption(), u"<i>second</i>"_s);
    // The tooltip carries the markup escaped.
    QVERIFY(rows[1]->toolTip().contains(u"&lt;i&gt;second&lt;/i&gt;"_s));
    QCOMPARE(p->title->caption(), u"<b>晴川</b>"_s);
    QCOMPARE(p->title->textFormat(), Qt::PlainText);
    // The defaults for list rows when the description sets neither font nor colour.
    QCOMPARE(rows[0]->font().family(), u"Arial"_s);
    QCOMPARE(rows[0]->palette().color(QPalette::WindowText), QColor(0x80, 0xFF, 0x80));
    // Frame 1 had no items: its designed label stands as designed.
    QCOMPARE(int(p->databases[1].size()), 1);
    QCOMPARE(p->databases[1][0]->caption(), u"Label1"_s);
    QCOMPARE(p->tabButton[2]->Caption(), u"Tab2"_s);

    // A tab click shows its frame and hides the others.
    p->tabButton_Click(2);
    QVERIFY(p->FrameDate[2]->isVisible() && p->FrameDate[0]->isHidden());

    // Row 0 of frame 2 holds a mailto link, which goes to the launcher unchanged.
    p->databases_Click(2, 0);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(u"mailto:news@example.org"_s)});
}

void tst_welcome::designedLabelsAndLayoutFromThem()
{
    // Frame 0 gets no items and frame 1 two items without links; frame colour 255.
    writeNews({{u"databases/databases_0_Ubound"_s, u"0"_s},
               {u"databases/databases_1_Ubound"_s, u"2"_s},
               {u"databases/databases_1_0_Str"_s, u"a"_s},
               {u"databases/databases_1_1_Str"_s, u"b"_s},
               {u"config/databaseFrame_BackColor"_s, u"255"_s}});
    panel()->Start(false);
    welcomeForm *p = panel();
    // A frame without items keeps its designed label, caption and position.
    QCOMPARE(p->databases[0][0]->caption(), u"文字显示1"_s);
    QCOMPARE(twips::top(p->databases[0][0]), 360.0);
    const double designHeight = twips::height(p->databases[0][0]);
    // Rows are laid out from the designed label: row i starts at 360·(i+1) + i·designHeight, so
    // row 1 starts at 720 + designHeight.
    QCOMPARE(welcomeForm::rowTop(p->databases[1][0]), 360.0);
    QCOMPARE(welcomeForm::rowTop(p->databases[1][1]), 2 * 360.0 + designHeight);
    QCOMPARE(p->databases[1][1]->caption(), u"b"_s);
    // The frames take the given colour; the list text keeps its default.
    QCOMPARE(p->FrameDate[1]->grab().toImage().pixelColor(2, 2), QColor(0xFF, 0, 0));
    QCOMPARE(p->databases[1][1]->palette().color(QPalette::WindowText), QColor(0x80, 0xFF, 0x80));
}

void tst_welcome::reloadShowsOnlyItsOwnItems()
{
    panel()->Start(false);
    QCOMPARE(int(panel()->databases[0].size()), 3);
    // Closes before the second Start, as a user reopening the panel would.
    panel()->close_Click();
    // One item whose link key is removed.
    writeNews({{u"databases/databases_0_Ubound"_s, u"1"_s}, {u"databases/databases_0_0_Link"_s, QString()}});
    panel()->Start(false);
    const auto &rows = panel()->databases[0];
    QCOMPARE(int(rows.size()), 1);
    QCOMPARE(rows[0]->caption(), u"first"_s);
    // An item without a link key has an empty link.
    QCOMPARE(welcomeForm::linkOf(rows[0]), QString());
    // The old row labels leave the frame later, not at once, so the count is polled for up to
    // stateWait.
    QTRY_COMPARE_WITH_TIMEOUT(panel()->FrameDate[0]->findChildren<Label *>().size(), 1, stateWait);
    panel()->databases_Click(0, 0);
    // Index 1 no longer exists after the reload; clicking it opens nothing.
    panel()->databases_Click(0, 1);
    QVERIFY(m_opened.isEmpty());
}

// Removing a list count makes only the list stage fail: no box, the panel stays open and offers a
// retry, and tabs and frames stay hidden.
void tst_welcome::retryAfterListFailure()
{
    writeNews({{u"databases/databases_2_Ubound"_s, QString()}});
    panel()->Start(false);
    welcomeForm *p = panel();
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(p->isVisible());
    QVERIFY(p->canRetry());
    QVERIFY(!p->loadStr->isHidden());
    QCOMPARE(p->loadStr->caption(), retryText);
    for (int i = 0; i < 3; ++i)
        QVERIFY(p->tabButton[i]->isHidden() && p->FrameDate[i]->isHidden());
    QCOMPARE(m_server.requested(newsPath).size(), 1);

    writeNews();
    // Clicking the retry label fetches the description again and, now that it is complete, leaves
    // the retry state.
    QTest::mouseClick(p->loadStr, Qt::LeftButton);
    QCOMPARE(m_server.requested(newsPath).size(), 2);
    QVERIFY(!p->canRetry());
    QVERIFY(p->loadStr->isHidden());
    QVERIFY(!p->tabButton[0]->isHidden());

    // Without the retry state the label does nothing.
    p->loadStr_Click();
    QCOMPARE(m_server.requested(newsPath).size(), 2);
}

// rows is the number of row labels in frame 0. A million is capped at 200, and a negative count
// keeps the single designed label.
void tst_welcome::listCounts_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("rows"); // -1: the list stage fails
    QTest::newRow("a million, capped") << "1000000" << 200;
    QTest::newRow("negative keeps the design") << "-4" << 1;
    QTest::newRow("not a number") << "x" << -1;
    QTest::newRow("fraction") << "2.5" << -1;
    QTest::newRow("list font size out of range") << "font 500" << -1;
    QTest::newRow("list colour not a number") << "colour red" << -1;
}

void tst_welcome::listCounts()
{
    QFETCH(QString, count);
    QFETCH(int, rows);
    // Two rows test other list settings instead of the count; a bad value in either also fails the
    // list stage.
    if (count == u"font 500")
        writeNews({{u"config/databaseStr_FontSize"_s, u"500"_s}});
    else if (count == u"colour red")
        writeNews({{u"config/databaseStr_Color"_s, u"red"_s}});
    else
        writeNews({{u"databases/databases_0_Ubound"_s, count}});
    panel()->Start(false);
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(panel()->canRetry(), rows < 0);
    if (rows >= 0) {
        QCOMPARE(int(panel()->databases[0].size()), rows);
        // Only the negative row is checked for the designed caption.
        if (rows == 1 && count.startsWith(u'-'))
            QCOMPARE(panel()->databases[0][0]->caption(), u"文字显示1"_s);
    }
}

void tst_welcome::tickerAlternatesShortAdvertisements()
{
    panel()->Start(false);
    welcomeForm *p = panel();
    // The timer is stopped so that the ticks below are the only ones.
    p->Timer1->stop();
    QStringList shown;
    for (int step = 0; step < 160; ++step) {
        p->Timer1_Timer();
        QVERIFY(!p->Advertising->caption().isEmpty());
        QCOMPARE(twips::left(p->Advertising), 0.0);
        shown << p->Advertising->caption();
    }
    // The first ad shows for ticks 0–48 (49 ticks), the second for 49–98, the first again for
    // 99–148 and the second from 149. That makes 49 + 50 = 99 ticks of "ad one" out of 160.
    QCOMPARE(shown[48], u"ad one"_s);
    QCOMPARE(shown[49], u"ad two"_s);
    QCOMPARE(shown[98], u"ad two"_s);
    QCOMPARE(shown[99], u"ad one"_s);
    QCOMPARE(shown[149], u"ad two"_s);
    QCOMPARE(shown.count(u"ad one"_s), 49 + 50);
    // The link follows the ad on show, the second one after the last tick.
    QCOMPARE(welcomeForm::linkOf(p->Advertising), u"https://ads.example/2"_s);
}

void tst_welcome::tickerScrollsALongOne()
{
    const QString longText = QString(u"长长的广告文字"_s).repeated(12);
    // One advertisement made wider than the ticker box.
    writeNews({{u"Advertising/AdvertisingNumbers"_s, u"1"_s}, {u"Advertising/index_0_Str"_s, longText}});
    panel()->Start(false);
    welcomeForm *p = panel();
    p->Timer1->stop();
    const double width = twips::width(p->Advertising);
    const double box = twips::width(p->AdvertisingBOX);
    QVERIFY2(width > box, "the test needs a text wider than the ticker");
    double previous = twips::left(p->Advertising);
    int steps = 0;
    // The text moves left on every tick until its left edge passes −(width + 100). The step limit
    // ends the loop if it never gets there.
    while (twips::left(p->Advertising) > -(width + 100)) {
        p->Timer1_Timer();
        QVERIFY(twips::left(p->Advertising) < previous);
        previous = twips::left(p->Advertising);
        QVERIFY(++steps < 10000);
    }
    p->Timer1_Timer(); // the pass is over: it re-enters from the right
    // On the next tick it re-enters at box + 100, within 15 twips, with the same text.
    QVERIFY(qAbs(twips::left(p->Advertising) - (box + 100)) <= 15);
    QCOMPARE(p->Advertising->caption(), longText);
    p->Timer1_Timer();
    QVERIFY(twips::left(p->Advertising) < box + 100);
    p->Advertising_Click();
    QCOMPARE(m_opened, QList<QUrl>{QUrl(u"https://ads.example/1"_s)});
}

// Only http, https and mailto with an address open. A mailto keeps only its address, whatever
// query it had. Files, paths, scripts, empty links and an http address without a host open
// nothing.
void tst_welcome::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened"); // empty: nothing opens
    QTest::newRow("http") << "http://example.org/a" << "http://example.org/a";
    QTest::newRow("https") << "https://example.org/a?b=c" << "https://example.org/a?b=c";
    QTest::newRow("mailto") << "mailto:someone@example.org" << "mailto:someone@example.org";
    QTest::newRow("mailto with an attachment") << "mailto:a@b.org?attach=/home/u/.ssh/id_rsa&subject=x"
                                               << "mailto:a@b.org";
    QTest::newRow("mailto with a body") << "mailto:a@b.org?body=hello" << "mailto:a@b.org";
    QTest::newRow("mailto without an address") << "mailto:?attach=/etc/passwd" << "";
    QTest::newRow("file") << "file:///etc/passwd" << "";
    QTest::newRow("path") << "/usr/bin/xterm" << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << "";
    QTest::newRow("desktop file") << "/usr/share/applications/x.desktop" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("no host") << "http:///x" << "";
}

void tst_welcome::links()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);
    // An empty link gives the provider "x" instead. The rows that open nothing expect no launch at
    // all, so "x" must open nothing too.
    writeNews({{u"config/providerLink"_s, link.isEmpty() ? u"x"_s : link},
               {u"Advertising/index_0_Link"_s, link},
               {u"databases/databases_0_0_Link"_s, link}});
    // The same link is placed in the provider, the first ad and the first list row, so each row
    // expects three opens or none.
    panel()->Start(false);
    welcomeForm *p = panel();
    p->provider_Click();
    p->Advertising_Click();
    // The first row of the list is clicked as the user clicks it.
    QVERIFY(QTest::qWaitForWindowExposed(p, stateWait));
    Label *first = p->databases[0][0];
    QVERIFY(first->isVisible());
    // Clicks just inside the label's top-left corner.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(2, 2));
    const int expected = opened.isEmpty() ? 0 : 3;
    QCOMPARE(m_opened.size(), expected);
    for (const QUrl &u : m_opened)
        QCOMPARE(u, QUrl(opened));
}

// The checkbox shows the opposite of the stored setting: a stored 1 leaves it unchecked, and
// checking it stores false.
void tst_welcome::autoShowStoresTheOpposite()
{
    save_AutoShowWelcome(u"1"_s);
    panel()->Start(false);
    QCheckBox *box = panel()->autoShow;
    QVERIFY(!box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(box->isChecked());
    QVERIFY(!get_AutoShowWelcome());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(get_AutoShowWelcome());

    // A stored 0 shows as checked after the panel is started again.
    save_AutoShowWelcome(u"0"_s);
    panel()->close_Click();
    panel()->Start(false);
    QVERIFY(box->isChecked());
    QVERIFY(!get_AutoShowWelcome());
}

void tst_welcome::closeDuringDownloadShowsNothing()
{
    // The server holds the description for 3000 ms.
    m_server.set(newsPath, {{u"stall"_s, u"3000"_s}});
    // Once the request has reached the server, the panel is closed.
    QTimer poll;
    // Checks every 50 ms and closes the panel once, as soon as the request has reached the server.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!m_server.requestedNow(newsPath).isEmpty()) {
            poll.stop();
            panel()->close_Click();
        }
    });
    poll.start(50);
    panel()->Start(false);
    // The poll timer has stopped, which shows the close actually happened during the download.
    QVERIFY(!poll.isActive());
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(panel()->isHidden());
    QVERIFY(newsLinkShown());
    QVERIFY(!panel()->Timer1->isActive());
    // The interrupted download leaves no description in the temp folder.
    QVERIFY(!QFile::exists(panel()->iniPath()));
}

void tst_welcome::secondStartIsRefused()
{
    m_server.set(newsPath, {{u"stall"_s, u"1500"_s}});
    bool inner = false;
    QTimer poll;
    // Once the first request is in flight, a second Start is made from inside the event loop.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!m_server.requestedNow(newsPath).isEmpty()) {
            poll.stop();
            inner = true;
            panel()->Start(false);
        }
    });
    poll.start(50);
    panel()->Start(false);
    QVERIFY(inner);
    // The nested Start did not fetch again; only the outer one reached the server.
    QCOMPARE(m_server.requested(newsPath).size(), 1);
    QVERIFY(panel()->isVisible());
    // The outer Start completed and the panel is no longer starting.
    QVERIFY(!panel()->isStarting());
}

QTEST_MAIN(tst_welcome)
#include "tst_welcome.moc"
