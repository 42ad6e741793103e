#include "platform/mci/mci.h"

#include "platform/app.h"
#include "platform/mci/decoder.h"
#include "platform/mci/audioOutput.h"
#include "platform/mci/hostWindow.h"
#include "platform/mci/lightDevice.h"
#include "platform/mci/mciCommand.h"
#include "platform/mci/mediaDevice.h"
#include "platform/mci/midiRender.h"
#include "platform/mci/mpvModule.h"
#include "platform/wave_out.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <thread>

Q_LOGGING_CATEGORY(lcMci, "dq.platform.mci.command")

namespace mci {
namespace {

struct Layer {
    // Aliases compare without regard to letter case, as MCI's do.
    std::map<QString, std::unique_ptr<MediaDevice>> devices;
    // Opens still waiting for their file, by alias: the flag drops one.
    std::map<QString, std::shared_ptr<bool>> pendingOpens;
    QString audioOutput;
    BackEnd backEnd = BackEnd::Either;
    int openTimeoutMs = defaultOpenTimeoutMs;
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

// The output named by setAudioOutput, else the one test runs ask for
// (DQ_AUDIO_OUTPUT=null: no other output can be forced from outside), else
// "": the system's own, the sound server or ALSA.
QString chosenAudioOutput()
{
    if (!layer().audioOutput.isEmpty())
        return layer().audioOutput;
    if (qEnvironmentVariable("DQ_AUDIO_OUTPUT") == QLatin1String("null"))
        return QStringLiteral("null");
    return {};
}

// Without a playback device the start-up has told the user so, and a null
// output keeps the clock running. A sound server that took the connection is
// a device even while it does not answer: nothing waits for it here.
QString outputWhenNoneAnswers(const QString &output)
{
    if (!output.isEmpty() || AudioOutput::serverPresent())
        return {};
    return wave_out::anyDevice() ? QString() : QStringLiteral("null");
}

bool isWaveFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    return head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

// What every device type asks of the file and the window, whichever back-end
// then plays it.
int checkRequest(const OpenRequest &request)
{
    const QFileInfo info(request.path);
    if (!info.exists())
        return ErrFileNotFound;
    if (!info.isFile() || info.size() == 0)
        return ErrInvalidFile;
    if (!info.isReadable())
        return ErrFileRead;
    if (request.deviceType == type::WaveAudio && !isWaveFile(request.path))
        return ErrInvalidFile;
    if (request.deviceType == type::Sequencer && !midi::looksLikeMidi(request.path))
        return ErrInvalidFile;
    if (request.hasParent) {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return ErrNoWindow;
        if (!hostWindow(request.parent))
            return ErrCreateWindow;
    }
    return NoError;
}

// A MIDI song's first open starts FluidSynth and every one loads the sound
// font, which takes a quarter of a second and more on a busy machine: the
// song is opened on a thread of its own while the event loop runs, as the
// libmpv module's opens wait.
DecoderVerdict openDecoderAnswering(const QString &path, std::unique_ptr<Decoder> &out)
{
    if (!QCoreApplication::instance() || !midi::looksLikeMidi(path))
        return openDecoder(path, out);
    std::atomic_bool done{false};
    DecoderVerdict verdict = DecoderVerdict::Broken;
    std::thread worker([&] {
        verdict = openDecoder(path, out);
        done.store(true);
    });
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done.load())
            loop.quit();
    });
    check.start();
    if (!done.load())
        loop.exec();
    worker.join();
    return verdict;
}

