// MPEG audio (MP3, and layers I and II) through libmpg123. The length is
// exact, with the encoder's delay and padding taken off (gapless), and every
// seek lands on its frame: the length comes from the encoder's Info tag when
// the file still holds every byte the tag counts, and from scanning the whole
// stream at open otherwise.
#include "platform/mci/decoder.h"

#include <QFile>
#include <QLoggingCategory>

#include <mpg123.h>

#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(lcOutput)

namespace mci::decoder_detail {
namespace {

struct Header {
    int version = 0;    // 1, 2, or 25 for MPEG 2.5
    int layer = 0;
    int rate = 0;
    int bytes = 0;      // the whole frame
};

// Reads a frame header; false when the four bytes cannot start a frame.
bool readHeader(const uchar *p, Header &h)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    static const int versions[4] = {25, 0, 2, 1};
    static const int layers[4] = {0, 3, 2, 1};
    h.version = versions[(p[1] >> 3) & 3];
    h.layer = layers[(p[1] >> 1) & 3];
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    if (!h.version || !h.layer || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    static const int kbps[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},    // MPEG 1, layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},       // MPEG 1, layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},        // MPEG 1, layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},       // MPEG 2 and 2.5, layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},           // MPEG 2 and 2.5, layers II and III
    };
    static const int rates[3] = {44100, 48000, 32000};
    const bool mpeg1 = h.version == 1;
    const int row = mpeg1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
    const int bitrate = kbps[row][bitrateIndex] * 1000;
    h.rate = rates[rateIndex] / (mpeg1 ? 1 : h.version == 2 ? 2 : 4);
    if (h.layer == 1)
        h.bytes = (12 * bitrate / h.rate + padding) * 4;
    else
        h.bytes = (h.layer == 3 && !mpeg1 ? 72 : 144) * bitrate / h.rate + padding;
    return h.bytes > 4;
}

quint32 bigEndian32(const uchar *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// Where the audio starts: after an ID3v2 tag, if there is one.
qint64 audioStart(QFile &f)
{
    const QByteArray head = f.read(10);
    if (head.size() < 10 || !head.startsWith("ID3"))
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(head.constData());
    qint64 start = 10 + ((p[6] & 0x7F) << 21 | (p[7] & 0x7F) << 14 | (p[8] & 0x7F) << 7 | (p[9] & 0x7F));
    if (p[5] & 0x10)
        start += 10;    // footer
    return start;
}

// Opens the file at its first audio byte and returns where that is; -1 when
// it cannot.
qint64 openAtAudio(QFile &f)
{
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const qint64 start = audioStart(f);
    return f.seek(start) ? start : -1;
}

// Whether the first frame's Xing or Info tag gives the number of frames and
// the file still holds every byte the tag counts (a cut download keeps the
// tag of the whole song): then the frame count is the length and the stream
// needs no scan. Tags at the end (ID3v1, APE) may follow the counted bytes.
bool infoTagCountsWholeStream(const QString &path)
{
    constexpr qint64 kTrailingTagsMax = 128 * 1024;
    constexpr int kTagEnd = 4 + 2 + 32 + 16;    // header, CRC, side information, tag fields
    QFile f(path);
    const qint64 start = openAtAudio(f);
    if (start < 0)
        return false;
    const QByteArray frame = f.read(kTagEnd);
    if (frame.size() < kTagEnd)
        return false;
    const auto *d = reinterpret_cast<const uchar *>(frame.constData());
    Header h;
    if (!readHeader(d, h) || h.layer != 3)
        return false;
    const bool mono = (d[3] >> 6) == 3;
    const bool crc = !(d[1] & 1);
    const int sideInfo = h.version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const uchar *tag = d + 4 + (crc ? 2 : 0) + sideInfo;
    if (std::memcmp(tag, "Xing", 4) != 0 && std::memcmp(tag, "Info", 4) != 0)
        return false;
    const quint32 flags = bigEndian32(tag + 4);
    if ((flags & 3) != 3)
        return false;    // both the frames and the bytes are needed
    const qint64 frames = bigEndian32(tag + 8);
    const qint64 counted = bigEndian32(tag + 12);
    const qint64 present = f.size() - start;
    return frames > 0 && present >= counted && present - counted <= kTrailingTagsMax;
}

class MpegDecoder final : public Decoder
{
public:
    explicit MpegDecoder(mpg123_handle *handle) : m_handle(handle) {}
    ~MpegDecoder() override
    {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }

    bool start(const QString &path)
    {
        const long flags = MPG123_FORCE_FLOAT | MPG123_GAPLESS | MPG123_QUIET;
        if (mpg123_param(m_handle, MPG123_FLAGS, flags, 0) != MPG123_OK
            || mpg123_open(m_handle, QFile::encodeName(path).constData()) != MPG123_OK)
            return false;
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1)
            return false;
        // The format stays what the first frame said for the whole stream.
        mpg123_format_none(m_handle);
        if (mpg123_format(m_handle, rate, channels, MPG123_ENC_FLOAT_32) != MPG123_OK)
            return false;
        // Without a count to trust the length would be an estimate from the
        // file size. Seeks are exact either way: libmpg123 reads forward
        // from the last frame it has indexed.
        if (!infoTagCountsWholeStream(path) && mpg123_scan(m_handle) != MPG123_OK)
            return false;
        m_rate = int(rate);
        m_channels = channels;
        m_frames = mpg123_length(m_handle);
        return m_frames > 0 && seek(0);
    }

    int rate() const override { return m_rate; }
    int channels() const override { return m_channels; }
    qint64 frames() const override { return m_frames; }

    qint64 read(float *out, qint64 count) override
    {
        const size_t frameBytes = sizeof(float) * size_t(m_channels);
        for (int attempt = 0; attempt < 2; ++attempt) {
            size_t done = 0;
            const int rc = mpg123_read(m_handle, out, size_t(count) * frameBytes, &done);
            if (done > 0)
                return qint64(done / frameBytes);
            // The format, fixed at open, is announced once more: read on.
            if (rc != MPG123_NEW_FORMAT)
                return rc == MPG123_DONE || rc == MPG123_OK ? 0 : -1;
        }
        return -1;
    }

    bool seek(qint64 frame) override { return mpg123_seek(m_handle, off_t(frame), SEEK_SET) >= 0; }

private:
    mpg123_handle *m_handle;
    int m_rate = 0;
    int m_channels = 0;
    qint64 m_frames = 0;
};

} // namespace

