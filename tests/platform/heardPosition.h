#pragma once
// Which part of a track a sound server plays at which moment, read from a
// recording of its sink's monitor. The track is a "place tone": every half
// second a tone of another pitch, so that any stretch of the recording names
// the half second of the track it comes from (50 pitches, 25 s before they
// repeat; the track's place, roughly known, settles which round it is).
//
// What the recording gives is the track's offset against the wall clock
// (track position minus the moment it was heard): while a track plays on
// without a break the offset stays; a track heard again further on than
// the time that passed has skipped what lies between.
#include "privateSoundServer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace heard {

constexpr int kRate = 44100;
constexpr double kSegmentMs = 500;
constexpr int kPitches = 50;

inline double pitchHz(int index) { return 400.0 + 40.0 * index; }

// The pitch of half second `segment`: neighbours are seven steps of 40 Hz
// apart, so a stretch that holds two of them never reads as a third.
inline double pitchOf(qint64 segment)
{
    return pitchHz(int((segment * 7) % kPitches));
}

// 16-bit stereo WAV of `seconds` of the place tone, both sides alike.
inline bool writePlaceTone(const QString &path, int seconds)
{
    const qint64 frames = qint64(kRate) * seconds;
    QByteArray b;
    auto le32 = [&b](quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); };
    auto le16 = [&b](quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); };
    b.append("RIFF");
    le32(quint32(36 + frames * 4));
    b.append("WAVEfmt ");
    le32(16); le16(1); le16(2); le32(kRate); le32(kRate * 4); le16(4); le16(16);
    b.append("data");
    le32(quint32(frames * 4));
    b.reserve(b.size() + frames * 4);
    double phase = 0;
    for (qint64 i = 0; i < frames; ++i) {
        const qint64 segment = i * 1000 / (qint64(kRate) * qint64(kSegmentMs));
        phase += 2 * M_PI * pitchOf(segment) / kRate;
        const auto s = quint16(qint16(std::lround(0.5 * 32767 * std::sin(phase))));
        le16(s);
        le16(s);
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

// Milliseconds on one monotonic clock for the whole test.
inline double wallMs()
{
    static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    return double(clock.nsecsElapsed()) / 1e6;
}

// The sink's monitor, recorded while the event loop runs. Each read is
// dated: the monitor delivers in real time, so the earliest-dated reads
// place the first sample on the wall clock (a late read only dates it later).
class Recording
{
public:
    bool start(const PrivateSoundServer &server)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { take(); });
        return server.startRecording(m_process);
    }
    void stop()
    {
        take();
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    double seconds() const { return double(m_pcm.size() / 4) / kRate; }
    // How much of the recording is sound (tenths of a second louder than
    // 0.02 of full scale), in ms.
    int soundMs() const { return m_loudTenths * 100; }
    // The wall time of sample 0.
    double startMs() const { return m_startMs; }
    const QByteArray &pcm() const { return m_pcm; }

private:
    void take()
    {
        const QByteArray data = m_process.readAllStandardOutput();
        if (data.isEmpty())
            return;
        m_pcm += data;
        constexpr qsizetype tenth = kRate / 10 * 4;
        for (; m_measured + tenth <= m_pcm.size(); m_measured += tenth) {
            const auto *s = reinterpret_cast<const qint16 *>(m_pcm.constData() + m_measured);
            double sum = 0;
            for (qsizetype i = 0; i < tenth / 2; ++i)
                sum += double(s[i]) * s[i];
            if (std::sqrt(sum / double(tenth / 2)) / 32768.0 > 0.02)
                ++m_loudTenths;
        }
        m_startMs = std::min(m_startMs, wallMs() - double(m_pcm.size() / 4) * 1000.0 / kRate);
    }

    QProcess m_process;
    QByteArray m_pcm;
    qsizetype m_measured = 0;
    int m_loudTenths = 0;
    double m_startMs = std::numeric_limits<double>::max();
};

