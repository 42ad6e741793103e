/*
 * Shows the common pickers (folder, open or save file, colour, font) as modal Qt dialogs and turns
 * each result into a plain value for the caller. Every public call fills a Request and passes it
 * to ask. When an answerer is installed, ask returns that answerer's reply. Otherwise it runs a
 * lambda that builds the real dialog and shows it through runOwned. The answerer is one function
 * object in a function-local static, shared by all calls and replaced or emptied by setAnswerer
 * and clearAnswerer. nameFilters and caseFreePattern turn a Windows-style filter string into the
 * file dialog's filter list before it goes into the Request.
 */
#include "core/myCommondialog.h"

#include "core/setControl.h"
#include "platform/numbers.h"
#include "platform/units.h"
#include "platform/window.h"

#include <QApplication>

#include <QColorDialog>
#include <QAbstractScrollArea>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QLineEdit>
#include <QFontDialog>
#include <QLoggingCategory>
#include <QPalette>
#include <QWidget>

Q_LOGGING_CATEGORY(lcDialogs, "dq.core.dialogs")

namespace myCommondialog {

namespace {

// A function-local static, so the answerer exists at its first use from any file; it stays empty
// until setAnswerer is called.
Answerer &answerer()
{
    static Answerer a;
    return a;
}

} // namespace

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Folder: return QStringLiteral("folder");
    case Kind::OpenFile: return QStringLiteral("open");
    case Kind::SaveFile: return QStringLiteral("save");
    case Kind::Colour: return QStringLiteral("colour");
    case Kind::Font: return QStringLiteral("font");
    }
    // Reached only for a value outside the five enumerators, which gives an empty name.
    return {};
}

void setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

void clearAnswerer()
{
    answerer() = nullptr;
}

// Wraps each letter that has two cases in a bracket class, so "*.Mp3" becomes "*.[mM][pP]3" while
// digits and wildcards pass through unchanged. Only the exact text "*.*" becomes "*", so names
// without a dot match too.
QString caseFreePattern(const QString &pattern)
{
    if (pattern == QLatin1String("*.*"))
        return QStringLiteral("*");
    QString out;
    for (const QChar c : pattern) {
        // A letter whose lower and upper forms are the same is copied as it is, because a class
        // with one member would add nothing.
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += u'[' + c.toLower() + c.toUpper() + u']';
        else
            out += c;
    }
    return out;
}

QStringList nameFilters(const QString &filter)
{
    // A text holding any NUL is split only on NUL, so a "|" inside it stays literal. For example,
    // "Lyrics (*.lrc)|*.lrc" splits into "Lyrics (*.lrc)" and "*.lrc".
    QStringList parts = filter.split(filter.contains(QChar(0)) ? QChar(0) : QChar(u'|'));
    // A NUL-terminated filter ends with empty parts.
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList out;
    // Parts are read in pairs, a description and then its patterns; a last description with no
    // pattern part is dropped. The example pair becomes "Lyrics (*.lrc) (*.[lL][rR][cC])".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts.at(i + 1).split(u';', Qt::SkipEmptyParts))
            patterns << caseFreePattern(p.trimmed());
        // The dialog reads the patterns from the last "( )" of the text; the
        // description keeps its own wording in front of it.
        out << parts.at(i).trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return out;
}

} // namespace myCommondialog

using namespace myCommondialog;

namespace {

// When the real dialog code throws, the error is logged and a default Answer is returned, which
// reads as a cancel because accepted starts false.
Answer ask(const Request &request, const std::function<Answer()> &show)
{
    if (answerer())
        return answerer()(request);
    try {
        return show();
    } catch (const std::exception &e) {
        qCWarning(lcDialogs) << "dialog failed:" << e.what();
        return {};
    }
}

// Runs a picker owned by the caller's window: kept above it, never
// minimised away, and the keyboard back in that window once it closes.
bool runOwned(QDialog &dialog, QWidget *owner)
{
    // The dialog waits in an event loop of its own, where the control that
    // had the keyboard, or its window, may be destroyed.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    // A guarded pointer, so returnFocus receives null rather than a dangling owner if the window
    // is destroyed during exec.
    const QPointer<QWidget> keptOwner = owner;
    window::attachDialog(&dialog, owner);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Focus is handed back to the saved control only if it and the owner both still exist and the
    // control sits in the owner's window; otherwise null is passed.
    window::returnFocus(keptOwner, focus && keptOwner && focus->window() == keptOwner ? focus.data() : nullptr);
    return accepted;
}

} // namespace

QString browse_Folder(QWidget *owner, const QString &title, const QString &startFolder)
{
    Request r;
    r.kind = Kind::Folder;
    r.title = title;
    // A folder that is gone opens the picker where the toolkit would, not in
    // some parent the user never chose.
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        r.initialFolder = startFolder;
    // The lambda reads r.initialFolder, so a start folder that is missing or not a directory
    // reaches QFileDialog as an empty directory.
    const Answer a = ask(r, [&] {
        Answer ans;
        QWidget *parent = window::dialogOwner(owner);
        QFileDialog dialog(parent, title, r.initialFolder);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        if (runOwned(dialog, parent) && !dialog.selectedFiles().isEmpty())
            ans.path = dialog.selectedFiles().constFirst();
        // A picker that returns no path counts as a cancel even after OK.
        ans.accepted = !ans.path.isEmpty();
        return ans;
    });
    // An answerer's reply is checked the same way, since it may claim acceptance with an empty
    // path. The slash is added only when it is missing: "/music" gives "/music/" and "/" stays
    // "/".
    if (!a.accepted || a.path.isEmpty())
        return {};
    // The root already ends with its separator.
    return a.path.trimmed().endsWith(u'/') ? a.path : a.path + u'/';
}

