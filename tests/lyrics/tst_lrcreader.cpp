// The LRC reading rules shared by the desktop lyrics and the editor, as
// tables: bytes in, lines, texts and tags out.
#include "lyrics/lrcReader.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_lrcreader : public QObject
{
    Q_OBJECT
private slots:
    void decodeAndSplit_data();
    void decodeAndSplit();
    void limits();
    void unreadableFile();
    void desktopParse_data();
    void desktopParse();
    void editorKeepsEveryNonTagLine();
    void keyMatching_data();
    void keyMatching();
    void unstamp_data();
    void unstamp();
};

// Each row pairs raw file bytes with the exact lines readBytes must return, covering line endings,
// blank-line skipping, byte order marks and the encoding chosen for each line.
void tst_lrcreader::decodeAndSplit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("crlf") << "[00:01.00]a\r\n[00:02.00]b\r\n"_ba << QStringList{u"[00:01.00]a"_s, u"[00:02.00]b"_s};
    QTest::newRow("lone cr") << "a\rb"_ba << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("lone lf") << "a\nb\n"_ba << QStringList{u"a"_s, u"b"_s};
    // A "\r\n" pair is one ending, while a lone "\n" or a lone "\r" each end a line; the empty
    // lines between them are then dropped, so this input gives three lines.
    QTest::newRow("mixed ends") << "a\r\n\nb\r\rc"_ba << QStringList{u"a"_s, u"b"_s, u"c"_s};
    // Only lines made wholly of spaces are dropped, and a kept line is not trimmed, so its leading
    // and trailing spaces survive.
    QTest::newRow("blank and space-only lines skipped, spaces kept")
        << "  \r\n\r\n  [00:01]x  \r\n"_ba << QStringList{u"  [00:01]x  "_s};
    // Blank here means spaces only, so a line holding a tab is kept as it stands.
    QTest::newRow("tab is not blank") << "\t\r\n"_ba << QStringList{u"\t"_s};
    QTest::newRow("utf-8 bom") << "\xEF\xBB\xBF[ti:歌]\r\n"_ba << QStringList{u"[ti:歌]"_s};
    QTest::newRow("gbk") << "[00:01.00]\xC4\xE3\xBA\xC3\r\n"_ba << QStringList{u"[00:01.00]你好"_s};
    // The length is given because the UTF-16 bytes hold zero bytes that would end the literal
    // early: 22 bytes are the two-byte BOM plus ten code units.
    QTest::newRow("utf-16le bom")
        << QByteArray("\xFF\xFE[\0""0\0""0\0:\0""0\0""1\0]\0\x60\x4F\r\0\n\0", 22) << QStringList{u"[00:01]你"_s};
    // Big-endian form: 20 bytes, the BOM then nine code units ending in a lone newline.
    QTest::newRow("utf-16be bom")
        << QByteArray("\xFE\xFF\0[\0""0\0""0\0:\0""0\0""1\0]\x4F\x60\0\n", 20) << QStringList{u"[00:01]你"_s};
    // Empty input still reads as ok and gives no lines.
    QTest::newRow("empty") << QByteArray() << QStringList{};
    // Each line decides its own encoding: one GBK line leaves the UTF-8 ones alone.
    QTest::newRow("utf-8 and gbk lines mixed")
        << "[ti:\xE6\x99\xB4\xE5\xA4\xA9]\r\n[00:01.00]\xC4\xE3\xBA\xC3\r\n[00:02.00]\xE4\xB8\xAD\xE6\x96\x87\n"_ba
        << QStringList{u"[ti:晴天]"_s, u"[00:01.00]你好"_s, u"[00:02.00]中文"_s};
    // A UTF-8 BOM does not fix the encoding for the whole file, so the line after it is still
    // judged on its own and read as GBK.
    QTest::newRow("bom, then a gbk line")
        << "\xEF\xBB\xBF[ar:\xE5\x91\xA8]\r\n\xC4\xE3\r"_ba << QStringList{u"[ar:周]"_s, u"你"_s};
}

// Every row must read as ok, and the decoded lines are compared in order.
void tst_lrcreader::decodeAndSplit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const lrc::FileLines got = lrc::readBytes(bytes);
    QVERIFY(got.ok);
    QCOMPARE(got.lines, lines);
}

