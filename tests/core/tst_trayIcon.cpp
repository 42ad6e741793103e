// The tray icon's clicks as the main window sees them.
#include "app/startLoad_Form.h"
#include "core/trayIcon.h"
#include "platform/app.h"
#include "platform/message_box.h"
#include "platform/tray.h"
#include "platform/window.h"
#include "playback/Main.h"

#include <QTest>

class tst_trayIcon : public QObject
{
    Q_OBJECT
    Main *main = nullptr;

private slots:
    void initTestCase()
    {
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        app::setExitOverride([](int) {});
        main = forms::get<Main>();
        add_Tray_Icon(main);
        QVERIFY(tray::isAdded());
    }

    void leftClickRestoresThenRaises()
    {
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        main->showMinimized();
        QTRY_VERIFY(main->isMinimized());
        QCOMPARE(tray_WindowProc(tray_Callback_Message, tray::LButtonUp), 0L);
        QTRY_VERIFY(!main->isMinimized());
        // A second click brings it to the front without leaving it on top.
        const WId id = main->winId();
        tray_WindowProc(tray_Callback_Message, tray::LButtonUp);
        QVERIFY(main->isVisible());
        QVERIFY(!window::isTopmost(main));
        QCOMPARE(main->winId(), id);
    }

    void otherMessagesAndHiddenPlayerDoNothing()
    {
        main->hide();
        tray_WindowProc(tray_Callback_Message, tray::LButtonUp);
        tray_WindowProc(tray_Callback_Message, tray::LButtonDblClk);
        tray_WindowProc(0x200, tray::LButtonUp); // not the tray message
        QVERIFY(!main->isVisible());
    }

    // While the splash shows, start-up still runs: clicks are ignored.
    void clicksIgnoredWhileSplashShows()
    {
        startLoad_Form::stepHook() = [](const QString &step) {
            if (step == "2.1") {
                Main *m = forms::get<Main>();
                m->showMinimized();
                tray_WindowProc(tray_Callback_Message, tray::LButtonUp);
                QVERIFY(m->isMinimized() || !m->isVisible());
            }
        };
        forms::get<startLoad_Form>();
        startLoad_Form::stepHook() = nullptr;
        forms::unload<startLoad_Form>();
    }

    void cutTipAndRemoval()
    {
        if (!tray::isAdded())
            add_Tray_Icon(main);
        set_Tray_Tip(QStringLiteral("青禾乐匣\n") + QString(40, u'歌'));
        QVERIFY(tray::tip().toUtf8().size() <= 63);
        QVERIFY(tray::tip().startsWith(QStringLiteral("青禾乐匣\n")));
        del_Tray_Icon();
        QVERIFY(!tray::isAdded());
        del_Tray_Icon(); // nothing left to undo
        set_Tray_Tip(QStringLiteral("x"));
        QVERIFY(!tray::isAdded());
    }
};

QTEST_MAIN(tst_trayIcon)
#include "tst_trayIcon.moc"
