// The playlist as the user works it: play from the list by key and mouse,
// the right button, the folder of an entry, the path tooltip, drops from the
// file manager, the search and rename dialog, and the list's scrollbar.
// Real widgets, real playback on null output, real files.
#include "app/engineLinks.h"
#include "controls/dqButton.h"
#include "controls/listScrollbar.h"
#include "core/folderSet.h"
#include "core/formLinks.h"
#include "core/publciParameter.h"
#include "lyrics/doLrcForm.h"
#include "playback/Main.h"
#include "playback/mediaMaker.h"
#include "engine/player.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "playlist/listControl_Form.h"
#include "playlist/playList_Form.h"
#include "playlist/saveOrOpenFile.h"
#include "support/testFiles.h"
#include "support/stateWait.h"

#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

void touch(const QString &path)
{
    QVERIFY(writeFile(path, "x"));
}

} // namespace

class tst_playList_interaction : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysPlayTheFocusRow_data();
    void keysPlayTheFocusRow();
    void keysWithoutTheirPressDoNothing();
    void doubleClickPlays();
    void rightButtonOpensMenuAndKeepsSelection();
    void openFolder_data();
    void openFolder();
    void tooltipNamesThePath();
    void dropInsertsAtTheRow();
    void dropFolderAppendsAndStaysBusy();
    void dropOfListedFileSelectsNamesakes();
    void dropSkipsWhatIsNoMediaFile();
    void search_data();
    void search();
    void dialogWaysOut_data();
    void dialogWaysOut();
    void dialogKeysActThereOnly();
    void renameRefusedWhenTheListMoved();
    void scrollbarFollowsTheList();

private:
    playList_Form *form() { return forms::get<playList_Form>(); }
    QString dir(const QString &rel = {}) const { return m_dir->path() + u'/' + rel; }
    QStringList paths() const;
    QStringList titles() const;
    QList<int> selected() const;
    // A y in pixels inside the given visible row of the list.
    int rowY(int row) const;
    // Drags the local files (or any addresses) over the list and drops them at
    // a height in pixels, then waits for the drop to end. A drop expected to
    // be refused is given while the caller holds the list busy, and lets it go.
    void drop(const QList<QUrl> &urls, int y, bool expectRun = true);
    void fill(const QStringList &files);

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_boxes;
    std::function<void()> m_duringBox;
    QList<QUrl> m_opened;
    QList<QPoint> m_menus;
};

void tst_playList_interaction::initTestCase()
{
    engineLinks::install();
    mci::setAudioOutput(QStringLiteral("null"));
    formLinks::attachMenus([](const QPoint &) {}, [this](const QPoint &at) { m_menus << at; });
    forms::get<Main>();
    form()->show();
    QVERIFY(QTest::qWaitForWindowExposed(form(), stateWait));
}

void tst_playList_interaction::init()
{
    m_dir = std::make_unique<QTemporaryDir>(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)
                                            + QStringLiteral("/pi-XXXXXX"));
    playListSave_Folder = dir(QStringLiteral("List"));
    QDir().mkpath(playListSave_Folder);
    m_boxes.clear();
    m_opened.clear();
    m_menus.clear();
    m_duringBox = nullptr;
    current_Play_Index = 0;
    msgbox::setAnswerer([this](const msgbox::Request &r) {
        m_boxes << r.text;
        if (m_duringBox)
            m_duringBox();
        return int(msgbox::Ok);
    });
    shell::setLauncher([this](const shell::Launch &l) {
        m_opened << l.url;
        return true;
    });
    form()->clear_Entries();
    form()->playList_Item->setFocus();
}

void tst_playList_interaction::cleanup()
{
    close_Music(0);
    msgbox::clearAnswerer();
    shell::setLauncher(nullptr);
    forms::get<listControl_Form>()->hide();
    form()->setEnabled(true);
    forms::get<Main>()->setEnabled(true);
    QVERIFY(!form()->isBusy());
}

