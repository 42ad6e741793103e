// The windows' texts in four languages: the pinned texts per window and
// language, codes that select no language, a control missing from a window,
// the data's completeness against the real forms, the pass order, and a
// switch of language from the settings dialog while every window is open.
// Screenshots of every window and both menus in every language, and of the
// screen after the switch, go to the test output folder; every character
// they show is one its control's font can draw.
#include "app/windowList.h"
#include "appearance/language_Set_Table.h"
#include "appearance/language_Set_Windows.h"
#include "appearance/playSetForm.h"
#include "controls/dqButton.h"
#include "core/Controls.h"
#include "core/Form.h"
#include "core/publciParameter.h"
#include "playback/Main.h"
#include "playback/MenuForm.h"
#include "playback/VideoScreen_Form.h"
#include "playback/miniForm.h"
#include "playback/playInfo_Form.h"
#include "support/screenRead.h"
#include "support/stateWait.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextDocumentFragment>
#include <QTest>

#include <climits>
#include <memory>

namespace {

// What a control shows for a property, the way a user reads it.
QString shown(QObject *form, QObject *c, const QString &property)
{
    if (property == QLatin1String("ToolTipText")) {
        if (auto *a = qobject_cast<QAction *>(c))
            return a->toolTip();
        return qobject_cast<QWidget *>(c)->toolTip();
    }
    if (property == QLatin1String("Visible"))
        return qobject_cast<QWidget *>(c)->isHidden() ? "False" : "True";
    if (property == QLatin1String("Text")) {
        if (auto *e = qobject_cast<QPlainTextEdit *>(c))
            return e->toPlainText();
        return qobject_cast<QLineEdit *>(c)->text();
    }
    if (c == form)
        return qobject_cast<QWidget *>(c)->windowTitle();
    if (auto *b = qobject_cast<dqButton *>(c))
        return b->Caption();
    if (auto *l = qobject_cast<QLabel *>(c))
        return l->text();
    QString text;
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        text = b->text();
    else if (auto *g = qobject_cast<QGroupBox *>(c))
        text = g->title();
    else if (auto *m = qobject_cast<QMenu *>(c))
        text = m->title();
    else if (auto *a = qobject_cast<QAction *>(c))
        text = a->text();
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}

// The characters `window` shows (its controls' texts, a menu's items) that
// no font the control gets can draw, its own or a fallback the font system
// finds for it: each would show as an empty box. One line per character.
QStringList undrawable(QWidget *window)
{
    QStringList faults;
    const auto check = [&faults](const QString &text, const QFont &font, const QString &where) {
        const QFontMetrics metrics(font);
        for (const char32_t c : QStringView(text).toUcs4()) {
            if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control || QChar::category(c) == QChar::Other_Format)
                continue;
            if (!metrics.inFontUcs4(c))
                faults << QStringLiteral("%1: U+%2 of \"%3\" in %4")
                              .arg(where)
                              .arg(uint(c), 4, 16, QLatin1Char('0'))
                              .arg(text, font.family());
        }
    };
    QList<QWidget *> controls = window->findChildren<QWidget *>();
    for (QWidget *c : controls) {
        if (!c->isVisibleTo(window))
            continue;
        QString text;
        if (auto *b = qobject_cast<dqButton *>(c))
            text = b->Caption();
        else if (auto *l = qobject_cast<QLabel *>(c))
            text = Qt::mightBeRichText(l->text()) ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
        else if (auto *e = qobject_cast<QLineEdit *>(c))
            text = e->text();
        else if (auto *e = qobject_cast<QPlainTextEdit *>(c))
            text = e->toPlainText();
        else if (auto *b = qobject_cast<QAbstractButton *>(c))
            text = b->text().remove(QLatin1Char('&'));
        else if (auto *g = qobject_cast<QGroupBox *>(c))
            text = g->title().remove(QLatin1Char('&'));
        check(text, c->font(), window->objectName() + QLatin1Char('.') + c->objectName());
    }
    if (auto *menu = qobject_cast<QMenu *>(window))
        for (QAction *a : menu->actions())
            if (a->isVisible())
                check(a->text().remove(QLatin1Char('&')), a->font().resolve(menu->font()), menu->objectName());
    return faults;
}

