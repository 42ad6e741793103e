// The LRC editor on a real X11 screen: rows copied from the desktop lyrics
// or a file, stamping and unstamping by key, unsaved changes surviving a
// playback reload, and Save into the lyrics folder that the strip follows.
#include "app/engineLinks.h"
#include "core/folderSet.h"
#include "fullDisk.h"
#include "core/myCommondialog.h"
#include "lyrics/doLrcForm.h"
#include "lyrics/lrcForm.h"
#include "engine/player.h"
#include "engine/trackSideEffects.h"
#include "playback/playInfo_Form.h"
#include "platform/message_box.h"
#include "platform/safe_file.h"
#include "support/stateWait.h"
#include "support/unreadable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <tuple>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Drives the lyrics editor (doLrcForm) through the desktop lyrics form it copies from. Message
// boxes, file dialogs and time stamps are answered by hooks that record each request and reply
// from the members below, so a case sets the answers first and then checks rows, files and
// recorded questions.
class tst_dolrcform : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void copyFromDesktop();
    void failedDesktopLoadDisables();
    void fileLoads_data();
    void fileLoads();
    void stampAndUnstamp();
    void characterKeyThenF9AtOnce();
    void keys_data();
    void keys();
    void emptyListIgnoresEditing();
    void unsavedRowsSurvivePlaybackReload();
    void reloadAsksBeforeReplacing_data();
    void reloadAsksBeforeReplacing();
    void endAsksAboutUnsavedRows_data();
    void endAsksAboutUnsavedRows();
    void longRowsAndTagsKeptWhole();
    void saveFollowsOnDesktop();
    void saveOverwritesRealName();
    void saveWithoutTitleAsks();
    void rowsStayWithTheirTrack_data();
    void rowsStayWithTheirTrack();
    void keptRowsAskedOnceUntilEditedAgain();
    void fullDiskSaveSaysSo_data();
    void fullDiskSaveSaysSo();
    void readOnlyLyricsSaveSaysSo();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QStringList rows() const;
    void loadDesktop(const QByteArray &bytes);
    // Saves new lyrics over `path`, whose save must fail: the file keeps
    // `old` and the editor says the save failed, never that it saved.
    void saveOverRefused(const QString &path, const QByteArray &old);
    void pressOnList(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void clickRow(int row);
    QByteArray savedFile(const QString &name) const;

    // Holds the chosen files, desktop.lrc and the lyrics folder; all of it is removed when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    // The folder that lrcSave_Folder points at, so Save writes here unless a case points it
    // elsewhere.
    QString m_lyrics;
    // Every message box shown since init(), in order; cases read the first or last request's text
    // and style.
    QList<msgbox::Request> m_boxes;
    // The button every message box returns; init() resets it to Ok and cleanup() sets No.
    int m_answer = msgbox::Ok;
    // Every file dialog request, so a case can tell Open from Save As and see the default name.
    QList<myCommondialog::Request> m_dialogs;
    // Path a file dialog returns; when empty, the dialog counts as cancelled.
    QString m_dialogAnswer;
    // Time tags handed out one per stamp, first to last; once empty, the source gives [00:00.00].
    QStringList m_stamps;
    lrcForm *m_desktop = nullptr;
    doLrcForm *m_editor = nullptr;
};

// Writes under the temporary folder and returns the path whatever the write did, so a failed write
// shows up later as a wrong load rather than here.
QString tst_dolrcform::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// The list's item texts, top to bottom, which is what the save writes after the tag header.
QStringList tst_dolrcform::rows() const
{
    QStringList out;
    for (int i = 0; i < m_editor->lrcList->count(); ++i)
        out << m_editor->lrcList->item(i)->text();
    return out;
}

// Every call reuses desktop.lrc, so a reload always sees the latest bytes. The editor takes its
// rows from the desktop form's load, as copyFromDesktop checks.
void tst_dolrcform::loadDesktop(const QByteArray &bytes)
{
    m_desktop->startLoad(write(u"desktop.lrc"_s, bytes));
}

