/*
 * Checks the INI reader and writer against files written byte for byte: how a section and a key
 * are found, and what a read returns for odd, damaged or missing content. A write must change only
 * its own line, or add one, and keep every other byte. Writes that would break the file's lines,
 * or that meet a full disk or a blocked folder, must return false and leave the file as it was.
 */
#include "fullDisk.h"
#include "platform/profile.h"
#include "platform/safe_file.h"
#include "support/testFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

} // namespace

class tst_profile : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Each row's file is read with "<default>" as the fallback, so a row expecting dflt means the
    // key was not found. Only the first section with a matching name is searched: in "first
    // section wins" the k=3 under the later [A] is never reached.
    void getString_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QString dflt = QStringLiteral("<default>");
        QTest::newRow("names ignore case") << QByteArray("[Update]\nVersion=1.2\n") << "UPDATE" << "version" << "1.2";
        QTest::newRow("trimmed") << QByteArray(" [ Update ] \n  Version  =   1.2  \n") << "Update" << "Version" << "1.2";
        // One pair of outer quotes is removed, so ""x"" reads as "x".
        QTest::newRow("quotes stripped once") << QByteArray("[a]\nk=\"\"x\"\"\n") << "a" << "k" << "\"x\"";
        QTest::newRow("single quotes stripped") << QByteArray("[a]\nk=' x '\n") << "a" << "k" << " x ";
        QTest::newRow("unpaired quote kept") << QByteArray("[a]\nk=\"x\n") << "a" << "k" << "\"x";
        QTest::newRow("first key wins") << QByteArray("[a]\nk=1\nK=2\n") << "a" << "k" << "1";
        QTest::newRow("first section wins") << QByteArray("[a]\nx=1\n[b]\nk=2\n[A]\nk=3\n") << "a" << "k" << dflt;
        QTest::newRow("key of another section") << QByteArray("[a]\n[b]\nk=2\n") << "a" << "k" << dflt;
        QTest::newRow("empty value") << QByteArray("[a]\nk=\n") << "a" << "k" << "";
        QTest::newRow("line without equals") << QByteArray("[a]\nk\nk2=v\n") << "a" << "k" << dflt;
        QTest::newRow("value keeps equals") << QByteArray("[a]\nurl=http://h/?a=b\n") << "a" << "url" << "http://h/?a=b";
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF[a]\nk=v\n") << "a" << "k" << "v";
        QTest::newRow("CR-only lines") << QByteArray("[a]\rk=v\r[b]\rk=w\r") << "b" << "k" << "w";
        QTest::newRow("GB18030 text") << QByteArray("[\xD6\xD0\xCE\xC4]\nname=\xB8\xE8\xCA\xD6\n") << "中文" << "NAME" << "歌手";
        QTest::newRow("UTF-8 text") << QString("[中文]\n名=乐\n").toUtf8() << "中文" << "名" << "乐";
        // A value longer than 999 characters is cut: 1200 x's read back as 999.
        QTest::newRow("capped at 999") << "[a]\nk=" + QByteArray(1200, 'x') + "\n" << "a" << "k" << QString(999, u'x');
        QTest::newRow("binary junk") << QByteArray("\x00\x01\xFF[\x80\n\x00=\x00\n", 11) << "a" << "k" << dflt;
        QTest::newRow("missing section") << QByteArray("[a]\nk=v\n") << "b" << "k" << dflt;
    }
    void getString()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString file = dir.filePath(QStringLiteral("get.ini"));
        writeAll(file, content);
        QCOMPARE(profile::getString(section, key, QStringLiteral("<default>"), file), expected);
    }

    void missingFileGivesDefault()
    {
        QCOMPARE(profile::getString("a", "k", "d", dir.filePath("none.ini")), QStringLiteral("d"));
        QCOMPARE(profile::getString("a", "k", "d", dir.path()), QStringLiteral("d")); // a folder
    }

    // A replaced key takes the spelling passed to the write, as VERSION=2.0; a new key goes after
    // the last line of its section, ahead of the blank line; a new section is added at the end
    // after a blank line. The whole file is compared as UTF-8, so the GB18030 Text line comes back
    // rewritten as UTF-8.
    void writeKeepsEveryOtherLine()
    {
        const QString file = dir.filePath(QStringLiteral("w.ini"));
        writeAll(file, "; comment\r\n[Update]\r\nVersion=1.0\r\nText=\xB8\xE8\xCA\xD6\r\n\r\n[News]\r\nAuto=0\r\n");
        QVERIFY(profile::writeString("update", "VERSION", "2.0", file)); // replaced in place
        QVERIFY(profile::writeString("Update", "Url", "http://h/x", file)); // added to its section
        QVERIFY(profile::writeString("新节", "名字", "文件 夹", file)); // new section at the end
        QCOMPARE(QString::fromUtf8(readAll(file)),
                 QStringLiteral("; comment\r\n[Update]\r\nVERSION=2.0\r\nText=歌手\r\nUrl=http://h/x\r\n\r\n"
                                "[News]\r\nAuto=0\r\n\r\n[新节]\r\n名字=文件 夹\r\n"));
        QCOMPARE(profile::getString("新节", "名字", "", file), QStringLiteral("文件 夹"));
    }

    // The missing sub folder is made, and a new file gets CR LF line ends.
    void writeCreatesFile()
    {
        const QString file = dir.filePath(QStringLiteral("sub/new.ini"));
        QVERIFY(profile::writeString("a", "k", "v", file));
        QCOMPARE(readAll(file), QByteArray("[a]\r\nk=v\r\n"));
    }

    // A full disk: the write reports failure and the INI file keeps its bytes.
    void fullDiskKeepsTheFile_data()
    {
        fullDisk::addRows();
    }
    // Rows come from fullDisk::addRows with a tmpfs column, and fill(10) uses up the disk before
    // the write. The file list afterwards holds only the INI file, so a failed write leaves
    // nothing else behind.
    void fullDiskKeepsTheFile()
    {
        QFETCH(bool, tmpfs);
        fullDisk::Disk full(dir.filePath("disk"), tmpfs);
        DQ_SKIP_UNLESS_READY(full);
        const QString disk = full.path();
        const QString file = disk + "/dqPlayer.ini";
        const QByteArray old = "[online]\r\nlrcSearch=http://host\r\n[identity]\r\npublisher=Me\r\n";
        writeAll(file, old);
        QVERIFY(full.fill(10));
        QVERIFY(!profile::writeString("check", "VERSION", "2.0", file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        QCOMPARE(full.files(), QStringList{"dqPlayer.ini"});
    }

    // A value with a line break, a key with '=' and a section name with ']' would each add or
    // split lines, so all three writes are refused and the file stays byte for byte the same.
    void writeRefusesWhatWouldBreakTheFile()
    {
        const QString file = dir.filePath(QStringLiteral("r.ini"));
        writeAll(file, "[a]\r\nk=v\r\n");
        QVERIFY(!profile::writeString("a", "k", "v\r\n[b]", file));
        QVERIFY(!profile::writeString("a", "k=x", "v", file));
        QVERIFY(!profile::writeString("a]", "k", "v", file));
        QCOMPARE(readAll(file), QByteArray("[a]\r\nk=v\r\n"));
        // Unwritable place: a folder where the file should go.
        writeAll(dir.filePath("blocker"), "x");
        QVERIFY(!profile::writeString("a", "k", "v", dir.filePath("blocker/x.ini")));
    }
};

QTEST_GUILESS_MAIN(tst_profile)
#include "tst_profile.moc"
