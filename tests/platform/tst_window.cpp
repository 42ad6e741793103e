#include "platform/window.h"
#include "support/stateWait.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

class tst_window : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { window::setSystemMetricOverride(nullptr); }

    // The stacking changes in place: the native window stays the same one
    // (re-creating it would lose its position, mask and embedded video).
    void topmostWithoutRecreating()
    {
        QWidget w;
        w.resize(100, 80);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, stateWait));
        const WId before = w.winId();
        QVERIFY(window::setTopmost(&w, true));
        QVERIFY(window::isTopmost(&w));
        QCOMPARE(w.winId(), before);
        QVERIFY(w.isVisible());
        QVERIFY(window::setTopmost(&w, false));
        QVERIFY(!window::isTopmost(&w));
        QCOMPARE(w.winId(), before);

        // Nor at the next show: a window re-created then takes its native
        // children's X windows with it (a video's picture among them).
        // (QWidget::winId() would not see it: the platform window is asked.)
        QVERIFY(window::setTopmost(&w, true));
        w.hide();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, stateWait));
        QCOMPARE(w.windowHandle()->winId(), before);
        QVERIFY(window::isTopmost(&w));
        QVERIFY(window::setTopmost(&w, false));
        QVERIFY(!window::isTopmost(&w));

        // A window not created yet takes the flag with it when it is shown.
        QWidget later;
        QVERIFY(window::setTopmost(&later, true));
        later.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later, stateWait));
        QVERIFY(later.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

        QWidget child(&w);
        QVERIFY(!window::setTopmost(&child, true));
        QVERIFY(!window::setTopmost(nullptr, true));
    }

    void skinWindowHasNoFrame()
    {
        QWidget w;
        window::makeSkinWindow(&w);
        QVERIFY(w.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(w.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, stateWait));
        QCOMPARE(w.frameGeometry(), w.geometry());
    }

    void screenMeasures()
    {
        const QRect screen = window::screenRect();
        QCOMPARE(screen, QGuiApplication::primaryScreen()->geometry());
        QVERIFY(screen.contains(window::workArea()));
        QCOMPARE(window::systemMetric(window::SM_CXSCREEN), screen.width());
        QCOMPARE(window::systemMetric(window::SM_CYSCREEN), screen.height());
        // Without desktop panels (the test screen has none) there is no taskbar.
        if (window::workArea() == screen)
            QVERIFY(window::taskbarRect().isEmpty());
    }

    void safeBootIsNormalUnlessInjected()
    {
        QCOMPARE(window::systemMetric(window::SM_CLEANBOOT), 0);
        QCOMPARE(window::systemMetric(12345), 0);
        window::setSystemMetricOverride([](int i) { return i == window::SM_CLEANBOOT ? 2 : 0; });
        QCOMPARE(window::systemMetric(window::SM_CLEANBOOT), 2);
    }
};

QTEST_MAIN(tst_window)
#include "tst_window.moc"