QStringList tst_playList_interaction::paths() const
{
    QStringList out;
    for (int i = 0; i < forms::get<playList_Form>()->List1->ListCount(); ++i)
        out << forms::get<playList_Form>()->List1->List(i);
    return out;
}

QStringList tst_playList_interaction::titles() const
{
    QStringList out;
    for (int i = 0; i < forms::get<playList_Form>()->playList_Item->ListCount(); ++i)
        out << forms::get<playList_Form>()->playList_Item->List(i);
    return out;
}

QList<int> tst_playList_interaction::selected() const
{
    QList<int> out;
    for (int i = 0; i < forms::get<playList_Form>()->playList_Item->ListCount(); ++i)
        if (forms::get<playList_Form>()->playList_Item->Selected(i))
            out << i;
    return out;
}

int tst_playList_interaction::rowY(int row) const
{
    const int h = list_Row_Height(forms::get<playList_Form>()->playList_Item) / units::twipsPerPixel;
    return row * h + h / 2;
}

void tst_playList_interaction::fill(const QStringList &files)
{
    for (const QString &f : files) {
        QDir().mkpath(QFileInfo(f).path());
        if (!QFileInfo::exists(f))
            QVERIFY(media::writeWav(f, 3000));
        form()->add_Entry(f);
    }
}

