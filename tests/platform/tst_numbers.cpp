/*
 * Table-driven checks of the number helpers and the unit conversions: leading numbers read from
 * text, half-even rounding, colours packed with red in the low byte, and twips turned into pixels.
 */
#include "platform/numbers.h"
#include "platform/units.h"

#include <QTest>

class tst_numbers : public QObject
{
    Q_OBJECT
private slots:
    // num::val reads only the number at the start of the text and gives 0 when there is none; an e
    // counts as an exponent only with digits after it, and a result too large to hold, as 1e999,
    // gives 0.
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("digits then letters") << "2abc" << 2.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("leading blank") << " 3" << 3.0;
        QTest::newRow("decimal") << "1.5" << 1.5;
        QTest::newRow("letters only") << "x" << 0.0;
        QTest::newRow("negative") << "-12ab" << -12.0;
        QTest::newRow("second point ends it") << "1.2.3" << 1.2;
        QTest::newRow("exponent") << "1e3x" << 1000.0;
        QTest::newRow("bare e is not an exponent") << "7e" << 7.0;
        QTest::newRow("huge exponent is not infinite") << "1e999" << 0.0;
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(num::val(text), expected);
    }

    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.51 is past the tie and
    // gives 3; NaN gives 0.
    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qlonglong>("expected");
        QTest::newRow("1.5") << 1.5 << 2LL;
        QTest::newRow("2.5") << 2.5 << 2LL;
        QTest::newRow("3.5") << 3.5 << 4LL;
        QTest::newRow("-2.5") << -2.5 << -2LL;
        QTest::newRow("2.51") << 2.51 << 3LL;
        QTest::newRow("nan") << std::nan("") << 0LL;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(qlonglong, expected);
        QCOMPARE(num::roundHalfEven(value), expected);
    }

    // 0x0000FF comes out red and 0xFF0000 blue, so red sits in the low byte; a value with the top
    // bit set still gives a valid colour.
    void colours()
    {
        QCOMPARE(units::fromVbColor(0x0000FF), QColor(255, 0, 0));
        QCOMPARE(units::fromVbColor(0xFF0000), QColor(0, 0, 255));
        QCOMPARE(units::toVbColor(QColor(0xC7, 0xC7, 0xC7)), 0xC7C7C7u);
        QVERIFY(units::fromVbColor(0x8000000F).isValid());
    }

    // 300 twips give 20 pixels, so 15 twips make a pixel: the rectangle's 100 and 50 become 6.67
    // and 3.33 and round to 7 and 3.
    void twips()
    {
        QCOMPARE(units::twipsToPixels(300), 20);
        QCOMPARE(units::twipsToPixels(22.5), 2); // 1.5 px rounds to even
        QCOMPARE(units::twipsToPixels(37.5), 2); // 2.5 px rounds to even
        QCOMPARE(units::twipsRect(100, 50, 300, 300), QRect(7, 3, 20, 20));
    }
};

QTEST_MAIN(tst_numbers)
#include "tst_numbers.moc"
