/*
 * Keeps one process-wide table from screen name to maker: make looks up the request's screen and
 * passes the request's values to that maker, or logs and returns null when nothing is registered
 * under that name.
 */
#include "core/screenfactory.h"

#include "core/logging.h"

ScreenFactory &ScreenFactory::shared()
{
    static ScreenFactory factory;
    return factory;
}

void ScreenFactory::registerScreen(const QString &name, Maker maker)
{
    // QHash::insert replaces any earlier maker under the same name, so the last one registered
    // wins.
    m_makers.insert(name, std::move(maker));
}

void ScreenFactory::unregisterScreen(const QString &name)
{
    m_makers.remove(name);
}

bool ScreenFactory::contains(const QString &name) const
{
    return m_makers.contains(name);
}

QObject *ScreenFactory::make(const ScreenRequest &request) const
{
    const auto it = m_makers.constFind(request.screen);
    if (it == m_makers.constEnd()) {
        qCWarning(lcCore).noquote() << "no screen registered as" << request.screen;
        return nullptr;
    }
    return (*it)(request.values);
}
