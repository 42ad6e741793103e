// The player as the whole-program tests run it: the program itself, with its
// message boxes and dialogs answered from the environment (see
// environmentAnswers.h). Built under the program's own file name, in a folder
// of the tests, so that its windows carry the program's class name.
#include "app/startup.h"
#include "support/environmentAnswers.h"

int main(int argc, char **argv)
{
    environmentAnswers::messageBoxes();
    environmentAnswers::dialogs();
    return startup::run(argc, argv);
}