void tst_playList_interaction::drop(const QList<QUrl> &urls, int y, bool expectRun)
{
    QMimeData data;
    data.setUrls(urls);
    QWidget *viewport = form()->playList_Item->viewport();
    const QByteArray before = readAll(saveOrOpenFile::playListPath());
    QFile::remove(saveOrOpenFile::playListPath());
    QDropEvent e(QPointF(20, y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(QPointF(20, y).toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QCOMPARE(enter.isAccepted(), expectRun);
    QApplication::sendEvent(viewport, &e);
    if (!expectRun) {
        QVERIFY(!e.isAccepted());
        // The caller holds the list busy, the one reason a file drop is
        // refused; it is let go before any event passes, or work the drop
        // wrongly queued would find the list busy and give up. That work
        // keeps the list busy until it has saved: a call queued after the
        // drop runs once it would have begun.
        form()->controlEnabled(true);
        const auto passed = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(form(), [passed] { *passed = true; }, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(*passed && !form()->isBusy(), stateWait);
        QVERIFY(!QFile::exists(saveOrOpenFile::playListPath()));
        writeAll(saveOrOpenFile::playListPath(), before);
        return;
    }
    QVERIFY(e.isAccepted());
    // A drop ends by saving the list; the file is gone until then.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saveOrOpenFile::playListPath()) && !form()->isBusy(), stateWait);
    QCOMPARE(QString::fromUtf8(readAll(saveOrOpenFile::playListPath())),
             paths().isEmpty() ? QString() : paths().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// ---- play from the list ----

void tst_playList_interaction::keysPlayTheFocusRow_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("F2") << int(Qt::Key_F2);
}

void tst_playList_interaction::keysPlayTheFocusRow()
{
    QFETCH(int, key);
    fill({dir("a.wav"), dir("b.wav"), dir("c.wav")});
    ListBox *list = form()->playList_Item;
    // A focus row that is not selected still plays.
    list->setListIndex(1);
    list->clearSelection();
    // Played once: one "play" command reaches the device.
    int plays = 0;
    mci::setCommandObserver([&plays](const QString &command, int) {
        if (command.startsWith(QLatin1String("play NOWMUSIC")))
            ++plays;
    });
    QTest::keyClick(list, Qt::Key(key));
    mci::setCommandObserver(nullptr);
    QCOMPARE(plays, 1);
    QCOMPARE(current_Play_Index, 2);
    QCOMPARE(nowPlay_File, dir("b.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(check_Play_State(), 3, stateWait);

    // No focus row: playback stops and the index becomes 0.
    list->setCurrentRow(-1);
    QCOMPARE(list->ListIndex(), -1);
    QTest::keyClick(list, Qt::Key(key));
    QCOMPARE(current_Play_Index, 0);
    QVERIFY(check_Play_State() != 3);
}

void tst_playList_interaction::keysWithoutTheirPressDoNothing()
{
    fill({dir("a.wav"), dir("b.wav")});
    ListBox *list = form()->playList_Item;
    list->setListIndex(0);
    current_Play_Index = 7;
    // A release whose press went elsewhere, and auto-repeat releases.
    QKeyEvent lone(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &lone);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(list, &repeat);
    QCOMPARE(current_Play_Index, 7);
    // The press seen, the list loses the focus and gets it back: the key
    // was let go elsewhere.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(list, &out);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(list, &release);
    QCOMPARE(current_Play_Index, 7);
    current_Play_Index = 0;
}

void tst_playList_interaction::doubleClickPlays()
{
    fill({dir("a.wav"), dir("b.wav"), dir("c.wav")});
    QWidget *viewport = form()->playList_Item->viewport();
    const QPoint at(20, rowY(2));
    // The right button's double-click is not a play.
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    QTest::mouseDClick(viewport, Qt::RightButton, {}, at);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    QCOMPARE(current_Play_Index, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QCOMPARE(current_Play_Index, 3);
    QCOMPARE(nowPlay_File, dir("c.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(check_Play_State(), 3, stateWait);
}

void tst_playList_interaction::rightButtonOpensMenuAndKeepsSelection()
{
    fill({dir("a.wav"), dir("b.wav"), dir("c.wav"), dir("d.wav")});
    ListBox *list = form()->playList_Item;
    list->setListIndex(0);
    list->setSelected(0, true);
    list->setSelected(1, true);
    QWidget *viewport = list->viewport();
    const QPoint at(20, rowY(3));
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QVERIFY(m_menus.isEmpty()); // on the release
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    QCOMPARE(m_menus, QList<QPoint>{viewport->mapToGlobal(at)});
    QCOMPARE(selected(), (QList<int>{0, 1}));
    QCOMPARE(list->ListIndex(), 0);
}

// ---- the entry's folder ----

void tst_playList_interaction::openFolder_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("select");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("opened"); // relative to the temporary folder

    const QStringList two{"one/a.mp3", "http:/b.mp3"};
    QTest::newRow("empty list") << QStringList() << QList<int>() << false << QString();
    QTest::newRow("none selected") << two << QList<int>() << true << QString();
    QTest::newRow("two selected") << two << QList<int>{0, 1} << true << QString();
    QTest::newRow("one selected") << two << QList<int>{0} << false << QStringLiteral("one");
    QTest::newRow("a folder named like an address") << two << QList<int>{1} << false << QStringLiteral("http:");
    QTest::newRow("a relative entry") << QStringList{"@rel/x.mp3"} << QList<int>{0} << false << QString();
}

void tst_playList_interaction::openFolder()
{
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, select);
    QFETCH(bool, error);
    QFETCH(QString, opened);
    for (const QString &e : entries) {
        if (e.startsWith(u'@')) {
            form()->add_Entry(e.mid(1));
            continue;
        }
        touch(dir(e));
        form()->add_Entry(dir(e));
    }
    for (int i : select)
        form()->playList_Item->setSelected(i, true);
    form()->open_Folder();
    QCOMPARE(m_boxes, error ? QStringList{openFolder_Error} : QStringList());
    const QList<QUrl> expected =
        opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl::fromLocalFile(QFileInfo(dir(opened)).canonicalFilePath())};
    QCOMPARE(m_opened, expected);
}

// ---- tooltip ----

void tst_playList_interaction::tooltipNamesThePath()
{
    ListBox *list = form()->playList_Item;
    QWidget *viewport = list->viewport();
    auto hover = [&](int y) {
        QMouseEvent move(QEvent::MouseMove, QPointF(20, y), viewport->mapToGlobal(QPointF(20, y)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        return QTextDocumentFragment::fromHtml(list->toolTip()).toPlainText();
    };
    QCOMPARE(hover(rowY(0)), QString()); // empty list
    const QStringList files{dir("<b>bold</b> & co.wav"), dir("two  spaces.wav"), dir("c.wav")};
    fill(files);
    QCOMPARE(hover(rowY(0)), files.at(0));
    QCOMPARE(hover(rowY(1)), files.at(1));
    QCOMPARE(hover(rowY(2)), files.at(2));
    QCOMPARE(hover(rowY(9)), files.at(0)); // below the last row: the first entry
    QCOMPARE(hover(-5), QString());         // above the list (a button held): no row

    // What the pointer's rest shows.
    hover(rowY(1));
    const QPoint at(20, rowY(1));
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), stateWait);
    QCOMPARE(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), files.at(1));
    QToolTip::hideText();
}

// ---- drops ----

void tst_playList_interaction::dropInsertsAtTheRow()
{
    fill({dir("l/1.wav"), dir("l/2.wav"), dir("l/3.wav"), dir("l/4.wav"), dir("l/5.wav")});
    form()->playList_Item->setTopIndex(0);
    const QString one = dir("d/new.mp3");
    touch(one);
    drop({QUrl::fromLocalFile(one)}, rowY(2));
    QCOMPARE(form()->List1->List(2), one);
    QCOMPARE(form()->playList_Item->List(2), QStringLiteral("new"));
    QCOMPARE(paths().size(), 6);

    // Three files on one row land there in reverse order.
    const QStringList three{dir("d/x.mp3"), dir("d/y.mp3"), dir("d/z.mp3")};
    for (const QString &f : three)
        touch(f);
    drop({QUrl::fromLocalFile(three.at(0)), QUrl::fromLocalFile(three.at(1)), QUrl::fromLocalFile(three.at(2))},
         rowY(1));
    QCOMPARE(titles().mid(0, 5), (QStringList{"1", "z", "y", "x", "2"}));

    // Below the last row: the top of the list.
    const QString low = dir("d/low.mp3");
    touch(low);
    drop({QUrl::fromLocalFile(low)}, rowY(16));
    QCOMPARE(form()->List1->List(0), low);
    QCOMPARE(titles().size(), paths().size());
}

void tst_playList_interaction::dropFolderAppendsAndStaysBusy()
{
    fill({dir("l/1.wav"), dir("l/2.wav")});
    for (int i = 0; i < 150; ++i)
        touch(dir(QStringLiteral("f/t%1.mp3").arg(i, 3, 10, QLatin1Char('0'))));
    touch(dir("f/cover.jpg"));
    touch(dir("f/.hidden.mp3"));
    touch(dir("f/sub/deep.mp3"));
    touch(dir("f/ spaced.mp3"));
    const QString first = dir("a.mp3"), last = dir("z.mp3");
    touch(first);
    touch(last);

    // While the drop runs (it pumps messages), the list stays busy.
    QList<bool> busyWhileRunning;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        const int n = form()->List1->ListCount();
        if (n > 3 && !form()->List1->holds(last))
            busyWhileRunning << form()->isBusy();
    });
    sampler.start(0);
    drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(dir("f")), QUrl::fromLocalFile(last)}, rowY(0));
    sampler.stop();
    QVERIFY(!busyWhileRunning.contains(false));

    const QStringList got = paths();
    QCOMPARE(got.size(), 2 + 1 + 150 + 1 + 1);
    // The files go to the drop row, the folder's to the end.
    QCOMPARE(got.at(0), last);
    QCOMPARE(got.at(1), first);
    QVERIFY(got.contains(dir("f/ spaced.mp3")));
    QVERIFY(!got.contains(dir("f/.hidden.mp3")));
    QVERIFY(!got.contains(dir("f/sub/deep.mp3")));
    QVERIFY(!got.contains(dir("f/cover.jpg")));
    QVERIFY(form()->waitAdd->isHidden());
    QVERIFY(form()->addFile->isVisible());
    QVERIFY(m_boxes.isEmpty());
}

void tst_playList_interaction::dropOfListedFileSelectsNamesakes()
{
    fill({dir("l/晴天.wav"), dir("l/晴天 live.wav"), dir("l/雨天.wav"), dir("m/晴天.wav")});
    const QStringList before = paths();
    form()->playList_Item->setSelected(2, true);
    drop({QUrl::fromLocalFile(dir("l/晴天.wav"))}, rowY(0));
    QCOMPARE(paths(), before);
    // Every title holding the dropped file's title, and only those.
    QCOMPARE(selected(), (QList<int>{0, 1, 3}));
}

void tst_playList_interaction::dropSkipsWhatIsNoMediaFile()
{
    fill({dir("l/1.wav")});
    const QString fifo = dir("pipe.mp3");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    touch(dir(".dot.mp3"));
    touch(dir("notes.txt"));
    touch(dir("line\nbreak.mp3"));
    drop({QUrl(QStringLiteral("http://127.0.0.1/a.mp3")), QUrl::fromLocalFile(fifo),
          QUrl::fromLocalFile(dir(".dot.mp3")), QUrl::fromLocalFile(dir("notes.txt")),
          QUrl::fromLocalFile(dir("missing.mp3")), QUrl::fromLocalFile(dir("line\nbreak.mp3"))},
         rowY(0));
    QCOMPARE(paths(), QStringList{dir("l/1.wav")});
    QVERIFY(m_boxes.isEmpty());

    // Plain text is no file list; a busy list takes nothing.
    QMimeData text;
    text.setText(dir("l/1.wav"));
    QDragEnterEvent enter(QPoint(20, rowY(0)), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form()->playList_Item->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent e(QPointF(20, rowY(0)), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form()->playList_Item->viewport(), &e);
    QVERIFY(!e.isAccepted());
    touch(dir("ok.mp3"));
    form()->controlEnabled(false);
    drop({QUrl::fromLocalFile(dir("ok.mp3"))}, rowY(0), false);
    QCOMPARE(paths(), QStringList{dir("l/1.wav")});
}

// ---- search ----

void tst_playList_interaction::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    // Entries: 0 "Hello World", 1 "hello world", 2 "say Hello", 3 "a.b", 4 "x*y";
    // entry 4 is selected before the search.
    QTest::newRow("in the middle, same case") << "lo Wo" << QList<int>{0};
    QTest::newRow("anywhere") << "Hello" << QList<int>{0, 2};
    QTest::newRow("letter case differs: not selected") << "HELLO" << QList<int>();
    QTest::newRow("pattern characters are literal") << "." << QList<int>{3};
    QTest::newRow("a star is a star") << "*" << QList<int>{4};
    QTest::newRow("no match: nothing stays selected") << "zzz" << QList<int>();
    QTest::newRow("empty: nothing changes") << "" << QList<int>{4};
    QTest::newRow("line break") << "a\nb" << QList<int>();
    QTest::newRow("10,000 characters") << QString(10000, u'e') << QList<int>();
}

void tst_playList_interaction::search()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    const QStringList names{"Hello World", "hello world", "say Hello", "a.b", "x*y"};
    for (const QString &n : names)
        form()->add_Entry(n, dir(n + ".mp3"), -1);
    for (int i = 0; i < 40; ++i)
        form()->add_Entry(QStringLiteral("filler %1").arg(i), dir(QStringLiteral("f%1.mp3").arg(i)), -1);
    ListBox *list = form()->playList_Item;
    list->setSelected(4, true);
    list->setListIndex(2);
    list->setTopIndex(1);

    form()->Search_Click();
    auto *dialog = forms::get<listControl_Form>();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->cotorl, 1);
    QCOMPARE(dialog->title->caption(), searchList_Title);
    QCOMPARE(dialog->showText->caption(), searchList_Prompt);
    QVERIFY(!form()->isEnabled());
    QVERIFY(!forms::get<Main>()->isEnabled());
    dialog->jieGuo->setText(text);
    dialog->OK_Click();

    QCOMPARE(selected(), expected);
    QCOMPARE(list->ListIndex(), 2);
    QCOMPARE(list->TopIndex(), 1);
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(!dialog->isVisible());
    QVERIFY(form()->isEnabled());
    QVERIFY(forms::get<Main>()->isEnabled());
}

