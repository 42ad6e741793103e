#pragma once
#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through msgbox::show, so tests can
// answer them without a dialog ever blocking. Styles and answers are the
// Windows message-box numbers the windows were designed around.
namespace msgbox {

enum Style : int {
    OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5,
    Critical = 16, Question = 32, Exclamation = 48, Information = 64,
    DefaultButton2 = 256, DefaultButton3 = 512,
    // The box is made the active window once it is on the screen (and again
    // whenever another copy of the program takes the activation from it),
    // and stays above every other window while it is shown: for a box that
    // speaks when none of the program's windows is there to be in front of.
    SetForeground = 0x10000, Topmost = 0x40000,
};

enum Answer : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct Request {
    QString text;
    int style = OkOnly;
    QString title;
};

// Shows a modal box (or asks the installed answerer) and returns the answer.
int show(const QString &text, int style = OkOnly, const QString &title = QString(), QWidget *parent = nullptr);

// Tests install an answerer; it sees every request and returns the answer.
// With an answerer installed no dialog is ever shown.
using Answerer = std::function<int(const Request &)>;
void setAnswerer(Answerer answerer);
void clearAnswerer();

// The text as a box shows it: a long run with no space (a path) may break
// after its separators, or every so many characters where it has none, so
// that wrapping never cuts it at the box's edge. Only zero-width spaces are
// added; what the user reads is unchanged.
QString breakablePaths(const QString &text);

// The first button of a style (Ok, Abort, Yes or Retry).
int firstButton(int style);

} // namespace msgbox
