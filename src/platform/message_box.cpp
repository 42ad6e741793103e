#include "platform/message_box.h"

#include "platform/window.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>

namespace msgbox {

namespace {

Answerer &answerer()
{
    static Answerer a;
    return a;
}

} // namespace

int firstButton(int style)
{
    switch (style & 0x0F) {
    case OkCancel: return Ok;
    case AbortRetryIgnore: return Abort;
    case YesNoCancel: case YesNo: return Yes;
    case RetryCancel: return Retry;
    default: return Ok;
    }
}

namespace {

// A box grows with its text, and a long one (an update's change list) would
// reach past the screen with its buttons. The text is wrapped at the width
// the box really gives it (the toolkit's box is at most half the screen
// wide) and, when it is still taller than the screen allows, scrolls in a
// part of the box that leaves the buttons and the title on the screen.
void keepOnScreen(QMessageBox &box, QWidget *parent)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!label || !grid || !screen)
        return;
    const QRect area = screen->availableGeometry();
    const int room = area.height() * 3 / 5;
    // The icon's column and the box's margins take the rest of the half.
    const int widest = std::max(200, std::min(area.width() / 2, 560) - 90);
    label->setWordWrap(false);
    const int natural = label->sizeHint().width();
    label->setWordWrap(true);
    const int width = std::min(natural, widest);
    label->setFixedWidth(width);
    const int needed = label->heightForWidth(width);
    if (needed <= room)
        return;
    const int at = grid->indexOf(label);
    if (at < 0)
        return;
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(label);
    auto *scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("dq_msgbox_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    label->setFixedSize(width, needed);
    scroll->setWidget(label);
    scroll->setFixedSize(width + scroll->verticalScrollBar()->sizeHint().width(), room);
    grid->addWidget(scroll, row, column, rowSpan, columnSpan);
}

// A box sized by its text alone can be narrower than its own title, which
// the window manager then cuts; and it is placed before its final size is
// known. Both are settled once it has that size, before it is mapped.
class OwnedBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    // Asks the window manager to activate the box as soon as it is on the
    // screen: an activation asked for before the window manager has taken
    // the window in is dropped.
    void comeForwardWhenShown()
    {
        // Not winId(): that would make every control of the owner a window.
        if (!testAttribute(Qt::WA_WState_Created))
            createWinId();
        if (QWindow *handle = windowHandle())
            handle->installEventFilter(this);
        window::keepActiveOverOtherCopies(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
            windowHandle()->removeEventFilter(this);
            window::bringToFront(this);
        }
        return QMessageBox::eventFilter(watched, event);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        if (event->spontaneous())
            return;
        QFont titleFont = font();
        titleFont.setBold(true);
        // The frame's icon and close button take about this much beside it.
        const int titleRoom = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 96;
        const int widest = window::workArea().isEmpty() ? titleRoom : window::workArea().width() * 9 / 10;
        if (width() < titleRoom)
            setFixedSize(std::min(titleRoom, widest), height());
        move(window::centredOn(parentWidget(), size()));
    }
};

} // namespace

QString breakablePaths(const QString &text)
{
    // A run this long with no place to break (a path, an address) would be
    // cut at the box's edge: it may break after its separators, and every
    // so many characters where it has none.
    constexpr int longRun = 40, step = 30;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    int run = 0, sinceBreak = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        out += c;
        if (c.isSpace() || c.unicode() == 0x200B) {
            run = sinceBreak = 0;
            continue;
        }
        ++run;
        ++sinceBreak;
        const bool separator = c == u'/' || c == u'\\' || c == u'_' || c == u'-' || c == u'.' || c == u'?' || c == u'&';
        // A character outside the basic plane is never split.
        const bool pairStart = c.isHighSurrogate();
        const bool lastOfRun = i + 1 >= text.size() || text.at(i + 1).isSpace();
        if (pairStart || lastOfRun)
            continue;
        if (run >= longRun - step && (separator || sinceBreak >= step)) {
            out += QChar(0x200B);
            sinceBreak = 0;
        }
    }
    return out;
}

namespace {

// A box with no window of its own to stay above must still not open behind
// a window the program keeps above all others (the mini strip, a video).
bool programKeepsAWindowOnTop()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && window::isTopmost(w))
            return true;
    return false;
}

} // namespace

int show(const QString &text, int style, const QString &title, QWidget *parent)
{
    if (answerer())
        return answerer()(Request{text, style, title});

    // Owned by the window it speaks for (or the one the user is in), so the
    // window manager keeps it above that window and centres it there. The box
    // waits for its answer in an event loop of its own, where any window may
    // be closed and destroyed (a video window at a track change): the owner,
    // the control that had the keyboard and the box itself are held so that
    // their going is seen, and a box destroyed with its owner counts as
    // closed without an answer.
    const QPointer<QWidget> owner = window::dialogOwner(parent);
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const QPointer<OwnedBox> box = new OwnedBox(owner);
    box->setTextFormat(Qt::PlainText);
    box->setText(breakablePaths(text));
    box->setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    if ((!owner || !window::isTopmost(owner)) && programKeepsAWindowOnTop())
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (style & 0x70) {
    case Critical: box->setIcon(QMessageBox::Critical); break;
    case Question: box->setIcon(QMessageBox::Question); break;
    case Exclamation: box->setIcon(QMessageBox::Warning); break;
    case Information: box->setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QMessageBox::StandardButton b; int answer; };
    std::vector<B> buttons;
    switch (style & 0x0F) {
    case OkCancel: buttons = {{QMessageBox::Ok, Ok}, {QMessageBox::Cancel, Cancel}}; break;
    case AbortRetryIgnore: buttons = {{QMessageBox::Abort, Abort}, {QMessageBox::Retry, Retry}, {QMessageBox::Ignore, Ignore}}; break;
    case YesNoCancel: buttons = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}, {QMessageBox::Cancel, Cancel}}; break;
    case YesNo: buttons = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}}; break;
    case RetryCancel: buttons = {{QMessageBox::Retry, Retry}, {QMessageBox::Cancel, Cancel}}; break;
    default: buttons = {{QMessageBox::Ok, Ok}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const B &b : buttons)
        set |= b.b;
    box->setStandardButtons(set);
    const int defIndex = (style & DefaultButton3) ? 2 : (style & DefaultButton2) ? 1 : 0;
    if (defIndex < int(buttons.size()))
        box->setDefaultButton(buttons[size_t(defIndex)].b);
    keepOnScreen(*box, owner);
    if (style & Topmost)
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window::attachDialog(box, owner);
    if (style & SetForeground)
        box->comeForwardWhenShown();
    box->exec();
    // The keyboard goes back where it was (the playlist's list after its
    // Del question), whatever the window manager activates meanwhile.
    window::returnFocus(owner, focus && owner && focus->window() == owner ? focus.data() : nullptr);
    const auto clicked = box ? box->standardButton(box->clickedButton()) : QMessageBox::NoButton;
    delete box.data();
    for (const B &b : buttons)
        if (b.b == clicked)
            return b.answer;
    // Closed with Esc or the title bar: Cancel where there is one, else No,
    // else the only button.
    for (const int answer : {int(Cancel), int(No)})
        for (const B &b : buttons)
            if (b.answer == answer)
                return b.answer;
    return buttons.front().answer;
}

void setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

void clearAnswerer()
{
    answerer() = nullptr;
}

} // namespace msgbox
