#pragma once
#include "core/Controls.h"
#include "core/Form.h"

#include "platform/wave_out.h"

#include <QPlainTextEdit>

#include <functional>
#include <optional>

class dqButton;

// The sound-card window: tells the start-up whether any output device
// exists, and writes a report on the first one when its button is pressed.
// It is only ever hidden, never unloaded.
class check_SoundDriver_Form : public Form
{
    Q_OBJECT
public:
    check_SoundDriver_Form();

    void Form_Load() override;
    void Form_QueryUnload(bool &cancel, int unloadMode) override;
    void windowManager_Close() override { close_Click(); }

    // True when at least one output device exists; shows no window.
    bool get_CheckResult();
    // The same answer without the window: the start asks it before anyone
    // has opened the sound test.
    static bool hasOutputDevice();
    // Whether the sound test is offered: the start clears it when it finds
    // no output device, and the menu, built later, takes it then.
    static bool &soundTestOffered();

    void check_Click();
    void close_Click();

    // The report as the box holds it, lines ended by CR LF.
    QString reportText() const { return m_report; }

    // Where the device count and capabilities come from: the sound system
    // unless a test installs its own answers (empty functions restore it).
    static void setDeviceSource(std::function<int()> count,
                                std::function<std::optional<wave_out::Caps>(int)> caps);

    Image *title_ICO;
    Label *title;
    Image *close;
    QPlainTextEdit *checkResult_Text;
    dqButton *check;

protected:
    void placeForFirstShow() override;

private:
    void setReport(const QString &text);

    int device_Count = 0;
    QString m_report;
};
