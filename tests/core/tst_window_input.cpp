// Keyboard shortcuts as real key releases on the main window and the
// playlist, and window dragging with real mouse events on every handle of
// every window, under Xvfb with no window manager (positions are exact).
#include "app/engineLinks.h"
#include "appearance/playSetForm.h"
#include "app/windowList.h"
#include "appearance/skinSet.h"
#include "controls/dqButton.h"
#include "core/folderSet.h"
#include "core/formLinks.h"
#include "core/myCommondialog.h"
#include "core/publciParameter.h"
#include "lyrics/doLrcForm.h"
#include "lyrics/lrcForm.h"
#include "online/welcomeForm.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "support/nowMusic.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/another_PlayInfo_Form.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/formSetWindows.h"
#include "playback/mediaMaker.h"
#include "playback/playInfo_Form.h"
#include "engine/player.h"
#include "playlist/listControl_Form.h"
#include "playlist/playList_Form.h"
#include "support/stateWait.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using nowMusic::mode;

// A point of the window's own surface, where no control lies.
QPoint backgroundPoint(QWidget *window)
{
    // Scans the window in a 3-pixel grid from (2,2), row by row, for a point where neither it nor
    // the point 20 pixels to its right lies on a child control, because the drag moves the pointer
    // 20 pixels right. The column limit of width minus 30 keeps that second point inside the
    // window: for a width of 200, x stops at 167 and the right-hand probe at 187.
    for (int y = 2; y < window->height(); y += 3)
        for (int x = 2; x < window->width() - 30; x += 3)
            if (!window->childAt(QPoint(x, y)) && !window->childAt(QPoint(x + 20, y)))
                return QPoint(x, y);
    // No free point was found. The caller's QVERIFY2 on x() >= 0 turns this into a named failure
    // instead of a press at a bogus spot.
    return QPoint(-1, -1);
}

// Returns the member named title for the string "title", and title_ICO for any other string. The
// static_casts give both branches of the conditional one type, because the two members need not
// share a class. T must have both members.
template <class T>
QWidget *titleOrIcon(T *w, const QString &handle)
{
    return handle == QLatin1String("title") ? static_cast<QWidget *>(w->title) : static_cast<QWidget *>(w->title_ICO);
}

// Maps a data-row handle name to a widget. "background" is the window itself. Other names are
// resolved through the first form class the window casts to.
QWidget *handleOf(Form *w, const QString &handle)
{
    if (handle == QLatin1String("background"))
        return w;
    if (auto *e = qobject_cast<Main *>(w)) return titleOrIcon(e, handle);
    if (auto *e = qobject_cast<playList_Form *>(w)) return titleOrIcon(e, handle);
    if (auto *e = qobject_cast<doLrcForm *>(w)) return titleOrIcon(e, handle);
    if (auto *e = qobject_cast<another_PlayInfo_Form *>(w)) return titleOrIcon(e, handle);
    if (auto *e = qobject_cast<playSetForm *>(w)) return titleOrIcon(e, handle);
    if (auto *e = qobject_cast<listControl_Form *>(w)) return titleOrIcon(e, handle);
    if (auto *e = qobject_cast<playInfo_Form *>(w)) return titleOrIcon(e, handle);
    if (auto *e = qobject_cast<check_SoundDriver_Form *>(w)) return titleOrIcon(e, handle);
    // Reached for any form without title handles, including VideoScreen_Form and welcomeForm,
    // whose rows only ask for "background". The caller's QVERIFY(h) then fails instead of
    // dereferencing null.
    return nullptr;
}

} // namespace

