#pragma once

#include <QObject>

// Whether any request of the member is under way, for the window's network-activity mark. The HTTP
// clients count their requests here (the chat connection's own client does not: it always waits
// on its server).
class NetworkActivity : public QObject
{
    Q_OBJECT
public:
    static NetworkActivity &shared();

    bool isBusy() const { return m_running > 0; }
    int running() const { return m_running; }

    // One request started and, once, ended (finished, aborted or destroyed).
    void begin();
    void end();

signals:
    void busyChanged(bool busy);

private:
    NetworkActivity() = default;

    int m_running = 0;
};
