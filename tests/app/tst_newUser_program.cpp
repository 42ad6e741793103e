// The whole program from an empty store under a real window manager
// (openbox), tried as a new user tries it, with real X keys and clicks
// (xdotool): the search windows take the keyboard and Esc closes them; only
// the main window has a taskbar button, from every window's first show; the
// settings give the keyboard back to the window they were opened from,
// refuse a folder they cannot use with a word, and an unchanged OK leaves
// the lyric lines as a first start drew them; disabled options look it; a
// second copy's "already running" box stands in front, active.
#include "app/programDriver.h"
#include "app/startLoad_Form.h"
#include "appearance/aboutForm.h"
#include "appearance/playSetForm.h"
#include "controls/dqButton.h"
#include "core/wrapButtons.h"
#include "core/folderSet.h"
#include "core/publciParameter.h"
#include "engine/player.h"
#include "lyrics/doLrcForm.h"
#include "online/search_Lrc_Internet_Form.h"
#include "online/search_Song_Internet_Form.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/x11.h"
#include "playback/Main.h"
#include "playback/MenuForm.h"
#include "playback/VideoScreen_Form.h"
#include "playback/another_PlayInfo_Form.h"
#include "playback/check_SoundDriver_Form.h"
#include "playback/mediaMaker.h"
#include "playback/playInfo_Form.h"
#include "playlist/ListBox.h"
#include "playlist/playList_Form.h"
#include "support/screenRead.h"
#include "support/stateWait.h"
#include "support/testFiles.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

namespace {

// The window's _NET_WM_STATE as atom names, read on the program's own X
// connection (no other process runs meanwhile: the splash is read while
// start-up holds the event loop).
QStringList newUserWmState(qulonglong id)
{
    xcb_connection_t *c = x11::connection();
    if (!c)
        return {};
    const auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    };
    QStringList names;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(id), atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
            xcb_get_atom_name_reply_t *n = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
            if (n)
                names << QString::fromLatin1(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
            free(n);
        }
    }
    free(reply);
    return names;
}

// The brightest pixel of a rectangle of the screen as it is shown.
int newUserBrightest(const QRect &global)
{
    const QImage shot = screenRead::read(global);
    int brightest = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            brightest = std::max(brightest, qGray(shot.pixel(x, y)));
    return brightest;
}

struct NewUserLineLook {
    QString family;
    double points = 0;
    QColor fore;
    QColor back;
    bool filled = false;
    int height = 0;
    bool operator==(const NewUserLineLook &) const = default;
};

NewUserLineLook newUserLineLook(const QWidget *line)
{
    return {line->font().family(), line->font().pointSizeF(), line->palette().color(QPalette::WindowText),
            line->palette().color(QPalette::Window), line->autoFillBackground(), line->height()};
}

QString newUserDescribe(const NewUserLineLook &l)
{
    return QStringLiteral("%1 %2 pt, %3 on %4%5, %6 px high")
        .arg(l.family)
        .arg(l.points)
        .arg(l.fore.name(), l.back.name(), l.filled ? QString() : QStringLiteral(" (not filled)"))
        .arg(l.height);
}

} // namespace

class tst_newUser_program : public QObject
{
    Q_OBJECT
    programDriver::WindowManager m_wm;
    programDriver::KeyReleases m_keys;
    QTemporaryDir m_media;
    QString m_track;
    QStringList m_boxes;
    QStringList m_splashState;
    int m_exitCode = -1;
    Main *m = nullptr;
    playList_Form *list = nullptr;
    NewUserLineLook m_firstMain, m_firstInfo;

    void key(const QString &keys, Qt::Key last)
    {
        QVERIFY2(programDriver::pressKeys(m_keys, keys, last, stateWait), qPrintable(keys));
    }

    bool activate(QWidget *w)
    {
        return programDriver::activateShown(w, stateWait);
    }

    static void clickAt(const QPoint &global, const QString &button = QStringLiteral("1"))
    {
        programDriver::xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
        programDriver::xdotool({QStringLiteral("click"), button});
    }

