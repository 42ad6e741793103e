// The tray icon's clicks as the main window sees them, and its tip.
#include "app/startLoad_Form.h"
#include "core/formLinks.h"
#include "core/trayIcon.h"
#include "platform/app.h"
#include "platform/message_box.h"
#include "platform/tray.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "playlist/playList_Form.h"

#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocument>

// One Main and one tray icon are shared by all tests, and each test adds the icon and removes it
// again. initTestCase answers message boxes with Ok, turns exit into a no-op, attaches a plain
// widget as the mini form and counts right-click menus.
class tst_trayIcon : public QObject
{
    Q_OBJECT
    Main *main = nullptr;
    // Plain widget given to formLinks as the mini form, so the tests can show and hide it
    // directly.
    QWidget *mini = nullptr;
    // Number of times the first menu callback ran, one per right-click menu.
    int menus = 0;

private slots:
    void initTestCase()
    {
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        app::setExitOverride([](int) {});
        main = forms::get<Main>();
        mini = new QWidget;
        mini->resize(200, 40);
        formLinks::attachMiniForm([this] { return mini; });
        formLinks::attachMenus([this](const QPoint &) { ++menus; }, [](const QPoint &) {});
        add_Tray_Icon(main);
        QVERIFY(tray::isAdded());
    }

    void cleanupTestCase()
    {
        formLinks::attachMiniForm(nullptr);
        delete mini;
    }

    // ---- the tray icon ----

