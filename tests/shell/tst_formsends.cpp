// A form being sent is no draft. Every screen of the route catalogue that sends what the member
// typed (a form, a composer, a comment bar, a conversation, the photo viewer's comment) is filled,
// sent while the site holds its answer, and left by Escape: no question, and the screen lives on
// out of sight. When the site takes it, the screen goes and what was sent shows in the rows of the
// list it went to; when the site refuses it or it fails on the way, the kept notice tells the member
// where they are, and why in one wording (the site's words, else the shared failure text, never
// what the HTTP layer says), and its click shows the form again with what they typed; opening the screen again the way
// it was opened brings what they typed back where they type it, and sent from there it reaches the site once. The
// screens come from the catalogue and their sends from the parts they are made of, so a form added later is covered
// here without a new line. Each send taken by the site is also read again where it shows (the list it went to, its
// screen opened again): what the member typed shows as typed.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "formsending.h"
#include "support/testimages.h"
#include "support/testsupport.h"

#include "../marketplace/markettesting.h"
#include "core/routes.h"
#include "core/screenfactory.h"
#include "events/eventitemviewcontroller.h"
#include "feed/commentcell.h"
#include "feed/commentpanel.h"
#include "feed/commentviewcontroller.h"
#include "feed/itemviewcontroller.h"
#include "feed/sharestatusviewcontroller.h"
#include "feed/shareviewcontroller.h"
#include "feed/statusviewcontroller.h"
#include "fixture-site/area_forums.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "forums/forumcomposerviewcontroller.h"
#include "forums/threadviewcontroller.h"
#include "marketplace/createlisttingviewcontroller.h"
#include "marketplace/marketplaceviewcontroller.h"
#include "messages/chatcells.h"
#include "messages/chatviewcontroller.h"
#include "photos/createalbumviewcontroller.h"
#include "photos/photoviewercontroller.h"
#include "platform/pushservice.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/notice.h"
#include "shell/appdelegate.h"
#include "shell/chooseoptionvc.h"
#include "shell/customtextfield.h"
#include "shell/optionformviewcontroller.h"
#include "shell/routeopener.h"
#include "shell/textlabel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHash>
#include <QInputMethodEvent>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(Route)

using namespace apptesting;
using namespace formsending;

