// The track-information window on a real X screen: the lyric line's
// scrolling on its twips model, the close controls, the tag-window toggle and
// the lyrics-folder icon.
#include "app/engineLinks.h"
#include "controls/dqButton.h"
#include "core/Controls.h"
#include "core/publciParameter.h"
#include "lyrics/lrcForm.h"
#include "playback/another_PlayInfo_Form.h"
#include "playback/playInfo_Form.h"
#include "engine/trackSideEffects.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "support/stateWait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <QTest>

namespace {

// Counts the geometry changes and repaints a widget receives.
class EventCounter : public QObject
{
public:
    // Counts both Move and Resize events.
    int moves = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize)
            ++moves;
        // Returning false lets each event still reach the label.
        return false;
    }
};

} // namespace

class tst_playInfo_Form : public QObject
{
    Q_OBJECT

    playInfo_Form *w = nullptr;
    lrcForm *lyrics = nullptr;
    // Every message-box request is recorded here instead of a dialog being shown.
    QList<msgbox::Request> boxes;
    // The URLs handed to the desktop launcher, in order.
    QList<QUrl> opened;
    // What the fake launcher reports. init resets it to success.
    bool launchAnswer = true;

private slots:
    void initTestCase()
    {
        engineLinks::install();
        // Always answering Ok means no dialog can block the test.
        msgbox::setAnswerer([this](const msgbox::Request &r) {
            boxes << r;
            return int(msgbox::Ok);
        });
        shell::setLauncher([this](const shell::Launch &l) {
            opened << l.url;
            return launchAnswer;
        });
        lyrics = forms::get<lrcForm>();
        w = forms::get<playInfo_Form>();
        // The test steps the scrolling itself.
        w->Timer1->stop();
    }
    // Clears the recorded boxes and launches and restores a launcher that succeeds, so no test
    // sees another test's calls.
    void init()
    {
        boxes.clear();
        opened.clear();
        launchAnswer = true;
    }

    void window_hasItsDesignSizeAndTimer()
    {
        // The design sizes: a 6255-twip frame and a 70 ms scroll tick. loadCount 1 means the form
        // has been loaded once so far.
        QCOMPARE(w->size(), QSize(454, 456));
        QCOMPARE(twips::width(w->nowPlay_Frame), 6255.0);
        QCOMPARE(w->Timer1->interval(), 70);
        QCOMPARE(w->loadCount(), 1);
        QCOMPARE(w->lrc_Ti->text(), QStringLiteral("标  题："));
        QCOMPARE(w->lrc_Path->text(), QStringLiteral("歌词文件地址："));
        QCOMPARE(w->openLrcFile->toolTip(), QStringLiteral("打开歌词文件目录"));
    }

    void shortLine_sitsAt240AndTicksIdle()
    {
        // The markup is there to show that the label keeps the text literally, as plain text.
        lyrics->lrc_Str = QStringLiteral("<b>短句</b>");
        w->Timer1_Timer();
        QCOMPARE(twips::left(w->lrc_Text), 240.0);
        QCOMPARE(w->lrc_Text->text(), lyrics->lrc_Str);
        QCOMPARE(w->lrc_Text->textFormat(), Qt::PlainText);
        EventCounter counter;
        w->lrc_Text->installEventFilter(&counter);
        // Five more ticks on the same short line must produce no move or resize, so a short line
        // stays still.
        for (int i = 0; i < 5; ++i)
            w->Timer1_Timer();
        w->lrc_Text->removeEventFilter(&counter);
        QCOMPARE(counter.moves, 0);
    }

