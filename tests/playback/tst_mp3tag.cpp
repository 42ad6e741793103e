// The ID3v1 reader on files the test writes: fields, padding, charsets,
// genres, and what the tag store keeps when a file has no tag.
#include "engine/playerInfo.h"
#include "support/unreadable.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Cuts the text to size bytes, then pads it with pad up to exactly size bytes. For example,
// field("Hello", 30) gives the 5 letters and 25 NULs. Because left() never returns more than size
// bytes, the pad count is never negative.
QByteArray field(const QByteArray &text, int size, char pad = '\0')
{
    QByteArray f = text.left(size);
    f.append(QByteArray(size - f.size(), pad));
    return f;
}

// Builds a whole ID3v1 block: the "TAG" marker, title, artist and album of 30 bytes each, a 4-byte
// year, a 30-byte comment and one genre byte. That is 3+30+30+30+4+30+1 = 128 bytes, the size
// fields() asserts.
QByteArray record(const QByteArray &title, const QByteArray &artist, const QByteArray &album, const QByteArray &year,
                  const QByteArray &comment, unsigned char genre, char pad = '\0')
{
    QByteArray r = "TAG";
    r += field(title, 30, pad);
    r += field(artist, 30, pad);
    r += field(album, 30, pad);
    r += field(year, 4, pad);
    r += field(comment, 30, pad);
    // The genre goes in as one raw byte, so numbers past 127, such as 148 and 255, keep their bit
    // pattern.
    r += char(genre);
    return r;
}

// Returns an empty path when the file cannot be created. The QFile closes on return, so the bytes
// are written before the caller reads the path.
QString writeIn(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

// Snapshots the tag store in the same order as the "expected" column, so one QCOMPARE checks all
// six values.
QStringList store()
{
    const id3v1::Fields &f = player::tag();
    return {f.title, f.artist, f.album, f.year, f.comment, f.genre};
}

} // namespace

class tst_mp3tag : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fields_data();
    void fields();
    void fieldText_data();
    void fieldText();
    void sizesAndMarker_data();
    void sizesAndMarker();
    void storeKeptWithoutTag();
    void unreadableFileStoresNothing();
    void genres_data();
    void genres();
};

// Genre names must be loaded before any row maps a number. 147 separators and no trailing one
// means 148 names, numbered 0 to 147.
void tst_mp3tag::initTestCase()
{
    load_Genre_List();
    QCOMPARE(genre_List.count(u'|'), 147);
    QVERIFY(!genre_List.endsWith(u'|'));
}

void tst_mp3tag::fields_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QStringList>("expected"); // title, artist, album, year, comment, genre

    QTest::newRow("nul padding")
        << record("Hello", "Artist", "Album", "1999", "Comment", 17)
        << QStringList{u"Hello"_s, u"Artist"_s, u"Album"_s, u"1999"_s, u"Comment"_s, u"Rock"_s};
    QTest::newRow("blank padding and blanks around")
        << record("  Hello  ", "", "Album", "", "", 0, ' ')
        << QStringList{u"Hello"_s, QString(), u"Album"_s, QString(), QString(), u"Blues"_s};
    // The explicit lengths keep the embedded NULs. "junk" and "x" lie after the first NUL and must
    // not reach the store.
    QTest::newRow("text after the first nul is not stored")
        << record(QByteArray("Title\0junk", 10), "A", "B", "2001", QByteArray("Note\0\0\0x", 8), 147)
        << QStringList{u"Title"_s, u"A"_s, u"B"_s, u"2001"_s, u"Note"_s, u"Synth Pop"_s};
    // The comment is 28 bytes, then a NUL, then track byte 5. Only "Comment" may come out as text.
    QTest::newRow("id3v1.1 track number byte")
        << record("T", "A", "B", "2002", QByteArray("Comment", 7) + QByteArray(21, '\0') + QByteArray("\0\x05", 2), 1)
        << QStringList{u"T"_s, u"A"_s, u"B"_s, u"2002"_s, u"Comment"_s, u"Classic Rock"_s};
    // 255 is past the last of the 148 genre names, so the genre is empty.
    QTest::newRow("gbk")
        << record("\xC4\xE3\xBA\xC3", "\xB8\xE8\xCA\xD6", "", "", "", 255)
        << QStringList{u"你好"_s, u"歌手"_s, QString(), QString(), QString(), QString()};
    QTest::newRow("utf-8")
        << record("Caf\xC3\xA9", "\xE6\xAD\x8C\xE6\x89\x8B", "", "", "", 148)
        << QStringList{u"Café"_s, u"歌手"_s, QString(), QString(), QString(), QString()};
    // 30 bytes of UTF-8 cut inside a three-byte character.
    QTest::newRow("utf-8 cut by the field")
        << record(("a" + QByteArray("\xE6\xAD\x8C").repeated(10)).left(30), "", "", "", "", 12)
        << QStringList{u"a"_s + QString(u"歌"_s).repeated(9), QString(), QString(), QString(), QString(), u"Other"_s};
}