// Runs against one Main and one playList_Form, fetched once in initTestCase and shared by every
// slot. Each slot therefore puts back the shown, enabled and docked state it relies on before
// acting.
class tst_window_input : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Paths of three WAV files in the temporary folder. The files themselves are written lazily by
    // fillList, since a Shift+Del row deletes one from disk.
    QStringList tracks;
    Main *m = nullptr;
    playList_Form *list = nullptr;
    // What the actions showed: dialogs and the window state when each opened.
    QStringList dialogs;
    // Counted by the two menu callbacks: menus for the main window's menu, playlistMenus for the
    // playlist's.
    int menus = 0, playlistMenus = 0;
    // Set when a menu opens. For the main menu it is true if either window of the pair is topmost;
    // for the playlist menu it is true only if both are.
    bool pairPinnedAtMenu = false;
    // The string the about-form callback received, compared against the text after "about " in the
    // effect column.
    QString aboutHand;
    // Exit code caught by the exit override. A value of -1 means no exit was asked for since the
    // last reset.
    int ended = -1;

    // Refills the list with the three tracks in order, recreating any file an earlier row deleted.
    // Rows later expect three entries with the second at index 1.
    void fillList()
    {
        list->clear_Entries();
        for (const QString &t : tracks) {
            if (!QFile::exists(t))
                QVERIFY(media::writeWav(t, 3000, 440));
            list->add_Entry(t);
        }
    }

    // Sends a press and then a release to the same widget. The shortcuts act on the release only
    // when its press went to that widget, as heldKeysAndStrayReleases checks.
    void release(QWidget *target, Qt::Key key, Qt::KeyboardModifiers mods)
    {
        QTest::keyPress(target, key, mods);
        QTest::keyRelease(target, key, mods);
    }

