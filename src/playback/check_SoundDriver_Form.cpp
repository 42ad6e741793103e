/*
 * Counts sound output devices and, when the test button is pressed, turns the first device's
 * capabilities into a text report in a read-only box. Device answers come from two replaceable
 * functions that fall back to wave_out when empty, so a test can supply its own. The report is
 * kept with CR LF line endings but shown with LF. Closing clears the report and only hides the
 * window, because unload is always cancelled.
 */
#include "playback/check_SoundDriver_Form.h"

#include "appearance/skin.h"
#include "controls/dqButton.h"
#include "core/formDrag.h"
#include "core/publciParameter.h"
#include "playback/driverReport.h"
#include "platform/units.h"
#include "platform/wave_out.h"
#include "platform/window.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScreen>

Q_LOGGING_CATEGORY(lcSoundCheck, "dq.playback.soundcheck")

namespace {

// These function-local statics stay empty until setDeviceSource installs something; an empty
// function means the sound system answers.
std::function<int()> &countSource()
{
    static std::function<int()> source;
    return source;
}

std::function<std::optional<wave_out::Caps>(int)> &capsSource()
{
    static std::function<std::optional<wave_out::Caps>(int)> source;
    return source;
}

int deviceCount()
{
    // The installed count wins; otherwise wave_out answers. deviceCaps below follows the same rule
    // for a single device index.
    return countSource() ? countSource()() : wave_out::deviceCount();
}

std::optional<wave_out::Caps> deviceCaps(int index)
{
    return capsSource() ? capsSource()(index) : wave_out::caps(index);
}

} // namespace

void check_SoundDriver_Form::setDeviceSource(std::function<int()> count,
                                             std::function<std::optional<wave_out::Caps>(int)> caps)
{
    countSource() = std::move(count);
    capsSource() = std::move(caps);
}

check_SoundDriver_Form::check_SoundDriver_Form()
{
    setWindowTitle(QStringLiteral("声卡测试"));
    window::makeSkinWindow(this);
    TakesFocusOnShow = true;
    // The window's size is fixed: 6795 × 5775 twips are converted once to pixels, so it cannot be
    // resized.
    setFixedSize(units::twipsToPixels(6795), units::twipsToPixels(5775));
    setPicture(skin::windowBackground(QStringLiteral("check_SoundDriver_BG")), true);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    setPalette(pal);
    QFont yahei(QStringLiteral("微软雅黑"));
    yahei.setPointSize(9);

    title_ICO = new Image(this);
    title_ICO->setStretch(true);
    title_ICO->setPicture(skin::picture(QStringLiteral("title_ICO")));
    twips::move(title_ICO, 120, 0, 255, 255);
    title = new Label(this);
    title->setFont(yahei);
    title->setCaption(QStringLiteral("声卡测试"));
    twips::move(title, 720, 120, 720, 255);
    title->setAutoSize(true);
    close = new Image(this);
    close->setStretch(true);
    close->setPicture(skin::picture(QStringLiteral("closeButton")));
    close->setToolTipText(QStringLiteral("退出(Esc)"));
    skin::setHandCursor(close);
    // 6360 + 285 = 6645 puts the close icon's right edge 150 twips inside the 6795-wide window.
    twips::move(close, 6360, 0, 285, 255);

    checkResult_Text = new QPlainTextEdit(this);
    checkResult_Text->setFont(yahei);
    checkResult_Text->setReadOnly(true);
    checkResult_Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    twips::move(checkResult_Text, 240, 600, 6255, 4215);

    // 5025 + 1470 = 6495 lines the button's right edge up with the text box's right edge at 240 +
    // 6255.
    check = twips::placeButton(this, "check", QStringLiteral("测试"), 5025, 5040, 1470, 435);

    setObjectName(QStringLiteral("check_SoundDriver_Form"));
    const std::pair<QWidget *, const char *> named[] = {
        {title_ICO, "title_ICO"}, {title, "title"}, {close, "close"}, {checkResult_Text, "checkResult_Text"}};
    for (const auto &[w, name] : named)
        w->setObjectName(QLatin1String(name));

    // controls -> this window
    connect(check, &dqButton::Click, this, &check_SoundDriver_Form::check_Click);
    connect(close, &Image::clicked, this, &check_SoundDriver_Form::close_Click);
    // dragging by the background, title and title icon
    formDrag::attach(this, {this, title, title_ICO});
}

void check_SoundDriver_Form::Form_Load()
{
    if (!picture().isNull())
        window::applyColourKey(this, picture());
}

void check_SoundDriver_Form::Form_QueryUnload(bool &cancel, int)
{
    // Never unloaded: whoever asks, it does what its close icon does.
    cancel = true;
    close_Click();
}

bool check_SoundDriver_Form::get_CheckResult()
{
    // The count is stored as well as tested, so this call and check_Click share device_Count.
    device_Count = deviceCount();
    return device_Count > 0;
}

bool check_SoundDriver_Form::hasOutputDevice()
{
    // With no test source installed, this asks wave_out::anyDevice rather than taking the full
    // count; an installed count answers through the same positive test as get_CheckResult.
    return countSource() ? countSource()() > 0 : wave_out::anyDevice();
}

bool &check_SoundDriver_Form::soundTestOffered()
{
    // The flag starts true, so the sound test is offered unless the start-up clears it.
    static bool offered = true;
    return offered;
}

void check_SoundDriver_Form::check_Click()
{
    device_Count = deviceCount();
    // With no device the button does nothing, and the box keeps whatever report it already had.
    if (device_Count < 1)
        return;
    // Only device 0 is reported, however many devices are counted.
    const std::optional<wave_out::Caps> caps = deviceCaps(0);
    if (!caps) {
        qCInfo(lcSoundCheck) << "capabilities of the first output device unavailable";
        return;
    }
    const driverReport::Labels labels{driver_ProductName, driver_ProductId, driver_DriverId, driver_Version,
                                      driver_Channels,    driver_Formats,   driver_Support};
    setReport(driverReport::build(*caps, labels));
}

void check_SoundDriver_Form::close_Click()
{
    // Clearing the report on close means a reopened window stays empty until the button is pressed
    // again.
    setReport(QString());
    setVisible(false);
}

void check_SoundDriver_Form::setReport(const QString &text)
{
    // The CR LF form is kept for reportText; only the copy shown in the box is converted.
    m_report = text;
    // The box shows CR LF as one line break.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    checkResult_Text->setPlainText(shown);
}

void check_SoundDriver_Form::placeForFirstShow()
{
    const QRect screen = window::screenRect();
    // An empty screen rectangle leaves the window where it already is.
    if (!screen.isEmpty())
        move(screen.center() - rect().center());
}
