// The share screen against the fixture site: its pages and tabs for an item that may or may not
// be posted again and for a forum post, the two wall shares with their answers, the friend search,
// and handing the item to Facebook (the session's dialogs) and to Twitter (the compose sheet).

#include "core/apiverdict.h"
#include "feed/friendcell.h"
#include "feed/sharestatusviewcontroller.h"
#include "feed/shareviewcontroller.h"
#include "feed/socialshareviewcontroller.h"
#include "feed/twittercomposesheet.h"
#include "feedtests.h"
#include "screentesting.h"
#include "support/facebookstandin.h"
#include "support/failuretable.h"

#include "fixture-site/area_session.h"
#include "platform/facebooksession.h"
#include "platform/httpclient.h"
#include "platform/notificationcenter.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/slicedrelease.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/notice.h"
#include "platform/ui/textmeasure.h"
#include "shell/textlabel.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QUrlQuery>

using screentesting::Stack;

namespace {

// The token screentesting::start signs in with.
const QString Token = QStringLiteral("share-screen-token-b2c4");
// The API method names used with requestsFor and scriptNext below.
const QString PostShare = QStringLiteral("accountapi.postShare");
const QString SearchFriend = QStringLiteral("accountapi.searchFriend");

// Builds a Feed whose fID is 7000 more than its item id. item(4200, …) therefore has fID 11200,
// and ownWall expects "4200" as parent_feed_id: the share sends the item id. The title holds an
// HTML entity that the screens are expected to show decoded. fImage is left unset for an empty
// image. Only link items get a link and link text.
std::shared_ptr<Feed> item(int itemId, const QString &type, bool postable, const QString &image = {})
{
    auto feed = EntityStore::shared().create<Feed>();
    feed->fID = 7000 + itemId;
    feed->fItemID = itemId;
    feed->fType = type;
    feed->fTitle = QStringLiteral("Priya Raman shared a photo &amp; a story");
    feed->fIsPostedEnabled = postable;
    if (!image.isEmpty())
        feed->fImage = image;
    if (type == QLatin1StringView("link")) {
        feed->fLink = QStringLiteral("http://example.org/trails?season=spring&x=1");
        feed->fLinkContent = QStringLiteral("Ten trails for spring \nexample.org \nShort walks.");
    }
    return feed;
}

// Reads one query value in fully encoded form and then percent-decodes it. "Priya%20Raman" becomes
// "Priya Raman", so values can be compared as plain text.
QString feedDialogValue(const QUrl &url, const QString &key)
{
    return QUrl::fromPercentEncoding(QUrlQuery(url).queryItemValue(key, QUrl::FullyEncoded).toLatin1());
}

} // namespace

class TestShareScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

public slots:
    // Stands in for the system browser.
    void openUrl(const QUrl &url) { m_opened << url; }