// Both caps are checked at their edge: exactly maxFileBytes and exactly maxFileLines are accepted,
// and one more of either is refused.
void tst_lrcreader::limits()
{
    QByteArray big(lrc::maxFileBytes + 1, 'x');
    QVERIFY(!lrc::readBytes(big).ok);
    QVERIFY(lrc::readBytes(QByteArray(lrc::maxFileBytes, 'x')).ok);

    QByteArray many;
    // These are maxFileLines empty lines, which pass, so adding "x" makes one line too many even
    // though it is the only non-blank line: lines are counted before blank ones are dropped.
    for (int i = 0; i < lrc::maxFileLines; ++i)
        many += "\n";
    QVERIFY(lrc::readBytes(many).ok);
    many += "x";
    const lrc::FileLines over = lrc::readBytes(many);
    // A refused file gives no partial lines, only an error text.
    QVERIFY(!over.ok);
    QVERIFY(over.lines.isEmpty());
    QVERIFY(!over.error.isEmpty());
}

// readFile fails with an error text for a path that does not exist, and also for a folder.
void tst_lrcreader::unreadableFile()
{
    QTemporaryDir dir;
    const lrc::FileLines missing = lrc::readFile(dir.filePath(u"none.lrc"_s));
    QVERIFY(!missing.ok);
    QVERIFY(!missing.error.isEmpty());
    // A folder cannot be read as lyrics.
    QVERIFY(!lrc::readFile(dir.path()).ok);
}

// Each row holds the input text, the lines forDesktop keeps, its full text and the four tag values
// in the order ti, ar, al, by.
void tst_lrcreader::desktopParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QStringList>("tags"); // ti, ar, al, by

    // A line is a tag when, once trimmed, it is [name:value] with nothing after the bracket. Names
    // match in any case, the value keeps its inner spaces, an empty value stays empty, and a later
    // ti replaces the earlier one.
    QTest::newRow("tags in any case, trimmed, later wins")
        << u"  [TI:Song]  \r\n[ar:A  B]\r\n[Al:]\r\n[bY:me]\r\n[ti:Second]\r\n"_s
        << QStringList{u"  [TI:Song]  "_s, u"[ar:A  B]"_s, u"[Al:]"_s, u"[bY:me]"_s, u"[ti:Second]"_s}
        << u"  \r\n"_s // the blanks after the last "]" count as text
        << QStringList{u"Second"_s, u"A  B"_s, QString(), u"me"_s};
    // Text after a tag's closing bracket makes the line a lyric: no tag is set, and the part after
    // the last "]" goes into full, followed by CRLF.
    QTest::newRow("tag followed by text is a lyric line")
        << u"[ti:Song] x\r\n"_s << QStringList{u"[ti:Song] x"_s} << u" x\r\n"_s
        << QStringList{QString(), QString(), QString(), QString()};
    // full gathers only what follows the last "]" of each line, joined with CRLF. A stamp with
    // nothing after it adds nothing, a line without brackets is taken whole, and [offset:500] adds
    // nothing.
    QTest::newRow("several stamps, text after the last ]")
        << u"[00:10.00][00:50.00]Chorus\r\n[03:00.00]\r\nplain text\r\n[offset:500]\r\n"_s
        << QStringList{u"[00:10.00][00:50.00]Chorus"_s, u"[03:00.00]"_s, u"plain text"_s, u"[offset:500]"_s}
        << u"Chorus\r\nplain text\r\n"_s << QStringList{QString(), QString(), QString(), QString()};
    // readBytes has already dropped the blank lines, so nothing reaches forDesktop and every
    // output is empty.
    QTest::newRow("only blanks") << u"\r\n   \r\n"_s << QStringList{} << QString()
                                 << QStringList{QString(), QString(), QString(), QString()};
}

void tst_lrcreader::desktopParse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QString, full);
    QFETCH(QStringList, tags);
    // The text goes through readBytes as UTF-8 first, so forDesktop gets the same lines a file
    // would give it.
    const lrc::Lyrics got = lrc::forDesktop(lrc::readBytes(text.toUtf8()).lines);
    QCOMPARE(got.lines, lines);
    QCOMPARE(got.full, full);
    QCOMPARE((QStringList{got.ti, got.ar, got.al, got.by}), tags);
}