    void longLine_slidesAndTurns()
    {
        // A line of about 8000 twips; the turning points follow from the
        // width the label really takes.
        QString line;
        // Clearing the line and ticking once resets the label before it is measured.
        lyrics->lrc_Str.clear();
        w->Timer1_Timer();
        // The caption grows until the label is at least 8000 twips wide. Its real width depends on
        // the screen's font.
        while (twips::width(w->lrc_Text) < 8000) {
            line += QStringLiteral("长歌词 W ");
            w->lrc_Text->setCaption(line);
        }
        lyrics->lrc_Str = line;
        // Clearing Tag together with the new line makes the next tick start the line from the
        // beginning, as the -50 check shows.
        w->lrc_Text->Tag.clear();
        w->Timer1_Timer();
        const double frame = twips::width(w->nowPlay_Frame);
        const double width = twips::width(w->lrc_Text);
        QVERIFY(width >= 8000);
        QCOMPARE(twips::left(w->lrc_Text), -50.0);

        // With a width of exactly 8000: 6255 - 8000 - 440 = -2185. Steps of 50 from 0 first reach
        // or pass that at -2200, which is the value checked below.
        const double turnLeftAt = frame - width - 440;
        QList<double> lefts{-50};
        // Each of the 200 ticks must move the label by exactly 50 twips in one direction or the
        // other.
        for (int i = 0; i < 200; ++i) {
            w->Timer1_Timer();
            lefts << twips::left(w->lrc_Text);
            QCOMPARE(std::abs(lefts.last() - lefts.at(lefts.size() - 2)), 50.0);
        }
        // The points where the direction changes: left end, right end, left end...
        QList<double> turns;
        // A product of consecutive steps below zero marks a turn from leftward to rightward or
        // back.
        for (int i = 1; i + 1 < lefts.size(); ++i)
            if ((lefts[i] - lefts[i - 1]) * (lefts[i + 1] - lefts[i]) < 0)
                turns << lefts[i];
        QVERIFY2(turns.size() >= 3, qPrintable(QString::number(turns.size())));
        QVERIFY2(turns[0] <= turnLeftAt && turns[0] > turnLeftAt - 50, qPrintable(QString::number(turns[0])));
        // The right-hand turning point is always 300 twips.
        QCOMPARE(turns[1], 300.0);
        // The scroll swings between the same two ends.
        QCOMPARE(turns[2], turns[0]);
        if (width == 8000)
            QCOMPARE(turns[0], -2200.0);

        // A new line starts again from Left 0.
        lyrics->lrc_Str = line + QStringLiteral("新");
        w->lrc_Text->Tag.clear();
        w->Timer1_Timer();
        QCOMPARE(twips::left(w->lrc_Text), -50.0);
    }

    void hugeLine_withMarkupStaysPlain()
    {
        // The 5000 characters make a line far wider than the frame. The markup must stay literal
        // text.
        lyrics->lrc_Str = QStringLiteral("<img src=x>") + QString(5000, QChar(u'字'));
        for (int i = 0; i < 3; ++i)
            w->Timer1_Timer();
        QCOMPARE(w->lrc_Text->text(), lyrics->lrc_Str);
        QVERIFY(twips::left(w->lrc_Text) < 0);
    }

    // Hidden, the window's line is nobody's business; shown again it opens
    // with the line of the moment, before any tick.
    void shownAgain_showsThePresentLine()
    {
        // The timer runs while the window is hidden, to show that a hidden window does not follow
        // the line.
        w->Timer1->start();
        w->hide();
        lyrics->lrc_Str = QStringLiteral("此刻的一行");
        QVERIFY(w->lrc_Text->text() != lyrics->lrc_Str);
        w->show();
        // Showing the window puts the current line in place at once, at the short-line position of
        // 240.
        QCOMPARE(w->lrc_Text->text(), lyrics->lrc_Str);
        QCOMPARE(twips::left(w->lrc_Text), 240.0);
        w->hide();
        // Stopped again, because the other tests step the scrolling by hand.
        w->Timer1->stop();
    }

