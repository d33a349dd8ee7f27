// The thread and post screens and the reply composer against the fixture site: posts page by page
// up to the site's total, like and unlike with one request per post and a refusal that changes
// nothing, replies and quotes (the composer's alerts, one submit at a time, the reply reaching
// only the thread that opened it), the report address with a safe type only, and the single
// post with its "View Thread" button once the post is there.

#include "core/apihandler.h"
#include "core/apiverdict.h"
#include "core/config.h"
#include "fixture-site/area_forums.h"
#include "forums/forumscreens.h"
#include "forums/postcell.h"
#include "forums/postcommetviewcontroller.h"
#include "forums/postsingleviewcontroller.h"
#include "forums/threadviewcontroller.h"
#include "forumtesting.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/notice.h"
#include "shell/customuiswitch.h"
#include "shell/pagedlist.h"
#include "shell/prompttextview.h"
#include "shell/textlabel.h"
#include "shell/webviewwithbackcontroller.h"
#include "support/failuretable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

using screentesting::Stack;
using namespace fixture::forums;

namespace {

const QString Token = QStringLiteral("forum-screen+token&7");
const QString Posts = QStringLiteral("accountapi.getThreadById");
const QString AddPost = QStringLiteral("accountapi.addPost");

ThreadViewController *threadScreen(qint32 threadId)
{
    auto *screen = new ThreadViewController;
    screen->setThreadID(threadId);
    return screen;
}

bool loaded(ThreadViewController *screen, int rows)
{
    return QTest::qWaitFor([&] { return screen->pager().count() >= rows && !screen->pager().isStartingOver(); },
                           testsupport::EventTimeoutMs);
}

PostCell *cellAt(ThreadViewController *screen, int row)
{
    return static_cast<PostCell *>(screen->threadTableView()->cellForRow(IndexPath{0, row}));
}

PostCommetViewController *composerOn(const Stack &stack)
{
    return qobject_cast<PostCommetViewController *>(stack.top());
}

QStringList pagesAsked(const fixture::FixtureSite &site)
{
    QStringList pages;
    for (const fixture::Request &request : site.requestsFor(Posts))
        pages << request.param(QStringLiteral("page"));
    return pages;
}

} // namespace

class TestThreadScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    std::shared_ptr<User> m_member;

