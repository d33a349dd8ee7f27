// The forum home, the sub-forum screen and the new-thread composer against the fixture site:
// forums as sections of their sub-forums with row heights and pictures by thread count, the
// latest-thread button, the thread tabs paged up to the site's total and their empty text, the
// sub-forum tabs with "NO SUB FORUM" and "NO THREAD", and the composer's alerts, its refusal, one
// submit at a time, the new thread reaching only its own forum's list and opening over the
// composer, and thread rows following the replies the member posts.

#include "fixture-site/area_forums.h"
#include "forums/forumcells.h"
#include "forums/forumscreens.h"
#include "forums/forumviewcontroller.h"
#include "forums/newthreadviewcontroller.h"
#include "forums/postcommetviewcontroller.h"
#include "forums/subforumviewcontroller.h"
#include "forums/threadviewcontroller.h"
#include "forumtesting.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "shell/customtextfield.h"
#include "shell/customuiswitch.h"
#include "shell/pagedlist.h"
#include "shell/prompttextview.h"
#include "shell/textlabel.h"

#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>

#include <functional>

using screentesting::Stack;
using namespace fixture::forums;

namespace {

const QString Token = QStringLiteral("forum-browse-token");
const QString Threads = QStringLiteral("accountapi.getMyThreads");
const QString AddThread = QStringLiteral("accountapi.addThread");

bool settled(const PagerBase &pager, int rows)
{
    return QTest::qWaitFor([&] { return pager.count() >= rows && !pager.isStartingOver() && !pager.isLoadingMore(); },
                           testsupport::EventTimeoutMs);
}

bool homeRows(const ForumViewController *home, int rows)
{
    return QTest::qWaitFor([&] { return home->rows().size() >= rows; }, testsupport::EventTimeoutMs);
}

SubForumViewController *subForum(qint32 forumId)
{
    auto *screen = new SubForumViewController;
    screen->setForumID(forumId);
    return screen;
}

QStringList threadPagesAsked(const fixture::FixtureSite &site)
{
    QStringList pages;
    for (const fixture::Request &request : site.requestsFor(Threads))
        pages << request.param(QStringLiteral("thread")) + QLatin1Char('/') + request.param(QStringLiteral("page"));
    return pages;
}

} // namespace

