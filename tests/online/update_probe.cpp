// A stand-in for a newer (or older) player offered as an update: it carries
// the version block with the version its build gives it and, when started,
// writes its arguments into $HOME/update-probe-started, then ends.
#include "platform/version_info.h"

#include <cstdio>
#include <cstdlib>
#include <string>

DQ_EMBED_VERSION_BLOCK()

int main(int argc, char **argv)
{
    const char *home = std::getenv("HOME");
    if (!home)
        return 1;
    const std::string path = std::string(home) + "/update-probe-started";
    std::FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return 1;
    std::fprintf(f, "args=%d\n", argc - 1);
    for (int i = 1; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    return std::fclose(f) == 0 ? 0 : 1;
}
