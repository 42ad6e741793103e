// The per-track lyrics lookup on real folders and against the fixture HTTP
// server: lyrics folder, media folder (any letter case, copied), then the
// web by tag words and file title, with what is saved and loaded.
#include "app/engineLinks.h"
#include "core/folderSet.h"
#include "core/publciParameter.h"
#include "core/saveFailure.h"
#include "lyrics/lrcForm.h"
#include "online/fixture_server.h"
#include "platform/message_box.h"
#include "engine/player.h"
#include "engine/playerInfo.h"
#include "engine/trackSideEffects.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using Switches = QList<QPair<QString, QString>>;

class tst_lrclookup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void lyricsFolderFirst();
    void mediaFolderCopied();
    void pathWithoutFolderDoesNothing();
    void webByTagWords();
    void searchOrder();
    void untaggedFileIgnoresPreviousTag();
    void downloadWithoutStampDiscarded();
    void lyricsSavedMeanwhileSurvive_data();
    void lyricsSavedMeanwhileSurvive();
    void nameTooLongFetchesNothing_data();
    void nameTooLongFetchesNothing();
    void unwritableLyricsFolderSkipsWeb();
    void webWaitsForTheCaller();
    void drippingSiteEndsByTheDeadline();
    void closedTrackDropsItsLookup();
    void fileInfo();

private:
    QString media(const QString &name, const QByteArray &tag = QByteArray());
    void lookUp(const QString &path);
    QStringList searches();
    QTemporaryDir m_dir;
    QString m_music;
    FixtureServer m_server;
    lrcForm *m_desktop = nullptr;
};

namespace {

QByteArray id3(const QByteArray &title, const QByteArray &artist)
{
    QByteArray r = "TAG" + title.leftJustified(30, '\0') + artist.leftJustified(30, '\0');
    r += QByteArray(30 + 4 + 30, '\0');
    r += char(255);
    return r;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

QString tst_lrclookup::media(const QString &name, const QByteArray &tag)
{
    const QString path = QDir(m_music).filePath(name);
    writeFile(path, QByteArray(1000, '\x11') + tag);
    read_Mp3_Tag(path);
    nowPlay_File = path;
    return path;
}

// The web part runs from the event loop after load_Lrc returns.
void tst_lrclookup::lookUp(const QString &path)
{
    load_Lrc(path);
    QTRY_VERIFY_WITH_TIMEOUT(!lrc_Web_Lookup_Busy(), 30000);
}

QStringList tst_lrclookup::searches()
{
    QStringList words;
    for (const QString &p : m_server.requested(u"/m?"_s)) {
        QString w = p.section(u"word="_s, 1).section(u'&', 0, 0);
        // The search service's address adds a blank after the words.
        if (w.endsWith(u"%20"_s))
            w.chop(3);
        // The crawl fetches a word's pages one after another: count the word once.
        if (words.isEmpty() || words.last() != w)
            words << w;
    }
    return words;
}

void tst_lrclookup::initTestCase()
{
    engineLinks::install();
    msgbox::setAnswerer([](const msgbox::Request &) { return int(msgbox::Ok); });
    QVERIFY2(m_server.start(), qPrintable(m_server.error()));
    m_server.writeOnlineIni();
    m_music = m_dir.filePath(u"Music"_s);
    QDir().mkpath(m_music);
    load_Genre_List();
    m_desktop = forms::get<lrcForm>();
}

void tst_lrclookup::init()
{
    lrcSave_Folder = m_dir.filePath(u"Lyrics"_s);
    QDir(lrcSave_Folder).removeRecursively();
    QDir().mkpath(lrcSave_Folder);
    m_server.reset();
}

void tst_lrclookup::lyricsFolderFirst()
{
    writeFile(QDir(lrcSave_Folder).filePath(u"song.LRC"_s), "[00:01.00]from lyrics folder\r\n");
    writeFile(QDir(m_music).filePath(u"Song.lrc"_s), "[00:01.00]beside the file\r\n");
    const QString path = media(u"Song.mp3"_s);
    lookUp(path);
    QVERIFY(m_desktop->isOK);
    QCOMPARE(m_desktop->lrc_Path, QDir(lrcSave_Folder).filePath(u"song.LRC"_s));
    QVERIFY(lrcInfo_Frame_Enabled());
    QVERIFY(searches().isEmpty());
}

void tst_lrclookup::mediaFolderCopied()
{
    writeFile(QDir(m_music).filePath(u"SONG2.LRC"_s), "[ti:x]\r\n\r\n[00:01.00]beside\r\n");
    const QString path = media(u"Song2.mp3"_s);
    lookUp(path);
    QCOMPARE(m_desktop->lrc_Path, QDir(m_music).filePath(u"SONG2.LRC"_s));
    QCOMPARE(QDir(lrcSave_Folder).entryList(QDir::Files), QStringList{u"Song2.Lrc"_s});
    QFile copy(QDir(lrcSave_Folder).filePath(u"Song2.Lrc"_s));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), "[ti:x]\r\n[00:01.00]beside\r\n"_ba);
    // The next lookup stops at the copy.
    lookUp(path);
    QCOMPARE(m_desktop->lrc_Path, copy.fileName());
    QVERIFY(searches().isEmpty());
}

