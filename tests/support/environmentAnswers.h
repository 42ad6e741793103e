#pragma once
// The seams through which whole-program tests answer the player's questions.
// They are compiled into the test copy of the program (tests/support/
// testingMain.cpp) and the tests only: the program users run answers nothing
// from its environment, so no environment can consent for the user.
namespace environmentAnswers {

// With DQ_MSGBOX_LOG=<file> each message box's title and text is appended to
// that file as one line and answered with DQ_MSGBOX_ANSWER (a number, default
// the first button) instead of being shown.
void messageBoxes();

// With DQ_DIALOG_ANSWER=<file> each dialog takes its answer from the next line
// of that file instead of being shown: a path for the folder and file
// dialogs, a colour name ("#rrggbb") or a font description (QFont::toString)
// for the others. An empty or missing line is a cancel. Each request is
// appended to DQ_DIALOG_LOG when that is set.
void dialogs();

} // namespace environmentAnswers