// ---- the dialog ----

void tst_playList_interaction::dialogWaysOut_data()
{
    QTest::addColumn<QString>("way");
    for (const char *way : {"OK", "Cancel", "close image", "Esc", "Enter", "window manager"})
        QTest::newRow(way) << QString::fromLatin1(way);
}

void tst_playList_interaction::dialogWaysOut()
{
    QFETCH(QString, way);
    fill({dir("a.wav")});
    form()->playList_Item->setListIndex(0);
    form()->Search_Click();
    auto *dialog = forms::get<listControl_Form>();
    QVERIFY(QTest::qWaitForWindowExposed(dialog, stateWait));
    QCOMPARE(QApplication::focusWidget() == dialog->jieGuo || dialog->jieGuo->hasFocus() ||
                 dialog->focusWidget() == dialog->jieGuo,
             true);
    dialog->jieGuo->setText(QStringLiteral("a"));
    if (way == "OK")
        QTest::mouseClick(dialog->OK, Qt::LeftButton, {}, QPoint(5, 5));
    else if (way == "Cancel")
        QTest::mouseClick(dialog->Cancel, Qt::LeftButton, {}, QPoint(5, 5));
    else if (way == "close image")
        QTest::mouseClick(dialog->close, Qt::LeftButton, {}, QPoint(3, 3));
    else if (way == "Esc")
        QTest::keyClick(dialog->jieGuo, Qt::Key_Escape);
    else if (way == "Enter")
        QTest::keyClick(dialog->jieGuo, Qt::Key_Return);
    else
        dialog->QWidget::close();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), stateWait);
    QVERIFY(form()->isEnabled());
    QVERIFY(forms::get<Main>()->isEnabled());
    const bool searched = way == "OK" || way == "Enter";
    QCOMPARE(selected(), searched ? QList<int>{0} : QList<int>());
    // Nothing in the dialog reached the playlist's keys.
    QCOMPARE(current_Play_Index, 0);
}

