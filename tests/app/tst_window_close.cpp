// Every window closed from outside (what the window manager's close sends)
// does what its own close does: a secondary window hides and is the same
// window the next time, with what it held; the main window ends the program.
#include "app/engineLinks.h"
#include "core/publciParameter.h"
#include "lyrics/doLrcForm.h"
#include "lyrics/lrcForm.h"
#include "online/welcomeForm.h"
#include "platform/app.h"
#include "platform/message_box.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/another_PlayInfo_Form.h"
#include "playlist/listControl_Form.h"
#include "playlist/playList_Form.h"
#include "support/stateWait.h"

#include <QTest>

#include <functional>

// Checks that closing a window from outside, through the plain QWidget::close, behaves like that
// window's own close. The close is always refused; a secondary window only hides, and its getter
// later returns the same object. Closing the main window reports exit code 0 through the exit
// override. m_exitCode is shared by all cases and starts at -1, so mainWindowEndsTheProgram has to
// stay last: Qt Test runs the slots in the order they are declared.
class tst_window_close : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        engineLinks::install();
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        // The program's exit is recorded instead of taken, so the test process outlives the main
        // window's close.
        app::setExitOverride([this](int code) { m_exitCode = code; });
    }

    void secondaryWindowsHide_data()
    {
        // Each row holds a getter rather than a window, so the test can call it twice and compare
        // the two results.
        QTest::addColumn<std::function<Form *()>>("window");
        QTest::newRow("playlist") << std::function<Form *()>([] { return forms::get<playList_Form>(); });
        QTest::newRow("list dialog") << std::function<Form *()>([] { return forms::get<listControl_Form>(); });
        QTest::newRow("lyrics editor") << std::function<Form *()>([] { return forms::get<doLrcForm>(); });
        QTest::newRow("tag window") << std::function<Form *()>([] { return forms::get<another_PlayInfo_Form>(); });
        QTest::newRow("video window") << std::function<Form *()>([] { return forms::get<VideoScreen_Form>(); });
        QTest::newRow("news panel") << std::function<Form *()>([] { return forms::get<welcomeForm>(); });
    }

    void secondaryWindowsHide()
    {
        QFETCH(std::function<Form *()>, window);
        QPointer<Form> w = window();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, stateWait));
        // A false return means the close event was ignored: the window is expected to hide itself
        // instead of closing.
        QVERIFY(!w->QWidget::close());
        // Any deleteLater caused by the close runs now, so the QPointer check below would catch a
        // deleted window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w);
        QVERIFY(!w->isVisible());
        QCOMPARE(window(), w.data());
        // Still -1: closing a secondary window must not reach the exit override.
        QCOMPARE(m_exitCode, -1);
    }

    void desktopStripHidesItsLine()
    {
        lrcForm *strip = forms::get<lrcForm>();
        // The strip's own flag and its line are both set, as if the desktop lyrics were showing.
        strip->isVisible = true;
        strip->lrc_Text->setVisible(true);
        strip->position();
        QVERIFY(!strip->QWidget::close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(forms::existing<lrcForm>(), strip);
        QVERIFY(!strip->isVisible);
        QVERIFY(!strip->lrc_Text->isVisible());
    }

    void listDialogClosedIsACancel()
    {
        playList_Form *list = forms::get<playList_Form>();
        Main *main = forms::get<Main>();
        // Its opener holds both windows while it shows.
        list->Search_Click();
        listControl_Form *dialog = forms::get<listControl_Form>();
        QVERIFY(dialog->isVisible());
        // While the dialog shows, both the playlist and the main window are disabled; the close
        // must enable them again.
        QVERIFY(!list->isEnabled() && !main->isEnabled());
        QVERIFY(!dialog->QWidget::close());
        QVERIFY(!dialog->isVisible());
        QVERIFY(list->isEnabled());
        QVERIFY(main->isEnabled());
    }

    void mainWindowEndsTheProgram()
    {
        Main *main = forms::get<Main>();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main, stateWait));
        QVERIFY(!main->QWidget::close());
        // Zero comes from the exit override, set once the main window's close has run.
        QCOMPARE(m_exitCode, 0);
    }

private:
    int m_exitCode = -1;
};

QTEST_MAIN(tst_window_close)
#include "tst_window_close.moc"
