// The whole program resuming a tagged MP3 with lyrics: the track-information,
// tag, lyrics-editor and video windows are not made for the start, and each
// shows the player's state when the user first opens it afterwards, as if it
// had been there all along (the tag and its button, the lyrics, the channel).
#include "app/startLoad_Form.h"
#include "core/publciParameter.h"
#include "lyrics/doLrcForm.h"
#include "lyrics/lrcForm.h"
#include "platform/app.h"
#include "platform/mci/mci.h"
#include "support/nowMusic.h"
#include "platform/message_box.h"
#include "playback/Main.h"
#include "playback/VideoScreen_Form.h"
#include "playback/another_PlayInfo_Form.h"
#include "playback/mediaMaker.h"
#include "playback/playInfo_Form.h"
#include "controls/dqButton.h"
#include "engine/player.h"
#include "playlist/playList_Form.h"
#include "support/stateWait.h"
#include "support/testFiles.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using nowMusic::mode;

// A 128-byte ID3v1.1 record.
QByteArray id3v1Record(const char *title, const char *artist, const char *album, const char *year,
                       const char *comment, unsigned char genre)
{
    const auto field = [](const char *text, int size) {
        QByteArray f(text);
        f.resize(size, '\0');
        return f;
    };
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + field(comment, 30)
           + char(genre);
}

} // namespace

class tst_firstOpen_program : public QObject
{
    Q_OBJECT

    QTemporaryDir media;
    QString song, clip;
    Main *m = nullptr;

