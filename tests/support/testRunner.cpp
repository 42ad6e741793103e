// main() of a folder's test program: runs the one test named by the first
// argument (support/testRegistry.h), as the test's own program would have
// run: argv[0] kept, the test's name out, every other argument passed on.
#include "support/testRegistry.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Filled by the tests' static registrations, before main(): a function-local
// static, so that it exists whichever file registers first.
std::map<std::string, testRegistry::Main> &tests()
{
    static std::map<std::string, testRegistry::Main> all;
    return all;
}

const char *g_running = "";

} // namespace

bool testRegistry::add(const char *name, Main main)
{
    return tests().emplace(name, main).second;
}

QStringList testRegistry::selfArguments(const QStringList &args)
{
    return QStringList{QString::fromLocal8Bit(g_running)} + args;
}

int main(int argc, char **argv)
{
    const auto test = argc > 1 ? tests().find(argv[1]) : tests().end();
    if (test == tests().end()) {
        std::fprintf(stderr, "usage: %s <test> [test function[:data row]] [Qt Test options]\ntests:", argv[0]);
        for (const auto &entry : tests())
            std::fprintf(stderr, " %s", entry.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    g_running = argv[1];
    // What derives from the program's name (a message box's default title,
    // the settings' file names) is what it was in the test's own program.
    QCoreApplication::setApplicationName(QString::fromLocal8Bit(g_running));
    std::vector<char *> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    return test->second(argc - 1, args.data());
}
