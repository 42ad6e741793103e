// The whole program started over a home where the user had chosen a play
// mode and lyrics fonts of their own, resuming its last track. The settings
// dialog is built only when the user first opens it (a real click on the main
// window's settings image under openbox), and then shows what start-up read:
// the mode, both fonts with their colours and character set, the auto-open
// choice and the program's title in the previews. The lyric lines took the
// fonts at start-up all the same.
#include "app/programDriver.h"
#include "app/startLoad_Form.h"
#include "controls/dqButton.h"
#include "engine/player.h"
#include "appearance/playSetForm.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "lyrics/lrcForm.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "playback/Main.h"
#include "playback/mediaMaker.h"
#include "support/stateWait.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct SavedFont {
    const char *prefix;
    lrcFont_Type record;
    QColor fore;
};

const SavedFont desktopFont{"Desktop", {true, 0x86, false, QStringLiteral("DejaVu Serif"), 28, false, true, 700, 0x00FF00, 0x004000},
                            QColor(0, 255, 0)};
const SavedFont otherFont{"Other", {false, 0x80, true, QStringLiteral("DejaVu Sans Mono"), 14, true, false, 400, 0xFF00FF, 0x004000},
                          QColor(255, 0, 255)};

// The font a preview box or a lyric line shows matches the saved record.
void compareFont(const QWidget *w, const SavedFont &saved, const QColor &shown)
{
    const lrcFont_Type &r = saved.record;
    const QFont f = w->font();
    const QString where = QStringLiteral("%1 %2").arg(QLatin1String(saved.prefix), w->objectName());
    QVERIFY2(f.family() == r.Name, qPrintable(where + QStringLiteral(": ") + f.family()));
    QVERIFY2(f.pointSizeF() == r.Size, qPrintable(where));
    QVERIFY2(f.weight() == QFont::Weight(r.Weight), qPrintable(where));
    QVERIFY2(f.italic() == r.Italic && f.underline() == r.Underline && f.strikeOut() == r.Strikethrough, qPrintable(where));
    QVERIFY2(shown == saved.fore, qPrintable(where + QStringLiteral(": ") + shown.name()));
}

} // namespace

class tst_settings_program : public QObject
{
    Q_OBJECT
    programDriver::WindowManager m_wm;
    QTemporaryDir m_media;
    QString m_track;
    int m_exitCode = -1;
    Main *m = nullptr;

private slots:
    void initTestCase()
    {
        DQ_START_DESKTOP(m_wm, true);
        mci::setAudioOutput(QStringLiteral("null"));
        msgbox::setAnswerer([](const msgbox::Request &r) {
            qWarning() << "message box:" << r.title << r.text;
            return int(msgbox::Ok);
        });
        app::setExitOverride([this](int code) { m_exitCode = code; });

        // What an earlier run left: a one-track playlist with that track last
        // played, repeat play, and two lyrics fonts of the user's own.
        m_track = m_media.filePath(QStringLiteral("track.wav"));
        QVERIFY(media::writeWav(m_track, 60000));
        const QString listFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                   + QStringLiteral("/DQ SoftWare/青禾乐匣/List");
        QVERIFY(QDir().mkpath(listFolder));
        QFile list(listFolder + QStringLiteral("/dqPlayList.m3u"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(m_track.toUtf8() + "\r\n");
        list.close();
        save_LastPlayFileName(m_track);
        for (const SavedFont *saved : {&desktopFont, &otherFont}) {
            lrcFont_Record = saved->record;
            QVERIFY(save_Lrc_Font_Set(QLatin1String(saved->prefix)));
        }
        QCOMPARE(registry::setString(setControl::playSetKey, QStringLiteral("Desktop_Lrc_AutoOpen"), "1"),
                 long(registry::Success));
        QCOMPARE(registry::setString(setControl::playSetKey, QStringLiteral("PlayMode"), "2"), long(registry::Success));
        lrcFont_Record = {};
    }

    void startUpBuildsNoSettingsDialog()
    {
        forms::get<startLoad_Form>();
        m = forms::get<Main>();
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        QTRY_VERIFY_WITH_TIMEOUT(!forms::startObject() || !forms::startObject()->isVisible(), stateWait);
        QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, m_track, stateWait);
        QCOMPARE(playMode_Value, 2);
        QVERIFY2(!forms::existing<playSetForm>(), "start-up built the settings dialog");
        // The lyric lines wear the saved fonts without it.
        compareFont(m->lrc_Text, otherFont, m->lrc_Text->palette().color(QPalette::WindowText));
        const QWidget *strip = forms::get<lrcForm>()->lrc_Text;
        compareFont(strip, desktopFont, strip->palette().color(QPalette::WindowText));
        QVERIFY2(!forms::existing<playSetForm>(), "the lyric lines built the settings dialog");
    }

    void firstOpenShowsWhatStartUpRead()
    {
        QVERIFY(m);
        QVERIFY(programDriver::activate(m));
        const QPoint at = m->playSet_Button->mapToGlobal(m->playSet_Button->rect().center());
        programDriver::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        programDriver::xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(forms::existing<playSetForm>() && forms::existing<playSetForm>()->isVisible(), 20000);
        playSetForm *dialog = forms::existing<playSetForm>();
        QVERIFY2(programDriver::waitForActive(dialog), qPrintable(programDriver::activeReport(dialog)));
        QVERIFY(!m->isEnabled());

        QVERIFY(dialog->Play_RepeatPlay->isChecked());
        QVERIFY(!dialog->Play_Order->isChecked() && !dialog->Play_Random->isChecked());
        QVERIFY(dialog->desktopLrc_AutoOpen->isChecked());
        compareFont(dialog->desktop_Lrc_Preview, desktopFont, playSetForm::foreColor(dialog->desktop_Lrc_Preview));
        compareFont(dialog->other_Lrc_Preview, otherFont, playSetForm::foreColor(dialog->other_Lrc_Preview));
        QCOMPARE(dialog->desktop_Lrc_Charset, 0x86);
        QCOMPARE(dialog->other_Lrc_Charset, 0x80);
        QCOMPARE(playSetForm::backColor(dialog->other_Lrc_Preview), QColor(0, 0x40, 0));
        for (const QLineEdit *preview : {dialog->desktop_Lrc_Preview, dialog->other_Lrc_Preview})
            QCOMPARE(preview->text(), m->title->caption());
        // Dressed at its creation with the language's texts.
        QCOMPARE(dialog->qd->Caption(), QStringLiteral("确定"));

        // Its Cancel, clicked, gives the main window back.
        const QPoint cancel = dialog->qx->mapToGlobal(dialog->qx->rect().center());
        programDriver::xdotool({QStringLiteral("mousemove"), QString::number(cancel.x()), QString::number(cancel.y())});
        programDriver::xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(m->isEnabled(), stateWait);
        QCOMPARE(m_exitCode, -1);
    }
};

QTEST_MAIN(tst_settings_program)
#include "tst_settings_program.moc"
