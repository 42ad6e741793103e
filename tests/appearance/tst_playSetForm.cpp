// The settings and about dialogs on a real X screen with a real registry file
// in a temporary folder: what a save stores and applies, how the dialogs are
// opened and closed, the lyrics fonts, and the restore with its restart.
#include "app/windowList.h"
#include "appearance/aboutForm.h"
#include "appearance/lrcFont.h"
#include "appearance/playSetForm.h"
#include "controls/dqButton.h"
#include "core/folderSet.h"
#include "core/myCommondialog.h"
#include "core/onlineSettings.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "fullDisk.h"
#include <sys/inotify.h>
#include <unistd.h>
#include "lyrics/lrcForm.h"
#include "platform/app.h"
#include "platform/charset.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "playback/Main.h"
#include "playback/formSetWindows.h"
#include "playback/playInfo_Form.h"
#include "playback/shortcutKeys.h"
#include "playlist/playList_Form.h"
#include "playlist/saveOrOpenFile.h"
#include "support/stateWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the settings dialog and the about dialog against the real main, playlist and lyrics
// windows, with the registry stored in a file inside a temporary folder. initTestCase swaps
// message boxes, the picker, program launching and process exit for recorders on this object, so
// each test can script answers and then inspect boxes, launched and exits. init resets those
// recorders and re-enables the windows before every test, and cleanup hides both dialogs
// afterwards. Tests set control states and call the dialog's handlers, then check the global
// _Value variables and what stored reads back. stored returns "<missing>" when a value cannot be
// read, so a deleted value never equals a real one.
QByteArray stored(const QString &name)
{
    QByteArray bytes;
    if (registry::getString(setControl::playSetKey, name, bytes) != registry::Success)
        return "<missing>";
    return bytes;
}

} // namespace

class tst_playSetForm : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Obtained once through forms::get and kept for the whole run. The dialog is expected to stay
    // loaded between tests.
    playSetForm *w = nullptr;
    Main *m = nullptr;
    playList_Form *list = nullptr;
    lrcForm *strip = nullptr;
    // Every message box request, in the order it was shown.
    QList<msgbox::Request> boxes;
    QList<int> answers; // answered in turn; then Ok
    QList<shell::Launch> launched;
    // Returned by the launcher. false makes a start attempt fail, as the "start" row of restore
    // needs.
    bool launchAnswer = true;
    // Counts exit requests, which the override swallows so the restart path cannot end the test
    // process.
    int exits = 0;
    // Returned by the picker. A default-constructed answer acts as a cancel.
    myCommondialog::Answer pickerAnswer;

