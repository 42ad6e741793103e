// MIDI songs on the light path: FluidSynth's blocks, made as they are read
// (midiRender), go out through the same output as any sound file.
#include "platform/mci/decoder.h"

#include "platform/mci/midiRender.h"

#include <QLoggingCategory>

#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcOutput)

namespace mci::decoder_detail {
namespace {

class MidiDecoder final : public Decoder
{
public:
    explicit MidiDecoder(std::unique_ptr<midi::Stream> stream, qint64 frames)
        : m_stream(std::move(stream)), m_frames(frames) {}

    int rate() const override { return midi::sampleRate; }
    int channels() const override { return 2; }
    qint64 frames() const override { return m_frames; }

    qint64 read(float *out, qint64 count) override
    {
        m_pcm.resize(size_t(count) * 2);
        const qint64 bytes = m_stream->read(reinterpret_cast<char *>(m_pcm.data()), count * 4);
        if (bytes < 0)
            return -1;
        const qint64 n = bytes / 4;
        for (qint64 i = 0; i < n * 2; ++i)
            out[i] = float(m_pcm[size_t(i)]) / 32768.0f;
        return n;
    }

    bool seek(qint64 frame) override { return m_stream->seek(midi::wavHeaderBytes + frame * 4); }

private:
    std::unique_ptr<midi::Stream> m_stream;
    const qint64 m_frames;
    std::vector<qint16> m_pcm;
};

} // namespace

std::unique_ptr<Decoder> openMidi(const QString &path)
{
    // Only the song's timeline is read here; the sound is made as it plays.
    auto song = std::make_shared<midi::Song>();
    QString reason;
    if (!midi::readSong(path, *song, reason)) {
        qCWarning(lcOutput) << "MIDI refused:" << reason;
        return nullptr;
    }
    const qint64 frames = song->frames;
    std::unique_ptr<midi::Stream> stream = midi::Stream::open(std::move(song), reason);
    if (!stream) {
        qCWarning(lcOutput) << "MIDI refused:" << reason;
        return nullptr;
    }
    auto decoder = std::make_unique<MidiDecoder>(std::move(stream), frames);
    return decoder->seek(0) ? std::move(decoder) : nullptr;
}

} // namespace mci::decoder_detail
