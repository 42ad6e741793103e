#pragma once
#include <QApplication>

// The player's application object: it knows, at every moment, whether the
// program is acting on a user's input or on its own account, so that what
// the player raises by itself (a question at a track's end, a box from a
// download or the engine, a video at a track change) can keep out of a
// window the user is typing in.
class PlayerApplication : public QApplication
{
public:
    PlayerApplication(int &argc, char **argv);
    ~PlayerApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;
};

namespace eventOrigin {

// True while the program handles something it started itself (a timer, a
// queued call, a network or engine callback) rather than a user's key, click,
// wheel, shortcut, drop, context menu or a window manager's close. The
// innermost event being handled decides: a box's own event loop hands out
// the user's keys and the player's timers alike, each on its own account.
// False without a PlayerApplication (everything is the user's then), and
// outside any event (the start-up's own steps).
bool byPlayer();

} // namespace eventOrigin