    static void clickOn(QWidget *w) { clickAt(w->mapToGlobal(w->rect().center())); }

    // The settings opened with Ctrl+S from the active window `from`.
    playSetForm *openSettingsFrom(QWidget *from)
    {
        if (!activate(from))
            return nullptr;
        key(QStringLiteral("ctrl+s"), Qt::Key_S);
        playSetForm *dialog = forms::get<playSetForm>();
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), stateWait);
            QVERIFY2(programDriver::waitForActive(dialog), qPrintable(programDriver::activeReport(dialog)));
        }();
        return QTest::currentTestFailed() ? nullptr : dialog;
    }

    void closeSettings(playSetForm *dialog, bool ok)
    {
        QVERIFY(QTest::qWaitForWindowExposed(dialog, stateWait));
        clickOn(ok ? static_cast<QWidget *>(dialog->qd) : dialog->qx);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), stateWait);
    }

private slots:
    void initTestCase()
    {
        DQ_START_DESKTOP(m_wm, true);
        mci::setAudioOutput(QStringLiteral("null"));
        msgbox::setAnswerer([this](const msgbox::Request &r) {
            m_boxes << r.text;
            return msgbox::firstButton(r.style);
        });
        app::setExitOverride([this](int code) { m_exitCode = code; });
        qApp->installEventFilter(&m_keys);
        m_track = m_media.filePath(QStringLiteral("track.wav"));
        QVERIFY(media::writeWav(m_track, 120000));
        // The splash is read while it is up: the window manager drops the
        // state when the window goes.
        startLoad_Form::stepHook() = [this](const QString &step) {
            if (step == QLatin1String("2") && forms::startObject())
                m_splashState = newUserWmState(forms::startObject()->winId());
        };
        forms::get<startLoad_Form>();
        startLoad_Form::stepHook() = nullptr;
        m = forms::get<Main>();
        list = forms::get<playList_Form>();
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        QTRY_VERIFY_WITH_TIMEOUT(!forms::startObject() || !forms::startObject()->isVisible(), stateWait);
        // What a first start drew, before anything was saved.
        m_firstMain = newUserLineLook(m->lrc_Text);
        m_firstInfo = newUserLineLook(forms::get<playInfo_Form>()->lrc_Text);
    }

    void cleanup()
    {
        if (!QTest::currentTestFailed())
            return;
        if (auto *settings = forms::existing<playSetForm>(); settings && settings->isVisible())
            settings->qx_Click();
        for (QWidget *w : std::initializer_list<QWidget *>{forms::existing<search_Lrc_Internet_Form>(),
                                                            forms::existing<search_Song_Internet_Form>()})
            if (w)
                w->hide();
        close_Music(0);
    }

    // Only the main window has a taskbar button: every other window carries
    // the skip states as the window manager holds them once it is shown.
    void onlyTheMainWindowInTheTaskbar_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *w : {"main window", "splash", "playlist", "track information", "tag window", "lyrics search",
                              "song search", "about", "settings", "sound test", "LRC editor", "video window"})
            QTest::newRow(w) << w;
    }
    void onlyTheMainWindowInTheTaskbar()
    {
        QFETCH(QString, window);
        const QStringList skips = {QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"), QStringLiteral("_NET_WM_STATE_SKIP_PAGER")};
        if (window == QLatin1String("splash")) {
            for (const QString &s : skips)
                QVERIFY2(m_splashState.contains(s), qPrintable(m_splashState.join(u' ')));
            return;
        }
        QWidget *w = nullptr;
        if (window == QLatin1String("main window")) {
            w = m;
        } else if (window == QLatin1String("playlist")) {
            w = list;
        } else if (window == QLatin1String("track information")) {
            w = forms::get<playInfo_Form>();
        } else if (window == QLatin1String("tag window")) {
            w = forms::get<another_PlayInfo_Form>();
        } else if (window == QLatin1String("lyrics search")) {
            w = forms::get<search_Lrc_Internet_Form>();
        } else if (window == QLatin1String("song search")) {
            w = forms::get<search_Song_Internet_Form>();
        } else if (window == QLatin1String("about")) {
            w = forms::get<aboutForm>();
        } else if (window == QLatin1String("settings")) {
            w = forms::get<playSetForm>();
        } else if (window == QLatin1String("sound test")) {
            w = forms::get<check_SoundDriver_Form>();
        } else if (window == QLatin1String("LRC editor")) {
            w = forms::get<doLrcForm>();
        } else {
            w = forms::get<VideoScreen_Form>();
        }
        const bool wasShown = w->isVisible();
        w->show();
        const auto hide = qScopeGuard([w, wasShown] {
            if (!wasShown)
                w->hide();
        });
        QVERIFY(QTest::qWaitForWindowExposed(w, stateWait));
        QVERIFY(QTest::qWaitFor([w] { return programDriver::isManaged(w->winId()); }, stateWait));
        const bool main = w == m;
        // The window manager writes its own account of the state once it
        // holds the window; a state missing then would not come later.
        QStringList state;
        for (const QString &s : skips)
            QVERIFY2(QTest::qWaitFor([&] { return (state = newUserWmState(w->winId())).contains(s) != main; }, main ? 500 : stateWait),
                     qPrintable(window + QStringLiteral(": ") + state.join(u' ')));
    }

    // A search window shown by its link or menu item is the active window
    // with the keyboard in its first field, the first time and again; Esc
    // there closes it and the program runs on.
    void searchWindowTakesTheKeyboard_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::newRow("lyrics search link") << "lyrics link";
        QTest::newRow("song search link") << "song link";
        QTest::newRow("lyrics search menu item") << "menu";
    }
    void searchWindowTakesTheKeyboard()
    {
        QFETCH(QString, opener);
        Form *form = nullptr;
        QLineEdit *first = nullptr;
        if (opener == QLatin1String("song link")) {
            auto *f = forms::get<search_Song_Internet_Form>();
            form = f;
            first = f->singer_Str;
        } else {
            auto *f = forms::get<search_Lrc_Internet_Form>();
            form = f;
            first = f->singer_Str;
        }
        for (int round = 0; round < 2; ++round) {
            if (!activate(m))
                return;
            if (opener == QLatin1String("menu")) {
                // The menu runs a loop of its own until it is answered: the
                // item is clicked from a check that runs inside that loop.
                MenuForm *menus = forms::get<MenuForm>();
                QTimer inMenu;
                bool chosen = false;
                connect(&inMenu, &QTimer::timeout, this, [&] {
                    if (QApplication::activePopupWidget() != menus->menu || !menus->menu->isVisible())
                        return;
                    inMenu.stop();
                    if (!QTest::qWaitForWindowExposed(menus->menu, stateWait))
                        return;
                    clickAt(menus->menu->mapToGlobal(menus->menu->actionGeometry(menus->search_Lrc_To_Internet).center()));
                    chosen = true;
                });
                inMenu.start(50);
                clickAt(m->title->mapToGlobal(m->title->rect().center()), QStringLiteral("3"));
                QTRY_VERIFY_WITH_TIMEOUT(chosen, stateWait);
            } else {
                clickOn(opener == QLatin1String("song link") ? m->search_Song_Internet : m->search_Lrc_Internet);
            }
            QTRY_VERIFY_WITH_TIMEOUT(form->isVisible(), stateWait);
            QVERIFY2(programDriver::waitForActive(form),
                     qPrintable(QStringLiteral("round %1: ").arg(round) + programDriver::activeReport(form)));
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(first), stateWait);
            const QString before = first->text();
            programDriver::xdotool({QStringLiteral("type"), QStringLiteral("qhz")});
            QTRY_COMPARE_WITH_TIMEOUT(first->text(), before + QStringLiteral("qhz"), stateWait);
            key(QStringLiteral("Escape"), Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), stateWait);
            QCOMPARE(m_exitCode, -1);
            QVERIFY(m->isVisible());
        }
    }

    // The lyrics editor opened by its button takes the keyboard, so that F9
    // stamps in it rather than reaching the main window underneath.
    void lyricsEditorTakesTheKeyboard()
    {
        doLrcForm *editor = forms::get<doLrcForm>();
        for (int round = 0; round < 2; ++round) {
            if (!activate(m))
                return;
            clickOn(m->do_Lrc);
            QTRY_VERIFY_WITH_TIMEOUT(editor->isVisible(), stateWait);
            QVERIFY2(programDriver::waitForActive(editor),
                     qPrintable(QStringLiteral("round %1: ").arg(round) + programDriver::activeReport(editor)));
            clickOn(editor->close);
            QTRY_VERIFY_WITH_TIMEOUT(!editor->isVisible(), stateWait);
        }
    }

    // Settings opened with Ctrl+S give the keyboard back, once closed, to
    // the window that opened them: the playlist's list takes Enter again.
    void settingsGiveTheKeyboardBack_data()
    {
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<bool>("ok");
        QTest::newRow("playlist, OK") << true << true;
        QTest::newRow("playlist, Cancel") << true << false;
        QTest::newRow("main window, OK") << false << true;
    }
    void settingsGiveTheKeyboardBack()
    {
        QFETCH(bool, fromList);
        QFETCH(bool, ok);
        close_Music(0);
        if (!list->isVisible())
            m->playListButton_Click();
        list->clear_Entries();
        list->add_Entry(m_track);
        QWidget *from = m;
        if (fromList) {
            if (!activate(list))
                return;
            // Shown just now beside the main window, the list may still be
            // on its way there: the click goes where X has it.
            QTRY_VERIFY_WITH_TIMEOUT(programDriver::geometry(list->winId()).x == list->geometry().x()
                                         && programDriver::geometry(list->winId()).y == list->geometry().y(),
                                     stateWait);
            ListBox *rows = list->playList_Item;
            clickAt(rows->viewport()->mapToGlobal(rows->visualItemRect(rows->item(0)).center()));
            QTRY_VERIFY_WITH_TIMEOUT(rows->hasFocus() && rows->item(0)->isSelected(), stateWait);
            from = list;
        }
        playSetForm *dialog = openSettingsFrom(from);
        if (!dialog)
            return;
        closeSettings(dialog, ok);
        QVERIFY2(programDriver::waitForActive(from), qPrintable(programDriver::activeReport(from)));
        if (fromList) {
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(list->playList_Item), stateWait);
            key(QStringLiteral("Return"), Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, m_track, stateWait);
        }
        QCOMPARE(m_exitCode, -1);
        close_Music(0);
    }

    // A folder box the settings cannot use keeps them open on OK, with the
    // reason in the interface language and the typed text kept; the store
    // and the folder in force stay as they were.
    void unusableFolderKeepsTheSettingsOpen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("relative") << "relfolder" << "“relfolder”不是完整的文件夹路径";
        QTest::newRow("cleared") << "" << "文件夹不能为空";
    }
    void unusableFolderKeepsTheSettingsOpen()
    {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        playSetForm *dialog = openSettingsFrom(m);
        if (!dialog)
            return;
        const QString folder = lrcSave_Folder;
        const QByteArray store = readAll(registry::filePath());
        const auto restore = qScopeGuard([&] {
            dialog->save_Lrc_Path->setText(folder);
            if (dialog->isVisible())
                dialog->qx_Click();
        });
        clickOn(dialog->folderSet);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->folder_Frame->isVisible(), stateWait);
        clickOn(dialog->save_Lrc_Path);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->save_Lrc_Path->hasFocus(), stateWait);
        key(QStringLiteral("ctrl+a"), Qt::Key_A);
        if (typed.isEmpty())
            key(QStringLiteral("BackSpace"), Qt::Key_Backspace);
        else
            programDriver::xdotool({QStringLiteral("type"), typed});
        QTRY_COMPARE_WITH_TIMEOUT(dialog->save_Lrc_Path->text(), typed, stateWait);
        m_boxes.clear();
        clickOn(dialog->qd);
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, stateWait);
        QVERIFY2(m_boxes[0].contains(said), qPrintable(m_boxes[0]));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->save_Lrc_Path->text(), typed);
        QCOMPARE(lrcSave_Folder, folder);
        QCOMPARE(readAll(registry::filePath()), store);
    }

    // A folder path longer than its box shows its start, as a path that
    // fits does, and the ellipsis further on, not its end cut mid-character
    // at the left edge; the whole path is the box's tooltip.
    void longFolderPathElided()
    {
        playSetForm *dialog = openSettingsFrom(m);
        if (!dialog)
            return;
        QLineEdit *box = dialog->save_PlayCache_Path;
        const QString kept = box->text();
        const auto restore = qScopeGuard([&] {
            box->setText(kept);
            dialog->qx_Click();
        });
        clickOn(dialog->folderSet);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->folder_Frame->isVisible() && !box->hasFocus(), stateWait);
        const QString start = QStringLiteral("/home/user/");
        const QString longPath = start + QString(120, u'x') + QStringLiteral("/the end");
        // The screen where the box's first characters stand.
        const QFontMetrics metrics = box->fontMetrics();
        const QRect head(box->mapToGlobal(QPoint(0, 0)), QSize(metrics.horizontalAdvance(start) + 4, box->height()));
        const auto shot = [&head] { return screenRead::read(head); };
        const QImage before = shot();
        box->setText(start);
        QImage fits;
        QTRY_VERIFY_WITH_TIMEOUT((fits = shot()) != before, stateWait);
        box->setText(longPath);
        QCOMPARE(box->toolTip(), longPath);
        QTRY_COMPARE_WITH_TIMEOUT(shot(), fits, stateWait);
    }

    // With auto-play cleared the three play modes are disabled and their
    // captions drawn greyed on the screen, as the toolkit greys a disabled
    // control; ticked again, they are as bright as before.
    void disabledPlayModesLookGreyed()
    {
        playSetForm *dialog = openSettingsFrom(m);
        if (!dialog)
            return;
        const auto close = qScopeGuard([dialog] {
            if (!dialog->isAutoPlay->isChecked())
                dialog->isAutoPlay->click();
            dialog->qx_Click();
        });
        clickOn(dialog->playSet);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->playFrame->isVisible(), stateWait);
        QVERIFY(dialog->isAutoPlay->isChecked());
        const auto caption = [](QAbstractButton *b) {
            const QRect r = static_cast<WrapRadioButton *>(b)->captionRect();
            return QRect(b->mapToGlobal(r.topLeft()), r.size());
        };
        QList<int> enabled;
        for (QRadioButton *b : {dialog->Play_Order, dialog->Play_Random, dialog->Play_RepeatPlay})
            enabled << newUserBrightest(caption(b));
        clickOn(dialog->isAutoPlay);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->Play_Random->isEnabled(), stateWait);
        QList<int> greyed;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                greyed.clear();
                for (QRadioButton *b : {dialog->Play_Order, dialog->Play_Random, dialog->Play_RepeatPlay})
                    greyed << newUserBrightest(caption(b));
                for (int i = 0; i < 3; ++i)
                    if (greyed[i] > enabled[i] - 60)
                        return false;
                return true;
            }(),
            stateWait);
        clickOn(dialog->isAutoPlay);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->Play_Random->isEnabled(), stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(newUserBrightest(caption(dialog->Play_Random)), enabled[1], stateWait);
    }

    // What the lyric lines showed at the first start, with nothing stored,
    // is what an OK without a change gives them: one look, the design's.
    void unchangedOkKeepsTheFirstStartsLyricLines()
    {
        // The design: yellow 12 pt, the track information's line on its
        // dark green.
        QVERIFY2(m_firstMain.fore == QColor(255, 255, 0) && m_firstMain.points == 12.0, qPrintable(newUserDescribe(m_firstMain)));
        QVERIFY2(m_firstInfo.fore == QColor(255, 255, 0) && m_firstInfo.points == 12.0 && m_firstInfo.filled
                     && m_firstInfo.back == QColor(0, 0x40, 0),
                 qPrintable(newUserDescribe(m_firstInfo)));
        playSetForm *dialog = openSettingsFrom(m);
        if (!dialog)
            return;
        closeSettings(dialog, true);
        const NewUserLineLook main = newUserLineLook(m->lrc_Text);
        const NewUserLineLook info = newUserLineLook(forms::get<playInfo_Form>()->lrc_Text);
        QVERIFY2(main == m_firstMain, qPrintable(newUserDescribe(m_firstMain) + QStringLiteral(" became ") + newUserDescribe(main)));
        QVERIFY2(info == m_firstInfo, qPrintable(newUserDescribe(m_firstInfo) + QStringLiteral(" became ") + newUserDescribe(info)));
    }

    // A second copy says another one runs in a box that stands above every
    // window, the running copy's too, and is the active window: Enter,
    // typed by the user, answers it and the copy ends.
    void secondCopysBoxInFrontAndActive()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("home/Documents"))));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("run"))));
        QFile::setPermissions(home.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = programDriver::environment(home.filePath(QStringLiteral("home")), home.path());
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("dq.*.info=true"));
        QProcess first, second;
        const auto end = qScopeGuard([&] {
            for (QProcess *p : {&second, &first}) {
                p->kill();
                p->waitForFinished(10000);
            }
        });
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(QStringLiteral(DQ_PLAYER_EXE), {});
        QString firstLog;
        QVERIFY2(QTest::qWaitFor([&] { return (firstLog += QString::fromUtf8(first.readAll())).contains(QLatin1String("main window exposed")); }, 60000),
                 qPrintable(firstLog));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(DQ_PRODUCT_EXE), {});
        QVERIFY(second.waitForStarted());
        // The box: the second copy's shown dialog window.
        QString box;
        QVERIFY2(QTest::qWaitFor([&] {
                     for (const QString &id : programDriver::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                                      QString::number(second.processId())})
                                                  .split(u'\n', Qt::SkipEmptyParts)) {
                         if (programDriver::toolOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")})
                                 .contains(QLatin1String("_NET_WM_WINDOW_TYPE_DIALOG")))
                             box = id;
                     }
                     return !box.isEmpty() || second.state() == QProcess::NotRunning;
                 }, 60000),
                 "the second copy showed no box");
        QVERIFY2(!box.isEmpty(), "the second copy ended without a box");
        QString active;
        QVERIFY2(QTest::qWaitFor([&] { return (active = programDriver::xdotool({QStringLiteral("getactivewindow")}).trimmed()) == box; }, stateWait),
                 qPrintable(QStringLiteral("the box %1 is not the active window; %2 is (%3)")
                                .arg(box, active, programDriver::windowName(active.toULongLong()))));
        QVERIFY2(newUserWmState(box.toULongLong()).contains(QStringLiteral("_NET_WM_STATE_ABOVE")),
                 qPrintable(newUserWmState(box.toULongLong()).join(u' ')));
        // Last in the window manager's stacking order: above every window.
        const QString stacking = programDriver::toolOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        QString top;
        for (const QRegularExpressionMatch &id : QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(stacking))
            top = id.captured(0);
        QVERIFY2(top.toULongLong(nullptr, 16) == box.toULongLong(), qPrintable(stacking));
        programDriver::xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY2(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000), "Enter did not answer the box");
        QCOMPARE(first.state(), QProcess::Running);
    }
};

QTEST_MAIN(tst_newUser_program)
#include "tst_newUser_program.moc"
