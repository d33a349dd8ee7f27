#pragma once

#include <QObject>

// The member's chat key, registered with the chat server after sign-in. A registration that failed
// on the way (no connection, no answer, a server error) is tried again after a back-off that
// doubles, for as long as the member's session lasts; meanwhile chat is offline (the chat screens
// say so), and the chat socket opens as soon as the key has come. A refusal ends the tries:
// conversations go through mail, as when the key is refused at sign-in.
class ChatKeyRegistration : public QObject
{
    Q_OBJECT
public:
    struct Backoff
    {
        int firstDelayMs = 1000;
        int maximumDelayMs = 8000;
    };

    static ChatKeyRegistration &shared();

    void setBackoff(const Backoff &backoff) { m_backoff = backoff; }
    // Starts trying again, after the first delay; nothing when tries are under way already.
    void retry();
    bool isRetrying() const { return m_retrying; }

signals:
    // The key came and the chat socket was asked to open.
    void registered();

private:
    explicit ChatKeyRegistration(QObject *parent = nullptr);
    void schedule();
    void attempt();

    Backoff m_backoff;
    bool m_retrying = false;
    int m_failures = 0;
    quint64 m_session = 0;
};
