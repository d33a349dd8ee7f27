/*
 * Starts a fixture site through screentesting::start, then installs a phrase dictionary made of
 * the current one plus the labels the forum screens show. The forum screens then find text under
 * their keys. Also brings screentesting's SlowSlides into this namespace.
 */
#pragma once

// Helpers of the forum screen suites: the signed-in member and the phrases the forum screens show.

#include "../feed/screentesting.h"
#include "core/phrases.h"

#include <QVariantMap>

namespace forumtesting {

inline std::unique_ptr<fixture::FixtureSite> start(const QString &token, std::shared_ptr<User> *member = nullptr)
{
    std::unique_ptr<fixture::FixtureSite> site = screentesting::start(token, member);
    QVariantMap phrases;
    // Copying every existing entry first keeps all other phrases; QVariantMap::insert replaces a
    // key that is already there, so the forum labels set below win over any earlier value.
    for (auto it = Phrases::phraseDict()->cbegin(); it != Phrases::phraseDict()->cend(); ++it)
        phrases.insert(it.key(), it.value());
    phrases.insert(QStringLiteral("feed.report"), QStringLiteral("Report"));
    phrases.insert(QStringLiteral("core.quote"), QStringLiteral("Quote"));
    phrases.insert(QStringLiteral("forum.forums"), QStringLiteral("Forums"));
    phrases.insert(QStringLiteral("forum.my_threads"), QStringLiteral("My Threads"));
    phrases.insert(QStringLiteral("forum.new_posts"), QStringLiteral("New Posts"));
    phrases.insert(QStringLiteral("forum.sub_forum"), QStringLiteral("Sub-Forum"));
    phrases.insert(QStringLiteral("forum.threads"), QStringLiteral("Threads"));
    Phrases::setPhraseDict(phrases);
    return site;
}

using screentesting::SlowSlides;

}
