#pragma once
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <typeindex>

class Form;
namespace forms {
bool unload(Form *form, int unloadMode);
namespace detail { void load(Form *form); }
}

// Base of every window. A window is created hidden on first touch through
// forms::get<T>(), which runs its Form_Load once; unloading destroys it and
// the next touch creates it afresh. Geometry is in twips (15 to a pixel).
class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    // Unload modes as the forms toolkit passes them to Form_QueryUnload.
    enum UnloadMode { FormControlMenu = 0, FormCode = 1, AppWindows = 2, TaskManager = 3 };

    // Window events; a window overrides what it handles.
    virtual void Form_Load() {}
    // Runs once after the window has been dressed at its creation (the skin
    // and texts the creation hook puts on it): what the program gave the
    // window before it existed goes on here, over the dressing, as it did
    // when the window was built before it was needed.
    virtual void Form_Dressed() {}
    virtual void Form_QueryUnload(bool &cancel, int unloadMode) { Q_UNUSED(cancel) Q_UNUSED(unloadMode) }
    virtual void Form_Unload(bool &cancel) { Q_UNUSED(cancel) }
    // With KeyPreview on, key events of every control of the window reach
    // these first, as virtual-key codes (Esc 27, F12 123: platform/virtualKey.h);
    // keys without such a code do not come. shift: 1 Shift, 2 Ctrl, 4 Alt. Auto-repeat releases are
    // dropped, and so is a release whose press this window did not see (a key
    // pressed to close a menu or a dialog and let go over this window). A
    // disabled window gets no key at all.
    virtual void Form_KeyDown(int &keyCode, int shift) { Q_UNUSED(keyCode) Q_UNUSED(shift) }
    virtual void Form_KeyUp(int &keyCode, int shift) { Q_UNUSED(keyCode) Q_UNUSED(shift) }
    // The window manager's close (title-bar close, Alt+F4) does what the
    // window's own close does. For a secondary window that is hiding it: the
    // window and everything it holds live on until the program ends. The main
    // window, the splash and the dialogs override it with their own way out.
    virtual void windowManager_Close() { hide(); }

    bool KeyPreview = false;
    // A dialog takes the focus as it shows: its keys must reach it, not the
    // windows it holds disabled behind it. Nor can it be minimised away.
    bool TakesFocusOnShow = false;
    // Only the main window has a taskbar button; every other window stays
    // out of the taskbar and the pager from its first show.
    bool ShowInTaskbar = false;

    // Twips geometry of the window.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void Move(double left, double top, double width = -1, double height = -1);

    // Window caption (the toolkit's Caption).
    QString Caption() const { return m_rollingCaption.isNull() ? windowTitle() : m_rollingCaption; }
    void setCaption(const QString &text);
    // A caption that moves on several times a second (a marquee): `shown` is
    // what the desktop shows now, `steady` the whole text it rolls through,
    // kept as the toolkit's title so that a window re-created, or read by
    // tools that know only the old WM_NAME, still names what plays.
    void setRollingCaption(const QString &shown, const QString &steady);

    bool Visible() const { return isVisible(); }
    void setVisible(bool visible) override;
    bool Enabled() const { return isEnabled(); }
    void setEnabledState(bool enabled) { setEnabled(enabled); }

    // The skin picture painted as the window background; with a colour key,
    // pixels of 0xC7C7C7 are see-through and click-through.
    void setPicture(const QImage &picture, bool colourKeyed = true);
    const QImage &picture() const { return m_picture; }

    // True while Form_Load runs.
    bool isLoading() const { return m_loading; }

protected:
    // Called once, just before the window is first shown: where a window
    // places itself. Placed here, it is created where it belongs; a window
    // moved from its show event already exists, and the toolkit was seen to
    // keep its first place (0,0) for it while X had it elsewhere, so that
    // anything mapped from it to the screen landed in the wrong place.
    virtual void placeForFirstShow() {}
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend bool forms::unload(Form *, int);
    friend void forms::detail::load(Form *);
    QImage m_picture;
    QString m_rollingCaption;   // null unless the desktop shows a rolled caption
    bool m_loading = false;
    bool m_unloading = false;
    bool m_shownOnce = false;
    QSet<int> m_keysDown;
};

namespace forms {

namespace detail {
Form *find(std::type_index type);
void add(std::type_index type, Form *form);
void forget(Form *form);
void load(Form *form);
} // namespace detail

// The window of type T, created hidden (with its Form_Load run) on first touch.
// A window touched again while its Form_Load runs is handed back as it is.
template <class T>
T *get()
{
    if (Form *f = detail::find(typeid(T)))
        return static_cast<T *>(f);
    T *form = new T();
    detail::add(typeid(T), form);
    detail::load(form);
    return form;
}

// The window of type T if it is loaded, else nullptr (touches nothing).
template <class T>
T *existing()
{
    return static_cast<T *>(detail::find(typeid(T)));
}

template <class T>
bool isLoaded()
{
    return detail::find(typeid(T)) != nullptr;
}

// Runs for every window as it comes to life, right after its Form_Load: the
// application dresses a new window there (skin, texts) rather than building
// every window at start-up.
std::function<void(Form *)> &creationHook();

// Unloads a window: Form_QueryUnload (mode FormCode) and Form_Unload may
// cancel; otherwise it is hidden, forgotten and destroyed later. Returns
// false when cancelled.
bool unload(Form *form, int unloadMode);
inline bool unload(Form *form) { return unload(form, Form::FormCode); }

template <class T>
bool unload()
{
    if (Form *f = detail::find(typeid(T)))
        return unload(f);
    return true;
}

// The toolkit's shift value of keyboard modifiers: 1 Shift, 2 Ctrl, 4 Alt.
int shiftOf(Qt::KeyboardModifiers modifiers);

// The start-up object (the splash window): unloading it ends the program.
// The application registers it; windows that end the program unload it.
void setStartObject(Form *form);
Form *startObject();

// Every loaded window, in creation order.
QList<Form *> all();

// The class name of every window made so far, in the order they were made (a
// window unloaded and made again is there twice): what built a window that
// nobody opened shows here.
QStringList made();

// Deletes every window, loaded or waiting for deletion, without asking them
// (no QueryUnload/Unload). Runs by itself when the application object goes.
void destroyAll();

} // namespace forms