namespace {

const QString Typed = QStringLiteral("Lamp with a linen shade");

// Where what was sent from `route` by `method` shows: the list the member opens again to find it
// (the item's comments, the conversation or the inbox, the wall it was posted on, the forum's
// threads, the thread's posts, the album, event and listing lists). None: the screen the member
// returns to, the home feed, which shows what the member posted or shared on their own wall.
Route shownIn(const Route &route, const QString &method, const QString &site)
{
    const QVariantMap &values = route.values;
    if (method == QLatin1StringView("accountapi.comment"))
        return route;
    // A conversation opened on its thread shows it again; one opened with a member alone starts
    // anew, and the thread the message went to leads the inbox.
    if (method == QLatin1StringView("accountapi.sendEmail")) {
        return values.contains(RouteKeys::CurrentMail) || values.value(RouteKeys::NotificationThreadId).toInt() > 0
            ? route
            : Routes::inbox();
    }
    if (method == QLatin1StringView("accountapi.updateStatus")) {
        const QString wall = values.value(RouteKeys::ParentViewString).toString();
        if (wall == WallKinds::FriendProfile) {
            const auto member = values.value(RouteKeys::CurrentUser).value<std::shared_ptr<User>>();
            return Routes::profile(member ? member->uID.value_or(0) : 0);
        }
        if (wall == WallKinds::PageProfile)
            return Routes::page(values.value(RouteKeys::CurrentPageId).toInt());
        if (wall == WallKinds::EventStatus)
            return Routes::item(QStringLiteral("event"), values.value(RouteKeys::CurrentEventID).toInt(), QString());
        return {};
    }
    if (method == QLatin1StringView("accountapi.addAlbum"))
        return Routes::module(QStringLiteral("photo"), site).center;
    if (method == QLatin1StringView("accountapi.addListing"))
        return Routes::module(QStringLiteral("marketplace"), site).center;
    if (method == QLatin1StringView("accountapi.postEvent"))
        return Routes::module(QStringLiteral("event"), site).center;
    if (method == QLatin1StringView("accountapi.addThread"))
        return Routes::subForum(values.value(RouteKeys::ForumID).toInt());
    if (method == QLatin1StringView("accountapi.addPost"))
        return Routes::forumThread(values.value(RouteKeys::ThreadID).toInt());
    return {};
}

// Whether a row of a list on `screen` reads `text`, as the member finds it: the rows in view, then
// each row loaded (the first hundred) scrolled into view in turn, their labels read (a
// conversation's message row paints the text it laid out). Asked again, it looks further down a
// paged list.
bool listShows(ViewController *screen, const QString &text)
{
    const auto reads = [&text](const TableViewCell *cell) {
        if (const auto *message = qobject_cast<const ChatMessageCell *>(cell))
            return message->rowLayout().text.contains(text);
        const QList<QLabel *> labels = cell->findChildren<QLabel *>();
        const QList<TextLabel *> textLabels = cell->findChildren<TextLabel *>();
        return std::any_of(
                   labels.cbegin(), labels.cend(),
                   [&](const QLabel *label) { return label->isVisibleTo(cell) && label->text().contains(text); }) ||
            std::any_of(textLabels.cbegin(), textLabels.cend(), [&](const TextLabel *label) {
                   return label->isVisibleTo(cell) && label->text().contains(text);
               });
    };
    const QList<TableView *> tables = screen->findChildren<TableView *>();
    for (TableView *table : tables) {
        const QList<TableViewCell *> inView = table->visibleCells();
        if (table->isVisible() && std::any_of(inView.cbegin(), inView.cend(), reads))
            return true;
    }
    constexpr int MostRows = 100;
    for (TableView *table : tables) {
        if (!table->isVisible())
            continue;
        // Rows a move brings in (an older page of a conversation) wait for the next look.
        QList<IndexPath> loaded;
        for (int section = 0; section < table->numberOfSections(); ++section) {
            for (int row = 0; row < table->numberOfRows(section) && loaded.size() < MostRows; ++row)
                loaded.append(IndexPath{section, row});
        }
        for (const IndexPath &path : std::as_const(loaded)) {
            table->scrollToRow(path, TableView::ScrollPosition::None, false);
            if (const TableViewCell *cell = table->cellForRow(path); cell && reads(cell))
                return true;
        }
        // Not among them: the member drags the scroll bar to the end, which asks for the next
        // page of a paged list (a reply at the end of a long thread).
        table->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    }
    return false;
}

// Every text `screen` shows: its labels' and the drawn texts of its conversation rows.
QStringList shownTexts(const QWidget *screen)
{
    QStringList texts;
    for (const QLabel *label : screen->findChildren<QLabel *>())
        texts << label->text();
    for (const TextLabel *label : screen->findChildren<TextLabel *>())
        texts << label->text();
    for (const ChatMessageCell *row : screen->findChildren<ChatMessageCell *>())
        texts << row->rowLayout().text;
    return texts;
}

// The comments `screen` lists (a comment screen's, an item screen's panel); none for a screen
// without comments.
std::optional<QStringList> listedComments(ViewController *screen)
{
    CommentList comments;
    if (auto *list = qobject_cast<CommentViewController *>(screen))
        comments = list->newComments();
    else if (auto *panel = screen->findChild<CommentPanel *>(); panel && panel->thread())
        comments = panel->thread()->comments();
    else
        return std::nullopt;
    QStringList texts;
    for (const std::shared_ptr<Comment> &comment : comments)
        texts << comment->cContent.value_or(QString());
    return texts;
}

// The comments `screen` lists, each as the shared comment cell shows it: those below a long
// item's fold too.
QStringList shownComments(ViewController *screen)
{
    QStringList texts;
    for (const QString &comment : listedComments(screen).value_or(QStringList())) {
        CommentCell cell;
        cell.setComment(QString(), comment, QString(), QString());
        texts << cell.commentLabel()->text();
    }
    return texts;
}

// Where what a send of `method` carried shows again once the site took it: the screen to look
// at, opened over `top` (the screen it was sent from was opened by `sentFrom`); null for a method
// that sends nothing the member typed.
using ReadBack = std::function<ViewController *(ViewController *top, const Route &sentFrom, const QString &site)>;
const QHash<QString, ReadBack> &readBacks()
{
    const auto opening = [](std::function<Route(const Route &, const QString &)> where) {
        return [where](ViewController *top, const Route &sentFrom, const QString &site) {
            return RouteOpener::open(top, where(sentFrom, site));
        };
    };
    const ReadBack homeFeed = opening([](const Route &, const QString &) { return Routes::homeFeed(); });
    const ReadBack again = opening([](const Route &sentFrom, const QString &) { return sentFrom; });
    const auto module = [&opening](const char *name) {
        return opening([name](const Route &, const QString &site) {
            return Routes::module(QString::fromLatin1(name), site + QStringLiteral("module/")).center;
        });
    };
    static const QHash<QString, ReadBack> table{
        // A post on a friend's, a page's or an event's wall shows there; on the member's own, in the feed.
        {QStringLiteral("accountapi.updateStatus"), opening([](const Route &sentFrom, const QString &site) {
             const Route wall = shownIn(sentFrom, QStringLiteral("accountapi.updateStatus"), site);
             return wall.isValid() ? wall : Routes::homeFeed();
         })},
        {QStringLiteral("accountapi.addPhoto"), homeFeed},
        {QStringLiteral("accountapi.addMultiPhoto"), homeFeed},
        {QStringLiteral("accountapi.postShare"), homeFeed},
        {QStringLiteral("accountapi.comment"), again},
        // The inbox's row of the conversation shows its latest line.
        {QStringLiteral("accountapi.sendEmail"),
         opening([](const Route &, const QString &) { return Routes::inbox(); })},
        // A reply shows in its thread; a new thread is opened by the client once the site took it.
        {QStringLiteral("accountapi.addPost"), opening([](const Route &sentFrom, const QString &) {
             return Routes::forumThread(sentFrom.request().values.value(RouteKeys::ThreadID).toInt());
         })},
        {QStringLiteral("accountapi.addThread"),
         [](ViewController *top, const Route &, const QString &) -> ViewController * {
             // The caller checks the screen it is given.
             (void)QTest::qWaitFor(
                 [top] {
                     return qobject_cast<ThreadViewController *>(top->navigationController()->topViewController());
                 },
                 testsupport::EventTimeoutMs);
             return top->navigationController()->topViewController();
         }},
        {QStringLiteral("accountapi.addAlbum"), opening([](const Route &, const QString &) {
             return Routes::albums(Routes::PhotoViews::Profile, fixture::demoAccount().id, 0);
         })},
        {QStringLiteral("accountapi.addListing"), module("marketplace")},
        {QStringLiteral("accountapi.postEvent"), module("event")},
    };
    return table;
}

}

