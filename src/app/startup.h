#pragma once

// Creates the application and hands over to the splash window, whose load
// runs the start-up sequence.
namespace startup {
int run(int argc, char **argv);
}
