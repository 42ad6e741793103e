// The long texts: the help and shortcut pages of the settings dialog and the
// about box's two texts, in four languages. Their shape is fixed (lines,
// CR LF, rules, sections, headings); their wording is ours. Also: the
// installed fonts can draw every character of every text the program shows.
#include "appearance/Language_Set.h"
#include "appearance/language_Set_Table.h"
#include "appearance/language_Set_Windows.h"

#include <QDirIterator>
#include <QFile>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Checks the long texts in the four language codes 0 to 3, which index languages for failure
// messages: the settings dialog's help and shortcut pages from Language_Set and the about box
// texts from textTable. Each test fetches a text, splits it on CR LF and checks its size within a
// tolerance, its line skeleton and its headings against fixed expectations or against the Chinese
// page. The Chinese shortcut page is rebuilt from a key table and compared exactly, and the other
// languages must then match its skeleton line for line. A last test reads every resource under
// :/texts and checks that one of two fonts can draw each character.
const char *const languages[4] = {"zh", "en", "fr", "ja"};

// Names of the other system and its machinery that no text of ours may use,
// in the languages the texts are written in.
const char *const foreign[] = {"Windows", "registry", "Registre", "注册表", "レジストリ", "safe mode",
                               "mode sans échec", "安全模式", "セーフモード", "an installer", "installateur",
                               "programme d'installation", "安装程序", "インストーラ"};

// Returns the first entry of foreign, in array order, that occurs as a case-sensitive substring of
// text, or an empty string when none does. The word found also serves as the failure message, so
// an empty result means the text passed.
QString namesForeign(const QString &text)
{
    for (const char *word : foreign)
        if (text.contains(QString::fromUtf8(word)))
            return QString::fromUtf8(word);
    return {};
}

// Splits on CR LF only, so a lone CR or LF stays inside a line. A text ending in CR LF yields one
// empty last element, which is dropped: "a\r\nb\r\n" gives {"a", "b"}. Only that one element is
// removed, so a text ending in a blank line keeps it.
QStringList crlfLines(const QString &text)
{
    QStringList lines = text.split(QLatin1String("\r\n"));
    // An empty text splits into {""}, which this turns into an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Tolerance relative to target: with target 893 and within 0.15 the band is 893 ± 133.95, so sizes
// 760 to 1026 pass. A target of 0 accepts only 0.
bool closeTo(qsizetype actual, qsizetype target, double within)
{
    return qAbs(double(actual) - double(target)) <= within * double(target);
}

} // namespace

class tst_long_texts : public QObject
{
    Q_OBJECT

private slots:
    void pages_endEveryLineWithCrLfAndNameNoForeignSystem()
    {
        for (int code = 0; code < 4; ++code)
            for (const QString &text : {Language_Set::helpPage(code), Language_Set::shortcutPage(code)}) {
                QVERIFY2(!text.isEmpty(), languages[code]);
                QVERIFY2(text.endsWith(QLatin1String("\r\n")), languages[code]);
                // Removing every CR LF pair and then finding any CR or LF still left catches a
                // lone CR, a lone LF or an LF CR pair.
                QString bare = text;
                bare.remove(QLatin1String("\r\n"));
                QVERIFY2(!bare.contains(u'\r') && !bare.contains(u'\n'), languages[code]);
                // namesForeign runs a second time only to supply the message.
                QVERIFY2(namesForeign(text).isEmpty(), qPrintable(namesForeign(text)));
            }
    }

    // Built here from the key table, independently of the resource file.
    void shortcutPage_chineseIsExact()
    {
        // A rule of 19 hyphens sits above and below each section title.
        const QString rule(19, u'-');
        const QList<QPair<QString, QList<QPair<QString, QString>>>> sections = {
            {"主面板",
             {{"ESC", "退出"}, {"F2", "播放"}, {"F3", "暂停"}, {"F4", "停止"}, {"F5", "上一曲"}, {"F6", "下一曲"},
              {"F7", "打开文件"}, {"F8", "显示播放列表"}, {"F11", "视频窗口"}, {"F12", "查看软件版权"},
              {"CTRL+S", "进入设置"}}},
            {"播放列表面板",
             {{"F8", "显示播放列表"}, {"F9", "打开文件目录"}, {"F10", "发送文件到指定地方"}, {"F11", "视频窗口"},
              {"DEL", "从列表中移除选中曲目"}, {"ENTER", "播放选中曲目"}, {"CTRL+S", "进入设置"}}},
            {"歌词制作面板",
             {{"F9", "插入时间标签"}, {"F10", "删除时间标签"}, {"CTRL+S", "保存歌词"}, {"SHIFT+S", "另存为歌词"},
              {"CTRL+O", "打开歌词同步文件"}}},
            {"播放器设置面板", {{"CTRL+S", "保存设置并退出"}}},
        };
        QString expected;
        for (int s = 0; s < sections.size(); ++s) {
            // Each section after the first is preceded by one blank line.
            if (s)
                expected += "\r\n";
            expected += rule + "\r\n" + sections[s].first + "\r\n" + rule + "\r\n";
            for (const auto &[key, action] : sections[s].second) {
                // A single-digit function key gets a leading space so it lines up with F10 to F12.
                // " F2" is padded to eight columns before the action. leftJustified never
                // truncates, so a longer key such as "SHIFT+S" keeps its full text.
                const QString k = QRegularExpression("^F\\d$").match(key).hasMatch() ? " " + key : key;
                expected += k.leftJustified(8, u' ') + action + "\r\n";
            }
        }
        // After a blank line comes a closing line, which is also CR LF terminated.
        expected += QStringLiteral("\r\n软件暂不支持自定义。\r\n");
        // Fixing the size of the built text guards the key table itself before the page is
        // compared against it.
        QCOMPARE(expected.size(), 577);
        QCOMPARE(Language_Set::shortcutPage(0), expected);
    }

