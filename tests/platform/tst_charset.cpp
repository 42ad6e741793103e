#include "platform/charset.h"

#include <QTest>

class tst_charset : public QObject
{
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii") << QByteArray("abc") << "abc";
        QTest::newRow("utf-8") << QString("中文 é").toUtf8() << "中文 é";
        QTest::newRow("utf-8 BOM dropped") << QByteArray("\xEF\xBB\xBF" "a") << "a";
        QTest::newRow("only the first BOM is the encoding's") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a") << QString(QChar(0xFEFF)) + u'a';
        QTest::newRow("GB18030 when not UTF-8") << QByteArray("\xD6\xD0\xCE\xC4") << "中文";
        QTest::newRow("GB18030 four-byte") << QByteArray("\x81\x30\x81\x30") << QString(QChar(0x80));
        QTest::newRow("UTF-16LE BOM") << QByteArray("\xFF\xFE" "a\0" "\x2D\x4E", 6) << "a中";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(charset::decode(bytes), expected);
    }

    void badBytesDoNotLoseTheRest()
    {
        // A stray byte inside GB18030 text: the text after it survives.
        const QString text = charset::decode(QByteArray("\xD6\xD0\xFF\xCE\xC4 tail"));
        QVERIFY(text.startsWith(QStringLiteral("中")));
        QVERIFY(text.endsWith(QStringLiteral("文 tail")));
        // An overlong "/" is not UTF-8 and never becomes a path separator.
        QVERIFY(!charset::isValidUtf8(QByteArray("\xC0\xAF")));
        QVERIFY(!charset::decode(QByteArray("\xC0\xAF")).contains(u'/'));
    }

    void namedCharsets()
    {
        QCOMPARE(charset::decodeAs(QByteArray("\xD6\xD0\xCE\xC4"), "gb2312"), QStringLiteral("中文"));
        QCOMPARE(charset::decodeAs(QByteArray("\xD6\xD0\xCE\xC4"), "GBK"), QStringLiteral("中文"));
        // A GB18030-only character on a page labelled GB2312 still decodes.
        QCOMPARE(charset::decodeAs(QByteArray("\x81\x30\x81\x30"), "gb2312"), QString(QChar(0x80)));
        QCOMPARE(charset::encodeAs(QStringLiteral("中文歌手"), "gb2312"), QByteArray("\xD6\xD0\xCE\xC4\xB8\xE8\xCA\xD6"));
        QCOMPARE(charset::decodeAs(QString("中").toUtf8(), "no-such-charset"), QStringLiteral("中"));
        QCOMPARE(charset::encodeUtf8(QStringLiteral("乐")), QByteArray("\xE4\xB9\x90"));
        // A file whose text begins with U+FEFF reads back whole.
        for (const QString &text : {QString(QChar(0xFEFF)) + u'a', QStringLiteral("a\uFEFF"), QString()})
            QCOMPARE(charset::decode(charset::asUtf8File(charset::encodeUtf8(text))), text);
        // A page labelled UTF-8 that ends inside a sequence still gives text.
        QCOMPARE(charset::decodeAs(QByteArray("ab\xD6"), "utf-8"), QStringLiteral("ab") + QChar(0xFFFD));
    }
};

QTEST_GUILESS_MAIN(tst_charset)
#include "tst_charset.moc"
