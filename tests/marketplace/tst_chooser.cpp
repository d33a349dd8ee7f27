// The option chooser against the fixture site: the rows of every kind, what a tap reports and to
// whom, the row chosen last marked and centred, and Back reporting nothing.

#include "markettesting.h"

#include "marketplace/createlisttingviewcontroller.h"
#include "marketplace/marketscreens.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/pagedlist.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

using screentesting::Stack;

namespace {

// Passed to markettesting::start in initTestCase, which starts the fixture site with it and then
// installs the marketplace phrases over the shared ones.
const QString Token = QStringLiteral("chooser-token-5d");

// Event categories from a source of the test's own, answered from the event loop.
class EventCategories : public ChooseOptionSource
{
public:
    // Counts each call, then answers on a later turn of the event loop, so the chooser gets its
    // event categories after requestRows has returned rather than during it.
    void requestRows(ChooseOptionVC *chooser) override
    {
        // Only ever read as a difference, taken before and after a test, so calls made by earlier
        // tests do not affect the check.
        ++requests;
        // The chooser can be popped and deleted before the zero-delay timer fires; the QPointer
        // becomes null then, and the answer is dropped instead of reaching a deleted chooser.
        QPointer<ChooseOptionVC> target(chooser);
        QTimer::singleShot(0, [target] {
            if (!target)
                return;
            CategoryList list;
            // Three ids give three rows: row 0 reads "Event kind 11" and row 2 reads "Event kind
            // 13", and a tap on row 2 must report id 13.
            for (int id : {11, 12, 13}) {
                auto category = EntityStore::shared().create<Category>();
                category->cID = id;
                category->cName = QStringLiteral("Event kind %1").arg(id);
                list << category;
            }
            target->showCategories(list);
        });
    }
    int requests = 0;
};

// Returns an empty string when the table has no cell for the row, so the "7 nothing" case, with no
// rows, compares its first and third rows against "".
QString rowText(ChooseOptionVC *chooser, int row)
{
    TableViewCell *cell = chooser->optionTableView()->cellForRow(IndexPath{0, row});
    return cell ? cell->textLabel()->text() : QString();
}

} // namespace

class TestChooser : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    // Registered as the EventCategory source for the whole run and unregistered in
    // cleanupTestCase, so only kind 5 reaches it.
    EventCategories m_eventCategories;

    // Counts every recorded request whose path is /api.php; rowsOfEachKind expects 0 for lists
    // built without the site and 1 for those fetched from it.
    int requestCount() const
    {
        int count = 0;
        for (const fixture::Request &request : m_site->requests())
            count += request.path == u"/api.php";
        return count;
    }

    // Pushes a chooser over the stack's screen.
    ChooseOptionVC *open(Stack &stack, int kind, std::optional<IndexPath> remembered = std::nullopt)
    {
        // The kind and the remembered row are set before the push. The push is made without
        // animation and the transition is finished, so the chooser is already on top when it is
        // returned.
        auto *chooser = new ChooseOptionVC;
        chooser->setTypeOption(kind);
        chooser->setIndexPathSelected(remembered);
        stack.navigation->pushViewController(chooser, false);
        stack.navigation->finishTransition();
        return chooser;
    }