void tst_mp3tag::fields()
{
    QFETCH(QByteArray, tag);
    QFETCH(QStringList, expected);
    // Guards the builder: a block that is not 128 bytes would test the wrong layout.
    QCOMPARE(tag.size(), 128);
    QTemporaryDir dir;
    // 2000 bytes of filler come before the tag, so the reader must find it in the last 128 bytes,
    // not at the start.
    const QString path = writeIn(dir, u"song.mp3"_s, QByteArray(2000, '\x55') + tag);
    QVERIFY(read_Mp3_Tag(path));
    QCOMPARE(store(), expected);
    // A successful read also records which file the store's values came from.
    QVERIFY(tagStore_BelongsTo(path));
}

// One 30-byte field as other programs write it: which charset it is read in,
// that its last character survives, and that it comes out as one line.
void tst_mp3tag::fieldText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // Short GBK text that also forms valid two-byte UTF-8 is GBK.
    QTest::newRow("gbk 一 (D2 BB)") << field("Track \xD2\xBB", 30) << u"Track 一"_s;
    QTest::newRow("gbk 雪 (D1 A9)") << field("Mr \xD1\xA9", 30) << u"Mr 雪"_s;
    QTest::newRow("gbk 小 (D0 A1)") << field("abc\xD0\xA1", 30) << u"abc小"_s;
    QTest::newRow("gbk 山水") << field("Vol \xC9\xBD\xCB\xAE", 30) << u"Vol 山水"_s;
    // Fifteen two-byte pairs fill all 30 bytes, so the field ends with no padding at all.
    QTest::newRow("gbk filling the field") << QByteArray("\xD2\xBB").repeated(15) << QString(u"一"_s).repeated(15);
    // Genuine UTF-8 still reads as UTF-8.
    QTest::newRow("utf-8 latin") << field("r\xC3\xA4ksm\xC3\xB6rg\xC3\xA5s", 30) << u"räksmörgås"_s;
    QTest::newRow("utf-8 cjk") << field("\xE5\x91\xA8\xE6\x9D\xB0\xE4\xBC\xA6", 30) << u"周杰伦"_s;
    QTest::newRow("utf-8 latin extended") << field("\xC5\x81\xC3\xB3" "d\xC5\xBA", 30) << u"Łódź"_s;
    // The last character before the padding is never dropped as a "cut" one.
    QTest::newRow("gbk 涓 (E4 B8) before nul padding") << field("Title\xE4\xB8", 30) << u"Title涓"_s;
    // An undecodable last byte becomes U+FFFD instead of being dropped.
    QTest::newRow("lone C8 before nul padding") << field("Title\xC8", 30) << (u"Title"_s + QChar(0xFFFD));
    // 28 letters plus the first two bytes of a three-byte sequence fill the field with no padding.
    // Here the cut character is dropped.
    QTest::newRow("utf-8 cut at the 30th byte") << ("abcdefghijklmnopqrstuvwxyz12" + QByteArray("\xE6\xAD"))
                                                  << u"abcdefghijklmnopqrstuvwxyz12"_s;
    // Control characters: each run is one blank, then blanks are trimmed.
    QTest::newRow("cr lf") << field("Line one\r\nLine two", 30) << u"Line one Line two"_s;
    // Tab, bell and 0x01 form a single run, so together they become one blank.
    QTest::newRow("tab and bell run") << field("A\t\x07\x01" "B", 30) << u"A B"_s;
    QTest::newRow("lf alone") << field("A\nB", 30) << u"A B"_s;
    QTest::newRow("leading and trailing controls") << field("\r\nTitle\x1F\x7F", 30) << u"Title"_s;
    // The control becomes a blank that joins the blank padding, and all of it is trimmed away.
    QTest::newRow("blank padding after a control") << field("A\x0B", 30, ' ') << u"A"_s;
}

