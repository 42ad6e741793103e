// The lyrics editor's unsaved edits in the whole program, with the toolkit's
// real message boxes answered by real keys: a track change in mini mode
// into a video asks once, the box stays up, above the player, while the
// video ends and its window goes, No keeps the edits and later changes ask
// nothing; a track's end while F7's file dialog is open asks only once the
// dialog has closed, and the letters typed meanwhile go into the dialog;
// ending the program asks too, Cancel keeps it running, and after Yes the
// box that says the file was saved lies whole in the work area above the
// strip; restoring the defaults asks before it deletes a setting. Real X
// windows with openbox, real playback on null audio.
#include "app/programDriver.h"
#include "app/startLoad_Form.h"
#include "appearance/aboutForm.h"
#include "appearance/playSetForm.h"
#include "controls/dqButton.h"
#include "core/folderSet.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "engine/player.h"
#include "lyrics/doLrcForm.h"
#include "lyrics/lrcForm.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "platform/playerApplication.h"
#include "platform/registry.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/mediaMaker.h"
#include "playback/miniForm.h"
#include "playback/playInfo_Form.h"
#include "playlist/listControl_Form.h"
#include "playlist/playList_Form.h"
#include "support/screenRead.h"
#include "support/stateWait.h"
#include "support/testFiles.h"

#include <QApplication>
#include <QScreen>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A real click of the pointer on the middle of a shown control.
void clickOn(QWidget *w, QPoint at = {})
{
    const QPoint p = w->mapToGlobal(at.isNull() ? w->rect().center() : at);
    programDriver::xdotool({u"mousemove"_s, u"--sync"_s, QString::number(p.x()), QString::number(p.y())});
    programDriver::xdotool({u"click"_s, u"1"_s});
}

// The dialog of this kind the program shows now, if any.
template <class Dialog>
Dialog *shown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

QMessageBox *shownBox()
{
    return shown<QMessageBox>();
}

// A real key to a shown window of the program, once it is the active one.
bool keyTo(QWidget *w, const QString &key)
{
    if (!programDriver::activate(w))
        return false;
    programDriver::xdotool({u"key"_s, key});
    return true;
}

// A box or dialog waits for its answer in an event loop of its own, inside
// whatever the test was doing when it came: the test acts on it from a
// timer, which that loop runs. `onShown` is called once for each one that
// shows.
template <class Dialog>
class ShownWatch : public QObject
{
public:
    ShownWatch()
    {
        m_timer.setInterval(100);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            Dialog *dialog = shown<Dialog>();
            if (m_busy || !dialog || m_seen.contains(dialog))
                return;
            m_seen << dialog;
            m_busy = true;
            if (onShown)
                onShown(dialog);
            m_busy = false;
        });
        m_timer.start();
    }
    std::function<void(Dialog *)> onShown;

private:
    QTimer m_timer;
    QList<QPointer<Dialog>> m_seen;
    bool m_busy = false;
};
using BoxWatch = ShownWatch<QMessageBox>;

// What a test does while a box or dialog waits in an event loop of its own
// (or a question waits for one to close) must come from above that loop:
// steps run one after the other from a timer, each once its state is there.
// A step starts nothing that waits itself (it posts that instead), or the
// steps after it could not run.
class Steps : public QObject
{
public:
    Steps()
    {
        m_timer.setInterval(100);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_busy || m_next >= m_steps.size() || !m_steps[m_next].first())
                return;
            m_busy = true;
            m_steps[m_next].second();
            ++m_next;
            m_busy = false;
        });
        m_timer.start();
    }
    void add(std::function<bool()> ready, std::function<void()> act) { m_steps.push_back({std::move(ready), std::move(act)}); }
    bool done() const { return m_next >= m_steps.size(); }
    qsizetype count() const { return m_next; }

private:
    QTimer m_timer;
    QList<std::pair<std::function<bool()>, std::function<void()>>> m_steps;
    qsizetype m_next = 0;
    bool m_busy = false;
};

// The window manager's stacking order, bottom to top.
QList<qulonglong> stackingOrder()
{
    QList<qulonglong> ids;
    const QString out = programDriver::toolOutput(u"xprop"_s, {u"-root"_s, u"_NET_CLIENT_LIST_STACKING"_s});
    for (auto it = QRegularExpression(u"0x([0-9a-fA-F]+)"_s).globalMatch(out); it.hasNext();)
        ids << it.next().captured(1).toULongLong(nullptr, 16);
    return ids;
}

