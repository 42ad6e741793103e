#pragma once
// What the window layer tells the keeper of dialogs (windowDialogs.cpp).
class QWidget;

namespace window::dialogKeeper {

// The program brings `widget` forward itself: a focus hand-back still to
// come is called off.
void programActivates(const QWidget *widget);
// `window` is now kept on top: the open dialogs are held over it.
void keepDialogsOver(QWidget *window);

} // namespace window::dialogKeeper
