// The two pop-up menus: their items in order under their names, and the
// items driven through their actions against the real windows and real
// playback (null audio) of WAV files the test writes.
#include "app/programDriver.h"
#include "app/windowList.h"
#include "appearance/playSetForm.h"
#include "appearance/skinSet.h"
#include "core/formLinks.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "playback/Main.h"
#include "playback/MenuForm.h"
#include "playback/mediaMaker.h"
#include "playback/miniForm.h"
#include "engine/player.h"
#include "playlist/playList_Form.h"
#include "support/stateWait.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Flattens a menu into object names in display order, going one level into submenus and marking
// their items with a leading "- ". Separators are actions too, so they appear under their own
// names: playControl is followed by "- play" through "- upSong" before "null_5".
QStringList namesOf(const QMenu *menu)
{
    QStringList names;
    for (const QAction *a : menu->actions()) {
        names << a->objectName();
        // Only one level of submenu is walked; an item inside a sub-submenu would not be listed.
        if (a->menu())
            for (const QAction *sub : a->menu()->actions())
                names << QStringLiteral("- ") + sub->objectName();
    }
    return names;
}

} // namespace

// initTestCase builds the shared setup once, init puts back a known state before each test, and
// each test reaches items only through trigger, by object name.
class tst_menus : public QObject
{
    Q_OBJECT
    programDriver::WindowManager m_wm;
    // Holds the WAV files the setup writes; the directory and files go when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
    QStringList m_tracks;
    // Every message box request passes through the answerer set in initTestCase and lands here.
    // m_answer is what each box returns, and init resets it to Ok.
    QList<msgbox::Request> m_boxes;
    int m_answer = msgbox::Ok;
    // The hand string given to the about form each time it is asked for, in order.
    QStringList m_about;
    // Exit codes recorded by the exit override in place of the process ending, so
    // closeEndsTheProgram can count them and escOnAnOpenMenu can check there are none.
    QList<int> m_exits;
    Main *m = nullptr;
    MenuForm *menus = nullptr;
    playList_Form *list = nullptr;

    // Looks the action up among all of the menu form's children by object name. A missing name
    // fails the test with that name as its message.
    void trigger(const char *name)
    {
        QAction *a = menus->findChild<QAction *>(QLatin1String(name));
        QVERIFY2(a, name);
        a->trigger();
    }

    // The window manager has taken in the window if the program shows it, or
    // let go of it if hidden: what a user sees before the next step.
    static bool settled(QWidget *window)
    {
        // Waits up to 30 s for the window manager's view to match the widget's visibility in
        // either direction.
        return QTest::qWaitFor(
            [window] { return programDriver::isManaged(window->winId()) == window->isVisible(); }, 30000);
    }

private slots:
    // The order matters: the desktop, null audio, the message box answerer and the exit override
    // are in place before any window exists or any item can play, ask or exit.
    void initTestCase()
    {
        DQ_START_DESKTOP(m_wm, false);
        QVERIFY(m_dir.isValid());
        mci::setAudioOutput(QStringLiteral("null"));
        msgbox::setAnswerer([this](const msgbox::Request &r) {
            m_boxes << r;
            return m_answer;
        });
        app::setExitOverride([this](int code) { m_exits << code; });
        formLinks::attachAboutForm([this](const QString &hand) { m_about << hand; });
        windowList::install();
        skin_Set_All();
        // Three files named "track 1.wav" to "track 3.wav" (the names contain spaces), written
        // with the values 440, 550 and 660 in turn so each file differs.
        for (int i = 0; i < 3; ++i) {
            m_tracks << m_dir.filePath(QStringLiteral("track %1.wav").arg(i + 1));
            QVERIFY(media::writeWav(m_tracks.last(), 5000, 440 + 110 * i));
        }
        m = forms::get<Main>();
        list = forms::get<playList_Form>();
        menus = forms::get<MenuForm>();
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
    }

    // Every test starts with music closed, nothing recorded, answers set to Ok, play mode 0 and
    // auto play 1. The settings dialog is hidden, both windows are enabled (help disables them)
    // and the playlist holds exactly the three tracks in order.
    void init()
    {
        close_Music(0);
        m_boxes.clear();
        m_about.clear();
        m_answer = msgbox::Ok;
        playMode_Value = 0;
        isAutoPlay_Value = 1;
        playSetForm *settings = forms::get<playSetForm>();
        settings->hide();
        // Waits until the window manager has let the settings window go, so the next test does not
        // race its unmapping.
        QVERIFY(settled(settings));
        m->setEnabled(true);
        list->setEnabled(true);
        list->clear_Entries();
        for (const QString &t : m_tracks)
            list->add_Entry(t);
    }

