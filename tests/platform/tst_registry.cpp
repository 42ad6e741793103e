/*
 * Checks the registry emulation that keeps keys and values in one REGEDIT4 text file whose path
 * registry::setFilePath sets; each call returns 0 on success and nonzero on failure. Cases cover
 * round trips of string and dword values, names matched without case, the file layout,
 * hand-written files, setting a damaged file aside before the first write, deleting keys, a full
 * disk, and a large file parsed once while changes from outside are still seen. init gives each
 * test a fresh file in an empty folder, so no case sees another's data.
 */
#include "fullDisk.h"
#include "platform/registry.h"
#include "platform/safe_file.h"
#include "support/testFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Key path without its root; in the file it appears under HKEY_LOCAL_MACHINE.
const QString playSet = QStringLiteral("SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet");

} // namespace

class tst_registry : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString file;

private slots:
    // Runs before every test function: the temporary folder is emptied and made again, so the case
    // subfolder of the file does not exist and the first write must create it.
    void init()
    {
        file = dir.filePath(QStringLiteral("case/dqPlayer.reg"));
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        registry::setFilePath(file);
    }

    // An empty path brings back the default file under the home folder.
    void defaultLocationIsTheConfigFolder()
    {
        registry::setFilePath(QString());
        QVERIFY(registry::filePath().endsWith(QStringLiteral("/DQ SoftWare/dqPlayer/dqPlayer.reg")));
        QVERIFY(registry::filePath().startsWith(QDir::homePath()));
    }

    // The font name holds quotes and backslashes, which are REGEDIT4 syntax, and Raw holds a NUL,
    // so the strings must survive as raw bytes; Other_Lrc_Size is written twice and ends up as one
    // value holding 36.
    void valuesSurviveTheFile()
    {
        const QByteArray chinese = QStringLiteral("微软雅黑 \"粗\" C:\\路径").toUtf8();
        const QByteArray withNul("2\0", 2);
        QCOMPARE(registry::setString(playSet, "Other_Lrc_Name", chinese), 0L);
        QCOMPARE(registry::setString(playSet, "Raw", withNul), 0L);
        QCOMPARE(registry::setString(playSet, "Empty", QByteArray()), 0L);
        QCOMPARE(registry::setDword(playSet, "Other_Lrc_Size", 0xFFFFFFFFu), 0L);
        QCOMPARE(registry::setDword(playSet, "Other_Lrc_Size", 36), 0L); // replaced, not added

        QByteArray bytes;
        quint32 n = 0;
        QCOMPARE(registry::getString(playSet, "other_lrc_name", bytes), 0L); // names ignore case
        QCOMPARE(bytes, chinese);
        QCOMPARE(registry::getString(playSet.toUpper(), "Raw", bytes), 0L);
        QCOMPARE(bytes, withNul);
        QCOMPARE(registry::getString(playSet, "Empty", bytes), 0L);
        QVERIFY(bytes.isEmpty());
        QCOMPARE(registry::getDword(playSet, "Other_Lrc_Size", n), 0L);
        QCOMPARE(n, 36u);

        // Wrong type and missing value or key fail.
        QVERIFY(registry::getDword(playSet, "Other_Lrc_Name", n) != 0);
        QVERIFY(registry::getString(playSet, "Other_Lrc_Size", bytes) != 0);
        QVERIFY(registry::getString(playSet, "Nothing", bytes) != 0);
        // A missing subkey fails even though its parent holds Raw: a value is found only under its
        // own key.
        QVERIFY(registry::getString(playSet + "\\Sub", "Raw", bytes) != 0);

        // A REGEDIT4 text file that regedit would read: parents listed, CR LF lines.
        const QByteArray text = readAll(file);
        // Only playSet was written, yet its parent dqPlayer has a header line of its own. 36 is
        // written as dword:00000024, eight hex digits, and the two-byte Raw value as hex(1):32,00,
        // one hex pair per byte.
        QVERIFY(text.startsWith("REGEDIT4\r\n"));
        QVERIFY(text.contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\DQ SoftWare\\dqPlayer]\r\n"));
        QVERIFY(text.contains("\"Other_Lrc_Size\"=dword:00000024\r\n"));
        QVERIFY(text.contains("\"Raw\"=hex(1):32,00\r\n"));
        QCOMPARE(text.count("Other_Lrc_Size"), 1);
    }

    void unchangedValuesAreNotRewritten()
    {
        // The inode identifies the file; a rewrite that replaces it gives a new one, so an
        // unchanged inode shows that nothing was written.
        auto inode = [this] {
            struct stat st{};
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const QString key = QStringLiteral("SOFTWARE\\DQ SoftWare\\dqPlayer\\Vesion");
        const QList<registry::Value> values = {{"DisplayName", registry::REG_SZ, QStringLiteral("青禾乐匣").toUtf8()},
                                               {"DisplayVersion", registry::REG_SZ, "1.0.0"}};
        QCOMPARE(registry::setValues(key, values), 0L);
        const ino_t first = inode();
        QCOMPARE(registry::setValues(key, values), 0L);
        // The same value under another spelling of the name counts as no change, as does createKey
        // on a key that exists.
        QCOMPARE(registry::setString(key, "displayversion", "1.0.0"), 0L);
        QCOMPARE(registry::createKey(key), 0L);
        QCOMPARE(inode(), first); // same file: nothing was rewritten
        QCOMPARE(registry::setString(key, "DisplayVersion", "1.0.1"), 0L);
        QVERIFY(inode() != first);
        QByteArray bytes;
        QCOMPARE(registry::getString(key, "DisplayName", bytes), 0L);
        QCOMPARE(bytes, QStringLiteral("青禾乐匣").toUtf8());
    }

    // The file mixes what a hand editor might produce: a BOM, LF and lone CR line ends, a comment,
    // a dword without leading zeros, the default value @ read through an empty name, and a hex
    // value continued on the next line after a trailing backslash.
    void handWrittenFileIsRead()
    {
        writeAll(file, "\xEF\xBB\xBFREGEDIT4\n\n; a comment\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet]\r"
                       "\"PlayMode\"=dword:5\n"
                       "\"Language\"=\"2\"\n"
                       "@=\"default\"\n"
                       "\"Bin\"=hex:01,02,\\\n  03\n");
        QByteArray bytes;
        quint32 n = 0;
        QCOMPARE(registry::getString(playSet, "Language", bytes), 0L);
        QCOMPARE(bytes, QByteArray("2"));
        QCOMPARE(registry::getString(playSet, "", bytes), 0L);
        QCOMPARE(bytes, QByteArray("default"));
        QCOMPARE(registry::getDword(playSet, "PlayMode", n), 0L);
        QCOMPARE(n, 5u);
        // A value of the wrong type is unreadable as a string, and a write
        // elsewhere keeps every other value of a good file.
        QVERIFY(registry::getString(playSet, "PlayMode", bytes) != 0);
        QCOMPARE(registry::setString(playSet, "isAutoPlay", "1"), 0L);
        QCOMPARE(registry::getDword(playSet, "PlayMode", n), 0L);
        // After the rewrite the continued hex value sits on one line, and no .bad copy exists
        // because the file was good.
        QVERIFY(readAll(file).contains("\"Bin\"=hex:01,02,03"));
        QVERIFY(!QFile::exists(file + ".bad"));
    }

    void badFileGivesNothingAndIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray head = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet]\n\"Language\"=\"1\"\n";
        QTest::newRow("binary junk") << QByteArray("\x00\xFF\xFE\x01garbage\x80\x81", 12);
        // mid(9) drops the first 9 bytes, the REGEDIT4 line with its newline.
        QTest::newRow("no header") << QByteArray(head).mid(9);
        QTest::newRow("other root") << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\X]\n");
        QTest::newRow("unclosed key") << head + "[HKEY_LOCAL_MACHINE\\A\n";
        QTest::newRow("no equals") << head + "\"PlayMode\"\n";
        // Nine hex digits do not fit in 32 bits.
        QTest::newRow("huge dword") << head + "\"PlayMode\"=dword:123456789\n";
        QTest::newRow("bad escape") << head + "\"Folder\"=\"C:\\Music\"\n";
        QTest::newRow("unterminated string") << head + "\"Folder\"=\"abc\n";
        // language repeats Language in another case, so the same value appears twice.
        QTest::newRow("value twice") << head + "\"language\"=\"2\"\n";
        QTest::newRow("value before key") << QByteArray("REGEDIT4\n\"Language\"=\"1\"\n");
        QTest::newRow("bad hex") << head + "\"Bin\"=hex:1g\n";
    }
    void badFileGivesNothingAndIsKeptAside()
    {
        QFETCH(QByteArray, content);
        writeAll(file, content);
        QByteArray bytes;
        QVERIFY(registry::getString(playSet, "Language", bytes) != 0);
        QVERIFY(!registry::keyExists(playSet));
        QVERIFY(registry::deleteKey(playSet) != 0);
        QCOMPARE(readAll(file), content); // readers and a failed delete leave it alone

        // The first successful write copies the bad content to .bad and starts from an empty
        // registry, so PlayMode reads back but Language is gone.
        QCOMPARE(registry::setString(playSet, "PlayMode", "2"), 0L);
        QCOMPARE(readAll(file + ".bad"), content);
        QCOMPARE(registry::getString(playSet, "PlayMode", bytes), 0L);
        QVERIFY(registry::getString(playSet, "Language", bytes) != 0);

        // A second bad file does not overwrite the first one kept aside.
        writeAll(file, content);
        // createKey also counts as a write that sets the bad file aside; .bad is taken, so the
        // copy goes to .bad.1.
        QCOMPARE(registry::createKey(playSet), 0L);
        QCOMPARE(readAll(file + ".bad.1"), content);
    }

    // An empty file counts as a registry with no keys, not as damage, so nothing is set aside.
    void emptyFileIsAnEmptyRegistry()
    {
        writeAll(file, "");
        QVERIFY(!registry::keyExists(playSet));
        QCOMPARE(registry::createKey(playSet), 0L);
        QVERIFY(registry::keyExists(playSet));
        QVERIFY(!QFile::exists(file + ".bad"));
    }

    // deleteKey fails with no file, with subkeys present and when the key is already gone; it
    // matches the key without case and leaves the sibling playParameters in place.
    void deleteKey()
    {
        const QString parameters = QStringLiteral("SOFTWARE\\DQ SoftWare\\dqPlayer\\playParameters");
        QVERIFY(registry::deleteKey(playSet) != 0); // no file
        QCOMPARE(registry::setString(playSet, "PlayMode", "1"), 0L);
        QCOMPARE(registry::setString(parameters, "lastPlayFileName", "/m/a.mp3"), 0L);
        QVERIFY(registry::deleteKey(QStringLiteral("SOFTWARE\\DQ SoftWare\\dqPlayer")) != 0); // has subkeys
        QCOMPARE(registry::deleteKey(playSet.toLower()), 0L);
        QVERIFY(!registry::keyExists(playSet));
        QVERIFY(registry::deleteKey(playSet) != 0); // already gone
        QByteArray bytes;
        QCOMPARE(registry::getString(parameters, "lastPlayFileName", bytes), 0L);
        // Created again, the key is empty.
        QCOMPARE(registry::createKey(playSet), 0L);
        QVERIFY(registry::getString(playSet, "PlayMode", bytes) != 0);
    }

    // A full disk refuses the change and leaves every stored setting in place.
    void fullDiskKeepsTheFile_data()
    {
        fullDisk::addRows();
    }
    // Forty settings are written first so the file has content to lose; after fill(100) both a new
    // key and a changed value are refused, the file keeps its bytes, Setting0 keeps its old value
    // and no other file is left on the disk.
    void fullDiskKeepsTheFile()
    {
        QFETCH(bool, tmpfs);
        fullDisk::Disk full(dir.filePath(QStringLiteral("disk")), tmpfs);
        DQ_SKIP_UNLESS_READY(full);
        const QString mount = full.path();
        registry::setFilePath(mount + QStringLiteral("/dqPlayer.reg"));
        for (int i = 0; i < 40; ++i)
            QCOMPARE(registry::setString(playSet, QStringLiteral("Setting%1").arg(i), "a value worth keeping"), 0L);
        const QByteArray before = readAll(registry::filePath());
        QVERIFY(full.fill(100));

        QVERIFY(registry::setString(QStringLiteral("SOFTWARE\\DQ SoftWare\\dqPlayer\\playParameters"), "lastPlayFileName",
                                    "/music/a.mp3") != 0);
        QVERIFY(registry::setString(playSet, "Setting0", "changed") != 0);
        QCOMPARE(readAll(registry::filePath()), before);
        QByteArray bytes;
        QCOMPARE(registry::getString(playSet, "Setting0", bytes), 0L);
        QCOMPARE(bytes, QByteArray("a value worth keeping"));
        QCOMPARE(full.files(), QStringList{"dqPlayer.reg"});
    }

    // A large settings file is parsed once, not once per setting read, and a
    // change made to it from outside is still seen.
    void largeFileIsReadOnce()
    {
        // Keys of another program, each with four values, are added until the text passes 4 MiB;
        // the player's key comes last, so reading it means the whole file was parsed.
        QByteArray big = "REGEDIT4\r\n";
        int keys = 0;
        while (big.size() < 4 * 1024 * 1024) {
            big += "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\Key" + QByteArray::number(keys++) + "]\r\n";
            for (int v = 0; v < 4; ++v)
                big += "\"Value" + QByteArray::number(v) + "\"=\"some stored text of another program\"\r\n";
        }
        big += "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet]\r\n\"PlayMode\"=\"2\"\r\n";
        writeAll(file, big);
        QByteArray bytes;
        for (int i = 0; i < 300; ++i) {
            QCOMPARE(registry::getString(playSet, "PlayMode", bytes), 0L);
            QVERIFY(registry::getString(playSet, "Language", bytes) != 0);
        }
        // keys was incremented after its last use, so keys - 1 names the final Other key.
        QCOMPARE(registry::getString(QStringLiteral("SOFTWARE\\Other\\Key%1").arg(keys - 1), "value3", bytes), 0L);

        // Replaced from outside: the next read sees the new content.
        writeAll(file, "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet]\r\n\"PlayMode\"=\"1\"\r\n");
        QCOMPARE(registry::getString(playSet, "PlayMode", bytes), 0L);
        QCOMPARE(bytes, QByteArray("1"));
        // Rewritten in place with the same size within the same clock tick.
        writeAll(file, "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\DQ SoftWare\\dqPlayer\\playSet]\r\n\"PlayMode\"=\"0\"\r\n");
        // The two replacement files have the same length and differ only in the digit, so the
        // change has to be seen without relying on the size.
        QCOMPARE(registry::getString(playSet, "PlayMode", bytes), 0L);
        QCOMPARE(bytes, QByteArray("0"));
    }

    // The folder for the file cannot be made, so both writes fail, and a name holding a newline
    // cannot become one line; after returning to the good file, key paths with an empty part or
    // with ']' are refused.
    void writerReportsFailure()
    {
        // The settings folder cannot be created where a file stands.
        writeAll(dir.filePath("blocker"), "x");
        registry::setFilePath(dir.filePath("blocker/dqPlayer.reg"));
        QVERIFY(registry::setString(playSet, "PlayMode", "1") != 0);
        QVERIFY(registry::createKey(playSet) != 0);
        QVERIFY(registry::setString(playSet, "bad\nname", "1") != 0);
        registry::setFilePath(file);
        // The C++ literal holds two backslashes in a row, an empty part of the path.
        QVERIFY(registry::createKey(QStringLiteral("SOFTWARE\\\\x")) != 0);
        QVERIFY(registry::createKey(QStringLiteral("SOFTWARE\\x]")) != 0);
    }
};

QTEST_GUILESS_MAIN(tst_registry)
#include "tst_registry.moc"
