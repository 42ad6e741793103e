// Placement of the main window and its playlist, screen metrics, topmost,
// and the settings dialog's refill, on real windows
// under Xvfb with no window manager (positions are exact; stacking is read
// from the window flag).
#include "appearance/playSetForm.h"
#include "app/windowList.h"
#include "appearance/skinSet.h"
#include "core/formLinks.h"
#include "core/formSet.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "lyrics/lrcForm.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "playback/formSetWindows.h"
#include "playback/shortcutKeys.h"
#include "playlist/playList_Form.h"
#include "support/stateWait.h"

#include <QTest>

namespace {
const QRect screen1280(0, 0, 1280, 1024);

void storeSetting(const QString &name, const QString &text)
{
    QCOMPARE(registry::setString(setControl::playSetKey, name, text.toUtf8()), long(registry::Success));
}

} // namespace

class tst_window_utilities : public QObject
{
    Q_OBJECT
    Main *m = nullptr;
    playList_Form *list = nullptr;
    QWidget *mini = nullptr;

private slots:
    void initTestCase()
    {
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        skin_Set_All();
        m = forms::get<Main>();
        list = forms::get<playList_Form>();
        mini = new QWidget;
        mini->resize(200, 40);
        formLinks::attachMiniForm([this] { return mini; });
        m->Move(3000, 1500);
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
    }

    void cleanupTestCase()
    {
        formLinks::attachMiniForm(nullptr);
        delete mini;
    }

    void cleanup() { window::clearScreenOverride(); }

    // ---- screen metrics ----