void tst_lrcreader::editorKeepsEveryNonTagLine()
{
    const QStringList in{u"[ti:Song]"_s, u"[offset:500]"_s, u"[00:01.00]"_s, u"  [00:02.00]Line"_s, u"words]"_s,
                         u"[BY:someone]"_s};
    // forEditor takes out only the known tag lines and stores their values. Every other line stays
    // as a row, in order: [offset:...], a bare stamp, a line with leading spaces and a stray "]".
    const lrc::EditorLines got = lrc::forEditor(in);
    QCOMPARE(got.ti, u"Song"_s);
    QCOMPARE(got.by, u"someone"_s);
    QCOMPARE(got.rows, (QStringList{u"[offset:500]"_s, u"[00:01.00]"_s, u"  [00:02.00]Line"_s, u"words]"_s}));
}

// Each row gives an mm:ss key, the index of the first line containing it (or -1) and the lyric
// text of that line.
void tst_lrcreader::keyMatching_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    // Line 0 is a tag whose value holds a key; the file is never sorted.
    QTest::newRow("tag value matches too") << u"12:30"_s << 0 << QString();
    QTest::newRow("several stamps, first") << u"00:10"_s << 1 << u"Chorus"_s;
    QTest::newRow("several stamps, second") << u"00:50"_s << 1 << u"Chorus"_s;
    // Two lines hold 02:05, and the first in file order wins whatever the hundredths.
    QTest::newRow("first of the same second wins") << u"02:05"_s << 2 << u"Hello"_s;
    // Both 00:05 and 05:10 occur as text inside [00:05:10], so either key finds the line.
    QTest::newRow("three-part stamp, first part") << u"00:05"_s << 4 << u"Odd"_s;
    QTest::newRow("three-part stamp, second part") << u"05:10"_s << 4 << u"Odd"_s;
    // "[0:07.10]" does not contain the text "00:07".
    QTest::newRow("one-digit minutes never match") << u"00:07"_s << -1 << QString();
    QTest::newRow("lyric text holding a key") << u"10:30"_s << 6 << u"see you at 10:30"_s;
    QTest::newRow("no line") << u"09:09"_s << -1 << QString();
}

void tst_lrcreader::keyMatching()
{
    QFETCH(QString, key);
    QFETCH(int, index);
    QFETCH(QString, text);
    // The same seven lines serve every row, and they are not in time order.
    const QStringList lines{u"[ti:12:30 Blues]"_s,  u"[00:10.00][00:50.00]Chorus"_s, u"[02:05.33]Hello"_s,
                            u"[02:05.90]Later"_s,   u"[00:05:10]Odd"_s,             u"[0:07.10]Short"_s,
                            u"see you at 10:30"_s};
    QCOMPARE(lrc::listIndex(lines, key), index);
    // The text is checked only when a line was found, and lyricText of the tag line at index 0 is
    // empty.
    if (index >= 0)
        QCOMPARE(lrc::lyricText(lines.at(index)), index == 0 ? QString() : text);
}

// unstamp removes at most one leading stamp: any "[..:..]" shape of 7 to 10 characters, digits or
// not, together with any spaces before it. A row without such a stamp comes back unchanged.
void tst_lrcreader::unstamp_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("expected");

    QTest::newRow("10-character stamp") << u"[01:05.25]Hello"_s << u"Hello"_s;
    QTest::newRow("9-character stamp") << u"[01:05.2]Hello"_s << u"Hello"_s;
    QTest::newRow("7-character stamp") << u"[01:05]Hello"_s << u"Hello"_s;
    // Only the first stamp is cut, and the second one stays in the text.
    QTest::newRow("only the newest of two") << u"[01:09.80][01:05.25]Hello"_s << u"[01:05.25]Hello"_s;
    QTest::newRow("leading spaces go with the stamp") << u"   [01:05.25]Hello"_s << u"Hello"_s;
    QTest::newRow("shape only") << u"[ab:cd]Text"_s << u"Text"_s;
    QTest::newRow("no stamp") << u"Hello there"_s << u"Hello there"_s;
    // Without a colon the bracket is not a stamp.
    QTest::newRow("bracket without colon") << u"[abcde]Text"_s << u"[abcde]Text"_s;
    QTest::newRow("shorter than the cut") << u"1:2]"_s << u"1:2]"_s;
    // A row that is only a stamp becomes empty.
    QTest::newRow("stamp alone") << u"[03:00.00]"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_lrcreader::unstamp()
{
    QFETCH(QString, row);
    QFETCH(QString, expected);
    QCOMPARE(lrc::unstamp(row), expected);
}

QTEST_GUILESS_MAIN(tst_lrcreader)
#include "tst_lrcreader.moc"