// Loading new rows first makes the save have something to write. Yes answers the overwrite
// question, so the refusal must come from the file system. The last box must report the failure
// and no box may claim success.
void tst_dolrcform::saveOverRefused(const QString &path, const QByteArray &old)
{
    loadDesktop("New one\r\nNew two\r\n");
    m_answer = msgbox::Yes; // overwrite the file that is there
    m_editor->save_Button_Click();

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    QVERIFY(!m_boxes.isEmpty());
    QVERIFY2(m_boxes.last().text.contains(u"保存失败"_s), qPrintable(m_boxes.last().text));
    for (const msgbox::Request &r : std::as_const(m_boxes))
        QVERIFY(!r.text.contains(u"已成功保存"_s));
}

// The key is sent to the list widget itself, so focus is set first for the editor's key handling
// to see it as a key on the list.
void tst_dolrcform::pressOnList(int key, Qt::KeyboardModifiers modifiers)
{
    m_editor->lrcList->setFocus();
    QTest::keyClick(m_editor->lrcList, Qt::Key(key), modifiers);
}

// The row is scrolled into view before its rectangle is taken; a row below the viewport, such as
// the 40000-character row, would otherwise give a point the click cannot reach.
void tst_dolrcform::clickRow(int row)
{
    m_editor->lrcList->scrollToItem(m_editor->lrcList->item(row));
    const QRect r = m_editor->lrcList->visualItemRect(m_editor->lrcList->item(row));
    QTest::mouseClick(m_editor->lrcList->viewport(), Qt::LeftButton, {}, r.center());
}

// A missing file reads as empty, so an endsWith check on it fails instead of the test stopping.
QByteArray tst_dolrcform::savedFile(const QString &name) const
{
    QFile f(QDir(m_lyrics).filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The answerers stay in place for the whole run and close over this object, so per-case state
// lives in members that init() resets. The editor is shown and exposed because clicks and key
// presses need a real window.
void tst_dolrcform::initTestCase()
{
    engineLinks::install();
    msgbox::setAnswerer([this](const msgbox::Request &r) {
        m_boxes.append(r);
        return m_answer;
    });
    myCommondialog::setAnswerer([this](const myCommondialog::Request &r) {
        m_dialogs.append(r);
        myCommondialog::Answer a;
        a.accepted = !m_dialogAnswer.isEmpty();
        a.path = m_dialogAnswer;
        return a;
    });
    // An empty m_stamps still yields a tag, so pressing F9 with no stamps set (as in
    // endAsksAboutUnsavedRows) stamps [00:00.00].
    doLrcForm::setTimeTagSource([this] { return m_stamps.isEmpty() ? u"[00:00.00]"_s : m_stamps.takeFirst(); });
    m_lyrics = m_dir.filePath(u"Lyrics"_s);
    QDir().mkpath(m_lyrics);
    lrcSave_Folder = m_lyrics;
    m_desktop = forms::get<lrcForm>();
    m_editor = forms::get<doLrcForm>();
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor, stateWait));
}

// The playing file Song.mp3 gives the title the editor saves under, which is why cases look for
// Song.Lrc.
void tst_dolrcform::init()
{
    m_boxes.clear();
    m_dialogs.clear();
    m_dialogAnswer.clear();
    m_answer = msgbox::Ok;
    m_stamps.clear();
    nowPlay_File = m_dir.filePath(u"Song.mp3"_s);
}

// Events run before the reload so any question already posted by a track change is answered No
// here rather than in the next case. The reload with No then drops whatever edits remain.
void tst_dolrcform::cleanup()
{
    // Leave no unsaved edits, nor a question waiting, behind for the next case.
    m_answer = msgbox::No;
    QCoreApplication::processEvents();
    m_editor->list_Load_Click();
    for (const QString &f : QDir(m_lyrics).entryList(QDir::Files))
        QFile::remove(QDir(m_lyrics).filePath(f));
}

// The ti and AR tags fill the title and artist boxes and leave the rows, while offset stays as a
// row. AR in upper case shows the tag name is matched without regard to case.
void tst_dolrcform::copyFromDesktop()
{
    loadDesktop("[ti:Song]\r\n[00:01.00]\r\n[00:02.00]Line\r\n[offset:500]\r\n[AR:Singer]\r\n");
    QCOMPARE(m_editor->lrc_Ti_Str->text(), u"Song"_s);
    QCOMPARE(m_editor->lrc_Ar_Str->text(), u"Singer"_s);
    QCOMPARE(rows(), (QStringList{u"[00:01.00]"_s, u"[00:02.00]Line"_s, u"[offset:500]"_s}));
    QCOMPARE(m_editor->lrcList->currentRow(), 0);
    QCOMPARE(m_editor->lrc_Index_Text->text(), u"[00:01.00]"_s);
    QVERIFY(m_editor->lrcList->isEnabled());
    QVERIFY(m_editor->no_Lrc_Clew->isHidden());
    QVERIFY(!m_editor->isModified());
}