// An MPEG audio stream starts (after an ID3v2 tag) with a run of frames
// that follow one another; one stray sync word is not enough, or any file
// of noise would pass.
bool looksLikeMpegAudio(const QString &path)
{
    constexpr int kFramesInARow = 4;
    QFile f(path);
    const qint64 start = openAtAudio(f);
    if (start < 0)
        return false;
    const QByteArray data = f.read(64 * 1024);
    const auto *d = reinterpret_cast<const uchar *>(data.constData());
    const qint64 size = data.size();
    const bool wholeFile = start + size >= f.size();
    for (qint64 at = 0; at + 4 <= size && at < 4096; ++at) {
        Header first;
        if (!readHeader(d + at, first))
            continue;
        qint64 p = at;
        Header h = first;
        int run = 0;
        while (run < kFramesInARow) {
            ++run;
            p += h.bytes;
            if (p == size && wholeFile && run >= 2)
                return true;    // a short file, whole frames to its end
            Header next;
            if (p + 4 > size || !readHeader(d + p, next) || next.version != first.version
                || next.layer != first.layer || next.rate != first.rate)
                break;
            h = next;
        }
        if (run >= kFramesInARow)
            return true;
    }
    return false;
}

std::unique_ptr<Decoder> openMpeg(const QString &path)
{
#if MPG123_API_VERSION < 46
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised)
        return nullptr;
#endif
    mpg123_handle *handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return nullptr;
    auto decoder = std::make_unique<MpegDecoder>(handle);
    if (!decoder->start(path)) {
        qCDebug(lcOutput) << "MPEG audio refused:" << mpg123_strerror(handle);
        return nullptr;
    }
    return decoder;
}

} // namespace mci::decoder_detail