    void shortcutPages_shareSectionsAndKeys_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("length");
        QTest::newRow("en") << 1 << 893;
        QTest::newRow("fr") << 2 << 1036;
        QTest::newRow("ja") << 3 << 687;
    }
    void shortcutPages_shareSectionsAndKeys()
    {
        QFETCH(int, code);
        QFETCH(int, length);
        const QString page = Language_Set::shortcutPage(code);
        QVERIFY2(closeTo(page.size(), length, 0.15), qPrintable(QString::number(page.size())));
        const QStringList lines = crlfLines(page), zh = crlfLines(Language_Set::shortcutPage(0));
        // The built Chinese page has 12 title and rule lines, 24 key lines, 3 blank separators and
        // 2 closing lines, 41 in all, so zh can be indexed up to 40 below.
        QCOMPARE(lines.size(), 41);
        // Same skeleton: rules, blank lines and text lines at the same places.
        const QString rule(19, u'-');
        for (int i = 0; i < 41; ++i) {
            QCOMPARE(lines[i] == rule, zh[i] == rule);
            QCOMPARE(lines[i].isEmpty(), zh[i].isEmpty());
        }
        // The same function keys, in the same order, and the same count of
        // modifier keys per line.
        const QRegularExpression fkey("(?<![A-Za-z0-9])F\\d{1,2}(?!\\d)");
        auto fkeys = [&](const QStringList &ls) {
            QStringList out;
            for (const QString &l : ls)
                for (auto it = fkey.globalMatch(l); it.hasNext();)
                    out << it.next().captured();
            return out;
        };
        QCOMPARE(fkeys(lines), fkeys(zh));
        // Key names may be written differently per language, but each line must hold as many "+S"
        // and "+O" combinations as its Chinese line: CTRL+S, SHIFT+S and CTRL+O count one each.
        for (int i = 0; i < 41; ++i)
            QCOMPARE(lines[i].count(QLatin1String("+S")) + lines[i].count(QLatin1String("+O")),
                     zh[i].count(QLatin1String("+S")) + zh[i].count(QLatin1String("+O")));
    }

    void helpPages_haveTheirParagraphs_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QString>("notice");
        // Only the Chinese row lists its headings exactly. The other rows leave headings empty, so
        // only their heading count is checked. The Japanese page has 18 lines.
        QTest::newRow("zh") << 0 << 20 << 1301
                            << QStringList{"※播放选项※：", "※播放列表※：", "※歌词※：", "※目录※：", "※语言※：", "※快捷键※："}
                            << "声明：";
        QTest::newRow("en") << 1 << 20 << 4186 << QStringList{} << "Note:";
        QTest::newRow("fr") << 2 << 20 << 4876 << QStringList{} << "Remarque :";
        QTest::newRow("ja") << 3 << 18 << 2070 << QStringList{} << "声明：";
    }
    void helpPages_haveTheirParagraphs()
    {
        QFETCH(int, code);
        QFETCH(int, lineCount);
        QFETCH(int, length);
        QFETCH(QStringList, headings);
        QFETCH(QString, notice);
        const QString page = Language_Set::helpPage(code);
        QVERIFY2(closeTo(page.size(), length, 0.15), qPrintable(QString::number(page.size())));
        const QStringList lines = crlfLines(page);
        QCOMPARE(lines.size(), lineCount);
        // Paragraphs of one indented line, a blank line between them; the
        // language paragraph alone has its notice as a second line.
        QStringList headed;
        // Index of the language paragraph's heading line, -1 until that heading is seen.
        int languageLine = -1;
        for (int i = 0; i < lines.size(); ++i) {
            const QString &l = lines[i];
            // Every non-empty line is indented by exactly four spaces, with the text starting at
            // the fifth character.
            QVERIFY2(l.isEmpty() || (l.startsWith(QLatin1String("    ")) && !l.at(4).isSpace()), qPrintable(l));
            if (l.isEmpty()) {
                // A blank line is never first and never follows another blank line.
                QVERIFY(i > 0 && !lines[i - 1].isEmpty());
                continue;
            }
            if (l.mid(4).startsWith(notice)) {
                // The notice is allowed only directly after the language heading line. Before that
                // heading is found, this would demand i == 0.
                QCOMPARE(i, languageLine + 1);
                continue;
            }
            // Any other text line opens a paragraph, so it must follow a blank line or be the
            // first line.
            QVERIFY2(i == 0 || lines[i - 1].isEmpty(), qPrintable(l));
            // A heading is ※, a name, ※, an optional space, then a full-width or ASCII colon,
            // right after the indent.
            const QRegularExpressionMatch m = QRegularExpression("^    (※[^※]+※ ?[：:])").match(l);
            if (m.hasMatch())
                headed << m.captured(1);
            // The language heading is the fifth heading, or the fourth on the Japanese page, which
            // lacks play options. Its line is recorded when the count reaches that number on a
            // heading line.
            if (headed.size() == (code == 3 ? 4 : 5) && m.hasMatch())
                languageLine = i;
        }
        // Checks > 0 rather than >= 0, so the language heading can never be the first line.
        QVERIFY2(languageLine > 0, "no notice line after the language paragraph");
        // Play options, playlist, lyrics, folders, language, shortcuts; the
        // Japanese page has no play options.
        QCOMPARE(headed.size(), code == 3 ? 5 : 6);
        if (!headings.isEmpty())
            QCOMPARE(headed, headings);
    }

    void about_informationAndAnnounce_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("announce");
        QTest::addColumn<QString>("support");
        QTest::newRow("zh") << 0 << 51 << 49 << 130 << "系统支持：";
        QTest::newRow("en") << 1 << 185 << 152 << 512 << "System Support：";
        QTest::newRow("fr") << 2 << 183 << 187 << 575 << "System Support：";
        QTest::newRow("ja") << 3 << 77 << 83 << 248 << "システムのサポート：";
    }
    void about_informationAndAnnounce()
    {
        QFETCH(int, code);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, announce);
        QFETCH(QString, support);
        const QString info = textTable::text("aboutForm", "information", "Text", code);
        // Exactly two lines means a single CR LF between them and none at the end, because a
        // trailing CR LF would produce a third, empty element.
        const QStringList lines = info.split(QLatin1String("\r\n"));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(closeTo(lines[0].size(), first, 0.15), qPrintable(lines[0]));
        QVERIFY2(closeTo(lines[1].size(), second, 0.15), qPrintable(lines[1]));
        const QString notice = textTable::text("aboutForm", "announce", "Text", code);
        QVERIFY(!notice.contains(u'\r') && !notice.contains(u'\n'));
        QVERIFY2(closeTo(notice.size(), announce, 0.15), qPrintable(QString::number(notice.size())));
        // The caption is the language's support prefix followed by one fixed platform string,
        // identical in every language.
        QCOMPARE(textTable::text("aboutForm", "system_Support", "Caption", code),
                 support + QStringLiteral("Linux (X11; Wayland through XWayland)"));
        for (const QString &t : {info, notice})
            QVERIFY2(namesForeign(t).isEmpty(), qPrintable(namesForeign(t)));
    }

    // The CJK font the program depends on draws what the Latin default
    // cannot: no character of any table or page is left to an empty box.
    void fonts_coverEveryCharacter()
    {
        QString all;
        QDirIterator it(QStringLiteral(":/texts"), QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            all += QString::fromUtf8(f.readAll());
        }
        // A known string from the texts must be present. Otherwise an empty or unreadable resource
        // tree would pass with nothing checked.
        QVERIFY(all.contains(QStringLiteral("青禾乐匣")));
        // A character counts as covered when either the named CJK font or the default font has a
        // glyph for it.
        const QFontMetrics cjk(QFont(QStringLiteral("WenQuanYi Micro Hei")));
        const QFontMetrics plain{QFont()};
        QSet<char32_t> missing;
        for (const char32_t c : all.toUcs4()) {
            // Control characters below 0x20 and DEL are skipped. Characters already marked missing
            // are skipped too, so each appears once in the report.
            if (c < 0x20 || c == 0x7f || missing.contains(c))
                continue;
            if (!cjk.inFontUcs4(c) && !plain.inFontUcs4(c))
                missing.insert(c);
        }
        QString list;
        for (char32_t c : missing)
            list += QString::fromUcs4(&c, 1) + QStringLiteral(" U+%1 ").arg(uint(c), 4, 16, QLatin1Char('0'));
        QVERIFY2(missing.isEmpty(), qPrintable(list));
    }
};

QTEST_MAIN(tst_long_texts)
#include "tst_long_texts.moc"