// An empty path is a load that fails: the list empties and is disabled, and the hint is shown.
void tst_dolrcform::failedDesktopLoadDisables()
{
    m_desktop->startLoad(QString());
    QCOMPARE(m_editor->lrcList->count(), 0);
    QVERIFY(!m_editor->lrcList->isEnabled());
    QVERIFY(!m_editor->save_Button->isEnabled());
    QVERIFY(!m_editor->no_Lrc_Clew->isHidden());
    // Loading and opening stay usable.
    QVERIFY(m_editor->list_Load->isEnabled());
    QVERIFY(m_editor->openFile_Button->isEnabled());
}

// A blank line is dropped while leading spaces are kept. A file of nothing but whitespace counts
// as empty, which disables the list and shows the message. A file holding only a tag gives no
// rows, but the list stays enabled.
void tst_dolrcform::fileLoads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("message");

    QTest::newRow("text file") << "first line\r\n\r\n  second line\nthird]\r\n"_ba
                               << QStringList{u"first line"_s, u"  second line"_s, u"third]"_s} << QString() << true
                               << QString();
    QTest::newRow("only a tag") << "[ti:Song]\r\n"_ba << QStringList{} << u"Song"_s << true << QString();
    QTest::newRow("empty file") << "  \r\n"_ba << QStringList{} << QString() << false
                                << u"您所选择的文件是空文件，无法将内容添加到编辑区！"_s;
}

// Ctrl+O on the list opens the file dialog, whose answer is the written file; any message box is
// compared by its first text, or an empty one if none was shown.
void tst_dolrcform::fileLoads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QString, title);
    QFETCH(bool, enabled);
    QFETCH(QString, message);
    m_dialogAnswer = write(u"chosen.txt"_s, bytes);
    pressOnList(Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(m_dialogs.first().kind, myCommondialog::Kind::OpenFile);
    QCOMPARE(this->rows(), rows);
    QCOMPARE(m_editor->lrc_Ti_Str->text(), title);
    QCOMPARE(m_editor->lrcList->isEnabled(), enabled);
    QCOMPARE(m_boxes.isEmpty() ? QString() : m_boxes.first().text, message);
}

// A character key and a quick F9 after it reach the editor in one go when
// the program is busy: the stamp goes on the row the key moved to.
void tst_dolrcform::characterKeyThenF9AtOnce()
{
    loadDesktop("Hello\r\nWorld\r\nLast\r\n");
    m_stamps = QStringList{u"[00:03.00]"_s};
    m_editor->lrcList->setFocus();
    QCOMPARE(m_editor->currentRow(), 0);
    for (const auto &[type, key, text] : {std::tuple{QEvent::KeyPress, Qt::Key_W, u"w"_s},
                                          std::tuple{QEvent::KeyRelease, Qt::Key_W, u"w"_s},
                                          std::tuple{QEvent::KeyPress, Qt::Key_F9, QString()},
                                          std::tuple{QEvent::KeyRelease, Qt::Key_F9, QString()}})
        QCoreApplication::postEvent(m_editor->lrcList, new QKeyEvent(type, key, Qt::NoModifier, text));
    QCoreApplication::processEvents();
    QCOMPARE(rows(), (QStringList{u"Hello"_s, u"[00:03.00]World"_s, u"Last"_s}));
    QCOMPARE(m_editor->currentRow(), 2);
}

