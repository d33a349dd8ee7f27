#include "music/songplayer.h"

#include "music/logging.h"
#include "music/songclock.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QMediaPlayer>
#include <QUrl>

namespace {

// The other backend stops the process when it plays with no sound device, as on a server: this
// one plays into a null sink there. Chosen once, before the first player exists.
void chooseBackend()
{
    static const bool chosen = [] {
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "gstreamer");
        return true;
    }();
    Q_UNUSED(chosen)
}

} // namespace

SongPlayer::SongPlayer(QObject *parent)
    : QObject(parent)
    , m_duration(QStringLiteral("-:--"))
{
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
    chooseBackend();
    stop();
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->setData(audio);
    m_buffer->open(QIODevice::ReadOnly);
    m_output = std::make_unique<QAudioOutput>();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_output.get());
    connect(m_player.get(), &QMediaPlayer::durationChanged, this, [this](qint64 milliseconds) {
        if (milliseconds > 0)
            emit durationKnown(double(milliseconds) / 1000.0);
    });
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            finish();
    });
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
        qCInfo(lcMusic).noquote() << "The song could not be decoded:" << error << text;
        emit failed(UnplayableText);
    });
    // The name only hints at the container; the bytes decide.
    m_player->setSourceDevice(m_buffer.get(), QUrl(QStringLiteral("song")));
    play();
}

void SongPlayer::play()
{
    qCDebug(lcMusic) << "play audio";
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
    if (m_player) {
        m_player->stop();
        m_player->setSourceDevice(nullptr);
    }
    m_player.reset();
    m_output.reset();
    m_buffer.reset();
    setState(State::Ready);
}

bool SongPlayer::isSounding() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

double SongPlayer::position() const
{
    return m_player ? double(m_player->position()) / 1000.0 : 0.0;
}

double SongPlayer::duration() const
{
    return m_player ? double(m_player->duration()) / 1000.0 : 0.0;
}

QString SongPlayer::timeLabel() const
{
    return SongClock::label(position(), m_duration);
}

void SongPlayer::tick()
{
    emit positionShown(position(), timeLabel());
}

void SongPlayer::setState(State state)
{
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
