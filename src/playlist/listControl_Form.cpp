#include "playlist/listControl_Form.h"

#include "controls/dqButton.h"
#include "core/eventTap.h"
#include "core/formDrag.h"
#include "core/publciParameter.h"
#include "core/windowHold.h"
#include "playback/Main.h"
#include "platform/units.h"
#include "platform/window.h"
#include "playlist/playList_Form.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>

listControl_Form::listControl_Form()
{
    setObjectName(QStringLiteral("listControl_Form"));
    setWindowTitle(QStringLiteral("列表操作"));
    window::makeSkinWindow(this);
    TakesFocusOnShow = true;
    setFixedSize(units::twipsToPixels(5805), units::twipsToPixels(2430));
    setFont(QFont(QStringLiteral("微软雅黑"), 9));

    title_ICO = new Image(this);
    twips::move(title_ICO, 120, 120, 300, 300);
    title = new Label(this);
    twips::move(title, 600, 120, 4500, 300);
    showText = new Label(this);
    showText->setWordWrap(true);
    // Light on the skin's dark ground.
    QPalette textPalette = palette();
    textPalette.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    title->setPalette(textPalette);
    showText->setPalette(textPalette);
    twips::move(showText, 240, 480, 5295, 615);
    jieGuo = new QLineEdit(this);
    twips::move(jieGuo, 240, 1200, 5295, 375);
    OK = twips::placeButton(this, "OK", QStringLiteral("确定"), 1440, 1680, 1455, 375);
    Cancel = twips::placeButton(this, "Cancel", QStringLiteral("取消"), 3120, 1680, 1455, 375);
    close = new Image(this);
    close->setToolTipText(QStringLiteral("退出(Esc)"));
    twips::move(close, 5280, 0, 375, 315);
    const std::pair<QWidget *, const char *> named[] = {
        {title_ICO, "title_ICO"}, {title, "title"}, {showText, "showText"}, {jieGuo, "jieGuo"}, {close, "close"}};
    for (const auto &[w, name] : named)
        w->setObjectName(QLatin1String(name));

    // dialog -> opener
    connect(OK, &dqButton::Click, this, &listControl_Form::OK_Click);
    connect(Cancel, &dqButton::Click, this, &listControl_Form::Cancel_Click);
    connect(close, &Image::clicked, this, &listControl_Form::close_Click);
    // keys: Enter in the input line, Esc anywhere in the dialog
    auto *keys = new EventTap([this](QObject *o, QEvent *e) { return key_Event(o, e); }, this);
    jieGuo->installEventFilter(keys);
    installEventFilter(keys);

    // dragging by the background and the title icon (not the title)
    formDrag::attach(this, {this, title_ICO});
}

void listControl_Form::Form_Load()
{
    window::applyColourKey(this, picture());
}

bool listControl_Form::key_Event(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    const int key = ke->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key != Qt::Key_Escape && !(enter && watched == jieGuo))
        return false;
    // Acted on at the release of a key pressed here: a key pressed elsewhere
    // (the list's Enter that opened nothing, a menu's Esc) is not ours.
    if (event->type() == QEvent::KeyPress) {
        m_keysDown.insert(key);
        return false;
    }
    if (ke->isAutoRepeat() || !m_keysDown.remove(key))
        return false;
    if (enter)
        OK_Click();
    else
        Cancel_Click();
    return true;
}

void listControl_Form::showDialog()
{
    // Over the playlist it works on, where the user looks, inside the work area.
    move(window::centredOn(forms::existing<playList_Form>(), size()));
    m_keysDown.clear();
    show();
    raise();
    activateWindow();
    jieGuo->setFocus(Qt::OtherFocusReason);
}

void listControl_Form::OK_Click()
{
    // The rename replays the track and pumps messages meanwhile: a second
    // OK (or a Cancel) then would rename twice or free the windows early.
    if (m_working)
        return;
    m_working = true;
    QPointer<listControl_Form> guard(this);
    listControl_Jieguo = jieGuo->text();
    if (cotorl == 1 || cotorl == 2) {
        playList_Form *list = forms::get<playList_Form>();
        try {
            if (cotorl == 1)
                list->search_Jieguo();
            else
                list->alter_Jieguo();
        } catch (...) {
            // The operation reported what it could; the dialog still closes.
        }
    }
    if (!guard)
        return;
    m_working = false;
    close_ListControl();
    clear_ListControl();
}

void listControl_Form::Cancel_Click()
{
    if (m_working)
        return;
    close_ListControl();
}

void listControl_Form::close_Click()
{
    if (m_working)
        return;
    close_ListControl();
}

void listControl_Form::close_ListControl()
{
    windowHold::releaseAll(this);
    hide();
}

void listControl_Form::clear_ListControl()
{
    title->setCaption(QString());
    showText->setCaption(QString());
    jieGuo->clear();
}
