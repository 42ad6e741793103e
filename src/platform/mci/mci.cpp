#include "platform/mci/mci.h"

#include "platform/app.h"
#include "platform/mci/mciCommand.h"
#include "platform/mci/mediaDevice.h"
#include "platform/wave_out.h"

#include <QLoggingCategory>

#include <map>
#include <memory>

Q_LOGGING_CATEGORY(lcMci, "dq.platform.mci.command")

namespace mci {
namespace {

struct Layer {
    // Aliases compare without regard to letter case, as MCI's do.
    std::map<QString, std::unique_ptr<MediaDevice>> devices;
    QString audioOutput;
    QString pcmFile;
    int openTimeoutMs = 10000;
    std::function<void(const QString &, int)> observer;
    bool endRegistered = false;
};

Layer &layer()
{
    static Layer l;
    return l;
}

QString key(const QString &alias) { return alias.toUpper(); }

QString canonicalType(const QString &word)
{
    for (const QString *t : {&type::MpegVideo, &type::MpegVideo2, &type::WaveAudio, &type::Sequencer})
        if (word.compare(*t, Qt::CaseInsensitive) == 0)
            return *t;
    return {};
}

// The system's own output (libmpv's choice: the sound server, else ALSA)
// whenever there is a device to play on. Without one the start-up has told
// the user so, and a null output keeps the clock running.
QString chosenAudioOutput()
{
    if (!layer().audioOutput.isEmpty())
        return layer().audioOutput;
    // Test runs ask for silence; no other output can be forced from outside.
    if (qEnvironmentVariable("DQ_AUDIO_OUTPUT") == QLatin1String("null"))
        return QStringLiteral("null");
    return wave_out::deviceCount() > 0 ? QString() : QStringLiteral("null");
}

int openDevice(const Command &c)
{
    Layer &l = layer();
    if (l.devices.count(key(c.alias)))
        return ErrDuplicateAlias;
    OpenRequest request;
    request.deviceType = canonicalType(c.deviceType);
    if (request.deviceType.isEmpty())
        return ErrInvalidDeviceName;
    request.path = c.path;
    request.hasParent = c.hasParent;
    request.parent = c.parent;
    request.audioOutput = chosenAudioOutput();
    request.pcmFile = l.pcmFile;

    std::unique_ptr<MediaDevice> device;
    const int code = MediaDevice::open(request, QDeadlineTimer(l.openTimeoutMs), device);
    if (code != NoError)
        return code;
    l.devices[key(c.alias)] = std::move(device);
    if (!l.endRegistered) {
        l.endRegistered = true;
        app::onEnd(closeAll);
    }
    return NoError;
}

int statusReply(const MediaDevice &d, Command::StatusItem item, QString &text)
{
    switch (item) {
    case Command::Mode: text = d.mode(); break;
    case Command::Position: text = QString::number(d.position()); break;
    case Command::Length: text = QString::number(d.length()); break;
    case Command::WindowHandle: {
        const quint64 h = d.windowHandle();
        if (!h)
            return ErrNoWindow;
        text = QString::number(h);
        break;
    }
    }
    return NoError;
}

int run(const Command &c, QString &replyText)
{
    if (c.error)
        return c.error;
    if (c.verb == Command::Open)
        return openDevice(c);

    Layer &l = layer();
    const auto it = l.devices.find(key(c.alias));
    if (it == l.devices.end())
        return ErrInvalidDeviceName;
    MediaDevice &d = *it->second;

    switch (c.verb) {
    case Command::Set: return NoError;   // milliseconds is the only time format
    case Command::Play: return d.play();
    case Command::Pause: return d.pause();
    case Command::Stop: return d.stop();
    case Command::Close: l.devices.erase(it); return NoError;
    case Command::Seek: return d.seek(c.seekTo, c.seekToEnd);
    case Command::Status: return statusReply(d, c.statusItem, replyText);
    case Command::SetAudio:
        return c.audioItem == Command::Volume ? d.setVolume(c.volume) : d.setSource(c.source);
    case Command::Put: return d.putWindow(c.x, c.y, c.w, c.h);
    default: return ErrUnrecognizedCommand;
    }
}

} // namespace

int sendString(const QString &command, QString *reply, int replyChars)
{
    QString text;
    int code = ErrInternal;
    try {
        code = run(parseCommand(command), text);
    } catch (const std::exception &e) {
        qCWarning(lcMci) << "command failed:" << e.what();
        code = ErrOutOfMemory;
    }
    if (code == NoError && replyChars > 0 && text.size() >= replyChars) {
        text.clear();
        code = ErrParamOverflow;
    }
    if (reply)
        *reply = code == NoError ? text : QString();
    if (code != NoError)
        qCDebug(lcMci) << command << "->" << code;
    if (layer().observer)
        layer().observer(command, code);
    return code;
}

void closeAll()
{
    layer().devices.clear();
}

void setAudioOutput(const QString &ao, const QString &pcmFile)
{
    layer().audioOutput = ao;
    layer().pcmFile = pcmFile;
}

void setCommandObserver(std::function<void(const QString &, int)> observer)
{
    layer().observer = std::move(observer);
}

void setOpenTimeout(int milliseconds)
{
    layer().openTimeoutMs = milliseconds;
}

} // namespace mci
