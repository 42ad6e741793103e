#pragma once
// Media files made by the tests themselves: PCM WAV and Standard MIDI files
// of a known length.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cmath>

namespace media {

inline void le32(QByteArray &b, quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); }
inline void le16(QByteArray &b, quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); }
inline void be32(QByteArray &b, quint32 v) { char c[4]; qToBigEndian(v, c); b.append(c, 4); }

// 16-bit stereo WAV: a sine of `leftHz` on the left, `rightHz` on the right
// (0 = silence), at `amplitude` of full scale.
inline bool writeWav(const QString &path, int ms, double leftHz = 440, double rightHz = 0,
                     double amplitude = 0.5, int rate = 44100)
{
    const int frames = int(qint64(rate) * ms / 1000);
    QByteArray b;
    b.append("RIFF");
    le32(b, 36 + frames * 4);
    b.append("WAVEfmt ");
    le32(b, 16); le16(b, 1); le16(b, 2); le32(b, quint32(rate)); le32(b, quint32(rate * 4)); le16(b, 4); le16(b, 16);
    b.append("data");
    le32(b, quint32(frames * 4));
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        le16(b, quint16(qint16(leftHz > 0 ? amplitude * 32767 * std::sin(2 * M_PI * leftHz * t) : 0)));
        le16(b, quint16(qint16(rightHz > 0 ? amplitude * 32767 * std::sin(2 * M_PI * rightHz * t) : 0)));
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

// A one-track MIDI file: `notes` piano quarter notes at 120 bpm (500 ms each).
inline bool writeMidi(const QString &path, int notes = 4)
{
    QByteArray track;
    auto ev = [&track](std::initializer_list<int> bytes) { for (int x : bytes) track.append(char(x)); };
    ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});   // tempo 500000 us per quarter
    ev({0x00, 0xC0, 0x00});                           // piano
    for (int n = 0; n < notes; ++n) {
        const int key = 60 + (n * 4) % 12;
        ev({0x00, 0x90, key, 100});
        ev({0x83, 0x60, 0x80, key, 0});               // 480 ticks later: off
    }
    ev({0x00, 0xFF, 0x2F, 0x00});
    QByteArray b("MThd");
    be32(b, 6);
    b.append(char(0)); b.append(char(0));             // format 0
    b.append(char(0)); b.append(char(1));             // one track
    b.append(char(0x01)); b.append(char(0xE0));       // 480 ticks per quarter
    b.append("MTrk");
    be32(b, quint32(track.size()));
    b.append(track);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

} // namespace media
