#include "core/secretsgate.h"

#include <QObject>
#include <QPointer>

#include <deque>

namespace {

struct Waiting
{
    QPointer<QObject> context;
    bool withContext = false;
    std::function<void()> work;
};

struct Gate
{
    bool held = false;
    std::deque<Waiting> waiting;
};

Gate &gate()
{
    static Gate instance;
    return instance;
}

}

void SecretsGate::whenOpen(QObject *context, std::function<void()> work)
{
    if (!work)
        return;
    Gate &g = gate();
    // While earlier work is still being let go, later work queues behind it to keep the order.
    if (!g.held && g.waiting.empty()) {
        work();
        return;
    }
    g.waiting.push_back({context, context != nullptr, std::move(work)});
}

bool SecretsGate::isHeld()
{
    return gate().held || !gate().waiting.empty();
}

void SecretsGate::hold()
{
    gate().held = true;
}

void SecretsGate::open()
{
    Gate &g = gate();
    g.held = false;
    // One at a time from the front: work may add more, or hold the gate again.
    while (!g.held && !g.waiting.empty()) {
        Waiting next = std::move(g.waiting.front());
        g.waiting.pop_front();
        if (next.context || !next.withContext)
            next.work();
    }
}

void SecretsGate::dropWaiting()
{
    Gate &g = gate();
    g.held = false;
    g.waiting.clear();
}
