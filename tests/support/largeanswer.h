#pragma once

// A large answer sent through the request funnel, watched by a 0-ms timer: whether the event loop
// turned between the answer's last byte and its result (as it must while a large answer is
// parsed), and the result itself.

#include "core/apioperation.h"

#include <QNetworkReply>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <optional>

namespace testsupport {

template<class Result> struct LandedAnswer
{
    std::optional<Result> result;
    bool failed = false;
    int turnsWhileParsed = 0; // timer ticks after the reply finished and before the result came
};

template<class Result> LandedAnswer<Result> landAnswer(const Api::Operation<Result> &operation)
{
    LandedAnswer<Result> landed;
    QObject asker;
    int ticks = 0;
    std::optional<int> ticksAtFinish;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();
    QNetworkReply *reply = Api::call<Result>(
        operation, &asker,
        [&](const Result &result) {
            landed.result = result;
            landed.turnsWhileParsed = ticksAtFinish ? ticks - *ticksAtFinish : 0;
        },
        [&](const Api::Error &) { landed.failed = true; });
    if (reply) {
        // Connected after the funnel's own handler, so it runs after it in the same turn.
        QObject::connect(reply, &QNetworkReply::finished, &asker, [&] { ticksAtFinish = ticks; });
    }
    if (!QTest::qWaitFor([&] { return landed.result.has_value() || landed.failed; }, 120000))
        landed.failed = true;
    return landed;
}

}