// F9 puts the next tag in front of the row and moves down one row. A second stamp on the same row
// is put before the first, and the last row stays current when stamped.
void tst_dolrcform::stampAndUnstamp()
{
    loadDesktop("Hello\r\nWorld\r\nLast\r\n");
    m_stamps = QStringList{u"[01:05.25]"_s, u"[01:09.80]"_s, u"[02:00.00]"_s, u"[02:01.00]"_s};

    pressOnList(Qt::Key_F9);
    QCOMPARE(rows().first(), u"[01:05.25]Hello"_s);
    QCOMPARE(m_editor->currentRow(), 1);
    QCOMPARE(m_editor->lrc_Index_Text->text(), u"World"_s);

    // Clicking a row makes it the current one; the newest stamp stands first.
    const QRect r0 = m_editor->lrcList->visualItemRect(m_editor->lrcList->item(0));
    QTest::mouseClick(m_editor->lrcList->viewport(), Qt::LeftButton, {}, r0.center());
    QCOMPARE(m_editor->currentRow(), 0);
    pressOnList(Qt::Key_F9);
    QCOMPARE(rows().first(), u"[01:09.80][01:05.25]Hello"_s);

    // The last row is stamped and stays current.
    const QRect r2 = m_editor->lrcList->visualItemRect(m_editor->lrcList->item(2));
    QTest::mouseClick(m_editor->lrcList->viewport(), Qt::LeftButton, {}, r2.center());
    pressOnList(Qt::Key_F9);
    pressOnList(Qt::Key_F9);
    QCOMPARE(rows().last(), u"[02:01.00][02:00.00]Last"_s);
    QCOMPARE(m_editor->currentRow(), 2);

    // F10 removes one stamp and moves back; on row 0 nothing moves.
    pressOnList(Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(rows().last(), u"[02:00.00]Last"_s);
    QCOMPARE(m_editor->currentRow(), 1);
    pressOnList(Qt::Key_F10);
    pressOnList(Qt::Key_F10);
    QCOMPARE(rows(), (QStringList{u"[01:05.25]Hello"_s, u"World"_s, u"[02:00.00]Last"_s}));
    QCOMPARE(m_editor->currentRow(), 0);
    QVERIFY(m_editor->isModified());

    // Typing in the text box rewrites the selected row.
    QTest::keyClicks(m_editor->lrc_Index_Text, u"!"_s);
    QCOMPARE(rows().first(), m_editor->lrc_Index_Text->text());
}

// Modifiers are stored as int so QFETCH can read them back; each row names the single effect its
// key must have.
void tst_dolrcform::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect"); // stamp, unstamp, save, saveAs, open, none

    QTest::newRow("F9") << int(Qt::Key_F9) << 0 << u"stamp"_s;
    QTest::newRow("Ctrl+Alt+F9") << int(Qt::Key_F9) << int(Qt::ControlModifier | Qt::AltModifier) << u"stamp"_s;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << u"unstamp"_s;
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << u"save"_s;
    QTest::newRow("Shift+S") << int(Qt::Key_S) << int(Qt::ShiftModifier) << u"saveAs"_s;
    QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << u"none"_s;
    QTest::newRow("Ctrl+Alt+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::AltModifier) << u"none"_s;
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << u"open"_s;
    QTest::newRow("Ctrl+Shift+O") << int(Qt::Key_O) << int(Qt::ControlModifier | Qt::ShiftModifier) << u"open"_s;
    QTest::newRow("O alone") << int(Qt::Key_O) << 0 << u"none"_s;
}

// Each effect is compared both ways: the key must cause its own effect and none of the others. For
// example, Ctrl+Shift+S must neither stamp, ask for a file nor write Song.Lrc.
void tst_dolrcform::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);
    loadDesktop("[01:00.00]One\r\nTwo\r\n");
    m_stamps = QStringList{u"[00:09.00]"_s};
    // Keep row 0 current whatever the key does to the selection.
    m_editor->lrcList->setFocus();
    pressOnList(key, Qt::KeyboardModifiers(modifiers));

    const QString first = rows().value(0);
    QCOMPARE(first == u"[00:09.00][01:00.00]One", effect == u"stamp");
    QCOMPARE(first == u"One", effect == u"unstamp");
    const bool saveAsAsked = !m_dialogs.isEmpty() && m_dialogs.first().kind == myCommondialog::Kind::SaveFile;
    const bool openAsked = !m_dialogs.isEmpty() && m_dialogs.first().kind == myCommondialog::Kind::OpenFile;
    QCOMPARE(saveAsAsked, effect == u"saveAs");
    QCOMPARE(openAsked, effect == u"open");
    QCOMPARE(QFile::exists(QDir(m_lyrics).filePath(u"Song.Lrc"_s)), effect == u"save");
}

