#pragma once

// Helpers of the marketplace screen suites: the fixture site with the member signed in, the
// chooser's phrases, and waiting for a chooser's rows.

#include "../feed/screentesting.h"
#include "marketplace/createlisttingviewcontroller.h"
#include "shell/chooseoptionvc.h"
#include "shell/customtextfield.h"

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

// Fills what a listing needs beyond typing (a price, and the first category, currency and
// country of the choosers) as the member does, on a form shown in its stack.
inline void chooseListingNeeds(CreateListtingViewController *form)
{
    form->tfPrice()->selectAll();
    QTest::keyClicks(form->tfPrice(), QStringLiteral("12"));
    for (const int kind : {ChooseOptionVC::MarketplaceCategory, ChooseOptionVC::Currency, ChooseOptionVC::Country}) {
        ChooseOptionVC *chooser = form->pushToOptionViewWithType(kind);
        QVERIFY(chooser);
        form->navigationController()->finishTransition();
        QVERIFY(QTest::qWaitFor([chooser] { return !chooser->rows().isEmpty(); }, testsupport::EventTimeoutMs));
        chooser->didSelectRow(chooser->optionTableView(), IndexPath{0, 0});
        form->navigationController()->finishTransition();
    }
}

}