private slots:
    void initTestCase()
    {
        // Installed before anything else runs, so the forms fetched below are created with the
        // links already in place.
        engineLinks::install();
        QVERIFY(dir.isValid());
        // Audio goes to the "null" output, so playback can reach "playing" without a sound device.
        mci::setAudioOutput(QStringLiteral("null"));
        // The list and the deletion log go to this test's own folders: left
        // empty they would name files in the working folder, which a run
        // before this one has already filled.
        playListSave_Folder = dir.filePath(QStringLiteral("List"));
        delFilesLog_Folder = dir.filePath(QStringLiteral("DelFilesLog"));
        QVERIFY(QDir().mkpath(playListSave_Folder) && QDir().mkpath(delFilesLog_Folder));
        for (int i = 0; i < 3; ++i)
            tracks << dir.filePath(QStringLiteral("track %1.wav").arg(i + 1));
        // Every message box is logged as "message" and answered Yes. That lets a Del confirmation
        // go through without a modal dialog blocking the test.
        msgbox::setAnswerer([this](const msgbox::Request &) {
            dialogs << QStringLiteral("message");
            return int(msgbox::Yes);
        });
        // Returns a value-initialised Answer without showing a dialog. The log entry tells the two
        // F7 paths apart: "add to list" if the main window is still enabled when the dialog is
        // asked for, otherwise "open in main".
        myCommondialog::setAnswerer([this](const myCommondialog::Request &) {
            // Which window's F7 it was shows in the state of the two windows.
            dialogs << (m->isEnabled() ? QStringLiteral("add to list") : QStringLiteral("open in main"));
            return myCommondialog::Answer{};
        });
        // Replaces the real context menus with recorders. The test can then count them and see
        // whether the pair was topmost at the moment each opened.
        formLinks::attachMenus(
            [this](const QPoint &) {
                ++menus;
                pairPinnedAtMenu = window::isTopmost(m) || window::isTopmost(list);
            },
            [this](const QPoint &) {
                ++playlistMenus;
                pairPinnedAtMenu = window::isTopmost(m) && window::isTopmost(list);
            });
        formLinks::attachAboutForm([this](const QString &hand) { aboutHand = hand; });
        // Keeps an Esc shortcut from ending the test process; the exit code is only stored in
        // ended.
        app::setExitOverride([this](int code) { ended = code; });
        // Applied before the forms are fetched, so they are built with the skin applied.
        skin_Set_All();
        m = forms::get<Main>();
        list = forms::get<playList_Form>();
        // Move takes the same units as Left and Top; the drag test shows 15 of them per pixel, so
        // 1500 is 100 pixels.
        m->Move(1500, 1500);
        m->show();
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        QVERIFY(QTest::qWaitForWindowExposed(list, stateWait));
    }

    // Puts the exit path back before the process ends.
    void cleanupTestCase() { app::setExitOverride(nullptr); }

    // ---- shortcuts ----

    void shortcuts_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect");
        // Modifiers are stored as int to match the int column and are turned back into flags in
        // shortcuts().
        const int shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, none = 0;
        QTest::newRow("Shift+Del in the list deletes from disk") << "list" << int(Qt::Key_Delete) << shift << "disk";
        QTest::newRow("Ctrl+Shift+Del in the list only removes") << "list" << int(Qt::Key_Delete) << (ctrl | shift) << "list";
        QTest::newRow("Del in the list only removes") << "list" << int(Qt::Key_Delete) << none << "list";
        QTest::newRow("Del in the main window: nothing") << "main" << int(Qt::Key_Delete) << none << "nothing";
        QTest::newRow("Enter in the main window: nothing") << "main" << int(Qt::Key_Return) << none << "nothing";
        // "row 2" is the second entry, which shortcuts() selects. A play from the list shows as
        // current_Play_Index 2 and nowPlay_File tracks[1].
        QTest::newRow("Enter in the list plays") << "list" << int(Qt::Key_Return) << none << "plays row 2";
        QTest::newRow("keypad Enter in the list plays") << "list" << int(Qt::Key_Enter) << none << "plays row 2";
        QTest::newRow("F2 in the list plays its row") << "list" << int(Qt::Key_F2) << none << "plays row 2";
        QTest::newRow("F2 in the main window plays") << "main" << int(Qt::Key_F2) << none << "plays";
        QTest::newRow("F7 in the main window opens") << "main" << int(Qt::Key_F7) << none << "open in main";
        QTest::newRow("F7 in the list adds") << "list" << int(Qt::Key_F7) << none << "add to list";
        QTest::newRow("Ctrl+F4 stops") << "main" << int(Qt::Key_F4) << ctrl << "stops";
        QTest::newRow("F4 in the list stops") << "list" << int(Qt::Key_F4) << none << "stops";
        QTest::newRow("Ctrl+A selects all") << "list" << int(Qt::Key_A) << ctrl << "all selected";
        QTest::newRow("A alone: nothing") << "list" << int(Qt::Key_A) << none << "nothing";
        QTest::newRow("F8 hides the playlist") << "main" << int(Qt::Key_F8) << none << "playlist hidden";
        QTest::newRow("F8 from the list") << "list" << int(Qt::Key_F8) << shift << "playlist hidden";
        QTest::newRow("F12 from the main window") << "main" << int(Qt::Key_F12) << none << "about Main";
        QTest::newRow("F12 from the list") << "list" << int(Qt::Key_F12) << none << "about playList_Form";
        QTest::newRow("Ctrl+S opens the settings") << "list" << int(Qt::Key_S) << ctrl << "settings";
    }
    // Each row starts from the same state: music closed, three fresh entries, the pair shown and
    // docked, the second row current and the only one selected. Both windows are enabled, the logs
    // are empty and track 0 is set as now playing. It then sends one key release and checks the
    // effect named in the data.
    void shortcuts()
    {
        QFETCH(QString, window);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        close_Music(0);
        fillList();
        list->show();
        m->playList_Is_Show = true;
        set_Main_Place(true);
        // Index 1 with only i == 1 selected makes the second entry the single target of Del, Enter
        // and F2.
        list->playList_Item->setListIndex(1);
        for (int i = 0; i < 3; ++i)
            list->playList_Item->setSelected(i, i == 1);
        m->setEnabled(true);
        list->setEnabled(true);
        dialogs.clear();
        aboutHand.clear();
        // Starts at 0, so a value of 2 afterwards can only come from the key acting on the
        // selected row.
        current_Play_Index = 0;
        nowPlay_File = tracks[0];
        // The stop rows need something playing first; the check waits until the engine reports
        // "playing".
        if (effect == QLatin1String("stops")) {
            QVERIFY(open_Music(tracks[0]));
            QVERIFY(play_Music());
            QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        }

        // Keys for the list go to its item view, not the form, because that is the widget holding
        // keyboard focus in the list.
        QWidget *target = window == QLatin1String("main") ? static_cast<QWidget *>(m) : list->playList_Item;
        // Taken before the key, for the check that F8 leaves the main window where it was.
        const QPoint mainWasAt = m->pos();
        release(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // Both deletes ask once and drop the second entry. The file survives only for a plain
        // removal, so "disk" expects it gone and "list" expects it kept.
        if (effect == QLatin1String("disk") || effect == QLatin1String("list")) {
            QCOMPARE(dialogs, QStringList{QStringLiteral("message")});
            QTRY_COMPARE_WITH_TIMEOUT(list->playList_Item->ListCount(), 2, stateWait);
            QVERIFY(!list->List1->holds(tracks[1]));
            QCOMPARE(QFile::exists(tracks[1]), effect == QLatin1String("list"));
        } else if (effect == QLatin1String("nothing")) {
            QVERIFY(dialogs.isEmpty());
            QCOMPARE(list->playList_Item->ListCount(), 3);
            QCOMPARE(list->playList_Item->SelCount(), 1);
            QVERIFY(mode() != QLatin1String("playing"));
        } else if (effect == QLatin1String("plays row 2")) {
            // Waits for playback, then checks that the selected second entry was played, not the
            // preset track 0.
            QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
            QCOMPARE(current_Play_Index, 2);
            QCOMPARE(nowPlay_File, tracks[1]);
        } else if (effect == QLatin1String("plays")) {
            QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
            QCOMPARE(nowPlay_File, tracks[0]);
        } else if (effect == QLatin1String("stops")) {
            QTRY_VERIFY_WITH_TIMEOUT(mode() != QLatin1String("playing"), stateWait);
        } else if (effect == QLatin1String("all selected")) {
            // Ctrl+A may finish later while it pumps messages, so the count is awaited and the
            // list must then no longer be busy.
            QTRY_COMPARE_WITH_TIMEOUT(list->playList_Item->SelCount(), 3, stateWait);
            QVERIFY(!list->isBusy());
        } else if (effect == QLatin1String("playlist hidden")) {
            QVERIFY(!list->isVisible());
            QVERIFY(!m->playList_Is_Show);
            // The main window is not moved: it stays where the docked pair had it.
            QCOMPARE(m->pos(), mainWasAt);
            // Already hidden: F8 only brings the main window up.
            const QPoint at = m->pos();
            // A second F8 with the list already hidden must not show the list or move the main
            // window.
            release(m, Qt::Key_F8, {});
            QVERIFY(!list->isVisible());
            QCOMPARE(m->pos(), at);
            QVERIFY(m->isVisible());
        } else if (effect.startsWith(QLatin1String("about "))) {
            // The about box itself holds the two windows (tst_keys_program).
            QCOMPARE(aboutHand, effect.mid(6));
        } else if (effect == QLatin1String("settings")) {
            playSetForm *dialog = forms::get<playSetForm>();
            QVERIFY(dialog->isVisible());
            QVERIFY(!m->isEnabled());
            QVERIFY(!list->isEnabled());
            dialog->hide();
            QVERIFY(m->isEnabled());
        } else {
            // The remaining effects, "open in main" and "add to list", are the exact single entry
            // the common-dialog answerer logs.
            QCOMPARE(dialogs, QStringList{effect});
        }
        // Stops playback so the next row's "stops" case and "nothing" checks start from silence.
        close_Music(0);
    }

    // Ctrl+A pumps messages between rows; rows taken away meanwhile are not
    // selected past the end, and the list is usable again afterwards.
    void selectAllWhileRowsGo()
    {
        // Ten thousand entries make selecting all long enough to pump messages many times; the
        // paths need not exist on disk.
        list->clear_Entries();
        for (int i = 0; i < 10000; ++i)
            list->add_Entry(QStringLiteral("/nowhere/song %1.mp3").arg(i));
        QTimer shrink;
        // Removes up to 500 entries from the end each time it fires, while the Ctrl+A selection is
        // still walking the rows.
        connect(&shrink, &QTimer::timeout, this, [this] {
            for (int i = 0; i < 500 && list->playList_Item->ListCount() > 0; ++i)
                list->remove_Entry(list->playList_Item->ListCount() - 1);
        });
        // An interval of 0 fires whenever the event loop runs, which here is only inside Ctrl+A's
        // own message pumping.
        shrink.start(0);
        release(list->playList_Item, Qt::Key_A, Qt::ControlModifier);
        shrink.stop();
        // Fewer than 10000 entries proves the timer ran during the selection. The selection must
        // then match the shrunken list exactly, and List1 must agree with the view.
        QVERIFY(list->playList_Item->ListCount() < 10000);
        QCOMPARE(list->playList_Item->SelCount(), list->playList_Item->ListCount());
        QCOMPARE(list->List1->ListCount(), list->playList_Item->ListCount());
        QVERIFY(!list->isBusy());
        list->clear_Entries();
    }

    // F11 acts only while a video is open (the main window's video button shows).
    void f11TogglesTheVideoWindow()
    {
        // With the video button hidden, F11 must not show the video window. isLoaded is checked
        // first so the check does not create the form.
        m->videoScreen_Button->hide();
        release(m, Qt::Key_F11, {});
        QVERIFY(!forms::isLoaded<VideoScreen_Form>() || !forms::get<VideoScreen_Form>()->isVisible());

        m->videoScreen_Button->show();
        release(m, Qt::Key_F11, {});
        VideoScreen_Form *video = forms::get<VideoScreen_Form>();
        QVERIFY(video->isVisible());
        QVERIFY(window::isTopmost(video));
        // Ctrl+F11 from the list's view hides the video window again.
        release(list->playList_Item, Qt::Key_F11, Qt::ControlModifier);
        QVERIFY(!video->isVisible());
        m->videoScreen_Button->hide();
    }

    // X11 sends a release for every repeat of a held key; only the real
    // release acts. A release whose press went elsewhere does not act either.
    void heldKeysAndStrayReleases()
    {
        fillList();
        list->show();
        m->playList_Is_Show = true;
        // The release built here has autorepeat set, as X11 sends for a held key. It must leave
        // the playlist shown; only the later real release hides it.
        QTest::keyPress(m, Qt::Key_F8);
        QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_F8, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(m, &repeat);
        QVERIFY(list->isVisible());
        QTest::keyRelease(m, Qt::Key_F8);
        QVERIFY(!list->isVisible());

        // Esc pressed to close a menu or a dialog, let go over the main window.
        ended = -1;
        // The press goes to the list's view and the first release to the main window. That stray
        // release must not quit; the release on the pressed widget does, with code 0.
        QTest::keyPress(list->playList_Item, Qt::Key_Escape);
        QTest::keyRelease(m, Qt::Key_Escape);
        QCOMPARE(ended, -1);
        QTest::keyRelease(list->playList_Item, Qt::Key_Escape);
        QCOMPARE(ended, 0);
    }

    // ---- dragging ----

    void dragEveryHandle_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("handle");
        // Seven forms times three handles give 21 rows. The four rows added by hand cover forms
        // that have fewer handles.
        const QStringList three{QStringLiteral("background"), QStringLiteral("title"), QStringLiteral("title_ICO")};
        for (const char *w : {"Main", "playList_Form", "doLrcForm", "another_PlayInfo_Form", "playSetForm", "playInfo_Form",
                              "check_SoundDriver_Form"})
            for (const QString &h : three)
                QTest::newRow(qPrintable(QLatin1String(w) + QLatin1Char('.') + h)) << QString::fromLatin1(w) << h;
        QTest::newRow("listControl_Form.background") << "listControl_Form" << "background";
        QTest::newRow("listControl_Form.title_ICO") << "listControl_Form" << "title_ICO";
        QTest::newRow("VideoScreen_Form.background") << "VideoScreen_Form" << "background";
        QTest::newRow("welcomeForm.background") << "welcomeForm" << "background";
    }
    // Shows the chosen form and moves it, and for the main window or playlist moves the other half
    // of the pair far away and hides it. It then drags the handle 20 pixels right and checks that
    // the form moved by 300 units horizontally and not at all vertically. The hidden partner must
    // move by the same amount, stay hidden, and leave neither window topmost.
    void dragEveryHandle()
    {
        QFETCH(QString, window);
        QFETCH(QString, handle);
        Form *w = nullptr;
        if (window == QLatin1String("Main")) w = m;
        else if (window == QLatin1String("playList_Form")) w = list;
        else if (window == QLatin1String("doLrcForm")) w = forms::get<doLrcForm>();
        else if (window == QLatin1String("another_PlayInfo_Form")) w = forms::get<another_PlayInfo_Form>();
        else if (window == QLatin1String("playSetForm")) w = forms::get<playSetForm>();
        else if (window == QLatin1String("listControl_Form")) w = forms::get<listControl_Form>();
        else if (window == QLatin1String("VideoScreen_Form")) w = forms::get<VideoScreen_Form>();
        else if (window == QLatin1String("welcomeForm")) w = forms::get<welcomeForm>();
        else if (window == QLatin1String("playInfo_Form")) w = forms::get<playInfo_Form>();
        else if (window == QLatin1String("check_SoundDriver_Form")) w = forms::get<check_SoundDriver_Form>();
        QVERIFY(w);
        // The other window of the pair moves along even while hidden.
        Form *other = w == m ? static_cast<Form *>(list) : w == list ? static_cast<Form *>(m) : nullptr;
        w->show();
        w->Move(1500, 1200);
        if (other) {
            other->Move(6000, 4500);
            other->hide();
        }
        QVERIFY(QTest::qWaitForWindowExposed(w, stateWait));

        QWidget *h = handleOf(w, handle);
        QVERIFY(h);
        // Title handles are pressed at (4,4), clamped into small handles; a handle 3 pixels wide
        // gets x = 2.
        const QPoint p = h == w ? backgroundPoint(w) : QPoint(qMin(4, h->width() - 1), qMin(4, h->height() - 1));
        QVERIFY2(p.x() >= 0, "no free background point");
        const double left = w->Left(), top = w->Top();
        const double otherLeft = other ? other->Left() : 0, otherTop = other ? other->Top() : 0;

        QTest::mousePress(h, Qt::LeftButton, {}, p);
        // The press stores the start in units of 15 per pixel, so a press at x 4 stores 60.
        QCOMPARE(drag_Start_X, float(p.x() * 15));
        QCOMPARE(drag_Start_Y, p.y() * 15);
        QTest::mouseMove(h, p + QPoint(20, 0));
        QTest::mouseRelease(h, Qt::LeftButton, {}, p);
        // The 20-pixel move gives 20 × 15 = 300 units, measured from the Left read before the
        // press.
        QCOMPARE(w->Left(), left + 300);
        QCOMPARE(w->Top(), top);
        if (other) {
            QCOMPARE(other->Left(), otherLeft + 300);
            QCOMPARE(other->Top(), otherTop);
            QVERIFY(!other->isVisible());
            QVERIFY(!window::isTopmost(m));
            QVERIFY(!window::isTopmost(list));
        }
        // Forms other than the main window are hidden again so the next row starts with only its
        // own form shown. The partner is shown again because later tests expect the pair visible.
        if (w != m)
            w->hide();
        if (other)
            other->show();
    }

    // Only the left button alone drags; the right release opens the window's
    // menu, a middle click none; the pair is never left on top.
    void buttonsOnThePair_data()
    {
        QTest::addColumn<bool>("onList");
        QTest::newRow("main window") << false;
        QTest::newRow("playlist") << true;
    }
    // Plays right, left-plus-right, middle and stray-left clicks on the title of one window of the
    // docked pair. None may move the window. The right release must open that window's own menu,
    // and the pair must end with neither window topmost.
    void buttonsOnThePair()
    {
        QFETCH(bool, onList);
        m->show();
        list->show();
        set_Main_Place(true);
        Form *w = onList ? static_cast<Form *>(list) : m;
        QWidget *h = onList ? static_cast<QWidget *>(list->title) : m->title;
        const QPoint p(4, 4);
        const QPoint at = w->pos();

        // A right-button press followed by a move must not start a drag.
        QTest::mousePress(h, Qt::RightButton, {}, p);
        QTest::mouseMove(h, p + QPoint(20, 10));
        QCOMPARE(w->pos(), at);
        menus = playlistMenus = 0;
        QTest::mouseRelease(h, Qt::RightButton, {}, p);
        QCOMPARE(menus, onList ? 0 : 1);
        QCOMPARE(playlistMenus, onList ? 1 : 0);
        // The playlist's menu opens while the pair is still pinned, the main one after.
        QCOMPARE(pairPinnedAtMenu, onList);
        QVERIFY(!window::isTopmost(m) && !window::isTopmost(list));

        // With the left button already down, a right press must stop the move from dragging the
        // window.
        QTest::mousePress(h, Qt::LeftButton, {}, p);
        QTest::mousePress(h, Qt::RightButton, {}, p);
        QTest::mouseMove(h, p + QPoint(20, 10));
        QCOMPARE(w->pos(), at);
        QTest::mouseRelease(h, Qt::RightButton, {}, p);
        QTest::mouseRelease(h, Qt::LeftButton, {}, p);

        menus = playlistMenus = 0;
        QTest::mousePress(h, Qt::MiddleButton, {}, p);
        // The middle press pins both windows on top; its release must unpin them without opening
        // any menu.
        QVERIFY(window::isTopmost(m) && window::isTopmost(list));
        QTest::mouseRelease(h, Qt::MiddleButton, {}, p);
        QCOMPARE(menus + playlistMenus, 0);
        QVERIFY(!window::isTopmost(m) && !window::isTopmost(list));

        // A release that never reaches the handle: the pointer went to another window.
        QWidget elsewhere;
        elsewhere.resize(50, 50);
        elsewhere.show();
        QTest::mousePress(h, Qt::LeftButton, {}, p);
        QVERIFY(window::isTopmost(m) && window::isTopmost(list));
        // The left release goes to another window, so the handle never sees it. The pair must
        // still come off the top, possibly later, hence the retrying check.
        QTest::mouseRelease(&elsewhere, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(!window::isTopmost(m) && !window::isTopmost(list), stateWait);
        QCOMPARE(w->pos(), at);
    }

    // A press on a control that is no handle, then moves: the window stays.
    void controlsAreNoHandles()
    {
        m->show();
        list->show();
        const QPoint mainAt = m->pos(), listAt = list->pos();
        for (QWidget *c : {static_cast<QWidget *>(m->playButton), static_cast<QWidget *>(list->playList_Item->viewport()),
                           static_cast<QWidget *>(list->addFile)}) {
            QTest::mousePress(c, Qt::LeftButton, {}, QPoint(3, 3));
            QTest::mouseMove(c, QPoint(23, 13));
            QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(23, 13));
            QCOMPARE(m->pos(), mainAt);
            QCOMPARE(list->pos(), listAt);
        }
        // Clearing the dialog log here keeps any dialog these clicks asked for out of later
        // checks.
        dialogs.clear();
    }
};

// Builds the application and runs the private slots in order, so initTestCase sets up the shared
// forms before any test uses them.
QTEST_MAIN(tst_window_input)
#include "tst_window_input.moc"
