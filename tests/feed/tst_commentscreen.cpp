// The item and comments screen against the fixture site: an item given or loaded by id, its
// comment pages (older pages above, reversed), sending a comment (text typed meanwhile stays),
// failures, the photo viewer guard, "StatusUploaded" on leaving, and the keys that would leave a
// typed comment.

#include "feed/commentcell.h"
#include "feed/commentviewcontroller.h"
#include "feed/customfeedcell.h"
#include "feed/feedmanager.h"
#include "feedtests.h"
#include "screentesting.h"
#include "shell/textlabel.h"
#include "support/failuretable.h"

#include "core/apiverdict.h"
#include "core/screenfactory.h"
#include "platform/notificationcenter.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/notice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>

using screentesting::Stack;
using screentesting::UploadedCounter;

namespace {

const QString Token = QStringLiteral("comments-test-token-3f08");
const QString GetComments = QStringLiteral("accountapi.getFeedComments");
const QString SendComment = QStringLiteral("accountapi.comment");
const QString GetItem = QStringLiteral("accountapi.getItem");

// An item of `type` with `comments` comments, as the home feed hands it over.
std::shared_ptr<Feed> item(int itemId, const QString &type, int comments, const QStringList &pictures = {})
{
    auto feed = EntityStore::shared().create<Feed>();
    feed->fID = 9000 + itemId;
    feed->fItemID = itemId;
    feed->fType = type;
    feed->fUserName = QStringLiteral("Aiko Tanabe");
    feed->fTitle = QStringLiteral("Aiko Tanabe");
    feed->fStatus = QStringLiteral("Lunch by the river &amp; a long walk");
    feed->fDate = QStringLiteral("12 minutes ago");
    feed->fNumberLikes = 3;
    feed->fNumberComments = comments;
    feed->fIsLikeEnabled = true;
    feed->fIsCommentEnabled = true;
    feed->fIsShareEnabled = true;
    if (!pictures.isEmpty())
        feed->fImage = pictures.join(QLatin1Char(';'));
    return feed;
}

// `count` comments named "<prefix>1".."<prefix>count", in the order of the answer.
QJsonArray comments(const QString &prefix, int count)
{
    QJsonArray array;
    for (int i = 1; i <= count; ++i) {
        array.append(QJsonObject{{QStringLiteral("full_name"), QStringLiteral("Marco Bellandi")},
                                 {QStringLiteral("user_image"), QString()},
                                 {QStringLiteral("text"), QString(prefix + QString::number(i))},
                                 {QStringLiteral("time_phrase"), QStringLiteral("%1 hours ago").arg(i)}});
    }
    return array;
}

QStringList shownTexts(const CommentViewController &screen)
{
    QStringList texts;
    for (const std::shared_ptr<Comment> &comment : screen.newComments())
        texts << comment->cContent.value_or(QString());
    return texts;
}

QStringList sequence(const QString &prefix, int from, int to)
{
    QStringList list;
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
        list << prefix + QString::number(i);
    return list;
}

} // namespace

class TestCommentScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    std::shared_ptr<User> m_member;

    qreal previousRowHeight(CommentViewController *screen)
    {
        return screen->heightForRow(screen->commentTableView(), IndexPath{1, 0});
    }

    // The comment screen of `feed`, shown once its one comment has loaded; null if it never did.
    std::unique_ptr<Stack> showWithOneComment(QPointer<CommentViewController> &screen,
                                              const std::shared_ptr<Feed> &feed)
    {
        screen = new CommentViewController;
        screen->setCurrentFeed(feed);
        m_site->scriptNext(GetComments, fixture::Response::output(comments(QStringLiteral("old"), 1)));
        auto stack = std::make_unique<Stack>(screen);
        if (!QTest::qWaitFor([&] { return !screen->commentTableView()->isHidden(); }, testsupport::EventTimeoutMs))
            return nullptr;
        return stack;
    }

    void tapPreviousRow(CommentViewController *screen)
    {
        screen->didSelectRow(screen->commentTableView(), IndexPath{1, 0});
    }

