/*
 * Holds the one playerEvents object and the window answers, which answerFrom replaces whole.
 */
#include "engine/playerEvents.h"

playerEvents &playerEvents::instance()
{
    static playerEvents events;
    return events;
}

namespace player {

namespace {
WindowAnswers g_answers;
} // namespace

void answerFrom(const WindowAnswers &answers)
{
    g_answers = answers;
}

const WindowAnswers &windowAnswers()
{
    return g_answers;
}

} // namespace player