    void click(QWidget *w)
    {
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

private slots:
    void initTestCase()
    {
        mci::setAudioOutput(QStringLiteral("null"));
        msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
        app::setExitOverride([](int) {});

        // The fixture song with a tag of our own in place of its record.
        QFile fixture(QStringLiteral(DQ_FIXTURES_DIR "/lyrics_song.mp3"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QByteArray bytes = fixture.readAll();
        if (bytes.right(128).startsWith("TAG"))
            bytes.chop(128);
        song = media.filePath(QStringLiteral("Harbor Song.mp3"));
        QVERIFY(writeFile(song, bytes + id3v1Record("Harbor Light", "Blue Pier", "Night Ferry", "2024", "kept", 12)));
        QVERIFY(writeFile(media.filePath(QStringLiteral("Harbor Song.lrc")),
                          "[ti:Harbor Light]\r\n[ar:Blue Pier]\r\n[00:00.50]first line\r\n[00:01.50]second line\r\n"
                          "[00:02.50]third line\r\n"));
        clip = media.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(QStringLiteral(DQ_FIXTURES_DIR "/clip.mp4"), clip));
        QVERIFY(writeFile(media.filePath(QStringLiteral("clip.lrc")), "[00:00.10]clip\r\n"));

        const QString listFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                   + QStringLiteral("/DQ SoftWare/青禾乐匣/List");
        QVERIFY(QDir().mkpath(listFolder));
        QVERIFY(writeFile(listFolder + QStringLiteral("/dqPlayList.m3u"),
                          song.toUtf8() + "\r\n" + clip.toUtf8() + "\r\n"));
        save_LastPlayFileName(song);
    }

    void resumedStartMakesNoneOfThem()
    {
        forms::get<startLoad_Form>();
        m = forms::get<Main>();
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), stateWait);
        QVERIFY(QTest::qWaitForWindowExposed(m, stateWait));
        QTRY_COMPARE_WITH_TIMEOUT(mode(), QStringLiteral("playing"), stateWait);
        QCOMPARE(nowPlay_File, song);
        // The start is over once the lyrics clock runs and the lyrics are in.
        lrcForm *lyrics = forms::get<lrcForm>();
        QTRY_VERIFY_WITH_TIMEOUT(lyrics->Timer1->isActive(), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(lyrics->isOK, stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(m->pauseButton->isVisible(), stateWait);
        // What the playing start would make, it makes in the beats that
        // draw the playing state: two more of each, the first whole.
        QSignalSpy mainBeat(m->Timer1, SIGNAL(timeout())), marqueeBeat(m->Timer2, SIGNAL(timeout())),
            lyricsBeat(lyrics->Timer1, SIGNAL(timeout()));
        const bool lyricsBeats = !lyrics->Timer1->isLeftOut();
        QTRY_VERIFY_WITH_TIMEOUT(mainBeat.size() >= 2 && marqueeBeat.size() >= 2 && (!lyricsBeats || lyricsBeat.size() >= 2),
                                 stateWait);

        QVERIFY(!forms::isLoaded<playInfo_Form>());
        QVERIFY(!forms::isLoaded<another_PlayInfo_Form>());
        QVERIFY(!forms::isLoaded<doLrcForm>());
        QVERIFY(!forms::isLoaded<VideoScreen_Form>());
    }

    void trackInformationOffersTheTag()
    {
        click(m->playInfo);
        auto *info = forms::existing<playInfo_Form>();
        QVERIFY(info);
        QTRY_VERIFY_WITH_TIMEOUT(info->isVisible(), stateWait);
        QVERIFY(info->anotherInfo_Button->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(info->lrc_Ti_Str->text(), QStringLiteral("Harbor Light"), stateWait);

        click(info->anotherInfo_Button);
        auto *tags = forms::existing<another_PlayInfo_Form>();
        QVERIFY(tags);
        QTRY_VERIFY_WITH_TIMEOUT(tags->isVisible(), stateWait);
        QCOMPARE(tags->playInfo_TitleText->text(), QStringLiteral("Harbor Light"));
        QCOMPARE(tags->playInfo_ArtistText->text(), QStringLiteral("Blue Pier"));
        QCOMPARE(tags->playInfo_AlbumText->text(), QStringLiteral("Night Ferry"));
        QCOMPARE(tags->playInfo_YearText->text(), QStringLiteral("2024"));
        QCOMPARE(tags->playInfo_CommentText->text(), QStringLiteral("kept"));
        QVERIFY(!tags->playInfo_GenreText->text().isEmpty());
        click(tags->close);
        QTRY_VERIFY_WITH_TIMEOUT(!tags->isVisible(), stateWait);
        click(info->close);
        QTRY_VERIFY_WITH_TIMEOUT(!info->isVisible(), stateWait);
    }

    void lyricsEditorHoldsTheTracksLyrics()
    {
        click(m->do_Lrc);
        auto *editor = forms::existing<doLrcForm>();
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isVisible(), stateWait);
        QVERIFY(editor->lrcList->isEnabled());
        QVERIFY(!editor->no_Lrc_Clew->isVisible());
        QCOMPARE(editor->lrc_Ti_Str->text(), QStringLiteral("Harbor Light"));
        QCOMPARE(editor->lrc_Ar_Str->text(), QStringLiteral("Blue Pier"));
        QCOMPARE(editor->lrcList->count(), 3);
        QVERIFY2(editor->lrcList->item(0)->text().contains(QStringLiteral("first line")),
                 qPrintable(editor->lrcList->item(0)->text()));
        QCOMPARE(editor->rowsTrack(), song);
        click(editor->close);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isVisible(), stateWait);
    }

    // The channel chosen while no video window exists is the one the video
    // window's bar shows when a video plays in a fresh one (a click on the
    // volume bar makes no video window); a track without
    // a tag takes the tag button away from the track-information window.
    void videoWindowShowsTheChosenChannel()
    {
        click(m->AudioSource_H);
        QVERIFY(m->AudioSource_L->isVisible());
        QVERIFY(!forms::isLoaded<VideoScreen_Form>());
        // A click on the main window's volume bar builds no hidden window.
        QTest::mouseRelease(m->Volume_Set_BG, Qt::LeftButton, {}, QPoint(m->Volume_Set_BG->width() / 2, 4));
        QVERIFY(!forms::isLoaded<VideoScreen_Form>());

        videoInterface_Value = 1;
        isAutoPlay_Value = 1;
        click(m->nextButton);
        QTRY_COMPARE_WITH_TIMEOUT(nowPlay_File, clip, stateWait);
        QPointer<VideoScreen_Form> video = forms::existing<VideoScreen_Form>();
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(forms::get<lrcForm>()->Timer1->isActive(), stateWait);
        QTRY_VERIFY_WITH_TIMEOUT(video->AudioSource_L->isVisibleTo(video), stateWait);
        QVERIFY(!video->AudioSource_H->isVisibleTo(video));
        QVERIFY(!video->AudioSource_R->isVisibleTo(video));
        QVERIFY(!forms::get<playInfo_Form>()->anotherInfo_Button->isVisibleTo(forms::get<playInfo_Form>()));
    }
};

QTEST_MAIN(tst_firstOpen_program)
#include "tst_firstOpen_program.moc"
