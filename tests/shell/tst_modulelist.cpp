// The tabbed list every module's home screen is: what it asks for on opening, on scrolling, on a
// tab change and a refresh; where late answers go; what an empty list, no list and a failure show;
// and where a tap leads.

#include "platform/ui/activityindicator.h"
#include "shell/modulelistviewcontroller.h"
#include "shell/pagedlist.h"
#include "shelltesting.h"
#include "support/testsupport.h"

#include <QLabel>
#include <QTest>

namespace {

struct Row
{
    int id = 0;
};

using Rows = QList<std::shared_ptr<Row>>;
using Request = ModuleListViewController::Request;

Rows rows(int count, int firstId)
{
    Rows result;
    for (int i = 0; i < count; ++i)
        result.append(std::make_shared<Row>(Row{firstId + i}));
    return result;
}

// A list whose requests wait for the test to answer them.
class TestList : public ModuleList<Row>
{
public:
    struct Asked
    {
        Request request;
        Reply reply;
    };
    QList<Asked> asked;

    TestList()
        : ModuleList<Row>(spec(this))
    {
    }

    QList<int> ids() const
    {
        QList<int> result;
        for (const auto &row : this->rows())
            result << row->id;
        return result;
    }
    QString lastAsked() const
    {
        return asked.isEmpty() ? QString()
                               : QStringLiteral("%1/%2").arg(asked.last().request.tab).arg(asked.last().request.page);
    }

private:
    static Spec spec(TestList *self)
    {
        Spec spec;
        spec.chrome.tabTitles = {QStringLiteral("All"), QStringLiteral("Mine"), QStringLiteral("Friends")};
        spec.chrome.emptyText = QStringLiteral("Nothing found");
        spec.chrome.barButtonRoute = [] { return Routes::newListing(); };
        spec.fetch = [self](const Request &request, QObject *, const Reply &reply) {
            self->asked.append({request, reply});
        };
        spec.cellIdentifier = QStringLiteral("RowID");
        spec.makeCell = [] { return new TableViewCell(QStringLiteral("RowID")); };
        spec.fillCell = [](TableViewCell *cell, const Row &row) {
            cell->textLabel()->setText(QString::number(row.id));
        };
        spec.rowHeight = [](const Row &row) { return 40.0 + row.id % 3; };
        spec.route = [](const Row &row) -> std::optional<Route> {
            if (row.id == 0)
                return std::nullopt;
            return Routes::item(QStringLiteral("marketplace"), row.id, QString());
        };
        return spec;
    }
};

}

class TestModuleList : public QObject
{
    Q_OBJECT

private slots:
    void openingAsksOnceAndPagesToTheTotal()
    {
        shelltesting::Hosted<TestList> hosted;
        TestList *list = hosted.screen;
        QCOMPARE(list->asked.size(), 1);
        QCOMPARE(list->lastAsked(), QStringLiteral("0/1"));
        QVERIFY(list->activityIndicator()->isAnimating());
        QVERIFY(list->tableView()->isHidden());

        list->asked.last().reply.answered(rows(10, 100), 25);
        QCOMPARE(list->tableView()->numberOfSections(), 10);
        QVERIFY(!list->activityIndicator()->isAnimating());
        QVERIFY(list->tableView()->isVisible());
        QCOMPARE(list->tableView()->rectForRow({3, 0}).height(), 41.0);

        list->loadMoreList();
        QCOMPARE(list->lastAsked(), QStringLiteral("0/2"));
        list->asked.last().reply.answered(rows(10, 200), 25);
        list->loadMoreList();
        QCOMPARE(list->lastAsked(), QStringLiteral("0/3"));
        list->asked.last().reply.answered(rows(5, 300), 25);
        QCOMPARE(list->ids().size(), 25);
        const int before = int(list->asked.size());
        list->loadMoreList();
        QCOMPARE(list->asked.size(), before);
        QVERIFY(!list->tableView()->isLoadingMore());
    }

