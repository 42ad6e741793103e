#pragma once
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

class QObject;
class QWidget;

// The control texts of the windows, kept as data (texts/window_texts.tsv): one
// row per window, control and property, a column per language. Every window
// procedure applies its rows through here, so all windows treat a caption,
// a tooltip, a text box and a visibility flag alike.
namespace textTable {

// A cell of the text tables as text: \r \n \t \0 and \\ stand for their
// characters, and "\+", which joins the pieces of a composed caption, leaves
// nothing of itself.
QString unescape(const QString &cell);

struct Row {
    QString window;
    QString control;   // "Form" is the window itself
    QString property;  // Caption, ToolTipText, Text or Visible
    QString text[4];   // Chinese, English, French, Japanese; CR LF kept
};

// Only these codes select a language; every other one sets nothing.
inline bool isLanguage(int code) { return code >= 0 && code <= 3; }

// Every row of the table, in file order.
const QList<Row> &rows();
// The rows of one window, in the order they are set.
QList<Row> rowsOf(const QString &window);
// The text of a row, or an empty string for a code outside 0-3 or a missing row.
QString text(const QString &window, const QString &control, const QString &property, int code);

// A named control of `form` ("Form" is the form): widgets, actions and
// menus alike, at any depth. Null when there is none.
QObject *control(QWidget *form, const QString &name);

// Writes one property. Captions and texts are plain text; CR LF becomes a
// line break; "&" in a button, frame, menu or action caption shows as
// itself; a label whose caption changes takes the size of its new text
// (unless it wraps). Returns false for a property the control does not have.
bool setText(QObject *control, const QString &property, const QString &value, QWidget *form = nullptr);

// Sets the rows of `window` in `form` for language `code`, in table order.
// A code outside 0-3 sets nothing. A control the form lacks, or a property
// it cannot take, stops the window there (the later rows keep what they
// have) and returns false. `compose` may rewrite a row's text before it is
// written (the about box appends the version).
using Compose = std::function<QString(const Row &row, const QString &text)>;
bool apply(QWidget *form, const QString &window, int code, const Compose &compose = {});

// The window named `name`, created hidden (its Load run) when the
// application knows how to create it; otherwise a loaded top-level widget of
// that name, or null.
QWidget *form(const QString &name);
// The application's way of reaching a window by name (see windowList).
void setFormSource(std::function<QWidget *(const QString &name)> source);

} // namespace textTable
