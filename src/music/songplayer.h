#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class AudioPlayback;
class QBuffer;

// The song screen's player and its three states: Ready (play offered), Playing (pause offered,
// a tick every second) and Paused (resume offered). The play step may run before there is any
// audio: the state moves on and the ticks show 0:00 until the audio arrives, which runs the play
// step again so the sound begins. Stopping (the screen leaves) silences everything at once.
class SongPlayer : public QObject
{
    Q_OBJECT
public:
    enum class State { Ready, Playing, Paused };
    static constexpr int TickInterval = 1000;
    static inline const QString UnplayableText = QStringLiteral("This song cannot be played.");
    static inline const QString NoSoundDeviceText = QStringLiteral("No sound device: the song plays unheard.");

    explicit SongPlayer(QObject *parent = nullptr);
    ~SongPlayer() override;

    // The length as the site words it, shown after the slash.
    void setDurationText(const QString &duration);
    QString durationText() const { return m_duration; }

    // The downloaded file: a player is made from it and the play step runs.
    void setAudio(const QByteArray &audio);
    bool hasAudio() const { return m_player != nullptr; }

    void play();
    void pause();
    // Nothing happens while already playing.
    void resume();
    // The screen leaves: the sound stops, the ticks stop, the audio is let go.
    void stop();

    State state() const { return m_state; }
    bool isTicking() const { return m_timer.isActive(); }
    bool isSounding() const;
    // In seconds.
    double position() const;
    double duration() const;
    // What the time label shows now.
    QString timeLabel() const;

    // One tick: reports the position.
    void tick();

    // The media library's player object while there is audio, for tests that watch it.
    QObject *mediaPlayer() const;

signals:
    void stateChanged(SongPlayer::State state);
    // The position and the label, every tick and whenever the song starts over.
    void positionShown(double seconds, const QString &label);
    // The length of the audio, in seconds, once the player knows it.
    void durationKnown(double seconds);
    // The audio could not be decoded; the state stays as it was.
    void failed(const QString &message);
    // The audio plays, but the desktop has no device to hear it on.
    void unheard(const QString &message);

private:
    void setState(State state);
    void finish();
    void startTicking();

    QString m_duration;
    State m_state = State::Ready;
    QTimer m_timer;
    // The player reads from the buffer, so the buffer goes after it.
    std::unique_ptr<QBuffer> m_buffer;
    // From the media library, loaded with the first song.
    std::unique_ptr<AudioPlayback> m_player;
};