QString file_Dialog(QWidget *owner, int mode, const QString &title, const QString &defaultName,
                    const QString &filter, const QString &initialFolder, const QString &defaultExt)
{
    Request r;
    // Only mode 1 opens a file; 0, 2 and every other value give the save dialog.
    r.kind = mode == 1 ? Kind::OpenFile : Kind::SaveFile;
    r.title = title;
    r.defaultName = defaultName;
    r.nameFilters = nameFilters(filter);
    r.initialFolder = initialFolder;
    r.defaultExt = defaultExt;
    // The lambda captures by reference, which holds because ask runs it before returning.
    const Answer a = ask(r, [&] {
        QWidget *parent = window::dialogOwner(owner);
        QFileDialog dialog(parent, title, initialFolder);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The combo then shows only the descriptions, so the bracketed patterns that nameFilters
        // appends stay out of view.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        if (!r.nameFilters.isEmpty())
            dialog.setNameFilters(r.nameFilters);
        if (mode == 1) {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
        }
        // setDefaultSuffix appends the extension when the typed name has none.
        if (!defaultExt.isEmpty())
            dialog.setDefaultSuffix(defaultExt);
        if (!defaultName.isEmpty())
            dialog.selectFile(defaultName);
        Answer ans;
        if (runOwned(dialog, parent) && !dialog.selectedFiles().isEmpty()) {
            ans.accepted = true;
            ans.path = dialog.selectedFiles().constFirst();
        }
        return ans;
    });
    return a.accepted ? a.path : QString();
}

bool choose_Color(QWidget *owner, quint32 &foreColor)
{
    Request r;
    r.kind = Kind::Colour;
    r.colour = units::fromVbColor(foreColor);
    // Before each real dialog, every custom colour slot is reset to black, so picks from earlier
    // calls do not reappear; an answerer skips this reset.
    const Answer a = ask(r, [&] {
        // Custom colours are not kept from one call to the next.
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, Qt::black);
        Answer ans;
        QWidget *parent = window::dialogOwner(owner);
        QColorDialog dialog(r.colour, parent);
        if (runOwned(dialog, parent))
            ans.colour = dialog.selectedColor();
        // A cancel leaves the colour invalid, so validity alone decides acceptance.
        ans.accepted = ans.colour.isValid();
        return ans;
    });
    // foreColor is written only on acceptance; on cancel it keeps the caller's value.
    if (!a.accepted || !a.colour.isValid())
        return false;
    foreColor = units::toVbColor(a.colour);
    return true;
}

bool choose_Color(QWidget *owner, QWidget *target)
{
    if (!target)
        return false;
    // A line box keeps its text colour as Text, a label as WindowText.
    const QPalette::ColorRole role = qobject_cast<QLineEdit *>(target) || qobject_cast<QAbstractScrollArea *>(target)
        ? QPalette::Text
        : QPalette::WindowText;
    // The start colour comes from Text for line edits and scroll areas and from WindowText for
    // every other widget.
    quint32 colour = units::toVbColor(target->palette().color(role));
    if (!choose_Color(owner, colour))
        return false;
    QPalette p = target->palette();
    const QColor c = units::fromVbColor(colour);
    // All three text roles get the choice, so the widget shows it whichever role it paints with.
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    target->setPalette(p);
    return true;
}

namespace {

// Shows the font picker on `start`; on OK fills the five fields the program keeps.
bool pickFont(QWidget *owner, const QFont &start, QString &name, int &size, bool &bold, bool &italic, bool &underline)
{
    Request r;
    r.kind = Kind::Font;
    r.font = start;
    const Answer a = ask(r, [&] {
        Answer ans;
        QWidget *parent = window::dialogOwner(owner);
        QFontDialog dialog(start, parent);
        ans.accepted = runOwned(dialog, parent);
        // On cancel the start font stands in, but the outputs are filled only after the check
        // below.
        ans.font = ans.accepted ? dialog.selectedFont() : start;
        return ans;
    });
    if (!a.accepted)
        return false;
    bold = a.font.bold();
    italic = a.font.italic();
    underline = a.font.underline();
    name = a.font.family();
    // Fractional sizes round half to even: 10.5 points gives 10, 11.5 gives 12.
    size = num::roundHalfEvenInt(a.font.pointSizeF());
    return true;
}

} // namespace

bool choose_Font(QWidget *owner, QWidget *target)
{
    if (!target)
        return false;
    QString name;
    int size = 0;
    bool bold = false, italic = false, underline = false;
    if (!pickFont(owner, target->font(), name, size, bold, italic, underline))
        return false;
    // Starts from the target's current font, so properties the picker does not report, such as
    // strike-out, are kept.
    QFont f = target->font();
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setFamily(name);
    // A size that is not positive leaves the target's size as it is. A pixel-sized font reports
    // -1, which rounds to -1.
    if (size > 0)
        f.setPointSize(size);
    target->setFont(f);
    return true;
}

bool choose_Font(QWidget *owner, lrcFont_Type &record)
{
    // A record size of 0 or less leaves QFont's default point size.
    QFont start(record.Name);
    if (record.Size > 0)
        start.setPointSize(record.Size);
    start.setBold(record.Bold);
    start.setItalic(record.Italic);
    start.setUnderline(record.Underline);
    QString name;
    int size = 0;
    bool bold = false, italic = false, underline = false;
    if (!pickFont(owner, start, name, size, bold, italic, underline))
        return false;
    record.Bold = bold;
    record.Italic = italic;
    record.Underline = underline;
    record.Name = name;
    // Stored even when it is not positive, unlike the widget overload.
    record.Size = size;
    return true;
}
