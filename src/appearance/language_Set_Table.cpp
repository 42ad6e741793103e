/*
 * Loads the window text table once from its resource file and writes its rows onto live widgets.
 * load splits each line into a window, a control, a property and four unescaped language cells,
 * and rows() keeps that list for the rest of the program's run. apply walks one window's rows in
 * file order and finds each control by name with control(). An optional compose may rewrite the
 * text, and setText then picks the widget call by the property and by the control's type. form()
 * finds a window by name through an installed source, then the known forms, then the top-level
 * widgets.
 */
#include "appearance/language_Set_Table.h"

#include "controls/dqButton.h"
#include "core/Controls.h"
#include "core/Form.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

Q_LOGGING_CATEGORY(lcTextTable, "dq.appearance.language")

namespace textTable {

namespace {

// Language columns per row, so a data row must have exactly 3 + 4 = 7 tab-separated cells.
constexpr int languageCount = 4;

// Blank lines and lines starting with # are skipped. The first remaining line is the header and is
// dropped, and every later line becomes a Row. A missing resource gives an empty list, so every
// window then has no rows to set.
QList<Row> load()
{
    QList<Row> out;
    QFile f(QStringLiteral(":/texts/window_texts.tsv"));
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcTextTable) << "window text table missing";
        return out;
    }
    bool header = true;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (header) {
            header = false;
            continue;
        }
        const QStringList cells = line.split(u'\t');
        // A row with any other cell count is logged by its first two cells and passed over, and
        // the rows after it still load. For example, a line of 6 cells is skipped.
        if (cells.size() != 3 + languageCount) {
            qCWarning(lcTextTable) << "bad row in the window text table:" << cells.value(0) << cells.value(1);
            continue;
        }
        Row row{cells[0], cells[1], cells[2], {}};
        for (int i = 0; i < languageCount; ++i)
            row.text[i] = unescape(cells[3 + i]);
        out.append(row);
    }
    return out;
}

// Line breaks of the data are CR LF; widgets break on LF alone and would
// show the CR.
QString atWidget(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

// Button, frame and menu captions would take "&" as a mnemonic mark.
QString literal(const QString &text)
{
    // CR LF is turned into LF first, then each & is doubled. For example, "Save & Exit" becomes
    // "Save && Exit", which the widget shows as "Save & Exit".
    QString out = atWidget(text);
    out.replace(u'&', QLatin1String("&&"));
    return out;
}

std::function<QWidget *(const QString &)> &formSource()
{
    static std::function<QWidget *(const QString &)> source;
    return source;
}

// Sets a Caption through the first type that matches, in this order: the form itself (as window
// title), dqButton, QLabel, any other QAbstractButton, QGroupBox, QMenu, QAction, then any other
// top-level widget. Returns false when none matches.
bool setCaption(QObject *control, const QString &value, QWidget *form)
{
    if (form && control == form) {
        form->setWindowTitle(atWidget(value));
        return true;
    }
    if (auto *button = qobject_cast<dqButton *>(control)) {
        // Rebuilds its faces even for the same text, so the face always
        // shows the caption in the current font.
        button->setCaption(atWidget(value));
        return true;
    }
    if (auto *label = qobject_cast<QLabel *>(control)) {
        // A caption of another language is longer or shorter than the one
        // the label was laid out for: it takes the size of its new text, so
        // no language is clipped. Wrapped labels keep their box.
        // A wrapped one, or one whose font's lines are taller than its box,
        // grows where its window leaves room.
        const QString text = atWidget(value);
        // An unchanged text skips both the set and adjustSize, but growIntoRoom below still runs.
        if (label->text() != text) {
            // A Label takes the text through its own setCaption. A plain QLabel is forced to plain
            // text, so markup in the table shows as written.
            if (auto *own = qobject_cast<Label *>(label))
                own->setCaption(text);
            else {
                label->setTextFormat(Qt::PlainText);
                label->setText(text);
            }
            if (!label->wordWrap())
                label->adjustSize();
        }
        growIntoRoom(label);
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setText(literal(value));
        return true;
    }
    if (auto *frame = qobject_cast<QGroupBox *>(control)) {
        frame->setTitle(literal(value));
        return true;
    }
    if (auto *menu = qobject_cast<QMenu *>(control)) {
        menu->setTitle(literal(value));
        return true;
    }
    if (auto *action = qobject_cast<QAction *>(control)) {
        action->setText(literal(value));
        return true;
    }
    if (auto *window = qobject_cast<QWidget *>(control); window && window->isWindow()) {
        window->setWindowTitle(atWidget(value));
        return true;
    }
    return false;
}

bool setBoxText(QObject *control, const QString &value)
{
    if (auto *edit = qobject_cast<QPlainTextEdit *>(control)) {
        edit->setPlainText(atWidget(value));
        return true;
    }
    if (auto *edit = qobject_cast<QTextEdit *>(control)) {
        edit->setPlainText(atWidget(value));
        return true;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(value);
        return true;
    }
    return false;
}

} // namespace