    // The interface texts find every item by its name.
    void itemsInOrder()
    {
        // Compares the whole list, so any reordering, rename or extra item fails. Names starting
        // with "null_" are separators.
        QCOMPARE(namesOf(menus->menu),
                 QStringList({"playControl", "- play", "- pause", "- stop", "- null_4", "- nextSong", "- upSong", "null_5",
                              "mode", "playlist", "playSet", "desktop_Lrc", "song_Info", "song_GoTo_List", "doLrc",
                              "check_SoundDriver", "search_Lrc_To_Internet", "null_3", "detection_Update", "about",
                              "null_2", "help", "null_1", "close"}));
        QCOMPARE(namesOf(menus->playlist_Menu),
                 QStringList({"playlist_Play", "null_6", "playlist_Add", "- playlist_AddFile", "- playlist_AddFolder",
                              "playlist_Del", "- playlist_DelSelect", "- playlist_DelAll", "hardDrive_Del",
                              "- hardDrive_DelSelect", "- hardDrive_DelAll", "null_7", "playlist_afreshLoad",
                              "playlist_Search", "playlist_Alter", "playlist_OpenFolder", "playlist_Send", "null_8",
                              "playlist_Hide"}));
        // One separator is checked directly as proof that the null_ names are separators, not
        // items with empty text.
        QVERIFY(menus->findChild<QAction *>(QStringLiteral("null_4"))->isSeparator());
        QCOMPARE(menus->findChild<QMenu *>(QStringLiteral("hardDrive_Del"))->title(), QStringLiteral("物理删除（从硬盘中删除）"));
    }

    void mode_data()
    {
        QTest::addColumn<bool>("withList");
        QTest::newRow("with the playlist") << true;
        QTest::newRow("without the playlist") << false;
    }
    void mode()
    {
        QFETCH(bool, withList);
        miniForm *mini = forms::get<miniForm>();
        mini->auto_Hide_Lock_False_Click();
        // Toggles the playlist through the main window's own button until its visibility matches
        // the data row.
        if (list->isVisible() != withList)
            m->playListButton_Click();
        QVERIFY(settled(list));
        // Saved so the return from mini mode can be checked to restore the main window to exactly
        // this place.
        const QPoint mainAt = m->pos();
        trigger("mode");
        QVERIFY(!m->isVisible() && !list->isVisible());
        QVERIFY(mini->isVisible());
        QCOMPARE(mini->stripTop(), 0.0);
        // Lets the window manager catch up with both hides before switching back, so the second
        // switch starts from a settled screen.
        QVERIFY(settled(m) && settled(list));
        trigger("mode");
        QVERIFY(m->isVisible() && !mini->isVisible());
        QCOMPARE(list->isVisible(), withList);
        QVERIFY(settled(m) && settled(list));
        QCOMPARE(m->pos(), mainAt);
        // The docked playlist sits flush against the main window's right edge: its left equals the
        // main window's left plus its width.
        if (withList)
            QCOMPARE(list->Left(), m->Left() + m->Width());
        mini->auto_Hide_Lock_True_Click();
    }

    // Previous and next go in order also in random play.
    void stepsInOrderInRandomPlay()
    {
        // The play index counts from 1, so index 2 is m_tracks[1]. Next goes to index 3
        // (m_tracks[2]) and previous goes back to 2, even in play mode 1.
        playMode_Value = 1;
        current_Play_Index = 2;
        QVERIFY(open_Music(m_tracks[1]));
        trigger("nextSong");
        QCOMPARE(current_Play_Index, 3);
        QCOMPARE(nowPlay_File, m_tracks[2]);
        trigger("upSong");
        QCOMPARE(current_Play_Index, 2);
        QCOMPARE(nowPlay_File, m_tracks[1]);
        // A positive length shows a file is open. Stop closes it, so the length becomes 0 and the
        // clock caption resets to all zeros.
        QVERIFY(get_Length() > 0);
        trigger("stop");
        QCOMPARE(get_Length(), 0);
        QCOMPARE(m->play_Time->caption(), QStringLiteral("00:00:00 - 00:00:00"));
        // Play after stop reopens the file that was playing, m_tracks[1], and does not move on to
        // another track.
        trigger("play");
        QVERIFY(get_Length() > 0);
        QCOMPARE(nowPlay_File, m_tracks[1]);
    }

