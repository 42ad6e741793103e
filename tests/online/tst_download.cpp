// The download class against the fixture server: its event sequences for
// the good and the refused downloads, the existing-file rule, stop, a cut
// body and an unreachable host; header reading; address splitting and the
// byte-size texts as tables.
#include "onlinecore/WininetDownClass.h"
#include "onlinecore/dqWininetDown.h"
#include "online/fixture_server.h"
#include "online/shortTimeouts.h"
#include "fullDisk.h"
#include "platform/safe_file.h"
#include "platform/net/net.h"
#include "support/killedChild.h"
#include "support/testRegistry.h"

#include <QApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>

using Switches = QList<QPair<QString, QString>>;

// Every event as a short word: S<n>, P, E<n>, End1/End0.
struct Recorder {
    // Every signal in arrival order as a short word: S<n> for Status, P for Progress, E<n> for
    // Error, End1 or End0 for DownloadEnd.
    QStringList events;
    // The first two Progress arguments, one entry for each P event; the third argument is ignored.
    QList<double> sizes, finished;
    // Runs after each Progress is recorded, so a test can act in the middle of a transfer.
    std::function<void()> onProgress;
    // The lambdas capture this, so the Recorder must live as long as the downloads it watches.
    explicit Recorder(dqWininetDown &wd)
    {
        QObject::connect(&wd, &dqWininetDown::Status, [this](int s) { events << QStringLiteral("S%1").arg(s); });
        QObject::connect(&wd, &dqWininetDown::Error, [this](int e) { events << QStringLiteral("E%1").arg(e); });
        QObject::connect(&wd, &dqWininetDown::DownloadEnd, [this](bool ok) { events << (ok ? "End1" : "End0"); });
        QObject::connect(&wd, &dqWininetDown::Progress, [this](double size, double done, double) {
            events << "P";
            sizes << size;
            finished << done;
            if (onProgress)
                onProgress();
        });
    }
    // The sequence with each run of block events folded into "blocks".
    QString folded() const
    {
        // An S5 directly followed by P counts as one block, and each run of such pairs becomes a
        // single "blocks". For example "S4 S5 P S5 P S6" folds to "S4 blocks S6", while an S5 with
        // no P after it, or a lone P, stays as it is.
        QStringList out;
        for (qsizetype i = 0; i < events.size(); ++i) {
            if (events[i] == "S5" && i + 1 < events.size() && events[i + 1] == "P") {
                if (out.isEmpty() || out.last() != "blocks")
                    out << "blocks";
                ++i;
            } else {
                out << events[i];
            }
        }
        return out.join(' ');
    }
};

// init resets the server before each test, so one test's switches and request log do not reach the
// next.
class tst_download : public QObject
{
    Q_OBJECT
    FixtureServer server;

