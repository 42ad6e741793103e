/*
 * Tests the settings store against a registry file kept in a temporary folder. It covers play
 * settings, lyric-font sets, the last-played file, identity values, language texts and ini keys.
 * init runs before each test: it wipes the work folder, points the registry there and resets the
 * shared globals, the setControl links and shadow, and the language pass, so no test sees
 * another's values. Data-driven tests feed raw stored text to the getters to pin down how it is
 * parsed. The `stored` helper reads the raw bytes back, so tests check exactly what was written
 * and not only what a getter makes of it.
 */
#include "app/engineLinks.h"
#include "app/windowList.h"
#include "appearance/Language_Set.h"
#include "core/Form.h"
#include "core/folderSet.h"
#include "core/publciParameter.h"
#include "core/setControl.h"
#include "fullDisk.h"
#include "lyrics/lrcForm.h"
#include "core/onlineSettings.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "support/testFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Key paths the code under test writes to; the tests read them back raw through `stored`.
const QString playSet = QStringLiteral("SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet");
const QString parameters = QStringLiteral("SOFTWARE\\DQ SoftWare\\dqPlayer\\playParameters");
const QString version = QStringLiteral("SOFTWARE\\DQ SoftWare\\dqPlayer\\Vesion");

// Returns the raw bytes of one value and ignores getString's status, so a test compares the exact
// text written rather than a parsed value.
QByteArray stored(const QString &key, const QString &name)
{
    QByteArray bytes;
    registry::getString(key, name, bytes);
    return bytes;
}

} // namespace

class tst_setControl : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Profile names for which the code asked for the default preview font, recorded through the
    // applyDefaultPreviewFont link that init installs.
    QStringList defaultPreviews;

