#include "core/Form.h"

#include "core/eventTap.h"

#include "platform/units.h"
#include "platform/virtualKey.h"
#include "platform/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <map>
#include <vector>

Q_LOGGING_CATEGORY(lcForms, "dq.core.forms")

namespace {

struct Entry {
    std::type_index type;
    QPointer<Form> form;
};

std::vector<Entry> &registry()
{
    static std::vector<Entry> r;
    return r;
}

// Windows unloaded but not yet deleted: their deleteLater needs one more
// turn of the event loop, which a quitting program may never take.
std::vector<QPointer<Form>> &unloading()
{
    static std::vector<QPointer<Form>> u;
    return u;
}

void destroyAtExit()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        qAddPostRoutine(forms::destroyAll);
    }
}

} // namespace

Form::Form(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    qApp->installEventFilter(this);
    window::keepPlacesTrue();
}

Form::~Form()
{
    for (QObject *child : children())
        if (auto *tap = dynamic_cast<EventTap *>(child))
            tap->disarm();
    forms::detail::forget(this);
}

double Form::Left() const { return units::pixelsToTwips(x()); }
double Form::Top() const { return units::pixelsToTwips(y()); }
double Form::Width() const { return units::pixelsToTwips(width()); }
double Form::Height() const { return units::pixelsToTwips(height()); }

void Form::setLeft(double twips) { Move(twips, Top()); }
void Form::setTop(double twips) { Move(Left(), twips); }
void Form::setWidth(double twips) { Move(Left(), Top(), twips, Height()); }
void Form::setHeight(double twips) { Move(Left(), Top(), Width(), twips); }

void Form::Move(double left, double top, double w, double h)
{
    const QPoint pos(units::twipsToPixels(left), units::twipsToPixels(top));
    if (pos != this->pos())
        QWidget::move(pos);
    if (w >= 0 || h >= 0) {
        const QSize size(w >= 0 ? units::twipsToPixels(w) : width(), h >= 0 ? units::twipsToPixels(h) : height());
        if (size != this->size())
            resize(size);
    }
}

void Form::setVisible(bool visible)
{
    if (visible && !m_shownOnce && isWindow()) {
        m_shownOnce = true;
        placeForFirstShow();
    }
    // Each time: a window the toolkit made afresh carries nothing over.
    if (visible && !ShowInTaskbar && isWindow())
        window::keepOffTaskbar(this);
    QWidget::setVisible(visible);
}

void Form::setPicture(const QImage &picture, bool colourKeyed)
{
    m_picture = picture;
    if (!picture.isNull()) {
        resize(picture.deviceIndependentSize().toSize());
        if (colourKeyed)
            window::applyColourKey(this, picture);
    }
    update();
}

void Form::paintEvent(QPaintEvent *event)
{
    if (m_picture.isNull()) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
}

void Form::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (TakesFocusOnShow && !event->spontaneous() && !testAttribute(Qt::WA_ShowWithoutActivating)) {
        raise();
        activateWindow();
    }
}

void Form::setCaption(const QString &text)
{
    // The toolkit skips a title it already holds, while the desktop may still
    // show a rolled caption written past it.
    if (!m_rollingCaption.isNull() && windowTitle() == text)
        window::writeShownCaption(this, text);
    m_rollingCaption = QString();
    setWindowTitle(text);
}

void Form::setRollingCaption(const QString &shown, const QString &steady)
{
    if (!window::writeShownCaption(this, shown)) {
        m_rollingCaption = QString();
        setWindowTitle(shown);
        return;
    }
    // A new steady text goes through the toolkit (both names), once a track;
    // the rolled text is then written over it again.
    if (windowTitle() != steady) {
        setWindowTitle(steady);
        window::writeShownCaption(this, shown);
    }
    m_rollingCaption = shown;
}

void Form::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A title set straight through the toolkit replaces a rolled caption.
    if (event->type() == QEvent::WindowTitleChange)
        m_rollingCaption = QString();
    // Minimised, a dialog would leave the windows it holds disabled with no
    // visible way back to it.
    if (TakesFocusOnShow && event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                showNormal();
        });
}

void Form::closeEvent(QCloseEvent *event)
{
    // Never destroyed from outside: unloading is the program's own decision.
    event->ignore();
    if (m_unloading)
        return;
    try {
        windowManager_Close();
    } catch (const std::exception &e) {
        qCWarning(lcForms) << "close failed:" << metaObject()->className() << e.what();
    } catch (...) {
        qCWarning(lcForms) << "close failed:" << metaObject()->className();
    }
}