private slots:
    void initTestCase() { m_site = screentesting::start(Token, &m_member); }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void olderPagesGoAboveReversed()
    {
        auto *screen = new CommentViewController;
        screen->setCurrentFeed(item(61001, QStringLiteral("user_status"), 25));
        m_site->scriptNext(GetComments, fixture::Response::output(comments(QStringLiteral("p1-"), 10)));
        Stack stack(screen);
        QVERIFY(screen->loadingIndicator()->isAnimating());

        QTRY_VERIFY(!screen->commentTableView()->isHidden());
        QVERIFY(!screen->loadingIndicator()->isAnimating());
        QCOMPARE(shownTexts(*screen), sequence(QStringLiteral("p1-"), 1, 10));
        TableView *table = screen->commentTableView();
        QCOMPARE(table->numberOfSections(), 12);
        QCOMPARE(previousRowHeight(screen), qreal(CommentViewController::PreviousRowHeight));
        // The first page ends at its last comment.
        QTRY_VERIFY(table->indexPathsForVisibleRows().contains(IndexPath{11, 0}));
        QVERIFY(table->contentOffset() > 0);

        const fixture::Request first = m_site->requestsFor(GetComments).constFirst();
        QCOMPARE(first.param(QStringLiteral("item_id")), QStringLiteral("61001"));
        QCOMPARE(first.param(QStringLiteral("type")), QStringLiteral("user_status"));
        QCOMPARE(first.param(QStringLiteral("page")), QStringLiteral("1"));

        m_site->scriptNext(GetComments, fixture::Response::output(comments(QStringLiteral("p2-"), 10)));
        tapPreviousRow(screen);
        QCOMPARE(screen->currentPage(), 2);
        QTRY_COMPARE(screen->newComments().size(), 20);
        QCOMPARE(shownTexts(*screen), sequence(QStringLiteral("p2-"), 10, 1) + sequence(QStringLiteral("p1-"), 1, 10));
        // The view stays where the member was: the first comment at the bottom.
        // The view moves so that the first comment is at the bottom, as far as the content allows.
        const auto firstAtBottom = [table] {
            return qMax(0.0, table->rectForRow(IndexPath{2, 0}).bottom() - table->viewport()->height());
        };
        QTRY_VERIFY(qAbs(table->contentOffset() - firstAtBottom()) < 1);

        m_site->scriptNext(GetComments, fixture::Response::output(comments(QStringLiteral("p3-"), 5)));
        tapPreviousRow(screen);
        QTRY_COMPARE(screen->newComments().size(), 25);
        QCOMPARE(shownTexts(*screen).mid(0, 5), sequence(QStringLiteral("p3-"), 5, 1));
        QStringList pages;
        for (const fixture::Request &request : m_site->requestsFor(GetComments))
            pages << request.param(QStringLiteral("page"));
        QCOMPARE(pages, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        // Everything is loaded: the row folds away.
        QCOMPARE(previousRowHeight(screen), 0.0);
    }

    void pageAnswers_data()
    {
        QTest::addColumn<bool>("older");
        QTest::addColumn<fixture::Response>("answer");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("pageAfter");
        QTest::addColumn<bool>("failureShown");

        QTest::addRow("first page empty") << false << fixture::Response::output(QJsonArray()) << 0 << 1 << false;
        QTest::addRow("first page fails") << false << fixture::Response::text("down", 500) << 0 << 1 << true;
        // An empty older page is asked again at the next tap too.
        QTest::addRow("older page empty") << true << fixture::Response::output(QJsonArray()) << 3 << 1 << false;
        // A failed older page is asked again at the next tap.
        QTest::addRow("older page fails") << true << fixture::Response::text("down", 500) << 3 << 1 << false;
    }

    void pageAnswers()
    {
        QFETCH(bool, older);
        QFETCH(fixture::Response, answer);
        QFETCH(int, shown);
        QFETCH(int, pageAfter);
        QFETCH(bool, failureShown);

        auto *screen = new CommentViewController;
        screen->setCurrentFeed(item(61002, QStringLiteral("user_status"), 9));
        m_site->scriptNext(GetComments, older ? fixture::Response::output(comments(QStringLiteral("c"), 3)) : answer);
        Stack stack(screen);
        QTRY_VERIFY(!screen->loadingIndicator()->isAnimating());
        if (older) {
            QTRY_VERIFY(!screen->commentTableView()->isHidden());
            m_site->scriptNext(GetComments, answer);
            tapPreviousRow(screen);
            QTRY_COMPARE(m_site->requestsFor(GetComments).size(), 2);
            QTRY_VERIFY(screen->previousCommentLabel() && !screen->previousCommentLabel()->text().isEmpty());
        }
        QCOMPARE(screen->newComments().size(), shown);
        QCOMPARE(screen->currentPage(), pageAfter);
        QCOMPARE(!screen->failureLabel()->isHidden(), failureShown);
        QVERIFY(!screen->loadingIndicator()->isAnimating());
        QCOMPARE(screen->commentTableView()->numberOfSections(), shown == 0 ? 1 : shown + 2);
    }

    // The row keeps working after an older page came back empty, and after the member's next
    // comment it shows its label, not a spinner.
    void previousRowAfterAnEmptyOlderPage()
    {
        auto *screen = new CommentViewController;
        screen->setCurrentFeed(item(61020, QStringLiteral("user_status"), 9));
        m_site->scriptNext(GetComments, fixture::Response::output(comments(QStringLiteral("c"), 3)));
        Stack stack(screen);
        QTRY_VERIFY(!screen->commentTableView()->isHidden());
        m_site->scriptNext(GetComments, fixture::Response::output(QJsonArray()));
        tapPreviousRow(screen);
        QTRY_COMPARE(m_site->requestsFor(GetComments).size(), 2);
        QTRY_VERIFY(screen->previousRowIndicator() && !screen->previousRowIndicator()->isAnimating());

        m_site->scriptNext(GetComments, fixture::Response::output(comments(QStringLiteral("older"), 2)));
        tapPreviousRow(screen);
        QTRY_COMPARE(m_site->requestsFor(GetComments).size(), 3);
        QCOMPARE(m_site->requestsFor(GetComments).constLast().param(QStringLiteral("page")), QStringLiteral("2"));
        QTRY_COMPARE(screen->newComments().size(), 5);

        m_site->scriptNext(GetComments, fixture::Response::output(QJsonArray()));
        tapPreviousRow(screen);
        QTRY_COMPARE(m_site->requestsFor(GetComments).size(), 4);
        screen->commentTextField()->setText(QStringLiteral("One more"));
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->newComments().size(), 6);
        QTRY_VERIFY(screen->previousCommentLabel());
        QTest::qWait(50);
        QVERIFY(screen->previousCommentLabel());
        QVERIFY(!screen->previousCommentLabel()->text().isEmpty());
        QVERIFY(!screen->previousRowIndicator()->isAnimating());
    }

    // While a comment is on its way SUBMIT takes no clicks; after a failure it does again.
    void submitTakesOneClickAtATime()
    {
        RecordingAlertPresenter alerts;
        auto *screen = new CommentViewController;
        screen->setCurrentFeed(item(61021, QStringLiteral("user_status"), 0));
        m_site->scriptNext(GetComments, fixture::Response::output(QJsonArray()));
        Stack stack(screen);
        QTRY_VERIFY(!screen->loadingIndicator()->isAnimating());
        fixture::Response slow = fixture::Response::text("down", 502);
        slow.delayMs = 300;
        m_site->scriptNext(SendComment, slow);
        screen->commentTextField()->setText(QStringLiteral("Only once"));
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QVERIFY(!screen->sendButton()->isEnabled());
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        screen->sendButtonPressed();
        QTRY_COMPARE(alerts.count(), 1);
        QCOMPARE(m_site->requestsFor(SendComment).size(), 1);
        QVERIFY(screen->sendButton()->isEnabled());
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->newComments().size(), 1);
        QCOMPARE(m_site->requestsFor(SendComment).size(), 2);
        QVERIFY(screen->sendButton()->isEnabled());
    }

    void openedById()
    {
        UploadedCounter uploaded;
        QList<QVariantMap> viewers;
        ScreenFactory::shared().registerScreen(QStringLiteral("PhotoViewerController"),
                                               [&viewers](const QVariantMap &values) {
                                                   viewers << values;
                                                   return new ViewController;
                                               });

        // A photo item whose answer carries "photo_sizes": its picture is that size, and it has no Photo.
        const QString picture = m_site->pictureUrl(QStringLiteral("by-id"));
        QJsonObject json{
            {QStringLiteral("feed_id"), 4711},
            {QStringLiteral("item_id"), 812},
            {QStringLiteral("user_name"), QStringLiteral("Lena Vogt")},
            {QStringLiteral("title_phrase"), QStringLiteral("Lena Vogt shared a photo.")},
            {QStringLiteral("time_phrase"), QStringLiteral("2 days ago")},
            {QStringLiteral("total_comment"), 2},
            {QStringLiteral("feed_image"), QJsonArray{picture}},
            {QStringLiteral("photo_sizes"), QJsonObject{{QStringLiteral("240"), picture}}},
            {QStringLiteral("quorvia"), QJsonObject{{QStringLiteral("type_id"), QStringLiteral("photo")}}}};
        fixture::Response itemAnswer = fixture::Response::output(json);
        itemAnswer.delayMs = 150;
        fixture::Response commentsAnswer = fixture::Response::output(comments(QStringLiteral("c"), 2));
        commentsAnswer.delayMs = 150;
        m_site->scriptNext(GetItem, itemAnswer);
        m_site->scriptNext(GetComments, commentsAnswer);

        QPointer<CommentViewController> screen = new CommentViewController;
        screen->setItemID(812);
        screen->setItemType(QStringLiteral("photo"));
        Stack stack(screen);
        // Only the indicator until the item and its first page are both here.
        QVERIFY(screen->loadingIndicator()->isAnimating());
        QTRY_COMPARE(m_site->requestsFor(GetItem).size(), 1);
        QVERIFY(screen->commentTableView()->isHidden());
        QTRY_COMPARE(m_site->requestsFor(GetComments).size(), 1);
        QVERIFY(screen->commentTableView()->isHidden());
        QVERIFY(screen->loadingIndicator()->isAnimating());
        QTRY_VERIFY(!screen->commentTableView()->isHidden());
        QVERIFY(!screen->loadingIndicator()->isAnimating());

        const fixture::Request load = m_site->requestsFor(GetItem).constFirst();
        QCOMPARE(load.param(QStringLiteral("item_id")), QStringLiteral("812"));
        QCOMPARE(load.param(QStringLiteral("type_id")), QStringLiteral("photo"));
        QCOMPARE(m_site->requestsFor(GetComments).constFirst().param(QStringLiteral("item_id")), QStringLiteral("812"));
        QVERIFY(screen->currentFeed());
        QCOMPARE(screen->currentFeed()->fImage.value_or(QString()), picture);
        QCOMPARE(screen->commentTableView()->numberOfSections(), 4);

        // The item has no Photo behind its picture: the viewer opens all the same, with no photo to
        // act on.
        screen->photoTappedWith(picture, screen->currentFeed());
        QCOMPARE(viewers.size(), 1);
        QCOMPARE(viewers.last().value(QStringLiteral("imageLinks")).toStringList(), QStringList{picture});
        QVERIFY(
            viewers.last().value(QStringLiteral("photoInfos")).value<std::vector<std::shared_ptr<Photo>>>().empty());

        // An item handed over with three pictures and two Photos: every picture opens on itself,
        // paired with the Photo at its place where there is one; past the last nothing opens.
        auto multi =
            item(61003, QStringLiteral("photo"), 0, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        for (int i = 0; i < 2; ++i) {
            auto photo = EntityStore::shared().create<Photo>();
            photo->pID = 100 + i;
            multi->addPhotoForFeedObject(photo);
        }
        auto *gallery = new CommentViewController;
        gallery->setCurrentFeed(multi);
        stack.navigation->pushViewController(gallery, false);
        QTRY_COMPARE(m_site->requestsFor(GetComments).size(), 2);
        const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        gallery->galleryTappedWithImages(abc, 2, multi);
        QCOMPARE(viewers.size(), 2);
        QCOMPARE(viewers.last().value(QStringLiteral("imageIndex")).toInt(), 2);
        gallery->galleryTappedWithImages(abc, 1, multi);
        QCOMPARE(viewers.size(), 3);
        QCOMPARE(viewers.last().value(QStringLiteral("imageIndex")).toInt(), 1);
        QCOMPARE(viewers.last().value(QStringLiteral("photoInfos")).value<std::vector<std::shared_ptr<Photo>>>().size(),
                 size_t(2));
        gallery->galleryTappedWithImages(abc, 3, multi);
        QCOMPARE(viewers.size(), 3);
        ScreenFactory::shared().unregisterScreen(QStringLiteral("PhotoViewerController"));
        QCOMPARE(uploaded.count, 0);
    }

    // Opened for photo 812, the screen shows, reads and comments on photo 812 only: an answer
    // about another item is no item; one that names no id or type is the item asked for.
    void answerAboutAnotherItem_data()
    {
        QTest::addColumn<QJsonValue>("itemId"); // undefined: not in the answer
        QTest::addColumn<QString>("type"); // empty: not in the answer
        QTest::addColumn<bool>("shown");
        QTest::addRow("another item of another type") << QJsonValue(99) << "user_status" << false;
        QTest::addRow("another photo") << QJsonValue(99) << "photo" << false;
        QTest::addRow("the same id, another type") << QJsonValue(812) << "user_status" << false;
        QTest::addRow("the photo asked for") << QJsonValue(812) << "photo" << true;
        QTest::addRow("no id or type named") << QJsonValue(QJsonValue::Undefined) << "" << true;
    }

    void answerAboutAnotherItem()
    {
        QFETCH(QJsonValue, itemId);
        QFETCH(QString, type);
        QFETCH(bool, shown);
        QJsonObject json{{QStringLiteral("feed_id"), 4713},
                         {QStringLiteral("user_name"), QStringLiteral("Lena Vogt")},
                         {QStringLiteral("title_phrase"), QStringLiteral("Lena Vogt shared a photo.")},
                         {QStringLiteral("total_comment"), 1},
                         {QStringLiteral("can_post_comment"), true}};
        if (!itemId.isUndefined())
            json.insert(QStringLiteral("item_id"), itemId);
        if (!type.isEmpty())
            json.insert(QStringLiteral("quorvia"), QJsonObject{{QStringLiteral("type_id"), type}});
        m_site->scriptNext(GetItem, fixture::Response::output(json));
        if (shown)
            m_site->scriptNext(GetComments, fixture::Response::output(comments(QStringLiteral("c"), 1)));

        auto *screen = new CommentViewController;
        screen->setItemID(812);
        screen->setItemType(QStringLiteral("photo"));
        Stack stack(screen);
        if (!shown) {
            QTRY_VERIFY(screen->failureLabel()->isVisible());
            QVERIFY(!screen->currentFeed());
            QVERIFY(screen->commentTableView()->isHidden());
            QVERIFY(!screen->commentView()->isVisible());
            QVERIFY(m_site->requestsFor(GetComments).isEmpty());
            return;
        }
        QTRY_VERIFY(!screen->commentTableView()->isHidden());
        QVERIFY(screen->currentFeed());
        QCOMPARE(screen->currentFeed()->fItemID.value_or(0), 812);
        QCOMPARE(screen->currentFeed()->fType.value_or(QString()), QStringLiteral("photo"));
        const fixture::Request read = m_site->requestsFor(GetComments).constFirst();
        QCOMPARE(read.param(QStringLiteral("item_id")), QStringLiteral("812"));
        QCOMPARE(read.param(QStringLiteral("type")), QStringLiteral("photo"));
    }

    void sending()
    {
        RecordingAlertPresenter alerts;
        UploadedCounter uploaded;
        auto feed = item(61004, QStringLiteral("pages_comment"), 1);
        QPointer<CommentViewController> screen;
        const std::unique_ptr<Stack> shown = showWithOneComment(screen, feed);
        QVERIFY(shown);
        Stack &stack = *shown;
        QLineEdit *field = screen->commentTextField();

        // Nothing to send.
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(m_site->requestsFor(SendComment).isEmpty());

        // The member goes on typing while the comment is on its way.
        fixture::Response slow = fixture::Response::output(QJsonObject{{QStringLiteral("comment_id"), 5}});
        slow.delayMs = 200;
        m_site->scriptNext(SendComment, slow);
        field->setText(QStringLiteral("Looks <b>great</b> &amp; tasty"));
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(m_site->requestsFor(SendComment).size(), 1);
        field->setText(QStringLiteral("And another thing"));
        QTRY_COMPARE(screen->newComments().size(), 2);

        const fixture::Request sent = m_site->requestsFor(SendComment).constFirst();
        QCOMPARE(sent.param(QStringLiteral("type")), QStringLiteral("pages"));
        QCOMPARE(sent.param(QStringLiteral("item_id")), QStringLiteral("61004"));
        QCOMPARE(sent.param(QStringLiteral("comment")), QStringLiteral("Looks <b>great</b> &amp; tasty"));
        const Comment &added = *screen->newComments().constLast();
        // Held in the site's form, so that it shows as typed.
        QCOMPARE(added.cContent.value_or(QString()), QStringLiteral("Looks &lt;b&gt;great&lt;/b&gt; &amp;amp; tasty"));
        QCOMPARE(added.cDate.value_or(QString()), QStringLiteral("A few seconds"));
        QCOMPARE(added.cUserName, m_member->uFullName);
        QCOMPARE(added.cUserImage, m_member->uImage);
        QCOMPARE(field->text(), QStringLiteral("And another thing"));
        QCOMPARE(feed->fNumberComments.value_or(0), 2);
        // Every loaded comment is shown, so no older page is offered.
        QCOMPARE(previousRowHeight(screen), 0.0);

        // The new comment's row shows it as typed, and the row is as tall as its text.
        TableView *table = screen->commentTableView();
        table->scrollToRow(IndexPath{3, 0}, TableView::ScrollPosition::Bottom, false);
        auto *row = qobject_cast<CommentCell *>(table->cellForRow(IndexPath{3, 0}));
        QVERIFY(row);
        QCOMPARE(row->commentLabel()->text(), QStringLiteral("Looks <b>great</b> &amp; tasty"));
        QCOMPARE(row->dateLabel()->text(), QStringLiteral("A few seconds"));
        QCOMPARE(row->height(), row->commentLabel()->height() + CommentCell::RowChrome);

        // A second comment empties the field, which still holds what was sent.
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->newComments().size(), 3);
        QCOMPARE(field->text(), QString());
        QCOMPARE(feed->fNumberComments.value_or(0), 3);

        // A failure keeps the text and says so.
        m_site->scriptNext(SendComment, fixture::Response::text("down", 502));
        field->setText(QStringLiteral("Third time lucky"));
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, QStringLiteral("Request Problem"));
        QCOMPARE(alerts.last().message, QStringLiteral("Server is down"));
        QCOMPARE(field->text(), QStringLiteral("Third time lucky"));
        QCOMPARE(screen->newComments().size(), 3);

        // Leaving tells the walls, and so does every later disappearance.
        QCOMPARE(uploaded.count, 0);
        auto *over = new ViewController;
        stack.navigation->pushViewController(over, false);
        stack.navigation->finishTransition();
        QCOMPARE(uploaded.count, 1);
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        QCOMPARE(uploaded.count, 2);
    }

    // A comment the site refuses (the demo site's answer to blanks, any refusal inside a 200) or
    // that fails shows no row and raises no count; the text stays and the member is told.
    void aRefusedCommentIsNotShown_data()
    {
        testsupport::addWriteFailureRows();
        QTest::addRow("blanks, as the site answers them") << testsupport::Failure(-1);
    }
    void aRefusedCommentIsNotShown()
    {
        QFETCH(testsupport::Failure, failure);
        RecordingAlertPresenter alerts;
        auto feed = item(2, QStringLiteral("user_status"), 1);
        QPointer<CommentViewController> screen;
        const std::unique_ptr<Stack> stack = showWithOneComment(screen, feed);
        QVERIFY(stack);
        const qsizetype shown = screen->newComments().size();
        const bool blanks = int(failure) < 0;
        std::optional<testsupport::FailureScene> scene;
        if (!blanks)
            scene.emplace(*m_site, SendComment, failure);
        const QString text = blanks ? QStringLiteral("   ") : QStringLiteral("Nice one");
        screen->commentTextField()->setText(text);
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, QStringLiteral("Request Problem"));
        QCOMPARE(m_site->requestsFor(SendComment).size(), 1);
        QCOMPARE(screen->newComments().size(), shown);
        QCOMPARE(feed->fNumberComments.value_or(0), 1);
        QCOMPARE(screen->commentTextField()->text(), text);
    }

    void itemRowHoldsTheItem_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QString>("sharedType"); // empty: no shared item

        QTest::addRow("status") << QStringLiteral("user_status") << 0 << QString();
        QTest::addRow("one photo") << QStringLiteral("photo") << 1 << QString();
        QTest::addRow("three photos") << QStringLiteral("photo") << 3 << QString();
        QTest::addRow("album photos") << QStringLiteral("advancedphoto") << 1 << QString();
        QTest::addRow("link") << QStringLiteral("link") << 1 << QString();
        QTest::addRow("new friend") << QStringLiteral("friend") << 1 << QString();
        QTest::addRow("shared photo") << QStringLiteral("blog") << 0 << QStringLiteral("photo");
        QTest::addRow("shared song") << QStringLiteral("music_song") << 0 << QStringLiteral("music_song");
        QTest::addRow("shared blog") << QStringLiteral("blog") << 0 << QStringLiteral("blog");
    }

    // The item row is tall enough for everything the cell draws above its bar of like and
    // comment words.
    void itemRowHoldsTheItem()
    {
        QFETCH(QString, type);
        QFETCH(int, pictures);
        QFETCH(QString, sharedType);
        QStringList links;
        for (int i = 0; i < pictures; ++i)
            links << m_site->pictureUrl(QStringLiteral("row-%1").arg(i));
        auto feed = item(61010, type, 0, links);
        if (!sharedType.isEmpty()) {
            auto shared = EntityStore::shared().create<ShareInfo>();
            shared->sType = sharedType;
            shared->sTitle = QStringLiteral("Shared title");
            shared->sContent = QStringLiteral("What it is about, in two lines.");
            shared->sUserFullName = QStringLiteral("Marco Bellandi");
            feed->setShareInfoForFeed(shared);
        }
        auto *screen = new CommentViewController;
        screen->setCurrentFeed(feed);
        Stack stack(screen);
        QTRY_VERIFY(!screen->commentTableView()->isHidden());
        auto *cell = qobject_cast<CustomFeedCell *>(screen->commentTableView()->cellForRow(IndexPath{0, 0}));
        QVERIFY(cell);
        QVERIFY(qAbs(cell->height() - screen->heightForRow(screen->commentTableView(), IndexPath{0, 0})) < 1);
        const QWidget *bar = cell->replacedCommentLikeView();
        QVERIFY(bar->isVisible());
        for (const QWidget *part : cell->card()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (part == bar || !part->isVisible())
                continue;
            QVERIFY2(
                part->geometry().bottom() < bar->y() + 2,
                qPrintable(QStringLiteral("%1 reaches %2, the bar starts at %3")
                               .arg(part->objectName().isEmpty() ? QString::fromLatin1(part->metaObject()->className())
                                                                 : part->objectName())
                               .arg(part->geometry().bottom())
                               .arg(bar->y())));
        }
    }

    // The item's age shows as of when the screen shows it, not as the feed had it when it loaded:
    // an item the feed read as "2 hours ago" three hours since reads "5 hours ago", older than
    // comments loaded now as "1 hour ago".
    void theItemsAgeIsAsOfNow()
    {
        auto feed = item(61020, QStringLiteral("user_status"), 1);
        feed->fDate = QStringLiteral("2 hours ago");
        feed->fDateSaidAt = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
        QPointer<CommentViewController> screen;
        const std::unique_ptr<Stack> stack = showWithOneComment(screen, feed);
        QVERIFY(stack);
        auto *cell = qobject_cast<CustomFeedCell *>(screen->commentTableView()->cellForRow(IndexPath{0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->feedDate()->text(), QStringLiteral("5 hours ago"));
    }

    void inputBarFollowsTheKeyboard()
    {
        auto *screen = new CommentViewController;
        screen->setCurrentFeed(item(61011, QStringLiteral("user_status"), 0));
        Stack stack(screen);
        QWidget *bar = screen->commentView();
        QCOMPARE(bar->geometry().bottom() + 1, screen->height());

        Keyboard::shared().setHeight(Keyboard::Height);
        Keyboard::shared().show(stack.navigation.get());
        QTRY_COMPARE(bar->geometry().bottom() + 1, screen->height() - Keyboard::Height);
        QCOMPARE(bar->height(), CommentViewController::InputBarHeight);
        Keyboard::shared().hide();
        QTRY_COMPARE(bar->geometry().bottom() + 1, screen->height());
    }

    void leavingWithoutCommentTellsNobody()
    {
        UploadedCounter uploaded;
        auto *screen = new CommentViewController;
        screen->setCurrentFeed(item(61005, QStringLiteral("user_status"), 0));
        Stack stack(screen);
        QTRY_VERIFY(!screen->commentTableView()->isHidden());
        screen->backButtonPressed();
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), stack.root);
        QCOMPARE(uploaded.count, 0);
    }

    // The comment bar takes text only where a comment can be sent: not while an item asked by id
    // is on its way, not after its load failed, not on an item that refuses comments or has no id.
    void commentBarOnlyWhereACommentCanGo_data()
    {
        QTest::addColumn<QString>("source"); // "given" or "by id"
        QTest::addColumn<int>("itemId");
        QTest::addColumn<bool>("canComment");
        QTest::addColumn<bool>("loadFails");
        QTest::addColumn<bool>("writable");
        QTest::addRow("given, open") << "given" << 61030 << true << false << true;
        QTest::addRow("given, closed to comments") << "given" << 61031 << false << false << false;
        QTest::addRow("given, id 0") << "given" << 0 << true << false << false;
        QTest::addRow("by id, open") << "by id" << 61032 << true << false << true;
        QTest::addRow("by id, closed to comments") << "by id" << 61033 << false << false << false;
        QTest::addRow("by id, load failed") << "by id" << 61034 << true << true << false;
    }

    void commentBarOnlyWhereACommentCanGo()
    {
        QFETCH(QString, source);
        QFETCH(int, itemId);
        QFETCH(bool, canComment);
        QFETCH(bool, loadFails);
        QFETCH(bool, writable);
        auto *screen = new CommentViewController;
        const bool byId = source == QLatin1StringView("by id");
        if (byId) {
            fixture::Response answer = loadFails
                ? fixture::Response::text("down", 502)
                : fixture::Response::output(
                      QJsonObject{{QStringLiteral("feed_id"), 4712},
                                  {QStringLiteral("item_id"), itemId},
                                  {QStringLiteral("user_name"), QStringLiteral("Lena Vogt")},
                                  {QStringLiteral("total_comment"), 0},
                                  {QStringLiteral("can_post_comment"), canComment},
                                  {QStringLiteral("quorvia"),
                                   QJsonObject{{QStringLiteral("type_id"), QStringLiteral("user_status")}}}});
            answer.delayMs = 200;
            m_site->scriptNext(GetItem, answer);
            screen->setItemID(itemId);
            screen->setItemType(QStringLiteral("user_status"));
        } else {
            auto feed = item(itemId, QStringLiteral("user_status"), 0);
            feed->fIsCommentEnabled = canComment;
            screen->setCurrentFeed(feed);
        }
        Stack stack(screen);
        if (byId) {
            // On its way, the item takes no comment.
            QTRY_COMPARE(m_site->requestsFor(GetItem).size(), 1);
            QVERIFY(!screen->commentView()->isEnabled());
            QVERIFY(!screen->commentView()->isVisible());
        }
        if (loadFails)
            QTRY_VERIFY(screen->failureLabel()->isVisible());
        else
            QTRY_VERIFY(!screen->commentTableView()->isHidden());
        QCOMPARE(screen->commentView()->isEnabled(), writable);
        QCOMPARE(screen->commentView()->isVisible(), writable);
        if (writable)
            return;
        // Whatever reaches the field, nothing is sent.
        screen->commentTextField()->setText(QStringLiteral("Nowhere to go"));
        screen->sendButtonPressed();
        // A request sent through the client after the press has been answered, so one the press
        // had sent would have reached the site before it.
        bool answered = false;
        Api::call<CommentList>(
            FeedManager::commentsOperation(61099, QStringLiteral("user_status"), 1), this,
            [&answered](const CommentList &) { answered = true; },
            [&answered](const Api::Error &) { answered = true; });
        QTRY_VERIFY(answered);
        QTest::qWait(50);
        QVERIFY(m_site->requestsFor(SendComment).isEmpty());
    }

    // A comment on its way when the member goes back still tells the walls when the site takes it,
    // and the member when it fails: once, through the shared outcome, whether the screen is gone by
    // then or still sliding away (popped, alive, and not to alert over the screen beneath).
    void aCommentSentAsTheMemberLeavesKeepsItsOutcome_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("sliding");
        QTest::addRow("taken, screen gone") << false << false;
        QTest::addRow("failed, screen gone") << true << false;
        QTest::addRow("taken, screen sliding away") << false << true;
        QTest::addRow("failed, screen sliding away") << true << true;
    }

    void aCommentSentAsTheMemberLeavesKeepsItsOutcome()
    {
        QFETCH(bool, fails);
        QFETCH(bool, sliding);
        RecordingAlertPresenter alerts;
        UploadedCounter uploaded;
        QPointer<CommentViewController> screen;
        const std::unique_ptr<Stack> shown = showWithOneComment(screen, item(61040, QStringLiteral("user_status"), 1));
        QVERIFY(shown);
        fixture::Response answer = fails ? fixture::Response::text("down", 502)
                                         : fixture::Response::output(QJsonObject{{QStringLiteral("comment_id"), 6}});
        answer.delayMs = 300;
        m_site->scriptNext(SendComment, answer);
        screen->commentTextField()->setText(QStringLiteral("Said on the way out"));
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(m_site->requestsFor(SendComment).size(), 1);
        screen->commentTextField()->clear();
        // A slide long enough for the answer to arrive before it ends.
        std::optional<screentesting::SlowSlides> slow;
        if (sliding)
            slow.emplace(shown->navigation.get());
        screen->backButtonPressed();
        if (!sliding) {
            shown->navigation->finishTransition();
            // Out of sight, the screen waits for its answer.
            QTest::qWait(50); // wait-ok: the stack let go of it; it must not be deleted meanwhile
            QVERIFY2(screen, "a comment being sent went with its screen");
        }

        if (fails) {
            // Told where the member is, by the notice whose click shows the screen again.
            QTRY_VERIFY(Notice::current(shown->navigation.get()));
            // Kept, saying why.
            QVERIFY(Notice::current(shown->navigation.get())->isKept());
            QVERIFY(Notice::current(shown->navigation.get())->text().startsWith(QStringLiteral("Not sent: ")));
            QCOMPARE(alerts.count(), 0);
        } else {
            QTRY_COMPARE(uploaded.count, 1);
            QCOMPARE(alerts.count(), 0);
        }
        if (sliding) {
            QVERIFY2(screen, "the answer came after the slide");
            QVERIFY(!shown->navigation->viewControllers().contains(screen));
            shown->navigation->finishTransition();
        }
        if (!fails)
            QTRY_VERIFY(!screen);
        QTRY_COMPARE(uploaded.count, fails ? 0 : 1);
        QTRY_COMPARE(shown->top(), shown->root);
        QTest::qWait(200); // wait-ok: the outcome was told once; nothing more may come
        QCOMPARE(alerts.count(), 0);
        QCOMPARE(uploaded.count, fails ? 0 : 1);
        QCOMPARE(shown->top(), shown->root);
        if (!fails)
            return;
        QVERIFY(screen);
        QTest::mouseClick(Notice::current(shown->navigation.get()), Qt::LeftButton);
        shown->navigation->finishTransition();
        QCOMPARE(shown->top(), screen.data());
    }

    // A typed comment is a draft: Escape or Alt+Left asks before leaving it (Keep stays with the
    // text, Discard leaves and sends nothing); with nothing typed the key leaves at once.
    void keysAskBeforeLeavingTheComment_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed");
        QTest::addRow("Escape, typed") << int(Qt::Key_Escape) << int(Qt::NoModifier) << "Half a reply";
        QTest::addRow("Alt+Left, typed") << int(Qt::Key_Left) << int(Qt::AltModifier) << "Half a reply";
        QTest::addRow("Escape, nothing typed") << int(Qt::Key_Escape) << int(Qt::NoModifier) << QString();
        QTest::addRow("Alt+Left, only spaces") << int(Qt::Key_Left) << int(Qt::AltModifier) << "   ";
    }

    void keysAskBeforeLeavingTheComment()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, typed);
        RecordingAlertPresenter alerts;
        QPointer<CommentViewController> screen;
        const std::unique_ptr<Stack> shown = showWithOneComment(screen, item(61050, QStringLiteral("user_status"), 1));
        QVERIFY(shown);
        QTest::keyClicks(screen->commentTextField(), typed);
        QCOMPARE(screen->commentTextField()->text(), typed);
        const auto press = [&] {
            QTest::keyClick(shown->navigation.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        };

        press();
        if (typed.trimmed().isEmpty()) {
            QCOMPARE(alerts.count(), 0);
            shown->navigation->finishTransition();
            QTRY_VERIFY(!screen);
            return;
        }
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, KeyActions::DiscardTitle);
        alerts.tap(0);
        QVERIFY(shown->shows(screen));
        QCOMPARE(screen->commentTextField()->text(), typed);

        press();
        QCOMPARE(alerts.count(), 2);
        alerts.tap(1);
        shown->navigation->finishTransition();
        QTRY_VERIFY(!screen);
        QCOMPARE(shown->top(), shown->root);
        QVERIFY(m_site->requestsFor(SendComment).isEmpty());
    }

    void lateOlderPageAfterReloadIsDropped()
    {
        auto *screen = new CommentViewController;
        screen->setCurrentFeed(item(61006, QStringLiteral("user_status"), 20));
        m_site->scriptNext(GetComments, fixture::Response::output(comments(QStringLiteral("a"), 10)));
        Stack stack(screen);
        QTRY_COMPARE(screen->newComments().size(), 10);

        fixture::Response late = fixture::Response::output(comments(QStringLiteral("late"), 10));
        late.delayMs = 300;
        m_site->scriptNext(GetComments, late);
        tapPreviousRow(screen);
        QTRY_COMPARE(m_site->requestsFor(GetComments).size(), 2);
        // The screen appears again (something was pushed over it) and loads page 1 anew.
        m_site->scriptNext(GetComments, fixture::Response::output(comments(QStringLiteral("b"), 10)));
        stack.navigation->pushViewController(new ViewController, false);
        stack.navigation->finishTransition();
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        QTRY_COMPARE(m_site->requestsFor(GetComments).size(), 3);
        QTRY_COMPARE(screen->newComments().size(), 10);
        QTRY_COMPARE(shownTexts(*screen), sequence(QStringLiteral("b"), 1, 10));
        QTRY_COMPARE(screen->currentPage(), 1);
        QTest::qWait(500);
        QCOMPARE(shownTexts(*screen), sequence(QStringLiteral("b"), 1, 10));
        QCOMPARE(screen->currentPage(), 1);
    }
};

QUORVIA_TEST_MAIN(TestCommentScreen)
#include "tst_commentscreen.moc"
