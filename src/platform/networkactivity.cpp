#include "platform/networkactivity.h"

NetworkActivity &NetworkActivity::shared()
{
    // Never destroyed: replies that end while the process winds down still report here.
    static NetworkActivity *activity = new NetworkActivity;
    return *activity;
}

void NetworkActivity::begin()
{
    if (++m_running == 1)
        emit busyChanged(true);
}

void NetworkActivity::end()
{
    if (m_running == 0)
        return;
    if (--m_running == 0)
        emit busyChanged(false);
}
