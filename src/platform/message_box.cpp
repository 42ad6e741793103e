#include "platform/message_box.h"

#include "platform/playerApplication.h"
#include "platform/window.h"

#include <QApplication>
#include <QEventLoop>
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
#include <QTimer>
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

// What the window manager's frame adds around a box, learnt from the last
// box it framed: a box is placed before it is mapped, when its own frame is
// not known yet, and a box placed by its size alone reaches past the work
// area's edge by the height of its title bar.
QMargins &knownFrame()
{
    static QMargins frame;
    return frame;
}

bool isPassing(const QWidget *w)
{
    // Menus and tips come and go without taking a box's place.
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen;
}

// A box sized by its text alone can be narrower than its own title, which
// the window manager then cuts; and it is placed before its final size is
// known. Both are settled once it has that size, before it is mapped.
//
// A box is no child of the window it speaks for: it waits for its answer in
// an event loop of its own, where that window may hide or be destroyed (a
// video window at a track change), and it must stay until it is answered.
// When its owner goes it passes to the main window, or to none, and stays
// above the player's windows; a window the player shows while it is up does
// not cover it.
class OwnedBox : public QMessageBox
{
public:
    OwnedBox() = default;

    // The window it is shown over: centred on it while that is shown, else
    // on the main window's place, else on the work area.
    void standOver(QWidget *over) { m_over = over; }

    // The window it belongs to, as attachDialog made it.
    void belongTo(QWidget *owner)
    {
        disconnect(m_ownerGone);
        m_owner = owner;
        if (!owner)
            return;
        m_ownerGone = connect(owner, &QObject::destroyed, this, [this] { ownerLeft(); });
    }

    // Asks the window manager to activate the box as soon as it is on the
    // screen: an activation asked for before the window manager has taken
    // the window in is dropped.
    void comeForwardWhenShown() { m_comeForward = true; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == windowHandle() && windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed() && !m_framed) {
            m_framed = true;
            settleOnScreen();
            window::raiseAboveUnmanaged(this);
            if (m_comeForward)
                window::bringToFront(this);
        } else if (watched == m_owner && event->type() == QEvent::Hide && isVisible()) {
            QTimer::singleShot(0, this, [this] {
                if (isVisible() && (!m_owner || !m_owner->isVisible()))
                    ownerLeft();
            });
        } else if (event->type() == QEvent::Show && isVisible() && watched != this && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && !isPassing(w) && w->windowType() != Qt::Dialog)
                QTimer::singleShot(0, this, [this, shown = QPointer<QWidget>(w)] { stayAbove(shown); });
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
        QRect over;
        if (m_over && m_over->window()->isVisible())
            over = m_over->window()->frameGeometry();
        else if (QWidget *main = window::mainWindow())
            over = main->frameGeometry();
        // A move places the frame's corner.
        move(window::centredOver(over, size(), knownFrame()));
        // Its own expose, its owner's hide and the player's other windows
        // showing are all seen from here while it is up.
        qApp->installEventFilter(this);
    }

    void hideEvent(QHideEvent *event) override
    {
        qApp->removeEventFilter(this);
        QMessageBox::hideEvent(event);
    }

private:
    // The frame is known once the window manager has framed the box: a
    // guess that was wrong (the first box, another frame) is put right.
    void settleOnScreen()
    {
        const QRect frame = frameGeometry(), inner = geometry();
        if (frame == inner)
            return;
        knownFrame() = QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                                frame.bottom() - inner.bottom());
        const QRect area = window::workArea();
        if (area.isEmpty() || area.contains(frame))
            return;
        QRect r = frame;
        r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
        r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
        move(r.topLeft());
    }

    void ownerLeft()
    {
        QWidget *next = window::mainWindow();
        if (!next || !next->isVisible() || next == m_owner)
            next = nullptr;
        belongTo(next);
        window::reattachDialog(this, next);
        stayAbove(nullptr);
    }

    void stayAbove(const QWidget *shown)
    {
        if (!isVisible())
            return;
        if (!window::isTopmost(this) && (!m_owner || (shown && window::isTopmost(shown))))
            window::setTopmost(this, true);
        raise();
        window::raiseAboveUnmanaged(this);
    }

    QPointer<QWidget> m_over;
    QPointer<QWidget> m_owner;
    QMetaObject::Connection m_ownerGone;
    bool m_comeForward = false;
    bool m_framed = false;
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

// A box must not open behind a window the program keeps above all others
// (the desktop strip, a video), whichever window it belongs to: the window
// manager keeps a box above its owner, not above those.
bool programKeepsAWindowOnTop()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && window::isTopmost(w))
            return true;
    return false;
}