void tst_playList_interaction::dialogKeysActThereOnly()
{
    fill({dir("a.wav")});
    ListBox *list = form()->playList_Item;
    list->setListIndex(0);
    form()->Search_Click();
    auto *dialog = forms::get<listControl_Form>();
    // Enter pressed in the dialog and let go over the list: neither acts.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog->jieGuo, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &release);
    QCOMPARE(current_Play_Index, 0);
    QVERIFY(dialog->isVisible());
    // Esc pressed over the list and let go in the dialog: not the dialog's.
    QKeyEvent escPress(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(list, &escPress);
    QKeyEvent escRelease(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog->jieGuo, &escRelease);
    QVERIFY(dialog->isVisible());
    dialog->Cancel_Click();
    QVERIFY(form()->isEnabled());
}

void tst_playList_interaction::renameRefusedWhenTheListMoved()
{
    const QString a = dir("r/a.wav"), b = dir("r/b.wav"), c = dir("r/c.wav");
    fill({a, b});
    auto *dialog = forms::get<listControl_Form>();

    // The focus row moves while the dialog is open: the entry it was opened
    // for is renamed, not the new focus row.
    form()->playList_Item->setListIndex(1);
    form()->Alter_Click();
    form()->playList_Item->setListIndex(0);
    dialog->jieGuo->setText(QStringLiteral("b2"));
    dialog->OK_Click();
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(paths(), (QStringList{a, dir("r/b2.wav")}));
    QVERIFY(QFile::exists(a));

    // The list changes under the open dialog: refused, the disk unchanged.
    form()->playList_Item->setListIndex(1);
    form()->Alter_Click();
    QVERIFY(media::writeWav(c, 500));
    form()->add_Entry(c, 0);
    dialog->jieGuo->setText(QStringLiteral("b3"));
    // The refusal shows while both windows are still disabled; a second OK
    // or a Cancel meanwhile does nothing.
    bool enabledDuringBox = true;
    m_duringBox = [&] {
        dialog->OK_Click();
        dialog->Cancel_Click();
        enabledDuringBox = form()->isEnabled() || forms::get<Main>()->isEnabled();
    };
    dialog->OK_Click();
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(m_boxes.at(0).startsWith(form()->alterName_Moved));
    QVERIFY(!enabledDuringBox);
    QVERIFY(QFile::exists(dir("r/b2.wav")));
    QVERIFY(!QFile::exists(dir("r/b3.wav")));
    QCOMPARE(paths(), (QStringList{c, a, dir("r/b2.wav")}));
    QVERIFY(!dialog->isVisible());
    QVERIFY(form()->isEnabled());
    QVERIFY(forms::get<Main>()->isEnabled());
}

// ---- the scrollbar on the real windows ----

void tst_playList_interaction::scrollbarFollowsTheList()
{
    playList_Form *f = form();
    // The list shows the whole rows of its font that fit its designed box
    // (17 at most) and ends above the buttons under it; a tick fits it to
    // the font the window wears now.
    forms::get<Main>()->Timer1_Timer();
    const int shown = f->scrollbar->rows();
    QVERIFY(shown >= 1 && shown <= 17);
    QVERIFY(f->playList_Item->geometry().bottom() < units::twipsToPixels(600 + 3600) + 1);
    for (int i = 0; i < shown; ++i)
        f->add_Entry(QStringLiteral("t%1").arg(i), dir(QStringLiteral("t%1.mp3").arg(i)), -1);
    forms::get<Main>()->Timer1_Timer();
    QVERIFY(!f->P4->isVisible());
    for (int i = shown; i < 100 + shown; ++i)
        f->add_Entry(QStringLiteral("t%1").arg(i), dir(QStringLiteral("t%1.mp3").arg(i)), -1);
    f->playList_Item->doItemsLayout();
    forms::get<Main>()->Timer1_Timer();
    QVERIFY(f->P1->isVisible() && f->P2->isVisible() && f->P3->isVisible() && f->P4->isVisible());
    QCOMPARE(f->scrollbar->thumbTop(), 0.0);

    // The wheel scrolls the list; the next tick puts the thumb there.
    QWidget *viewport = f->playList_Item->viewport();
    QWheelEvent wheel(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    const int top = f->playList_Item->TopIndex();
    QVERIFY(top > 0);
    forms::get<Main>()->Timer1_Timer();
    QCOMPARE(f->scrollbar->thumbTop(), double(top) / 100 * (f->scrollbar->trackHeight() - 255));
    // The bar ends with the list, whatever the list gave up to whole rows.
    QVERIFY(f->P3->geometry().bottom() <= f->playList_Item->geometry().bottom());

    // Scrolled to the end, the last entry is seen whole above the buttons.
    list_Set_TopIndex(f->playList_Item, 1000);
    const QRect last = f->playList_Item->visualItemRect(f->playList_Item->item(99 + shown));
    QVERIFY(f->playList_Item->viewport()->rect().contains(last));

    // The editor's list shows as many rows as fit its box, at most the
    // playlist's count.
    doLrcForm *editor = forms::get<doLrcForm>();
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor, stateWait));
    forms::get<Main>()->Timer1_Timer();
    const int editorRows = editor->scrollbar->rows();
    QVERIFY(editorRows >= 1 && editorRows <= 17);
    for (int i = 0; i < editorRows + 1; ++i)
        editor->lrcList->addItem(QStringLiteral("[00:%1.00]line").arg(i, 2, 10, QLatin1Char('0')));
    forms::get<Main>()->Timer1_Timer();
    QVERIFY(editor->P4->isVisible());
    QVERIFY(editor->P3->geometry().bottom() <= editor->lrcList->geometry().bottom());
    editor->P3->setFocus();
    QTest::mouseClick(editor->P3, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(list_TopIndex(editor->lrcList), 1);
    QTest::mouseClick(editor->P3, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(list_TopIndex(editor->lrcList), 1);
    editor->lrcList->clear();
    editor->hide();
}

QTEST_MAIN(tst_playList_interaction)
#include "tst_playList_interaction.moc"
