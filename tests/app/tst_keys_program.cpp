// The whole program under a real window manager (openbox), keys as real X
// key events (xdotool) to whichever window is active, as a new user gives
// them: a dialog takes the focus and its keys; a window held disabled by an
// open dialog acts on no key, even when a click made it the active window;
// the playlist's keys keep working after Ctrl+A; Shift+Del deletes what was
// selected when it was pressed; the playlist is borderless and stays docked;
// the tray brings a covered main window forward.
#include "app/programDriver.h"
#include "app/startLoad_Form.h"
#include "app/trayHost.h"
#include "appearance/aboutForm.h"
#include "appearance/playSetForm.h"
#include "core/publciParameter.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "playback/Main.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/formSetWindows.h"
#include "playback/mediaMaker.h"
#include "playback/miniForm.h"
#include "playback/playInfo_Form.h"
#include "engine/player.h"
#include "playlist/ListBox.h"
#include "playlist/listControl_Form.h"
#include "playlist/playList_Form.h"
#include "support/stateWait.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Which windows took a click, enabled or not.
class ClickWatch : public QObject
{
public:
    QSet<QWidget *> clicked;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType())
            clicked.insert(static_cast<QWidget *>(watched)->window());
        return false;
    }
};

// The window manager's frame around a window: left, right, top, bottom.
QList<int> frameExtents(QWidget *w)
{
    const QString out = programDriver::toolOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                                                             QStringLiteral("_NET_FRAME_EXTENTS")});
    const qsizetype eq = out.indexOf(u'=');
    QList<int> sides;
    if (eq < 0)
        return sides;
    for (const QString &n : out.mid(eq + 1).split(u',', Qt::SkipEmptyParts))
        sides << n.trimmed().toInt();
    return sides;
}

bool borderless(QWidget *w)
{
    QList<int> sides;
    // The window manager writes the extents once it has taken the window on.
    if (!QTest::qWaitFor([&] { return (sides = frameExtents(w)).size() == 4; }, 20000))
        qWarning() << "no frame extents on" << w->metaObject()->className();
    return sides == QList<int>{0, 0, 0, 0};
}

} // namespace

class tst_keys_program : public QObject
{
    Q_OBJECT
    programDriver::WindowManager m_wm;
    programDriver::TrayHost m_tray;
    bool m_hasTray = false;
    QTemporaryDir m_media;
    QStringList m_tracks;
    programDriver::KeyReleases m_keys;
    ClickWatch m_clicks;
    QStringList m_questions;
    std::function<bool()> m_answerWhen;
    int m_exitCode = -1;
    Main *m = nullptr;
    playList_Form *list = nullptr;

    // Real key presses to the active window, returning once the program has
    // taken the release.
    void key(const QString &keys, Qt::Key last)
    {
        QVERIFY2(programDriver::pressKeys(m_keys, keys, last, stateWait), qPrintable(keys));
    }

    // False (the test failed) when the window did not become the active one.
    bool activate(QWidget *w)
    {
        return programDriver::activateShown(w, stateWait);
    }