void tst_mp3tag::fieldText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // The conversion is called directly on the raw bytes, with no file involved.
    QCOMPARE(id3v1::fieldText(bytes), expected);
}

void tst_mp3tag::sizesAndMarker_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");

    const QByteArray tag = record("Exact", "", "", "", "", 2);
    QTest::newRow("exactly 128 bytes") << tag << true;
    // One byte short of a tag block is rejected outright.
    QTest::newRow("127 bytes") << tag.left(127) << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("no marker") << QByteArray(500, 'x') << false;
    // The last 128 of these 138 bytes start at "tag". The position is right, but the marker must
    // match upper case.
    QTest::newRow("lower-case marker") << QByteArray(10, 'x') + "tag" + tag.mid(3) << false;
    // With 129 bytes, the last 128 start one byte into the tag, so the marker is not where the
    // reader looks.
    QTest::newRow("marker not at the last 128 bytes") << tag + QByteArray(1, 'x') << false;
}

void tst_mp3tag::sizesAndMarker()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QTemporaryDir dir;
    // The .wav name shows the reader does not choose by file extension.
    const QString path = writeIn(dir, u"any.wav"_s, bytes);
    QCOMPARE(read_Mp3_Tag(path), read);
    if (read)
        QCOMPARE(store().first(), u"Exact"_s);
}

void tst_mp3tag::storeKeptWithoutTag()
{
    QTemporaryDir dir;
    const QString tagged = writeIn(dir, u"a.mp3"_s, record("Keep", "Me", "Al", "1980", "C", 8));
    QVERIFY(read_Mp3_Tag(tagged));
    const QStringList kept = store();

    const QString untagged = writeIn(dir, u"b.mp3"_s, QByteArray(4000, 'z'));
    // A file with no tag returns false and keeps the values read earlier.
    QVERIFY(!read_Mp3_Tag(untagged));
    QCOMPARE(store(), kept);
    QVERIFY(!tagStore_BelongsTo(untagged));
    // After the failed read, the store no longer belongs to the tagged file either.
    QVERIFY(!tagStore_BelongsTo(tagged));

    // A missing file is no tag either, and the store stays.
    QVERIFY(!read_Mp3_Tag(dir.filePath(u"missing.mp3"_s)));
    QCOMPARE(store(), kept);
}

void tst_mp3tag::unreadableFileStoresNothing()
{
    QTemporaryDir dir;
    QVERIFY(read_Mp3_Tag(writeIn(dir, u"a.mp3"_s, record("Before", "", "", "", "", 3))));
    const QString locked = writeIn(dir, u"locked.mp3"_s, record("After", "", "", "", "", 4));
    // Clears every permission bit on the file.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const unreadable::OwnerModesOnly asAnyUser;
    QFile probe(locked);
    // Without this check, a readable file would make the next assertions prove nothing.
    QVERIFY2(!probe.open(QIODevice::ReadOnly), "the locked file can still be read");
    QVERIFY(!read_Mp3_Tag(locked));
    QCOMPARE(store().first(), u"Before"_s);
    // The genre is still the name for number 3 from the first read, not number 4 from the locked
    // file.
    QCOMPARE(store().last(), u"Dance"_s);
}

void tst_mp3tag::genres_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    // Names are compared exactly, with the list's own case and spelling.
    QTest::newRow("0") << 0 << u"Blues"_s;
    QTest::newRow("1") << 1 << u"Classic Rock"_s;
    QTest::newRow("67 as spelled") << 67 << u"Phychedelic"_s;
    QTest::newRow("117 small p") << 117 << u"power Ballad"_s;
    QTest::newRow("131") << 131 << u"indie"_s;
    QTest::newRow("140") << 140 << u"Comteporary Christian"_s;
    QTest::newRow("147") << 147 << u"Synth Pop"_s;
    // Numbers past 147 have no name and give an empty string.
    QTest::newRow("148") << 148 << QString();
    QTest::newRow("255") << 255 << QString();
}

void tst_mp3tag::genres()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(genre_Name(number), name);
}

QTEST_MAIN(tst_mp3tag)
#include "tst_mp3tag.moc"