    void trayTip_data()
    {
        // set_Tray_Tip keeps text and markup as given and cuts the tip to 63 characters counted as
        // code points. 62 letters plus one emoji make 63 characters, so only the trailing x is
        // dropped and the emoji's surrogate pair stays whole.
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("kept");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("markup after a line") << "青禾乐匣\r\n<b>x</b>" << "青禾乐匣\r\n<b>x</b>";
        QTest::newRow("markup first") << "<b>x</b> & y\ntitle" << "<b>x</b> & y\ntitle";
        QTest::newRow("500 characters") << QString(500, u'a') << QString(63, u'a');
        QTest::newRow("chinese cut by characters") << QString(70, u'乐') << QString(63, u'乐');
        QTest::newRow("never inside a character") << QString(62, u'a') + QString::fromUtf8("\xF0\x9F\x8E\xB5") + "x"
                                                  << QString(62, u'a') + QString::fromUtf8("\xF0\x9F\x8E\xB5");
    }
    void trayTip()
    {
        QFETCH(QString, tip);
        QFETCH(QString, kept);
        set_Tray_Tip(tip); // before the add: nothing happens
        add_Tray_Icon(main);
        set_Tray_Tip(tip);
        QCOMPARE(tray::tip(), kept);
        // Whatever the host takes for markup reaches it escaped.
        const QString host = tray::tipForHost(kept);
        // When the host's form of the tip looks like rich text, rendering it must give back the
        // plain tip, with CRLF counted as one break, so any markup shows as text.
        if (Qt::mightBeRichText(host)) {
            QTextDocument shown;
            shown.setHtml(host);
            QString text = shown.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
            QCOMPARE(text, QString(kept).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        }
        // A second removal must be harmless, and a tip set afterwards must not add the icon again.
        del_Tray_Icon();
        del_Tray_Icon();
        set_Tray_Tip(tip);
        QVERIFY(!tray::isAdded());
    }

    void trayLeftClick_data()
    {
        // From minimised, visible or mini mode, a left click shows the main window and hides mini.
        // With neither shown, nothing appears. While the splash shows, the click is ignored and
        // mini stays visible.
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("mainShown");
        QTest::addColumn<bool>("miniShown");
        QTest::newRow("minimised") << "minimised" << true << false;
        QTest::newRow("visible") << "visible" << true << false;
        QTest::newRow("mini mode") << "mini" << true << false;
        QTest::newRow("neither") << "neither" << false << false;
        QTest::newRow("splash shown") << "splash" << false << true;
    }
    void trayLeftClick()
    {
        QFETCH(QString, state);
        QFETCH(bool, mainShown);
        QFETCH(bool, miniShown);
        add_Tray_Icon(main);
        startLoad_Form *splash = nullptr;
        main->showNormal();
        mini->hide();
        playList_Form *list = forms::get<playList_Form>();
        list->hide();
        if (state == QLatin1String("minimised"))
            main->showMinimized();
        else if (state == QLatin1String("mini") || state == QLatin1String("splash")) {
            main->hide();
            mini->show();
        } else if (state == QLatin1String("neither"))
            main->hide();
        if (state == QLatin1String("splash")) {
            // Registered without its Load, which would run the start-up sequence.
            splash = new startLoad_Form;
            forms::detail::add(typeid(startLoad_Form), splash);
            splash->show();
        }
        // A dialog may have disabled the main window meanwhile.
        main->setEnabled(false);

        // The handler returns 0 for the callback message. Even with the main window disabled, no
        // case leaves it minimised or topmost.
        QCOMPARE(tray_WindowProc(tray_Callback_Message, tray::LButtonUp), 0L);
        QCOMPARE(main->isVisible(), mainShown);
        QVERIFY(!main->isMinimized());
        QCOMPARE(mini->isVisible(), miniShown);
        QVERIFY(!window::isTopmost(main));
        // Back from mini mode the playlist stays as the user left it.
        QVERIFY(!list->isVisible());

        delete splash;
        main->setEnabled(true);
        mini->hide();
        main->showNormal();
        del_Tray_Icon();
    }

    // Right click: one menu; a double-click on X11 comes as Trigger then
    // DoubleClick and counts as two left clicks; other messages do nothing.
    void trayClicksOfTheHost()
    {
        add_Tray_Icon(main);
        menus = 0;
        // mouseMessageOf turns Context into the right-button message, which opens exactly one
        // menu.
        tray_WindowProc(tray_Callback_Message, tray::mouseMessageOf(QSystemTrayIcon::Context));
        QCOMPARE(menus, 1);
        tray_WindowProc(tray_Callback_Message, tray::MButtonUp);
        tray_WindowProc(tray_Callback_Message, tray::LButtonDblClk);
        // A message other than tray_Callback_Message is ignored, even for a right button.
        tray_WindowProc(0x200, tray::RButtonUp);
        QCOMPARE(menus, 1);

        // Mini mode: the first click swaps back, the second brings the main window to the front.
        main->hide();
        mini->show();
        int leftClicks = 0;
        for (auto why : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) {
            const int message = tray::mouseMessageOf(why);
            leftClicks += message == tray::LButtonUp;
            tray_WindowProc(tray_Callback_Message, message);
        }
        QCOMPARE(leftClicks, 2);
        QVERIFY(main->isVisible());
        QVERIFY(!mini->isVisible());
        QVERIFY(!window::isTopmost(main));
        del_Tray_Icon();
        // Without an icon the handler has no window to act on.
        main->hide();
        mini->show();
        tray_WindowProc(tray_Callback_Message, tray::LButtonUp);
        QVERIFY(!main->isVisible());
        mini->hide();
        main->show();
    }

    // While the splash shows, start-up still runs: clicks are ignored.
    void clicksIgnoredWhileSplashShows()
    {
        // stepHook runs at each start-up step. At step "2.1" a click is sent while the splash
        // loads, and the main window must stay minimised or hidden. Getting the form runs its
        // Load, and with it the whole start-up sequence.
        add_Tray_Icon(main);
        bool clickedDuringStartUp = false;
        startLoad_Form::stepHook() = [&clickedDuringStartUp](const QString &step) {
            if (step == "2.1") {
                clickedDuringStartUp = true;
                Main *m = forms::get<Main>();
                m->showMinimized();
                tray_WindowProc(tray_Callback_Message, tray::LButtonUp);
                QVERIFY(m->isMinimized() || !m->isVisible());
            }
        };
        forms::get<startLoad_Form>();
        startLoad_Form::stepHook() = nullptr;
        forms::unload<startLoad_Form>();
        QVERIFY2(clickedDuringStartUp, "start-up never reached the step the click is given in");
    }

    void cutTipAndRemoval()
    {
        if (!tray::isAdded())
            add_Tray_Icon(main);
        // Five characters of first line plus 80 make 85, which is cut to 63 while the first line
        // is kept.
        set_Tray_Tip(QStringLiteral("青禾乐匣\n") + QString(80, u'歌'));
        QCOMPARE(tray::tip().size(), 63);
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
