// WAV, FLAC, Ogg Vorbis, Opus and the other formats libsndfile reads.
// MPEG audio is left to libmpg123, which scans it for an exact length.
#include "platform/mci/decoder.h"

#include <QFile>

#include <sndfile.h>

namespace mci::decoder_detail {
namespace {

constexpr int kMaxChannels = 8;

class SndfileDecoder final : public Decoder
{
public:
    SndfileDecoder(SNDFILE *file, const SF_INFO &info) : m_file(file), m_info(info) {}
    ~SndfileDecoder() override { sf_close(m_file); }

    int rate() const override { return m_info.samplerate; }
    int channels() const override { return m_info.channels; }
    qint64 frames() const override { return m_info.frames; }

    qint64 read(float *out, qint64 count) override
    {
        const sf_count_t n = sf_readf_float(m_file, out, count);
        if (n == 0 && sf_error(m_file) != SF_ERR_NO_ERROR)
            return -1;
        return n;
    }

    bool seek(qint64 frame) override { return sf_seek(m_file, frame, SEEK_SET) == frame; }

private:
    SNDFILE *m_file;
    SF_INFO m_info;
};

} // namespace

std::unique_ptr<Decoder> openSndfile(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return nullptr;
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_MPEG || info.frames <= 0 || info.samplerate <= 0 || info.channels < 1
        || info.channels > kMaxChannels || !info.seekable) {
        sf_close(file);
        return nullptr;
    }
    // Float files are read as they are; clipping is the output's business.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return std::make_unique<SndfileDecoder>(file, info);
}

} // namespace mci::decoder_detail
