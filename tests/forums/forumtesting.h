#pragma once

// Helpers of the forum screen suites: the signed-in member and the phrases the forum screens show.

#include "../feed/screentesting.h"
#include "core/phrases.h"
#include "platform/ui/animations.h"
#include "platform/ui/navigationcontroller.h"

#include <QVariantMap>

namespace forumtesting {

inline std::unique_ptr<fixture::FixtureSite> start(const QString &token, std::shared_ptr<User> *member = nullptr)
{
    std::unique_ptr<fixture::FixtureSite> site = screentesting::start(token, member);
    QVariantMap phrases;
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

// While it lives, a push or pop slides for minutes, so an answer released right after Back lands
// while the screen left still exists; it ends the slide and restores the pace when it goes.
class SlowSlides
{
public:
    explicit SlowSlides(NavigationController *navigation)
        : m_navigation(navigation)
        , m_scale(Animations::durationScale())
    {
        Animations::setDurationScale(200);
    }
    ~SlowSlides()
    {
        m_navigation->finishTransition();
        Animations::setDurationScale(m_scale);
    }
    SlowSlides(const SlowSlides &) = delete;
    SlowSlides &operator=(const SlowSlides &) = delete;

private:
    NavigationController *m_navigation;
    qreal m_scale;
};

}
