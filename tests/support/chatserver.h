#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace testsupport {

// The chat server of tools/chat-server (socket.io 0.9.19 on Node) run for one test: started on a
// free loopback port, controlled through its standard input, and its records (handshakes,
// packets received, acknowledgements, REST requests) read from its standard output. The process
// ends with this object.
class ChatServer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool demoData = true;
        bool replies = false; // members who are not connected answer now and then
        QString sitePortFile; // the demo site's port file: its mail threads are the demo account's chats
        quint16 port = 0; // 0: a free one; a fixed one lets a stopped server come back where it was
        int heartbeatInterval = 25; // seconds
        int heartbeatTimeout = 60; // seconds, also announced in the handshake
        int closeTimeout = 60;
        int pollingDuration = 20; // seconds a polling request is held open
        QStringList transports; // empty: the server's default list
        QString key = QStringLiteral("demo-chat-key");
        QString secret = QStringLiteral("demo-chat-secret");
    };

    explicit ChatServer(QObject *parent = nullptr);
    ~ChatServer() override;

    // Starts the server and waits (up to 30 s) for its port file. False, with a warning, when it
    // could not start.
    bool start(const Options &options);
    bool start() { return start(Options()); }
    void stop();

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>", the REST base as the client stores it.
    QString url() const;
    const Options &options() const { return m_options; }

    // Runs one control command ({"cmd": ...}) and returns the server's reply ({"ok": true, ...});
    // {"ok": false, "error": ...} when it fails or no reply came within 10 s.
    QJsonObject command(QJsonObject command);
    // The chat key ("messageKey") the server gives the member at registration.
    QString keyFor(int member);

    // Records of one kind ("handshake", "connect", "disconnect", "packet" (received), "sent"
    // (heartbeats and noops the server made), "ack", "rest", "drop", "upgradeRefused"),
    // or all of them, in arrival order.
    QList<QJsonObject> records(const QString &kind = QString()) const;
    // Event packets the server received, optionally only those with this name.
    QList<QJsonObject> events(const QString &name = QString()) const;
    void clearRecords();

signals:
    void recorded(const QJsonObject &record);

private:
    void readOutput();

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    QByteArray m_buffer;
    QList<QJsonObject> m_records;
    QList<QJsonObject> m_replies;
    Options m_options;
    quint16 m_port = 0;
    int m_sequence = 0;
};

}