// A modal dialog or box the user is answering now that a box for `parent`
// would come over: one the box does not speak for. Nothing else can raise a
// box while such a dialog holds every window but the player itself (a
// track's end, a download, the engine).
QWidget *otherModal(const QWidget *parent)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return nullptr;
    if (parent && parent->window() == modal->window())
        return nullptr;
    return modal;
}

// The window a box for `parent` must not take the keys from: such a modal
// dialog, and for a box the player raises by itself also any window of the
// program the user works in while it has the keyboard (settings, About, an
// input dialog...), unless the box speaks for that very window.
QWidget *windowInUse(const QWidget *parent, bool byPlayer)
{
    if (QWidget *modal = otherModal(parent))
        return modal;
    if (!byPlayer)
        return nullptr;
    QWidget *working = window::workingWindow();
    if (working && parent && parent->window() == working)
        return nullptr;
    return working;
}

// Waits, taking every event, until the user is done with that window: it
// has closed or hidden, or it has lost the keyboard. True when it had to
// wait.
bool waitForWindowInUse(const QPointer<QWidget> &parent, bool byPlayer)
{
    if (!windowInUse(parent, byPlayer))
        return false;
    QEventLoop loop;
    // Looked at again once the change is done: a dialog leaves the toolkit's
    // modal windows as it goes, the keyboard settles in the window that
    // takes it.
    const auto again = [&loop, &parent, byPlayer] {
        QTimer::singleShot(0, &loop, [&loop, &parent, byPlayer] {
            if (!windowInUse(parent, byPlayer))
                loop.quit();
        });
    };
    struct Watch : QObject {
        std::function<void()> again;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
                again();
            return false;
        }
    } watch;
    watch.again = again;
    qApp->installEventFilter(&watch);
    const QMetaObject::Connection focus = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &loop, again);
    loop.exec();
    QObject::disconnect(focus);
    qApp->removeEventFilter(&watch);
    return true;
}

// A box the player raises by itself: not one the user's own input brings
// (a key, a click, a window manager's close), nor one of the start-up, nor
// one asked to be in the foreground, nor the question of the window the user
// is in.
bool raisedByItself(int style, const QWidget *parent)
{
    if (!eventOrigin::byPlayer() || (style & SetForeground) || !window::playerSurfaceShown())
        return false;
    return !(parent && parent->window()->isActiveWindow());
}

} // namespace

int show(const QString &text, int style, const QString &title, QWidget *parent)
{
    if (answerer())
        return answerer()(Request{text, style, title});

    const QPointer<QWidget> given = parent;
    const bool byItself = raisedByItself(style, parent);
    const bool waited = waitForWindowInUse(given, byItself);
    // Typed into another program, keys stay there: the box comes up
    // without the keyboard, and takes it when the user turns to it.
    const bool quiet = byItself && window::anotherProgramHasKeyboard();
    // Belongs to the window it speaks for (or the one the user is in), so
    // the window manager keeps it above that window. The box waits for its
    // answer in an event loop of its own, where any window may be closed and
    // destroyed (a video window at a track change): the owner and the control
    // that had the keyboard are held so that their going is seen.
    const QPointer<QWidget> owner = window::dialogOwner(given);
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const QPointer<OwnedBox> box = new OwnedBox;
    // Shown over the window it speaks for; one that is hidden or given none
    // (a hidden editor's question at the program's end) stands over the
    // main window's place, not over whatever happens to be shown (the strip).
    box->standOver(given ? given.data() : owner.data());
    box->setTextFormat(Qt::PlainText);
    box->setText(breakablePaths(text));
    box->setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    if (programKeepsAWindowOnTop())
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
    box->belongTo(owner);
    // One that waited comes forward when the dialog it waited for has gone,
    // whichever window the window manager activates then. Only a box asked
    // to be in the foreground (the second copy's) also keeps the activation
    // against the other copies' windows: two boxes that each took it back
    // would trade it between them for as long as both are up.
    if (quiet) {
        // Modal already as it is mapped: its exec then only waits.
        box->setWindowModality(Qt::ApplicationModal);
        window::showWithoutAsking(box);
    } else if ((style & SetForeground) || waited) {
        box->comeForwardWhenShown();
    }
    if (style & SetForeground)
        window::keepActiveOverOtherCopies(box);
    box->exec();
    // The keyboard goes back where it was (the playlist's list after its
    // Del question), whatever the window manager activates meanwhile.
    window::returnFocus(owner, focus && owner && focus->window() == owner ? focus.data() : nullptr);
    // Only the program's end takes a box down unanswered; that counts as
    // closed without an answer below.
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