// `w` is shown above every other shown window of the program that the
// window manager stacks; `order` says how they lie. (The strip, which it
// does not stack, is judged by the screen's pixels.)
bool aboveThePlayer(QWidget *w, QString *order)
{
    const QList<qulonglong> stack = stackingOrder();
    const qsizetype at = stack.indexOf(w->winId());
    *order = u"0x%1 at %2 of"_s.arg(w->winId(), 0, 16).arg(at);
    bool above = at >= 0;
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other == w || !other->isVisible() || !other->testAttribute(Qt::WA_WState_Created))
            continue;
        const qsizetype i = stack.indexOf(other->winId());
        if (i < 0)
            continue;
        *order += u" %1 0x%2 at %3"_s.arg(QLatin1String(other->metaObject()->className())).arg(other->winId(), 0, 16).arg(i);
        above = above && i < at;
    }
    return above;
}

// The lyrics files of a folder, each with its size and time: what a save
// would change.
QStringList lyricsFilesIn(const QString &folder)
{
    QStringList files;
    for (const QFileInfo &f : QDir(folder).entryInfoList({u"*.lrc"_s}, QDir::Files))
        files << u"%1 %2 %3"_s.arg(f.fileName()).arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch());
    return files;
}

bool makeM4a(const QString &wav, const QString &to)
{
    QProcess p;
    p.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-i"_s, wav, to});
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFileInfo(to).size() > 0;
}

} // namespace