    void closeControls_onlyHide()
    {
        load_File_Info(QStringLiteral(DQ_FIXTURES_DIR "/tone.mp3"));
        const QString name = w->playName->text();
        QVERIFY(name.endsWith(QStringLiteral("tone")));

        // Three ways to close: a click on the button, the close control's clicked signal, and
        // QWidget::close.
        for (int how = 0; how < 3; ++how) {
            w->setVisible(true);
            // The window must be exposed, or the mouse click would go nowhere.
            QVERIFY(QTest::qWaitForWindowExposed(w, stateWait));
            if (how == 0)
                QTest::mouseClick(w->close_Button, Qt::LeftButton, {}, QPoint(4, 4));
            else if (how == 1)
                emit w->close->clicked();
            else
                w->QWidget::close();
            QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), stateWait);
            // Closing only hides the window. The same instance remains, with one load and the same
            // track name.
            QCOMPARE(forms::existing<playInfo_Form>(), w);
            QCOMPARE(w->loadCount(), 1);
            QCOMPARE(w->playName->text(), name);
        }
    }

    void tagButton_togglesTheTagWindowAndDisables()
    {
        w->setVisible(true);
        w->setEnabled(true);
        w->anotherInfo_Button->setVisible(true);
        another_PlayInfo_Form *tags = forms::get<another_PlayInfo_Form>();
        tags->setVisible(false);
        QTest::mouseClick(w->anotherInfo_Button, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(tags->isVisible());
        // The info window stays disabled while the tag window is open. close_Click re-enables it.
        QVERIFY(!w->isEnabled());
        tags->close_Click();
        QVERIFY(!tags->isVisible());
        QVERIFY(w->isEnabled());
        // Two direct clicks open the tag window and close it again.
        w->anotherInfo_Button_Click();
        w->anotherInfo_Button_Click();
        QVERIFY(!tags->isVisible());
        // Restores the window's state for later tests, whatever the two clicks left.
        w->setEnabled(true);
        w->setVisible(false);
    }

    void lyricsFacts_followTheDesktopLyrics()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/song.lrc";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The title carries markup to show that the line edit shows it verbatim.
        f.write("[ti:<b>Title</b>]\r\n[ar:Artist]\r\n[00:01.00]line one\r\n");
        f.close();
        lyrics->startLoad(path);
        QCOMPARE(w->lrc_Ti_Str->text(), QStringLiteral("<b>Title</b>"));
        QCOMPARE(w->lrc_Ar_Str->text(), QStringLiteral("Artist"));
        QCOMPARE(w->lrc_Path_Str->text(), path);
        QVERIFY(w->lrc_Full->toPlainText().contains(QStringLiteral("line one")));
        // Loading an empty path clears every fact box and the full lyric text.
        lyrics->startLoad(QString());
        for (QLineEdit *box : {w->lrc_Ti_Str, w->lrc_Ar_Str, w->lrc_Path_Str})
            QCOMPARE(box->text(), QString());
        QCOMPARE(w->lrc_Full->toPlainText(), QString());
        // The frame's enabled state follows this call in both directions.
        set_LrcInfo_Frame_Enabled(false);
        QVERIFY(!w->lrcInfo_Frame->isEnabled());
        set_LrcInfo_Frame_Enabled(true);
        QVERIFY(w->lrcInfo_Frame->isEnabled());
    }

    void openLrcFile_opensOnlyAnExistingLocalFolder_data()
    {
        QTest::addColumn<QString>("pathInBox"); // "$" is an existing folder with blanks and 中文
        QTest::addColumn<bool>("opens");
        QTest::newRow("existing folder") << "$/歌词 文件.lrc" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("missing folder") << "$/missing/x.lrc" << false;
        QTest::newRow("web address") << "http://127.0.0.1/lrc/x.lrc" << false;
        QTest::newRow("relative") << "lrc/x.lrc" << false;
        QTest::newRow("a file, no separator") << "x.lrc" << false;
    }
    void openLrcFile_opensOnlyAnExistingLocalFolder()
    {
        QFETCH(QString, pathInBox);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/我的 歌词");
        QVERIFY(QDir().mkpath(folder));
        // Replaces "$" in the row's path with the freshly made folder, whose name has a blank and
        // Chinese characters.
        w->lrc_Path_Str->setText(pathInBox.replace(QLatin1Char('$'), folder));
        w->openLrcFile_Click();
        // Every refusal in these rows is silent: no message box.
        QCOMPARE(boxes.size(), 0);
        if (opens) {
            QCOMPARE(opened.size(), 1);
            // The launcher gets the canonical folder that holds the file, as a local-file URL.
            QCOMPARE(opened.first(), QUrl::fromLocalFile(QDir(folder).canonicalPath()));
        } else {
            QCOMPARE(opened.size(), 0);
        }
    }

    void openLrcFile_refusedByTheDesktopSaysSo()
    {
        QTemporaryDir dir;
        // The launcher now reports failure.
        launchAnswer = false;
        w->lrc_Path_Str->setText(dir.path() + "/x.lrc");
        w->openLrcFile_Click();
        // The open is still attempted once, and the failure then brings exactly one box.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("歌词文件地址解析错误，无法打开！"));
        QCOMPARE(boxes.first().title, error_Title);
        // Masking with 0xF0 leaves the style bits that are compared with Critical.
        QCOMPARE(boxes.first().style & 0xF0, int(msgbox::Critical));
    }
};

QTEST_MAIN(tst_playInfo_Form)
#include "tst_playInfo_Form.moc"
