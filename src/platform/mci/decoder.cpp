/*
 * Picks a decoder by probing the file's content in a fixed order and turns the result into a
 * verdict for the caller.
 */
#include "platform/mci/decoder.h"

#include "platform/mci/midiRender.h"

namespace mci {

DecoderVerdict openDecoder(const QString &path, std::unique_ptr<Decoder> &out)
{
    using namespace decoder_detail;
    if (midi::looksLikeMidi(path)) {
        out = openMidi(path);
        return out ? DecoderVerdict::Taken : DecoderVerdict::Broken;
    }
    if (looksLikeMpegAudio(path)) {
        out = openMpeg(path);
        return out ? DecoderVerdict::Taken : DecoderVerdict::Broken;
    }
    // Only this last probe can answer NotOurs; a MIDI or MPEG file that fails to open is Broken.
    out = openSndfile(path);
    return out ? DecoderVerdict::Taken : DecoderVerdict::NotOurs;
}

} // namespace mci