    // The body the song routes are compared against, where byte i is (i*7+3) mod 251, so the first
    // three bytes are 3, 10 and 17. A lost, doubled or misplaced block therefore shows up as a
    // mismatch.
    static QByteArray generated(int size)
    {
        QByteArray b(size, '\0');
        for (int i = 0; i < size; ++i)
            b[i] = static_cast<char>((i * 7 + 3) % 251);
        return b;
    }
    static void writeFile(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        // QVERIFY in a void helper only returns from the helper, so the calling test keeps running
        // after a failure here.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // An unreadable file gives the marker "<missing>", so a comparison can tell a missing file
        // from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void initTestCase()
    {
        // One server serves every test in this class.
        QVERIFY2(server.start(), qPrintable(server.error()));
    }
    void init() { server.reset(); }

    void defaults()
    {
        dqWininetDown wd;
        QCOMPARE(wd.Method(), QStringLiteral("GET"));
        QCOMPARE(wd.Pakesize(), 1024);
        QCOMPARE(wd.ReDown(), true);
        QCOMPARE(wd.Charset(), QStringLiteral("gb2312"));
        QCOMPARE(wd.Version(), QStringLiteral("dqPlayer WininetDown 1.0.0"));
        // FileSize is 0 and GetHeader answers "0" while no response is held.
        QCOMPARE(wd.FileSize(), 0); // idle
        QCOMPARE(wd.GetHeader("Content-Type"), QStringLiteral("0"));
    }

    // The default port is 80 for http and 443 for https, and the path defaults to "/". A port must
    // be a number no greater than 65535, and values above 32767 must still split.
    void splitUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        QTest::newRow("port and path") << "http://h.test:8080/a/b?x=1" << true << "h.test" << 8080 << "/a/b?x=1";
        QTest::newRow("no path") << "http://h.test" << true << "h.test" << 80 << "/";
        QTest::newRow("scheme in capitals") << "HTTP://H.test/x" << true << "H.test" << 80 << "/x";
        QTest::newRow("https") << "https://h.test/x" << true << "h.test" << 443 << "/x";
        QTest::newRow("port above 32767") << "http://127.0.0.1:40000/s" << true << "127.0.0.1" << 40000 << "/s";
        QTest::newRow("no scheme") << "h.test:81/x" << true << "h.test" << 81 << "/x";
        // Only the first "/" after the host starts the path, so an address inside the query stays
        // part of the path.
        QTest::newRow("address in the query stays") << "http://a.test/?u=http://b.test/" << true << "a.test" << 80
                                                    << "/?u=http://b.test/";
        QTest::newRow("port not a number") << "http://h.test:8o/x" << false << "" << 0 << "";
        QTest::newRow("port out of range") << "http://h.test:70000/" << false << "" << 0 << "";
    }
    void splitUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, ok);
        dqWininetDown wd;
        wd.setURL(url);
        QCOMPARE(wd.split_Url(), ok);
        // host, port and path are compared only when splitting succeeded.
        if (ok) {
            QTEST(wd.host(), "host");
            QTEST(wd.port(), "port");
            QTEST(wd.path(), "path");
        }
    }

    // Below 1024 the count is printed whole. From 1024 on it is divided into KB, MB or GB and cut,
    // not rounded, to three digits: 1340/1024 = 1.308 gives 1.30 KB, 23506/1024 = 22.95 gives 22.9
    // KB and 1048575/1024 = 1023.999 gives 1023 KB.
    void byteSizeText_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0 bytes";
        QTest::newRow("532") << 532.0 << "532 bytes";
        QTest::newRow("1023") << 1023.0 << "1023 bytes";
        QTest::newRow("1024") << 1024.0 << "1.00 KB";
        QTest::newRow("1340 cut, not rounded") << 1340.0 << "1.30 KB";
        QTest::newRow("23506") << 23506.0 << "22.9 KB";
        QTest::newRow("just under 1 MB") << 1048575.0 << "1023 KB";
        QTest::newRow("2400016") << 2400016.0 << "2.28 MB";
        // The count is first rounded to a whole number, half to even, so 1023.5 becomes 1024 and
        // prints as 1.00 KB.
        QTest::newRow("fraction rounds to even") << 1023.5 << "1.00 KB";
        QTest::newRow("largest") << 2147483647.0 << "1.99 GB";
        // Only 0 to 2^31-1 has a text, and anything outside that range gives an empty string.
        QTest::newRow("2^31 is empty") << 2147483648.0 << "";
        QTest::newRow("negative is empty") << -5.0 << "";
    }
    void byteSizeText()
    {
        QFETCH(double, bytes);
        QTEST(format_Byte_Size(bytes), "text");
    }

    void makeFileDir()
    {
        QTemporaryDir dir;
        // make_File_Dir rewrites backslashes and doubled slashes in the caller's string into
        // single "/" and creates every folder above the last part.
        QString path = dir.path() + "\\sub//deeper\\song";
        QVERIFY(make_File_Dir(path));
        QCOMPARE(path, dir.path() + "/sub/deeper/song");
        QVERIFY(QFileInfo(dir.path() + "/sub/deeper").isDir());
        QVERIFY(!QFileInfo(path).exists()); // the name without a "." is the file, not a folder
        QString relative = "music/a.mp3";
        // A relative path is refused.
        QVERIFY(!make_File_Dir(relative));
    }

    void goodDownload()
    {
        QTemporaryDir dir;
        dqWininetDown wd;
        Recorder rec(wd);
        wd.setURL(server.url("/songs/good.mp3"));
        // The folder "new folder" does not exist yet, so the download must create it.
        wd.setFileName(dir.path() + "/new folder/good.mp3");
        wd.setPakesize(8000);
        QVERIFY(wd.DownloadToFile("music"));
        // With 8000-byte blocks the 40000-byte body arrives as a run of blocks between S4 and S6.
        QCOMPARE(rec.folded(), QStringLiteral("S1 S2 S3 S4 blocks S6 End1"));
        QCOMPARE(rec.finished.last(), 40000.0);
        // The first Progress already reports the full size taken from the response.
        QCOMPARE(rec.sizes.first(), 40000.0);
        QCOMPARE(readFile(wd.FileName()), generated(40000));
        // The saved song must not be executable by its owner.
        QVERIFY(!(QFile::permissions(wd.FileName()) & QFile::ExeOwner));
    }

    void refusedDownloads_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Switches>("switches");
        QTest::addColumn<QString>("events");
        // The download is refused with E9 when the kind is empty, when the type is generic or
        // absent, or when the status is an error whatever the type. An empty body gives E8. For
        // kind "music" a video type passes in any letter case, and a body cut short or stalled
        // after some blocks ends with E4.
        QTest::newRow("generic byte stream") << "music" << Switches{{"type", "application/octet-stream"}}
                                             << "S1 S2 S3 S4 E9 End0";
        QTest::newRow("no kind") << "" << Switches{} << "S1 S2 S3 S4 E9 End0";
        QTest::newRow("no content type") << "music" << Switches{{"type", "-"}} << "S1 S2 S3 S4 E9 End0";
        QTest::newRow("404 that claims audio") << "music" << Switches{{"status", "404"}} << "S1 S2 S3 S4 E9 End0";
        QTest::newRow("size 0") << "music" << Switches{{"body", ""}} << "S1 S2 S3 S4 E8 End0";
        QTest::newRow("video in any case passes") << "music" << Switches{{"type", "ViDeO/mp4"}}
                                                  << "S1 S2 S3 S4 blocks S6 End1";
        QTest::newRow("truncated body") << "music" << Switches{{"truncate", "3000"}} << "S1 S2 S3 S4 blocks E4 End0";
        QTest::newRow("stalls") << "music" << Switches{{"stall", "4000"}, {"stallafter", "3000"}}
                                << "S1 S2 S3 S4 blocks E4 End0";
    }
    void refusedDownloads()
    {
        QFETCH(QString, kind);
        QFETCH(Switches, switches);
        QFETCH(QString, events);
        server.set("/songs/r.mp3", switches);
        // Only the stalling row gets short time-outs, and they are restored when this object
        // leaves scope at the end of the row.
        const ShortTimeouts shortTimeouts(runsIntoATimeout("/songs/r.mp3", switches));
        QTemporaryDir dir;
        const QString target = dir.filePath("r.mp3");
        // The old content lets each failing row show that the existing file is left untouched.
        writeFile(target, "old song");
        dqWininetDown wd;
        Recorder rec(wd);
        wd.setURL(server.url("/songs/r.mp3"));
        wd.setFileName(target);
        // The return value must be true exactly when the sequence ends in End1.
        QCOMPARE(wd.DownloadToFile(kind), events.endsWith("End1"));
        QCOMPARE(rec.folded(), events);
        if (!events.endsWith("End1"))
            QCOMPARE(readFile(target), QByteArray("old song"));
        // Exactly one file is left, hidden ones included, so no temporary remains after success or
        // failure.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A full disk ends the download as a write failure; the old song stays.
    void fullDiskKeepsTheOldSong_data()
    {
        // The rows come from fullDisk::addRows, which provides the tmpfs column fetched below.
        fullDisk::addRows();
    }
    void fullDiskKeepsTheOldSong()
    {
        QFETCH(bool, tmpfs);
        QTemporaryDir dir;
        fullDisk::Disk full(dir.filePath("disk"), tmpfs);
        DQ_SKIP_UNLESS_READY(full);
        const QString disk = full.path();
        const QString target = disk + "/song.mp3";
        writeFile(target, "old song");
        // The disk is filled before the download starts, so writing the song fails.
        QVERIFY(full.fill(10000));
        dqWininetDown wd;
        Recorder rec(wd);
        wd.setURL(server.url("/songs/full.mp3"));
        wd.setFileName(target);
        wd.setPakesize(8000);
        QVERIFY(!wd.DownloadToFile("music"));
        // The disk is full, and says so: no other link would help.
        QVERIFY2(rec.folded().endsWith("E11 End0"), qPrintable(rec.folded()));
        // LastError keeps the code of the last Error event, and error_Text(11) gives the message
        // compared next.
        QCOMPARE(wd.LastError(), 11);
        QCOMPARE(dqWininetDown::error_Text(11), QStringLiteral("磁盘空间不足..."));
        QCOMPARE(readFile(target), QByteArray("old song"));
        // Only the old song is on the disk, so the failed download left no temporary there.
        QCOMPARE(full.files(), QStringList{"song.mp3"});

        // The plain download call of the lyrics lookup keeps its old file too.
        QVERIFY(!net::downloadToFile(server.url("/songs/full.mp3"), target, net::Use::Song));
        QCOMPARE(readFile(target), QByteArray("old song"));
    }

    // Any name the song window accepts (up to 255 bytes) can be written.
    void longestNamesDownload()
    {
        QTemporaryDir dir;
        for (const int bytes : {243, 250, 255}) {
            const QString name = QString(bytes - 4, u'a') + QStringLiteral(".mp3");
            // encodeName confirms the byte count, so the names really are 243, 250 and 255 bytes
            // long, and each must download the full 40000-byte body.
            QCOMPARE(QFile::encodeName(name).size(), bytes);
            dqWininetDown wd;
            wd.setURL(server.url("/songs/long.mp3"));
            wd.setFileName(dir.filePath(name));
            QVERIFY2(wd.DownloadToFile("music"), qPrintable(dqWininetDown::error_Text(wd.LastError())));
            QCOMPARE(readFile(dir.filePath(name)), generated(40000));
        }
    }

    // A link at the song's name, dangling or not, is replaced by the song;
    // nothing is written where it points.
    void linkAtTheTargetIsReplaced_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("dangling link") << true;
        QTest::newRow("link to a file") << false;
    }
    void linkAtTheTargetIsReplaced()
    {
        QFETCH(bool, dangling);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("songs"));
        const QString outside = dir.filePath("outside.txt");
        if (!dangling)
            writeFile(outside, "the user's");
        const QString target = dir.filePath("songs/song.mp3");
        // The target is a symbolic link to outside.txt, which exists only in the non-dangling row.
        QVERIFY(QFile::link(outside, target));
        dqWininetDown wd;
        wd.setURL(server.url("/songs/linked.mp3"));
        wd.setFileName(target);
        QVERIFY(wd.DownloadToFile("music"));
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(readFile(target), generated(40000));
        // Nothing is written through the link: outside.txt keeps its content, or stays absent in
        // the dangling row.
        QCOMPARE(readFile(outside), dangling ? QByteArray("<missing>") : QByteArray("the user's"));
    }

    // A download killed half-way (kill -9) leaves nothing in a folder of the
    // user's: the song is unnamed until it is whole; where a file system has
    // no unnamed files, and for the moment between naming the whole song and
    // moving it into place, the next start removes the recorded temporary.
    void killedDownloadLeavesNothing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("removed");
        QTest::newRow("unnamed temporary") << "unnamed" << 0;
        QTest::newRow("named and recorded") << "named" << 1;
        QTest::newRow("killed between naming and moving") << "moving" << 1;
    }
    void killedDownloadLeavesNothing()
    {
        QFETCH(QString, mode);
        QFETCH(int, removed);
        // The body is dripped in 1000-byte chunks so the transfer is still running when the child
        // announces itself. In "moving" mode the child instead stops inside the named hook.
        if (mode != "moving")
            server.set("/songs/killed.mp3", {{"drip", "200"}, {"chunk", "1000"}});
        QTemporaryDir dir;
        const QString folder = dir.filePath("My Music"), records = dir.filePath("records");
        QDir().mkpath(folder);
        // A user's file with a backup-like name must survive the clean-up.
        writeFile(folder + "/mine.mp3.backup", "mine");
        // The five arguments match the child-mode branch of DQ_TEST_MAIN below, and "downloading"
        // is the word that child prints at the point where it is to be killed.
        QVERIFY(killWhenItSays({"--download-and-wait", server.url("/songs/killed.mp3"), folder + "/song.mp3", records,
                                mode},
                               "downloading"));
        // Stopped before the move, the whole song sits in the folder under a name containing
        // ".dqtmp-", next to the user's file.
        if (mode == "moving") {
            const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
            QCOMPARE(left.size(), 2);
            QVERIFY2(left.filter(".dqtmp-").size() == 1, qPrintable(left.join(", ")));
        }

        // removePendingTemporaries uses the records in that folder and returns how many
        // temporaries it removed: 0 when the temporary was unnamed, 1 otherwise. The record folder
        // is cleared again afterwards.
        safe_file::setPendingRecordFolder(records);
        QCOMPARE(safe_file::removePendingTemporaries(), removed);
        safe_file::setPendingRecordFolder(QString());
        // Only the user's file is left.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"mine.mp3.backup"});
    }

    void existingFile_data()
    {
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<bool>("reDown");
        QTest::addColumn<bool>("downloaded");
        // An existing file of the same size, 40000 bytes, is kept with E5 unless ReDown is on. A
        // file of another size is replaced even with ReDown off.
        QTest::newRow("same size, ReDown off") << 40000 << false << false;
        QTest::newRow("same size, ReDown on") << 40000 << true << true;
        QTest::newRow("other size, ReDown off") << 100 << false << true;
    }
    void existingFile()
    {
        QFETCH(int, oldSize);
        QFETCH(bool, reDown);
        QFETCH(bool, downloaded);
        QTemporaryDir dir;
        const QString target = dir.filePath("e.mp3");
        const QByteArray old(oldSize, 'x');
        writeFile(target, old);
        dqWininetDown wd;
        Recorder rec(wd);
        wd.setURL(server.url("/songs/e.mp3"));
        wd.setFileName(target);
        wd.setReDown(reDown);
        wd.setPakesize(20000);
        QCOMPARE(wd.DownloadToFile("music"), downloaded);
        QCOMPARE(rec.folded(), QString(downloaded ? "S1 S2 S3 S4 blocks S6 End1" : "S1 S2 S3 S4 E5 End0"));
        QCOMPARE(readFile(target), downloaded ? generated(40000) : old);
    }

    void stopInTheMiddle()
    {
        server.set("/songs/slow.mp3", {{"drip", "50"}, {"chunk", "1000"}});
        QTemporaryDir dir;
        dqWininetDown wd;
        Recorder rec(wd);
        wd.setURL(server.url("/songs/slow.mp3"));
        wd.setFileName(dir.filePath("slow.mp3"));
        wd.setPakesize(1000);
        // On the third Progress, bStop is queued on a zero-time timer, so it runs from the event
        // loop while DownloadToFile is still at work, as a button press would.
        rec.onProgress = [&] {
            if (rec.finished.size() == 3)
                QTimer::singleShot(0, &wd, [&wd] { wd.bStop(); }); // the stop button
        };
        QVERIFY(!wd.DownloadToFile("music"));
        // The run ends with E4 before all 40000 bytes arrive, and neither the song nor a temporary
        // is left in the folder.
        QVERIFY2(rec.folded() == "S1 S2 S3 S4 blocks E4 End0", qPrintable(rec.events.join(' ')));
        QVERIFY(rec.finished.last() < 40000);
        QVERIFY(!QFile::exists(dir.filePath("slow.mp3")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void destroyedByAHandler()
    {
        // A window that goes away during the transfer takes its object with
        // it (deleteLater from a handler, inside the application's loop).
        QTemporaryDir dir;
        // The QPointer guards every use, because the object is deleted while its own
        // DownloadToFile call is still on the stack.
        QPointer<dqWininetDown> wd = new dqWininetDown;
        Recorder rec(*wd);
        wd->setURL(server.url("/songs/gone.mp3"));
        wd->setFileName(dir.filePath("gone.mp3"));
        wd->setPakesize(1000);
        rec.onProgress = [&] {
            if (wd)
                wd->deleteLater();
        };
        QEventLoop loop;
        // DownloadToFile starts from a zero timer inside a local event loop, so the deleteLater
        // posted by the first Progress handler is queued during the transfer.
        QTimer::singleShot(0, &loop, [&] {
            if (wd)
                wd->DownloadToFile("music");
            loop.quit();
        });
        loop.exec();
        // The deferred delete is delivered here, so the QPointer must now be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!wd);
    }

    void secondDownloadWhileOneRunsIsRefused()
    {
        QTemporaryDir dir;
        dqWininetDown wd;
        Recorder rec(wd);
        wd.setURL(server.url("/songs/b.mp3"));
        wd.setFileName(dir.filePath("b.mp3"));
        QList<bool> inner;
        // Once, from inside the first Progress, a second file download and a text download are
        // tried on the same busy object. Both must fail, as false and as empty text, while the
        // outer download still succeeds.
        rec.onProgress = [&] {
            if (inner.isEmpty())
                inner << wd.DownloadToFile("music") << !wd.DownLoadToText().isEmpty();
        };
        QVERIFY(wd.DownloadToFile("music"));
        QCOMPARE(inner, (QList<bool>{false, false}));
    }

    void unreachableHost()
    {
        QTcpServer probe;
        // Port 0 makes the system pick a free local port, which is closed again so that connecting
        // to it is refused.
        probe.listen(QHostAddress::LocalHost, 0);
        const int port = probe.serverPort();
        probe.close();
        QTemporaryDir dir;
        dqWininetDown wd;
        Recorder rec(wd);
        wd.setURL(QStringLiteral("http://127.0.0.1:%1/songs/x.mp3").arg(port));
        wd.setFileName(dir.filePath("x.mp3"));
        QVERIFY(!wd.DownloadToFile("music"));
        // A refused connection ends at E2, and no DownloadEnd event follows.
        QCOMPARE(rec.folded(), QStringLiteral("S1 S2 E2"));
    }

    void hostThatNeverAnswers()
    {
        // /hang never answers, so short time-outs keep the test to seconds. This error is also E2
        // with no DownloadEnd, but it comes after S4.
        const ShortTimeouts shortTimeouts(true);
        QTemporaryDir dir;
        dqWininetDown wd;
        Recorder rec(wd);
        wd.setURL(server.url("/hang"));
        wd.setFileName(dir.filePath("h.mp3"));
        QVERIFY(!wd.DownloadToFile("music"));
        QCOMPARE(rec.folded(), QStringLiteral("S1 S2 S3 S4 E2"));
    }

    void pathRules()
    {
        dqWininetDown wd;
        Recorder rec(wd);
        wd.setURL(server.url("/songs/p.mp3"));
        wd.setFileName("songs/p.mp3");
        QVERIFY(!wd.DownloadToFile("music"));
        // A relative file name fails with E6 after the response head, then End0.
        QCOMPARE(rec.folded(), QStringLiteral("S1 S2 S3 S4 E6 End0"));

        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("taken.mp3"));
        // The events are cleared so the second sequence is compared on its own.
        rec.events.clear();
        wd.setFileName(dir.filePath("taken.mp3"));
        QVERIFY(!wd.DownloadToFile("music"));
        // A name that is already a folder fails with E7.
        QCOMPARE(rec.folded(), QStringLiteral("S1 S2 S3 S4 E7 End0"));
    }

    void noLengthAndOneByteBlocks()
    {
        // With no length sent and 1-byte blocks, the 20 bytes give 20 Progress events. The first
        // reports a size of 1 and the last reports 20 done.
        server.set("/songs/n.mp3", {{"nolength", "1"}, {"size", "20"}});
        QTemporaryDir dir;
        dqWininetDown wd;
        Recorder rec(wd);
        wd.setURL(server.url("/songs/n.mp3"));
        wd.setFileName(dir.filePath("n.mp3"));
        wd.setPakesize(1);
        QVERIFY(wd.DownloadToFile("music"));
        QCOMPARE(rec.finished.size(), 20);
        QCOMPARE(rec.sizes.first(), 1.0);
        QCOMPARE(rec.finished.last(), 20.0);
        QCOMPARE(readFile(dir.filePath("n.mp3")), generated(20));
    }

    void headers()
    {
        // The server sends lower-case header names plus padding headers of about 3200 bytes, so
        // names must match in any case and the header block must hold more than 3000 characters.
        server.set("/songs/h.mp3", {{"lower", "1"}, {"bigheaders", "3200"}});
        dqWininetDown wd;
        wd.setURL(server.url("/songs/h.mp3"));
        QVERIFY(wd.Download());
        QCOMPARE(wd.GetHeader("content-type"), QStringLiteral("audio/mpeg"));
        QCOMPARE(wd.FileType(), QStringLiteral("audio/mpeg"));
        QCOMPARE(wd.FileSize(), 40000);
        // A known header that is absent gives an empty string.
        QCOMPARE(wd.GetHeader("Server"), QString());
        QCOMPARE(wd.GetHeader("X-Padding-0"), QStringLiteral("0"));
        const QString block = wd.GetHeader();
        // GetHeader with no name returns the raw block: the status line and each header line, each
        // ended by a NUL character.
        QVERIFY(block.startsWith(QStringLiteral("HTTP/1.1 200 OK") + QChar(0)));
        QVERIFY(block.size() > 3000);
        wd.bStop();
        // After bStop, FileSize is back to 0.
        QCOMPARE(wd.FileSize(), 0);
    }

    void findHeader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // Names match whole and in any case, so Date is not found inside X-Update, and the spaces
        // after the colon are dropped. An unknown name, even one present such as X-Update, gives
        // "0", and a known name that is absent gives an empty string.
        QTest::newRow("not inside another name") << "Date" << "Mon, 1 Jan";
        QTest::newRow("any case") << "content-length" << "12";
        QTest::newRow("known but absent") << "Server" << "";
        QTest::newRow("not a known name") << "X-Update" << "0";
        QTest::newRow("status line is no header") << "HTTP/1.1 200 OK" << "0";
    }
    void findHeader()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        static const char raw[] = "HTTP/1.1 200 OK\0X-Update: 5\0date:  Mon, 1 Jan\0Content-Length: 12\0\0";
        // Subtracting 1 drops only the literal's final terminator, keeping the inner NULs and the
        // double NUL that ends the block.
        const QByteArray block(raw, sizeof raw - 1);
        QCOMPARE(dqWininetDown::find_Header(block, name), value);
        // An empty block gives "0" for every name.
        QCOMPARE(dqWininetDown::find_Header(QByteArray(), name), QStringLiteral("0"));
    }

    void textRequestWithRefererPostAndCookie()
    {
        dqWininetDown wd;
        Recorder rec(wd);
        wd.setURL(server.url("/echo"));
        wd.setMethod("POST");
        wd.setPostData("a=1&b=2");
        wd.setReferer("http://ref.test/page");
        wd.setCookie("sid=42");
        wd.setCharset("utf-8");
        // GetCookie is empty before any request.
        QCOMPARE(wd.GetCookie(), QString());
        const QString text = wd.DownLoadToText();
        // /echo returns the request itself, so the body begins with the request line and ends with
        // the posted data.
        QVERIFY2(text.startsWith("POST /echo"), qPrintable(text));
        QVERIFY(text.endsWith("a=1&b=2"));
        QCOMPARE(rec.folded(), QStringLiteral("S1 S2 S3 S4 blocks S6 End1"));
        const QJsonObject entry = server.log().last().toObject();
        QCOMPARE(entry.value("cookies").toString(), QStringLiteral("sid=42"));
        QString referer, type;
        for (const auto &h : entry.value("headers").toArray()) {
            if (h.toArray()[0].toString() == "Referer")
                referer = h.toArray()[1].toString();
            if (h.toArray()[0].toString() == "Content-Type")
                type = h.toArray()[1].toString();
        }
        QCOMPARE(referer, QStringLiteral("http://ref.test/page"));
        // A POST with data carries a form Content-Type, as the server log shows.
        QCOMPARE(type, QStringLiteral("application/x-www-form-urlencoded"));
        // Afterwards the cookie is returned padded with spaces to 256 characters, for no name or a
        // matching name, and empty for any other name.
        QCOMPARE(wd.GetCookie(), QStringLiteral("sid=42").leftJustified(256, ' '));
        QCOMPARE(wd.GetCookie("sid"), QStringLiteral("sid=42").leftJustified(256, ' '));
        QCOMPARE(wd.GetCookie("other"), QString());
    }

    void textInGb2312()
    {
        dqWininetDown wd;
        wd.setURL(server.url("/asp/lrc.asp?id=7"));
        // With the default gb2312 charset the body must decode into text holding the expected
        // lyric line for id 7.
        QVERIFY(wd.DownLoadToText().contains(QStringLiteral("[00:01.00]第一行 7")));
    }

    void crLfInAFieldSendsNothing()
    {
        dqWininetDown wd;
        Recorder rec(wd);
        wd.setURL(server.url("/echo"));
        wd.setReferer("x\r\nX-Injected: 1");
        QVERIFY(wd.DownLoadToText().isEmpty());
        // A CR LF inside a field stops the request before anything is sent: the run ends at E3
        // after S3, and the server logs no /echo request.
        QCOMPARE(rec.folded(), QStringLiteral("S1 S2 S3 E3"));
        QVERIFY(server.requested("/echo").isEmpty());
    }
};