class TestFormSends : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = startClientSite();
        QVERIFY(m_site);
    }

    void cleanupTestCase()
    {
        testsupport::stopSite(m_site);
        qInfo("screens sent from: %s", qPrintable(m_sentFrom.join(QStringLiteral(", "))));
        m_readBack.removeDuplicates();
        qInfo("sends read back: %s", qPrintable(m_readBack.join(QStringLiteral(", "))));
        // Every kind of send was reached (a search for forms that found none would pass every row),
        // by the slots that ran (the read-back rows run as a suite of their own).
        if (m_ranLeaving)
            QVERIFY(m_sentFrom.size() >= 8);
        if (m_ranReadBack)
            QVERIFY(m_readBack.size() >= 8);
    }

    void leavingWhileSent_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<bool>("taken");
        // How a refused send comes back: by its notice, or by opening the screen again as before.
        QTest::addColumn<bool>("openedAgain");
        // Not refused by the site but failed on the way (an HTTP status the HTTP layer describes).
        QTest::addColumn<bool>("onTheWay");
        for (const SendingRoute &sending : sendingRoutes()) {
            QTest::addRow("%s, taken", qPrintable(sending.name)) << sending.route << true << false << false;
            QTest::addRow("%s, refused", qPrintable(sending.name)) << sending.route << false << false << false;
            QTest::addRow("%s, refused, opened again", qPrintable(sending.name))
                << sending.route << false << true << false;
            QTest::addRow("%s, failed on the way", qPrintable(sending.name)) << sending.route << false << false << true;
        }
    }

    // Sent while the site holds the answer, then left by Escape: no question; the answer decides.
    void leavingWhileSent()
    {
        m_ranLeaving = true;
        QFETCH(Route, route);
        QFETCH(bool, taken);
        QFETCH(bool, openedAgain);
        QFETCH(bool, onTheWay);
        Row row;
        QVERIFY2(startAt(row, route),
                 "the client did not start, the route opens nothing, or the site never went quiet");
        AppDelegate &delegate = row.client.delegate;
        RecordingAlertPresenter &alerts = row.alerts;
        QPointer<ViewController> screen = row.screen;
        bool sentFromList = false;
        // An event's screen takes nothing typed itself: the member posts on its wall through the
        // composer its button opens, and finds the post on the wall they come back to.
        if (auto *event = qobject_cast<EventItemViewController *>(screen)) {
            QTRY_VERIFY(event->offersPosting());
            event->statusButtonPressed();
            delegate.navigationController()->finishTransition();
            screen = delegate.navigationController()->topViewController();
            QVERIFY(screen != event);
            sentFromList = true;
            QVERIFY(testsupport::quietSite(*m_site));
            settle();
        }
        const std::optional<Send> send = sendOf(screen);
        // Where the member finds what they sent; none: the screen they return to.
        const Route list = send && !sentFromList ? shownIn(route, send->method, m_site->url()) : Route();
        if (auto *chat = qobject_cast<ChatViewController *>(screen); !send && chat && !chat->isMailMode())
            QSKIP("a live chat's message goes over the chat connection, which the test client has not");
        QVERIFY2(send, "the screen sends nothing this test knows how to send");
        // A screen that leads nowhere back (the root of the centre) is not left by a key.
        if (!KeyActions::leavingButton(screen))
            QSKIP("the screen is the root of the centre: no key leaves it");
        if (send->open) {
            send->open();
            settle();
        }
        // Every row's own words: the site keeps what earlier rows sent, so a list showing one of
        // theirs proves nothing of this one.
        const QString words = QStringLiteral("%1 no. %2").arg(Typed).arg(++m_rows);
        const QList<QPointer<QWidget>> typed = typeInto(screen, words);
        QVERIFY2(!typed.isEmpty(), "the screen shows no field to type into");
        if (send->choose) {
            send->choose();
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(Drafts::heldIn(delegate.window()));

        // Whatever becomes of the row, the answer leaves and nothing of it waits for the next row.
        const auto released = std::make_shared<bool>(false);
        const auto release = qScopeGuard([this, released, method = send->method] {
            *released = true;
            m_site->forgetScripts(method);
        });
        if (taken) {
            m_site->holdNextAnswer(send->method, [released] { return *released; });
        } else {
            fixture::Response refusal = onTheWay
                ? fixture::Response::text("Internal Server Error", 500)
                : fixture::Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not now")}});
            refusal.heldUntil = [released] { return *released; };
            m_site->scriptNext(send->method, refusal);
        }
        alerts.clear();
        const qsizetype before = m_site->requestsFor(send->method).size();
        send->press();
        // A form that refuses to send what it holds (no member to write to, no wall or owner
        // named, nobody to share with) says so and sends nothing: no send to leave.
        QTRY_VERIFY(m_site->requestsFor(send->method).size() > before || alerts.count() > 0);
        if (m_site->requestsFor(send->method).size() == before)
            QSKIP(qPrintable(QStringLiteral("the form sends nothing: %1").arg(alerts.last().message)));
        QCOMPARE(m_site->requestsFor(send->method).size(), before + 1);
        QCOMPARE(alerts.count(), 0);
        if (taken)
            m_sentFrom.append(QString::fromLatin1(screen->metaObject()->className()));

        // Left while the site holds the answer: nothing asked, the screen out of sight but alive.
        // (Escape closes what is open on it first: the photo viewer's comment panel.)
        for (int i = 0; i < 3 && screen && screen->isVisible(); ++i) {
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : screen.data();
            QTest::keyClick(focus, Qt::Key_Escape);
            settle();
            delegate.navigationController()->finishTransition();
            settle();
        }
        QCOMPARE(alerts.count(), 0);
        QVERIFY2(screen, "the screen went with its send");
        QVERIFY2(!screen->isVisible(), "Escape did not leave the screen being sent");
        QVERIFY(!Drafts::heldIn(delegate.window()));

        *released = true;
        if (taken) {
            QTRY_VERIFY2(!screen, "a screen sent and left stayed after the site took it");
            QVERIFY(!Notice::current(delegate.window()) || !Notice::current(delegate.window())->isKept());
            QCOMPARE(alerts.count(), 0);
            // What was sent shows in the list it came from: the screen the member is back on, or
            // the list opened again.
            QPointer<ViewController> shown = delegate.navigationController()->topViewController();
            if (list.isValid()) {
                shown = RouteOpener::open(shown, list);
                QVERIFY(shown);
                delegate.navigationController()->finishTransition();
                settle();
                // (The photo viewer shows its comments in its panel, opened as the member does.)
                if (const std::optional<Send> again = sendOf(shown); again && again->open) {
                    again->open();
                    settle();
                }
            }
            QTRY_VERIFY2_WITH_TIMEOUT(
                shown && listShows(shown, words),
                qPrintable(QStringLiteral("%1 shows nothing sent")
                               .arg(shown ? QString::fromLatin1(shown->metaObject()->className()) : QString())),
                testsupport::EventTimeoutMs);
        } else {
            QTRY_VERIFY(Notice::current(delegate.window()) && Notice::current(delegate.window())->isKept());
            // It says why: the site's refusal or the shared failure text, nothing of the HTTP layer.
            const QString told = Notice::current(delegate.window())->text();
            QCOMPARE(told, Drafts::notSentText(onTheWay ? QString() : QStringLiteral("Not now")));
            for (const char *layer : {"500", "http", "status", "server", "Internal"})
                QVERIFY2(!told.contains(QLatin1String(layer), Qt::CaseInsensitive), qPrintable(told));
            QCOMPARE(alerts.count(), 0);
            QVERIFY(screen);
            if (openedAgain) {
                openAgainAndSend(delegate, route, screen, *send, words);
                return;
            }
            QTest::mouseClick(Notice::current(delegate.window()), Qt::LeftButton);
            settle();
            delegate.navigationController()->finishTransition();
            settle();
            QTRY_VERIFY(screen->isVisible());
            // What was typed is there again (a conversation's message shows as its row).
            // (The photo viewer's comment panel, closed by Escape, opens again with it.)
            if (!qobject_cast<ChatViewController *>(screen))
                QTRY_VERIFY(fieldWithTyped(screen, words));
        }
        QVERIFY(testsupport::quietSite(*m_site));
    }

    void failedWhileShownThenLeft_data()
    {
        QTest::addColumn<Route>("route");
        for (const SendingRoute &sending : sendingRoutes()) {
            const std::unique_ptr<QObject> made(ScreenFactory::shared().make(sending.route.request()));
            if (qobject_cast<ChatViewController *>(made.get()))
                QTest::addRow("%s", qPrintable(sending.name)) << sending.route;
        }
    }

    // A conversation's message the site refused while the member was on it shows as not sent, to
    // send again; leaving without sending it again does not throw it away: the member is told, and
    // the conversation opened again has it back where they type, sent from there once.
    void failedWhileShownThenLeft()
    {
        QFETCH(Route, route);
        Row row;
        QVERIFY2(startAt(row, route),
                 "the client did not start, the route opens nothing, or the site never went quiet");
        if (row.isLiveChat())
            QSKIP("a live chat's message goes over the chat connection, which the test client has not");
        AppDelegate &delegate = row.client.delegate;
        QPointer<ViewController> screen = row.screen;
        const std::optional<Send> &send = row.send;
        QVERIFY2(send, "the screen sends nothing this test knows how to send");
        const QString words = QStringLiteral("%1 no. %2").arg(Typed).arg(++m_rows);
        QVERIFY(!typeInto(screen, words).isEmpty());
        m_site->scriptNext(send->method,
                           fixture::Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not now")}}));
        const qsizetype before = m_site->requestsFor(send->method).size();
        send->press();
        QTRY_COMPARE(m_site->requestsFor(send->method).size(), before + 1);
        // Answered while the member is still there: nothing kept yet, nothing told.
        QTRY_VERIFY(!Drafts::isSending(screen));
        settle();
        QVERIFY(screen->isVisible());
        QVERIFY(Drafts::keptForms().isEmpty());

        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : screen.data();
        QTest::keyClick(focus, Qt::Key_Escape);
        settle();
        delegate.navigationController()->finishTransition();
        settle();
        QVERIFY2(screen, "the screen showing what was not sent went, and it with it");
        QVERIFY(!screen->isVisible());
        QTRY_VERIFY(Notice::current(delegate.window()) && Notice::current(delegate.window())->isKept());
        QVERIFY(Notice::current(delegate.window())->text().startsWith(QStringLiteral("Not sent: ")));
        openAgainAndSend(delegate, route, screen, *send, words);
    }

    void readBackAsTyped_data()
    {
        // The read-back rows run beside the rest of the table, as a suite of their own
        // (tests/shell/CMakeLists.txt).
        if (qEnvironmentVariable("QUORVIA_SEND_TABLE_PART") == u"sends")
            QSKIP("read back by the suite of their own");
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("typed");
        // What the site keeps in its own form and the client decodes once: an entity typed is
        // text, a tag typed is text, quotes and a "<" with no tag are text.
        const QList<QPair<const char *, QString>> texts{
            {"marks", QStringLiteral("Tom & Jerry &amp; <b>x</b> a < b \"q\" it's Caf\u00e9 \u2615")},
            {"blanks", QStringLiteral("  two  spaces  ")},
            {"lines", QStringLiteral("first line\nsecond line")},
        };
        // Blanks and lines are read back from the screens that hold a form of their own; the comment
        // lists of items opened by their id (their comments paged under the earlier rows') are
        // read back with the marks.
        const QStringList byItem{QStringLiteral("item "),
                                 QStringLiteral("feed row "),
                                 QStringLiteral("notification "),
                                 QStringLiteral("comments by id"),
                                 QStringLiteral("song from a list"),
                                 QStringLiteral("music album from a list")};
        for (qsizetype i = 0; i < texts.size(); ++i) {
            for (const SendingRoute &sending : sendingRoutes(qint32(i + 1))) {
                const bool opensAnItem = std::any_of(byItem.cbegin(), byItem.cend(), [&sending](const QString &prefix) {
                    return sending.name.startsWith(prefix);
                });
                if (i > 0 && opensAnItem)
                    continue;
                QTest::addRow("%s, %s", qPrintable(sending.name), texts.at(i).first)
                    << sending.route << texts.at(i).second;
            }
        }
    }

    // What the member typed, sent to the site and read again where it shows (the list it went
    // to, the screen it was sent from opened again), shows as typed: every send of the route
    // catalogue's screens.
    void readBackAsTyped()
    {
        m_ranReadBack = true;
        QFETCH(Route, route);
        QFETCH(QString, typed);
        Row row;
        QVERIFY2(startAt(row, route),
                 "the client did not start, the route opens nothing, or the site never went quiet");
        if (row.isLiveChat())
            QSKIP("a live chat's message goes over the chat connection: the chat screen's own test reads it back");
        if (qobject_cast<EventItemViewController *>(row.screen.data()))
            QSKIP("an event's wall is posted to through the status composer, whose rows read it back");
        const std::optional<Send> &send = row.send;
        QVERIFY2(send, "the screen sends nothing this test knows how to send");
        AppDelegate &delegate = row.client.delegate;
        RecordingAlertPresenter &alerts = row.alerts;
        ViewController *screen = row.screen;
        const ReadBack readBack = readBacks().value(send->method);
        QVERIFY2(readBack, qPrintable(QStringLiteral("nothing reads back what %1 sends").arg(send->method)));
        if (send->open) {
            send->open();
            settle();
        }
        const QList<QPointer<QWidget>> fields = typeInto(screen, typed);
        QVERIFY2(!fields.isEmpty(), "the screen shows no field to type into");
        // A text area keeps the lines; a one-line field holds them as one.
        const bool lines = std::any_of(fields.cbegin(), fields.cend(), [](const QPointer<QWidget> &field) {
            return qobject_cast<QPlainTextEdit *>(field.data());
        });
        const QString expected = lines ? typed : QString(typed).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (send->choose) {
            send->choose();
            if (QTest::currentTestFailed())
                return;
        }
        const qsizetype before = m_site->requestsFor(send->method).size();
        alerts.clear();
        send->press();
        QTRY_VERIFY(m_site->requestsFor(send->method).size() > before || alerts.count() > 0);
        if (m_site->requestsFor(send->method).size() == before)
            QSKIP(qPrintable(QStringLiteral("the form sends nothing: %1").arg(alerts.last().message)));
        // A share that names no wall (a forum post's, which has no wall page) lands nowhere.
        const fixture::Request sent = m_site->requestsFor(send->method).constLast();
        QVERIFY(testsupport::quietSite(*m_site));
        if (sent.param(QStringLiteral("post_type")) == u"2" && sent.param(QStringLiteral("friends")) == u"[]")
            QSKIP("the share named no wall: nothing shows its message");
        settle();
        delegate.navigationController()->finishTransition();
        // What the screen told of the outcome, if it told it by an alert, which the member answers.
        const QString told = alerts.count() ? alerts.last().message : QString();
        if (alerts.count()) {
            alerts.tap(0);
            settle();
            delegate.navigationController()->finishTransition();
        }

        // Looked for from the home feed the row started from, once the member left the form if it
        // stayed (a forum post's share tells "Shared" and stays).
        if (delegate.navigationController()->topViewController() == row.screen) {
            delegate.navigationController()->popToRootViewController(false);
            settle();
        }
        ViewController *top = delegate.navigationController()->topViewController();
        QPointer<ViewController> shown = readBack(top, route, m_site->url());
        QVERIFY2(shown, "nothing opened where the text shows");
        delegate.navigationController()->finishTransition();
        settle();
        // (The photo viewer shows its comments in its panel, opened as the member does.)
        if (const std::optional<Send> again = sendOf(shown); again && again->open) {
            again->open();
            settle();
        }
        const auto showsTyped = [&shown, &expected] {
            settle();
            // Those in view first, then the rows further down a long list, as the member scrolls.
            return shown &&
                ((shownTexts(shown) + shownComments(shown)).filter(expected).size() > 0 || listShows(shown, expected));
        };
        const QString firstWords = expected.simplified().section(QLatin1Char(' '), 0, 1);
        QTRY_VERIFY2_WITH_TIMEOUT(
            showsTyped(),
            qPrintable(
                QStringLiteral("\"%1\" is not shown (told: \"%3\"); shown: \"%2\"")
                    .arg(expected,
                         shown ? shownTexts(shown).filter(firstWords).join(QStringLiteral("\" | \"")) : QString(),
                         told)),
            testsupport::EventTimeoutMs);
        m_readBack.append(send->method);
        QVERIFY(testsupport::quietSite(*m_site));
    }

    // The listing form opened from the marketplace list, with large photos, DONE, then Escape
    // while the site holds the answer: no question, and the list shows the listing once the site
    // answers, though the form is out of sight.
    void theListShowsWhatWasSentAfterLeaving()
    {
        SignedInClient client;
        ViewController *home = client.start(*m_site);
        QVERIFY(home);
        RecordingAlertPresenter alerts;
        QPointer<MarketPlaceViewController> list = qobject_cast<MarketPlaceViewController *>(
            RouteOpener::open(home, Routes::module(QStringLiteral("marketplace"), m_site->url()).center));
        QVERIFY(list);
        settle();
        QTRY_VERIFY(!list->rows().isEmpty());
        QVERIFY(testsupport::quietSite(*m_site));
        QTest::mouseClick(list->barButton(), Qt::LeftButton);
        list->navigationController()->finishTransition();
        QPointer<CreateListtingViewController> form =
            qobject_cast<CreateListtingViewController *>(list->navigationController()->topViewController());
        QVERIFY(form);
        QVERIFY(testsupport::quietSite(*m_site));
        const std::optional<Send> send = sendOf(form);
        QVERIFY(send);
        typeInto(form, Typed);
        send->choose();
        screentesting::PickerDouble picker;
        picker.pictures = {testsupport::noise(2400), testsupport::noise(2200), testsupport::noise(2000),
                           testsupport::noise(1800)};
        form->photoButtonPessed();
        alerts.tap(0);
        QTRY_COMPARE(form->photoViews().size(), 4);
        alerts.clear();

        const auto released = std::make_shared<bool>(false);
        const auto release = qScopeGuard([released] { *released = true; });
        m_site->holdNextAnswer(send->method, [released] { return *released; });
        send->press();
        QTRY_COMPARE(m_site->requestsFor(send->method).size(), 1);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.data(), Qt::Key_Escape);
        list->navigationController()->finishTransition();
        settle();
        QCOMPARE(alerts.count(), 0);
        QCOMPARE(list->navigationController()->topViewController(), list.data());
        QVERIFY(form);

        // The answer reaches the list through the form out of sight: it loads its tab again.
        const auto loadedSince = [this](const QDateTime &since) {
            const QList<fixture::Request> loads = m_site->requestsFor(QStringLiteral("accountapi.getListings"));
            return std::any_of(loads.cbegin(), loads.cend(),
                               [&since](const fixture::Request &load) { return load.receivedAt >= since; });
        };
        const QDateTime answered = QDateTime::currentDateTimeUtc();
        *released = true;
        QTRY_VERIFY(loadedSince(answered));
        QTRY_VERIFY(std::any_of(list->rows().cbegin(), list->rows().cend(),
                                [](const auto &row) { return row->title == Typed; }));
        QTRY_VERIFY(!form);
        QCOMPARE(alerts.count(), 0);
        QVERIFY(testsupport::quietSite(*m_site));
    }

private:
    QList<SendingRoute> sendingRoutes(qint32 variant = 0) const
    {
        return formsending::sendingRoutes(m_site->url(), variant);
    }

    // The client of one data row, the alerts it raises, the screen it opened and what that sends.
    struct Row
    {
        SignedInClient client;
        RecordingAlertPresenter alerts;
        QPointer<ViewController> screen;
        std::optional<Send> send;

        // A live chat's message goes over the chat connection, not to the site.
        bool isLiveChat() const
        {
            auto *chat = qobject_cast<ChatViewController *>(screen.data());
            return !send && chat && !chat->isMailMode();
        }
    };

    // Starts the row's client to its home feed and opens `route` over it as the member would, once
    // the site is quiet; false when it did not get there.
    bool startAt(Row &row, const Route &route)
    {
        AppDelegate &delegate = row.client.delegate;
        ViewController *home = row.client.start(*m_site);
        ViewController *screen = home ? RouteOpener::open(home, route) : nullptr;
        if (!screen)
            return false;
        if (SidePanelController *container = shellOf(delegate.rootNavigationController());
            container && route.presentation == Route::Presentation::Right)
            container->showRightPanel(false);
        if (SidePanelController *container = shellOf(delegate.rootNavigationController()))
            container->finishTransition();
        delegate.navigationController()->finishTransition();
        if (!testsupport::quietSite(*m_site))
            return false;
        settle();
        row.screen = screen;
        row.send = sendOf(screen);
        return true;
    }

    // `left` failed after the member left it: opening `route` again shows what they typed where
    // they type it, tells them it is what was not sent, and lets go of the failed screen's notice;
    // sent from there, it reaches the site once.
    void openAgainAndSend(AppDelegate &delegate, const Route &route, const QPointer<ViewController> &left,
                          const Send &firstSend, const QString &words)
    {
        QWidget *window = delegate.window();
        QVERIFY(RouteOpener::open(delegate.navigationController()->topViewController(), route));
        delegate.navigationController()->finishTransition();
        settle();
        // An event's wall is posted to through the composer its button opens, as the first time.
        if (auto *event =
                qobject_cast<EventItemViewController *>(delegate.navigationController()->topViewController())) {
            QTRY_VERIFY(event->offersPosting());
            event->statusButtonPressed();
            delegate.navigationController()->finishTransition();
            settle();
        }
        // The screen shown with the text: a fresh one where the form is a part of the screen (its
        // comment or message bar), the kept form itself where the form is the whole screen.
        QPointer<ViewController> shown;
        const auto textBack = [&shown, window, &words] {
            QWidget *field = fieldWithTyped(window, words);
            for (QWidget *w = field; w && !shown; w = w->parentWidget()) {
                if (sendsTyped(w))
                    shown = qobject_cast<ViewController *>(w);
            }
            return field != nullptr;
        };
        const auto told = [window] {
            const QList<Notice *> notices = Notice::allOver(window);
            return std::any_of(notices.cbegin(), notices.cend(),
                               [](const Notice *notice) { return notice->text() == Drafts::OfferedBackNotice; });
        };
        QTRY_VERIFY2(textBack(), "what was typed is not back where the member types");
        QTRY_VERIFY2(told(), "the member is not told the text is what was not sent");
        const auto keptNotice = [window] {
            const QList<Notice *> notices = Notice::allOver(window);
            return std::any_of(notices.cbegin(), notices.cend(), [](const Notice *notice) { return notice->isKept(); });
        };
        QTRY_VERIFY2(!keptNotice(), "the notice of the failed send stayed");
        if (shown != left)
            QTRY_VERIFY2(!left, "the failed screen stayed beside the one opened again");
        QVERIFY(Drafts::keptForms().isEmpty());

        // Sent again from there: the site has it once.
        QVERIFY(shown);
        const std::optional<Send> send = sendOf(shown);
        QVERIFY(send);
        // (What was chosen came back with it.)
        QCOMPARE(send->method, firstSend.method);
        // Once the screen opened again has what it loads (a conversation by push, its member).
        QVERIFY(testsupport::quietSite(*m_site));
        const qsizetype before = m_site->requestsFor(send->method).size();
        send->press();
        QTRY_COMPARE(m_site->requestsFor(send->method).size(), before + 1);
        QTRY_VERIFY(!shown || !Drafts::isSending(shown));
        settle();
        QCOMPARE(m_site->requestsFor(send->method).size(), before + 1);
        QVERIFY(testsupport::quietSite(*m_site));
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
    QStringList m_sentFrom;
    int m_rows = 0;
    QStringList m_readBack;
    bool m_ranLeaving = false;
    bool m_ranReadBack = false;
};

QUORVIA_TEST_MAIN(TestFormSends)
#include "tst_formsends.moc"
