// Libraries loaded on first use: a table is had whole or not at all, and a
// missing library or function comes back as a reason naming it, so that no
// caller runs on a half-found table or mistakes a missing library for a
// result (the update check must refuse when its library is missing).
#include "platform/lazyLibrary.h"

#include <QTest>

#include <sndfile.h>

#include <list>

// Declared for its type only: no library defines it.
extern "C" int dq_absent_function(int);

namespace {

#define SNDFILE_VERSION_ONLY(X) X(sf_version_string)
#define SNDFILE_WITH_ABSENT(X) X(sf_version_string) X(dq_absent_function)

struct VersionOnly {
    DQ_LIBRARY_TABLE(SNDFILE_VERSION_ONLY)
};

struct WithAbsent {
    DQ_LIBRARY_TABLE(SNDFILE_WITH_ABSENT)
};

// Kept for the whole run, as the program keeps each load: a loaded library
// and its table are never freed.
template <class Table>
const lazy_library::Loaded<Table> &kept(lazy_library::Loaded<Table> loaded)
{
    static auto *const all = new std::list<lazy_library::Loaded<Table>>;
    return all->emplace_back(std::move(loaded));
}

} // namespace

class tst_lazyLibrary : public QObject
{
    Q_OBJECT

private slots:
    void wholeTableOrReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("absentFunction");
        QTest::addColumn<QString>("reason");   // how the reason starts; empty: loaded
        // Before "found": once a name is loaded, QLibrary hands out that
        // library whatever version is asked.
        QTest::newRow("another soname version") << "sndfile" << 99 << false << "libsndfile cannot be loaded: ";
        QTest::newRow("found") << "sndfile" << 1 << false << "";
        QTest::newRow("no such library") << "dq-no-such-library" << 1 << false << "libsndfile cannot be loaded: ";
        QTest::newRow("a function missing") << "sndfile" << 1 << true << "libsndfile has no dq_absent_function";
    }

    void wholeTableOrReason()
    {
        QFETCH(QString, name);
        QFETCH(int, version);
        QFETCH(bool, absentFunction);
        QFETCH(QString, reason);
        const QString title = QStringLiteral("libsndfile");
        QString why = QStringLiteral("untouched");
        if (absentFunction) {
            const auto &loaded = kept(lazy_library::loadTable<WithAbsent>(title, name, version));
            QVERIFY(!loaded.get(why));
            QVERIFY2(why.startsWith(reason), qPrintable(why));
            return;
        }
        const auto &loaded = kept(lazy_library::loadTable<VersionOnly>(title, name, version));
        const VersionOnly *table = loaded.get(why);
        if (reason.isEmpty()) {
            QVERIFY(table);
            QCOMPARE(why, QStringLiteral("untouched"));
            QVERIFY(QByteArray(table->sf_version_string()).startsWith("libsndfile"));
        } else {
            QVERIFY(!table);
            QVERIFY2(why.startsWith(reason) && why.size() > reason.size(), qPrintable(why));
        }
    }
};

QTEST_GUILESS_MAIN(tst_lazyLibrary)
#include "tst_lazyLibrary.moc"

// The next test file of the batch (unity build) starts without them.
#undef SNDFILE_VERSION_ONLY
#undef SNDFILE_WITH_ABSENT
