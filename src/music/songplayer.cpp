/*
 * Plays a downloaded song from an in-memory buffer through a media library playback object, and
 * runs a one-second timer that reports the position with the time label. setAudio tears down any
 * previous player, then builds a new one whose callbacks turn duration, end and decode failure
 * into signals, and runs play. Every state change goes through setState, which emits only on a
 * real change. When the song ends, finish stops the timer, returns to Ready and reports position
 * zero.
 */
#include "music/songplayer.h"

#include "music/logging.h"
#include "music/songclock.h"

#include "platform/ui/medialibrary.h"

#include <QBuffer>

SongPlayer::SongPlayer(QObject *parent)
    : QObject(parent)
    , m_duration(QStringLiteral("-:--"))
{
    // Each timeout runs tick, which emits positionShown.
    m_timer.setInterval(TickInterval);
    connect(&m_timer, &QTimer::timeout, this, &SongPlayer::tick);
}

SongPlayer::~SongPlayer()
{
    // Its owner may be half gone already: it hears nothing more.
    blockSignals(true);
    stop();
}

void SongPlayer::setDurationText(const QString &duration)
{
    m_duration = duration;
}

void SongPlayer::setAudio(const QByteArray &audio)
{
    // The old player and buffer go first, so the new buffer never outlives the player that would
    // read it.
    stop();
    MediaLibrary *media = MediaLibrary::instance();
    if (!media) {
        // No player is made here; the state stays Ready, as stop left it.
        emit failed(UnplayableText);
        return;
    }
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->setData(audio);
    m_buffer->open(QIODevice::ReadOnly);
    AudioPlayback::Events events;
    events.durationChanged = [this](qint64 milliseconds) {
        // Zero or negative lengths are dropped; 183500 ms is reported as 183.5 seconds.
        if (milliseconds > 0)
            emit durationKnown(double(milliseconds) / 1000.0);
    };
    events.ended = [this] { finish(); };
    events.failed = [this](const QString &error) {
        qCInfo(lcMusic).noquote() << "The song could not be decoded:" << error;
        emit failed(UnplayableText);
    };
    m_player = media->createAudioPlayback(std::move(events));
    // The name only hints at the container; the bytes decide.
    m_player->setSource(m_buffer.get(), QStringLiteral("song"));
    play();
    if (!media->hasAudioOutput())
        emit unheard(NoSoundDeviceText);
}

void SongPlayer::play()
{
    qCDebug(lcMusic) << "play audio";
    // Without a player this still starts the ticks and moves to Playing, and the ticks then report
    // position 0.
    if (m_player)
        m_player->play();
    startTicking();
    setState(State::Playing);
}

void SongPlayer::pause()
{
    m_timer.stop();
    if (m_player)
        m_player->pause();
    setState(State::Paused);
}

void SongPlayer::resume()
{
    // Skipped when the state is already Playing or the player is still sounding; otherwise it does
    // what play does.
    if (m_state == State::Playing || isSounding())
        return;
    if (m_player)
        m_player->play();
    startTicking();
    setState(State::Playing);
}

void SongPlayer::stop()
{
    m_timer.stop();
    // The player goes first: it reads from the buffer.
    m_player.reset();
    m_buffer.reset();
    setState(State::Ready);
}

bool SongPlayer::isSounding() const
{
    return m_player && m_player->isPlaying();
}

double SongPlayer::position() const
{
    return m_player ? double(m_player->positionMs()) / 1000.0 : 0.0;
}

double SongPlayer::duration() const
{
    return m_player ? double(m_player->durationMs()) / 1000.0 : 0.0;
}

QString SongPlayer::timeLabel() const
{
    // Joins the live position with the site's duration text, not the length the player measured.
    return SongClock::label(position(), m_duration);
}

QObject *SongPlayer::mediaPlayer() const
{
    return m_player ? m_player->player() : nullptr;
}

void SongPlayer::tick()
{
    emit positionShown(position(), timeLabel());
}

void SongPlayer::setState(State state)
{
    // Repeated calls with the same state emit stateChanged only once.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void SongPlayer::finish()
{
    qCDebug(lcMusic) << "The song ended";
    m_timer.stop();
    // Stopping puts the position back to the start, where the next play begins.
    m_player->stop();
    setState(State::Ready);
    emit positionShown(0.0, SongClock::label(0.0, m_duration));
}

void SongPlayer::startTicking()
{
    // A running timer is restarted, so there is never more than one.
    m_timer.start();
}