class tst_lyricsEditor_program : public QObject
{
    Q_OBJECT
    programDriver::WindowManager m_wm;
    QTemporaryDir m_media;
    QString m_song, m_clip, m_m4a, m_wav;
    int m_exitCode = -1;
    Main *m = nullptr;
    BoxWatch *m_boxes = nullptr;

private slots:
    void initTestCase()
    {
        DQ_START_DESKTOP(m_wm, true);
        if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty())
            QSKIP("ffmpeg is not installed (scripts/install-deps --test installs it)");
        mci::setAudioOutput(u"null"_s);
        app::setExitOverride([this](int code) { m_exitCode = code; });
        m_song = m_media.filePath(u"song.mp3"_s);
        QVERIFY(QFile::copy(QStringLiteral(DQ_FIXTURES_DIR "/lyrics_song.mp3"), m_song));
        QFile lrc(m_media.filePath(u"song.lrc"_s));
        QVERIFY(lrc.open(QIODevice::WriteOnly));
        lrc.write("[00:01.00]one\r\n[00:02.00]two\r\nthree\r\n");
        lrc.close();
        m_clip = m_media.filePath(u"clip.mp4"_s);
        QVERIFY(QFile::copy(QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4"), m_clip));
        m_wav = m_media.filePath(u"tone.wav"_s);
        QVERIFY(media::writeWav(m_wav, 20000));
        m_m4a = m_media.filePath(u"tone.m4a"_s);
        QVERIFY2(makeM4a(m_wav, m_m4a), "ffmpeg could not make the M4A file");
        const QString listFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                   + u"/DQ SoftWare/青禾乐匣/List"_s;
        QVERIFY(QDir().mkpath(listFolder));
        QFile list(listFolder + u"/dqPlayList.m3u"_s);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write((m_song + u"\r\n"_s + m_clip + u"\r\n"_s + m_m4a + u"\r\n"_s + m_wav + u"\r\n"_s).toUtf8());
        list.close();
        save_LastPlayFileName(m_song);

        // The start-up's own boxes (a machine without a sound card is told
        // so) are answered here; the editor's questions later are real boxes.
        msgbox::setAnswerer([](const msgbox::Request &r) { return msgbox::firstButton(r.style); });
        forms::get<startLoad_Form>();
        m = forms::get<Main>();
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), stateWait);
        msgbox::clearAnswerer();
        m_boxes = new BoxWatch;
        m_boxes->setParent(this);
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, m_song, stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(forms::get<lrcForm>()->isOK, stateWait);
    }

    void trackChangeIntoAVideoInMiniModeAsksOnce()
    {
        videoInterface_Value = 1; // videos play in the video window
        // A stamp in the editor, which is then closed without saving.
        clickOn(m->do_Lrc);
        doLrcForm *editor = forms::get<doLrcForm>();
        QTRY_VERIFY_WITH_TIMEOUT(editor->isVisible() && editor->lrcList->count() == 3, stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(editor, stateWait));
        QVERIFY(programDriver::activate(editor));
        clickOn(editor->lrcList->viewport(), editor->lrcList->visualItemRect(editor->lrcList->item(2)).center());
        QTRY_COMPARE_WITH_TIMEOUT(editor->currentRow(), 2, stateWait);
        programDriver::xdotool({u"key"_s, u"F9"_s});
        QTRY_VERIFY_WITH_TIMEOUT(editor->isModified(), stateWait);
        const QStringList edited = [editor] {
            QStringList rows;
            for (int i = 0; i < editor->lrcList->count(); ++i)
                rows << editor->lrcList->item(i)->text();
            return rows;
        }();
        clickOn(editor->close);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isVisible(), stateWait);

        // Mini mode, then the next track: the video. The question comes after
        // the change; it is left open while the two-second video ends, its
        // window goes and the M4A starts, and is then answered No.
        clickOn(m->mini_Button);
        miniForm *mini = forms::get<miniForm>();
        QTRY_VERIFY_WITH_TIMEOUT(mini->isVisible() && !m->isVisible(), stateWait);
        QStringList questions;
        bool videoSeen = false, videoWent = false, boxStayed = false;
        QString stacking;
        m_boxes->onShown = [&](QMessageBox *shown) {
            questions << shown->text();
            const QPointer<QMessageBox> box = shown;
            const QPointer<VideoScreen_Form> video = forms::existing<VideoScreen_Form>();
            videoSeen = video && nowPlay_File == m_clip;
            videoWent = QTest::qWaitFor([&] { return !box || (nowPlay_File == m_m4a && video.isNull()); }, 120000);
            // Still up, answered by nobody, and above every window of the
            // player that is left.
            boxStayed = box && box->isVisible()
                        && QTest::qWaitFor([&] { return box && aboveThePlayer(box, &stacking); }, stateWait);
            if (box)
                keyTo(box, u"n"_s);
        };
        QVERIFY(programDriver::bringDownFromTopEdge(mini, stateWait));
        clickOn(mini->nextButton);
        QTRY_VERIFY_WITH_TIMEOUT(!questions.isEmpty() && !shownBox() && nowPlay_File == m_m4a, 120000);
        QVERIFY(videoSeen);
        QVERIFY(videoWent);
        QVERIFY2(boxStayed, qPrintable(u"the question went with the video window, or lies under a window: "_s + stacking));
        QVERIFY2(questions.first().contains(u"song"_s), qPrintable(questions.first()));
        QVERIFY(editor->isModified());
        QCOMPARE(editor->lrcList->item(2)->text(), edited.at(2));

        // Later changes ask nothing about the same edits.
        QTRY_VERIFY_WITH_TIMEOUT(mini->isVisible(), stateWait);
        QVERIFY(programDriver::bringDownFromTopEdge(mini, stateWait));
        clickOn(mini->nextButton);
        // The WAV has no lyrics: its load empties the strip.
        QTRY_VERIFY_WITH_TIMEOUT(nowPlay_File == m_wav && !forms::get<lrcForm>()->isOK, stateWait);
        QCoreApplication::processEvents();
        QCOMPARE(questions.size(), 1);
        QVERIFY(editor->isModified());
        QCOMPARE(editor->lrcList->item(2)->text(), edited.at(2));
        m_boxes->onShown = nullptr;
    }

    void questionAtATrackEndWaitsForTheOpenFileDialog()
    {
        // New stamps in the song's rows while the M4A plays, the editor then
        // closed.
        miniForm *mini = forms::get<miniForm>();
        QVERIFY(programDriver::bringDownFromTopEdge(mini, stateWait));
        clickOn(mini->mini_Button);
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible() && !mini->isVisible(), stateWait);
        QVERIFY(keyTo(m, u"F5"_s));
        QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, m_m4a, stateWait);
        doLrcForm *editor = forms::get<doLrcForm>();
        clickOn(m->do_Lrc);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isVisible() && editor->lrcList->count() == 3, stateWait);
        QVERIFY(programDriver::activate(editor));
        const QString before = editor->lrcList->item(1)->text();
        clickOn(editor->lrcList->viewport(), editor->lrcList->visualItemRect(editor->lrcList->item(1)).center());
        QTRY_COMPARE_WITH_TIMEOUT(editor->currentRow(), 1, stateWait);
        programDriver::xdotool({u"key"_s, u"F9"_s});
        QTRY_VERIFY_WITH_TIMEOUT(editor->lrcList->item(1)->text() != before, stateWait);
        const QString stamped = editor->lrcList->item(1)->text();
        clickOn(editor->close);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isVisible(), stateWait);

        // F7's file dialog is open when the M4A ends (taken to its end, as
        // if it had played out): the question the next track brings waits,
        // and the letters typed meanwhile, Y and N among them, go into the
        // dialog's name field.
        QPointer<QFileDialog> dialog;
        QPointer<QLineEdit> name;
        bool raised = false, typed = false, boxOverDialog = false, editsKept = false;
        QString nameField;
        Steps steps;
        steps.add([&] { return (dialog = shown<QFileDialog>()) != nullptr; },
                  [&] {
                      name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
                      QTimer::singleShot(0, [] { seek_Music_To_End(); });
                  });
        steps.add([&] { return nowPlay_File == m_wav && (editor->isAsking() || shownBox()); },
                  [&] {
                      raised = true;
                      if (dialog && programDriver::activate(dialog)) {
                          programDriver::xdotool({u"type"_s, u"Funny"_s});
                          typed = QTest::qWaitFor([&] { return !dialog || shownBox() || (name && name->text() == u"Funny"_s); }, stateWait);
                      }
                      nameField = name ? name->text() : u"(gone)"_s;
                      boxOverDialog = boxOverDialog || shownBox();
                      editsKept = editor->isModified() && editor->lrcList->item(1)->text() == stamped;
                      if (dialog)
                          keyTo(dialog, u"Escape"_s);
                      // Not closed by the key (the old fault's way): closed
                      // all the same, so that the test ends.
                      if (dialog && !QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, stateWait))
                          dialog->reject();
                  });
        // Once the dialog is gone the question shows, in front, and takes
        // its answer from the keys: N keeps the edits.
        QStringList questions;
        bool activeWhenShown = false;
        m_boxes->onShown = [&](QMessageBox *box) {
            questions << box->text();
            boxOverDialog = boxOverDialog || shown<QFileDialog>();
            activeWhenShown = programDriver::waitForActive(box, stateWait);
            // Any box after it (the old fault's "saved") is closed.
            keyTo(box, questions.size() == 1 ? u"n"_s : u"Escape"_s);
        };
        QVERIFY(keyTo(m, u"F7"_s));
        QTRY_VERIFY2_WITH_TIMEOUT(steps.done() && !questions.isEmpty() && !shownBox() && !shown<QFileDialog>(),
                                  qPrintable(u"%1 steps done, %2 questions"_s.arg(steps.count()).arg(questions.size())), 120000);
        m_boxes->onShown = nullptr;
        QVERIFY(raised);
        QVERIFY2(!boxOverDialog, "the question came over the open dialog");
        QVERIFY2(typed && nameField == u"Funny"_s, qPrintable(u"the name field holds \"%1\""_s.arg(nameField)));
        QVERIFY(editsKept);
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.first().contains(u"song"_s), qPrintable(questions.first()));
        QVERIFY(activeWhenShown);
        QCOMPARE(nowPlay_File, m_wav);
        QVERIFY(editor->isModified());
        QCOMPARE(editor->lrcList->item(1)->text(), stamped);

        clickOn(m->mini_Button);
        QTRY_VERIFY_WITH_TIMEOUT(mini->isVisible() && !m->isVisible(), stateWait);
    }

    void questionAtATrackEndKeepsOutOfTheWindowInUse_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("settings, closed by its Cancel") << u"settings"_s;
        QTest::newRow("about, closed by F12") << u"about"_s;
        QTest::newRow("the playlist's rename dialog, closed by Esc") << u"rename"_s;
        QTest::newRow("track information, closed by Esc") << u"information"_s;
    }

    void questionAtATrackEndKeepsOutOfTheWindowInUse()
    {
        // New stamps in the song's rows while it plays, the editor closed;
        // then a window that is not modal is opened and has the keyboard
        // when the song ends and the video after it starts. The question
        // the change brings waits: the letters typed go into that window,
        // Y among them, and write nothing. Once the window is closed the
        // way a user closes it, the question is in front and N answers it.
        QFETCH(QString, window);
        videoInterface_Value = 1; // the video after the song plays in the video window
        miniForm *mini = forms::get<miniForm>();
        playList_Form *list = forms::get<playList_Form>();
        doLrcForm *editor = forms::get<doLrcForm>();
        if (mini->isVisible()) {
            QVERIFY(programDriver::bringDownFromTopEdge(mini, stateWait));
            clickOn(mini->mini_Button);
        }
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible() && !mini->isVisible() && m->isEnabled(), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(!forms::existing<VideoScreen_Form>(), 120000);
        for (int i = 0; i < 4 && nowPlay_File != m_song; ++i) {
            const QString was = nowPlay_File;
            QVERIFY(keyTo(m, u"F6"_s));
            QTRY_VERIFY_WITH_TIMEOUT(nowPlay_File != was, stateWait);
        }
        QTRY_VERIFY_WITH_TIMEOUT(nowPlay_File == m_song && forms::get<lrcForm>()->isOK, stateWait);
        clickOn(m->do_Lrc);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isVisible() && editor->lrcList->count() == 3, stateWait);
        QVERIFY(programDriver::activate(editor));
        const QString before = editor->lrcList->item(0)->text();
        clickOn(editor->lrcList->viewport(), editor->lrcList->visualItemRect(editor->lrcList->item(0)).center());
        QTRY_COMPARE_WITH_TIMEOUT(editor->currentRow(), 0, stateWait);
        programDriver::xdotool({u"key"_s, u"F9"_s});
        QTRY_VERIFY_WITH_TIMEOUT(editor->isModified() && editor->lrcList->item(0)->text() != before, stateWait);
        const QString stamped = editor->lrcList->item(0)->text();
        clickOn(editor->close);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isVisible(), stateWait);
        const QStringList filesBefore = lyricsFilesIn(lrcSave_Folder) + lyricsFilesIn(m_media.path());

        // The window, opened the user's way and given the keyboard.
        QPointer<QWidget> shownWindow;
        QPointer<QLineEdit> field;
        QString closeKey;
        QVERIFY(programDriver::activate(m));
        if (window == u"settings"_s) {
            programDriver::xdotool({u"keydown"_s, u"ctrl"_s, u"key"_s, u"s"_s, u"keyup"_s, u"ctrl"_s});
            shownWindow = forms::get<playSetForm>();
        } else if (window == u"about"_s) {
            programDriver::xdotool({u"key"_s, u"F12"_s});
            shownWindow = forms::get<aboutForm>();
            closeKey = u"F12"_s;
        } else if (window == u"rename"_s) {
            if (!list->isVisible())
                clickOn(m->playListButton);
            QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() && list->playList_Item->count() > 3, stateWait);
            QVERIFY(programDriver::activate(list));
            clickOn(list->playList_Item->viewport(), list->playList_Item->visualItemRect(list->playList_Item->item(3)).center());
            QTRY_COMPARE_WITH_TIMEOUT(list->playList_Item->currentRow(), 3, stateWait);
            clickOn(list->Alter);
            auto *rename = forms::get<listControl_Form>();
            shownWindow = rename;
            field = rename->jieGuo;
            closeKey = u"Escape"_s;
        } else {
            clickOn(m->playInfo);
            shownWindow = forms::get<playInfo_Form>();
            closeKey = u"Escape"_s;
        }
        QVERIFY(programDriver::activateShown(shownWindow, stateWait));
        if (field) {
            // Its text selected, as a user would before typing over it.
            field->setFocus();
            programDriver::xdotool({u"key"_s, u"ctrl+a"_s});
        }
        const QString fieldBefore = field ? field->text() : QString();

        // The song is taken to its end as if it had played out.
        bool raised = false, windowHadKeys = false, typed = false, questionShown = false, questionActive = false;
        bool boxOverWindow = false, activeWhenShown = false, windowGoneWhenShown = false;
        QString fieldText, activeThen;
        QStringList filesThen;
        Steps steps;
        steps.add([] { return true; }, [] { QTimer::singleShot(0, [] { seek_Music_To_End(); }); });
        steps.add([&] { return nowPlay_File != m_song && editor->isAsking(); },
                  [&] {
                      raised = true;
                      // The keyboard stays where the user is.
                      windowHadKeys = programDriver::waitForActive(shownWindow, stateWait);
                      QWidget *active = QApplication::activeWindow();
                      activeThen = active ? QLatin1String(active->metaObject()->className()) : u"none"_s;
                      programDriver::xdotool({u"type"_s, u"my"_s});
                      // The keys are done with once the program has them all.
                      typed = QTest::qWaitFor([&] { return field ? field->text() == u"my"_s : true; }, stateWait);
                      QGuiApplication::sync();
                      QCoreApplication::processEvents();
                      fieldText = field ? field->text() : QString();
                      questionShown = shownBox() != nullptr;
                      questionActive = shownBox() && QApplication::activeWindow() == shownBox();
                      filesThen = lyricsFilesIn(lrcSave_Folder) + lyricsFilesIn(m_media.path());
                      if (!shownWindow || !shownWindow->isVisible())
                          return;
                      if (window == u"settings"_s)
                          clickOn(forms::get<playSetForm>()->qx);
                      else if (programDriver::activate(shownWindow))
                          programDriver::xdotool({u"key"_s, closeKey});
                  });
        QStringList questions;
        m_boxes->onShown = [&](QMessageBox *shown) {
            questions << shown->text();
            const QPointer<QMessageBox> box = shown;
            if (questions.size() > 1) {
                keyTo(box, u"Escape"_s);
                return;
            }
            boxOverWindow = shownWindow && shownWindow->isVisible();
            // The question is answered only once the window has gone.
            [[maybe_unused]] const bool settled = QTest::qWaitFor([&] { return !box || !shownWindow || !shownWindow->isVisible(); }, 120000);
            windowGoneWhenShown = !shownWindow || !shownWindow->isVisible();
            activeWhenShown = box && programDriver::waitForActive(box, stateWait);
            if (box)
                keyTo(box, u"n"_s);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(steps.done() && !questions.isEmpty() && !shownBox() && !(shownWindow && shownWindow->isVisible()),
                                  qPrintable(u"%1 steps done, %2 questions, a box %3, the window %4"_s.arg(steps.count()).arg(questions.size())
                                                .arg(shownBox() ? u"shown"_s : u"not shown"_s)
                                                .arg(shownWindow && shownWindow->isVisible() ? u"shown"_s : u"gone"_s)), 120000);
        m_boxes->onShown = nullptr;
        QVERIFY(raised);
        QVERIFY2(windowHadKeys, qPrintable(u"the active window was "_s + activeThen));
        QVERIFY2(!questionShown && !boxOverWindow, "the question came over the window in use");
        QVERIFY(!questionActive);
        QVERIFY2(filesThen == filesBefore, qPrintable(u"a typed letter saved the lyrics: "_s + filesThen.join(u", "_s)));
        if (field)
            QVERIFY2(typed && fieldText == u"my"_s, qPrintable(u"the input line holds \"%1\" (\"%2\" before)"_s.arg(fieldText, fieldBefore)));
        QVERIFY(windowGoneWhenShown);
        QVERIFY2(activeWhenShown, "the question was not the active window once the window had closed");
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.first().contains(u"song"_s), qPrintable(questions.first()));
        QCOMPARE(lyricsFilesIn(lrcSave_Folder) + lyricsFilesIn(m_media.path()), filesBefore);
        QVERIFY(editor->isModified());
        QCOMPARE(editor->lrcList->item(0)->text(), stamped);
        QCOMPARE(m_exitCode, -1);

        // The video ends by itself; the player is left in mini mode.
        QTRY_VERIFY_WITH_TIMEOUT(!forms::existing<VideoScreen_Form>() && nowPlay_File != m_clip, 120000);
        QTRY_VERIFY_WITH_TIMEOUT(m->isEnabled(), stateWait);
        QVERIFY(programDriver::activate(m));
        clickOn(m->mini_Button);
        QTRY_VERIFY_WITH_TIMEOUT(mini->isVisible() && !m->isVisible(), stateWait);
    }

    void restoreDefaultsAsksBeforeItWipes()
    {
        // Restoring the defaults restarts the program: the editor's question
        // comes before the store is touched, and its Cancel (Esc) leaves the
        // store byte for byte as it was. A second restore then deletes the
        // settings; No at the editor and No to the restart keep the program
        // running with the edits still unsaved.
        miniForm *mini = forms::get<miniForm>();
        QTRY_VERIFY_WITH_TIMEOUT(mini->isVisible(), stateWait);
        QVERIFY(programDriver::bringDownFromTopEdge(mini, stateWait));
        clickOn(mini->mini_Button);
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible() && !mini->isVisible(), stateWait);
        QVERIFY(programDriver::activate(m));
        clickOn(m->playSet_Button);
        playSetForm *settings = forms::get<playSetForm>();
        QVERIFY(programDriver::activateShown(settings, stateWait));
        // Apply stores the settings the dialog shows.
        clickOn(settings->yy);
        QTRY_VERIFY_WITH_TIMEOUT(registry::keyExists(u"SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet"_s), stateWait);
        const QByteArray before = readAll(registry::filePath());
        QVERIFY(!before.isEmpty());

        QStringList boxes;
        int editorAnswer = 0; // the key for the editor's question: Escape, then n
        m_boxes->onShown = [&](QMessageBox *box) {
            boxes << box->text();
            if (box->text() == resetSet_Ask)
                keyTo(box, u"y"_s);
            else if (box->text().contains(u"song"_s))
                keyTo(box, editorAnswer++ == 0 ? u"Escape"_s : u"n"_s);
            else if (box->text() == resetSet_Done)
                keyTo(box, u"n"_s);
            else
                keyTo(box, u"Return"_s);
        };
        const auto restore = [&] {
            QVERIFY(programDriver::activate(settings));
            clickOn(settings->playSet_Resume);
        };
        const auto said = [&] { return boxes.join(u"\n----\n"_s); };
        restore();
        QTRY_VERIFY2_WITH_TIMEOUT(boxes.size() == 2 && !shownBox(), qPrintable(said()), stateWait);
        QVERIFY2(readAll(registry::filePath()) == before,
                 registry::keyExists(u"SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet"_s) ? "the store changed"
                                                                                : "the settings were deleted");
        QCOMPARE(boxes.first(), resetSet_Ask);
        QCOMPARE(editorAnswer, 1);
        QVERIFY(forms::get<doLrcForm>()->isModified());
        QCOMPARE(m_exitCode, -1);

        boxes.clear();
        restore();
        QTRY_VERIFY2_WITH_TIMEOUT(boxes.size() == 3 && !shownBox(), qPrintable(said()), stateWait);
        QVERIFY2(!boxes.contains(resetSet_Failed), qPrintable(said()));
        QCOMPARE(boxes.last(), resetSet_Done);
        QVERIFY(!registry::keyExists(u"SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet"_s));
        QCOMPARE(m_exitCode, -1);
        // The program goes on: the edits are still unsaved, asked about at its end.
        QVERIFY(forms::get<doLrcForm>()->isModified());
        m_boxes->onShown = nullptr;

        clickOn(settings->qx);
        QTRY_VERIFY_WITH_TIMEOUT(!settings->isVisible() && m->isEnabled(), stateWait);
        QVERIFY(programDriver::activate(m));
        clickOn(m->mini_Button);
        QTRY_VERIFY_WITH_TIMEOUT(mini->isVisible() && !m->isVisible(), stateWait);
    }

    void endingAsksAboutUnsavedEdits()
    {
        // The mini window's exit asks first, and the question's Cancel (Esc)
        // keeps the program and the edits.
        miniForm *mini = forms::get<miniForm>();
        QTRY_VERIFY_WITH_TIMEOUT(mini->isVisible(), stateWait);
        QStringList questions;
        m_boxes->onShown = [&](QMessageBox *box) {
            questions << box->text();
            keyTo(box, questions.size() == 1 ? u"Escape"_s : u"n"_s);
        };
        QVERIFY(programDriver::bringDownFromTopEdge(mini, stateWait));
        clickOn(mini->close);
        QTRY_VERIFY2_WITH_TIMEOUT(questions.size() == 1 && !shownBox(),
                                  qPrintable(u"%1 questions, a box %2"_s.arg(questions.size()).arg(shownBox() ? u"shown"_s : u"not shown"_s)),
                                  stateWait);
        QVERIFY2(questions.first().contains(u"song"_s), qPrintable(questions.first()));
        QCOMPARE(m_exitCode, -1);
        QVERIFY(forms::get<doLrcForm>()->isModified());

        // The song plays again (the edits are its own), its lines on the
        // strip; Esc in the main window asks again, and Yes saves before the
        // program ends. The box that says so lies whole in the work area,
        // above every window of the player, the strip included, and shows
        // on the screen as it draws itself.
        QVERIFY(programDriver::bringDownFromTopEdge(mini, stateWait));
        clickOn(mini->mini_Button);
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible() && !mini->isVisible(), stateWait);
        // Its line shown on the desktop (the main window's switch), then
        // paused there.
        QVERIFY(keyTo(m, u"F6"_s));
        lrcForm *strip = forms::get<lrcForm>();
        QTRY_VERIFY_WITH_TIMEOUT(nowPlay_File == m_song && strip->isOK, stateWait);
        if (!strip->lrc_Text->isVisible())
            clickOn(m->desktop_Lrc);
        QTRY_VERIFY_WITH_TIMEOUT(strip->lrc_Text->isVisible() && strip->QWidget::isVisible(), stateWait);
        QVERIFY(keyTo(m, u"F3"_s));
        QTRY_COMPARE_WITH_TIMEOUT(device_Play_State(), 2, stateWait);
        QCOMPARE(nowPlay_File, m_song);
        // The main window dragged by its title until its middle is near the
        // screen's bottom edge: a box centred on it must keep clear of that
        // edge, and lies over the strip.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const int targetTop = area.bottom() - m->height() / 2 - 20;
        const QPoint grip = m->title->mapToGlobal(m->title->rect().center());
        programDriver::xdotool({u"mousemove"_s, u"--sync"_s, QString::number(grip.x()), QString::number(grip.y())});
        programDriver::xdotool({u"mousedown"_s, u"1"_s});
        const int startTop = m->y();
        for (int step = 1; step <= 8; ++step) {
            const int top = startTop + (targetTop - startTop) * step / 8;
            programDriver::xdotool({u"mousemove"_s, u"--sync"_s, QString::number(grip.x()), QString::number(grip.y() + top - startTop)});
            // Each bit of the way once the window has followed the last.
            QVERIFY2(QTest::qWaitFor([&] { return m->y() == top; }, stateWait),
                     qPrintable(u"the main window stands at %1, not %2"_s.arg(m->y()).arg(top)));
        }
        programDriver::xdotool({u"mouseup"_s, u"1"_s});
        QTRY_VERIFY2_WITH_TIMEOUT(qAbs(m->y() - targetTop) <= 2 && m->geometry().bottom() > area.bottom(),
                                  qPrintable(u"the main window stands at %1"_s.arg(m->y())), stateWait);
        bool whole = false, onTop = false, drawn = false;
        QString where, stacking, difference;
        m_boxes->onShown = [&](QMessageBox *shownBox) {
            questions << shownBox->text();
            const QPointer<QMessageBox> box = shownBox;
            if (questions.size() == 2) {
                keyTo(box, u"y"_s);
                return;
            }
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            whole = QTest::qWaitFor([&] { return !box || (box->frameGeometry() != box->geometry() && area.contains(box->frameGeometry())); }, stateWait);
            where = box ? u"%1,%2 %3x%4"_s.arg(box->frameGeometry().x()).arg(box->frameGeometry().y()).arg(box->frameGeometry().width()).arg(box->frameGeometry().height()) : QString();
            onTop = QTest::qWaitFor([&] { return box && aboveThePlayer(box, &stacking); }, stateWait);
            drawn = QTest::qWaitFor([&] {
                if (!box)
                    return false;
                QGuiApplication::sync();
                const QImage screen = screenRead::readLogical(box->geometry(), box->devicePixelRatioF());
                const screenRead::Difference d = screenRead::compare(screen, box->grab().toImage(), 8);
                difference = d.text();
                return !screen.isNull() && !d;
            }, stateWait);
            if (box)
                keyTo(box, u"Return"_s);
        };
        QVERIFY(keyTo(m, u"Escape"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_exitCode, 0, stateWait);
        QCOMPARE(questions.size(), 3);
        QVERIFY2(questions.at(2).contains(u"已成功保存，并匹配"_s), qPrintable(questions.at(2)));
        QVERIFY2(whole, qPrintable(u"the saved box's frame at "_s + where));
        QVERIFY2(onTop, qPrintable(stacking));
        QVERIFY2(drawn, qPrintable(difference));
    }
};

// The player's own application object, as the program makes it: it tells
// the questions the player raises by itself from those of the user's input.
DQ_QTEST_ENTRY(tst_lyricsEditor_program, QTEST_QAPP_SETUP(PlayerApplication))
#include "tst_lyricsEditor_program.moc"
