#pragma once

#include <QtGlobal>

#include <chrono>

namespace bench {

// The clock a launch is timed by: the parent passes its reading to the child it starts, and the
// child subtracts it at its first paint (nanoseconds since the epoch).
inline qint64 launchClockNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}