class TestForumScreens : public QObject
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

    // A forum with sub-forums is a section of them under its name; one without is one row, no
    // header. Rows are 106 high with threads, 80 without.
    void forumSections()
    {
        // Every demo forum has threads: Meet-ups & Events is answered here as one without any yet.
        m_site->setShaper([](const fixture::Request &request, fixture::Response &response) {
            if (fixture::FixtureSite::keyFor(request) != QLatin1StringView("accountapi.getForums"))
                return;
            QJsonObject body = QJsonDocument::fromJson(response.body).object();
            QJsonArray forums = body.value(QLatin1StringView("output")).toArray();
            for (qsizetype i = 0; i < forums.size(); ++i) {
                QJsonObject forum = forums.at(i).toObject();
                QJsonArray subs = forum.value(QLatin1StringView("sub_forum")).toArray();
                for (qsizetype j = 0; j < subs.size(); ++j) {
                    QJsonObject sub = subs.at(j).toObject();
                    if (sub.value(QLatin1StringView("forum_id")).toString().toInt() != EmptySubForum)
                        continue;
                    for (const char *key : {"total_thread", "total_post", "thread_id"})
                        sub.insert(QLatin1StringView(key), 0);
                    for (const char *key : {"thread_title", "phrase"})
                        sub.insert(QLatin1StringView(key), QString());
                    subs[j] = sub;
                }
                if (!subs.isEmpty())
                    forum.insert(QStringLiteral("sub_forum"), subs);
                forums[i] = forum;
            }
            body.insert(QStringLiteral("output"), forums);
            response.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        });
        const auto unshaped = qScopeGuard([this] { m_site->setShaper({}); });
        auto *home = new ForumViewController;
        Stack stack(home);
        QTRY_COMPARE(home->rows().size(), 5);
        const auto row = [home](int i) { return home->rowAt(i); };
        QCOMPARE(row(0)->header, QStringLiteral("Community"));
        QCOMPARE(row(0)->forum->forum.fForumID, SubForumWithThreads);
        QCOMPARE(row(1)->forum->forum.fForumID, EmptySubForum);
        QVERIFY(row(1)->header.isEmpty());
        QCOMPARE(row(2)->forum->forum.fForumID, ForumWithoutSubForumList);
        QVERIFY(row(2)->header.isEmpty());
        QCOMPARE(row(3)->forum->forum.fForumID, EmptyForum);
        TableView *table = home->tableView();
        QCOMPARE(home->heightForHeader(table, 0), qreal(ForumViewController::ForumHeaderHeight));
        QCOMPARE(home->heightForRow(table, IndexPath{0, 0}), 106.0);
        QCOMPARE(home->heightForRow(table, IndexPath{1, 0}), 80.0);

        auto *withThreads = static_cast<ForumCell *>(table->cellForRow(IndexPath{0, 0}));
        auto *without = static_cast<ForumCell *>(table->cellForRow(IndexPath{1, 0}));
        QVERIFY(withThreads && without);
        QCOMPARE(withThreads->nameCategory()->text(), QStringLiteral("Introductions"));
        QCOMPARE(without->nameCategory()->text(), QStringLiteral("Meet-ups & Events"));
        QCOMPARE(withThreads->imageName(), QStringLiteral("forum-have-thread.png"));
        QCOMPARE(without->imageName(), QStringLiteral("forum-no-thread.png"));
        QVERIFY(!withThreads->viewLastThread()->isHidden());
        QVERIFY(without->viewLastThread()->isHidden());

        // The latest-thread button opens the latest thread; without one it does nothing.
        home->showThreadByObject(row(1)->forum->forum);
        QCOMPARE(stack.top(), home);
        QTest::mouseClick(withThreads->buttonShowThread(), Qt::LeftButton);
        auto *thread = qobject_cast<ThreadViewController *>(stack.top());
        QVERIFY(thread);
        QCOMPARE(thread->threadID(), row(0)->forum->forum.fThreadID);
        stack.navigation->popViewController(false);

        // A sub-forum row opens that sub-forum.
        home->didSelectRow(table, IndexPath{1, 0});
        auto *opened = qobject_cast<SubForumViewController *>(stack.top());
        QVERIFY(opened);
        QCOMPARE(opened->forumID(), EmptySubForum);
        // Its bar names the forum, decoded, not a bare "Back".
        QCOMPARE(opened->backButton()->title(), QStringLiteral("Meet-ups & Events"));

        // The end of the forum list asks for nothing more.
        home->loadMoreList();
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.getForums")).size(), 1);
        QTest::qWait(200);
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.getForums")).size(), 1);
    }

    // My threads and new posts: page by page up to the site's total, each tab started over when
    // it is chosen, the tab shown asking nothing when tapped again.
    void threadTabs()
    {
        auto *home = new ForumViewController;
        Stack stack(home);
        QTRY_COMPARE(home->rows().size(), 5);
        home->switchToTab(1);
        home->switchToTab(1);
        QVERIFY(homeRows(home, MyThreadCount > ThreadsPerPage ? ThreadsPerPage : MyThreadCount));
        home->loadMoreList();
        QVERIFY(homeRows(home, MyThreadCount));
        home->loadMoreList();
        QTRY_COMPARE(home->rowAt(0)->thread->title, QStringLiteral("Thanks for the warm welcome!"));
        QTRY_COMPARE(home->heightForRow(home->tableView(), IndexPath{0, 0}), qreal(ThreadRow::RowHeight));
        QTRY_COMPARE(home->rows().size(), MyThreadCount);
        QTest::qWait(200); // nothing more comes
        QCOMPARE(home->rows().size(), MyThreadCount);
        QCOMPARE(home->rowAt(0)->thread->title, QStringLiteral("Thanks for the warm welcome!"));
        QCOMPARE(home->heightForRow(home->tableView(), IndexPath{0, 0}), qreal(ThreadRow::RowHeight));

        home->switchToTab(2);
        QVERIFY(homeRows(home, ThreadsPerPage));
        for (int rows : {20, NewPostCount}) {
            home->loadMoreList();
            QVERIFY(homeRows(home, rows));
        }
        QCOMPARE(threadPagesAsked(*m_site), (QStringList{"my-thread/1", "my-thread/2", "new/1", "new/2", "new/3"}));

        // A thread row opens the thread.
        home->didSelectRow(home->tableView(), IndexPath{0, 0});
        auto *thread = qobject_cast<ThreadViewController *>(stack.top());
        QVERIFY(thread);
        QCOMPARE(thread->threadID(), home->rowAt(0)->thread->thread.tThreadID);
    }

    void emptyAndFailedThreadTabs_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << false << ForumViewController::NoThreadsText;
        QTest::newRow("failed") << true << PagedList::FailureText;
    }
    void emptyAndFailedThreadTabs()
    {
        QFETCH(bool, fails);
        QFETCH(QString, text);
        auto *home = new ForumViewController;
        Stack stack(home);
        QTRY_COMPARE(home->rows().size(), 5);
        m_site->scriptNext(Threads,
                           fails ? fixture::Response::text("down", 500)
                                 : fixture::Response::output(QJsonObject{{"thread", QJsonArray()}}));
        home->switchToTab(1);
        QTRY_COMPARE(home->emptyLabel()->text(), text);
        QVERIFY(!home->emptyLabel()->isHidden());
        QVERIFY(home->rows().isEmpty());
    }

    // Sub-forums and threads by tab, with the empty texts; a forum whose sub-forums the site
    // answers with a notice shows none.
    void subForumTabs()
    {
        SubForumViewController *screen = subForum(ForumWithSubForums);
        Stack stack(screen);
        QVERIFY(settled(screen->pager(), 2));
        QCOMPARE(screen->pager().at(0)->forum->name, QStringLiteral("Introductions"));
        QVERIFY(screen->btSubForum()->isSelected());
        screen->getThreadsAction();
        QTRY_COMPARE(screen->list()->footerLabel()->text(), SubForumViewController::NoThreadText);
        QVERIFY(screen->btThreads()->isSelected());
        QVERIFY(screen->pager().items().isEmpty());

        // A forum with threads and no sub-forums opens on its threads by itself.
        SubForumViewController *threads = subForum(SubForumWithThreads);
        Stack threadStack(threads);
        QTRY_VERIFY_WITH_TIMEOUT(threads->btThreads()->isSelected(), testsupport::EventTimeoutMs);
        QVERIFY(settled(threads->pager(), ThreadsPerPage));
        QVERIFY(!threads->btSubForum()->isSelected());
        threads->subForumTableview()->triggerInfiniteScrolling();
        QTRY_VERIFY(threads->pager().count() > ThreadsPerPage);
        const QList<fixture::Request> asked = m_site->requestsFor(Threads);
        QCOMPARE(asked.last().param(QStringLiteral("forum_id")), QString::number(SubForumWithThreads));
        QCOMPARE(asked.last().param(QStringLiteral("page")), QStringLiteral("2"));

        // The thread opened from a row names the thread on its bar, decoded.
        const QString title = threads->pager().at(0)->thread->title;
        QVERIFY(!title.isEmpty());
        threads->didSelectRow(threads->subForumTableview(), IndexPath{0, 0});
        auto *thread = qobject_cast<ThreadViewController *>(threadStack.top());
        QTRY_VERIFY((thread = qobject_cast<ThreadViewController *>(threadStack.top())));
        QCOMPARE(thread->backButton()->title(), title);

        // The member's own choice of the sub-forum tab before the answer stays.
        SubForumViewController *chosen = subForum(SubForumWithThreads);
        Stack chosenStack(chosen);
        chosen->getSubForumAction();
        QTRY_COMPARE(chosen->list()->footerLabel()->text(), SubForumViewController::NoSubForumText);
        QTRY_VERIFY(chosen->btSubForum()->isSelected());
        QTest::qWait(200);
        QVERIFY(chosen->btSubForum()->isSelected());

        SubForumViewController *notice = subForum(NoticeForum);
        Stack noticeStack(notice);
        QTRY_VERIFY_WITH_TIMEOUT(notice->btThreads()->isSelected(), testsupport::EventTimeoutMs);
    }

    // The composer's two alerts, then the thread: sent once, put first in the threads of its own
    // forum only, and opened over the composer.
    void newThread()
    {
        RecordingAlertPresenter alerts;
        SubForumViewController *other = subForum(ForumWithoutSubForumList);
        Stack otherStack(other);
        other->getThreadsAction();
        QVERIFY(settled(other->pager(), 1));
        const qsizetype otherRows = other->pager().count();

        SubForumViewController *screen = subForum(SubForumWithThreads);
        Stack stack(screen);
        screen->getThreadsAction();
        QVERIFY(settled(screen->pager(), 1));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto *composer = qobject_cast<NewThreadViewController *>(stack.top());
        QVERIFY(composer);
        QPointer<NewThreadViewController> gone(composer);
        QCOMPARE(composer->forumID(), SubForumWithThreads);
        // The title is not written smaller than the message under it.
        QVERIFY(QFontInfo(composer->tfTitle()->font()).pixelSize() >=
                QFontInfo(composer->messageView()->font()).pixelSize());

        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QCOMPARE(alerts.last().message, NewThreadViewController::NoTitleText);
        composer->tfTitle()->setText(QStringLiteral("Camping &amp; hiking"));
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QCOMPARE(alerts.last().message, QStringLiteral("Provide some text."));
        QVERIFY(m_site->requestsFor(AddThread).isEmpty());

        composer->messageView()->setText(QStringLiteral("Who is in?"));
        composer->swSubscribe()->setOn(false);
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        auto *thread = qobject_cast<ThreadViewController *>(stack.top());
        QTRY_VERIFY((thread = qobject_cast<ThreadViewController *>(stack.top())));
        QCOMPARE(m_site->requestsFor(AddThread).size(), 1);
        const fixture::Request sent = m_site->requestsFor(AddThread).first();
        QCOMPARE(sent.param("forum_id"), QString::number(SubForumWithThreads));
        QCOMPARE(sent.param("title"), QStringLiteral("Camping &amp; hiking"));
        QCOMPARE(sent.param("text"), QStringLiteral("Who is in?"));
        QCOMPARE(sent.param("subcribe"), QStringLiteral("0"));
        // The thread takes the composer's place.
        QVERIFY(!stack.shows(composer));
        // The new thread's screen names it on its bar, as typed.
        QCOMPARE(thread->backButton()->title(), QStringLiteral("Camping &amp; hiking"));

        const ThreadObject &made = screen->pager().at(0)->thread->thread;
        QCOMPARE(made.tThreadID, thread->threadID());
        QCOMPARE(made.tTitle, QStringLiteral("Camping &amp;amp; hiking"));
        QCOMPARE(screen->pager().at(0)->thread->title, QStringLiteral("Camping &amp; hiking"));
        QCOMPARE(made.tTotalView, 1);
        QCOMPARE(made.tTotalPost, 0);
        QCOMPARE(made.userImageURL, m_member->uImage.value());
        QCOMPARE(made.tPhrase, QStringLiteral("by %1, a few seconds").arg(m_member->uFullName.value()));
        // Its age grows as the site's threads' do: shown three hours on, it reads so.
        ThreadObject later = made;
        later.tPhraseSaidAt = made.tPhraseSaidAt.addSecs(-3 * 3600);
        QCOMPARE(ThreadRow::prepare(later)->phrase,
                 QStringLiteral("by %1, 3 hours ago").arg(m_member->uFullName.value()));
        QCOMPARE(other->pager().count(), otherRows);

        // A reply in the new thread shows on its row once the member is back.
        stack.navigation->finishTransition();
        QVERIFY(settled(thread->pager(), 1));
        thread->postCommentInThread();
        stack.navigation->finishTransition();
        auto *replyComposer = qobject_cast<PostCommetViewController *>(stack.top());
        QVERIFY(replyComposer);
        replyComposer->messageView()->setText(QStringLiteral("Count me in"));
        QSignalSpy added(thread, &ThreadViewController::replyAdded);
        QTest::mouseClick(replyComposer->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(added.size(), 1);
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), thread);

        // Back from the thread: the forum, never the sent composer with its send button live.
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), screen);
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(made.tTotalPost, 1);
        auto *cell = qobject_cast<ThreadCell *>(screen->subForumTableview()->cellForRow(IndexPath{0, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->labelTotalReply()->text(), QStringLiteral("Replies: 1"));
    }

    // A member who leaves the composer before the answer stays where they went: the thread is
    // listed but not opened over the forum.
    void newThreadAnsweredAfterBack()
    {
        SubForumViewController *screen = subForum(SubForumWithThreads);
        Stack stack(screen);
        screen->getThreadsAction();
        QVERIFY(settled(screen->pager(), 1));
        const qsizetype rows = screen->pager().count();
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto *composer = qobject_cast<NewThreadViewController *>(stack.top());
        QVERIFY(composer);
        stack.navigation->finishTransition();
        bool back = false;
        fixture::Response held = fixture::Response::output(
            QJsonObject{{"thread", QJsonArray{QJsonObject{{"thread_id", 4242}, {"post_id", 1}}}}});
        held.heldUntil = [&back] { return back; };
        m_site->scriptNext(AddThread, held);
        composer->tfTitle()->setText(QStringLiteral("Late"));
        composer->messageView()->setText(QStringLiteral("Still there?"));
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(m_site->requestsFor(AddThread).size(), 1);
        forumtesting::SlowSlides slow(stack.navigation.get());
        stack.navigation->popViewController(true);
        back = true;
        QTRY_COMPARE(screen->pager().count(), rows + 1);
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), screen);
        QCOMPARE(stack.navigation->viewControllers().size(), 2);
    }

    // OK on a missing-field alert puts the cursor at the end of that field, nothing selected, so
    // the next key adds to it rather than replacing the title.
    void anAlertPutsTheCursorInItsField_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("inTitle");
        QTest::addRow("no title") << QString() << QStringLiteral("Who is in?") << true;
        QTest::addRow("no text") << QStringLiteral("Camping trip") << QString() << false;
    }
    void anAlertPutsTheCursorInItsField()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, inTitle);
        RecordingAlertPresenter alerts;
        auto *composer = new NewThreadViewController;
        composer->setForumID(SubForumWithThreads);
        Stack stack(composer);
        composer->tfTitle()->setText(title);
        composer->messageView()->setText(message);
        // Where the focus lands as an alert closes: the title, its text selected.
        composer->tfTitle()->setFocus(Qt::TabFocusReason);
        composer->tfTitle()->selectAll();
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QCOMPARE(alerts.count(), 1);
        alerts.tap(0);
        if (inTitle) {
            QTRY_COMPARE(QApplication::focusWidget(), composer->tfTitle());
        } else {
            QTRY_COMPARE(QApplication::focusWidget(), composer->messageView());
            QVERIFY(composer->messageView()->textCursor().atEnd());
        }
        QVERIFY(!composer->tfTitle()->hasSelectedText());
        QCOMPARE(composer->tfTitle()->cursorPosition(), title.size());
        QVERIFY(m_site->requestsFor(AddThread).isEmpty());
    }

    // A thread the site refused (no thread id) or a failed request: the alert, nothing opened.
    void newThreadRefusedOrFailed_data()
    {
        QTest::addColumn<QJsonValue>("output"); // undefined: HTTP 500
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const QString sorry = QStringLiteral("Posting a new thread a little too soon. Try again in 1 minute.");
        QTest::newRow("null thread") << QJsonValue(QJsonObject{{"thread", QJsonValue::Null}}) << "Sorry" << sorry;
        QTest::newRow("empty list") << QJsonValue(QJsonObject{{"thread", QJsonArray()}}) << "Sorry" << sorry;
        QTest::newRow("empty output") << QJsonValue(QJsonObject()) << "Sorry" << sorry;
        QTest::newRow("failure") << QJsonValue(QJsonValue::Undefined) << "Error"
                                 << "Please try again.";
    }
    void newThreadRefusedOrFailed()
    {
        QFETCH(QJsonValue, output);
        QFETCH(QString, title);
        QFETCH(QString, message);
        RecordingAlertPresenter alerts;
        m_site->scriptNext(
            AddThread, output.isUndefined() ? fixture::Response::text("down", 500) : fixture::Response::output(output));
        auto *composer = new NewThreadViewController;
        composer->setForumID(SubForumWithThreads);
        Stack stack(composer);
        composer->tfTitle()->setText(QStringLiteral("T"));
        composer->messageView()->setText(QStringLiteral("M"));
        QVERIFY(composer->swSubscribe()->isOn());
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, title);
        QCOMPARE(alerts.last().message, message);
        QCOMPARE(stack.top(), composer);
        QVERIFY(composer->sendButton()->isEnabled());
        QCOMPARE(m_site->requestsFor(AddThread).first().param("subcribe"), QStringLiteral("1"));
    }

    // A thread named for another forum is not taken.
    void threadOfAnotherForum()
    {
        SubForumViewController *screen = subForum(SubForumWithThreads);
        Stack stack(screen);
        screen->getThreadsAction();
        QVERIFY(settled(screen->pager(), 1));
        const qsizetype rows = screen->pager().count();
        ThreadObject thread;
        thread.tThreadID = 999;
        screen->updateThread(ForumWithoutSubForumList, thread);
        QCOMPARE(screen->pager().count(), rows);
        screen->updateThread(SubForumWithThreads, thread);
        QCOMPARE(screen->pager().count(), rows + 1);
    }

    // The first thread of a forum without threads: its row shows and "NO THREAD" goes; the row
    // carries the title that was sent, whatever the field holds when the answer comes.
    void firstThreadOfAForum()
    {
        SubForumViewController *screen = subForum(ForumWithSubForums);
        Stack stack(screen);
        screen->getThreadsAction();
        QTRY_COMPARE(screen->list()->footerLabel()->text(), SubForumViewController::NoThreadText);
        QVERIFY(screen->list()->footerLabel()->isVisibleTo(screen));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto *composer = qobject_cast<NewThreadViewController *>(stack.top());
        QVERIFY(composer);
        composer->tfTitle()->setText(QStringLiteral("Tents"));
        composer->messageView()->setText(QStringLiteral("Who has one?"));
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        composer->tfTitle()->setText(QStringLiteral("Tents and tarps"));
        QTRY_VERIFY(qobject_cast<ThreadViewController *>(stack.top()));
        QCOMPARE(m_site->requestsFor(AddThread).first().param("title"), QStringLiteral("Tents"));

        QCOMPARE(screen->pager().count(), 1);
        QCOMPARE(screen->pager().at(0)->thread->thread.tTitle, QStringLiteral("Tents"));
        QVERIFY(!screen->list()->footerLabel()->isVisibleTo(screen));
        QCOMPARE(screen->subForumTableview()->tableFooterView(), nullptr);
        QCOMPARE(screen->subForumTableview()->numberOfRows(0), 1);
    }

    // A reply posted in a thread opened from a thread list shows on the list's row once the
    // member is back: its "Replies" count one more; the other rows keep theirs.
    void threadRowsFollowReplies_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addRow("sub-forum, threads") << "sub-forum";
        QTest::addRow("home, my threads") << "home";
    }

    void threadRowsFollowReplies()
    {
        QFETCH(QString, list);
        SubForumViewController *sub = nullptr;
        ForumViewController *home = nullptr;
        std::unique_ptr<Stack> stack;
        std::function<std::shared_ptr<ForumListRow>(int)> rowAt;
        std::function<TableViewCell *(int)> cellAt;
        if (list == QLatin1String("sub-forum")) {
            sub = subForum(SubForumWithThreads);
            stack = std::make_unique<Stack>(sub);
            sub->getThreadsAction();
            QVERIFY(settled(sub->pager(), 2));
            rowAt = [sub](int row) { return sub->pager().at(row); };
            cellAt = [sub](int row) { return sub->subForumTableview()->cellForRow(IndexPath{0, row}); };
        } else {
            home = new ForumViewController;
            stack = std::make_unique<Stack>(home);
            QVERIFY(homeRows(home, 5));
            home->switchToTab(1);
            QTRY_VERIFY(home->rows().size() >= 2 && home->rowAt(0)->thread);
            rowAt = [home](int row) { return home->rowAt(row); };
            cellAt = [home](int row) { return home->tableView()->cellForRow(IndexPath{row, 0}); };
        }
        const qint32 threadId = rowAt(0)->threadId();
        const qint32 replies = rowAt(0)->thread->thread.tTotalPost;
        const qint32 otherReplies = rowAt(1)->thread->thread.tTotalPost;
        QVERIFY(threadId != 0 && rowAt(1)->threadId() != threadId);

        if (sub)
            sub->didSelectRow(sub->subForumTableview(), IndexPath{0, 0});
        else
            home->didSelectRow(home->tableView(), IndexPath{0, 0});
        stack->navigation->finishTransition();
        auto *thread = qobject_cast<ThreadViewController *>(stack->top());
        QVERIFY(thread);
        QCOMPARE(thread->threadID(), threadId);
        QVERIFY(settled(thread->pager(), 1));
        thread->postCommentInThread();
        stack->navigation->finishTransition();
        auto *composer = qobject_cast<PostCommetViewController *>(stack->top());
        QVERIFY(composer);
        composer->messageView()->setText(QStringLiteral("Same here"));
        QSignalSpy added(thread, &ThreadViewController::replyAdded);
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(added.size(), 1);
        stack->navigation->finishTransition();
        QCOMPARE(stack->top(), thread);
        stack->navigation->popViewController(false);
        stack->navigation->finishTransition();

        QCOMPARE(rowAt(0)->thread->thread.tTotalPost, replies + 1);
        auto *cell = qobject_cast<ThreadCell *>(cellAt(0));
        QVERIFY(cell);
        QCOMPARE(cell->labelTotalReply()->text(), QStringLiteral("Replies: %1").arg(replies + 1));
        QCOMPARE(rowAt(1)->thread->thread.tTotalPost, otherReplies);
    }
};

QUORVIA_TEST_MAIN(TestForumScreens)
#include "tst_forumscreens.moc"
