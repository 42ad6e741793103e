// WAV, FLAC, Ogg Vorbis, Opus and the other formats libsndfile reads.
// MPEG audio is left to libmpg123, which scans it for an exact length.
#include "platform/mci/decoder.h"

#include "platform/lazyLibrary.h"

#include <QFile>
#include <QLoggingCategory>

#include <sndfile.h>

Q_DECLARE_LOGGING_CATEGORY(lcOutput)

#ifndef SNDFILE_1
#error "libsndfile 1 has the library version 1 loaded below"
#endif

// Loaded the first time a file that is neither MIDI nor MPEG audio opens:
// with it come the FLAC, Ogg, Vorbis, Opus and LAME libraries, which a
// player resuming an MP3 never needs.
#define DQ_SNDFILE_FUNCTIONS(X) \
    X(sf_open) X(sf_close) X(sf_command) X(sf_readf_float) X(sf_seek) X(sf_error)

namespace mci::decoder_detail {
namespace {

struct SndfileLibrary {
    DQ_LIBRARY_TABLE(DQ_SNDFILE_FUNCTIONS)
};

const SndfileLibrary *sndfileLibrary(QString &reason)
{
    return lazy_library::load<SndfileLibrary>(QStringLiteral("libsndfile"), QStringLiteral("sndfile"), 1, reason);
}

constexpr int kMaxChannels = 8;

class SndfileDecoder final : public Decoder
{
public:
    SndfileDecoder(const SndfileLibrary &sf, SNDFILE *file, const SF_INFO &info)
        : m_sf(sf), m_file(file), m_info(info) {}
    ~SndfileDecoder() override { m_sf.sf_close(m_file); }

    int rate() const override { return m_info.samplerate; }
    int channels() const override { return m_info.channels; }
    qint64 frames() const override { return m_info.frames; }

    qint64 read(float *out, qint64 count) override
    {
        const sf_count_t n = m_sf.sf_readf_float(m_file, out, count);
        if (n == 0 && m_sf.sf_error(m_file) != SF_ERR_NO_ERROR)
            return -1;
        return n;
    }

    bool seek(qint64 frame) override { return m_sf.sf_seek(m_file, frame, SEEK_SET) == frame; }

private:
    const SndfileLibrary &m_sf;
    SNDFILE *m_file;
    SF_INFO m_info;
};

} // namespace

std::unique_ptr<Decoder> openSndfile(const QString &path)
{
    QString reason;
    const SndfileLibrary *sf = sndfileLibrary(reason);
    if (!sf) {
        // libmpv, which decodes these formats too, is asked next.
        qCWarning(lcOutput) << "not on the light path:" << reason;
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE *file = sf->sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return nullptr;
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_MPEG || info.frames <= 0 || info.samplerate <= 0 || info.channels < 1
        || info.channels > kMaxChannels || !info.seekable) {
        sf->sf_close(file);
        return nullptr;
    }
    // Float files are read as they are; clipping is the output's business.
    sf->sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return std::make_unique<SndfileDecoder>(*sf, file, info);
}

} // namespace mci::decoder_detail