// A tag-only file leaves the list enabled but empty. Stamping, unstamping and typing must then
// neither add rows nor mark the editor modified.
void tst_dolrcform::emptyListIgnoresEditing()
{
    m_dialogAnswer = write(u"tagonly.lrc"_s, "[ti:Only]\r\n");
    m_editor->openFile_Button_Click();
    QCOMPARE(m_editor->lrcList->count(), 0);
    QVERIFY(m_editor->lrcList->isEnabled());
    m_editor->addTime_Label_Button_Click();
    m_editor->delTime_Label_Button_Click();
    m_editor->lrc_Index_Text->setText(u"typed"_s);
    QCOMPARE(m_editor->lrcList->count(), 0);
    QVERIFY(!m_editor->isModified());
}

// A second load from the desktop form while rows are edited keeps the edited rows and, even after
// pending events run, asks nothing.
void tst_dolrcform::unsavedRowsSurvivePlaybackReload()
{
    loadDesktop("Alpha\r\nBeta\r\n");
    m_stamps = QStringList{u"[00:03.00]"_s};
    pressOnList(Qt::Key_F9);
    const QStringList edited = rows();

    // A resume or seek loads the lyrics again.
    loadDesktop("Other\r\n");
    QCOMPARE(rows(), edited);
    QCoreApplication::processEvents();
    QVERIFY(m_boxes.isEmpty());
}

// Open replaces the rows on Yes or No, since the chosen file is then loaded, whereas a reload with
// No brings back the unedited Alpha and Beta from desktop.lrc.
void tst_dolrcform::reloadAsksBeforeReplacing_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("byOpen");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("saved");
    // Yes saves the edits to their track's file (which the strip then
    // shows), No drops them, Cancel (or closing the box) keeps them and
    // loads nothing.
    const QStringList edited{u"[00:03.00]Alpha"_s, u"Beta"_s};
    QTest::newRow("reload, Yes") << int(msgbox::Yes) << false << edited << true;
    QTest::newRow("reload, No") << int(msgbox::No) << false << QStringList{u"Alpha"_s, u"Beta"_s} << false;
    QTest::newRow("reload, Cancel") << int(msgbox::Cancel) << false << edited << false;
    QTest::newRow("open, Yes") << int(msgbox::Yes) << true << QStringList{u"Other"_s} << true;
    QTest::newRow("open, No") << int(msgbox::No) << true << QStringList{u"Other"_s} << false;
    QTest::newRow("open, Cancel") << int(msgbox::Cancel) << true << edited << false;
}

// The low four bits of style give the button set. With neither DefaultButton2 nor DefaultButton3
// set, the first button (save) is the default. The saved file is checked with endsWith because the
// save puts the tag header before the rows.
void tst_dolrcform::reloadAsksBeforeReplacing()
{
    QFETCH(int, answer);
    QFETCH(bool, byOpen);
    QFETCH(QStringList, after);
    QFETCH(bool, saved);
    loadDesktop("Alpha\r\nBeta\r\n");
    m_stamps = QStringList{u"[00:03.00]"_s};
    pressOnList(Qt::Key_F9);
    const QStringList edited = rows();

    m_answer = answer;
    if (byOpen) {
        m_dialogAnswer = write(u"other.txt"_s, "Other\r\n");
        pressOnList(Qt::Key_O, Qt::ControlModifier);
    } else {
        m_editor->list_Load_Click();
    }
    QVERIFY(!m_boxes.isEmpty());
    const msgbox::Request &question = m_boxes.first();
    QCOMPARE(question.style & 0x0F, int(msgbox::YesNoCancel));
    QCOMPARE(question.style & (msgbox::DefaultButton2 | msgbox::DefaultButton3), 0); // Enter saves
    QVERIFY2(question.text.contains(u"【Y】：保存"_s) && question.text.contains(u"【N】：不保存"_s), qPrintable(question.text));
    QCOMPARE(rows(), after);
    QCOMPARE(savedFile(u"Song.Lrc"_s).endsWith("[00:03.00]Alpha\r\nBeta\r\n"), saved);
    QCOMPARE(m_editor->isModified(), answer == msgbox::Cancel);
}

// Each row gives the answer to the question, whether mayEnd then allows ending, and whether
// Song.Lrc gets written.
void tst_dolrcform::endAsksAboutUnsavedRows_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Yes saves, then ends") << int(msgbox::Yes) << true << true;
    QTest::newRow("No ends without saving") << int(msgbox::No) << true << false;
    QTest::newRow("Cancel stays") << int(msgbox::Cancel) << false << false;
}

