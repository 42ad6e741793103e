// The lyrics editor's unsaved edits in the whole program, with the toolkit's
// real message boxes answered by real keys: a track change in mini mode
// into a video asks once, the box stays up while the video ends and its
// window goes, No keeps the edits and later changes ask nothing; ending the
// program asks too, and Cancel keeps it running; so does restoring the
// defaults, before it deletes a setting. Real X windows with openbox, real
// playback on null audio.
#include "app/programDriver.h"
#include "app/startLoad_Form.h"
#include "appearance/playSetForm.h"
#include "controls/dqButton.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "engine/player.h"
#include "lyrics/doLrcForm.h"
#include "lyrics/lrcForm.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/mediaMaker.h"
#include "playback/miniForm.h"
#include "support/stateWait.h"
#include "support/testFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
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

// The message box the program shows now, if any.
QMessageBox *shownBox()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// A real key to a shown window of the program, once it is the active one.
bool keyTo(QWidget *w, const QString &key)
{
    if (!programDriver::activate(w))
        return false;
    programDriver::xdotool({u"key"_s, key});
    return true;
}

// A box waits for its answer in an event loop of its own, inside whatever
// the test was doing when it came: the test answers it from a timer, which
// that loop runs. `onBox` is called once for each box that shows.
class BoxWatch : public QObject
{
public:
    BoxWatch()
    {
        m_timer.setInterval(100);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QMessageBox *box = shownBox();
            if (m_busy || !box || m_seen.contains(box))
                return;
            m_seen << box;
            m_busy = true;
            if (onBox)
                onBox(box);
            m_busy = false;
        });
        m_timer.start();
    }
    std::function<void(QMessageBox *)> onBox;

private:
    QTimer m_timer;
    QList<QPointer<QMessageBox>> m_seen;
    bool m_busy = false;
};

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
        bool videoSeen = false, videoWent = false;
        m_boxes->onBox = [&](QMessageBox *shown) {
            questions << shown->text();
            const QPointer<QMessageBox> box = shown;
            const QPointer<VideoScreen_Form> video = forms::existing<VideoScreen_Form>();
            videoSeen = video && nowPlay_File == m_clip;
            videoWent = QTest::qWaitFor([&] { return !box || (nowPlay_File == m_m4a && video.isNull()); }, 120000);
            // A box taken down with a window that went counts as No.
            if (box)
                keyTo(box, u"n"_s);
        };
        QVERIFY(programDriver::bringDownFromTopEdge(mini, stateWait));
        clickOn(mini->nextButton);
        QTRY_VERIFY_WITH_TIMEOUT(!questions.isEmpty() && !shownBox() && nowPlay_File == m_m4a, 120000);
        QVERIFY(videoSeen);
        QVERIFY(videoWent);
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
        m_boxes->onBox = nullptr;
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
        m_boxes->onBox = [&](QMessageBox *box) {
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
        m_boxes->onBox = nullptr;

        clickOn(settings->qx);
        QTRY_VERIFY_WITH_TIMEOUT(!settings->isVisible() && m->isEnabled(), stateWait);
        QVERIFY(programDriver::activate(m));
        clickOn(m->mini_Button);
        QTRY_VERIFY_WITH_TIMEOUT(mini->isVisible() && !m->isVisible(), stateWait);
    }

    void endingAsksAboutUnsavedEdits()
    {
        // The mini window's exit asks first, and the question's Cancel (Esc)
        // keeps the program and the edits; Esc in the main window asks
        // again, and No ends the program.
        miniForm *mini = forms::get<miniForm>();
        QTRY_VERIFY_WITH_TIMEOUT(mini->isVisible(), stateWait);
        QStringList questions;
        m_boxes->onBox = [&](QMessageBox *box) {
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

        QVERIFY(programDriver::bringDownFromTopEdge(mini, stateWait));
        clickOn(mini->mini_Button);
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible() && !mini->isVisible(), stateWait);
        QVERIFY(keyTo(m, u"Escape"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_exitCode, 0, stateWait);
        QCOMPARE(questions.size(), 2);
    }
};

QTEST_MAIN(tst_lyricsEditor_program)
#include "tst_lyricsEditor_program.moc"
