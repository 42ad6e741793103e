#pragma once
#include "core/Controls.h"
#include "core/Form.h"

#include <functional>

// The splash window and the program's start-up object: its Load shows the
// splash and runs the start-up sequence; unloading it ends the program.
class startLoad_Form : public Form
{
    Q_OBJECT
public:
    startLoad_Form();

    void Form_Load() override;
    // Closes the media device, removes the tray icon and ends the process.
    // Cancels only when the user keeps unsaved lyrics edits (and the program).
    void Form_QueryUnload(bool &cancel, int unloadMode) override;
    // Unloading the splash ends the program.
    void windowManager_Close() override { forms::unload(this, FormControlMenu); }

    // Writes a status text into the status line and repaints it at once.
    void set_Status(const QString &text);

    Image *title_ICO;
    Label *title;
    Label *showText;

    // Tests: called at the start of each step of the sequence with its
    // number ("2.1", "7.4" ...); a throw from here counts as that step failing.
    static std::function<void(const QString &step)> &stepHook();

private:
    void player_Start_Load();
    // An earlier copy started before this one, found in the process list;
    // with the lock held, copies of our own file are left to the lock.
    bool check_Instance_Running(bool lockHeld);
    void take_Over_Instance_Lock();
    // Runs one step; a failure inside it is logged and the sequence goes on.
    bool step(const char *number, const std::function<void()> &body);
};