    // A real click on the middle of a control (the skin leaves the window's
    // edges see-through, and clicks there fall through to the desktop).
    void clickOn(QWidget *w)
    {
        const QPoint global = w->mapToGlobal(w->rect().center());
        programDriver::xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
        programDriver::xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    void clickRow(int row)
    {
        ListBox *l = list->playList_Item;
        const QRect r = l->visualItemRect(l->item(row));
        const QPoint global = l->viewport()->mapToGlobal(r.center());
        programDriver::xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
        programDriver::xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(l->item(row)->isSelected(), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(l->hasFocus(), stateWait);
    }

    void fillList(const QStringList &paths)
    {
        list->clear_Entries();
        for (const QString &p : paths)
            list->add_Entry(p);
    }

    void playFirst()
    {
        list->playList_Item->setListIndex(0);
        list->playThis();
        QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, list->List1->List(0), stateWait);
    }

private slots:
    void initTestCase()
    {
        DQ_START_DESKTOP(m_wm, true);
        // The notification area is there before the player adds its icon.
        m_hasTray = m_tray.start();
        mci::setAudioOutput(QStringLiteral("null"));
        msgbox::setAnswerer([this](const msgbox::Request &r) {
            m_questions << r.text;
            if (m_answerWhen)
                if (!QTest::qWaitFor(m_answerWhen, 60000))
                    qWarning() << "answered before the awaited state came";
            return int(msgbox::Yes);
        });
        app::setExitOverride([this](int code) { m_exitCode = code; });
        qApp->installEventFilter(&m_keys);
        qApp->installEventFilter(&m_clicks);
        // A two-second track that ends while a question waits, and long ones.
        for (int i = 0; i < 4; ++i) {
            m_tracks << m_media.filePath(QStringLiteral("track %1.wav").arg(i));
            QVERIFY(media::writeWav(m_tracks.last(), i == 0 ? 2000 : 120000));
        }
        const QString listFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                   + QStringLiteral("/DQ SoftWare/青禾乐匣/List");
        QVERIFY(QDir().mkpath(listFolder));
        QFile saved(listFolder + QStringLiteral("/dqPlayList.m3u"));
        QVERIFY(saved.open(QIODevice::WriteOnly));
        saved.write((m_tracks[1] + "\r\n" + m_tracks[2] + "\r\n").toUtf8());
        saved.close();

        forms::get<startLoad_Form>();
        m = forms::get<Main>();
        list = forms::get<playList_Form>();
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        QTRY_VERIFY_WITH_TIMEOUT(!forms::startObject() || !forms::startObject()->isVisible(), stateWait);
    }

    // A row that failed half-way leaves its dialog up, holding the windows
    // the next rows need: it is closed its own way out, so one fault reads
    // as one failure.
    void cleanup()
    {
        if (!QTest::currentTestFailed())
            return;
        if (auto *settings = forms::existing<playSetForm>(); settings && settings->isVisible())
            settings->qx_Click();
        if (auto *about = forms::existing<aboutForm>(); about && about->isVisible())
            about->close_Click();
        if (auto *input = forms::existing<listControl_Form>(); input && input->isVisible())
            input->Cancel_Click();
        for (QWidget *w : std::initializer_list<QWidget *>{forms::existing<playInfo_Form>(), forms::existing<check_SoundDriver_Form>()})
            if (w)
                w->hide();
        close_Music(0);
    }

    // Centred on a main window at the screen's left edge, the track window
    // would hang off the screen; it stays inside the work area.
    void trackInformationStaysInsideTheWorkArea()
    {
        m->move(window::workArea().topLeft());
        QTRY_COMPARE_WITH_TIMEOUT(m->pos(), window::workArea().topLeft(), stateWait);
        playInfo_Form *info = forms::get<playInfo_Form>();
        info->show();
        QVERIFY(QTest::qWaitForWindowExposed(info, stateWait));
        QVERIFY2(window::workArea().contains(info->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(info->x()).arg(info->y())));
        info->hide();
        set_Main_Place(false);
    }

    // Each dialog takes the focus as it opens and has no frame. A click on
    // the main window it holds disabled brings the dialog back to the front,
    // active. A key in it never ends the program nor reaches the disabled
    // windows.
    void keysWithADialogOpen_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("clickMain");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("closes");
        const int esc = Qt::Key_Escape, f6 = Qt::Key_F6, f12 = Qt::Key_F12, s = Qt::Key_S;
        QTest::newRow("settings, Esc") << "settings" << false << "Escape" << esc << false;
        QTest::newRow("settings, Esc after a click on the main window") << "settings" << true << "Escape" << esc << false;
        QTest::newRow("settings, F6 after a click on the main window") << "settings" << true << "F6" << f6 << false;
        QTest::newRow("about, Esc") << "about" << false << "Escape" << esc << false;
        QTest::newRow("about, Esc after a click on the main window") << "about" << true << "Escape" << esc << false;
        QTest::newRow("about, F6 after a click on the main window") << "about" << true << "F6" << f6 << false;
        QTest::newRow("about, Ctrl+S after a click on the main window") << "about" << true << "ctrl+s" << s << false;
        QTest::newRow("about, F12 closes it") << "about" << false << "F12" << f12 << true;
        QTest::newRow("track information, Esc closes it") << "track information" << false << "Escape" << esc << true;
        QTest::newRow("rename, F6 after a click on the main window") << "rename" << true << "F6" << f6 << false;
        QTest::newRow("rename, Esc after a click on the main window") << "rename" << true << "Escape" << esc << true;
        QTest::newRow("rename, Esc cancels") << "rename" << false << "Escape" << esc << true;
        QTest::newRow("search, F6 after a click on the main window") << "search" << true << "F6" << f6 << false;
        QTest::newRow("search, Esc cancels") << "search" << false << "Escape" << esc << true;
        QTest::newRow("sound test, Esc") << "sound test" << false << "Escape" << esc << false;
    }
    void keysWithADialogOpen()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, clickMain);
        QFETCH(QString, keys);
        QFETCH(int, last);
        QFETCH(bool, closes);
        isAutoPlay_Value = 1;
        if (!list->isVisible())
            m->playListButton_Click();
        fillList({m_tracks[1], m_tracks[2], m_tracks[3]});
        playFirst();
        const QString playing = nowPlay_File;
        list->playList_Item->setSelected(1, true);
        // Clear of the dialogs, which open in the middle of the screen or
        // over the playlist, so that the click lands on the main window.
        if (clickMain) {
            m->move(window::workArea().topLeft());
            QTRY_COMPARE(m->pos(), window::workArea().topLeft());
        }
        if (!activate(m))
            return;

        Form *shown = nullptr;
        bool holdsThePair = true;
        if (dialog == QLatin1String("settings")) {
            key(QStringLiteral("ctrl+s"), Qt::Key_S);
            shown = forms::get<playSetForm>();
        } else if (dialog == QLatin1String("about")) {
            key(QStringLiteral("F12"), Qt::Key_F12);
            shown = forms::get<aboutForm>();
            QVERIFY(QTest::qWaitForWindowExposed(shown, stateWait));
            // Centred on the screen, as the settings dialog.
            const QPoint off = shown->frameGeometry().center() - window::workArea().center();
            QVERIFY2(off.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
        } else if (dialog == QLatin1String("track information")) {
            holdsThePair = false;
            shown = forms::get<playInfo_Form>();
            shown->show();
        } else if (dialog == QLatin1String("rename")) {
            list->Alter_Click();
            shown = forms::get<listControl_Form>();
        } else if (dialog == QLatin1String("search")) {
            list->Search_Click();
            shown = forms::get<listControl_Form>();
        } else {
            holdsThePair = false;
            m->check_SoundDriver_Click();
            shown = forms::get<check_SoundDriver_Form>();
        }
        QTRY_VERIFY_WITH_TIMEOUT(shown->isVisible(), stateWait);
        QVERIFY2(programDriver::waitForActive(shown), qPrintable("the dialog did not take the focus: " + programDriver::activeReport(shown)));
        QVERIFY2(borderless(shown), qPrintable(QStringLiteral("%1 has a frame").arg(shown->metaObject()->className())));
        QCOMPARE(m->isEnabled(), !holdsThePair);
        QCOMPARE(list->isEnabled(), !holdsThePair);

        if (clickMain) {
            m_clicks.clicked.clear();
            QVERIFY(!shown->frameGeometry().contains(m->title->mapToGlobal(m->title->rect().center())));
            clickOn(m->title);
            QTRY_VERIFY2_WITH_TIMEOUT(m_clicks.clicked.contains(m), "the click never reached the main window", 20000);
            QVERIFY2(programDriver::waitForActive(shown),
                     qPrintable("the click left the dialog behind: " + programDriver::activeReport(shown)));
            QVERIFY(shown->isVisible());
        }
        key(keys, Qt::Key(last));

        QCOMPARE(m_exitCode, -1);
        QCOMPARE(nowPlay_File, playing);
        QVERIFY(!forms::get<playSetForm>()->isVisible() || dialog == QLatin1String("settings"));
        QCOMPARE(shown->isVisible(), !closes);
        QCOMPARE(m->isEnabled(), closes || !holdsThePair);
        QCOMPARE(list->isEnabled(), closes || !holdsThePair);

        // Closed with its own way out, the dialog gives the pair back.
        if (auto *settings = qobject_cast<playSetForm *>(shown))
            settings->qx_Click();
        else if (auto *about = qobject_cast<aboutForm *>(shown); about && about->isVisible())
            about->close_Click();
        else if (auto *input = qobject_cast<listControl_Form *>(shown); input && input->isVisible())
            input->Cancel_Click();
        shown->hide();
        QVERIFY(m->isEnabled() && list->isEnabled());
        close_Music(0);
        if (clickMain)
            set_Main_Place(false);
    }

    // Two dialogs over one another: closing the upper one leaves the windows
    // the lower one holds disabled.
    void closingOneDialogKeepsTheOtherHold()
    {
        if (!activate(m))
            return;
        key(QStringLiteral("ctrl+s"), Qt::Key_S);
        playSetForm *settings = forms::get<playSetForm>();
        QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible(), stateWait);
        QVERIFY(programDriver::waitForActive(settings));
        list->Search_Click();
        listControl_Form *input = forms::get<listControl_Form>();
        QVERIFY2(programDriver::waitForActive(input), qPrintable(programDriver::activeReport(input)));
        key(QStringLiteral("Escape"), Qt::Key_Escape);
        QVERIFY(!input->isVisible());
        QVERIFY(!m->isEnabled());
        QVERIFY(!list->isEnabled());
        settings->qx_Click();
        QVERIFY(m->isEnabled() && list->isEnabled());
    }

    // After Ctrl+A the list has its focus back, so Del removes the selection.
    void selectAllThenDelete()
    {
        close_Music(0);
        if (!list->isVisible())
            m->playListButton_Click();
        fillList({m_tracks[1], m_tracks[2], m_tracks[3]});
        if (!activate(list))
            return;
        clickRow(0);
        key(QStringLiteral("ctrl+a"), Qt::Key_A);
        QTRY_COMPARE_WITH_TIMEOUT(list->playList_Item->SelCount(), 3, stateWait);
        QVERIFY(list->playList_Item->hasFocus());
        m_questions.clear();
        key(QStringLiteral("Delete"), Qt::Key_Delete);
        QCOMPARE(m_questions.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(list->playList_Item->ListCount(), 0, stateWait);
        for (int i = 1; i < 4; ++i)
            QVERIFY(QFile::exists(m_tracks[i])); // from the list only
    }

    // Shift+Del pressed on one entry while another track plays: the track
    // ends while the question waits and the player selects the next one. The
    // file that goes to the trash is the one selected at the key.
    void shiftDeleteTrashesWhatWasSelected()
    {
        isAutoPlay_Value = 0;
        playMode_Value = 0;
        fillList({m_tracks[0], m_tracks[1], m_tracks[2]});
        playFirst();
        if (!activate(list))
            return;
        clickRow(2);
        QCOMPARE(nowPlay_File, m_tracks[0]);
        m_answerWhen = [this] { return nowPlay_File == m_tracks[1]; };
        m_questions.clear();
        key(QStringLiteral("shift+Delete"), Qt::Key_Delete);
        m_answerWhen = nullptr;
        QCOMPARE(m_questions.size(), 1);
        QVERIFY2(m_questions[0].contains(QStringLiteral(" 1 ")), qPrintable(m_questions[0]));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_tracks[2]), stateWait);
        QVERIFY(!list->List1->holds(m_tracks[2]));
        QVERIFY(QFile::exists(m_tracks[1]));
        QVERIFY(list->List1->holds(m_tracks[1]));
        QVERIFY(QFile::exists(m_tracks[0]));
        close_Music(0);
    }

    // A left click on the tray icon brings a covered main window forward as
    // the active window.
    void trayClickBringsTheMainWindowForward()
    {
        QWidget cover;
        cover.setWindowTitle(QStringLiteral("cover"));
        cover.setGeometry(m->frameGeometry().adjusted(-20, -20, 20, 20));
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover, stateWait));
        if (!activate(&cover))
            return;
        if (!m_hasTray)
            QSKIP("another program owns the screen's notification area");
        QTRY_VERIFY2_WITH_TIMEOUT(m_tray.hasIcon(), "the player docked no icon in the notification area", stateWait);
        const QPoint icon = m_tray.iconCentre();
        programDriver::xdotool({QStringLiteral("mousemove"), QString::number(icon.x()), QString::number(icon.y())});
        programDriver::xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QVERIFY2(QTest::qWaitForWindowActive(m, 20000), "the main window did not become the active one");
        QCOMPARE(m_exitCode, -1);
    }

    // The playlist wears no frame and sits flush at the main window's right,
    // top to top, after mini mode and back.
    void playlistBorderlessAndDockedAfterMiniMode()
    {
        if (!list->isVisible())
            m->playListButton_Click();
        QVERIFY(QTest::qWaitForWindowExposed(list, stateWait));
        QVERIFY(borderless(list));
        miniForm *mini = forms::get<miniForm>();
        QTest::mouseDClick(m->title, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mini->isVisible(), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), stateWait);
        QTest::mouseDClick(mini->title_ICO, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible() && list->isVisible(), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(list, stateWait));
        // Where the X server has the two windows, not where Qt means them to be.
        QTRY_COMPARE_WITH_TIMEOUT(programDriver::geometry(list->winId()).y, programDriver::geometry(m->winId()).y, stateWait);
        const programDriver::Window main = programDriver::geometry(m->winId());
        QCOMPARE(programDriver::geometry(list->winId()).x, main.x + main.w);
    }
};

QTEST_MAIN(tst_keys_program)
#include "tst_keys_program.moc"