// With no edits, mayEnd allows ending and shows nothing. After one stamp it asks with YesNoCancel
// and names the track's title. The rows stay whatever the answer.
void tst_dolrcform::endAsksAboutUnsavedRows()
{
    QFETCH(int, answer);
    QFETCH(bool, ends);
    QFETCH(bool, saved);
    loadDesktop("Alpha\r\n");
    QVERIFY(m_editor->mayEnd()); // nothing to lose, nothing asked
    QVERIFY(m_boxes.isEmpty());
    pressOnList(Qt::Key_F9);
    m_answer = answer;
    QCOMPARE(m_editor->mayEnd(), ends);
    QCOMPARE(m_boxes.first().style & 0x0F, int(msgbox::YesNoCancel));
    QVERIFY2(m_boxes.first().text.contains(u"曲目：Song"_s), qPrintable(m_boxes.first().text));
    QCOMPARE(savedFile(u"Song.Lrc"_s).endsWith("[00:00.00]Alpha\r\n"), saved);
    QCOMPARE(rows(), QStringList{u"[00:00.00]Alpha"_s});
    // Once answered Yes or No, the way out asks no more.
    const qsizetype asked = m_boxes.size();
    if (ends) {
        QVERIFY(m_editor->mayEnd());
        QCOMPARE(m_boxes.size(), asked);
    }
}

// Rows and tag values far past a text box's usual limit go through the
// editor character for character: shown, clicked, stamped and saved.
void tst_dolrcform::longRowsAndTagsKeptWhole()
{
    const QString longRow = QString(40000, u'啊') + u"end"_s;
    const QString longTag = QString(40000, u't');
    loadDesktop(u"Short\r\n%1\r\n[ti:%2]\r\n"_s.arg(longRow, longTag).toUtf8());
    QCOMPARE(m_editor->lrc_Ti_Str->text(), longTag);
    clickRow(1);
    QCOMPARE(m_editor->currentRow(), 1);
    QCOMPARE(m_editor->lrc_Index_Text->text(), longRow);
    QVERIFY(!m_editor->isModified());
    m_stamps = QStringList{u"[00:01.00]"_s, u"[00:02.00]"_s};
    clickRow(0);
    pressOnList(Qt::Key_F9); // moves on to the long row
    QCOMPARE(m_editor->lrc_Index_Text->text(), longRow);
    pressOnList(Qt::Key_F9);
    QCOMPARE(rows(), (QStringList{u"[00:01.00]Short"_s, u"[00:02.00]"_s + longRow}));
    pressOnList(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(savedFile(u"Song.Lrc"_s),
             (u"[Ti:%1]\r\n[Ar:]\r\n[Al:]\r\n[By:]\r\n[00:01.00]Short\r\n[00:02.00]%2\r\n"_s.arg(longTag, longRow)).toUtf8());
}

// The info frame is disabled first so that its being enabled after the save shows the track window
// was updated. Row 1 is One, since the offset tag is row 0.
void tst_dolrcform::saveFollowsOnDesktop()
{
    playInfo_Form *info = forms::get<playInfo_Form>();
    set_LrcInfo_Frame_Enabled(false);
    QVERIFY(!info->lrcInfo_Frame->isEnabled());
    loadDesktop("[ti:T]\r\n[offset:500]\r\nOne\r\nTwo\r\n");
    m_stamps = QStringList{u"[00:01.50]"_s, u"[00:03.25]"_s};
    const QRect r1 = m_editor->lrcList->visualItemRect(m_editor->lrcList->item(1));
    QTest::mouseClick(m_editor->lrcList->viewport(), Qt::LeftButton, {}, r1.center());
    pressOnList(Qt::Key_F9);
    pressOnList(Qt::Key_F9);
    pressOnList(Qt::Key_S, Qt::ControlModifier);

    const QString saved = QDir(m_lyrics).filePath(u"Song.Lrc"_s);
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The offset row keeps its place after the header. After the save the desktop form reads the
    // new file, so key 00:03 finds Two through its [00:03.25] stamp.
    QCOMPARE(f.readAll(), "[Ti:T]\r\n[Ar:]\r\n[Al:]\r\n[By:]\r\n[offset:500]\r\n[00:01.50]One\r\n[00:03.25]Two\r\n"_ba);
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(m_boxes.first().text.contains(u"已成功保存，并匹配！"_s));
    QVERIFY(m_boxes.first().style & msgbox::Information);

    // The strip follows the new stamps at once.
    QCOMPARE(m_desktop->lrc_Path, saved);
    m_desktop->showKey(u"00:03"_s);
    QCOMPARE(m_desktop->lrc_Str, u"Two"_s);
    QVERIFY(!m_editor->isModified());
    // The track window shows the facts of the lyrics just saved.
    QVERIFY(info->lrcInfo_Frame->isEnabled());
}

// SONG.lrc differs from Song only in case. No leads to Save As with the default name Song, and the
// empty dialog answer cancels it. Yes then overwrites SONG.lrc itself, so the folder still holds
// only that one name and the desktop form follows it.
void tst_dolrcform::saveOverwritesRealName()
{
    const QString existing = QDir(m_lyrics).filePath(u"SONG.lrc"_s);
    QFile old(existing);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("[00:01.00]Old\r\n");
    old.close();
    loadDesktop("New\r\n");

    // Any answer but Yes goes to Save As.
    m_answer = msgbox::No;
    m_editor->save_Button_Click();
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(m_dialogs.first().kind, myCommondialog::Kind::SaveFile);
    QCOMPARE(m_dialogs.first().defaultName, u"Song"_s);

    m_answer = msgbox::Yes;
    m_editor->save_Button_Click();
    QCOMPARE(QDir(m_lyrics).entryList(QDir::Files), QStringList{u"SONG.lrc"_s});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.readAll().endsWith("New\r\n"));
    QCOMPARE(m_desktop->lrc_Path, existing);
}