private slots:
    void initTestCase()
    {
        m_site = forumtesting::start(Token, &m_member);
        ForumScreens::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // 25 posts, 10 to a page: the end of the list asks for pages 2 and 3, then nothing more.
    void pagesUpToTheTotal()
    {
        ThreadViewController *screen = threadScreen(LongThread);
        Stack stack(screen);
        QVERIFY(loaded(screen, 10));
        for (int rows : {20, 25}) {
            screen->threadTableView()->triggerInfiniteScrolling();
            QVERIFY(loaded(screen, rows));
            screen->threadTableView()->stopInfiniteScrollingAnimation();
        }
        screen->threadTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(screen->pager().count(), 25);
        QTRY_COMPARE(pagesAsked(*m_site), (QStringList{"1", "2", "3"}));
        QTest::qWait(300);
        QCOMPARE(screen->pager().count(), 25);
        QCOMPARE(pagesAsked(*m_site), (QStringList{"1", "2", "3"}));
        for (const fixture::Request &request : m_site->requestsFor(Posts))
            QCOMPARE(request.param(QStringLiteral("thread_id")), QString::number(LongThread));

        // The rows show the posts as plain, decoded text, each as high as its text.
        const std::shared_ptr<PostRow> first = screen->pager().at(0);
        PostCell *cell = cellAt(screen, 0);
        QVERIFY(cell);
        QCOMPARE(cell->labelText()->text(), first->text);
        QVERIFY(!first->text.contains(u"&amp;"));
        QCOMPARE(cell->labelNameUser()->text(), first->name);
        // The poster's count of posts says what it counts.
        QCOMPARE(cell->labelTotalPost()->text(), QStringLiteral("%1 posts").arg(first->post.pTotalPost));
        QCOMPARE(screen->heightForRow(screen->threadTableView(), IndexPath{0, 0}), first->rowHeight());
        QVERIFY(first->rowHeight() > first->textHeight + 103);
    }

    // The press sends one request; a second press before the answer sends nothing. The row turns
    // when the site took it; a refused like leaves the row as it was, ready for another press.
    void likeAndUnlike()
    {
        ThreadViewController *screen = threadScreen(LongThread);
        Stack stack(screen);
        QVERIFY(loaded(screen, 10));
        PostCell *cell = cellAt(screen, 0);
        const std::shared_ptr<PostRow> row = screen->pager().at(0);
        QVERIFY(!row->post.pIsLike);
        const int likes = row->post.pTotalLike;
        const PostObject neighbour = screen->pager().at(1)->post;

        fixture::Response slow = fixture::Response::output(QJsonObject{{"like", true}});
        slow.delayMs = 300;
        m_site->scriptNext(QStringLiteral("accountapi.like"), slow);
        QTest::mouseClick(cell->btLike(), Qt::LeftButton);
        QVERIFY(!cell->btLike()->isEnabled());
        screen->likeButtonPressedAtFeed(row);
        QTRY_COMPARE(cellAt(screen, 0)->btLike()->title(), QStringLiteral("Unlike"));
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.like")).size(), 1);
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.like")).first().param("item_id"),
                 QString::number(row->post.pPostID));
        QCOMPARE(cellAt(screen, 0)->labelTotalLike()->text(), QString::number(likes + 1));
        QVERIFY(cellAt(screen, 0)->btLike()->isEnabled());

        QTest::mouseClick(cellAt(screen, 0)->btLike(), Qt::LeftButton);
        QTRY_COMPARE(cellAt(screen, 0)->btLike()->title(), QStringLiteral("Like"));
        QCOMPARE(cellAt(screen, 0)->labelTotalLike()->text(), QString::number(likes));
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.unlike")).size(), 1);

        // Only the row pressed changed.
        QCOMPARE(screen->pager().at(1)->post, neighbour);
        const std::shared_ptr<PostRow> refused = screen->pager().at(RefusedLikePost - FirstPostOfLongThread);
        QCOMPARE(refused->post.pPostID, RefusedLikePost);
        const PostObject before = refused->post;
        screen->likeButtonPressedAtFeed(refused);
        QTRY_VERIFY(!refused->likeBusy);
        QCOMPARE(refused->post, before);
        // The member is told.
        QVERIFY(Notice::current(screen));
        QCOMPARE(Notice::current(screen)->text(), Api::FailureNotice);
    }

    // A like answered after a refresh finds its post by id in the new rows, and counts once.
    void likeAfterARefresh()
    {
        ThreadViewController *screen = threadScreen(ShortThread);
        Stack stack(screen);
        QVERIFY(loaded(screen, 1));
        const std::shared_ptr<PostRow> old = screen->pager().at(0);
        fixture::Response slow = fixture::Response::output(QJsonObject{{"like", true}});
        // Answered once the refresh has put new rows in place.
        slow.heldUntil = [screen = QPointer<ThreadViewController>(screen), old] {
            return !screen || (screen->pager().at(0) && screen->pager().at(0) != old);
        };
        m_site->scriptNext(QStringLiteral("accountapi.like"), slow);
        screen->likeButtonPressedAtFeed(old);
        screen->threadTableView()->triggerPullToRefresh();
        QTRY_VERIFY(screen->pager().at(0) && screen->pager().at(0) != old);
        QTRY_VERIFY(screen->pager().at(0)->post.pIsLike);
        QCOMPARE(screen->pager().at(0)->post.pTotalLike, old->post.pTotalLike + 1);
        QVERIFY(!screen->pager().at(0)->likeBusy);
        // The old row, gone from the list, was left as it was.
        QVERIFY(!old->post.pIsLike);
    }

    // The comment button and the option sheet's "Quote" open the composer with the post's quote;
    // the bar's add button opens it empty.
    void quotes()
    {
        RecordingAlertPresenter alerts;
        ThreadViewController *screen = threadScreen(ShortThread);
        Stack stack(screen);
        QVERIFY(loaded(screen, 1));
        const QString quote = screen->pager().at(0)->post.pQuote;
        QVERIFY(quote.startsWith(u"[quote="));

        QTest::mouseClick(cellAt(screen, 0)->btComment(), Qt::LeftButton);
        QVERIFY(composerOn(stack));
        QCOMPARE(composerOn(stack)->messageView()->text(), quote);
        QCOMPARE(composerOn(stack)->threadID(), ShortThread);
        stack.navigation->popViewController(false);

        QTest::mouseClick(cellAt(screen, 0)->btOption(), Qt::LeftButton);
        QCOMPARE(alerts.last().kind, AlertRequest::Kind::ActionSheet);
        QCOMPARE(alerts.last().otherButtons, (QStringList{"Report", "Quote"}));
        alerts.tap(1);
        QVERIFY(composerOn(stack));
        QCOMPARE(composerOn(stack)->messageView()->text(), quote);
        stack.navigation->popViewController(false);

        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QVERIFY(composerOn(stack));
        QCOMPARE(composerOn(stack)->messageView()->text(), QString());
        QVERIFY(composerOn(stack)->swSubscribe()->isOn());
    }

    // An empty message is not sent. A reply goes once however often POST is pressed, and the
    // thread that opened the composer shows it last, with the member's picture and "A few
    // seconds"; another thread screen does not.
    void replyReachesItsThread()
    {
        RecordingAlertPresenter alerts;
        ThreadViewController *other = threadScreen(VariantThread);
        Stack otherStack(other);
        QVERIFY(loaded(other, 6));
        ThreadViewController *screen = threadScreen(ShortThread);
        Stack stack(screen);
        QVERIFY(loaded(screen, 1));

        screen->postCommentInThread();
        PostCommetViewController *composer = composerOn(stack);
        QVERIFY(composer);
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QCOMPARE(alerts.last().message, QStringLiteral("Provide some text."));
        QVERIFY(m_site->requestsFor(AddPost).isEmpty());

        composer->messageView()->setText(QStringLiteral("Thanks &amp; see you"));
        composer->swSubscribe()->setOn(false);
        QSignalSpy added(screen, &ThreadViewController::replyAdded);
        QSignalSpy otherAdded(other, &ThreadViewController::replyAdded);
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QVERIFY(!composer->sendButton()->isEnabled());
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(stack.top(), screen);
        QCOMPARE(m_site->requestsFor(AddPost).size(), 1);
        const fixture::Request sent = m_site->requestsFor(AddPost).first();
        QCOMPARE(sent.param("thread_id"), QString::number(ShortThread));
        QCOMPARE(sent.param("text"), QStringLiteral("Thanks &amp; see you"));
        QCOMPARE(sent.param("subcribe"), QStringLiteral("0"));

        QCOMPARE(added.size(), 1);
        QCOMPARE(otherAdded.size(), 0);
        QCOMPARE(screen->pager().count(), 2);
        const std::shared_ptr<PostRow> reply = screen->pager().at(1);
        QCOMPARE(reply->post.pPhrase, QStringLiteral("A few seconds"));
        QCOMPARE(reply->post.userImageURL, m_member->uImage.value());
        // Shown as typed: the entity the member wrote is text.
        QCOMPARE(reply->text, QStringLiteral("Thanks &amp; see you"));
        QCOMPARE(other->pager().count(), 6);

        // A reply named for another thread is not taken.
        other->updateCommentInThread(ShortThread, reply->post);
        QCOMPARE(other->pager().count(), 6);
    }

    // Back while the reply is sent: the answer, coming while the composer still slides away, takes
    // nothing else off the stack; the thread still shows the reply.
    void replyAnsweredDuringBack()
    {
        ThreadViewController *screen = threadScreen(ShortThread);
        Stack stack(screen);
        QVERIFY(loaded(screen, 1));
        screen->postCommentInThread();
        stack.navigation->finishTransition();
        PostCommetViewController *composer = composerOn(stack);
        QVERIFY(composer);
        bool back = false;
        m_site->forgetScripts(AddPost);
        fixture::Response held = fixture::Response::output(QJsonObject{{"post_id", 77}, {"thread_id", ShortThread}});
        held.heldUntil = [&back] { return back; };
        m_site->scriptNext(AddPost, held);
        composer->messageView()->setText(QStringLiteral("Wait for me"));
        QSignalSpy added(screen, &ThreadViewController::replyAdded);
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(m_site->requestsFor(AddPost).size(), 1);

        forumtesting::SlowSlides slow(stack.navigation.get());
        stack.navigation->popViewController(true);
        back = true;
        QTRY_COMPARE(added.size(), 1);
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), screen);
        QCOMPARE(stack.navigation->viewControllers().size(), 2);
    }

    // Refused with a notice, the composer says "Sorry"; refused otherwise or failed, "Please try
    // again."; either way it stays filled and the thread shows no reply.
    void replyRefusedOrFailed_data()
    {
        QTest::addColumn<testsupport::Failure>("failure"); // -1: the site's notice
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("notice") << testsupport::Failure(-1) << "Sorry"
                                << "Posting a new thread a little too soon. Try again in 1 minute.";
        for (testsupport::Failure failure : testsupport::writeFailures())
            QTest::addRow("%s", qPrintable(testsupport::failureName(failure))) << failure << "Error"
                                                                               << "Please try again.";
    }
    void replyRefusedOrFailed()
    {
        QFETCH(testsupport::Failure, failure);
        QFETCH(QString, title);
        QFETCH(QString, message);
        RecordingAlertPresenter alerts;
        std::optional<testsupport::FailureScene> scene;
        if (int(failure) < 0)
            m_site->scriptNext(AddPost, fixture::Response::output(QJsonObject{{"notice", "Too soon"}}));
        else
            scene.emplace(*m_site, AddPost, failure);
        ThreadViewController *screen = threadScreen(ShortThread);
        Stack stack(screen);
        QVERIFY(loaded(screen, 1));
        const qsizetype rows = screen->pager().count();
        screen->postCommentInThread();
        PostCommetViewController *composer = composerOn(stack);
        composer->messageView()->setText(QStringLiteral("Hello"));
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, title);
        QCOMPARE(alerts.last().message, message);
        QCOMPARE(stack.top(), composer);
        QCOMPARE(composer->messageView()->text(), QStringLiteral("Hello"));
        QVERIFY(composer->sendButton()->isEnabled());
        QCOMPARE(screen->pager().count(), rows);
    }

    // The report page names the post's type only when it is a plain name, and carries the token
    // encoded.
    void reportAddress_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("type");
        QTest::newRow("forum post") << 2 << "forum_post";
        QTest::newRow("unsafe type") << 4 << "forum_post";
    }
    void reportAddress()
    {
        QFETCH(int, row);
        QFETCH(QString, type);
        RecordingAlertPresenter alerts;
        ThreadViewController *screen = threadScreen(VariantThread);
        Stack stack(screen);
        QVERIFY(loaded(screen, 6));
        const std::shared_ptr<PostRow> post = screen->pager().at(row);
        screen->reportButtonPressedAtFeed(post);
        alerts.tap(0);
        auto *web = qobject_cast<WebViewWithBackController *>(stack.top());
        QVERIFY(web);
        QCOMPARE(web->linkForWebView(),
                 Config::siteUrl() +
                     QStringLiteral("mobile/accountapi/report/type_%1/item_%2").arg(type).arg(post->post.pPostID) +
                     QStringLiteral("&loginToken=") + ApiHandler::percentEncode(Token));
    }

    // Nothing acts on a post without an id.
    void postWithoutAnId()
    {
        m_site->scriptNext(Posts,
                           fixture::Response::output(QJsonObject{
                               {"thread", QJsonArray{QJsonObject{{"text", "Orphan"}, {"quote", "q"}}}}, {"size", 1}}));
        ThreadViewController *screen = threadScreen(ShortThread);
        Stack stack(screen);
        QVERIFY(loaded(screen, 1));
        PostCell *cell = cellAt(screen, 0);
        QVERIFY(cell->btLike()->isHidden());
        QVERIFY(cell->btShare()->isHidden());
        QVERIFY(cell->btOption()->isHidden());
        screen->likeButtonPressedAtFeed(screen->pager().at(0));
        QTest::qWait(200);
        QVERIFY(m_site->requestsFor(QStringLiteral("accountapi.like")).isEmpty());
    }

    // "View Thread" comes with the post and opens its thread; a post the site does not have says
    // the load failed, without the button.
    void singlePost()
    {
        auto *single = new PostSingleViewController;
        single->setPostID(FirstPostOfLongThread + 3);
        Stack stack(single);
        QVERIFY(!single->viewThreadButton());
        QTRY_VERIFY(single->postObj());
        QCOMPARE(single->numberOfRows(single->threadTableView(), 0), 1);
        QVERIFY(single->viewThreadButton());
        QTest::mouseClick(single->viewThreadButton(), Qt::LeftButton);
        auto *thread = qobject_cast<ThreadViewController *>(stack.top());
        QVERIFY(thread);
        QCOMPARE(thread->threadID(), LongThread);

        auto *missing = new PostSingleViewController;
        missing->setPostID(MissingPost);
        Stack empty(missing);
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.getThreadByPostId")).size(), 2);
        QTRY_VERIFY(testsupport::clientIdle()); // its answer has come
        QVERIFY(!missing->postObj());
        QVERIFY(!missing->viewThreadButton());
        QCOMPARE(missing->numberOfRows(missing->threadTableView(), 0), 0);
        QVERIFY(missing->failureLabel()->isVisibleTo(missing));
        QCOMPARE(missing->failureLabel()->text(), PagedList::FailureText);
    }

    // A failed load says so and a pull brings the post; its Like, Comment and Share buttons act.
    void singlePostRetriesAndActs()
    {
        const QString getPost = QStringLiteral("accountapi.getThreadByPostId");
        const QString like = QStringLiteral("accountapi.like");
        m_site->scriptNext(getPost, fixture::Response::text("down", 500));
        auto *single = new PostSingleViewController;
        single->setPostID(FirstPostOfLongThread + 3);
        Stack stack(single);
        QTRY_VERIFY(single->failureLabel()->isVisibleTo(single));
        QCOMPARE(single->failureLabel()->text(), PagedList::FailureText);
        single->reloadPost();
        QTRY_VERIFY(single->postObj());
        QVERIFY(!single->failureLabel()->isVisibleTo(single));
        const std::shared_ptr<PostRow> row = single->postObj();
        QCOMPARE(m_site->requestsFor(getPost).size(), 2);

        const bool liked = row->post.pIsLike;
        const int likes = row->post.pTotalLike;
        if (liked)
            single->unLikeButtonPressedAtFeed(row);
        else
            single->likeButtonPressedAtFeed(row);
        QTRY_COMPARE(row->post.pIsLike, !liked);
        QCOMPARE(row->post.pTotalLike, likes + (liked ? -1 : 1));
        QVERIFY(!row->likeBusy);
        QCOMPARE(m_site->requestsFor(liked ? QStringLiteral("accountapi.unlike") : like).size(), 1);

        single->commentButtonPressedAtFeed(row);
        stack.navigation->finishTransition();
        auto *composer = composerOn(stack);
        QVERIFY(composer);
        QCOMPARE(composer->messageView()->text(), row->post.pQuote);
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), single);

        single->shareButtonPressWithFeed(row);
        stack.navigation->finishTransition();
        QVERIFY(stack.top() != single);
    }
};

QUORVIA_TEST_MAIN(TestThreadScreen)
#include "tst_threadscreen.moc"
