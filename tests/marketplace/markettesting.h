#pragma once

// Helpers of the marketplace screen suites: the fixture site with the member signed in, the
// chooser's phrases, and waiting for a chooser's rows.

#include "../feed/screentesting.h"
#include "shell/chooseoptionvc.h"

#include <QTest>

namespace markettesting {

inline void installPhrases()
{
    screentesting::installPhrases();
    QVariantMap phrases;
    for (auto it = Phrases::phraseDict()->cbegin(); it != Phrases::phraseDict()->cend(); ++it)
        phrases.insert(it.key(), it.value());
    phrases.insert(QStringLiteral("privacy.friends_of_friends"), QStringLiteral("Friends &amp; their Friends"));
    phrases.insert(QStringLiteral("marketplace.description"), QStringLiteral("Description"));
    Phrases::setPhraseDict(phrases);
}

inline const QString FriendsOfFriends = QStringLiteral("Friends & their Friends");

inline std::unique_ptr<fixture::FixtureSite> start(const QString &token)
{
    std::unique_ptr<fixture::FixtureSite> site = screentesting::start(token);
    installPhrases();
    return site;
}

// Waits until the chooser shows `rows` rows.
inline bool waitForRows(ChooseOptionVC *chooser, int rows)
{
    return QTest::qWaitFor([&] { return chooser->rows().size() == rows; }, testsupport::EventTimeoutMs);
}

}