void tst_lrclookup::pathWithoutFolderDoesNothing()
{
    m_desktop->lrc_Str = u"unchanged"_s;
    lookUp(u"song.mp3"_s);
    QCOMPARE(m_desktop->lrc_Str, u"unchanged"_s);
    QVERIFY(searches().isEmpty());
}

void tst_lrclookup::webByTagWords()
{
    // The fixture's search for 晴天 links lyric site 1 first.
    const QString path = media(u"track01.mp3"_s, id3("\xC7\xE7\xCC\xEC", ""));
    lookUp(path);
    QVERIFY(m_desktop->isOK);
    const QString saved = QDir(lrcSave_Folder).filePath(u"track01.LRC"_s);
    QCOMPARE(m_desktop->lrc_Path, saved);
    QCOMPARE(m_desktop->lrc_Ti, u"歌曲101"_s);
    QCOMPARE(m_server.requested(u"/asp/lrc.asp"_s).first(), u"/asp/lrc.asp?id=101"_s);
    QVERIFY(QFile::exists(saved));
}

void tst_lrclookup::searchOrder()
{
    // Title and artist, then the title alone, then the file title.
    lookUp(media(u"zz.mp3"_s, id3("nolinks", "Band")));
    QCOMPARE(searches(), (QStringList{u"nolinks%20Band"_s, u"nolinks"_s, u"zz"_s}));
    QVERIFY(!m_desktop->isOK);
}

void tst_lrclookup::untaggedFileIgnoresPreviousTag()
{
    media(u"tagged.mp3"_s, id3("\xC7\xE7\xCC\xEC", "Artist"));
    // "nolinks" finds a result page without a single lyric link.
    const QString path = media(u"nolinks.mp3"_s);
    lookUp(path);
    QCOMPARE(searches(), QStringList{u"nolinks"_s});
    QVERIFY(!m_desktop->isOK);
    QCOMPARE(m_desktop->lrc_Str, m_desktop->lrc_LrcShow);
    QVERIFY(!lrcInfo_Frame_Enabled());
    QVERIFY(QDir(lrcSave_Folder).entryList(QDir::Files).isEmpty());
}

void tst_lrclookup::downloadWithoutStampDiscarded()
{
    m_server.set(u"/asp/lrc.asp?id=101"_s, {{u"body"_s, u"<html>not lyrics</html>"_s}});
    const QString path = media(u"qt.mp3"_s);
    lookUp(path);
    QVERIFY(!m_server.requested(u"/asp/lrc.asp?id=101"_s).isEmpty());
    QVERIFY(!m_desktop->isOK);
    QVERIFY(QDir(lrcSave_Folder).entryList(QDir::Files).isEmpty());
}

void tst_lrclookup::lyricsSavedMeanwhileSurvive_data()
{
    QTest::addColumn<bool>("lyrics");
    QTest::newRow("the site sends an error page") << false;
    QTest::newRow("the site sends lyrics") << true;
}

// Lyrics the user saves while the lookup downloads (the editor's Save) stay,
// whatever the site sends, and they are what the track shows.
void tst_lrclookup::lyricsSavedMeanwhileSurvive()
{
    QFETCH(bool, lyrics);
    const QString link = u"/asp/lrc.asp?id=101"_s;
    Switches sw{{u"drip"_s, u"200"_s}, {u"chunk"_s, u"4"_s}};
    if (!lyrics)
        sw.append({u"body"_s, u"<html>not lyrics</html>"_s});
    m_server.set(link, sw);
    const QString target = QDir(lrcSave_Folder).filePath(u"qt.LRC"_s);
    const QByteArray mine("[00:01.00]mine\r\n");
    bool saved = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (saved || m_server.requestedNow(link).isEmpty())
            return;
        saved = true;
        writeFile(target, mine);
    });
    poll.start();
    lookUp(media(u"qt.mp3"_s));
    poll.stop();
    QVERIFY(saved);
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), mine);
    QCOMPARE(QDir(lrcSave_Folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"qt.LRC"_s});
    QVERIFY(m_desktop->isOK);
    QCOMPARE(m_desktop->lrc_Path, target);
}

void tst_lrclookup::nameTooLongFetchesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fits");
    // The lyrics are the title with ".LRC": a two-letter extension leaves a
    // byte less than the title needs.
    QTest::newRow("255 bytes with .au") << QString(252, u'a') + u".au"_s << false;
    QTest::newRow("255 bytes with .rm") << QString(252, u'b') + u".rm"_s << false;
    QTest::newRow("87 characters, 255 bytes") << QString(84, u'歌') + u".au"_s << false;
    QTest::newRow("255 bytes with .mp3") << QString(251, u'c') + u".mp3"_s << true;
    QTest::newRow("254 bytes with .au") << QString(251, u'd') + u".au"_s << true;
}