// Copies the cell one character at a time, and a backslash takes the next character with it. For
// example, A\r\nB gives A, CR, LF, B; "Ver\+" gives "Ver"; "\\" gives one backslash; and "\q"
// gives q.
QString unescape(const QString &cell)
{
    QString out;
    out.reserve(cell.size());
    for (int i = 0; i < cell.size(); ++i) {
        const QChar c = cell[i];
        // A backslash that ends the cell has no partner and is kept as a plain backslash.
        if (c != u'\\' || i + 1 >= cell.size()) {
            out += c;
            continue;
        }
        switch (cell[++i].unicode()) {
        case 'r': out += u'\r'; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case '0': out += QChar(0); break;
        case '+': break;
        default: out += cell[i]; break;
        }
    }
    return out;
}

const QList<Row> &rows()
{
    // A function-local static: the table is loaded on the first call and never reloaded.
    static const QList<Row> table = load();
    return table;
}

QList<Row> rowsOf(const QString &window)
{
    QList<Row> out;
    for (const Row &row : rows())
        if (row.window == window)
            out.append(row);
    return out;
}

QString text(const QString &window, const QString &control, const QString &property, int code)
{
    if (!isLanguage(code))
        return {};
    for (const Row &row : rows())
        if (row.window == window && row.control == control && row.property == property)
            return row.text[code];
    return {};
}

QObject *control(QWidget *form, const QString &name)
{
    if (!form)
        return nullptr;
    if (name == QLatin1String("Form"))
        return form;
    // findChild searches the whole tree below form, so a control at any depth is found; where two
    // share a name, only one is returned.
    return form->findChild<QObject *>(name);
}

bool setText(QObject *control, const QString &property, const QString &value, QWidget *form)
{
    if (!control)
        return false;
    if (property == QLatin1String("Caption"))
        return setCaption(control, value, form);
    if (property == QLatin1String("ToolTipText")) {
        if (auto *w = qobject_cast<QWidget *>(control)) {
            w->setToolTip(atWidget(value));
            return true;
        }
        if (auto *action = qobject_cast<QAction *>(control)) {
            action->setToolTip(atWidget(value));
            return true;
        }
        return false;
    }
    if (property == QLatin1String("Text"))
        return setBoxText(control, value);
    if (property == QLatin1String("Visible")) {
        auto *w = qobject_cast<QWidget *>(control);
        if (!w || (value != QLatin1String("True") && value != QLatin1String("False")))
            return false;
        w->setVisible(value == QLatin1String("True"));
        return true;
    }
    return false;
}

bool apply(QWidget *form, const QString &window, int code, const Compose &compose)
{
    // A code outside 0-3 counts as success, with nothing set.
    if (!isLanguage(code))
        return true;
    if (!form) {
        qCWarning(lcTextTable) << "no window" << window << "for its texts";
        return false;
    }
    for (const Row &row : rows()) {
        if (row.window != window)
            continue;
        QObject *target = control(form, row.control);
        const QString value = compose ? compose(row, row.text[code]) : row.text[code];
        // Rows before the failing one stay set; the failing row and every later row are not
        // written.
        if (!setText(target, row.property, value, form)) {
            qCWarning(lcTextTable) << window << "has no" << row.control << row.property
                                   << "; its later texts stay";
            return false;
        }
    }
    return true;
}

QWidget *form(const QString &name)
{
    // Lookup order is the installed source, then any Form whose objectName or class name equals
    // name, then a top-level widget with that objectName. The first hit wins.
    if (formSource())
        if (QWidget *w = formSource()(name))
            return w;
    for (Form *f : forms::all())
        if (f->objectName() == name || QLatin1String(f->metaObject()->className()) == name)
            return f;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops)
        if (w->objectName() == name)
            return w;
    return nullptr;
}

void setFormSource(std::function<QWidget *(const QString &name)> source)
{
    formSource() = std::move(source);
}

} // namespace textTable
