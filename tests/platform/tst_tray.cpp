/*
 * Tests the tray module. Tips are cut to at most 63 code points, never splitting a surrogate pair.
 * Add, setTip and remove return false when there is nothing to change, and app::end removes an
 * icon still there. cleanup removes the icon after every test so none carries into the next.
 */
#include "platform/app.h"
#include "platform/tray.h"

#include <QPixmap>
#include <QTest>

class tst_tray : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { tray::remove(); }

    void tipIsCutToTheField_data()
    {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("shown");
        const QString a63(63, u'a');
        QTest::newRow("short") << "青禾乐匣" << "青禾乐匣";
        QTest::newRow("63 characters") << a63 << a63;
        QTest::newRow("64 characters") << a63 + "b" << a63;
        // Characters, not bytes: a Chinese title keeps 63 of them.
        QTest::newRow("chinese") << QString(70, u'乐') << QString(63, u'乐');
        // The four-byte UTF-8 character is one code point but two UTF-16 units, so 62 + 1 makes 63
        // and only the trailing "x" is dropped.
        QTest::newRow("surrogate pair kept whole") << QString(62, u'a') + QString::fromUtf8("\xF0\x9F\x8E\xB5") + "x"
                                                    << QString(62, u'a') + QString::fromUtf8("\xF0\x9F\x8E\xB5");
        // The 63 a's already fill the field, so the whole pair goes rather than half of it.
        QTest::newRow("pair cut whole, never split") << QString(63, u'a') + QString::fromUtf8("\xF0\x9F\x8E\xB5") << a63;
        QTest::newRow("title and line") << "青禾乐匣\n〖1/2〗 Artist -- Title" << "青禾乐匣\n〖1/2〗 Artist -- Title";
    }
    void tipIsCutToTheField()
    {
        QFETCH(QString, tip);
        QFETCH(QString, shown);
        QCOMPARE(tray::cutTip(tip), shown);
        // Counted in UCS-4 code points, so a surrogate pair counts once.
        QVERIFY(tray::cutTip(tip).toUcs4().size() <= 63);
    }

    // Delete before add (the already-running path ends before the icon
    // exists) and a second delete do nothing; the end of the program removes
    // an icon still there.
    void addModifyDelete()
    {
        QVERIFY(!tray::remove());
        QVERIFY(!tray::setTip("x"));
        QVERIFY(tray::tip().isEmpty());

        QPixmap pm(16, 16);
        pm.fill(Qt::red);
        QVERIFY(tray::add(QIcon(pm), nullptr));
        // A second add while the icon is present fails.
        QVERIFY(!tray::add(QIcon(pm), nullptr));
        QVERIFY(tray::setTip("青禾乐匣"));
        QCOMPARE(tray::tip(), QStringLiteral("青禾乐匣"));
        QVERIFY(tray::remove());
        QVERIFY(!tray::isAdded());
        QVERIFY(!tray::remove());

        QVERIFY(tray::add(QIcon(pm), nullptr));
        int exitCode = -1;
        // The override receives the exit code, so app::end(3) does not quit the test process. It
        // is cleared again before the checks.
        app::setExitOverride([&](int code) { exitCode = code; });
        app::end(3);
        app::setExitOverride(nullptr);
        QCOMPARE(exitCode, 3);
        QVERIFY(!tray::isAdded());
    }
};

QTEST_MAIN(tst_tray)
#include "tst_tray.moc"
