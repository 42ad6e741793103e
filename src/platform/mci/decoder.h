#pragma once
#include <QString>

#include <memory>

// The light audio path's decoders: each turns one kind of file into
// interleaved float frames and seeks to any frame exactly. A file none of
// them takes goes to the libmpv device.
namespace mci {

class Decoder
{
public:
    virtual ~Decoder() = default;
    virtual int rate() const = 0;
    virtual int channels() const = 0;
    virtual qint64 frames() const = 0;          // the whole length
    // Reads up to `count` frames into `out`; 0 at the end, -1 on a fault.
    virtual qint64 read(float *out, qint64 count) = 0;
    virtual bool seek(qint64 frame) = 0;
};

enum class DecoderVerdict {
    Taken,          // `out` holds the decoder
    NotOurs,        // a format the light path does not take: try libmpv
    Broken,         // a kind the light path takes, but damaged: refuse
};

// Picks the decoder by the file's content (MIDI, MPEG audio, then what
// libsndfile recognises), never by its name.
DecoderVerdict openDecoder(const QString &path, std::unique_ptr<Decoder> &out);

namespace decoder_detail {
// Each: nullptr when the file is not of its kind or cannot be decoded.
std::unique_ptr<Decoder> openMpeg(const QString &path);
std::unique_ptr<Decoder> openSndfile(const QString &path);
std::unique_ptr<Decoder> openMidi(const QString &path);
bool looksLikeMpegAudio(const QString &path);
} // namespace decoder_detail

} // namespace mci