// Sound files the light path decodes play there; videos and every other
// format go to the libmpv module.
int openMedia(OpenRequest request, std::unique_ptr<MediaDevice> &device)
{
    std::unique_ptr<Decoder> decoder;
    const DecoderVerdict verdict =
        layer().backEnd == BackEnd::MpvOnly ? DecoderVerdict::NotOurs : openDecoderAnswering(request.path, decoder);
    switch (verdict) {
    case DecoderVerdict::Broken:
        return ErrInvalidFile;
    case DecoderVerdict::Taken: {
        const int code = LightDevice::open(request, std::move(decoder), device);
        if (code != ErrHardware || outputWhenNoneAnswers(request.audioOutput).isEmpty())
            return code;
        request.audioOutput = QStringLiteral("null");
        openDecoder(request.path, decoder);
        return decoder ? LightDevice::open(request, std::move(decoder), device) : ErrInvalidFile;
    }
    case DecoderVerdict::NotOurs:
        if (layer().backEnd == BackEnd::LightOnly)
            return ErrInvalidFile;
        break;
    }
    if (request.audioOutput.isEmpty())
        request.audioOutput = outputWhenNoneAnswers(request.audioOutput);
    if (request.audioOutput.isEmpty() || request.audioOutput == QLatin1String("pulse"))
        request.serverAnswers = [](int waitMs) { return AudioOutput::serverAnswers(waitMs); };
    request.showOwnWindow = [](QWindow *own) { window::showWindowByItself(own); };
    return mpv_module::open(request, layer().openTimeoutMs, device);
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
    if (const int code = checkRequest(request))
        return code;

    // The wait for the file answers the window meanwhile, and whatever the
    // user does there may close this alias or open it anew: the newest word
    // on the alias wins.
    const QString alias = key(c.alias);
    auto dropped = std::make_shared<bool>(false);
    if (auto older = l.pendingOpens.find(alias); older != l.pendingOpens.end())
        *older->second = true;
    l.pendingOpens[alias] = dropped;
    request.abandoned = [dropped] { return *dropped; };
    std::unique_ptr<MediaDevice> device;
    const int code = openMedia(request, device);
    if (auto mine = l.pendingOpens.find(alias); mine != l.pendingOpens.end() && mine->second == dropped)
        l.pendingOpens.erase(mine);
    if (*dropped)
        return ErrDeviceNotReady;
    if (code != NoError)
        return code;
    if (l.devices.count(alias))
        return ErrDuplicateAlias;
    l.devices[alias] = std::move(device);
    if (!l.endRegistered) {
        l.endRegistered = true;
        app::onEnd(closeAll);
        // A program (or test) that never goes through the end still closes
        // its devices while its windows and X connection exist: a video
        // output ended after them meets a destroyed window, and mpv's X
        // error handler then ends the process in the middle of its exit.
        qAddPostRoutine(closeAll);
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
    if (it == l.devices.end()) {
        // A close while the alias is still opening drops that open.
        const auto pending = l.pendingOpens.find(key(c.alias));
        if (c.verb != Command::Close || pending == l.pendingOpens.end())
            return ErrInvalidDeviceName;
        *pending->second = true;
        l.pendingOpens.erase(pending);
        return NoError;
    }
    MediaDevice &d = *it->second;

    switch (c.verb) {
    case Command::Set: return NoError;   // milliseconds is the only time format
    case Command::Play: return d.play();
    case Command::Pause: return d.pause();
    case Command::Stop: return d.stop();
    case Command::Close: l.devices.erase(it); return NoError;
    case Command::Seek: {
        const qint64 to = c.seekToEnd ? d.length() : c.seekTo;
        return to < 0 || to > d.length() ? ErrOutOfRange : d.seek(to);
    }
    case Command::Status: return statusReply(d, c.statusItem, replyText);
    case Command::SetAudio:
        return c.audioItem == Command::Volume ? d.setVolume(c.volume) : d.setSource(c.source);
    case Command::Put: return d.putWindow(c.x, c.y, c.w, c.h);
    default: return ErrUnrecognizedCommand;
    }
}

// While a track plays the windows' ticks read the same figures many times
// within one moment (the main loop alone asks for the length four times and
// the position three times a beat). A status reply a few milliseconds old is
// still the present one, so an identical status query that soon gets it
// again; any other command forgets every kept reply, so a play, seek or close
// is never followed by a figure from before it.
class StatusMemo
{
public:
    bool find(const QString &command, QString &text, int &code) const
    {
        const qint64 now = m_clock.elapsed();
        for (const Entry &e : m_entries)
            if (now - e.atMs <= kFreshMs && e.command == command) {
                text = e.text;
                code = e.code;
                return true;
            }
        return false;
    }
    void keep(const QString &command, const QString &text, int code)
    {
        m_entries[m_next] = {command, text, code, m_clock.elapsed()};
        m_next = (m_next + 1) % m_entries.size();
    }
    void forget() { m_entries.fill({}); }

private:
    static constexpr qint64 kFreshMs = 2;
    struct Entry {
        QString command;
        QString text;
        int code = 0;
        qint64 atMs = -kFreshMs - 1;
    };
    std::array<Entry, 4> m_entries;
    size_t m_next = 0;
    QElapsedTimer m_clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
};

StatusMemo &statusMemo()
{
    static StatusMemo memo;
    return memo;
}

int runOnce(const QString &command, QString &text)
{
    const bool status = command.startsWith(QLatin1String("status "), Qt::CaseInsensitive);
    int code = ErrInternal;
    if (status && statusMemo().find(command, text, code))
        return code;
    if (!status)
        statusMemo().forget();
    code = run(parseCommand(command), text);
    if (status)
        statusMemo().keep(command, text, code);
    return code;
}

} // namespace

int sendString(const QString &command, QString *reply, int replyChars)
{
    QString text;
    int code = ErrInternal;
    try {
        code = runOnce(command, text);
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
    statusMemo().forget();
    for (auto &[alias, dropped] : layer().pendingOpens)
        *dropped = true;
    layer().pendingOpens.clear();
    layer().devices.clear();
    mpv_module::shutdown();
}

void setAudioOutput(const QString &output)
{
    layer().audioOutput = output;
}

void setBackEnd(BackEnd backEnd)
{
    layer().backEnd = backEnd;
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