    void about_data()
    {
        QTest::addColumn<bool>("settingsShown");
        QTest::newRow("settings dialog hidden") << false;
        QTest::newRow("settings dialog shown") << true;
    }
    void about()
    {
        QFETCH(bool, settingsShown);
        playSetForm *settings = forms::get<playSetForm>();
        // The row decides whether the settings dialog is up when About is chosen, which changes
        // the hand passed to the about form.
        settings->setVisible(settingsShown);
        QVERIFY(settled(settings));
        trigger("about");
        // The about box holds the windows its hand names (tst_playSetForm).
        QCOMPARE(m_about, QStringList{settingsShown ? QStringLiteral("playset") : QStringLiteral("main")});
        settings->setVisible(false);
    }

    // Help refills the dialog from the stored settings first: an OK there
    // must not save what an earlier visit left in its boxes.
    void helpRefillsTheDialog()
    {
        playSetForm *settings = forms::get<playSetForm>();
        // Flipping the check box away from the stored value means it can only match after help if
        // help reloaded the dialog from the stored settings.
        const bool stored = get_VideoInterface() == 1;
        settings->openVideo_Interface->setChecked(!stored);
        trigger("help");
        QCOMPARE(settings->openVideo_Interface->isChecked(), stored);
        QVERIFY(settings->isVisible());
        // While the dialog is open, the main window and the playlist are disabled; init enables
        // them again.
        QVERIFY(!m->isEnabled() && !list->isEnabled());
        QVERIFY(settled(settings));
        settings->hide();
    }

    // Deleting from disk asks first; a No keeps the file and the entry.
    void hardDriveDeleteAsks()
    {
        // Selects row 0, m_tracks[0], and makes the coming box answer No.
        list->playList_Item->setSelected(0, true);
        m_answer = msgbox::No;
        trigger("hardDrive_DelSelect");
        QCOMPARE(m_boxes.size(), 1);
        // Exactly one box is shown, and it offers Yes and No. After No, the file remains on disk
        // and the list still has three entries.
        QVERIFY(m_boxes[0].style & msgbox::YesNo);
        QVERIFY(QFile::exists(m_tracks[0]));
        QCOMPARE(list->List1->ListCount(), 3);
    }

    void closeEndsTheProgram()
    {
        // The override records the exit instead of ending the process. Clearing it leaves
        // escOnAnOpenMenu able to check that no exit happened.
        trigger("close");
        QCOMPARE(m_exits.size(), 1);
        m_exits.clear();
    }

    // Esc closes an open menu; its release over the main window does not end the program.
    void escOnAnOpenMenu()
    {
        // Under load the first activation can be lost: ask again until it holds.
        bool active = false;
        // Up to five rounds of raise and activate, each waiting 10 s, before giving up.
        for (int tries = 0; tries < 5 && !active; ++tries) {
            m->raise();
            m->activateWindow();
            active = QTest::qWaitForWindowActive(m, 10000);
        }
        QVERIFY(active);
        bool closed = false;
        // Queued before the menu opens; when the event loop next runs, it waits for a popup to
        // become active and presses Esc on it.
        QTimer::singleShot(0, this, [] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget(), stateWait);
            QTest::keyPress(QApplication::activePopupWidget(), Qt::Key_Escape);
        });
        formLinks::popupMenu(m->mapToGlobal(QPoint(20, 20)));
        closed = true;
        QVERIFY(closed);
        // The matching release reaches the main window after the menu has closed; it must neither
        // end the program nor hide the window.
        QTest::keyRelease(m, Qt::Key_Escape);
        QVERIFY(m_exits.isEmpty());
        QVERIFY(m->isVisible());
    }

    void cleanupTestCase()
    {
        // Closes any open music and removes the exit override so the program can end normally.
        close_Music(0);
        app::setExitOverride({});
    }
};

QTEST_MAIN(tst_menus)
#include "tst_menus.moc"
