#include "app/programDriver.h"
#include "platform/window.h"
#include "platform/x11.h"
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

    // A window shown again where it stood: the window manager frames it
    // afresh, and a toolkit that asks X where the window stands before the
    // frame has reached its place gets the frame's first place (the screen's
    // corner). The window manager sees no move to report after that, so the
    // wrong place is planted here while the window is hidden; once shown,
    // the toolkit must hold the place X gives the window.
    void placeKnownWhenShownAgain()
    {
        programDriver::WindowManager wm;
        DQ_START_DESKTOP(wm, false);
        window::keepPlacesTrue();
        QWidget w;
        window::makeSkinWindow(&w);
        w.resize(120, 90);
        w.move(400, 300);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(programDriver::isManaged(w.winId()), stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(programDriver::geometry(w.winId()).x, 400, stateWait);
        QCOMPARE(w.pos(), QPoint(400, 300));

        w.hide();
        QTRY_VERIFY_WITH_TIMEOUT(!programDriver::isManaged(w.winId()), stateWait);
        x11::tellToolkitPlace(xcb_window_t(w.winId()), QPoint(0, 0), w.size());
        QTRY_COMPARE_WITH_TIMEOUT(w.pos(), QPoint(0, 0), stateWait);

        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(programDriver::isManaged(w.winId()), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(&w, stateWait));
        const programDriver::Window inX = programDriver::geometry(w.winId());
        QCOMPARE(QPoint(inX.x, inX.y), QPoint(400, 300));
        QTRY_COMPARE_WITH_TIMEOUT(w.pos(), QPoint(400, 300), stateWait);
        // A window moved by the program after that goes where it is sent.
        w.move(500, 350);
        QTRY_COMPARE_WITH_TIMEOUT(programDriver::geometry(w.winId()).x, 500, stateWait);
        QCOMPARE(w.pos(), QPoint(500, 350));
    }
};

QTEST_MAIN(tst_window)
#include "tst_window.moc"
