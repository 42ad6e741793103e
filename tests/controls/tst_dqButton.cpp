// The skinned button under real mouse events on a real window, with its fade
// clock stepped by hand so every count of ticks is exact.
#include "controls/dqButton.h"
#include "platform/units.h"
#include "support/stateWait.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Pixels the tests expect on screen: kNormal where the normal face is shown, and kHot once a hover
// fade has fully blended in the hot face.
constexpr QRgb kNormal = 0xFF004000;
constexpr QRgb kHot = 0xFF00C000;

// A move without a button held, as the window system delivers it to the
// widget under the pointer (QTest would warp the real pointer and wait).
void hover(QWidget *w, QPointF pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    // The event's own button is NoButton, while buttons says what is held. sendEvent delivers at
    // once, so the button has updated its state before the next script step runs.
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Sends the Leave the window system would deliver when the pointer exits, without moving the real
// cursor.
void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// Turns the colour column of fadeStates into the expected caption colour. The three named values
// match the defaults checked in captionDefaults, and any other name, such as "pressed", gives the
// pressed colour.
QColor colourByName(const QString &name)
{
    if (name == QLatin1String("white"))
        return Qt::white;
    if (name == QLatin1String("fore"))
        return units::fromVbColor(0x8000000F);
    if (name == QLatin1String("hot"))
        return units::fromVbColor(0x000000FF);
    return units::fromVbColor(0x00C00000);
}

} // namespace

// For each test slot, init builds a fresh host window with one 100x30 button at (20,20). cleanup
// deletes the host, and the button goes with it as its child.
class tst_dqButton : public QObject
{
    Q_OBJECT

    QWidget *host = nullptr;
    dqButton *b = nullptr;

    // Runs one step of a script: "move x y", "drag x y" (left button held),
    // "press x y", "release x y", "leave", "tick" or "tick*N", "speed N".
    void step(const QString &text)
    {
        const QStringList p = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString op = p.value(0);
        // Missing coordinates read as 0, because value() past the end returns an empty string
        // whose toInt() is 0. Ops without a point ignore them.
        const QPoint at(p.value(1).toInt(), p.value(2).toInt());
        if (op == QLatin1String("move"))
            hover(b, at);
        else if (op == QLatin1String("drag"))
            QTest::mouseMove(b, at);
        else if (op == QLatin1String("press"))
            QTest::mousePress(b, Qt::LeftButton, {}, at);
        else if (op == QLatin1String("release"))
            QTest::mouseRelease(b, Qt::LeftButton, {}, at);
        else if (op == QLatin1String("leave"))
            leave(b);
        else if (op == QLatin1String("speed"))
            b->setSpeed(p.value(1).toInt());
        else if (op.startsWith(QLatin1String("tick"))) {
            // "tick*8" takes 8 from the text after the star, and a plain "tick" gives 1. A star
            // with nothing numeric after it gives 0, so no ticks run.
            const int n = op.contains(QLatin1Char('*')) ? op.section(QLatin1Char('*'), 1).toInt() : 1;
            // A tick fires only while the timer is active, as a real QTimer would. So a clock that
            // stopped itself stays stopped until the button starts it again.
            for (int i = 0; i < n; ++i)
                if (b->TimerPaint->isActive())
                    b->TimerPaint_Timer();
        } else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + text));
    }

