#pragma once
#include <QObject>
#include <QString>

#include <functional>

// What every player window draws of the player, held once below the windows:
// the play state, the display title, the position and length with their
// texts, the volume bar's level, the channel and the current lyric line. A
// window made or shown later draws from here in its first paint and, while
// shown, follows the signals; no window keeps another one current.
//
// The engine refreshes it after each command that changes the device (open,
// play, pause, seek, close), and the UI beat polls the engine through here
// before it calls the player windows' ticks, so the position moves with the
// beat and the windows' ticks only draw.
class playerState : public QObject
{
    Q_OBJECT
public:
    enum Mode { Stopped, Playing, Paused };

    static playerState &instance();

    Mode mode() const { return m_mode; }
    // nowPlay_Title while a track is open; shown while playing or paused.
    const QString &title() const { return m_title; }
    // "HH:MM:SS - HH:MM:SS" (position - length), zeros when nothing is open.
    const QString &timeText() const { return m_timeText; }
    double positionMs() const { return m_positionMs; }
    qint64 lengthMs() const { return m_lengthMs; }
    // The volume bar's level, 0..1000, not rounded.
    double volume() const { return m_volume; }
    // 0 stereo, 1 left, 2 right.
    int channel() const { return m_channel; }
    // The lyric line the windows show now; "" without a source.
    QString lyricLine() const;

    // Reads the device (mode, position, length) without the end-of-track
    // action of the poll, and tells the windows when anything they show changed.
    void refresh();
    // The beat's poll: the engine's state poll (which carries out the end of
    // a track) and a refresh. Made with the state, the UI beat runs it once
    // before the player windows' ticks it calls (core/uiBeat.h).
    void poll();
    // The device was closed: nothing open, nothing to ask it.
    void closed();
    void setVolume(double level);
    void setChannel(int audioSource);
    // The desktop lyrics keep the current line (their own timer moves it);
    // the windows read it through here.
    void setLyricSource(std::function<QString()> source);

signals:
    // The mode, title, time texts or position changed.
    void changed();
    void volumeChanged(double level);
    void channelChanged(int audioSource);

private:
    playerState() = default;

    Mode m_mode = Stopped;
    QString m_title;
    QString m_timeText = QStringLiteral("00:00:00 - 00:00:00");
    double m_positionMs = 0;
    qint64 m_lengthMs = 0;
    double m_volume = 1000;
    int m_channel = 0;
    std::function<QString()> m_lyricSource;
    bool m_polling = false;
};