// Without a playing file there is no title to save under, so the editor asks for a name, and since
// the dialog is declined nothing is written.
void tst_dolrcform::saveWithoutTitleAsks()
{
    nowPlay_File.clear();
    loadDesktop("Words\r\n");
    m_editor->save_Button_Click();
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(m_dialogs.first().kind, myCommondialog::Kind::SaveFile);
    QVERIFY(QDir(m_lyrics).entryList(QDir::Files).isEmpty());
}

// The answer is for the question asked when track B's lyrics load while A's rows are unsaved.
void tst_dolrcform::rowsStayWithTheirTrack_data()
{
    QTest::addColumn<int>("answer");
    // No keeps the rows for A and Ctrl+S still writes A's file; Yes writes
    // A's file at once and the editor takes B's lyrics.
    QTest::newRow("keep, then Ctrl+S") << int(msgbox::No);
    QTest::newRow("save at the change") << int(msgbox::Yes);
}

// The question must wait until the load has finished, so the box list is empty right after
// startLoad and is then polled. Yes adds a second box, the saved message. Loading B again does not
// ask again, and A's rows are written to A.Lrc, never to B's file.
void tst_dolrcform::rowsStayWithTheirTrack()
{
    QFETCH(int, answer);
    const QByteArray bLines = "[00:01.00]B one\r\n[00:02.00]B two\r\n";
    const QString bFile = QDir(m_lyrics).filePath(u"B.Lrc"_s);
    QFile b(bFile);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write(bLines);
    b.close();

    nowPlay_File = m_dir.filePath(u"A.mp3"_s);
    loadDesktop("A one\r\nA two\r\n");
    m_stamps = QStringList{u"[00:04.00]"_s};
    pressOnList(Qt::Key_F9);
    QVERIFY(m_editor->isModified());

    // Track B starts and its lyrics load.
    nowPlay_File = m_dir.filePath(u"B.mp3"_s);
    m_answer = answer;
    m_desktop->startLoad(bFile);
    // The question comes once the change is done; after Yes the saved message.
    QVERIFY(m_boxes.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), answer == msgbox::Yes ? 2 : 1, stateWait);
    QCOMPARE(m_boxes.first().style & 0x0F, int(msgbox::YesNo));
    QCOMPARE(m_boxes.first().style & msgbox::DefaultButton2, 0); // Enter saves
    QVERIFY2(m_boxes.first().text.contains(u"曲目：A"_s), qPrintable(m_boxes.first().text));
    // Seeking in B loads its lyrics again: the question is not repeated.
    m_desktop->startLoad(bFile);
    QCoreApplication::processEvents();
    QCOMPARE(m_boxes.size(), answer == msgbox::Yes ? 2 : 1);

    if (answer == msgbox::No) {
        QVERIFY(m_editor->isModified());
        m_answer = msgbox::Yes;
        pressOnList(Qt::Key_S, Qt::ControlModifier);
    }

    QFile a(QDir(m_lyrics).filePath(u"A.Lrc"_s));
    QVERIFY(a.open(QIODevice::ReadOnly));
    QVERIFY(a.readAll().endsWith("[00:04.00]A one\r\nA two\r\n"));
    QVERIFY(b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), bLines);
    b.close();
    // B keeps showing its own lyrics.
    QCOMPARE(m_desktop->lrc_Path, bFile);
    m_desktop->showKey(u"00:02"_s);
    QCOMPARE(m_desktop->lrc_Str, u"B two"_s);
    if (answer == msgbox::Yes)
        QCOMPARE(rows(), (QStringList{u"[00:01.00]B one"_s, u"[00:02.00]B two"_s}));
    QVERIFY(!m_editor->isModified());
}

