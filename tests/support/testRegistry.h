#pragma once
// The tests of a folder share one program (cmake/DqLibraries.cmake): each
// Qt test reads the Qt headers once for the whole folder, not once a test.
// This header comes in ahead of every test file (-include), so that the
// test's own QTEST_MAIN registers the test under its name instead of
// defining main(); support/testRunner.cpp's main() runs the test named
// first on the command line, with the rest of the command line, each test
// still in a process of its own:
//   tests/platform/platform_tests tst_mci [function[:row]] [Qt Test options]
#include <QStringList>
#include <QTest>

namespace testRegistry {

// A test's main(): argv as the test program of its own would have had it
// (argv[0] this program, the test's name taken out).
using Main = int (*)(int argc, char **argv);

bool add(const char *name, Main main);

// The arguments that start this program again as the running test, with
// `args` after its name (a test that runs itself as a child).
QStringList selfArguments(const QStringList &args);

} // namespace testRegistry

// The body of a test's main(), registered under `name`. The registering
// object holds no state and touches nothing: every test of the program
// starts as the test alone did.
#define DQ_TEST_MAIN(name)                                                                                   \
    static int dqTestMain_##name(int argc, char **argv);                                                     \
    [[maybe_unused]] static const bool dqTestRegistered_##name = testRegistry::add(#name, dqTestMain_##name); \
    static int dqTestMain_##name(int argc, char **argv)

// Qt's own macros (qtest.h), with main() turned into a registered entry: the
// same application object, made after the class's initMain(), the same
// source path for QFINDTESTDATA.
#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN
#define DQ_QTEST_ENTRY(TestObject, ...)                                  \
    DQ_TEST_MAIN(TestObject)                                             \
    {                                                                    \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__                                                      \
        TestObject tc;                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                       \
        return QTest::qExec(&tc, argc, argv);                            \
    }
#define QTEST_MAIN(TestObject) DQ_QTEST_ENTRY(TestObject, QTEST_MAIN_SETUP())
#define QTEST_GUILESS_MAIN(TestObject) DQ_QTEST_ENTRY(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define QTEST_APPLESS_MAIN(TestObject) DQ_QTEST_ENTRY(TestObject)
