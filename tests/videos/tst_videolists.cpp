// The video lists and the category panel against the fixture site: what each tab asks for, the
// total that ends paging, an empty or failed later page that keeps the rows, "No video found",
// the panel's categories and its choice reaching the list (also after a video was opened and
// closed), and a category's videos asking with its id.

#include "../feed/screentesting.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/pagedlist.h"
#include "support/countcaption.h"
#include "videos/videocategoryviewcontroller.h"
#include "videos/videoitemviewcontroller.h"
#include "videos/videolistcell.h"
#include "videos/videolistviewcontroller.h"
#include "videos/videosscreens.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

namespace {

const QString Videos = QStringLiteral("accountapi.getVideos");

// `count` list records with ids from `first`, and the total the site tells.
fixture::Response page(int first, int count, const QJsonValue &total)
{
    QJsonArray output;
    for (int i = 0; i < count; ++i)
        output.append(QJsonObject{{"id", first + i}, {"title", QStringLiteral("Video %1").arg(first + i)}});
    QJsonObject answer{{"output", output}};
    if (!total.isUndefined())
        answer.insert("api", QJsonObject{{"total", total}});
    return fixture::Response::json(answer);
}

// The shell's panels: the video list in a bar-less stack in the centre, the category panel on the
// right, shown.
struct Shell
{
    std::unique_ptr<SidePanelController> container = std::make_unique<SidePanelController>();
    VideoListViewController *list = new VideoListViewController;
    NavigationController *navigation = new NavigationController(list);
    VideoCategoryViewController *panel = new VideoCategoryViewController;

    Shell()
    {
        navigation->setNavigationBarHidden(true);
        container->resize(ViewController::DefaultSize);
        container->setCenterPanel(navigation);
        container->setRightPanel(panel);
        container->show();
    }
    void openPanel()
    {
        list->showCategoryMenu();
        container->finishTransition();
    }
    void choose(int row)
    {
        panel->didSelectRow(panel->categoryTableView(), IndexPath{0, row});
        container->finishTransition();
        navigation->finishTransition();
    }
};

}

class TestVideoLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    QStringList asked() const
    {
        QStringList result;
        for (const fixture::Request &request : m_site->requestsFor(Videos))
            result << QStringLiteral("%1/%2/%3")
                          .arg(request.param("list"), request.param("category"), request.param("page"));
        return result;
    }
    static int rows(const ModuleListViewController *list) { return list->tableView()->numberOfSections(); }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(QStringLiteral("video-lists-token"));
        QVariantMap phrases;
        for (auto it = Phrases::phraseDict()->cbegin(); it != Phrases::phraseDict()->cend(); ++it)
            phrases.insert(it.key(), it.value());
        phrases.insert(QStringLiteral("video.all_videos"), QStringLiteral("All Videos"));
        phrases.insert(QStringLiteral("video.my_videos"), QStringLiteral("My Videos"));
        phrases.insert(QStringLiteral("video.friends_videos"), QStringLiteral("Friends&#039; Videos"));
        phrases.insert(QStringLiteral("video.categories"), QStringLiteral("Categories"));
        Phrases::setPhraseDict(phrases);
        VideosScreens::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // A title longer than the row's two lines ends the second in an ellipsis and is drawn within
    // its label; a short one shows whole.
    void longTitlesEndInAnEllipsis_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cut");
        QTest::addRow("short") << QStringLiteral("Trail run in the dunes") << false;
        QTest::addRow("long") << QStringLiteral("A very long title about a walk along the harbour wall at dawn, "
                                                "with gulls and fishing boats and the first ferry")
                              << true;
    }

    void longTitlesEndInAnEllipsis()
    {
        QFETCH(QString, title);
        QFETCH(bool, cut);
        VideoObject video;
        video.vTitle = title;
        const VideoRow row = VideoRow::of(video);
        VideoListCell cell;
        cell.resize(320, 105);
        cell.showRow(row);
        const QLabel *label = cell.labelTitle();
        QCOMPARE(label->text().endsWith(QChar(0x2026)), cut);
        if (!cut)
            QCOMPARE(label->text(), title);
        const QRect drawn = QFontMetrics(label->font())
                                .boundingRect(QRect(0, 0, label->width(), 40000), Qt::TextWordWrap, label->text());
        QVERIFY2(drawn.height() <= label->height(), qPrintable(label->text()));
        QVERIFY(label->geometry().right() < cell.width());
    }

    // The poster and time line fits its label: the time always shows whole, a long name gives way
    // with an ellipsis, a short line shows as it is.
    void thePosterLineKeepsTheTimeWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("nameCut");
        QTest::addRow("short name") << QStringLiteral("Lena Vogt") << QStringLiteral("2 days ago") << false;
        QTest::addRow("long name") << QStringLiteral("Ingrid Halvorsen") << QStringLiteral("18 days ago") << true;
        QTest::addRow("very long name") << QStringLiteral("Maximiliana Theodora Featherstonehaugh-Wolkenstein")
                                        << QStringLiteral("18 days ago") << true;
        QTest::addRow("no name") << QString() << QStringLiteral("18 days ago") << false;
    }
    void thePosterLineKeepsTheTimeWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, time);
        QFETCH(bool, nameCut);
        VideoObject video;
        video.vTitle = QStringLiteral("Trail run in the dunes");
        if (!name.isEmpty())
            video.vFullname = name;
        video.vTimeStamp = time;
        VideoListCell cell;
        cell.resize(320, VideoListCell::RowHeight);
        cell.showRow(VideoRow::of(video));
        const QLabel *label = cell.labelPhrase();
        QVERIFY2(label->text().endsWith(time), qPrintable(label->text()));
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
        QVERIFY(label->geometry().right() < cell.width() - 4);
        if (name.isEmpty())
            QCOMPARE(label->text(), time);
        else if (nameCut)
            QVERIFY2(label->text().startsWith(QStringLiteral("by ") + name.left(3)) &&
                         label->text().contains(QChar(0x2026)),
                     qPrintable(label->text()));
        else
            QCOMPARE(label->text(), QStringLiteral("by %1   %2").arg(name, time));
    }

    void tabsAskByKind()
    {
        Shell shell;
        VideoListViewController *list = shell.list;
        QTRY_COMPARE(rows(list), 10);
        QCOMPARE(asked(), QStringList{"all/0/1"});
        QCOMPARE(list->leftBottomButton()->title(), QStringLiteral("All Videos"));
        QCOMPARE(list->rightButtonButton()->title(), QStringLiteral("Friends' Videos"));
        QVERIFY(list->searchButton()->isHidden());
        QVERIFY(list->categoryButton()->isVisible());
        // The line under the bar names the screen.
        QVERIFY(list->titleLine());
        QCOMPARE(list->titleLine()->text(), QStringLiteral("Videos"));
        auto *cell = qobject_cast<VideoListCell *>(list->tableView()->cellForRow({0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->labelTitle()->text(), QStringLiteral("Sunrise over the harbour"));
        QCOMPARE(cell->labelTitle()->textFormat(), Qt::PlainText);
        // Each count says what it counts.
        QCOMPARE(testsupport::countCaption(cell->labelTotalLike()), QStringLiteral("photo_like"));
        QCOMPARE(testsupport::countCaption(cell->labelTotalComment()), QStringLiteral("photo_comment"));

        list->loadMoreList();
        QTRY_COMPARE(rows(list), 20);
        list->loadMoreList();
        QTRY_COMPARE(rows(list), 22);
        // All 22 of the total are there: nothing more is asked.
        list->loadMoreList();
        QTRY_COMPARE(asked(), (QStringList{"all/0/1", "all/0/2", "all/0/3"}));
        QTest::qWait(200);
        QCOMPARE(asked(), (QStringList{"all/0/1", "all/0/2", "all/0/3"}));

        list->centerBottomButton()->click();
        QTRY_COMPARE(asked().last(), QStringLiteral("my/0/1"));
        list->rightButtonButton()->click();
        QTRY_COMPARE(asked().last(), QStringLiteral("friend/0/1"));
        // The tab shown does nothing.
        list->rightButtonButton()->click();
        QTRY_COMPARE(asked().size(), 5);
        QTest::qWait(100);
        QCOMPARE(asked().size(), 5);
    }

    // With 12 rows and a total of 12 the end of the table asks nothing; a later page that comes
    // back empty or fails keeps the rows, and no text covers them.
    void pagingEnds_data()
    {
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("second"); // "none": no request expected
        QTest::newRow("total reached") << 12 << 12 << "none";
        QTest::newRow("no total: nothing more") << 10 << -1 << "none";
        QTest::newRow("empty later page") << 10 << 25 << "empty";
        QTest::newRow("failed later page") << 10 << 25 << "failed";
    }
    void pagingEnds()
    {
        QFETCH(int, firstCount);
        QFETCH(int, total);
        QFETCH(QString, second);
        m_site->scriptNext(Videos, page(1, firstCount, total < 0 ? QJsonValue() : QJsonValue(total)));
        if (second == u"empty")
            m_site->scriptNext(Videos, page(100, 0, 25));
        else if (second == u"failed")
            m_site->scriptNext(Videos, fixture::Response::text("down", 500));
        Shell shell;
        VideoListViewController *list = shell.list;
        QTRY_COMPARE(rows(list), firstCount);
        list->loadMoreList();
        QTRY_COMPARE(asked().size(), second == u"none" ? 1 : 2);
        QTest::qWait(300);
        QCOMPARE(asked().size(), second == u"none" ? 1 : 2);
        QTRY_VERIFY(!list->tableView()->isLoadingMore());
        QCOMPARE(rows(list), firstCount);
        QVERIFY(list->tableView()->isVisible());
        QVERIFY(!list->emptyLabel() || list->emptyLabel()->isHidden() ||
                list->emptyLabel()->text() != VideoListViewController::NoVideoText);
    }

    // An answer without a list is no empty list: the load failed.
    void noListSaysTheLoadFailed()
    {
        m_site->scriptNext(Videos, fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}}));
        Shell shell;
        QTRY_COMPARE(shell.list->emptyLabel()->text(), PagedList::FailureText);
        QVERIFY(shell.list->emptyLabel()->isVisible());
    }

    // A row without a thumbnail shows the placeholder; a row opens its video by id.
    void rowsOpenTheirVideo()
    {
        Shell shell;
        VideoListViewController *list = shell.list;
        QTRY_COMPARE(rows(list), 10);
        QCOMPARE(list->rowAt(3)->video.vPhoto, QString());
        QCOMPARE(list->rowAt(3)->phrase, QStringLiteral("by Priya Raman   4 days ago"));
        list->didSelectRow(list->tableView(), IndexPath{2, 0});
        shell.navigation->finishTransition();
        auto *video = qobject_cast<VideoItemViewController *>(shell.navigation->topViewController());
        QVERIFY(video);
        QCOMPARE(video->videoID(), 802);
    }

    void panelChoiceReachesTheList()
    {
        Shell shell;
        QTRY_COMPARE(rows(shell.list), 10);
        shell.openPanel();
        QCOMPARE(shell.container->visiblePanel(), SidePanelController::Visible::Right);
        QTRY_COMPARE(shell.panel->arrayCategory().size(), 7);
        QVERIFY(shell.panel->categoryTableView()->isVisible());
        QCOMPARE(shell.panel->arrayCategory().at(2)->cName, QStringLiteral("Film & Animation"));
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.getVideoCategories")).first().param("category"),
                 QStringLiteral("0"));

        shell.choose(2);
        QCOMPARE(shell.container->visiblePanel(), SidePanelController::Visible::Center);
        auto *category = qobject_cast<VideoCategoryItemVC *>(shell.navigation->topViewController());
        QVERIFY(category);
        QCOMPARE(category->categoryID(), 3);
        QCOMPARE(category->categoryLabel()->text(), QStringLiteral("Film & Animation"));
        QVERIFY(category->sidebarButton()->isHidden());
        QTRY_COMPARE(asked().last(), QStringLiteral("all/3/1"));
        QTRY_VERIFY(rows(category) > 0);
        for (const auto &row : category->rows())
            QCOMPARE(row->video.vVideoID % 7, 4); // the fixture puts every seventh video in category 3

        // Back to the list, into a video and out again: a choice still lands.
        category->backButtonPressed();
        shell.navigation->finishTransition();
        shell.list->didSelectRow(shell.list->tableView(), IndexPath{0, 0});
        shell.navigation->finishTransition();
        shell.navigation->popViewController(false);
        shell.container->showRightPanel(false);
        shell.choose(0);
        category = qobject_cast<VideoCategoryItemVC *>(shell.navigation->topViewController());
        QVERIFY(category);
        QCOMPARE(category->categoryID(), 1);
    }

    // Categories that failed say so on a row of their own, never a blank panel.
    void failedCategoriesSayTheyFailed()
    {
        m_site->scriptNext(QStringLiteral("accountapi.getVideoCategories"), fixture::Response::text("down", 500));
        Shell shell;
        shell.openPanel();
        QTRY_VERIFY(!shell.panel->activityIndicator()->isAnimating());
        QVERIFY(shell.panel->hasFailed());
        QVERIFY(shell.panel->categoryTableView()->isVisibleTo(shell.panel));
        QCOMPARE(shell.panel->categoryTableView()->numberOfRows(0), 1);
        QCOMPARE(shell.panel->arrayCategory().size(), 0);
    }
};

QUORVIA_TEST_MAIN(TestVideoLists)
#include "tst_videolists.moc"