namespace {

// Input that starts something: a disabled window lets none of it through to
// its controls' own filters (drag handles, key taps). Moves and button
// releases still pass, so a drag begun before the window was disabled ends.
bool startsAction(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    if (!startsAction(event->type()))
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this)
        return false;
    // A window held disabled by an open dialog acts on nothing the user gives
    // it, even when the window manager leaves it the focus.
    if (!isEnabled())
        return true;
    if (!KeyPreview || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    if (!w->isWindow() && !isActiveWindow())
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    if (ke->isAutoRepeat() && event->type() == QEvent::KeyRelease)
        return false;
    // Only the receiving widget's first delivery counts (Qt propagates to parents).
    if (w != QApplication::focusWidget() && w != this)
        return false;
    // Every window's handlers take the same codes, the virtual-key codes they
    // were written for; a key without one is not theirs.
    int key = virtualKey::of(ke->key());
    if (key == 0)
        return false;
    if (event->type() == QEvent::KeyPress) {
        m_keysDown.insert(ke->key());
        Form_KeyDown(key, forms::shiftOf(ke->modifiers()));
    } else {
        if (!m_keysDown.remove(ke->key()))
            return false;
        Form_KeyUp(key, forms::shiftOf(ke->modifiers()));
    }
    return key == 0; // a handler that sets the key to 0 swallows it
}

namespace forms {

int shiftOf(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

namespace detail {

QStringList &madeLog()
{
    static QStringList log;
    return log;
}

Form *find(std::type_index type)
{
    for (const Entry &e : registry())
        if (e.type == type && e.form)
            return e.form.data();
    return nullptr;
}

void add(std::type_index type, Form *form)
{
    auto &r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [&](const Entry &e) { return e.type == type || !e.form; }), r.end());
    r.push_back(Entry{type, form});
    destroyAtExit();
}

void forget(Form *form)
{
    auto &r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [&](const Entry &e) { return e.form == form || !e.form; }), r.end());
}

// A window whose creation event fails is logged and lives on as far as it got.
static void runGuarded(Form *form, const char *event, void (Form::*handler)())
{
    try {
        (form->*handler)();
    } catch (const std::exception &e) {
        qCWarning(lcForms) << event << "failed:" << form->metaObject()->className() << e.what();
    } catch (...) {
        qCWarning(lcForms) << event << "failed:" << form->metaObject()->className();
    }
}

void load(Form *form)
{
    const char *name = form->metaObject()->className();
    madeLog().append(QString::fromLatin1(name));
    qCDebug(lcForms) << "made" << name;
    form->m_loading = true;
    runGuarded(form, "Form_Load", &Form::Form_Load);
    form->m_loading = false;
    // The window is registered before its Load, so what dresses it may
    // reach it through forms::get like any other window.
    if (detail::find(typeid(*form)) != form)
        return;
    if (creationHook())
        creationHook()(form);
    runGuarded(form, "Form_Dressed", &Form::Form_Dressed);
}

} // namespace detail

std::function<void(Form *)> &creationHook()
{
    static std::function<void(Form *)> hook;
    return hook;
}

bool unload(Form *form, int unloadMode)
{
    if (!form || form->m_unloading)
        return true;
    bool cancel = false;
    form->Form_QueryUnload(cancel, unloadMode);
    if (cancel)
        return false;
    form->Form_Unload(cancel);
    if (cancel)
        return false;
    form->m_unloading = true;
    detail::forget(form);
    form->hide();
    auto &pending = unloading();
    pending.erase(std::remove(pending.begin(), pending.end(), nullptr), pending.end());
    pending.emplace_back(form);
    form->deleteLater();
    return true;
}

void destroyAll()
{
    std::vector<QPointer<Form>> doomed;
    for (const QPointer<Form> &f : unloading())
        doomed.push_back(f);
    unloading().clear();
    for (const Entry &e : registry())
        doomed.push_back(e.form);
    registry().clear();
    // Newest first: a window may still point at the ones made before it.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        delete it->data();
}

QStringList made()
{
    return detail::madeLog();
}

QList<Form *> all()
{
    QList<Form *> out;
    for (const Entry &e : registry())
        if (e.form)
            out.append(e.form.data());
    return out;
}

static QPointer<Form> &startObjectRef()
{
    static QPointer<Form> form;
    return form;
}

void setStartObject(Form *form)
{
    startObjectRef() = form;
}

Form *startObject()
{
    return startObjectRef();
}

} // namespace forms