QString asShown(const QString &data)
{
    QString s = data;
    return s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

void pass(int code)
{
    now_Language = code;
    language_Set_All();
}

// The rows of language `code` that their windows do not show, each with
// what shows instead.
QStringList notShown(int code)
{
    QStringList out;
    for (const textTable::Row &row : textTable::rows()) {
        QString expected = asShown(row.text[code]);
        if (row.control == QLatin1String("vesion"))
            expected += program_Vesion;
        QWidget *form = textTable::form(row.window);
        const QString actual = shown(form, textTable::control(form, row.control), row.property);
        if (actual != expected)
            out << QStringLiteral("%1.%2.%3: \"%4\"").arg(row.window, row.control, row.property, actual);
    }
    return out;
}

} // namespace

class tst_window_texts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        windowList::install();
        skin_Set_All();
        program_Vesion = QStringLiteral("1.1.11");
    }

    // The data: every row has a text in each language, and each window
    // has the rows its procedure sets.
    void table_isComplete()
    {
        const QMap<QString, int> counts = {{"miniForm", 15},        {"playInfo_Form", 6},
                                           {"playList_Form", 9},    {"listControl_Form", 3},
                                           {"aboutForm", 7},        {"doLrcForm", 2},
                                           {"check_SoundDriver_Form", 2}, {"search_Lrc_Internet_Form", 2},
                                           {"playSetForm", 49},     {"MenuForm", 35},
                                           {"VideoScreen_Form", 5},  {"Main", 27},
                                           {"another_PlayInfo_Form", 2}};
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QCOMPARE(textTable::rowsOf(it.key()).size(), it.value());
        QSet<QString> keys;
        for (const textTable::Row &row : textTable::rows()) {
            const QString key = row.window + "/" + row.control + "/" + row.property;
            QVERIFY2(!keys.contains(key), qPrintable("twice: " + key));
            keys.insert(key);
            QVERIFY2(counts.contains(row.window), qPrintable(key));
            for (int code = 0; code < 4; ++code) {
                QVERIFY2(!row.text[code].trimmed().isEmpty(), qPrintable(key));
                if (row.property == QLatin1String("Visible"))
                    QVERIFY2(row.text[code] == "True" || row.text[code] == "False", qPrintable(key));
            }
        }
    }

    // Every (window, control) key of the table names a control of the real
    // window, so no row is lost to a misspelt or renamed control. It runs
    // before any language pass, so the windows' own names are checked, not
    // names a procedure gave.
    void table_namesRealControls()
    {
        QStringList missing;
        for (const textTable::Row &row : textTable::rows()) {
            QWidget *form = textTable::form(row.window);
            QVERIFY2(form, qPrintable(row.window));
            if (!textTable::control(form, row.control))
                missing << row.window + "." + row.control;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    }

    void pinned_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, const char *w, const char *c, const char *p, int code, const char *text) {
            QTest::newRow(name) << QString(w) << QString(c) << QString(p) << code << QString::fromUtf8(text);
        };
        row("mini pause en", "miniForm", "pauseButton", "ToolTipText", 1, "Puase(F3)");
        row("mini welcome ja", "miniForm", "playInfo_Show", "Caption", 3, "ようこそ青禾乐匣");
        row("mini unlock fr", "miniForm", "auto_Hide_Lock_True", "ToolTipText", 2,
            "Panneau de sortie masque automatiquement lorsque la souris pour supprimer");
        row("info close button en", "playInfo_Form", "close_Button", "Caption", 1, "Exit(ESC)");
        row("info frame ja", "playInfo_Form", "nowPlay_Frame", "Caption", 3, "演奏");
        row("list remove zh", "playList_Form", "delIndx", "Caption", 0, "移出列表");
        row("list rename zh", "playList_Form", "Alter", "Caption", 0, "修改曲目");
        row("list title fr", "playList_Form", "title", "Caption", 2, "Playlists(F8)");
        row("dialog ok ja", "listControl_Form", "OK", "Caption", 3, "[OK]を");
        row("dialog ok fr", "listControl_Form", "OK", "Caption", 2, "OK");
        row("dialog cancel fr", "listControl_Form", "Cancel", "Caption", 2, "Annuler");
        row("about translate en", "aboutForm", "Translate", "Caption", 1, "Language Translation:Google");
        row("editor title zh", "doLrcForm", "title", "Caption", 0, "制作歌词（只支持中文）");
        row("sound title fr", "check_SoundDriver_Form", "title", "Caption", 2, "Sound Test");
        row("sound button ja", "check_SoundDriver_Form", "check", "Caption", 3, "サウンドテスト");
        row("lyrics search fr", "search_Lrc_Internet_Form", "title", "Caption", 2,
            "Lyrics Search (supports en Chinois seulement)");
        row("settings about ja", "playSetForm", "abount", "Caption", 3, "?に関して(F12)");
        row("settings close en", "playSetForm", "close", "ToolTipText", 1, "Exit(ESC)");
        row("settings auto lyrics fr", "playSetForm", "desktopLrc_AutoOpen", "Caption", 2,
            "Lyrics automatiquement affiché ");
        row("settings apply zh", "playSetForm", "yy", "Caption", 0, "应用");
        row("settings cancel fr", "playSetForm", "qx", "Caption", 2, "Annuler");
        row("menu pause en", "MenuForm", "pause", "Caption", 1, "Puase(F3)");
        row("menu delete all en", "MenuForm", "playlist_DelAll", "Caption", 1, "Delete all(CTRL+A --> DEL)");
        row("menu delete sel fr", "MenuForm", "hardDrive_DelSelect", "Caption", 2, "Delete Selected(SHIFT+DEL)");
        row("menu send fr", "MenuForm", "playlist_Send", "Caption", 2, "Envoyer un fichier à la..(F10).");
        row("menu about ja", "MenuForm", "about", "Caption", 3, "?に関して(F12)");
        row("menu exit zh", "MenuForm", "close", "Caption", 0, "退出(Esc)");
        row("video caption en", "VideoScreen_Form", "Form", "Caption", 1, "Video Window(F11)");
        row("video full fr", "VideoScreen_Form", "fullScreen_Button", "Caption", 2, "Quanping（Enter/Esc）");
        row("video full tip fr", "VideoScreen_Form", "fullScreen_Button", "ToolTipText", 2, "Quanping（Enter/Esc）");
        // The settings dialog shows the help and shortcut boxes of its language only.
        const char *const names[4] = {"Chinese", "English", "French", "Japanese"};
        for (int code = 0; code < 4; ++code)
            for (int box = 0; box < 4; ++box)
                for (const char *group : {"helpShow_", "Shortcuts_Show_"}) {
                    const QByteArray control = QByteArray(group) + names[box];
                    const QByteArray name = control + " at " + QByteArray::number(code);
                    row(name.constData(), "playSetForm", control.constData(), "Visible", code,
                        box == code ? "True" : "False");
                }
    }
    // The data holds the text, and the window shows it after a pass.
    void pinned()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, property);
        QFETCH(int, code);
        QFETCH(QString, expected);
        QCOMPARE(textTable::text(window, control, property, code), expected);
        pass(code);
        QWidget *form = textTable::form(window);
        QCOMPARE(shown(form, textTable::control(form, control), property), asShown(expected));
    }

    // Every row lands on its window in every language, whichever window's
    // pass came before; the about box adds the version to its prefix.
    void everyRow_showsOnItsWindow()
    {
        for (int code : {3, 0, 2, 1}) {
            pass(code);
            QCOMPARE(notShown(code), QStringList());
        }
        auto *about = textTable::form("aboutForm");
        QCOMPARE(about->findChild<QLabel *>("vesion")->text(), QStringLiteral("Version：1.1.11"));
        auto *information = about->findChild<QPlainTextEdit *>("information");
        QCOMPARE(information->document()->blockCount(), 2);
        QVERIFY(!information->toPlainText().contains(u'\r'));
    }

    // Each kind of control takes its property as plain text: "&" is no
    // mnemonic, CR LF is one line break, tags are not markup.
    void applier_writesEachKindOfControl()
    {
        QWidget form;
        auto *label = new Label(&form);
        auto *check = new QCheckBox(&form);
        auto *frame = new QGroupBox(&form);
        auto *menu = new QMenu(&form);
        auto *action = menu->addAction(QString());
        auto *box = new QPlainTextEdit(&form);
        const QString text = QStringLiteral("A & B <b>x</b>\r\nC");
        for (QObject *c : std::initializer_list<QObject *>{label, check, frame, menu, action})
            QVERIFY(textTable::setText(c, "Caption", text, &form));
        QVERIFY(textTable::setText(box, "Text", text, &form));
        const QString expected = QStringLiteral("A & B <b>x</b>\nC");
        for (QObject *c : std::initializer_list<QObject *>{label, check, frame, menu, action})
            QCOMPARE(shown(&form, c, "Caption"), expected);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Doubled, so the toolkit draws one "&" and underlines nothing.
        QCOMPARE(check->text(), QStringLiteral("A && B <b>x</b>\nC"));
        QCOMPARE(action->text(), QStringLiteral("A && B <b>x</b>\nC"));
        QCOMPARE(QAction(check->text()).iconText().count(u'&'), 1);
        QCOMPARE(box->toPlainText(), expected);
        QVERIFY(textTable::setText(&form, "Caption", "window", &form));
        QCOMPARE(form.windowTitle(), QStringLiteral("window"));
        QVERIFY(textTable::setText(box, "Visible", "False", &form));
        QVERIFY(box->isHidden());
        QVERIFY(!textTable::setText(box, "Visible", "maybe", &form));
        QVERIFY(!textTable::setText(box, "Colour", "x", &form));
        QVERIFY(!textTable::setText(nullptr, "Caption", "x", &form));
    }

    // A window that lacks a control keeps the texts after it; the rows
    // before it are set.
    void missingControl_stopsThatWindowThere()
    {
        pass(0);
        miniForm *mini = forms::get<miniForm>();
        mini->nextButton->setObjectName(QStringLiteral("renamed"));
        const auto restore = qScopeGuard([mini] { mini->nextButton->setObjectName(QStringLiteral("nextButton")); });
        mini->upButton->setToolTip(QStringLiteral("design"));
        mini->auto_Hide_Lock_True->setToolTip(QStringLiteral("design"));
        now_Language = 1;
        language_Set_miniForm();
        QCOMPARE(mini->pauseButton->toolTip(), QStringLiteral("Puase(F3)"));
        QCOMPARE(mini->nextButton->toolTip(), QStringLiteral("下一曲(F6)"));
        QCOMPARE(mini->upButton->toolTip(), QStringLiteral("design"));
        QCOMPARE(mini->auto_Hide_Lock_True->toolTip(), QStringLiteral("design"));
    }

    // Stored codes that select no language set nothing, but the video
    // window still copies the main window's tooltips.
    void otherCodes_changeNothing_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("4") << 4;
        QTest::newRow("7") << 7;
        QTest::newRow("-1") << -1;
        QTest::newRow("max") << INT_MAX;
    }
    void otherCodes_changeNothing()
    {
        QFETCH(int, code);
        pass(2);
        QMap<QString, QString> before;
        for (const textTable::Row &row : textTable::rows()) {
            QWidget *form = textTable::form(row.window);
            before.insert(row.window + "." + row.control + "." + row.property,
                          shown(form, textTable::control(form, row.control), row.property));
        }
        Main *m = forms::get<Main>();
        m->AudioSource_L->setToolTip(QStringLiteral("probe"));
        before["Main.AudioSource_L.ToolTipText"] = QStringLiteral("probe");
        pass(code);
        for (const textTable::Row &row : textTable::rows()) {
            QWidget *form = textTable::form(row.window);
            QCOMPARE(shown(form, textTable::control(form, row.control), row.property),
                     before.value(row.window + "." + row.control + "." + row.property));
        }
        QCOMPARE(m->AudioSource_L->toolTip(), QStringLiteral("probe"));
        QCOMPARE(forms::get<VideoScreen_Form>()->AudioSource_L->toolTip(), QStringLiteral("probe"));
    }

    // No caption of any language is cut off by the size its label had.
    void captions_fitTheirLabels()
    {
        for (int code : {2, 3, 1, 0}) {
            pass(code);
            for (const textTable::Row &row : textTable::rows()) {
                if (row.property != QLatin1String("Caption"))
                    continue;
                auto *label = qobject_cast<QLabel *>(textTable::control(textTable::form(row.window), row.control));
                if (!label || label->wordWrap())
                    continue;
                QVERIFY2(label->width() >= label->sizeHint().width(),
                         qPrintable(QStringLiteral("%1.%2 in language %3").arg(row.window, row.control).arg(code)));
            }
        }
    }

    // A window that did not exist when the language changed shows that
    // language when it is first opened, and the pass itself opens nothing.
    void windowOpenedAfterAChange_showsThatLanguage_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("code");
        QTest::newRow("lyrics editor fr") << "doLrcForm" << 2;
        QTest::newRow("list dialog ja") << "listControl_Form" << 3;
        QTest::newRow("lyrics search en") << "search_Lrc_Internet_Form" << 1;
        QTest::newRow("lyrics editor zh") << "doLrcForm" << 0;
    }
    void windowOpenedAfterAChange_showsThatLanguage()
    {
        QFETCH(QString, window);
        QFETCH(int, code);
        pass(code == 0 ? 1 : 0);
        if (QWidget *open = textTable::form(window))
            QVERIFY(forms::unload(static_cast<Form *>(open)));
        const auto isLoaded = [&] {
            for (Form *f : forms::all())
                if (QLatin1String(f->metaObject()->className()) == window)
                    return true;
            return false;
        };
        QVERIFY(!isLoaded());
        pass(code);
        QVERIFY(!isLoaded());

        QWidget *form = textTable::form(window);
        QVERIFY(form);
        for (const textTable::Row &row : textTable::rowsOf(window)) {
            QString expected = asShown(row.text[code]);
            if (row.control == QLatin1String("vesion"))
                expected += program_Vesion;
            QCOMPARE(shown(form, textTable::control(form, row.control), row.property), expected);
        }
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form, stateWait));
        form->hide();
    }

    void pass_runsTheWindowsInTheirOrder()
    {
        const QStringList order = {"Main", "miniForm", "playList_Form", "listControl_Form", "aboutForm",
                                   "playSetForm", "lrcForm", "playInfo_Form", "doLrcForm", "MenuForm",
                                   "check_SoundDriver_Form", "search_Lrc_Internet_Form",
                                   "another_PlayInfo_Form", "VideoScreen_Form"};
        const QStringList run = windowList::languagePassWindows();
        QVERIFY(run.size() >= 9);
        int at = -1;
        for (const QString &w : run) {
            const int i = order.indexOf(w);
            QVERIFY2(i > at, qPrintable(w + " out of order"));
            at = i;
        }
    }

    // Tried as a user would: with every window and both menus open, a
    // language applied from the settings dialog reaches all of them at once,
    // the dialog's own help and shortcut pages too. A video window unloaded
    // since stays unloaded through the next pass and takes its language when
    // it is created again.
    void switch_reachesEveryOpenWindowAtOnce()
    {
        const QString dir = QStringLiteral(DQ_TEST_OUTPUT_DIR "/window_texts");
        QVERIFY(QDir().mkpath(dir));
        auto screenshot = [&dir](const QString &name) {
            QCoreApplication::processEvents();
            QVERIFY(screenRead::read().save(dir + "/switch_" + name + ".png"));
        };
        pass(1);
        QList<QWidget *> open;
        for (const QString &name : windowList::languagePassWindows())
            if (name != QLatin1String("MenuForm"))
                open << textTable::form(name);
        for (QWidget *w : open)
            w->show();
        for (QWidget *w : open)
            QVERIFY(QTest::qWaitForWindowExposed(w, stateWait));
        playSetForm *dialog = forms::get<playSetForm>();
        MenuForm *menus = forms::get<MenuForm>();
        const auto hideAll = qScopeGuard([&open, menus] {
            menus->menu->hide();
            menus->playlist_Menu->hide();
            for (QWidget *w : open)
                w->hide();
        });
        dialog->raise();
        dialog->help_Click();
        // The folders start-up gives the dialog: boxes it could not save
        // would keep it from applying anything.
        for (QLineEdit *path : {dialog->save_Lrc_Path, dialog->save_PlayList_Path, dialog->save_PlayCache_Path})
            path->setText(dir);

        dialog->language_Load(2);
        dialog->yy_Click();
        QCOMPARE(now_Language, 2);
        QCOMPARE(notShown(2), QStringList());
        for (QWidget *w : open)
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        QVERIFY(dialog->helpShow_French->isVisible());
        QVERIFY(!dialog->helpShow_English->isVisible());
        QVERIFY(dialog->helpShow_French->toPlainText().startsWith(QStringLiteral("    ")));
        screenshot(QStringLiteral("help_fr"));
        dialog->show_Frame(dialog->Shortcuts_Frame);
        QVERIFY(dialog->Shortcuts_Show_French->isVisible());
        screenshot(QStringLiteral("shortcuts_fr"));
        for (QMenu *menu : {menus->menu, menus->playlist_Menu}) {
            menu->popup(QPoint(40, 40));
            QVERIFY(QTest::qWaitForWindowExposed(menu, stateWait));
            screenshot(menu->objectName() + QStringLiteral("_fr"));
            menu->hide();
        }
        QCOMPARE(menus->pause->text(), QStringLiteral("Suspension(F3)"));

        open.removeAll(forms::get<VideoScreen_Form>());
        QVERIFY(forms::unload(forms::get<VideoScreen_Form>()));
        dialog->language_Load(3);
        dialog->qd_Click();
        QCOMPARE(now_Language, 3);
        QVERIFY(!forms::isLoaded<VideoScreen_Form>());
        VideoScreen_Form *video = forms::get<VideoScreen_Form>();
        QVERIFY(!video->isVisible());
        QCOMPARE(video->windowTitle(), QStringLiteral("ビデオウィンドウ(F11)"));
        QCOMPARE(video->pauseButton->toolTip(), QStringLiteral("サスペンション(F3)"));
        QCOMPARE(notShown(3), QStringList());

        QVERIFY(forms::unload(video));
        video = forms::get<VideoScreen_Form>();
        QCOMPARE(video->windowTitle(), QStringLiteral("ビデオウィンドウ(F11)"));
        QCOMPARE(video->title->text(), QStringLiteral("ビデオウィンドウ(F11)"));
        QCOMPARE(video->fullScreen_imgButton->toolTip(), QStringLiteral("フルスクリーン（Enter/Esc）"));
    }

    // One picture per window and language, for a person to look at; no
    // text shows as empty boxes: every character shown is one the font its
    // control gets can draw.
    void screenshots()
    {
        QStringList faults;
        const QString dir = QStringLiteral(DQ_TEST_OUTPUT_DIR "/window_texts");
        QVERIFY(QDir().mkpath(dir));
        const char *const suffix[4] = {"zh", "en", "fr", "ja"};
        for (int code = 0; code < 4; ++code) {
            pass(code);
            // The menus' carrier is never shown: the pictures are of the menus.
            MenuForm *menus = forms::get<MenuForm>();
            for (QMenu *menu : {menus->menu, menus->playlist_Menu}) {
                menu->popup(QPoint(40, 40));
                QVERIFY(QTest::qWaitForWindowExposed(menu, stateWait));
                QVERIFY(menu->grab().save(QStringLiteral("%1/%2_%3.png").arg(dir, menu->objectName(), suffix[code])));
                faults << undrawable(menu);
                menu->hide();
            }
            for (const QString &name : windowList::languagePassWindows()) {
                QWidget *w = textTable::form(name);
                if (!w || name == QLatin1String("lrcForm") || name == QLatin1String("MenuForm"))
                    continue;
                w->show();
                QVERIFY(QTest::qWaitForWindowExposed(w, stateWait));
                QVERIFY(w->grab().save(QStringLiteral("%1/%2_%3.png").arg(dir, name, suffix[code])));
                faults << undrawable(w);
                w->hide();
            }
        }
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(tst_window_texts)
#include "tst_window_texts.moc"