DQ_TEST_MAIN(tst_download)
{
    // Child mode for the kill test: download until killed, saying when the
    // first blocks are in.
    if (argc == 6 && qstrcmp(argv[1], "--download-and-wait") == 0) {
        QCoreApplication app(argc, argv);
        // The arguments are the address, the target file, the record folder and the mode, in
        // argv[2] to argv[5].
        safe_file::setPendingRecordFolder(QString::fromLocal8Bit(argv[4]));
        const bool moving = qstrcmp(argv[5], "moving") == 0;
        // "named" turns unnamed temporaries off, while "unnamed" and "moving" keep them on.
        safe_file::setUnnamedTemporaries(qstrcmp(argv[5], "named") != 0);
        // Stopped with the whole song under its temporary name, not yet moved.
        if (moving)
            safe_file::setNamedHook([](const QString &) {
                // Runs once the whole song has its temporary name: the child announces itself,
                // then pauses forever so the kill lands before the move.
                std::printf("downloading\n");
                std::fflush(stdout);
                for (;;)
                    ::pause();
            });
        dqWininetDown wd;
        int blocks = 0;
        QObject::connect(&wd, &dqWininetDown::Progress, [&blocks, moving] {
            // In the other modes the word is printed after the second block, so the kill lands in
            // mid-transfer.
            if (++blocks == 2 && !moving) {
                std::printf("downloading\n");
                std::fflush(stdout);
            }
        });
        wd.setURL(QString::fromLocal8Bit(argv[2]));
        wd.setFileName(QString::fromLocal8Bit(argv[3]));
        wd.DownloadToFile("music");
        // Reaching this point means the child was not killed, and it reports that with exit status
        // 1.
        return 1;
    }
    QApplication app(argc, argv);
    tst_download t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_download.moc"