private slots:
    // The order matters: links() is cleared before the recording hook is installed, since clearing
    // it afterwards would drop the hook.
    void init()
    {
        engineLinks::install();
        // Removing and recreating the folder means a registry file or folder made by one test
        // never reaches the next.
        QDir(dir.filePath("work")).removeRecursively();
        QDir().mkpath(dir.filePath("work"));
        registry::setFilePath(dir.filePath("work/dqPlayer.reg"));
        setControl::links() = {};
        setControl::shadow() = {};
        // Restores the real language pass, which failingLanguagePass replaces with one that
        // throws.
        setControl::languagePass() = language_Set_All;
        defaultPreviews.clear();
        setControl::links().applyDefaultPreviewFont = [this](const QString &p) { defaultPreviews << p; };
        lrcFont_Record = {};
        autoUpdate_Value = isAutoPlay_Value = playMode_Value = videoInterface_Value = language_Value = 0;
        now_Language = 0;
        publciParameter::resetSharedTexts();
    }

    // Each row is stored as the PlayMode text and read with get_PlayMode. A leading number is
    // taken and leading blanks are skipped. Halves round to even, so 1.5 and 2.5 both give 2.
    // Letters, empty text and values beyond 16 bits give 0, so 99999 gives 0 while 32767 is kept.
    // The old form with a trailing NUL still reads 2.
    void numberReader_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("digit then letters") << QByteArray("2abc") << 2;
        QTest::newRow("empty") << QByteArray("") << 0;
        QTest::newRow("leading blank") << QByteArray(" 3") << 3;
        QTest::newRow("1.5 to even") << QByteArray("1.5") << 2;
        QTest::newRow("2.5 to even") << QByteArray("2.5") << 2;
        QTest::newRow("letters") << QByteArray("x") << 0;
        QTest::newRow("too big for 16 bits") << QByteArray("99999") << 0;
        QTest::newRow("16-bit edge") << QByteArray("32767") << 32767;
        QTest::newRow("negative") << QByteArray("-1") << -1;
        QTest::newRow("play mode 5 stays") << QByteArray("5") << 5;
        QTest::newRow("old two-byte form") << QByteArray("2\0", 2) << 2;
    }
    void numberReader()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        // A status of 0 confirms the row really reached the store before the getter reads it.
        QCOMPARE(registry::setString(playSet, "PlayMode", text), 0L);
        QCOMPARE(get_PlayMode(), expected);
    }

    // With a blank store every getter gives its default, and get_LrcSaveFolder falls back to the
    // in-memory lrcSave_Folder. Each failed font load asks once for its profile's default preview
    // font and leaves lrcFont_Record as it was.
    void freshMachineGivesDefaults()
    {
        QCOMPARE(get_AutoUpdate(), 0);
        QCOMPARE(get_isAutoPlay(), 0);
        QCOMPARE(get_PlayMode(), 0);
        QCOMPARE(get_VideoInterface(), 0);
        QVERIFY(!get_AutoShowWelcome());
        QCOMPARE(get_LastPlayFileName(), QString());
        lrcSave_Folder = "/current/lyrics";
        QCOMPARE(get_LrcSaveFolder(), QStringLiteral("/current/lyrics"));
        lrcFont_Record.Name = "kept";
        QVERIFY(!load_Lrc_Font_Set("Desktop"));
        QVERIFY(!load_Lrc_Font_Set("Other"));
        QCOMPARE(defaultPreviews, QStringList({"Desktop", "Other"}));
        QCOMPARE(lrcFont_Record.Name, QStringLiteral("kept")); // the record is not reset
        // Wrong type reads as missing.
        registry::setDword(playSet, "AutoUpadate", 1);
        // The DWORD written above must still read as the default 0.
        QCOMPARE(get_AutoUpdate(), 0);
    }

    // save_Play_Set writes the in-memory values and the three path boxes, then creates folders.
    // The base holds Chinese characters and a space, so paths must survive storage as UTF-8.
    void playSetRoundTrip()
    {
        const QString base = dir.filePath(QStringLiteral("work/音乐 文件夹"));
        autoUpdate_Value = 1;
        isAutoPlay_Value = 1;
        playMode_Value = 5;
        language_Value = 3;
        videoInterface_Value = 12345;
        setControl::shadow().pathBox[0] = base + "/歌词/";
        setControl::shadow().pathBox[1] = base + "/List";
        setControl::shadow().pathBox[2] = base + "/Cache";
        // The folder the save creates is lrcSave_Folder, not pathBox[0], as the final check shows.
        lrcSave_Folder = base + "/created";
        QVERIFY(save_Play_Set());
        QCOMPARE(get_AutoUpdate(), 1);
        QCOMPARE(get_isAutoPlay(), 1);
        QCOMPARE(get_PlayMode(), 5);
        QCOMPARE(get_VideoInterface(), 12345);
        QCOMPARE(stored(playSet, "VideoInterface"), QByteArray("12345")); // the whole number is kept
        QCOMPARE(stored(playSet, "Language"), QByteArray("3"));
        QCOMPARE(get_LrcSaveFolder(), base + "/歌词/"); // stored as typed
        QCOMPARE(stored(playSet, "PlayListSaveFolder"), (base + "/List").toUtf8());
        QVERIFY(QFileInfo(base + "/created").isDir()); // the folders were created
    }

    // Placing the registry file inside an ordinary file makes every write fail. save_Play_Set then
    // returns false and creates no folders, so folders are made only after the write succeeds. The
    // font save fails the same way.
    void failedWriteIsReported()
    {
        QFile blocker(dir.filePath("work/blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        registry::setFilePath(dir.filePath("work/blocker/dqPlayer.reg"));
        lrcSave_Folder = dir.filePath("work/never");
        QVERIFY(!save_Play_Set());
        QVERIFY(!QFileInfo::exists(lrcSave_Folder)); // no folders after a failed save
        QVERIFY(!save_Lrc_Font_Set("Desktop"));
    }

    // The last-played file is saved at every track: on a full disk the user
    // is told once, and again only after a save went through in between.
    void lastPlayedOnAFullDiskIsToldOnce_data() { fullDisk::addRows(); }
    // Rows from fullDisk::addRows pick how the full disk is made, and the test is skipped when
    // that disk cannot be prepared. The answerer records each message box and answers Ok. Trace:
    // first.mp3 saves, fill(0) leaves no room, then second.mp3 and third.mp3 both fail but raise
    // only one box, and the stored name stays first.mp3.
    void lastPlayedOnAFullDiskIsToldOnce()
    {
        QFETCH(bool, tmpfs);
        fullDisk::Disk disk(dir.filePath(tmpfs ? "work/fullmount" : "work/fullseam"), tmpfs);
        DQ_SKIP_UNLESS_READY(disk);
        QStringList boxes;
        msgbox::setAnswerer([&boxes](const msgbox::Request &r) {
            boxes << r.text;
            return int(msgbox::Ok);
        });
        registry::setFilePath(disk.path() + "/dqPlayer.reg");
        save_LastPlayFileName(QStringLiteral("/音乐/first.mp3"));
        QVERIFY(disk.fill(0));
        for (const char *name : {"/音乐/second.mp3", "/音乐/third.mp3"})
            save_LastPlayFileName(QString::fromUtf8(name));
        QCOMPARE(boxes, QStringList{QStringLiteral("设置未能保存：无法写入设置文件。")});
        QCOMPARE(get_LastPlayFileName(), QStringLiteral("/音乐/first.mp3"));

        // Room again, then full again: told again.
        safe_file::injectWriteFailure(0, -1);
        // Removing the filler gives room, so fourth.mp3 saves and re-arms the warning. Filling the
        // disk again makes fifth.mp3 fail and raise a second box.
        QFile::remove(disk.path() + "/filler");
        save_LastPlayFileName(QStringLiteral("/音乐/fourth.mp3"));
        QCOMPARE(get_LastPlayFileName(), QStringLiteral("/音乐/fourth.mp3"));
        QVERIFY(disk.fill(0));
        save_LastPlayFileName(QStringLiteral("/音乐/fifth.mp3"));
        QCOMPARE(boxes.size(), 2);
        msgbox::clearAnswerer();
        // Points the store back at the work folder so the rest of the test does not write to the
        // full disk.
        registry::setFilePath(dir.filePath("work/dqPlayer.reg"));
    }

    void fontRoundTrip()
    {
        lrcFont_Type &r = lrcFont_Record;
        // Every flag, number and colour gets a distinct value, so the load below can show that
        // each one came back.
        r = {true, 134, false, QStringLiteral("微软雅黑"), 36, true, false, 700, 0x0000FF, 0xC0FFEE};
        setControl::shadow().autoOpenBox = 1;
        QVERIFY(save_Lrc_Font_Set("Desktop"));
        setControl::shadow().autoOpenBox = 0;
        r.Name = "Other font";
        QVERIFY(save_Lrc_Font_Set("Other")); // rewrites the one auto-open value
        // The stored name carries the Desktop prefix even though Other was saved last: both
        // profiles share this one value.
        QCOMPARE(stored(playSet, "Desktop_Lrc_AutoOpen"), QByteArray("0"));

        bool autoVisible = true;
        // The link receives the loaded auto-open flag. Starting it at true shows that the load set
        // it to the stored 0.
        setControl::links().setAutoVisibleLrc = [&](bool on) { autoVisible = on; };
        r = {};
        QVERIFY(load_Lrc_Font_Set("Desktop"));
        QCOMPARE(r.Name, QStringLiteral("微软雅黑"));
        QVERIFY(r.Bold && !r.Italic && r.Strikethrough && !r.Underline);
        QCOMPARE(r.Charset, 134);
        QCOMPARE(r.Size, 36);
        QCOMPARE(r.Weight, 700);
        QCOMPARE(r.ForeColor, 0x0000FFu);
        QCOMPARE(r.BackColor, 0xC0FFEEu);
        QVERIFY(!autoVisible);
        // A successful load asks for no default preview font.
        QVERIFY(defaultPreviews.isEmpty());

        // "2" (greyed box) changes nothing; a flag stored as text reads False.
        registry::setString(playSet, "Desktop_Lrc_AutoOpen", "2");
        registry::setString(playSet, "Desktop_Lrc_Bold", "1");
        autoVisible = true;
        QVERIFY(load_Lrc_Font_Set("Desktop"));
        QVERIFY(autoVisible);
        QVERIFY(!r.Bold);

        // A missing number stops the load: what was read stays, the default
        // preview font is applied.
        registry::setString(playSet, "Desktop_Lrc_AutoOpen", "1");
        // Other's Size stored as text cannot be read as a number, so the load stops there. The
        // Name read before it survives, Size keeps the 0 from the reset, and the default preview
        // font is asked for Other alone.
        registry::setString(playSet, "Other_Lrc_Size", "36");
        r = {};
        QVERIFY(!load_Lrc_Font_Set("Other"));
        QVERIFY(autoVisible);
        QCOMPARE(r.Name, QStringLiteral("Other font"));
        QCOMPARE(r.Size, 0);
        QCOMPARE(defaultPreviews, QStringList{"Other"});
    }

    // With the links reset by init, the loaded auto-open flag still reaches the lyrics form's
    // isAuto_Visible_Lrc.
    void autoOpenReachesTheLyricsWindow()
    {
        setControl::shadow().autoOpenBox = 1;
        QVERIFY(save_Lrc_Font_Set("Desktop"));
        forms::get<lrcForm>()->isAuto_Visible_Lrc = false;
        QVERIFY(load_Lrc_Font_Set("Desktop"));
        QVERIFY(forms::get<lrcForm>()->isAuto_Visible_Lrc);
    }

    // save_AutoShowWelcome stores only "1" or "0": "1", "2" and "True" become 1, while "0" and
    // junk become 0. The getter reads that stored value back.
    void autoShowWelcome_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("greyed") << "2" << true;
        QTest::newRow("True") << "True" << true;
        QTest::newRow("junk") << "abc" << false;
    }
    void autoShowWelcome()
    {
        QFETCH(QString, value);
        QFETCH(bool, expected);
        save_AutoShowWelcome(value);
        QCOMPARE(get_AutoShowWelcome(), expected);
        QCOMPARE(stored(playSet, "AutoShowWelcome"), QByteArray(expected ? "1" : "0"));
    }

    // del_Play_Set removes the play settings, so PlayMode falls back to 0, but the last-played
    // file and the version key stay. A second delete on the removed set returns false.
    void deleteRestoresDefaultsButKeepsLastFile()
    {
        playMode_Value = 2;
        QVERIFY(save_Play_Set());
        save_LastPlayFileName(QStringLiteral("/音乐/a b.mp3"));
        write_Version_Set(QStringLiteral("1.0.0"));
        QVERIFY(del_Play_Set());
        QCOMPARE(get_PlayMode(), 0);
        QCOMPARE(get_LastPlayFileName(), QStringLiteral("/音乐/a b.mp3"));
        QCOMPARE(stored(version, "DisplayName"), QStringLiteral("青禾乐匣").toUtf8());
        QVERIFY(!del_Play_Set());
    }

    // Publisher is taken from the identity section of the online ini file. URLInfoAbout has no
    // built-in fallback, so it stays empty. The playSet and parameters keys exist afterwards.
    void identityValuesAndKeys()
    {
        QVERIFY(profile::writeString("identity", "publisher", QStringLiteral("青禾软件"), online_Ini_File()));
        write_Version_Set(QStringLiteral("1.1.11"));
        QCOMPARE(stored(version, "DisplayVersion"), QByteArray("1.1.11"));
        QCOMPARE(stored(version, "Publisher"), QStringLiteral("青禾软件").toUtf8());
        QCOMPARE(stored(version, "URLInfoAbout"), QByteArray()); // no built-in value
        QVERIFY(registry::keyExists(playSet));
        QVERIFY(registry::keyExists(parameters));
    }

    // load_Language_Set reads the code, keeps it in now_Language and sets the shared texts for
    // codes 0 to 3; code 2 gives the French texts.
    void languageFromStore()
    {
        registry::setString(playSet, "Language", "2");
        load_Language_Set();
        QCOMPARE(now_Language, 2);
        QVERIFY(update_Ask.startsWith(QStringLiteral("Procédure de mise à：")));
        QCOMPARE(error_Title, QStringLiteral("Erreur"));
        QCOMPARE(selectFolder_Title, QStringLiteral("S'il vous plaît sélectionnez un dossier"));

        // A code outside 0-3 sets no text: the last language's texts stay.
        registry::setString(playSet, "Language", "7");
        load_Language_Set();
        QCOMPARE(now_Language, 7);
        QCOMPARE(error_Title, QStringLiteral("Erreur"));

        // Unreadable: the in-memory language value. With the desktop lyrics
        // hidden, the current line becomes the new no-lyrics text.
        lrcForm *lrc = forms::get<lrcForm>();
        // There are three cases for lrc_Str. A hidden strip without lyrics takes lrc_LrcShow. A
        // visible strip keeps the line. A hidden strip with isOK set keeps the line too.
        lrc->lrc_Text->setVisible(false);
        lrc->lrc_Str = "line";
        // 99999 is beyond 16 bits and reads as unreadable, so language_Value, here 1, is used and
        // the English texts are set.
        registry::setString(playSet, "Language", "99999");
        language_Value = 1;
        load_Language_Set();
        QCOMPARE(now_Language, 1);
        QCOMPARE(lrc->lrc_Str, lrc->lrc_LrcShow);
        QVERIFY(lrc->lrc_Str != QStringLiteral("line"));
        QCOMPARE(error_Title, QStringLiteral("Error"));
        QCOMPARE(alterName_Prompt, QStringLiteral("Please enter a new name【File name will be changed accordingly】"));
        lrc->lrc_Text->setVisible(true);
        lrc->lrc_Str = "line";
        load_Language_Set();
        QCOMPARE(lrc->lrc_Str, QStringLiteral("line"));
        // Lyrics loaded with the desktop strip off: the label is hidden, but
        // the line is a lyric, not the no-lyrics message.
        lrc->lrc_Text->setVisible(false);
        lrc->isOK = true;
        load_Language_Set();
        QCOMPARE(lrc->lrc_Str, QStringLiteral("line"));
        lrc->isOK = false;
    }

    // -1 is kept in now_Language, but it lies outside 0 to 3, so the built-in Chinese texts
    // restored by init stay. media_Filter keeps its NUL separators.
    void invalidCodeAtStartKeepsChinese()
    {
        registry::setString(playSet, "Language", "-1");
        load_Language_Set();
        QCOMPARE(now_Language, -1);
        QCOMPARE(already_Running, QStringLiteral("青禾乐匣已经运行了一个，请先关闭前者！"));
        QVERIFY(media_Filter.contains(QChar(0)));
    }

    // The replacement pass records each code it runs for and throws while failures stays above 0.
    // load_Language_Set tries the stored code 1, then language_Value 2. When both throw it falls
    // back to Chinese and lets no exception out. With one failure, the second try with 2 succeeds
    // and gives French.
    void failingLanguagePass()
    {
        QList<int> codes;
        int failures = 2;
        setControl::languagePass() = [&] {
            codes << now_Language;
            language_Set_Public();
            if (failures-- > 0)
                throw std::runtime_error("window gone");
        };
        registry::setString(playSet, "Language", "1");
        language_Value = 2;
        load_Language_Set(); // fails twice: nothing escapes, Chinese texts
        QCOMPARE(codes, QList<int>({1, 2}));
        QCOMPARE(error_Title, QStringLiteral("错误"));
        failures = 1;
        codes.clear();
        load_Language_Set(); // fails once: the dialog's language
        QCOMPARE(codes, QList<int>({1, 2}));
        QCOMPARE(error_Title, QStringLiteral("Erreur"));
    }

    // Both tables hold 41 rows. For every id the built-in text equals code 0, and codes 1 to 3 are
    // non-empty.
    void textTableIsComplete()
    {
        int n = 0;
        const publciParameter::SharedText *texts = publciParameter::sharedTexts(&n);
        QCOMPARE(n, 41);
        QCOMPARE(Language_Set::sharedTextRows(), 41);
        // A letter lost to "?" between two letters is the old code-page damage.
        const QRegularExpression lostLetter(QStringLiteral("\\p{L}\\?\\p{L}"));
        for (int i = 0; i < n; ++i) {
            const QString id = QLatin1String(texts[i].id);
            QCOMPARE(Language_Set::builtInText(id), texts[i].builtIn);
            QCOMPARE(Language_Set::sharedText(id, 0), texts[i].builtIn);
            for (int code = 1; code < 4; ++code) {
                const QString text = Language_Set::sharedText(id, code);
                QVERIFY2(!text.isEmpty(), qPrintable(id));
                QVERIFY2(!text.contains(lostLetter), qPrintable(id + u' ' + text));
            }
        }
        // The media filter is three NUL-separated pairs in every language.
        for (int code = 0; code < 4; ++code)
            QCOMPARE(Language_Set::sharedText("media_Filter", code).count(QChar(0)), 5);
        // Spot checks that translations keep their exact punctuation and their CRLF breaks.
        QCOMPARE(Language_Set::sharedText("info_Format", 2), QStringLiteral("Format:"));
        QVERIFY(Language_Set::sharedText("update_Ask", 1).contains(QStringLiteral("\r\n\r\n   You start")));
    }

    // read_INI_Key returns the value when it is present. Otherwise it returns the default and
    // writes it back: an empty or "" value is replaced in place, a missing key is appended to its
    // section, and a missing section is added after a blank line under the name as asked,
    // lower-case "up". A missing file is created. Section lookup ignores case, since "Up" matches
    // "up".
    void readIniKey_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::newRow("present") << QByteArray("[Up]\r\nUrl=http://h\r\n") << "http://h" << QByteArray("[Up]\r\nUrl=http://h\r\n");
        QTest::newRow("missing key") << QByteArray("[Up]\r\nA=1\r\n") << "dflt" << QByteArray("[Up]\r\nA=1\r\nUrl=dflt\r\n");
        QTest::newRow("empty value") << QByteArray("[Up]\r\nUrl=\r\nB=2\r\n") << "dflt" << QByteArray("[Up]\r\nUrl=dflt\r\nB=2\r\n");
        QTest::newRow("quotes only") << QByteArray("[Up]\r\nUrl=\"\"\r\n") << "dflt" << QByteArray("[Up]\r\nUrl=dflt\r\n");
        QTest::newRow("missing section") << QByteArray("[x]\r\n") << "dflt" << QByteArray("[x]\r\n\r\n[up]\r\nUrl=dflt\r\n");
        QTest::newRow("missing file") << QByteArray() << "dflt" << QByteArray("[up]\r\nUrl=dflt\r\n");
    }
    void readIniKey()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QFETCH(QByteArray, fileAfter);
        const QString file = dir.filePath("work/dqPlayer.ini");
        // A row with empty content writes no file, so the missing-file case really starts without
        // one, the folder having been wiped by init.
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QCOMPARE(read_INI_Key(file, "up", "Url", "dflt"), expected);
        // The file's bytes after the call show exactly what was written back.
        QCOMPARE(readAll(file), fileAfter);
    }
};

QTEST_MAIN(tst_setControl)
#include "tst_setControl.moc"