// A stretch of the recording that holds one pitch, with the offsets
// (track ms minus wall ms) it allows: the half second it names lies around it.
struct Stretch {
    qint64 segment = 0;
    double fromMs = 0, toMs = 0;            // wall time of its first and last window's centre
    double lowOffset = 0, highOffset = 0;
    double lengthMs() const { return toMs - fromMs; }
};

// Reads the stretches of the recording. `expectedOffset` places the track
// roughly (within ten seconds) and settles the round of the pitches.
inline std::vector<Stretch> stretches(const Recording &recording, double expectedOffset)
{
    constexpr int window = 2048;
    constexpr int hop = kRate / 100;
    // A window's centre may lie this far outside the half second it is read as.
    constexpr double marginMs = 15;
    const QByteArray &pcm = recording.pcm();
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    const qint64 frames = pcm.size() / 4;
    std::vector<float> mono(size_t(std::max<qint64>(frames, 0)));
    for (qint64 i = 0; i < frames; ++i)
        mono[size_t(i)] = float((double(s[2 * i]) + s[2 * i + 1]) / 65536.0);

    double coefficient[kPitches];
    for (int p = 0; p < kPitches; ++p)
        coefficient[p] = 2 * std::cos(2 * M_PI * pitchHz(p) / kRate);
    const auto frameMs = [&](double frame) { return recording.startMs() + frame * 1000.0 / kRate; };

    std::vector<Stretch> out;
    int current = -1;
    for (qint64 at = 0; at + window <= frames; at += hop) {
        const float *x = mono.data() + at;
        double energy = 0;
        for (int i = 0; i < window; ++i)
            energy += double(x[i]) * x[i];
        int pitch = -1;
        if (std::sqrt(energy / window) > 0.02) {
            double best = 0;
            for (int p = 0; p < kPitches; ++p) {
                double s1 = 0, s2 = 0;
                for (int i = 0; i < window; ++i) {
                    const double s0 = x[i] + coefficient[p] * s1 - s2;
                    s2 = s1;
                    s1 = s0;
                }
                const double power = s1 * s1 + s2 * s2 - coefficient[p] * s1 * s2;
                const double share = 2 * power / (double(window) * energy);
                if (share > best) {
                    best = share;
                    pitch = p;
                }
            }
            if (best < 0.5)
                pitch = -1;     // two pitches at once: a window across a change
        }
        const double centre = frameMs(double(at) + window / 2.0);
        if (pitch >= 0 && pitch == current) {
            out.back().toMs = centre;
            continue;
        }
        current = pitch;
        if (pitch < 0)
            continue;
        // The half seconds with this pitch repeat every kPitches; the
        // expected place picks the round.
        const qint64 first = (qint64(pitch) * 43) % kPitches;     // 7 * 43 = 1 (mod 50)
        const double expected = expectedOffset + centre;
        const qint64 round = std::llround((expected - kSegmentMs * (double(first) + 0.5)) / (kSegmentMs * kPitches));
        Stretch stretch;
        stretch.segment = first + round * kPitches;
        stretch.fromMs = stretch.toMs = centre;
        out.push_back(stretch);
    }
    for (Stretch &st : out) {
        st.lowOffset = kSegmentMs * double(st.segment) - st.fromMs - marginMs;
        st.highOffset = kSegmentMs * double(st.segment + 1) - st.toMs + marginMs;
    }
    return out;
}

// The track's offset while it played without a break: the middle of what
// the whole half seconds heard allow together. NaN when fewer than two were
// heard whole.
inline double steadyOffset(const std::vector<Stretch> &heard)
{
    double low = -std::numeric_limits<double>::infinity(), high = std::numeric_limits<double>::infinity();
    int whole = 0;
    for (const Stretch &st : heard)
        if (st.lengthMs() > 0.6 * kSegmentMs) {
            low = std::max(low, st.lowOffset);
            high = std::min(high, st.highOffset);
            ++whole;
        }
    if (whole < 2 || low > high + 40)
        return std::numeric_limits<double>::quiet_NaN();
    return (low + high) / 2;
}

} // namespace heard