private slots:
    void initTestCase()
    {
        // Every registry read and write in the run targets this temporary file. Only
        // failedStoreWrite moves it, and that test puts it back.
        registry::setFilePath(dir.filePath("config/dqPlayer.reg"));
        // Records each box and answers it from the queue.
        msgbox::setAnswerer([this](const msgbox::Request &r) {
            boxes << r;
            return answers.isEmpty() ? int(msgbox::Ok) : answers.takeFirst();
        });
        myCommondialog::setAnswerer([this](const myCommondialog::Request &) { return pickerAnswer; });
        shell::setLauncher([this](const shell::Launch &l) {
            launched << l;
            return launchAnswer;
        });
        // Turns process exit into a counter.
        app::setExitOverride([this](int) { ++exits; });
        windowList::install();
        m = forms::get<Main>();
        list = forms::get<playList_Form>();
        strip = forms::get<lrcForm>();
        w = forms::get<playSetForm>();
        forms::get<playInfo_Form>();
        m->show();
        // Waits until the main window is exposed, with stateWait as the limit.
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        // Box 0 and lrcSave_Folder both name f0, box 1 and playListSave_Folder f1, and box 2 and
        // playCacheSave_Folder f2, so boxes and globals start in agreement.
        for (int box = 0; box < 3; ++box)
            setControl::links().setPathBoxText(box, dir.filePath(QStringLiteral("f%1").arg(box)));
        lrcSave_Folder = dir.filePath("f0");
        playListSave_Folder = dir.filePath("f1");
        playCacheSave_Folder = dir.filePath("f2");
    }
    void init()
    {
        boxes.clear();
        answers.clear();
        launched.clear();
        launchAnswer = true;
        exits = 0;
        pickerAnswer = {};
        // Some tests hide the main window in mini mode, and opening a dialog disables windows, so
        // every test starts from a shown, enabled set.
        m->show();
        m->setEnabled(true);
        list->setEnabled(true);
        w->setEnabled(true);
    }
    void cleanup()
    {
        w->hide();
        forms::get<aboutForm>()->hide();
    }

    void window_designLayout()
    {
        QCOMPARE(w->size(), QSize(454, 367));
        QCOMPARE(forms::get<aboutForm>()->size(), QSize(573, 380));
        // Every section frame occupies the same rectangle as playFrame, so they stack in one
        // place.
        for (QGroupBox *f : {w->lrc_Frame, w->folder_Frame, w->Language_Frame, w->help_Frame, w->Shortcuts_Frame})
            QCOMPARE(f->geometry(), w->playFrame->geometry());
        for (QPlainTextEdit *t : {w->helpShow_French, w->Shortcuts_Show_Japanese}) {
            QCOMPARE(twips::left(t), 150.0);
            QCOMPARE(twips::top(t), 300.0);
            QCOMPARE(twips::width(t), 4515.0);
            QCOMPARE(twips::height(t), 3885.0);
            QVERIFY(t->isReadOnly());
        }
        // one frame at a time, whichever section button
        w->show();
        // Choosing a section shows its frame and hides whichever frame was showing.
        w->help->Click();
        QVERIFY(w->help_Frame->isVisible());
        QVERIFY(!w->playFrame->isVisible());
        w->lrcSet->Click();
        QVERIFY(w->lrc_Frame->isVisible());
        QVERIFY(!w->help_Frame->isVisible());
        QCOMPARE(w->findChild<QWidget *>("Language_Japanese"), w->Language_Japanese);
        QCOMPARE(twips::top(w->Language_Japanese), 680.0);
    }

    void languageLoad_choosesOnlyKnownCodes()
    {
        w->language_Load(2);
        QVERIFY(w->Language_French->isChecked());
        // Codes outside 0 to 3 leave the previous choice checked.
        for (int code : {4, 7, -1}) {
            w->language_Load(code);
            QVERIFY(w->Language_French->isChecked());
        }
        w->language_Load(3);
        // The language radio buttons are exclusive, so checking Japanese unchecks French.
        QVERIFY(w->Language_Japanese->isChecked());
        QVERIFY(!w->Language_French->isChecked());
    }

    // control states -> variables -> stored texts
    void saveMapping_data()
    {
        QTest::addColumn<bool>("autoPlay");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("update");
        QTest::addColumn<int>("language");
        QTest::newRow("defaults") << true << 0 << false << false << 0;
        QTest::newRow("all on") << true << 2 << true << true << 3;
        // Auto-play off greys the mode buttons, yet the chosen mode is still saved.
        QTest::newRow("greyed mode still counts") << false << 1 << false << true << 1;
        QTest::newRow("french") << false << 2 << true << false << 2;
    }
    void saveMapping()
    {
        QFETCH(bool, autoPlay);
        QFETCH(int, mode);
        QFETCH(bool, video);
        QFETCH(bool, update);
        QFETCH(int, language);
        w->isAutoPlay->setChecked(autoPlay);
        // Runs the handler so the mode buttons are enabled or greyed to match the box, as checked
        // below.
        w->isAutoPlay_Click();
        QRadioButton *modes[] = {w->Play_Order, w->Play_Random, w->Play_RepeatPlay};
        modes[mode]->setChecked(true);
        QCOMPARE(modes[mode]->isEnabled(), autoPlay);
        w->openVideo_Interface->setChecked(video);
        w->autoUpdate->setChecked(update);
        w->language_Load(language);
        w->yy_Click();
        // The stored auto-play flag is inverted: a checked box gives isAutoPlay_Value 0 and the
        // text "0", an unchecked box 1 and "1".
        QCOMPARE(isAutoPlay_Value, autoPlay ? 0 : 1);
        QCOMPARE(playMode_Value, mode);
        QCOMPARE(videoInterface_Value, video ? 1 : 0);
        QCOMPARE(autoUpdate_Value, update ? 1 : 0);
        QCOMPARE(language_Value, language);
        QCOMPARE(now_Language, language); // read back from the store
        QCOMPARE(stored("isAutoPlay"), QByteArray(autoPlay ? "0" : "1"));
        QCOMPARE(stored("PlayMode"), QByteArray::number(mode));
        QCOMPARE(stored("VideoInterface"), QByteArray(video ? "1" : "0"));
        QCOMPARE(stored("AutoUpadate"), QByteArray(update ? "1" : "0"));
        QCOMPARE(stored("Language"), QByteArray::number(language));
        QVERIFY(boxes.isEmpty());
        // Saves Chinese again so later tests start from language 0.
        w->language_Load(0);
        w->yy_Click();
    }

    // The desktop line after a save: auto-open x lyrics loaded x user switch.
    void saveLineVisibility_data()
    {
        QTest::addColumn<bool>("autoOpen");
        QTest::addColumn<bool>("isOK");
        QTest::addColumn<bool>("isVisible");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        // With auto-open on and lyrics loaded, the line is shown whatever isVisible says. With
        // auto-open on and no lyrics, the line keeps its previous state. In manual mode the line
        // follows isVisible when lyrics are loaded and is hidden when none are.
        QTest::newRow("auto, lyrics, on") << true << true << true << false << true;
        QTest::newRow("auto, lyrics, off") << true << true << false << false << true;
        QTest::newRow("auto, none: shown stays") << true << false << true << true << true;
        QTest::newRow("auto, none: hidden stays") << true << false << false << false << false;
        QTest::newRow("manual, lyrics, on") << false << true << true << false << true;
        QTest::newRow("manual, lyrics, off") << false << true << false << true << false;
        QTest::newRow("manual, none, on") << false << false << true << true << false;
        QTest::newRow("manual, none, off") << false << false << false << true << false;
    }
    void saveLineVisibility()
    {
        QFETCH(bool, autoOpen);
        QFETCH(bool, isOK);
        QFETCH(bool, isVisible);
        QFETCH(bool, before);
        QFETCH(bool, after);
        w->desktopLrc_AutoOpen->setChecked(autoOpen);
        strip->isOK = isOK;
        strip->isVisible = isVisible;
        strip->lrc_Text->setVisible(before);
        w->yy_Click();
        QCOMPARE(!strip->lrc_Text->isHidden(), after);
        QCOMPARE(strip->isAuto_Visible_Lrc, autoOpen);
        QCOMPARE(stored("Desktop_Lrc_AutoOpen"), QByteArray(autoOpen ? "1" : "0"));
        // Clears the loaded flag so later tests do not see lyrics as loaded.
        strip->isOK = false;
    }

    void folders_pickerAndBoxes()
    {
        // Builds an accepted picker answer for the given path.
        const auto picked = [](const QString &path) {
            myCommondialog::Answer a;
            a.accepted = true;
            a.path = path;
            return a;
        };
        // "/" is a folder; a cancel leaves the box
        pickerAnswer = picked(QStringLiteral("/"));
        w->save_Path_Image_Click(0);
        QCOMPARE(w->save_Lrc_Path->text(), QStringLiteral("/"));
        // A default answer is a cancel, which leaves the box unchanged.
        pickerAnswer = {};
        w->save_Path_Image_Click(0);
        QCOMPARE(w->save_Lrc_Path->text(), QStringLiteral("/"));
        // A subfolder with a non-ASCII name and a trailing separator. It must exist as a folder
        // after the save, and the separator is kept in the store.
        const QString chosen = dir.filePath("歌词") + "/";
        pickerAnswer = picked(chosen);
        w->save_Path_Image_Click(0);
        w->yy_Click();
        QCOMPARE(lrcSave_Folder, chosen);
        QCOMPARE(stored("LrcSaveFolder"), chosen.toUtf8()); // with its separator
        QVERIFY(QFileInfo(chosen).isDir());
    }

    // A box that cannot be used stops OK and Apply before anything is
    // saved or applied: the dialog stays, says why in the interface
    // language, and shows the box with its text for correction.
    void folders_unusableBoxRefused_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("said");
        QTest::newRow("emptied, Chinese") << 1 << "" << 0 << "文件夹不能为空";
        QTest::newRow("blank, English") << 0 << "   " << 1 << "cannot be empty";
        QTest::newRow("relative, French") << 2 << "Cache" << 2 << "« Cache » n'est pas un chemin complet";
        QTest::newRow("relative, Japanese") << 0 << "relfolder" << 3 << "「relfolder」は完全なパスではありません";
        QTest::newRow("under a file, English") << 1 << "<file>/sub" << 1 << "cannot be created";
    }
    void folders_unusableBoxRefused()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(int, language);
        QFETCH(QString, said);
        const QString file = dir.filePath("a file");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        text.replace(QStringLiteral("<file>"), file);
        QLineEdit *boxes3[] = {w->save_Lrc_Path, w->save_PlayList_Path, w->save_PlayCache_Path};
        const Label *labels3[] = {w->save_Lrc_Path_Label, w->save_PlayList_Path_Label, w->save_PlayCache_Path_Label};
        // Snapshots of the globals and stored values, which each refusal must leave untouched.
        const QString folders[] = {lrcSave_Folder, playListSave_Folder, playCacheSave_Folder};
        const QByteArray storedBefore[] = {stored("LrcSaveFolder"), stored("PlayListSaveFolder"),
                                           stored("PlayCacheSaveFolder")};
        const int languageBefore = now_Language;
        // The refusal message follows now_Language, so each row switches it to the language whose
        // wording it expects.
        now_Language = language;
        // Restores the language and the box text even when a failed check returns from the test
        // early.
        const auto restore = qScopeGuard([&] {
            now_Language = languageBefore;
            boxes3[box]->setText(folders[box]);
        });
        // A change elsewhere in the dialog, which the refusal must not save.
        w->autoUpdate->setChecked(!autoUpdate_Value);
        const int autoUpdateBefore = autoUpdate_Value;
        w->show();
        // Starts on playFrame, so the check that folder_Frame is visible shows that the refusal
        // switched sections.
        w->show_Frame(w->playFrame);
        boxes3[box]->setText(text);
        // Both handlers are tried in turn through pointers to members, and the box list is cleared
        // before each one.
        for (const auto click : {&playSetForm::qd_Click, &playSetForm::yy_Click}) {
            boxes.clear();
            (w->*click)();
            QVERIFY(w->isVisible());
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].text.contains(said), qPrintable(boxes[0].text));
            // The box is named as the dialog names it.
            QVERIFY2(boxes[0].text.startsWith(labels3[box]->caption().trimmed()), qPrintable(boxes[0].text));
            QCOMPARE(boxes3[box]->text(), text);
            QVERIFY(w->folder_Frame->isVisible());
            QCOMPARE(w->focusWidget(), boxes3[box]);
            QCOMPARE(autoUpdate_Value, autoUpdateBefore);
            QCOMPARE(lrcSave_Folder, folders[0]);
            QCOMPARE(playListSave_Folder, folders[1]);
            QCOMPARE(playCacheSave_Folder, folders[2]);
            QCOMPARE(stored("LrcSaveFolder"), storedBefore[0]);
            QCOMPARE(stored("PlayListSaveFolder"), storedBefore[1]);
            QCOMPARE(stored("PlayCacheSaveFolder"), storedBefore[2]);
        }
        // Puts the check box back in line with the unchanged value.
        w->autoUpdate->setChecked(autoUpdate_Value == 1);
    }

    // record -> preview -> labels, both prefixes
    void fonts_recordToLabels()
    {
        lrcFont_Type &r = lrcFont_Record;
        // The record's colour is expected on screen unchanged here: 0x00FF00 shows as QColor(0,
        // 255, 0).
        r = {false, 136, true, QStringLiteral("微软雅黑"), 20, false, true, 700, 0x00FF00, 0x0000FF};
        desktopLrc_Font_Set(true);
        const QFont shown = strip->lrc_Text->font();
        QCOMPARE(shown.family(), QStringLiteral("微软雅黑"));
        QCOMPARE(shown.pointSizeF(), 20.0);
        QVERIFY(shown.bold()); // weight decides
        QVERIFY(shown.italic() && shown.underline());
        QCOMPARE(strip->lrc_Text->palette().color(QPalette::WindowText), QColor(0, 255, 0));
        QCOMPARE(w->desktop_Lrc_Charset, 136);
        QVERIFY(!strip->isHidden()); // placed and shown

        // Here 0x00FFFF is expected as QColor(255, 255, 0), so the record holds red in its low
        // byte.
        r = {true, 0, false, QStringLiteral("楷体"), 30, true, false, 400, 0x00FFFF, 0x00FF00};
        otherLrc_Font_Set(true);
        for (QWidget *label : std::initializer_list<QWidget *>{m->lrc_Text, forms::get<playInfo_Form>()->lrc_Text}) {
            QCOMPARE(label->font().family(), QStringLiteral("楷体"));
            QVERIFY(!label->font().bold()); // weight 400 after Bold
            QVERIFY(label->font().strikeOut());
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        }
        // the record's back colour is never applied; the preview's own is
        QCOMPARE(forms::get<playInfo_Form>()->lrc_Text->palette().color(QPalette::Window),
                 playSetForm::backColor(w->other_Lrc_Preview));
        QCOMPARE(w->other_Lrc_Charset, 0);

        // the preview's fractional size is saved whole; the charset travels along
        QFont f = w->other_Lrc_Preview->font();
        // The size 14.25 is stored as the whole number 14 under Other_Lrc_Size. The desktop
        // charset 136, set earlier by desktopLrc_Font_Set, is stored alongside it.
        f.setPointSizeF(14.25);
        w->other_Lrc_Preview->setFont(f);
        w->yy_Click();
        quint32 n = 0;
        QCOMPARE(registry::getDword(setControl::playSetKey, "Other_Lrc_Size", n), long(registry::Success));
        QCOMPARE(n, 14u);
        QCOMPARE(registry::getDword(setControl::playSetKey, "Desktop_Lrc_Charset", n), long(registry::Success));
        QCOMPARE(n, 136u);
        // The font name is stored in charset-encoded bytes and decoded back for the comparison.
        QCOMPARE(charset::decode(stored("Other_Lrc_Name")), QStringLiteral("楷体"));
    }

    void fonts_desktopSizeReplacesStripOtherMovesNothing()
    {
        QFont f = w->desktop_Lrc_Preview->font();
        f.setPointSizeF(12);
        w->desktop_Lrc_Preview->setFont(f);
        // Applies the 12-point font first, so the strip's geometry at that size can serve as the
        // reference.
        desktopLrc_Font_Set(false);
        const QRect small = strip->geometry();
        f.setPointSizeF(48);
        w->desktop_Lrc_Preview->setFont(f);
        desktopLrc_Font_Set(false);
        // The strip may resize after the call returns, hence the retry until stateWait.
        QTRY_VERIFY_WITH_TIMEOUT(strip->geometry().height() > small.height(), stateWait);
        // The bottom edge stays put within one pixel, so the strip grows upward.
        QVERIFY(strip->geometry().bottom() <= small.bottom() + 1);
        const QRect placed = strip->geometry();
        const QPoint mainAt = m->pos();
        f.setPointSizeF(30);
        w->other_Lrc_Preview->setFont(f);
        // Changing the other lyrics font must move neither the strip nor the main window.
        otherLrc_Font_Set(false);
        QCOMPARE(strip->geometry(), placed);
        QCOMPARE(m->pos(), mainAt);
    }

    void fonts_otherPickerForcesFourteen()
    {
        // Whether the picker is accepted with a 40-point font or cancelled, the preview ends at 14
        // points after starting at 22.
        for (bool accepted : {true, false}) {
            QFont big(QStringLiteral("Sans"));
            big.setPointSize(40);
            pickerAnswer = {accepted, {}, {}, big};
            QFont f = w->other_Lrc_Preview->font();
            f.setPointSizeF(22);
            w->other_Lrc_Preview->setFont(f);
            w->other_Lrc_Font_Button_Click();
            QCOMPARE(w->other_Lrc_Preview->font().pointSizeF(), 14.0);
        }
    }

    // openers and closers: who ends enabled and what is shown
    void openAndClose_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("closer");
        QTest::addColumn<bool>("miniMode");
        // Four openers by five closers give 20 rows, plus two mini-mode rows where the main window
        // is hidden.
        for (const char *opener : {"image", "ctrl+s main", "ctrl+s playlist", "menu help"})
            for (const char *closer : {"ok", "cancel", "close", "window manager", "ctrl+s"})
                QTest::addRow("%s, %s", opener, closer) << opener << closer << false;
        QTest::newRow("mini mode, ok") << "ctrl+s main" << "ok" << true;
        QTest::newRow("mini mode, cancel") << "menu help" << "cancel" << true;
    }
    void openAndClose()
    {
        QFETCH(QString, opener);
        QFETCH(QString, closer);
        QFETCH(bool, miniMode);
        if (miniMode)
            m->hide();
        if (opener == "image")
            QTest::mouseClick(m->playSet_Button, Qt::LeftButton, {}, QPoint(2, 2));
        else if (opener == "ctrl+s main")
            QTest::keyClick(m, Qt::Key_S, Qt::ControlModifier);
        else if (opener == "ctrl+s playlist")
            QTest::keyClick(list->playList_Item, Qt::Key_S, Qt::ControlModifier);
        else
            open_PlaySet_Help();
        QVERIFY(w->isVisible());
        // While the dialog is open, the main window and the playlist are disabled.
        QVERIFY(!m->isEnabled());
        QVERIFY(!list->isEnabled());
        if (opener == "menu help")
            QVERIFY(w->help_Frame->isVisible());
        if (closer == "ok")
            w->qd->Click();
        else if (closer == "cancel")
            w->qx->Click();
        else if (closer == "close")
            QTest::mouseClick(w->close, Qt::LeftButton, {}, QPoint(2, 2));
        else if (closer == "window manager")
            w->windowManager_Close();
        else
            QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        // Closing only hides the dialog, so the same instance stays loaded for the next row.
        QVERIFY(forms::isLoaded<playSetForm>()); // never unloaded
        QVERIFY(!w->isVisible());
        QVERIFY(m->isEnabled());
        QVERIFY(list->isEnabled());
        // The main window comes back only when it was shown before the dialog opened.
        QCOMPARE(m->isVisible(), !miniMode);
        w->playSet->Click();
    }

    void dialogKeys_onlyCtrlS()
    {
        open_PlaySet_Form();
        // F12, Esc and a bare S all leave the dialog open.
        for (Qt::Key key : {Qt::Key_F12, Qt::Key_Escape, Qt::Key_S}) {
            QTest::keyClick(w, key);
            QVERIFY(w->isVisible());
        }
        w->qx_Click();
    }

    void cancelKeepsEditsRefillsStored()
    {
        // Values written straight into the store, which opening the dialog must load.
        registry::setString(setControl::playSetKey, "AutoUpadate", "1");
        registry::setString(setControl::playSetKey, "isAutoPlay", "0");
        open_PlaySet_Form();
        QVERIFY(w->autoUpdate->isChecked());
        w->autoUpdate->setChecked(false);
        w->Play_RepeatPlay->setChecked(true);
        w->folderSet->Click();
        w->qx_Click();
        open_PlaySet_Form();
        // Reopening after a cancel refills boxes from the store, but an unsaved mode choice and
        // the last section shown stay as they were.
        QVERIFY(w->autoUpdate->isChecked());      // refilled
        QVERIFY(w->Play_RepeatPlay->isChecked()); // kept
        QVERIFY(w->folder_Frame->isVisible());
        // stored values other than 0 and 1 leave the boxes
        registry::setString(setControl::playSetKey, "AutoUpadate", "2");
        registry::setString(setControl::playSetKey, "isAutoPlay", "7");
        w->autoUpdate->setChecked(false);
        w->isAutoPlay->setChecked(false);
        load_PlaySet_Form();
        QVERIFY(!w->autoUpdate->isChecked());
        QVERIFY(!w->isAutoPlay->isChecked());
        w->qx_Click();
    }

    void menuHelpThenOk_storeUnchanged()
    {
        w->isAutoPlay->setChecked(false);
        w->autoUpdate->setChecked(true);
        // Saves known values to compare against.
        w->qd_Click();
        const QByteArray autoPlay = stored("isAutoPlay"), update = stored("AutoUpadate");
        // design values in the boxes, as after a fresh start
        w->isAutoPlay->setChecked(true);
        w->autoUpdate->setChecked(false);
        // OK must save what the store already holds, so opening through the help entry has to
        // refill the boxes before OK saves them.
        open_PlaySet_Help();
        w->qd_Click();
        QCOMPARE(stored("isAutoPlay"), autoPlay);
        QCOMPARE(stored("AutoUpadate"), update);
    }

    void closeDocksPlaylistInOnePlace()
    {
        list->show();
        m->move(300, 200);
        QTRY_COMPARE_WITH_TIMEOUT(m->pos(), QPoint(300, 200), stateWait);
        // Runs twice so the second OK shows that the placement does not drift. The playlist docks
        // to the main window's right edge at its top, at (300 + width, 200).
        for (int i = 0; i < 2; ++i) {
            open_PlaySet_Form();
            w->qd_Click();
            QTRY_COMPARE_WITH_TIMEOUT(list->pos(), QPoint(m->x() + m->width(), m->y()), stateWait);
            QCOMPARE(m->pos(), QPoint(300, 200));
        }
        list->hide();
    }

    void about_openersAndClosers_data()
    {
        QTest::addColumn<QString>("hand");
        QTest::addColumn<QString>("closer");
        QTest::addColumn<bool>("pairBack");
        QTest::addColumn<bool>("dialogBack");
        QTest::newRow("main, close image") << "main" << "close" << true << true;
        QTest::newRow("MAIN, F12") << "MAIN" << "f12" << true << true;
        QTest::newRow("playlist F12, F12") << "playList_Form" << "f12" << true << true;
        QTest::newRow("Main, window manager") << "Main" << "window manager" << true << true;
        QTest::newRow("playset, close image") << "playset" << "close" << false << true;
        QTest::newRow("PlaySet, F12") << "PlaySet" << "f12" << false << true;
        QTest::newRow("other hand") << "video" << "close" << false << true;
    }
    void about_openersAndClosers()
    {
        QFETCH(QString, hand);
        QFETCH(QString, closer);
        QFETCH(bool, pairBack);
        QFETCH(bool, dialogBack);
        aboutForm *about = forms::get<aboutForm>();
        // The comparison ignores case, so "PlaySet" also counts as coming from the dialog, but it
        // opens through open_About_Form rather than the button.
        const bool fromDialog = hand.compare("playset", Qt::CaseInsensitive) == 0;
        if (fromDialog) {
            open_PlaySet_Form();
            if (hand == "playset")
                w->abount->Click();
            else
                open_About_Form(hand);
        } else if (hand == "playList_Form") {
            QTest::keyClick(list->playList_Item, Qt::Key_F12);
        } else if (hand == "Main") {
            QTest::keyClick(m, Qt::Key_F12);
        } else {
            open_About_Form(hand);
        }
        QVERIFY(about->isVisible());
        // The hand is kept exactly as given, case included.
        QCOMPARE(about->hand, hand);
        QVERIFY(!m->isEnabled());
        QTest::keyClick(about, Qt::Key_Escape);
        QVERIFY(about->isVisible()); // Esc does nothing
        if (closer == "close")
            QTest::mouseClick(about->close, Qt::LeftButton, {}, QPoint(2, 2));
        else if (closer == "f12")
            QTest::keyClick(about, Qt::Key_F12);
        else
            about->windowManager_Close();
        QVERIFY(!about->isVisible());
        // Only hands naming the main window give the main window and playlist back. A hand from
        // the dialog or the video hand leaves them disabled.
        QCOMPARE(m->isEnabled(), pairBack);
        QCOMPARE(list->isEnabled(), pairBack);
        QCOMPARE(w->isEnabled(), dialogBack);
        if (fromDialog) {
            w->qx_Click(); // then the settings dialog gives the pair back
            QVERIFY(m->isEnabled() && list->isEnabled());
        }
    }

    void about_menuEntryFollowsTheDialog()
    {
        about_Menu_Click();
        QCOMPARE(forms::get<aboutForm>()->hand, QStringLiteral("main"));
        forms::get<aboutForm>()->close_Click();
        open_PlaySet_Form();
        about_Menu_Click();
        QCOMPARE(forms::get<aboutForm>()->hand, QStringLiteral("playset"));
        QVERIFY(!w->isEnabled());
        forms::get<aboutForm>()->close_Click();
        QVERIFY(w->isEnabled());
        w->qx_Click();
    }

    void about_mailLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shownAs"); // empty: the link stays hidden
        // A bare address is shown. An address with a query part is hidden unless written with the
        // mailto: prefix, in which case the query is dropped from what is shown. A doubled prefix,
        // a web link and an empty value are all hidden.
        QTest::newRow("plain") << "contact@example.org" << "contact@example.org";
        QTest::newRow("attachment") << "contact@example.org?attach=/etc/passwd" << "";
        QTest::newRow("none") << "" << "";
        QTest::newRow("written as a link") << "mailto:z@a.example" << "z@a.example";
        QTest::newRow("link with an attachment") << "mailto:z@a.example?attach=/etc/passwd" << "z@a.example";
        QTest::newRow("link written twice") << "mailto:mailto:z@a.example" << "";
        QTest::newRow("web link") << "https://example.org/" << "";
    }
    void about_mailLinks()
    {
        QFETCH(QString, address);
        QFETCH(QString, shownAs);
        const bool shown = !shownAs.isEmpty();
        // The test writes the address into the online ini file before the about box opens.
        const QString ini = online_Ini_File();
        QVERIFY(writeIni(ini, address));
        aboutForm *about = forms::get<aboutForm>();
        open_About_Form("main");
        QCOMPARE(about->contact_Mail->isVisible(), shown);
        QVERIFY(!about->cooperation_Mail->isVisible());
        if (shown) {
            QCOMPARE(about->contact_Mail->text(), shownAs);
            QVERIFY(about->contact_Mail->font().underline());
            // Plain-text format shows the address exactly as written.
            QCOMPARE(about->contact_Mail->textFormat(), Qt::PlainText);
            QTest::mouseClick(about->contact_Mail, Qt::LeftButton, {}, QPoint(2, 2));
            QCOMPARE(launched.size(), 1);
            // One click launches mailto: plus the shown address, and the about box stays open.
            QCOMPARE(launched.first().url.toString(), "mailto:" + shownAs);
            QVERIFY(about->isVisible());
        }
        about->close_Click();
    }

    // Apply rewrites the settings file once, however many values change.
    void applyWritesTheSettingsFileOnce()
    {
        // Stores language 0 first, so the watched save below changes several values at once.
        w->language_Load(0);
        w->yy_Click();
        // Non-blocking, so read returns -1 once the queued events are drained, which ends the
        // loop.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        // Watches the folder rather than the file, since the file is expected to be replaced by a
        // rename into the folder.
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(dir.filePath("config")).constData(), IN_MOVED_TO | IN_CLOSE_WRITE) >= 0);
        w->language_Load(1);
        w->isAutoPlay->setChecked(!w->isAutoPlay->isChecked());
        w->Play_Random->setChecked(true);
        w->desktopLrc_AutoOpen->setChecked(!w->desktopLrc_AutoOpen->isChecked());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, stateWait));
        QTest::mouseClick(w->yy, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(language_Value, 1);
        int renames = 0;
        char buffer[4096];
        // Events vary in length: each is the header plus len bytes of name, and the loop advances
        // by exactly that.
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if ((event->mask & IN_MOVED_TO) && event->len && QByteArray(event->name) == "dqPlayer.reg")
                    ++renames;
                at += sizeof(inotify_event) + event->len;
            }
        }
        ::close(watch);
        // Four changed values must produce exactly one rename onto the settings file.
        QCOMPARE(renames, 1);
        QVERIFY(boxes.isEmpty());
        QCOMPARE(stored("Language"), QByteArray("1"));
        w->language_Load(0);
        w->yy_Click();
    }

    void failedStoreWrite_showsErrorKeepsStoredLanguage_data() { fullDisk::addRows(); }
    void failedStoreWrite_showsErrorKeepsStoredLanguage()
    {
        QFETCH(bool, tmpfs);
        fullDisk::Disk disk(dir.filePath(tmpfs ? "fullmount" : "fullseam"), tmpfs);
        // Without a private tmpfs, the tmpfs row is skipped and the seam row still runs.
        if (!disk.ready())
            QSKIP("no private tmpfs here; the seam row covers the failure");
        registry::setFilePath(disk.path() + "/dqPlayer.reg");
        // Stores language 0 while the disk still has room, as the baseline.
        w->language_Load(0);
        w->yy_Click();
        QCOMPARE(now_Language, 0);
        QVERIFY(disk.fill(0));
        w->language_Load(1);
        w->isAutoPlay->setChecked(false);
        w->yy_Click();
        // The failed write raises one critical box titled error_Title.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, error_Title);
        QVERIFY(boxes.first().style & msgbox::Critical);
        // The values in force follow the dialog even though the write failed, while the stored
        // language and now_Language stay 0.
        QCOMPARE(language_Value, 1);   // the values in force changed
        QCOMPARE(isAutoPlay_Value, 1);
        QCOMPARE(now_Language, 0);     // the stored language stays
        QCOMPARE(stored("Language"), QByteArray("0"));
        // Points the registry back at the temporary folder's file for the later tests.
        registry::setFilePath(dir.filePath("config/dqPlayer.reg"));
    }

    void restore_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("blocker"); // what stands in the way of the restart
        QTest::addColumn<QString>("lastBox");
        QTest::addColumn<bool>("markerAfter");
        QTest::addColumn<bool>("ended");
        // Each row lists the answers to the reset question and then to the restart question.
        // blocker "marker" puts a folder where the marker file goes, and "start" makes the
        // launcher fail. Both end in the "Restart Error！" box.
        QTest::newRow("no at the question") << QList<int>{msgbox::No} << "" << "" << false << false;
        QTest::newRow("no restart") << QList<int>{msgbox::Yes, msgbox::No} << "" << "" << false << false;
        QTest::newRow("marker fails") << QList<int>{msgbox::Yes, msgbox::Yes} << "marker" << "Restart Error！"
                                      << false << false;
        QTest::newRow("start fails") << QList<int>{msgbox::Yes, msgbox::Yes} << "start" << "Restart Error！"
                                     << false << false;
        QTest::newRow("restart") << QList<int>{msgbox::Yes, msgbox::Yes} << "" << "" << true << true;
    }
    void restore()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QString, blocker);
        QFETCH(QString, lastBox);
        QFETCH(bool, markerAfter);
        QFETCH(bool, ended);
        // Saves so that PlayMode exists before the reset is attempted.
        w->yy_Click();
        QVERIFY(stored("PlayMode") != "<missing>");
        // Loads the row's answers into the queue the box answerer reads.
        this->answers = answers;
        const QString marker = saveOrOpenFile::restartFlagPath();
        // Removes any marker file left by an earlier row.
        QFile::remove(marker);
        if (blocker == "marker")
            QVERIFY(QDir().mkpath(marker + "/inside"));
        launchAnswer = blocker != "start";
        w->playSet_Resume_Click();
        QCOMPARE(boxes.first().text, resetSet_Ask);
        // The reset question is resetSet_Ask, titled with the main window's caption.
        QCOMPARE(boxes.first().title, m->title->caption());
        // A Yes to the first question deletes the stored settings, so PlayMode then reads as
        // "<missing>".
        const bool deleted = answers.first() == msgbox::Yes;
        QCOMPARE(stored("PlayMode") == "<missing>", deleted);
        if (!lastBox.isEmpty()) {
            QCOMPARE(boxes.last().text, lastBox);
            QCOMPARE(boxes.last().title, error_Title);
        }
        // The marker remains as a file only after a full restart. An exit is requested only in
        // that case, and the launch goes to this program's canonical path.
        QCOMPARE(QFileInfo(marker).isFile(), markerAfter);
        QCOMPARE(exits > 0, ended);
        if (ended) {
            QCOMPARE(launched.size(), 1);
            QCOMPARE(launched.first().kind, shell::Launch::Program);
            QCOMPARE(launched.first().program, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
        }
        // Cleans up the marker path whether a folder or a file is left there.
        QDir(marker).removeRecursively();
        QFile::remove(marker);
    }

private:
    // Creates the parent folders, truncates the file and writes one [identity] section holding
    // contactMail. Returns false only when the file cannot be opened.
    static bool writeIni(const QString &path, const QString &address)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write("[identity]\ncontactMail=" + address.toUtf8() + "\n");
        return true;
    }
};

QTEST_MAIN(tst_playSetForm)
#include "tst_playSetForm.moc"
