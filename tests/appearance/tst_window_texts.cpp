// The windows' texts in four languages: the pinned texts per window and
// language, codes that select no language, a control missing from a window,
// the data's completeness against the real forms, the pass order, and a
// switch of language while windows are open. Screenshots of every window in
// every language go to the test output folder.
#include "app/windowList.h"
#include "appearance/language_Set_Table.h"
#include "appearance/language_Set_Windows.h"
#include "controls/dqButton.h"
#include "core/Controls.h"
#include "core/Form.h"
#include "core/publciParameter.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/playInfo_Form.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <climits>
#include <memory>

namespace {

// Windows built elsewhere that this tree does not hold yet (or holds only in
// part); their procedures are tried on stand-ins below.
const QSet<QString> notOnThisTree = {};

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

// A stand-in for a window this tree does not hold: a top-level widget of the
// window's name with one control per row, of the kind the row writes to.
std::unique_ptr<QWidget> standIn(const QString &window, const QStringList &leaveOut = {})
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(window);
    for (const textTable::Row &row : textTable::rowsOf(window)) {
        if (row.control == QLatin1String("Form") || leaveOut.contains(row.control) ||
            w->findChild<QObject *>(row.control))
            continue;
        QObject *c = nullptr;
        if (row.property == QLatin1String("Text") || row.property == QLatin1String("Visible"))
            c = new QPlainTextEdit(w.get());
        else if (row.property == QLatin1String("ToolTipText"))
            c = new Image(w.get());
        else if (window == QLatin1String("MenuForm"))
            c = new QAction(w.get());
        else
            c = new Label(w.get());
        c->setObjectName(row.control);
    }
    return w;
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
                                           {"check_SoundDriver_Form", 2}, {"search_Lrc_Internet_Form", 1},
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
    // window, so no row is lost to a misspelt or renamed control.
    void table_namesRealControls()
    {
        pass(0);
        for (const textTable::Row &row : textTable::rows()) {
            if (notOnThisTree.contains(row.window))
                continue;
            QWidget *form = textTable::form(row.window);
            QVERIFY2(form, qPrintable(row.window));
            QVERIFY2(textTable::control(form, row.control), qPrintable(row.window + "." + row.control));
        }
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
    // The data holds the text; a window on this tree shows it after a pass.
    void pinned()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, property);
        QFETCH(int, code);
        QFETCH(QString, expected);
        QCOMPARE(textTable::text(window, control, property, code), expected);
        if (notOnThisTree.contains(window))
            return;
        pass(code);
        QWidget *form = textTable::form(window);
        QCOMPARE(shown(form, textTable::control(form, control), property), asShown(expected));
    }

    // The windows that are not on this tree, tried on stand-ins: each row
    // lands, in every language; the about box adds the version.
    void standIns_takeEveryRow()
    {
        const QList<QPair<QString, void (*)()>> windows = {
            {"miniForm", language_Set_miniForm},
            {"aboutForm", language_Set_aboutForm},
            {"search_Lrc_Internet_Form", language_Set_search_Lrc_Internet_Form},
            {"MenuForm", language_Set_MenuForm},
        };
        for (const auto &[window, procedure] : windows) {
            const auto form = standIn(window);
            for (int code = 0; code < 4; ++code) {
                now_Language = code;
                procedure();
                for (const textTable::Row &row : textTable::rowsOf(window)) {
                    QString expected = asShown(row.text[code]);
                    if (row.control == QLatin1String("vesion"))
                        expected += QStringLiteral("1.1.11");
                    QCOMPARE(shown(form.get(), textTable::control(form.get(), row.control), row.property),
                             expected);
                }
            }
        }
        const auto about = standIn("aboutForm");
        now_Language = 1;
        language_Set_aboutForm();
        QCOMPARE(about->findChild<Label *>("vesion")->text(), QStringLiteral("Version：1.1.11"));
        QCOMPARE(about->findChild<QPlainTextEdit *>("information")->document()->blockCount(), 2);
        QVERIFY(!about->findChild<QPlainTextEdit *>("information")->toPlainText().contains(u'\r'));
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
        const auto mini = standIn("miniForm", {"nextButton"});
        mini->findChild<Image *>("upButton")->setToolTip(QStringLiteral("design"));
        now_Language = 1;
        language_Set_miniForm();
        QCOMPARE(mini->findChild<Image *>("pauseButton")->toolTip(), QStringLiteral("Puase(F3)"));
        QCOMPARE(mini->findChild<Image *>("upButton")->toolTip(), QStringLiteral("design"));
        QVERIFY(mini->findChild<Image *>("auto_Hide_Lock_True")->toolTip().isEmpty());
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
            if (notOnThisTree.contains(row.window))
                continue;
            QWidget *form = textTable::form(row.window);
            before.insert(row.window + "." + row.control + "." + row.property,
                          shown(form, textTable::control(form, row.control), row.property));
        }
        Main *m = forms::get<Main>();
        m->AudioSource_L->setToolTip(QStringLiteral("probe"));
        before["Main.AudioSource_L.ToolTipText"] = QStringLiteral("probe");
        pass(code);
        for (const textTable::Row &row : textTable::rows()) {
            if (notOnThisTree.contains(row.window))
                continue;
            QWidget *form = textTable::form(row.window);
            QCOMPARE(shown(form, textTable::control(form, row.control), row.property),
                     before.value(row.window + "." + row.control + "." + row.property));
        }
        QCOMPARE(m->AudioSource_L->toolTip(), QStringLiteral("probe"));
        QCOMPARE(forms::get<VideoScreen_Form>()->AudioSource_L->toolTip(), QStringLiteral("probe"));
        for (auto *stand : {standIn("miniForm").release(), standIn("MenuForm").release()}) {
            language_Set_miniForm();
            language_Set_MenuForm();
            for (QObject *c : stand->findChildren<QObject *>())
                QVERIFY2(shown(stand, c, "Caption").isEmpty() && (!c->isWidgetType() ||
                                                                  qobject_cast<QWidget *>(c)->toolTip().isEmpty()),
                         qPrintable(c->objectName()));
            delete stand;
        }
    }

    // No caption of any language is cut off by the size its label had.
    void captions_fitTheirLabels()
    {
        for (int code : {2, 3, 1, 0}) {
            pass(code);
            for (const textTable::Row &row : textTable::rows()) {
                if (notOnThisTree.contains(row.window) || row.property != QLatin1String("Caption"))
                    continue;
                auto *label = qobject_cast<QLabel *>(textTable::control(textTable::form(row.window), row.control));
                if (!label || label->wordWrap())
                    continue;
                QVERIFY2(label->width() >= label->sizeHint().width(),
                         qPrintable(QStringLiteral("%1.%2 in language %3").arg(row.window, row.control).arg(code)));
            }
        }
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

    // A language applied while windows are open reaches them at once; a
    // video window unloaded since the last pass is created again, hidden,
    // with the new texts.
    void switch_reachesOpenWindowsAtOnce()
    {
        pass(1);
        playInfo_Form *info = forms::get<playInfo_Form>();
        info->show();
        QVERIFY(QTest::qWaitForWindowExposed(info));
        QCOMPARE(info->title->text(), QStringLiteral("Track Information"));
        QVERIFY(forms::unload(forms::get<VideoScreen_Form>()));
        QVERIFY(!forms::isLoaded<VideoScreen_Form>());
        pass(2);
        QCOMPARE(info->title->text(), QStringLiteral("Renseignements sur la voie"));
        QCOMPARE(info->close_Button->Caption(), QStringLiteral("Exit(ESC)"));
        QCOMPARE(info->anotherInfo_Button->Caption(), QStringLiteral("Suivi des informations supplémentaires"));
        QVERIFY(forms::isLoaded<VideoScreen_Form>());
        VideoScreen_Form *video = forms::get<VideoScreen_Form>();
        QVERIFY(!video->isVisible());
        QCOMPARE(video->windowTitle(), QStringLiteral("fenêtre vidéo(F11)"));
        QCOMPARE(video->Volume_ICO->toolTip(), QStringLiteral("Mute"));
        info->hide();
    }

    // One picture per window and language, for a person to look at: no
    // text may show as empty boxes.
    void screenshots()
    {
        const QString dir = QStringLiteral(DQ_TEST_OUTPUT_DIR "/window_texts");
        QVERIFY(QDir().mkpath(dir));
        const char *const suffix[4] = {"zh", "en", "fr", "ja"};
        for (int code = 0; code < 4; ++code) {
            pass(code);
            for (const QString &name : windowList::languagePassWindows()) {
                QWidget *w = textTable::form(name);
                if (!w || name == QLatin1String("lrcForm"))
                    continue;
                w->show();
                QVERIFY(QTest::qWaitForWindowExposed(w));
                QVERIFY(w->grab().save(QStringLiteral("%1/%2_%3.png").arg(dir, name, suffix[code])));
                w->hide();
            }
        }
    }
};

QTEST_MAIN(tst_window_texts)
#include "tst_window_texts.moc"