// Lyrics that could not be stored under the track's name are not looked for
// on the web, at no play; the line says why.
void tst_lrclookup::nameTooLongFetchesNothing()
{
    QFETCH(QString, name);
    QFETCH(bool, fits);
    const QString path = media(name, id3("Song", "Band"));
    QVERIFY(QFile::exists(path));
    lookUp(path);
    lookUp(path);
    if (fits) {
        QVERIFY(!searches().isEmpty());
        return;
    }
    QCOMPARE(m_server.requested(), QStringList());
    QVERIFY(!m_desktop->isOK);
    QVERIFY(!lrcInfo_Frame_Enabled());
    QCOMPARE(m_desktop->lrc_Str, saveFailure::nameTooLongText());
    QVERIFY(QDir(lrcSave_Folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void tst_lrclookup::unwritableLyricsFolderSkipsWeb()
{
    // A folder below a plain file cannot be written, even by root.
    const QString file = m_dir.filePath(u"plain"_s);
    writeFile(file, "x");
    lrcSave_Folder = file + u"/Lyrics"_s;
    const QString path = media(u"qt.mp3"_s, id3("Song", "Band"));
    lookUp(path);
    QVERIFY(searches().isEmpty());
    QVERIFY(!m_desktop->isOK);
    QCOMPARE(m_desktop->lrc_Str, m_desktop->lrc_LrcShow);
}

void tst_lrclookup::webWaitsForTheCaller()
{
    const QString path = media(u"qt.mp3"_s);
    load_Lrc(path);
    // Nothing went to the web while the caller still had the thread (asked
    // without an event loop, which would let the lookup start).
    QVERIFY(lrc_Web_Lookup_Busy());
    QVERIFY(m_server.requestedNow(u"/m?"_s).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!lrc_Web_Lookup_Busy(), 30000);
    QCOMPARE(searches(), QStringList{u"qt"_s});
    QCOMPARE(m_desktop->lrc_Path, QDir(lrcSave_Folder).filePath(u"qt.LRC"_s));
}

void tst_lrclookup::drippingSiteEndsByTheDeadline()
{
    // One byte a second: each page alone stays inside the per-request limits
    // for a minute, and three searches would take minutes; the lookup's own
    // deadline ends them all.
    m_server.set(u"/m"_s, {{u"drip"_s, u"1000"_s}, {u"chunk"_s, u"1"_s}});
    const QString path = media(u"drip.mp3"_s, id3("Song", "Band"));
    load_Lrc(path);
    QTRY_VERIFY_WITH_TIMEOUT(!lrc_Web_Lookup_Busy(), 40000);
    QVERIFY(!m_server.requested(u"/m?"_s).isEmpty());
    QVERIFY(!m_desktop->isOK);
    QCOMPARE(m_desktop->lrc_Str, m_desktop->lrc_LrcShow);
}

void tst_lrclookup::closedTrackDropsItsLookup()
{
    // The first track's search page never finishes. The web part runs in the
    // event loop, so the close comes from a timer while its request waits.
    m_server.set(u"/m"_s, {{u"drip"_s, u"1000"_s}, {u"chunk"_s, u"1"_s}});
    m_desktop->lrc_Str = u"before"_s;
    bool closedDuringLookup = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!lrc_Web_Lookup_Busy() || m_server.requested(u"/m?"_s).isEmpty())
            return;
        poll.stop();
        closedDuringLookup = m_desktop->lrc_Str == u"正在以文件名从可选网站搜索..."_s;
        m_desktop->lrc_Str = u"closed"_s;
        abandon_Lrc_Lookup();
    });
    poll.start();
    load_Lrc(media(u"first.mp3"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!lrc_Web_Lookup_Busy() && !poll.isActive(), 30000);
    QVERIFY(closedDuringLookup);
    // Its result is dropped: not even the no-lyrics state replaces the line.
    QCOMPARE(m_desktop->lrc_Str, u"closed"_s);
    QVERIFY(QDir(lrcSave_Folder).entryList(QDir::Files).isEmpty());

    m_server.reset();
    lookUp(media(u"qt.mp3"_s));
    QCOMPARE(m_desktop->lrc_Path, QDir(lrcSave_Folder).filePath(u"qt.LRC"_s));
}

void tst_lrclookup::fileInfo()
{
    const QString path = media(u"Facts.mp3"_s);
    const fileInfo_Texts t = trackSideEffects::fileInfo(path);
    QVERIFY(t.playName.endsWith(u"Facts"_s));
    QVERIFY(t.playPath.endsWith(m_music + u"/"_s));
    QVERIFY(t.playFile_Size.endsWith(u" bytes   "_s + info_Format + u"MP3"_s));
    QVERIFY(t.playFile_Size.contains(QLocale::system().toString(1000)));

    const fileInfo_Texts missing = trackSideEffects::fileInfo(QDir(m_music).filePath(u"facts.MP3"_s));
    QCOMPARE(missing.playFile_Size, info_FileSize + u"0 bytes"_s);
    QCOMPARE(missing.playName, info_TrackName);
    QCOMPARE(trackSideEffects::groupedBytes(0), QString());
}

QTEST_MAIN(tst_lrclookup)
#include "tst_lrclookup.moc"
