#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;

// The song screen's audio file, fetched whole into memory before it plays. Only an http or https
// address is fetched (the network layer would also read local and resource files), redirects may
// not leave http(s) or fall back from https, the body is capped in size as it arrives, a transfer
// that makes no progress for a while times out (silent, or trickling less than ProgressBytes in
// that time) however long the whole file takes, and a body that is not audio is refused.
// Destroying the download cancels it: nothing it fetched arrives afterwards.
class SongDownload : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 DefaultSizeLimit = 100 * 1024 * 1024;
    // The longest the download may go without ProgressBytes more of the file arriving.
    static constexpr int DefaultTimeout = 30000;
    static constexpr qint64 ProgressBytes = 128 * 1024;

    // What the member reads when a song cannot be played.
    static inline const QString RefusedAddressText = QStringLiteral("This song cannot be played from its address.");
    static inline const QString TooLargeText = QStringLiteral("This song is too large to play.");
    static inline const QString NotAudioText = QStringLiteral("This song's file is not audio.");
    static inline const QString FailedText = QStringLiteral("The song could not be downloaded.");
    static inline const QString TimedOutText = QStringLiteral("The song took too long to download.");

    explicit SongDownload(QObject *parent = nullptr);
    ~SongDownload() override;

    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }

    // Starts fetching `address`, cancelling a fetch under way. A refused address fails from the
    // event loop, as every other outcome arrives.
    void start(const QString &address);
    // Stops the fetch; neither finished nor failed follows.
    void cancel();
    bool isRunning() const { return !m_reply.isNull(); }

    static bool isFetchable(const QUrl &url);
    // Whether a body whose first bytes are `head`, sent as `contentType`, is worth handing to a
    // player: its bytes say audio, or they say nothing and the site calls it audio.
    static bool looksLikeAudio(const QByteArray &contentType, const QByteArray &head);

signals:
    void finished(const QByteArray &audio);
    void failed(const QString &message);

private:
    void failLater(const QString &message);

    QPointer<QNetworkReply> m_reply;
    qint64 m_sizeLimit = DefaultSizeLimit;
    int m_timeout = DefaultTimeout;
    quint64 m_attempt = 0;
};