    void taskbarFromTheScreensStrips_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("bar"); // Left, Top, Right, Bottom edges from the screen's corner
        QTest::addColumn<int>("height");
        QTest::newRow("bottom") << screen1280 << QRect(0, 0, 1280, 994) << QRect(QPoint(0, 994), QPoint(1280, 1024)) << 30;
        QTest::newRow("top") << screen1280 << QRect(0, 28, 1280, 996) << QRect(QPoint(0, 0), QPoint(1280, 28)) << 28;
        // A vertical panel counts its full height.
        QTest::newRow("left") << screen1280 << QRect(64, 0, 1216, 1024) << QRect(QPoint(0, 0), QPoint(64, 1024)) << 1024;
        QTest::newRow("right") << screen1280 << QRect(0, 0, 1232, 1024) << QRect(QPoint(1232, 0), QPoint(1280, 1024)) << 1024;
        QTest::newRow("two panels: the larger") << screen1280 << QRect(0, 24, 1280, 950)
                                                << QRect(QPoint(0, 974), QPoint(1280, 1024)) << 50;
        QTest::newRow("second screen") << QRect(1280, 0, 1024, 768) << QRect(1280, 0, 1024, 740)
                                       << QRect(QPoint(0, 740), QPoint(1024, 768)) << 28;
    }
    void taskbarFromTheScreensStrips()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, available);
        QFETCH(QRect, bar);
        QFETCH(int, height);
        window::setScreenOverride(screen, available);
        QVERIFY(get_Desktop_Info());
        QCOMPARE(taskbar_Rect, bar);
        QCOMPARE(taskbar_Height, height);
        QCOMPARE(work_Area.left(), available.left() - screen.left());
        QCOMPARE(work_Area.right(), available.right() + 1 - screen.left());
        QCOMPARE(twips_Per_Pixel, 15);

        // Without a strip both keep their values.
        window::setScreenOverride(screen, screen);
        QVERIFY(get_Desktop_Info());
        QCOMPARE(taskbar_Rect, bar);
        QCOMPARE(taskbar_Height, height);
    }

    void noScreenMovesNothing_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("available");
        QTest::newRow("no screen") << QRect() << QRect();
        QTest::newRow("empty work area") << screen1280 << QRect(0, 0, 0, 0);
    }
    void noScreenMovesNothing()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, available);
        QVERIFY(get_Desktop_Info());
        const QRect area = work_Area;
        window::setScreenOverride(screen, available);
        QVERIFY(!get_Desktop_Info());
        QCOMPARE(work_Area, area);
        const QPoint mainAt = m->pos(), listAt = list->pos();
        set_Main_Place(true);
        set_Main_Place(false);
        set_Main_Place(true, true);
        QCOMPARE(m->pos(), mainAt);
        QCOMPARE(list->pos(), listAt);
    }

    // ---- placement ----

    void placementIsOnePlace()
    {
        // The 283-pixel main window on the 1280-pixel screen: centred at
        // 498.5 (rounded half to even), with the playlist shown half its
        // width further left so that the pair is centred.
        QCOMPARE(m->width(), 283);
        m->Move(6000, 2250);
        set_Main_Place(true);
        const QPoint once = m->pos();
        QCOMPARE(m->x(), 357);
        QCOMPARE(m->Top(), 2250.0);
        QCOMPARE(list->Left(), m->Left() + m->Width());
        QCOMPARE(list->Top(), m->Top());
        set_Main_Place(true);
        QCOMPARE(m->pos(), once);
        QCOMPARE(list->Left(), m->Left() + m->Width());

        // Hidden: centred, Top kept, the playlist left where it is.
        const QPoint listAt = list->pos();
        set_Main_Place(false);
        QCOMPARE(m->x(), 498);
        QCOMPARE(m->Top(), 2250.0);
        QCOMPARE(list->pos(), listAt);

        // Dock only: the main window stays, the playlist comes to its right edge.
        m->Move(1500, 3000);
        set_Main_Place(true, true);
        QCOMPARE(m->Left(), 1500.0);
        QCOMPARE(m->Top(), 3000.0);
        QCOMPARE(list->Left(), 1500 + m->Width());
        QCOMPARE(list->Top(), 3000.0);
    }

    // The primary screen right of another one: centring adds its corner back.
    void placementOnAScreenNotAtTheOrigin()
    {
        window::setScreenOverride(QRect(1280, 0, 1024, 768), QRect(1280, 0, 1024, 740));
        set_Main_Place(false);
        QCOMPARE(m->x(), 1280 + 370);   // 1280 + (1024 - 283) / 2, rounded half to even
        set_Main_Place(true);
        QCOMPARE(m->x(), 1280 + 229);
    }

    // The playlist button, the dock-only re-show and F8 mixed in any order
    // never take the main window out of the work area.
    void mixedRoundsStayOnScreen()
    {
        m->Move(0, 1500);
        list->hide();
        m->playList_Is_Show = false;
        const QRect area = window::workArea();
        for (int round = 0; round < 20; ++round) {
            switch (round % 5) {
            case 0:
            case 3: m->playListButton_Click(); break;
            case 1: set_Main_Place(true, true); break;
            case 2:
            case 4: shortcut_Key_Down(119, round % 2 ? 2 : 0, QStringLiteral("Main")); break;
            }
            QVERIFY2(area.contains(m->geometry()), qPrintable(QStringLiteral("round %1").arg(round)));
            if (list->isVisible())
                QCOMPARE(list->Left(), m->Left() + m->Width());
        }
        list->hide();
        m->playList_Is_Show = false;
    }

    // ---- topmost ----

    void topmostInPlace()
    {
        const WId id = m->winId();
        const QRect geometry = m->geometry();
        QVERIFY(set_Window_Top(m, true));
        QVERIFY(window::isTopmost(m));
        QCOMPARE(m->winId(), id);
        QCOMPARE(m->geometry(), geometry);
        QVERIFY(set_Window_Top(m, false));
        QVERIFY(!window::isTopmost(m));
        QCOMPARE(m->winId(), id);
        QCOMPARE(m->geometry(), geometry);
        QVERIFY(m->isVisible());

        set_Window_Top(mini, false);
        set_Top_Forms();
        QVERIFY(window::isTopmost(mini));
        QVERIFY(window::isTopmost(forms::get<lrcForm>()));
        set_Window_Top(mini, false);
    }

    // ---- the settings dialog ----

    void settingsRefill_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("before"); // the boxes' state before opening: 0 clear, 1 ticked
        QTest::addColumn<int>("autoUpdate");
        QTest::addColumn<int>("isAutoPlay");
        QTest::addColumn<int>("videoInterface");
        QTest::newRow("0") << "0" << 1 << 0 << 1 << 0;
        QTest::newRow("1") << "1" << 0 << 1 << 0 << 1;
        QTest::newRow("2 leaves ticked") << "2" << 1 << 1 << 1 << 1;
        QTest::newRow("2 leaves clear") << "2" << 0 << 0 << 0 << 0;
        QTest::newRow("-1 leaves") << "-1" << 1 << 1 << 1 << 1;
        // Unreadable text counts as 0.
        QTest::newRow("junk") << "abc" << 1 << 0 << 1 << 0;
    }
    void settingsRefill()
    {
        QFETCH(QString, stored);
        QFETCH(int, before);
        QFETCH(int, autoUpdate);
        QFETCH(int, isAutoPlay);
        QFETCH(int, videoInterface);
        for (const char *name : {"AutoUpadate", "isAutoPlay", "VideoInterface"})
            storeSetting(QLatin1String(name), stored);
        playSetForm *dialog = forms::get<playSetForm>();
        for (QCheckBox *box : {dialog->autoUpdate, dialog->isAutoPlay, dialog->openVideo_Interface})
            box->setChecked(before);
        now_Language = 2;

        // The settings image's and Ctrl+S's way in: filled, shown, and holding
        // the two windows.
        open_PlaySet_Form();
        QVERIFY(!m->isEnabled());
        QVERIFY(!list->isEnabled());
        QCOMPARE(int(dialog->autoUpdate->isChecked()), autoUpdate);
        QCOMPARE(int(dialog->isAutoPlay->isChecked()), isAutoPlay);
        QCOMPARE(int(dialog->openVideo_Interface->isChecked()), videoInterface);
        // The play modes follow the auto-play box; the language option the current language.
        QCOMPARE(dialog->Play_Random->isEnabled(), bool(isAutoPlay));
        QVERIFY(dialog->Language_French->isChecked());
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());

        // However it goes, the windows it came from work again.
        dialog->hide();
        QVERIFY(m->isEnabled());
        QVERIFY(list->isEnabled());
        now_Language = 0;
    }
};

QTEST_MAIN(tst_window_utilities)
#include "tst_window_utilities.moc"
