// The player as the whole-program tests run it: the program itself, with its
// message boxes and dialogs answered from the environment (see
// environmentAnswers.h). Built under the program's own file name, in a folder
// of the tests, so that its windows carry the program's class name.
#include "app/startup.h"
#include "online/welcomeForm.h"
#include "support/environmentAnswers.h"

#include <QtGlobal>

int main(int argc, char **argv)
{
    environmentAnswers::messageBoxes();
    environmentAnswers::dialogs();
    // The tests of a news server that never answers wait out the news
    // panel's deadline; they may give a shorter one.
    if (const int ms = qEnvironmentVariableIntValue("DQ_NEWS_DEADLINE_MS"); ms > 0)
        welcomeForm::setDescriptionDeadline(ms);
    return startup::run(argc, argv);
}