private slots:
    void init()
    {
        host = new QWidget;
        host->resize(300, 120);
        // The name ends in Shade, so the caption starts as addFile, as the first captionDefaults
        // row shows.
        b = new dqButton(QStringLiteral("addFileShade"), host);
        b->setGeometry(20, 20, 100, 30);
        host->show();
        // QTest mouse events need an exposed window, so every test waits for it here.
        QVERIFY(QTest::qWaitForWindowExposed(host, stateWait));
        // The clock is stepped by the test, never by time.
        b->TimerPaint->blockSignals(true);
    }
    void cleanup()
    {
        delete host;
        host = nullptr;
    }

    void captionDefaults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("suffix") << "addFileShade" << "addFile";
        QTest::newRow("only Shade") << "Shade" << "";
        // Each exact-case Shade is removed, so the lowercase shade in the middle stays.
        QTest::newRow("twice, case kept") << "ShadeOKshadeShade" << "OKshade";
        QTest::newRow("no Shade") << "close_Button" << "close_Button";
    }
    void captionDefaults()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        // Built without a parent and never shown, so only the constructor has set these values.
        dqButton button(name);
        QCOMPARE(button.Caption(), caption);
        QCOMPARE(button.Speed(), 30);
        QCOMPARE(button.ForeColor(), 0x8000000Fu);
        QCOMPARE(button.HotColor(), 0x000000FFu);
        QCOMPARE(button.PressedColor(), 0x00C00000u);
        QCOMPARE(button.button_State(), 0);
        QVERIFY(!button.TimerPaint->isActive());
    }

    void fadeStates_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("outs");

        // Each row gives the state, alpha, whether the clock runs, the caption colour, and the
        // Click and MouseOut counts after the script.
        QTest::newRow("idle") << "" << 0 << 0 << false << "white" << 0 << 0;
        QTest::newRow("hover") << "move 10 10" << 1 << 0 << true << "white" << 0 << 0;
        QTest::newRow("hover, one tick") << "move 10 10; tick" << 1 << 30 << true << "hot" << 0 << 0;
        QTest::newRow("hover, eight ticks") << "move 10 10; tick*8" << 1 << 240 << true << "hot" << 0 << 0;
        // At the default speed of 30 each tick adds 30 to alpha, so eight ticks give 240. The
        // ninth tick would take it to 270, which ends the fade: state 3, alpha back to 0. The
        // tenth tick finds nothing left and stops the clock.
        QTest::newRow("hover, ninth tick ends the fade") << "move 10 10; tick*9" << 3 << 0 << true << "hot" << 0 << 0;
        QTest::newRow("hover, tenth tick stops the clock") << "move 10 10; tick*10" << 3 << 0 << false << "hot" << 0 << 0;
        QTest::newRow("same point is no move") << "move 10 10; tick*10; move 10 10" << 3 << 0 << false << "hot" << 0 << 0;
        // x = 100 on a 100-wide button still counts as over it.
        QTest::newRow("right edge is inside") << "move 100 10" << 1 << 0 << true << "white" << 0 << 0;
        QTest::newRow("press") << "move 10 10; press 10 10; tick" << 2 << 30 << true << "pressed" << 0 << 0;
        QTest::newRow("press and release") << "move 10 10; press 10 10; tick*3; release 10 10"
                                           << 1 << 0 << true << "pressed" << 1 << 0;
        // The clock stopped itself after the pressed fade: the release starts it again.
        QTest::newRow("release after the pressed fade fades to hot")
            << "move 10 10; press 10 10; tick*10; release 10 10; tick" << 1 << 30 << true << "hot" << 1 << 0;
        QTest::newRow("drag off") << "move 10 10; press 10 10; tick; drag 200 10" << 0 << 30 << true << "pressed" << 0 << 1;
        // Fading back adds one per tick, not the speed: 30 becomes 31 here, and the leave rows go
        // from 90 to 92 after two ticks.
        QTest::newRow("drag off, fade back") << "move 10 10; press 10 10; tick; drag 200 10; tick"
                                             << 0 << 31 << true << "fore" << 0 << 1;
        QTest::newRow("release outside after drag off")
            << "move 10 10; press 10 10; tick; drag 200 10; release 200 10" << 0 << 30 << true << "pressed" << 0 << 1;
        QTest::newRow("leave") << "move 10 10; tick*3; leave" << 0 << 90 << true << "hot" << 0 << 1;
        QTest::newRow("leave, fade back one level a tick") << "move 10 10; tick*3; leave; tick*2"
                                                           << 0 << 92 << true << "fore" << 0 << 1;
        // The clock stopped itself after the hover's fade: leaving starts it
        // again, so neither the lit face nor the hot caption stays.
        QTest::newRow("leave when idle restarts the fade") << "move 10 10; tick*10; leave" << 0 << 0 << true << "hot" << 0 << 1;
        QTest::newRow("leave when idle, fade back") << "move 10 10; tick*10; leave; tick" << 0 << 1 << true << "fore" << 0 << 1;
        QTest::newRow("left after a click, fade back")
            << "move 10 10; press 10 10; release 10 10; tick*10; leave; tick*2" << 0 << 2 << true << "fore" << 1 << 1;
        // Coming back over restarts the hover at state 1 with alpha 0, but the caption is hot at
        // once.
        QTest::newRow("back over after leaving") << "move 10 10; tick*10; leave; move 10 10" << 1 << 0 << true << "hot" << 0 << 1;
        // With speed 0 alpha never grows, so the fade never reaches its end and the clock keeps
        // running.
        QTest::newRow("speed 0 never ends") << "speed 0; move 10 10; tick*300" << 1 << 0 << true << "hot" << 0 << 0;
        QTest::newRow("speed 255 ends at once") << "speed 255; move 10 10; tick" << 3 << 0 << true << "hot" << 0 << 0;
        QTest::newRow("speed -5 ends at once") << "speed -5; move 10 10; tick" << 3 << 0 << true << "hot" << 0 << 0;
    }
    void fadeStates()
    {
        QFETCH(QString, script);
        QFETCH(int, state);
        QFETCH(int, alpha);
        QFETCH(bool, running);
        QFETCH(QString, colour);
        QFETCH(int, clicks);
        QFETCH(int, outs);
        // The spies attach before the script runs, so signals from every step are counted.
        QSignalSpy clickSpy(b, &dqButton::Click);
        QSignalSpy outSpy(b, &dqButton::MouseOut);
        // An empty script runs no step at all, which is what the idle row needs.
        for (const QString &s : script.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            step(s.trimmed());
        QCOMPARE(b->button_State(), state);
        QCOMPARE(b->fade_Alpha(), alpha);
        QCOMPARE(b->TimerPaint->isActive(), running);
        QCOMPARE(b->captionColor(), colourByName(colour));
        QCOMPARE(clickSpy.count(), clicks);
        QCOMPARE(outSpy.count(), outs);
    }

    void mouseEventsCarryButtonShiftAndPixels()
    {
        QSignalSpy down(b, &dqButton::MouseDown);
        QSignalSpy up(b, &dqButton::MouseUp);
        QSignalSpy moved(b, &dqButton::MouseMove);
        hover(b, QPointF(12, 7));
        QTest::mousePress(b, Qt::RightButton, Qt::ShiftModifier, QPoint(12, 7));
        QTest::mouseRelease(b, Qt::RightButton, Qt::ShiftModifier, QPoint(12, 7));
        QCOMPARE(moved.count(), 1);
        // MouseMove carries the button at index 0, 0 for none, and x at index 2. MouseDown carries
        // 2 for the right button at index 0, 1 for Shift at index 1, and y at index 3.
        QCOMPARE(moved.at(0).at(0).toInt(), 0);
        QCOMPARE(moved.at(0).at(2).toDouble(), 12.0);
        QCOMPARE(down.count(), 1);
        QCOMPARE(down.at(0).at(0).toInt(), 2);
        QCOMPARE(down.at(0).at(1).toInt(), 1);
        QCOMPARE(down.at(0).at(3).toDouble(), 7.0);
        QCOMPARE(up.count(), 1);
        // A right press is not a click and leaves the face as it was.
        QCOMPARE(b->button_State(), 1);
    }

    void faces_areNineSlicedFromTheStatePictures()
    {
        // A state picture with distinct corners, edges and centre shows where
        // each slice lands at two sizes.
        QImage src(6, 32, QImage::Format_RGB32);
        src.fill(qRgb(0, 0, 200));                       // centre
        // Gives the picture a 2-pixel border: red corners, green edges, and the blue fill left in
        // the centre.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool edgeX = x < 2 || x >= 4;
                const bool edgeY = y < 2 || y >= 30;
                if (edgeX && edgeY)
                    src.setPixel(x, y, qRgb(255, 0, 0)); // corners
                else if (edgeX || edgeY)
                    src.setPixel(x, y, qRgb(0, 255, 0)); // edges
            }
        b->setStatePicture(1, src);
        // 30 rows is fewer than the picture's 32 and 61 is more, so the vertical slicing is
        // checked both shrunk and stretched. 37 checks a narrow width.
        for (const QSize size : {QSize(100, 30), QSize(37, 61)}) {
            b->resize(size);
            b->setCaption(b->Caption()); // Paint, also when the size stayed
            const QImage face = b->face(1);
            // The face may be drawn at the screen's pixel ratio, so logical points are scaled by
            // r. ORing in 0xFF000000 makes the alpha opaque so that only colour is compared.
            const qreal r = face.devicePixelRatio();
            QCOMPARE(face.size(), size * r);
            auto at = [&](int x, int y) { return face.pixel(int(x * r), int(y * r)) | 0xFF000000; };
            const int W = size.width(), H = size.height();
            QCOMPARE(at(0, 0), qRgb(255, 0, 0));
            QCOMPARE(at(W - 1, H - 1), qRgb(255, 0, 0));
            // Half-width and half-height points stay clear of the 2-pixel corners at both sizes,
            // so each lands on an edge or the centre.
            QCOMPARE(at(W / 2, 0), qRgb(0, 255, 0));
            QCOMPARE(at(W / 2, H - 1), qRgb(0, 255, 0));
            QCOMPARE(at(0, H / 2), qRgb(0, 255, 0));
            QCOMPARE(at(W - 1, H / 2), qRgb(0, 255, 0));
            QCOMPARE(at(W / 2, H / 2), qRgb(0, 0, 200));
            // Paint shows the normal face whatever the state.
            QCOMPARE(b->surface().pixel(b->surface().width() / 2, b->surface().height() / 2), kNormal);
        }
    }

    void tinyButtons_drawWithoutMirroredSlices()
    {
        // Each size is below the two 2-pixel margins in at least one direction, and 0x0 has no
        // area at all.
        for (const QSize size : {QSize(3, 3), QSize(0, 0), QSize(1, 40)}) {
            b->resize(size);
            hover(b, QPointF(1, 1));
            b->TimerPaint_Timer();
            // An empty button has no face, so the pixel checks are skipped.
            if (size.isEmpty()) {
                QVERIFY(b->face(0).isNull());
                continue;
            }
            const QImage face = b->face(1);
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x)
                    QCOMPARE(face.pixel(x, y), kHot);
        }
    }

    void tickBlendsTheStateFaceOverWhatIsShown()
    {
        hover(b, QPointF(10, 10));
        // This blends 30/255 of the hot face over the normal one.
        b->TimerPaint_Timer(); // 30/255 of the hot face over the normal one
        const QRgb mid = b->surface().pixel(b->surface().width() / 2, b->surface().height() / 2);
        // The normal green is 0x40 and the hot green 0xC0, so a 30/255 blend lands near 0x4F:
        // strictly between them.
        QVERIFY2(qGreen(mid) > 0x40 && qGreen(mid) < 0xC0, qPrintable(QString::number(mid, 16)));
        // With the first tick that makes nine, which ends the fade with the hot face fully shown.
        for (int i = 0; i < 8; ++i)
            b->TimerPaint_Timer();
        QCOMPARE(b->surface().pixel(b->surface().width() / 2, b->surface().height() / 2), kHot);
    }

    void caption_repaintsAtOnceEvenWhenUnchanged()
    {
        hover(b, QPointF(10, 10));
        for (int i = 0; i < 9; ++i)
            b->TimerPaint_Timer();
        QCOMPARE(b->surface().pixel(5, 5), kHot);
        // Setting the same text still repaints, and the repaint draws the normal face over the
        // faded-in hot one.
        b->setCaption(b->Caption());
        QCOMPARE(b->surface().pixel(5, 5), kNormal);
        // Long, marked-up and empty captions are plain text, centred.
        b->setCaption(QStringLiteral("<b>x</b>") + QString(500, QLatin1Char('y')));
        b->setCaption(QString());
        QCOMPARE(b->Caption(), QString());
    }

    void realPointer_hoversWithoutGrabbingTheMouse()
    {
        // Here the real clock drives the fade, so the waits below depend on time.
        b->TimerPaint->blockSignals(false);
        QCursor::setPos(b->mapToGlobal(QPoint(50, 15)));
        // The fade may already be over by the time this is polled, so state 3 is accepted as well
        // as 1.
        QTRY_VERIFY_WITH_TIMEOUT(b->button_State() == 1 || b->button_State() == 3, stateWait);
        QVERIFY(QWidget::mouseGrabber() == nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!b->TimerPaint->isActive(), stateWait);
        // This point is inside the host but outside the button, so the button should go back to
        // state 0.
        QCursor::setPos(host->mapToGlobal(QPoint(250, 100)));
        QTRY_COMPARE_WITH_TIMEOUT(b->button_State(), 0, stateWait);
        QVERIFY(QWidget::mouseGrabber() == nullptr);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output is included right after.
QTEST_MAIN(tst_dqButton)
#include "tst_dqButton.moc"