private slots:
    void initTestCase()
    {
        // The phrase for friends of friends is stored as "Friends &amp; their Friends", while rows
        // are expected to read markettesting::FriendsOfFriends, with a plain ampersand.
        m_site = markettesting::start(Token);
        // The marketplace's lists come from its own source, as in the client.
        MarketScreens::registerScreens();
        ChooseOptionVC::setSource(ChooseOptionVC::EventCategory, &m_eventCategories);
    }
    void cleanupTestCase()
    {
        // Unregistering here means ChooseOptionVC's source for event categories no longer points
        // at this member once the test object is gone.
        ChooseOptionVC::setSource(ChooseOptionVC::EventCategory, nullptr);
        testsupport::stopSite(m_site);
    }
    // Each test starts only after quietSite succeeds for the site.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void rowsOfEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("method"); // the request made, or "" for none
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<QString>("thirdRow");
        QTest::addColumn<QString>("title"); // the bar's: the name of the field the choice fills
        // Expected counts: 8 categories, 6 currencies and 58 countries come from the site. The two
        // privacy lists have 4 rows each and make no request. Kind 5 has the 3 rows from
        // EventCategories, and kind 7 has no rows and a bar titled "Back".
        QTest::newRow("0 categories") << 0 << "accountapi.getMarketPlaceCategories" << 8 << "Electronics"
                                      << "Books"
                                      << "Category";
        QTest::newRow("1 currencies") << 1 << "core.getCurrencies" << 6 << "Swiss Francs"
                                      << "Pounds Sterling"
                                      << "Currency";
        QTest::newRow("2 countries") << 2 << "accountapi.getListCountries" << 58 << "Argentina"
                                     << "Austria"
                                     << "Location";
        QTest::newRow("3 listing privacy")
            << 3 << "" << 4 << "Everyone" << markettesting::FriendsOfFriends << "Privacy";
        QTest::newRow("4 comment privacy")
            << 4 << "" << 4 << "Everyone" << markettesting::FriendsOfFriends << "Comment privacy";
        QTest::newRow("5 event categories") << 5 << "" << 3 << "Event kind 11"
                                            << "Event kind 13"
                                            << "Category";
        QTest::newRow("7 nothing") << 7 << "" << 0 << ""
                                   << ""
                                   << "Back";
    }
    void rowsOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, method);
        QFETCH(int, rows);
        QFETCH(QString, firstRow);
        QFETCH(QString, thirdRow);
        QFETCH(QString, title);
        // Taken before the chooser opens, so the check below sees only the requests this case
        // made.
        const int sourceRequests = m_eventCategories.requests;
        Stack stack(new ViewController);
        ChooseOptionVC *chooser = open(stack, kind);
        QVERIFY(markettesting::waitForRows(chooser, rows));
        QTRY_COMPARE(chooser->optionTableView()->numberOfRows(0), rows);
        QTRY_COMPARE(rowText(chooser, 0), firstRow);
        QTRY_COMPARE(rowText(chooser, 2), thirdRow);
        // After the rows match, the test waits briefly and then checks them again. A late second
        // answer or a reload would change the count or the text and fail the plain QCOMPAREs.
        QTest::qWait(50);
        QCOMPARE(chooser->optionTableView()->numberOfRows(0), rows);
        QCOMPARE(rowText(chooser, 0), firstRow);
        QCOMPARE(rowText(chooser, 2), thirdRow);
        // A fetched kind makes exactly one call to the site, and it is to the method in its row.
        // Locally built kinds make none at all.
        QCOMPARE(requestCount(), method.isEmpty() ? 0 : 1);
        if (!method.isEmpty())
            QCOMPARE(m_site->requestsFor(method).size(), 1);
        // The test's own source is asked exactly once, and only for kind 5.
        QCOMPARE(m_eventCategories.requests - sourceRequests, kind == 5 ? 1 : 0);
        QVERIFY(!chooser->addButton()->isVisible());
        QCOMPARE(chooser->backButton()->title(), title);
    }

    // A list that failed or came without its rows says so on its one row, reports nothing, and a
    // tap on that row asks again: the form can still be completed.
    void aFailedListSaysSoAndRetries_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("noList"); // else status 500
        QTest::addColumn<int>("rows");
        // The row count is the full list that the retry must bring back, the same as in
        // rowsOfEachKind.
        QTest::newRow("categories, 500") << 0 << "accountapi.getMarketPlaceCategories" << false << 8;
        QTest::newRow("currencies, no list") << 1 << "core.getCurrencies" << true << 6;
        QTest::newRow("countries, 500") << 2 << "accountapi.getListCountries" << false << 58;
    }
    void aFailedListSaysSoAndRetries()
    {
        QFETCH(int, kind);
        QFETCH(QString, method);
        QFETCH(bool, noList);
        QFETCH(int, rows);
        // Only this next answer is scripted to fail, either status 500 or an output of null. The
        // retry below is expected to get the full list.
        m_site->scriptNext(method,
                           noList ? fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}})
                                  : fixture::Response::text("down", 500));
        Stack stack(new ViewController);
        ChooseOptionVC *chooser = open(stack, kind);
        QTRY_VERIFY(chooser->hasFailed());
        QCOMPARE(chooser->optionTableView()->numberOfRows(0), 1);
        // The single row shows PagedList's failure text that invites a tap.
        QTRY_COMPARE(rowText(chooser, 0), PagedList::FailureTextWithTap);

        QSignalSpy chosen(chooser, &ChooseOptionVC::optionChosen);
        chooser->didSelectRow(chooser->optionTableView(), IndexPath{0, 0});
        // A tap on the failure row keeps the chooser on top instead of popping it.
        QCOMPARE(stack.top(), chooser);
        QTRY_COMPARE(chooser->optionTableView()->numberOfRows(0), rows);
        QVERIFY(!chooser->hasFailed());
        // Two calls to the method: the failed one and the retry made by the tap.
        QCOMPARE(m_site->requestsFor(method).size(), 2);
        QCOMPARE(chosen.size(), 0);
    }

    void tapReportsTheChoiceAndPops_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("id");
        // Ids differ by kind. Privacy reports its row index as text ("2"), a category reports its
        // int id (2), a currency reports its code or an empty QString, and a country reports its
        // ISO code.
        QTest::newRow("privacy: the row index as text")
            << 3 << 4 << 2 << markettesting::FriendsOfFriends << QVariant(QStringLiteral("2"));
        QTest::newRow("comment privacy, only me") << 4 << 4 << 3 << "Only Me" << QVariant(QStringLiteral("3"));
        QTest::newRow("category: its id") << 0 << 8 << 1 << "Home & Garden" << QVariant(2);
        QTest::newRow("currency: its id") << 1 << 6 << 1 << "Euros" << QVariant(QStringLiteral("EUR"));
        QTest::newRow("currency without id") << 1 << 6 << 5 << "South African Rand" << QVariant(QString());
        QTest::newRow("country: its ISO code") << 2 << 58 << 40 << "Poland" << QVariant(QStringLiteral("PL"));
        QTest::newRow("event category") << 5 << 3 << 2 << "Event kind 13" << QVariant(13);
    }
    void tapReportsTheChoiceAndPops()
    {
        QFETCH(int, kind);
        QFETCH(int, rows);
        QFETCH(int, row);
        QFETCH(QString, name);
        QFETCH(QVariant, id);
        Stack stack(new ViewController);
        ChooseOptionVC *chooser = open(stack, kind);
        QSignalSpy chosen(chooser, &ChooseOptionVC::optionChosen);
        QVERIFY(markettesting::waitForRows(chooser, rows));
        chooser->didSelectRow(chooser->optionTableView(), IndexPath{0, row});
        QCOMPARE(chosen.size(), 1);
        const auto choice = chosen.first().first().value<OptionChoice>();
        QCOMPARE(choice.kind, kind);
        QCOMPARE(choice.name, name);
        QCOMPARE(choice.indexPath, (IndexPath{0, row}));
        QCOMPARE(choice.id, id);
        // The type is compared on its own, so a numeric id and a textual one with the same digits
        // are told apart.
        QCOMPARE(choice.id.typeId(), id.typeId());
        stack.navigation->finishTransition();
        // Stack keeps a root and the given screen at index 1. After the pop, that screen is on top
        // again.
        QCOMPARE(stack.top(), stack.navigation->viewControllers().at(1));
    }

    // A chooser opened over the form closes only itself: a second tap on its row while it slides
    // away (a double click) never takes the form with it.
    void aChoiceClosesOnlyTheChooser()
    {
        auto *form = new CreateListtingViewController;
        Stack stack(form);
        ChooseOptionVC *chooser = form->pushToOptionViewWithType(ChooseOptionVC::ListtingPrivacy);
        QVERIFY(chooser);
        stack.navigation->finishTransition();
        QVERIFY(markettesting::waitForRows(chooser, 4));
        {
            // With real durations the pop animates, so the second tap lands while the chooser
            // slides away. The guard restores a scale of 0 when the block ends.
            Animations::setDurationScale(1);
            const auto instant = qScopeGuard([] { Animations::setDurationScale(0); });
            chooser->didSelectRow(chooser->optionTableView(), IndexPath{0, 2});
            chooser->didSelectRow(chooser->optionTableView(), IndexPath{0, 2});
        }
        stack.navigation->finishTransition();
        // Only the chooser left the stack; the root and the form remain.
        QCOMPARE(stack.navigation->viewControllers(), (QList<ViewController *>{stack.root, form}));
        // The form keeps the row that was tapped, so a later chooser of this kind can mark it.
        QCOMPARE(form->rememberedRow(ChooseOptionVC::ListtingPrivacy), (IndexPath{0, 2}));
    }

    void rememberedRowIsMarkedAndCentred()
    {
        Stack stack(new ViewController);
        // Kind 2 is countries, and row 40 is Poland in the list of 58.
        ChooseOptionVC *chooser = open(stack, 2, IndexPath{0, 40});
        QVERIFY(markettesting::waitForRows(chooser, 58));
        TableView *table = chooser->optionTableView();
        QTRY_VERIFY(table->cellForRow(IndexPath{0, 40}) != nullptr);
        // The row is centred when its middle, less the scroll offset, sits within 2 pixels of half
        // the viewport height.
        QTRY_VERIFY(std::abs(table->rectForRow(IndexPath{0, 40}).center().y() - table->contentOffset() -
                             table->viewport()->height() / 2.0) < 2);
        TableViewCell *cell = table->cellForRow(IndexPath{0, 40});
        QCOMPARE(cell->accessory(), TableViewCell::Accessory::Checkmark);
        QVERIFY(cell->isSelected());
        // Exactly one visible cell carries the checkmark.
        int marked = 0;
        for (TableViewCell *visible : table->visibleCells())
            marked += visible->accessory() == TableViewCell::Accessory::Checkmark;
        QCOMPARE(marked, 1);

        // Tapping another row moves the mark before the chooser goes.
        chooser->didSelectRow(table, IndexPath{0, 41});
        // The mark leaves the old cell as soon as the tap is made, before any transition finishes.
        QCOMPARE(cell->accessory(), TableViewCell::Accessory::None);
        QCOMPARE(table->cellForRow(IndexPath{0, 41})->accessory(), TableViewCell::Accessory::Checkmark);
    }

    void rememberedRowBeyondTheList()
    {
        Stack stack(new ViewController);
        // Categories have only 8 rows, so remembered row 40 lies beyond the list.
        ChooseOptionVC *chooser = open(stack, 0, IndexPath{0, 40});
        QVERIFY(markettesting::waitForRows(chooser, 8));
        QTest::qWait(100); // wait-ok: shows that the list neither scrolls nor marks a row later
        // The list stays at the top, and no row gains a mark.
        QCOMPARE(chooser->optionTableView()->contentOffset(), 0.0);
        for (TableViewCell *cell : chooser->optionTableView()->visibleCells())
            QCOMPARE(cell->accessory(), TableViewCell::Accessory::None);
    }

    void tappingTheMarkedRowStillReports()
    {
        Stack stack(new ViewController);
        // Row 3 of listing privacy is remembered, so it is marked when shown.
        ChooseOptionVC *chooser = open(stack, 3, IndexPath{0, 3});
        QSignalSpy chosen(chooser, &ChooseOptionVC::optionChosen);
        QVERIFY(markettesting::waitForRows(chooser, 4));
        QTRY_VERIFY(chooser->optionTableView()->cellForRow(IndexPath{0, 3}));
        QCOMPARE(chooser->optionTableView()->cellForRow(IndexPath{0, 3})->accessory(),
                 TableViewCell::Accessory::Checkmark);
        // A tap on the already marked row still emits optionChosen once and keeps the mark.
        chooser->didSelectRow(chooser->optionTableView(), IndexPath{0, 3});
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chooser->optionTableView()->cellForRow(IndexPath{0, 3})->accessory(),
                 TableViewCell::Accessory::Checkmark);
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), stack.navigation->viewControllers().at(1));
    }

    void backReportsNothing()
    {
        Stack stack(new ViewController);
        ChooseOptionVC *chooser = open(stack, 1);
        QSignalSpy chosen(chooser, &ChooseOptionVC::optionChosen);
        QVERIFY(markettesting::waitForRows(chooser, 6));
        // Back pops the chooser like a tap does, but optionChosen is never emitted.
        QTest::mouseClick(chooser->backButton(), Qt::LeftButton);
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), stack.navigation->viewControllers().at(1));
        QCOMPARE(chosen.size(), 0);
    }

    // An answer that arrives after the chooser went back reaches nobody.
    void lateAnswerAfterBack()
    {
        Stack stack(new ViewController);
        // An empty list delayed by 300 ms, so the chooser is gone before it arrives.
        fixture::Response slow = fixture::Response::output(QJsonArray{});
        slow.delayMs = 300;
        m_site->scriptNext(QStringLiteral("accountapi.getListCountries"), slow);
        QPointer<ChooseOptionVC> chooser = open(stack, 2);
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        // Popping deletes the chooser; the QPointer turns null.
        QTRY_VERIFY(chooser.isNull());
        // Waiting for the client to go idle lets the delayed answer be handled after the chooser
        // no longer exists.
        QTRY_VERIFY(testsupport::clientIdle()); // the slow answer arrives and finds nobody
    }
};

QUORVIA_TEST_MAIN(TestChooser)
#include "tst_chooser.moc"