private:
    // URLs handed to the https handler in place of a browser. init clears it, and the Twitter
    // tests count it.
    QList<QUrl> m_opened;

    // Counts the searches first, so it waits for exactly one more search request. It then waits
    // for the client to go idle so the answer has been applied to the page.
    void searchAndWait(ShareStatusViewController *page, const QString &text)
    {
        const qsizetype before = m_site->requestsFor(SearchFriend).size();
        page->searchTextField()->setText(text);
        QTRY_COMPARE(m_site->requestsFor(SearchFriend).size(), before + 1);
        QTRY_VERIFY(testsupport::clientIdle());
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(Token);
        // Sends https URLs to openUrl, which records them instead of opening a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        testsupport::useFacebookStandIns(m_site->url());
        // Gives the Facebook session the fixture's app id.
        Settings::standard().setString(QStringLiteral("app_id"), fixture::session::FacebookAppId);
    }

    void cleanupTestCase()
    {
        // Undoes the handler registration before the site is stopped.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        testsupport::stopSite(m_site);
    }

    void init()
    {
        // Runs before each row; it also empties m_opened so each test sees only its own opened
        // URLs.
        QVERIFY(testsupport::quietSite(*m_site));
        m_opened.clear();
    }

    // Each row gives the shared object (forum post or feed item), whether the item may be posted
    // again, and what the screen should then offer.
    void pagesAndTabs_data()
    {
        QTest::addColumn<bool>("forumPost");
        QTest::addColumn<bool>("postable");
        QTest::addColumn<bool>("wallPage");
        QTest::addColumn<bool>("doneShown");
        QTest::addColumn<bool>("postOnYourWall");

        QTest::addRow("item to post again") << false << true << true << true << true;
        // A feed item that may not be posted again gets no wall page, no done button and no post
        // button; only the social page is left.
        QTest::addRow("item not to post again") << false << false << false << false << false;
        // A forum post always gets the wall page, but for friends' walls only.
        QTest::addRow("forum post") << true << false << true << true << false;
    }

    void pagesAndTabs()
    {
        QFETCH(bool, forumPost);
        QFETCH(bool, postable);
        QFETCH(bool, wallPage);
        QFETCH(bool, doneShown);
        QFETCH(bool, postOnYourWall);

        auto *screen = new ShareViewController;
        if (forumPost)
            screen->setCurrentPostObj(SharedForumPost{88, QStringLiteral("forum_post"), 12});
        else
            screen->setCurrentFeed(item(4100, QStringLiteral("user_status"), postable));
        Stack stack(screen);

        // With a wall page, the social page sits one scroll-view width to the right. An offset of
        // 0 shows the wall page, and an offset of width shows the social page.
        const int width = screen->shareScrollView()->width();
        QCOMPARE(bool(screen->wallPage()), wallPage);
        QCOMPARE(!screen->doneButton()->isHidden(), doneShown);
        QCOMPARE(screen->socialPage()->x(), wallPage ? width : 0);
        // The social button shares the bottom bar with the post button, or takes the whole bar
        // when there is no wall page.
        QCOMPARE(screen->socialButton()->width(),
                 wallPage ? screen->bottomView()->width() / 2 : screen->bottomView()->width());
        QCOMPARE(bool(screen->postButton()), wallPage);
        QCOMPARE(screen->contentOffset(), 0);
        // The +1 is needed because QRect::bottom() is top + height - 1. The bottom bar ends at the
        // screen's edge, and the scroll view ends where the bar begins.
        QCOMPARE(screen->bottomView()->geometry().bottom() + 1, screen->height());
        QCOMPARE(screen->shareScrollView()->geometry().bottom() + 1, screen->bottomView()->y());
        // The remaining checks need the wall page.
        if (!wallPage)
            return;
        ShareStatusViewController *page = screen->wallPage();
        QCOMPARE(page->isPostOnYourWall(), postOnYourWall);
        // A forum post hides the own-wall target and shows the friend search field from the start.
        QCOMPARE(page->yourWallButton()->isHidden(), forumPost);
        QCOMPARE(page->searchTextField()->isHidden(), !forumPost);
        // What is shared shows between the targets and the comment, as plain text.
        QVERIFY(page->previewView()->isVisibleTo(page));
        // A forum post uses a fixed heading. A feed item shows its title with the &amp; entity
        // decoded.
        QCOMPARE(page->previewHeading()->text(),
                 forumPost ? ShareViewController::ForumPostHeading
                           : QStringLiteral("Priya Raman shared a photo & a story"));
        QVERIFY(page->previewView()->geometry().bottom() < page->commentView()->y());
        QVERIFY(page->previewView()->y() > page->yourWallButton()->geometry().bottom());

        // Each button scrolls the content to its page: social to width, post back to 0.
        screen->socialButtonPressed();
        QTRY_COMPARE(screen->contentOffset(), width);
        screen->postButtonPressed();
        QTRY_COMPARE(screen->contentOffset(), 0);
    }

    // The preview's text takes every line its box holds: a text that fits them shows whole, a
    // longer one ends the last line in an ellipsis.
    void thePreviewTextFillsItsLines()
    {
        auto *screen = new ShareViewController;
        screen->setCurrentFeed(item(4100, QStringLiteral("user_status"), true));
        Stack stack(screen);
        ShareStatusViewController *page = screen->wallPage();
        QVERIFY(page);
        page->setPreview(SharePreview{QStringLiteral("Priya Raman"), QStringLiteral("x"), QString()});
        TextLabel *text = page->previewText();
        // Integer division gives the number of whole lines the box holds; a height of 60 with a
        // line spacing of 17 gives 3.
        const int lines = text->height() / QFontMetrics(text->font()).lineSpacing();
        QVERIFY(lines >= 2);
        // The longest run of words that the box holds whole.
        QString fits;
        // Adds "word0", "word1", … one at a time until elidedLines changes the text, meaning it no
        // longer fits. fits keeps the last run that did fit.
        for (int word = 0;; ++word) {
            const QString longer =
                fits + (fits.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("word%1").arg(word);
            if (TextMeasure::elidedLines(longer, text->font(), text->width(), lines) != longer)
                break;
            fits = longer;
        }
        page->setPreview(SharePreview{QStringLiteral("Priya Raman"), fits, QString()});
        // simplified folds the line breaks the label inserts, so the wrapped text compares equal
        // to the words.
        QCOMPARE(text->shownText().simplified(), fits);
        const QString longer = fits + QStringLiteral(" and more words besides");
        page->setPreview(SharePreview{QStringLiteral("Priya Raman"), longer, QString()});
        // The longer text ends in U+2026, the horizontal ellipsis, and still fits the box's
        // height.
        QVERIFY(text->shownText().endsWith(QChar(0x2026)));
        QVERIFY(text->textSize().height() <= text->height());

        // A heading longer than a line takes a second one rather than ending in an ellipsis, and
        // the text moves down under it.
        const QString heading = QStringLiteral("Aiko Tanabe shared 3 photos in the album Weekend at the lake");
        page->setPreview(SharePreview{heading, QStringLiteral("Light on the water"), QString()});
        TextLabel *shownHeading = page->previewHeading();
        QCOMPARE(shownHeading->shownText().simplified(), heading);
        // The heading is taller than one line, so it wrapped instead of being cut.
        QVERIFY(shownHeading->height() > QFontMetrics(shownHeading->font()).lineSpacing());
        QVERIFY(text->y() > shownHeading->geometry().bottom());
        QCOMPARE(text->shownText(), QStringLiteral("Light on the water"));
    }

    void ownWall()
    {
        // Catches the alerts the screens show so their titles and messages can be checked.
        RecordingAlertPresenter alerts;
        auto feed = item(4200, QStringLiteral("photo"), true);
        // A QPointer goes null when the screen is destroyed after it leaves the stack, where a raw
        // pointer would be left dangling.
        QPointer<ShareViewController> screen = new ShareViewController;
        screen->setCurrentFeed(feed);
        Stack stack(screen);
        ShareStatusViewController *page = screen->wallPage();

        // No comment: said so, nothing sent.
        screen->doneButtonPressed();
        // Pressing done with an empty comment raises exactly one alert.
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, QStringLiteral("No Comment"));
        QCOMPARE(alerts.last().message, QStringLiteral("Please comment before finishing"));
        // Gives any request time to reach the site before the check that none was sent.
        QTest::qWait(50);
        QVERIFY(m_site->requestsFor(PostShare).isEmpty());

        // A blank is a comment. The site takes the first share ("output": null) and the screen goes.
        page->commentTextField()->setText(QStringLiteral(" "));
        // Clicks the real button, so the path through the widget is covered, not just the slot.
        QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
        QTRY_VERIFY(!stack.shows(screen));
        // The member is told briefly over the screen below, and nothing waits for a click.
        QVERIFY(Notice::current(stack.top()));
        QCOMPARE(Notice::current(stack.top())->text(), ShareViewController::SharedText);
        const fixture::Request share = m_site->requestsFor(PostShare).constFirst();
        // An own-wall share has no multipart parts and, checked below, no friends field.
        QCOMPARE(share.parts.size(), 0);
        QCOMPARE(share.param(QStringLiteral("post_type")), QStringLiteral("1"));
        QCOMPARE(share.param(QStringLiteral("post_content")), QStringLiteral(" "));
        // 4200 is the item id; the feed's own fID, 11200, is not sent.
        QCOMPARE(share.param(QStringLiteral("parent_feed_id")), QStringLiteral("4200"));
        QCOMPARE(share.param(QStringLiteral("parent_module_id")), QStringLiteral("photo"));
        QVERIFY(!share.hasParam(QStringLiteral("friends")));
        // A successful share adds no alert; only the notice is shown.
        QCOMPARE(alerts.count(), 1);

        // The same item again: the site refuses, the screen says so and stays.
        auto *again = new ShareViewController;
        again->setCurrentFeed(feed);
        // A second screen on a new stack for the same feed object.
        Stack second(again);
        again->wallPage()->commentTextField()->setText(QStringLiteral("Once more"));
        again->doneButtonPressed();
        // The fixture refuses the second share of item 4200.
        QTRY_COMPARE(alerts.count(), 2);
        QCOMPARE(alerts.last().title, QStringLiteral("Error"));
        // In the site's own words.
        QCOMPARE(alerts.last().message, QStringLiteral("You have already added this recently."));
        // After a refusal the screen stays on top.
        QCOMPARE(second.top(), again);

        // A failed request says so and keeps everything for another try.
        // While it is on its way, DONE takes no second click.
        fixture::Response down = fixture::Response::text("down", 500);
        // The 200 ms delay keeps the request in flight while further clicks are tried.
        down.delayMs = 200;
        m_site->scriptNext(PostShare, down);
        again->doneButtonPressed();
        // Done is disabled as soon as the request leaves.
        QVERIFY(!again->doneButton()->isEnabled());
        QTest::mouseClick(again->doneButton(), Qt::LeftButton);
        again->doneButtonPressed();
        QTRY_VERIFY(again->doneButton()->isEnabled());
        // Three requests in all: the accepted share, the refused one and this failing one. The
        // clicks made while it was in flight add none.
        QTRY_COMPARE(m_site->requestsFor(PostShare).size(), 3);
        QTRY_COMPARE(alerts.count(), 3);
        // A failed request shows the general failure notice, not a message from the site.
        QCOMPARE(alerts.last().message, Api::FailureNotice);
        QTRY_COMPARE(again->wallPage()->commentTextField()->text(), QStringLiteral("Once more"));
        QTest::qWait(100); // nothing more goes out
        QCOMPARE(m_site->requestsFor(PostShare).size(), 3);
        QCOMPARE(alerts.count(), 3);
        QCOMPARE(again->wallPage()->commentTextField()->text(), QStringLiteral("Once more"));
        QCOMPARE(second.top(), again);
    }

    // A forum post shares to friends' walls only, so at least one friend must be chosen.
    void friendsWalls()
    {
        RecordingAlertPresenter alerts;
        auto *screen = new ShareViewController;
        screen->setCurrentPostObj(SharedForumPost{88, QStringLiteral("forum_post"), 12});
        // With auto pop set, the success below is still reported by alert with this screen on top.
        screen->setAutoPopView(true);
        Stack stack(screen);
        ShareStatusViewController *page = screen->wallPage();
        page->commentTextField()->setText(QStringLiteral("Worth reading"));

        // No friend chosen: nothing is sent, the member is asked to choose, the text stays.
        screen->doneButtonPressed();
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, ShareViewController::NoFriendTitle);
        QCOMPARE(alerts.last().message, ShareViewController::NoFriendText);
        QTest::qWait(100); // wait-ok: the alert came at once; nothing may be sent after it
        QVERIFY(m_site->requestsFor(PostShare).isEmpty());
        QCOMPARE(page->commentTextField()->text(), QStringLiteral("Worth reading"));

        // Quick typing makes one search, a second after the last key.
        QTest::keyClicks(page->searchTextField(), QStringLiteral("an"));
        // No search right after typing; the QTRY below waits for the delayed one.
        QVERIFY(m_site->requestsFor(SearchFriend).isEmpty());
        QTRY_COMPARE(m_site->requestsFor(SearchFriend).size(), 1);
        QCOMPARE(m_site->requestsFor(SearchFriend).constFirst().param(QStringLiteral("search_for")),
                 QStringLiteral("an"));
        // The member's friends whose names hold it: Marco, Chloé and Beatriz.
        QTRY_COMPARE(page->searchedFriends().size(), 3);
        QVERIFY(!page->friendTableView()->isHidden());

        // Rows 0 and 2 chosen, row 1 also unchosen and chosen again.
        for (int row : {0, 1, 2, 1, 1})
            page->didSelectRow(page->friendTableView(), IndexPath{0, row});
        // Tapping row 1 three times turns it on, off and on again, so all three rows end up
        // chosen.
        QCOMPARE(page->selectedFriendDict().keys(),
                 (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
        // The feed hears of the share at once, as it does of an own-wall share or a post.
        QObject feed;
        int uploads = 0;
        // Registers an observer for "StatusUploaded"; feed, a local object, is the observer.
        NotificationCenter::defaultCenter().addObserver(&feed, QStringLiteral("StatusUploaded"),
                                                        [&uploads](const NamedNotification &) { ++uploads; });
        screen->doneButtonPressed();
        QTRY_COMPARE(uploads, 1);
        // The forum screen shows the success.
        QTRY_COMPARE(alerts.count(), 2);
        QCOMPARE(alerts.last().title, QStringLiteral("Success"));
        QCOMPARE(alerts.last().message, QStringLiteral("Shared"));
        // After a friends' wall share, the screen stays on top and shows the outcome by alert.
        QCOMPARE(stack.top(), screen);
        QCOMPARE(m_site->requestsFor(PostShare).size(), 1);
        const fixture::Request share = m_site->requestsFor(PostShare).constLast();
        // The friends' wall share is multipart, unlike the own-wall share.
        QVERIFY(!share.parts.isEmpty());
        QCOMPARE(share.param(QStringLiteral("post_type")), QStringLiteral("2"));
        QCOMPARE(share.param(QStringLiteral("parent_feed_id")), QStringLiteral("88"));
        QCOMPARE(share.param(QStringLiteral("parent_module_id")), QStringLiteral("forum_post"));
        QStringList ids;
        for (const QJsonValue &id : QJsonDocument::fromJson(share.param(QStringLiteral("friends")).toUtf8()).array())
            ids << id.toString();
        ids.sort();
        QStringList expected;
        for (int row : {0, 1, 2})
            expected << QString::number(page->searchedFriends().at(row)->uID.value_or(0));
        expected.sort();
        QCOMPARE(ids, expected);

        // A new result forgets the choices; a result with nobody leaves no row on screen.
        searchAndWait(page, QStringLiteral("Marco"));
        // A search for "Marco" yields one friend, and the earlier choices are cleared.
        QTRY_COMPARE(page->searchedFriends().size(), 1);
        QVERIFY(page->selectedFriendDict().isEmpty());
        QCOMPARE(page->friendTableView()->numberOfRows(0), 1);
        searchAndWait(page, QStringLiteral("nobody here"));
        QTRY_VERIFY(page->searchedFriends().isEmpty());
        // An empty result leaves no rows, and the table is hidden.
        QCOMPARE(page->friendTableView()->numberOfRows(0), 0);
        QVERIFY(page->friendTableView()->isHidden());
    }

    // A share refused inside a 200 or failed keeps the screen and its text and tells the member:
    // an own-wall refusal in the site's words (the "already added" alert when it gave none),
    // anything else with the shared notice.
    void sharesRefusedOrFailed_data()
    {
        QTest::addColumn<bool>("ownWall");
        QTest::addColumn<testsupport::Failure>("failure");
        // One row for each pair of share target and write failure.
        for (bool ownWall : {true, false}) {
            for (testsupport::Failure failure : testsupport::writeFailures())
                QTest::addRow("%s, %s", ownWall ? "own wall" : "friends' walls",
                              qPrintable(testsupport::failureName(failure)))
                    << ownWall << failure;
        }
    }
    void sharesRefusedOrFailed()
    {
        QFETCH(bool, ownWall);
        QFETCH(testsupport::Failure, failure);
        RecordingAlertPresenter alerts;
        auto *screen = new ShareViewController;
        // A forum post goes to friends' walls only.
        if (ownWall)
            screen->setCurrentFeed(item(4400, QStringLiteral("user_status"), true));
        else
            screen->setCurrentPostObj(SharedForumPost{88, QStringLiteral("forum_post"), 12});
        Stack stack(screen);
        ShareStatusViewController *page = screen->wallPage();
        page->commentTextField()->setText(QStringLiteral("Have a look"));
        if (!ownWall) {
            // A friends' wall share needs a chosen friend. The first search result is chosen,
            // which also moves the page off the own wall.
            searchAndWait(page, QStringLiteral("an"));
            QTRY_VERIFY(!page->searchedFriends().isEmpty());
            page->didSelectRow(page->friendTableView(), IndexPath{0, 0});
            QVERIFY(!page->isPostOnYourWall());
        }
        // Sets up the site to answer the next PostShare with this row's failure.
        testsupport::FailureScene scene(*m_site, PostShare, failure);
        screen->doneButtonPressed();
        QTRY_COMPARE(alerts.count(), 1);
        // A server error or an empty body counts as a failed request. Any other failure is the
        // site refusing the share in an answer.
        const bool refused = failure != testsupport::Failure::ServerError && failure != testsupport::Failure::EmptyBody;
        // What the own-wall alert must say for each refusal. LikeRefused carries no text of its
        // own, so the screen's already-added text is expected.
        const QMap<testsupport::Failure, QString> siteWords{
            {testsupport::Failure::FailureShape, QStringLiteral("Not allowed.")},
            {testsupport::Failure::ErrorInOutput, QStringLiteral("Item not found.")},
            {testsupport::Failure::LikeRefused, ShareViewController::AlreadyAddedText}};
        // Only own-wall refusals are shown in the site's words. A friends' wall share with
        // ErrorInOutput, for example, still shows Api::FailureNotice.
        QCOMPARE(alerts.last().message, ownWall && refused ? siteWords.value(failure) : Api::FailureNotice);
        QCOMPARE(stack.top(), screen);
        QCOMPARE(page->commentTextField()->text(), QStringLiteral("Have a look"));
        // Done is enabled again, and no second request was made.
        QVERIFY(screen->doneButton()->isEnabled());
        QCOMPARE(m_site->requestsFor(PostShare).size(), 1);
    }

    // The demo's share paths as the member meets them: the own wall and a friend's wall are
    // "Shared"; a wall the site does not take (a stranger, or a member it does not know, offered by
    // a search answer older than the friendship's end) is refused, and the member is told so.
    void shareTargetsAsTheSiteTakesThem_data()
    {
        QTest::addColumn<QString>("search"); // empty: the own wall
        QTest::addColumn<int>("offered"); // > 0: the search answer names this member instead
        QTest::addColumn<bool>("shared");
        // Empty search with offered 0: the own wall, which the fixture accepts.
        QTest::addRow("own wall") << QString() << 0 << true;
        QTest::addRow("a friend's wall") << "Marco" << 0 << true;
        // The search answer is scripted to offer member 4 as "Priya Someone". The share to that
        // wall is refused.
        QTest::addRow("a stranger's wall") << "Priya" << 4 << false;
        // Member 999 is offered, and the share is refused the same way.
        QTest::addRow("an unknown member's wall") << "Nobody" << 999 << false;
    }
    void shareTargetsAsTheSiteTakesThem()
    {
        QFETCH(QString, search);
        QFETCH(int, offered);
        QFETCH(bool, shared);
        RecordingAlertPresenter alerts;
        auto *screen = new ShareViewController;
        // An empty search column means an own-wall share of a feed item. Otherwise a forum post is
        // shared to one friend's wall.
        const bool ownWall = search.isEmpty();
        if (ownWall)
            screen->setCurrentFeed(item(4500, QStringLiteral("user_status"), true));
        else
            screen->setCurrentPostObj(SharedForumPost{88, QStringLiteral("forum_post"), 12});
        // The forum screen shows the outcome.
        screen->setAutoPopView(!ownWall);
        Stack stack(screen);
        ShareStatusViewController *page = screen->wallPage();
        page->commentTextField()->setText(QStringLiteral("Have a look"));
        if (!ownWall) {
            // Only when offered is set is the search answer scripted; otherwise the fixture's own
            // search result is used.
            if (offered > 0)
                m_site->scriptNext(SearchFriend,
                                   fixture::Response::output(QJsonArray{QJsonObject{
                                       {QStringLiteral("user_id"), offered},
                                       {QStringLiteral("full_name"), QString(search + QStringLiteral(" Someone"))}}}));
            searchAndWait(page, search);
            // Each search must yield exactly one friend, the one chosen next.
            QTRY_COMPARE(page->searchedFriends().size(), 1);
            page->didSelectRow(page->friendTableView(), IndexPath{0, 0});
        }
        screen->doneButtonPressed();
        QTRY_COMPARE(m_site->requestsFor(PostShare).size(), 1);
        // A successful own-wall share leaves the screen and shows a notice over the screen below.
        if (ownWall && shared) {
            QTRY_VERIFY(!stack.shows(screen));
            QVERIFY(Notice::current(stack.top()));
            QCOMPARE(Notice::current(stack.top())->text(), ShareViewController::SharedText);
            return;
        }
        QTRY_COMPARE(alerts.count(), 1);
        // Every other outcome is an alert: "Shared" on success, the failure notice when refused.
        QCOMPARE(alerts.last().message, shared ? QStringLiteral("Shared") : Api::FailureNotice);
        if (!shared) {
            QCOMPARE(stack.top(), screen);
            QCOMPARE(page->commentTextField()->text(), QStringLiteral("Have a look"));
        }
    }

    // Friends found are named as plain text: entities decoded, tags flattened, never drawn.
    void friendNamesShowAsPlainText()
    {
        auto *screen = new ShareViewController;
        screen->setCurrentFeed(item(4301, QStringLiteral("user_status"), true));
        Stack stack(screen);
        ShareStatusViewController *page = screen->wallPage();
        // Switches the page to friends' walls, which brings the search into use.
        page->yourFriendWallBtnPressed();
        m_site->scriptNext(SearchFriend,
                           fixture::Response::output(QJsonArray{
                               QJsonObject{{QStringLiteral("user_id"), 2},
                                           {QStringLiteral("full_name"), QStringLiteral("Tom &amp; Jerry")}},
                               QJsonObject{{QStringLiteral("user_id"), 3},
                                           {QStringLiteral("full_name"), QStringLiteral("<b>Ana</b> Ruiz")}}}));
        // Searches directly, without waiting for the typing delay.
        page->searchWithString(QStringLiteral("t"));
        QTRY_COMPARE(page->searchedFriends().size(), 2);
        QStringList names;
        for (int row = 0; row < 2; ++row) {
            auto *cell = qobject_cast<FriendCell *>(page->friendTableView()->cellForRow(IndexPath{0, row}));
            QVERIFY(cell);
            // Plain text format, so "<b>" is not drawn as markup.
            QCOMPARE(cell->friendNameLabel()->textFormat(), Qt::PlainText);
            names << cell->friendNameLabel()->text();
        }
        // The entity is decoded, and the tags are dropped from the name.
        QCOMPARE(names, (QStringList{QStringLiteral("Tom & Jerry"), QStringLiteral("Ana Ruiz")}));
    }

    // A member with thousands of friends matching what they typed: the names are decoded as rows
    // show them, not all in the turn the answer lands, and the next search lets go of the friends
    // it replaced a slice per turn.
    void aLongFriendSearchIsNamedAsItIsShown()
    {
        // 500 more than SlicedRelease::SlicedFrom, so the answer is well past that size.
        const int found = int(SlicedRelease::SlicedFrom) + 500;
        QJsonArray friends;
        for (int i = 0; i < found; ++i)
            friends.append(QJsonObject{{QStringLiteral("user_id"), 10000 + i},
                                       {QStringLiteral("full_name"), QStringLiteral("Sam &amp; Kim %1").arg(i)}});
        auto *screen = new ShareViewController;
        screen->setCurrentFeed(item(4303, QStringLiteral("user_status"), true));
        Stack stack(screen);
        ShareStatusViewController *page = screen->wallPage();
        page->yourFriendWallBtnPressed();
        m_site->scriptNext(SearchFriend, fixture::Response::output(friends));
        page->searchWithString(QStringLiteral("s"));
        QTRY_COMPARE(page->searchedFriends().size(), found);
        TableView *table = page->friendTableView();
        // Waits until the table has built its first cell before reading it.
        QTRY_VERIFY(table->cellForRow(IndexPath{0, 0}));
        auto *first = qobject_cast<FriendCell *>(table->cellForRow(IndexPath{0, 0}));
        QVERIFY(first);
        QCOMPARE(first->friendNameLabel()->text(), QStringLiteral("Sam & Kim 0"));
        // Fewer names were decoded than found, so decoding follows the rows shown, not the whole
        // answer.
        QVERIFY2(page->namesShown() < found,
                 qPrintable(QStringLiteral("%1 names decoded for a table showing a few").arg(page->namesShown())));

        // Waits until nothing is left waiting for release, so the count taken below comes only
        // from the replaced list.
        QVERIFY(testsupport::waitForSteps([] { return SlicedRelease::waiting() == 0; },
                                          [] { return qint64(SlicedRelease::waiting()); }));
        std::optional<qsizetype> waitingOnReplacing;
        // Fires on the first range change once the one-friend result is in place, and records how
        // many items were still waiting at that moment.
        connect(table->verticalScrollBar(), &QScrollBar::rangeChanged, table, [&] {
            if (!waitingOnReplacing && page->searchedFriends().size() == 1)
                waitingOnReplacing = SlicedRelease::waiting();
        });
        m_site->scriptNext(SearchFriend,
                           fixture::Response::output(QJsonArray{QJsonObject{
                               {QStringLiteral("user_id"), 2}, {QStringLiteral("full_name"), QStringLiteral("Ana")}}}));
        page->searchWithString(QStringLiteral("an"));
        QTRY_VERIFY(waitingOnReplacing.has_value());
        // At least the whole long list was still waiting, so its release was spread over later
        // turns.
        QVERIFY2(*waitingOnReplacing >= found, "the friends of the long answer were let go of at once");
        // After the replacement, only the one new name is decoded.
        QTRY_COMPARE(page->namesShown(), 1);
    }

    // A message typed for the share is a draft: a key asks before it leaves.
    void keysAskBeforeLeavingTheMessage()
    {
        RecordingAlertPresenter alerts;
        auto *screen = new ShareViewController;
        screen->setCurrentFeed(item(4302, QStringLiteral("user_status"), true));
        Stack stack(screen);
        // Typing makes a draft, so leaving now needs confirmation.
        QTest::keyClicks(screen->wallPage()->commentTextField(), QStringLiteral("Have a look"));
        QTest::keyClick(stack.navigation.get(), Qt::Key_Escape);
        // Escape raises the discard alert, and the screen stays.
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, KeyActions::DiscardTitle);
        QVERIFY(stack.shows(screen));
        // Taps the alert's second button, after which the screen leaves.
        alerts.tap(1);
        QTRY_VERIFY(!stack.shows(screen));
    }

    void lateSearchAnswerIsDropped()
    {
        auto *screen = new ShareViewController;
        screen->setCurrentFeed(item(4300, QStringLiteral("user_status"), true));
        Stack stack(screen);
        ShareStatusViewController *page = screen->wallPage();
        page->yourFriendWallBtnPressed();
        QVERIFY(!page->isPostOnYourWall());

        fixture::Response slow = fixture::Response::output(QJsonArray{QJsonObject{
            {QStringLiteral("user_id"), 2}, {QStringLiteral("full_name"), QStringLiteral("Marco Bellandi")}}});
        // The first answer is held 400 ms so it lands after the second search's answer.
        slow.delayMs = 400;
        m_site->scriptNext(SearchFriend, slow);
        page->searchWithString(QStringLiteral("mar"));
        // Waits for the slow search to reach the site before starting the second.
        QTRY_COMPARE(m_site->requestsFor(SearchFriend).size(), 1);
        page->searchWithString(QStringLiteral("chlo"));
        QTRY_COMPARE(page->searchedFriends().size(), 1);
        QTRY_COMPARE(page->searchedFriends().constFirst()->uFullName.value_or(QString()),
                     QStringLiteral("Chlo\u00e9 Marchand"));
        // Waits 600 ms, longer than the delay, so the slow answer has arrived by the checks below.
        QTest::qWait(600);
        // The late "mar" answer did not replace the "chlo" result.
        QCOMPARE(page->searchedFriends().size(), 1);
        QCOMPARE(page->searchedFriends().constFirst()->uFullName.value_or(QString()),
                 QStringLiteral("Chlo\u00e9 Marchand"));
    }

    void facebookParameters_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QVariantMap>("params");

        const QString title = QStringLiteral("Priya Raman shared a photo & a story");
        // The image field lists URLs split by ';'. Facebook gets the first as link, and the title
        // decoded as name.
        QTest::addRow("photo") << QStringLiteral("photo") << QStringLiteral("http://p/1.jpg;http://p/2.jpg")
                               << QVariantMap{{QStringLiteral("name"), title},
                                              {QStringLiteral("link"), QStringLiteral("http://p/1.jpg")}};
        // A link item sends its text as description and its link as link.
        QTest::addRow("link") << QStringLiteral("link") << QString()
                              << QVariantMap{{QStringLiteral("name"), title},
                                             {QStringLiteral("description"),
                                              QStringLiteral("Ten trails for spring \nexample.org \nShort walks.")},
                                             {QStringLiteral("link"),
                                              QStringLiteral("http://example.org/trails?season=spring&x=1")}};
        // A status sends only the name.
        QTest::addRow("status") << QStringLiteral("user_status") << QString()
                                << QVariantMap{{QStringLiteral("name"), title}};
    }

    void facebookParameters()
    {
        QFETCH(QString, type);
        QFETCH(QString, image);
        QFETCH(QVariantMap, params);
        SocialShareViewController page;
        page.setCurrentFeed(item(4400, type, true, image));
        // The view is loaded first, before facebookParameters is read.
        page.loadViewIfNeeded();
        QCOMPARE(page.facebookParameters(), params);
    }

    void facebook()
    {
        FacebookSession &session = FacebookSession::activeSession();
        // Stands in for the Facebook dialogs. The feed dialog is recorded but not loaded.
        auto dialogs = std::make_shared<testsupport::RedirectFollower>();
        dialogs->loadFeedDialog = false;
        session.setDialogPresenter(dialogs);
        // Starts with no session and no stored token, so the first tap must log in.
        session.closeAndClearTokenInformation();

        auto *screen = new ShareViewController;
        screen->setCurrentFeed(
            item(4500, QStringLiteral("photo"), false, QStringLiteral("http://p/a.jpg;http://p/b.jpg")));
        Stack stack(screen);
        SocialShareViewController *social = screen->socialPage();

        // The member declines the login: no dialog, and no token is kept.
        dialogs->closeLogin = true;
        // Row 0 of the social table starts the Facebook share.
        social->didSelectRow(social->socialNetWorkTableView(), IndexPath{0, 0});
        QTRY_COMPARE(dialogs->logins().size(), 1);
        // Waits until the session is neither open nor still opening.
        QTRY_VERIFY(!session.isOpen() && session.state() != FacebookSession::State::Opening);
        QVERIFY(dialogs->feedDialogs().isEmpty());
        // A declined login keeps no token in the SecretStore.
        QVERIFY(!SecretStore::shared().value(FacebookSession::TokenSecretKey).has_value());

        // Signing in leads straight to the feed dialog.
        dialogs->closeLogin = false;
        social->didSelectRow(social->socialNetWorkTableView(), IndexPath{0, 0});
        QTRY_COMPARE(dialogs->feedDialogs().size(), 1);
        QCOMPARE(dialogs->logins().size(), 2);
        // The login asks for this scope.
        QCOMPARE(QUrlQuery(dialogs->logins().constLast()).queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
                 QStringLiteral("user_checkins,email,user_about_me,user_birthday"));
        const QUrl dialog = dialogs->feedDialogs().constFirst();
        QCOMPARE(feedDialogValue(dialog, QStringLiteral("name")),
                 QStringLiteral("Priya Raman shared a photo & a story"));
        // The dialog's link is the first of the photo's two images.
        QCOMPARE(feedDialogValue(dialog, QStringLiteral("link")), QStringLiteral("http://p/a.jpg"));

        // With the session open, the dialog comes at once.
        social->didSelectRow(social->socialNetWorkTableView(), IndexPath{0, 0});
        // Checked without waiting: with the session open, the dialog comes in the same call and no
        // new login is made.
        QCOMPARE(dialogs->feedDialogs().size(), 2);
        QCOMPARE(dialogs->logins().size(), 2);
        // Clears the session and presenter so later tests start without them.
        session.closeAndClearTokenInformation();
        session.setDialogPresenter(nullptr);
    }

    void twitter_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("url");

        // The first image of the list is used, with its space encoded as %20.
        QTest::addRow("photo") << QStringLiteral("photo") << QStringLiteral("http://p/1.jpg?s=a b;http://p/2.jpg")
                               << QStringLiteral("http://p/1.jpg?s=a%20b");
        QTest::addRow("link") << QStringLiteral("link") << QString()
                              << QStringLiteral("http://example.org/trails?season=spring&x=1");
        // A status item has no URL to send.
        QTest::addRow("status") << QStringLiteral("user_status") << QString() << QString();
    }

    void twitter()
    {
        QFETCH(QString, type);
        QFETCH(QString, image);
        QFETCH(QString, url);

        auto *screen = new ShareViewController;
        screen->setCurrentFeed(item(4600, type, true, image));
        Stack stack(screen);
        SocialShareViewController *social = screen->socialPage();
        // Row 1 of the social table opens the Twitter compose sheet.
        social->didSelectRow(social->socialNetWorkTableView(), IndexPath{0, 1});
        // Goes null when the sheet is destroyed, which the checks below rely on.
        QPointer<TwitterComposeSheet> sheet = social->twitterSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->text(), QStringLiteral("Priya Raman shared a photo & a story"));
        QCOMPARE(sheet->url().toString(QUrl::FullyEncoded), url);

        // Posting opens the intent with the text and the link each encoded whole.
        sheet->textView()->setPlainText(QStringLiteral("50% off & more #deals"));
        sheet->post();
        // Posting closes and destroys the sheet.
        QTRY_VERIFY(!sheet);
        QCOMPARE(m_opened.size(), 1);
        const QByteArray opened = m_opened.constFirst().toEncoded();
        // The text is encoded whole: % becomes %25, a space %20, & %26 and # %23.
        QByteArray expected = "https://twitter.com/intent/tweet?text=50%25%20off%20%26%20more%20%23deals";
        if (!url.isEmpty())
            expected += "&url=" + QUrl::toPercentEncoding(url);
        QCOMPARE(opened, expected);

        // Cancelling opens nothing.
        social->shareOnTwitter();
        // Sharing again opens a new sheet. Cancelling it opens no URL.
        QVERIFY(social->twitterSheet());
        social->twitterSheet()->cancel();
        QTRY_VERIFY(!social->twitterSheet());
        QCOMPARE(m_opened.size(), 1);
    }

    void twitterNotOffered()
    {
        RecordingAlertPresenter alerts;
        // An empty intent URL makes Twitter unavailable for this screen.
        Settings::standard().setString(TwitterComposeSheet::IntentUrlKey, QString());
        auto *screen = new ShareViewController;
        screen->setCurrentFeed(item(4700, QStringLiteral("user_status"), true));
        Stack stack(screen);
        screen->socialPage()->shareOnTwitter();
        // The key is removed right after the share attempt so later tests get the default back.
        Settings::standard().removeObject(TwitterComposeSheet::IntentUrlKey);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, QStringLiteral("Twitter account not existed"));
        QCOMPARE(alerts.last().message, QStringLiteral("Add Twitter Account To Your Device"));
        QVERIFY(!screen->socialPage()->twitterSheet());
        // No sheet and no URL: only the alert.
        QVERIFY(m_opened.isEmpty());
    }
};

// Runs this test class with a GUI application, since it shows screens.
QUORVIA_TEST_MAIN(TestShareScreen)
#include "tst_sharescreen.moc"