    void tabsStartOverAndLateAnswersStayInTheirTab()
    {
        shelltesting::Hosted<TestList> hosted;
        TestList *list = hosted.screen;
        list->asked.last().reply.answered(rows(3, 1), 3);

        // The tab shown does nothing.
        list->leftBottomButton()->click();
        QCOMPARE(list->asked.size(), 1);

        list->centerBottomButton()->click();
        QCOMPARE(list->bottomButtonStatus(), 1);
        QCOMPARE(list->lastAsked(), QStringLiteral("1/1"));
        const TestList::Reply mine = list->asked.last().reply;
        list->rightButtonButton()->click();
        QCOMPARE(list->lastAsked(), QStringLiteral("2/1"));
        // The answer for the tab left arrives now: it is not filed under the tab shown.
        mine.answered(rows(4, 50), 4);
        QVERIFY(list->ids().isEmpty());
        QVERIFY(list->activityIndicator()->isAnimating());
        list->asked.last().reply.answered(rows(2, 70), 2);
        QCOMPARE(list->ids(), (QList<int>{70, 71}));

        // Coming back to a tab empties it and asks for its page 1 again.
        list->leftBottomButton()->click();
        QVERIFY(list->ids().isEmpty());
        QCOMPARE(list->lastAsked(), QStringLiteral("0/1"));
        list->asked.last().reply.answered(rows(3, 1), 3);
        QCOMPARE(list->ids(), (QList<int>{1, 2, 3}));

        // A refresh asks for page 1 of the tab shown and replaces its rows.
        list->reloadList();
        QCOMPARE(list->lastAsked(), QStringLiteral("0/1"));
        list->asked.last().reply.answered(rows(2, 9), 2);
        QCOMPARE(list->ids(), (QList<int>{9, 10}));
    }

    void emptyListNoListAndFailure()
    {
        {
            // An empty list shows an empty table, without the text.
            shelltesting::Hosted<TestList> hosted;
            hosted.screen->asked.last().reply.answered({}, 0);
            QVERIFY(hosted.screen->tableView()->isVisible());
            QVERIFY(hosted.screen->emptyLabel()->isHidden());
        }
        {
            // No list at all shows the empty text.
            shelltesting::Hosted<TestList> hosted;
            hosted.screen->asked.last().reply.answeredWithoutList();
            QVERIFY(hosted.screen->emptyLabel()->isVisible());
            QCOMPARE(hosted.screen->emptyLabel()->text(), QStringLiteral("Nothing found"));
        }
        {
            // A failure stops the spinner and says so; a pull tries again.
            shelltesting::Hosted<TestList> hosted;
            TestList *list = hosted.screen;
            list->asked.last().reply.failed(QStringLiteral("The server answered with status 503."));
            QVERIFY(!list->activityIndicator()->isAnimating());
            QVERIFY(list->emptyLabel()->isVisible());
            QCOMPARE(list->emptyLabel()->text(), ModuleListViewController::FailureText);
            list->reloadList();
            QCOMPARE(list->asked.size(), 2);
            list->asked.last().reply.answered(rows(1, 5), 1);
            QVERIFY(list->emptyLabel()->isHidden());
            QCOMPARE(list->ids(), QList<int>{5});
        }
    }

    void aTapOpensTheRowsRoute()
    {
        shelltesting::Registration item(ScreenNames::MarketItemViewController);
        shelltesting::Hosted<TestList> hosted;
        TestList *list = hosted.screen;
        list->asked.last().reply.answered(Rows{std::make_shared<Row>(Row{0}), std::make_shared<Row>(Row{42})}, 2);
        // A row without id opens nothing.
        list->didSelectRow(list->tableView(), {0, 0});
        QCOMPARE(hosted.navigation->viewControllers().size(), 1);
        list->didSelectRow(list->tableView(), {1, 0});
        hosted.navigation->finishTransition();
        QCOMPARE(hosted.navigation->viewControllers().size(), 2);
        auto *opened = dynamic_cast<shelltesting::RegisteredScreen *>(hosted.navigation->topViewController());
        QVERIFY(opened);
        QCOMPARE(opened->values.value(RouteKeys::ListingID).toInt(), 42);
        QVERIFY(list->barButton());
    }
};

QUORVIA_TEST_MAIN(TestModuleList)
#include "tst_modulelist.moc"