// No keeps the edits for good: later track changes ask nothing until the
// edits change, and the rows stay in the editor throughout.
void tst_dolrcform::keptRowsAskedOnceUntilEditedAgain()
{
    nowPlay_File = m_dir.filePath(u"A.mp3"_s);
    loadDesktop("A one\r\nA two\r\n");
    pressOnList(Qt::Key_F9);
    const QStringList edited = rows();
    m_answer = msgbox::No;
    for (const char *track : {"B.mp3", "C.mp3", "D.mp3"}) {
        nowPlay_File = m_dir.filePath(QLatin1String(track));
        loadDesktop("Other\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 1, stateWait);
        QCoreApplication::processEvents();
    }
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(rows(), edited);
    QVERIFY(m_editor->isModified());
    // Back on A and away again, still nothing asked.
    nowPlay_File = m_dir.filePath(u"A.mp3"_s);
    loadDesktop("Other\r\n");
    nowPlay_File = m_dir.filePath(u"B.mp3"_s);
    loadDesktop("Other\r\n");
    QCoreApplication::processEvents();
    QCOMPARE(m_boxes.size(), 1);

    // A new edit is worth a new question.
    pressOnList(Qt::Key_F9);
    nowPlay_File = m_dir.filePath(u"C.mp3"_s);
    loadDesktop("Other\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.size(), 2, stateWait);
    QVERIFY2(m_boxes.last().text.contains(u"曲目：A"_s), qPrintable(m_boxes.last().text));
}

// A full disk: the old lyrics keep their bytes and the editor says the save failed.
void tst_dolrcform::fullDiskSaveSaysSo_data()
{
    fullDisk::addRows();
}

// The scope guard puts lrcSave_Folder back on every exit, including a skip or a failed check, so
// later cases save into m_lyrics again. The old file is written before the disk is filled.
void tst_dolrcform::fullDiskSaveSaysSo()
{
    QFETCH(bool, tmpfs);
    fullDisk::Disk full(m_dir.filePath(u"disk"_s), tmpfs);
    DQ_SKIP_UNLESS_READY(full);
    const QString disk = full.path();
    const auto undo = qScopeGuard([&] { lrcSave_Folder = m_lyrics; });
    lrcSave_Folder = disk;
    const QString good = QDir(disk).filePath(u"Song.lrc"_s);
    const QByteArray old = "[ti:Good]\r\n[00:01.00]First\r\n[00:02.00]Second\r\n";
    {
        QFile f(good);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), old.size());
    }
    QVERIFY(full.fill(0));
    saveOverRefused(good, old);
}

// Lyrics the user may not write (mode 444 in a folder they may write; root
// lays down its override of modes, as any user): the file is not replaced
// and the editor says the save failed, never that it saved.
void tst_dolrcform::readOnlyLyricsSaveSaysSo()
{
    const QString kept = QDir(m_lyrics).filePath(u"Song.lrc"_s);
    const QByteArray old = "[ti:Kept]\r\n[00:01.00]First\r\n";
    {
        QFile f(kept);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(old), old.size());
    }
    QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const auto writable = qScopeGuard([&] { QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner); });
    const unreadable::OwnerModesOnly asAnyUser;
    if (::faccessat(AT_FDCWD, QFile::encodeName(kept).constData(), W_OK, AT_EACCESS) == 0)
        QSKIP("root's override of file modes cannot be laid down here");
    saveOverRefused(kept, old);
}

// QTEST_MAIN creates the QApplication and runs the private slots in order, with init and cleanup
// around each case; the moc include is needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(tst_dolrcform)
#include "tst_dolrcform.moc"
