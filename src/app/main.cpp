/*
 * Hands the command-line arguments to startup::run and returns its result as the process exit
 * code.
 */
#include "app/startup.h"

int main(int argc, char **argv)
{
    return startup::run(argc, argv);
}
