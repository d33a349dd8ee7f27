#pragma once

// Helpers of the profile suites: the fixture site with the demo member signed in and the site's
// phrases, the walls' requests as the site saw them, and a wall's answer to wait for.

#include "core/phrases.h"
#include "feed/screentesting.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "people/profilewall.h"
#include "platform/settings.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTest>

namespace peopletesting {

inline const QString GetFeed = QStringLiteral("accountapi.getFeed");
inline const QString GetUserInfo = QStringLiteral("accountapi.getUserInfo");

inline std::unique_ptr<fixture::FixtureSite> start(const QString &token, std::shared_ptr<User> *member)
{
    std::unique_ptr<fixture::FixtureSite> site = screentesting::start(token, member);
    Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
    Settings::standard().setInteger(QStringLiteral("userID"), fixture::demoAccount().id);
    return site;
}

// The pages of the member's wall asked for, in order.
inline QStringList wallPagesAsked(const fixture::FixtureSite &site, int memberId)
{
    QStringList pages;
    for (const fixture::Request &request : site.requestsFor(GetFeed)) {
        if (request.param(QStringLiteral("user_id")) == QString::number(memberId))
            pages << request.param(QStringLiteral("page"));
    }
    return pages;
}

// Waits for the wall's next answer.
inline bool waitForAnswer(ProfileWall *wall, int count = 1)
{
    QSignalSpy spy(wall, &ProfileWall::answered);
    return QTest::qWaitFor([&spy, count] { return spy.size() >= count; }, testsupport::EventTimeoutMs);
}

}
