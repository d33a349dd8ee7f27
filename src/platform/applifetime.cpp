#include "platform/applifetime.h"

#include <QCoreApplication>
#include <QPointer>

#include <vector>

namespace {

std::vector<QPointer<QObject>> &pending()
{
    static std::vector<QPointer<QObject>> objects;
    return objects;
}

bool routineAdded = false;

void deletePending()
{
    std::vector<QPointer<QObject>> objects;
    objects.swap(pending());
    routineAdded = false;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        delete it->data();
}

}

void AppLifetime::deleteBeforeShutdown(QObject *object)
{
    if (!object)
        return;
    if (!routineAdded) {
        qAddPostRoutine(deletePending);
        routineAdded = true;
    }
    pending().emplace_back(object);
}
