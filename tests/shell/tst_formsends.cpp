// A form being sent is no draft. Every screen of the route catalogue that sends what the member
// typed (a form, a composer, a comment bar, a conversation) is filled, sent while the site holds
// its answer, and left by Escape: no question, and the screen lives on out of sight. When the site
// takes it, the screen goes; when the site refuses it, the shared notice tells the member where
// they are, and its click shows the form again with what they typed. The screens come from the
// catalogue and their sends from the parts they are made of, so a form added later is covered here
// without a new line. Each send taken by the site is also read again where it shows (the list it
// went to, its screen opened again): what the member typed shows as typed.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "support/testimages.h"
#include "support/testsupport.h"

#include "../marketplace/markettesting.h"
#include "application.h"
#include "core/routes.h"
#include "core/screenfactory.h"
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
#include "platform/pushservice.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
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
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(Route)

using namespace apptesting;

namespace {

const QString Typed = QStringLiteral("Lamp with a linen shade");

// How a screen sends: the site's method, and the press that sends what was typed.
struct Send
{
    QString method;
    std::function<void()> press;
    // Fills what a plain typing cannot (the choices a listing needs); empty when typing is enough.
    std::function<void()> choose;
};

bool isTextInput(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent))
        return false;
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

// The send of `screen`, read from the parts it is made of; nothing when it sends nothing typed.
std::optional<Send> sendOf(ViewController *screen)
{
    if (auto *listing = qobject_cast<CreateListtingViewController *>(screen)) {
        QPointer<CreateListtingViewController> form(listing);
        return Send{QStringLiteral("accountapi.addListing"), [form] { form->doneButtonPressed(); },
                    [form] {
                        form->tfPrice()->selectAll();
                        QTest::keyClicks(form->tfPrice(), QStringLiteral("12"));
                        for (const int kind :
                             {ChooseOptionVC::MarketplaceCategory, ChooseOptionVC::Currency, ChooseOptionVC::Country}) {
                            ChooseOptionVC *chooser = form->pushToOptionViewWithType(kind);
                            QVERIFY(chooser);
                            form->navigationController()->finishTransition();
                            QVERIFY(QTest::qWaitFor([chooser] { return !chooser->rows().isEmpty(); },
                                                    testsupport::EventTimeoutMs));
                            chooser->didSelectRow(chooser->optionTableView(), IndexPath{0, 0});
                            form->navigationController()->finishTransition();
                        }
                    }};
    }
    if (auto *form = qobject_cast<OptionFormViewController *>(screen)) {
        QPointer<OptionFormViewController> guard(form);
        return Send{QStringLiteral("accountapi.postEvent"), [guard] { guard->doneButtonPressed(); }, {}};
    }
    if (auto *composer = qobject_cast<ForumComposerViewController *>(screen)) {
        QPointer<ForumComposerViewController> guard(composer);
        const bool thread = composer->metaObject()->className() == QByteArray("NewThreadViewController");
        return Send{thread ? QStringLiteral("accountapi.addThread") : QStringLiteral("accountapi.addPost"),
                    [guard] { QTest::mouseClick(guard->sendButton(), Qt::LeftButton); },
                    {}};
    }
    if (auto *status = qobject_cast<StatusViewController *>(screen)) {
        QPointer<StatusViewController> guard(status);
        return Send{QStringLiteral("accountapi.updateStatus"), [guard] { guard->doneButtonPressed(); }, {}};
    }
    if (auto *share = qobject_cast<ShareViewController *>(screen)) {
        QPointer<ShareViewController> guard(share);
        return Send{QStringLiteral("accountapi.postShare"), [guard] { guard->doneButtonPressed(); },
                    [guard] {
                        if (ShareStatusViewController *wall = guard->wallPage())
                            QTest::mouseClick(wall->yourWallButton(), Qt::LeftButton);
                    }};
    }
    if (auto *album = qobject_cast<CreateAlbumViewController *>(screen)) {
        QPointer<CreateAlbumViewController> guard(album);
        return Send{QStringLiteral("accountapi.addAlbum"), [guard] { guard->addButtonPressed(); }, {}};
    }
    if (auto *comments = qobject_cast<CommentViewController *>(screen)) {
        QPointer<CommentViewController> guard(comments);
        return Send{QStringLiteral("accountapi.comment"),
                    [guard] { QTest::keyClick(guard->commentTextField(), Qt::Key_Return); },
                    {}};
    }
    if (auto *panel = screen->findChild<CommentPanel *>()) {
        QPointer<CommentPanel> guard(panel);
        return Send{QStringLiteral("accountapi.comment"),
                    [guard] { QTest::keyClick(guard->commentTextField(), Qt::Key_Return); },
                    {}};
    }
    // A live chat's message goes over the chat connection, which the test client has not.
    if (auto *chat = qobject_cast<ChatViewController *>(screen); chat && chat->isMailMode()) {
        QPointer<ChatViewController> guard(chat);
        return Send{QStringLiteral("accountapi.sendEmail"), [guard] { guard->sendButtonPressed(); }, {}};
    }
    return std::nullopt;
}

// A fresh client with the demo member signed in.
struct SignedInClient
{
    const bool stored = (storeSignedInMember(), true);
    PushService service;
    AppDelegate delegate{&service};

    // Launches it to its home feed, once the site is quiet; null when it did not get there.
    ViewController *start(fixture::FixtureSite &site)
    {
        delegate.didFinishLaunching();
        if (!QTest::qWaitForWindowExposed(delegate.window()) || !testsupport::quietSite(site))
            return nullptr;
        return delegate.navigationController()->topViewController();
    }
};

// Whether `screen` is one of the kinds that send what the member typed (those sendOf() knows),
// before it is shown.
bool sendsTyped(const QObject *screen)
{
    return qobject_cast<const OptionFormViewController *>(screen) ||
        qobject_cast<const ForumComposerViewController *>(screen) ||
        qobject_cast<const StatusViewController *>(screen) || qobject_cast<const ShareViewController *>(screen) ||
        qobject_cast<const CreateAlbumViewController *>(screen) ||
        qobject_cast<const CommentViewController *>(screen) || qobject_cast<const ItemViewController *>(screen) ||
        qobject_cast<const ChatViewController *>(screen);
}

// The comments `screen` lists (a comment screen's, or the comment panel's of an item screen), as
// they were typed; nothing when it lists none.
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

// Types a line as a member does: keys for ASCII, the input method's commit for what keys cannot
// type (accents, symbols).
void typeLine(QWidget *field, const QString &line)
{
    qsizetype from = 0;
    while (from < line.size()) {
        const bool ascii = line.at(from).unicode() < 128;
        qsizetype to = from;
        while (to < line.size() && (line.at(to).unicode() < 128) == ascii)
            ++to;
        const QString run = line.mid(from, to - from);
        if (ascii) {
            QTest::keyClicks(field, run);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(run);
            QApplication::sendEvent(field, &commit);
        }
        from = to;
    }
}

// Types `text` into every text field of `screen` the member can type into; the fields typed into.
// A text area takes each line break as Shift+Return (Return alone sends a conversation's message);
// a one-line field takes it as a blank.
QList<QPointer<QWidget>> typeInto(ViewController *screen, const QString &text = Typed)
{
    QList<QPointer<QWidget>> typed;
    for (QWidget *widget : screen->findChildren<QWidget *>()) {
        if (!isTextInput(widget) || !widget->isVisible() || !widget->isEnabled())
            continue;
        widget->setFocus();
        const bool lines = qobject_cast<QPlainTextEdit *>(widget);
        const QStringList parts = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0 && lines)
                QTest::keyClick(widget, Qt::Key_Return, Qt::ShiftModifier);
            else if (i > 0)
                QTest::keyClick(widget, Qt::Key_Space);
            typeLine(widget, parts.at(i));
        }
        if (Drafts::typedInto(widget))
            typed.append(widget);
    }
    return typed;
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
        {QStringLiteral("accountapi.updateStatus"), homeFeed},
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
             QTest::qWaitFor(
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
        Animations::setDurationScale(0);
        m_site = testsupport::startSite();
        QVERIFY(m_site);
        Application::registerScreens();
    }

    void cleanupTestCase()
    {
        testsupport::stopSite(m_site);
        qInfo("screens sent from: %s", qPrintable(m_sentFrom.join(QStringLiteral(", "))));
        m_readBack.removeDuplicates();
        qInfo("sends read back: %s", qPrintable(m_readBack.join(QStringLiteral(", "))));
        // Every kind of send was reached (a search for forms that found none would pass every row).
        QVERIFY(m_sentFrom.size() >= 8);
    }

    void leavingWhileSent_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<bool>("taken");
        // Whether the item the route names is one the site has: the catalogue's own item 42 is
        // none, so a screen that loads it by its id shows no comment bar (the demo item rows send
        // from those screens).
        QTest::addColumn<bool>("itemOnSite");
        for (const SendingRoute &sending : sendingRoutes()) {
            QTest::addRow("%s, taken", qPrintable(sending.name)) << sending.route << true << sending.itemOnSite;
            QTest::addRow("%s, refused", qPrintable(sending.name)) << sending.route << false << sending.itemOnSite;
        }
    }

    // Sent while the site holds the answer, then left by Escape: no question; the answer decides.
    void leavingWhileSent()
    {
        QFETCH(Route, route);
        QFETCH(bool, taken);
        QFETCH(bool, itemOnSite);
        Row row;
        QVERIFY2(startAt(row, route),
                 "the client did not start, the route opens nothing, or the site never went quiet");
        if (!row.send && !itemOnSite)
            QSKIP("its item, the catalogue's 42, is not on the fixture site: the screen shows no comment panel");
        if (row.isLiveChat())
            QSKIP("a live chat's message goes over the chat connection, which the test client has not");
        AppDelegate &delegate = row.client.delegate;
        RecordingAlertPresenter &alerts = row.alerts;
        QPointer<ViewController> &screen = row.screen;
        const std::optional<Send> &send = row.send;
        QVERIFY2(send, "the screen sends nothing this test knows how to send");
        // A screen that leads nowhere back (the root of the centre) is not left by a key.
        if (!KeyActions::leavingButton(screen))
            QSKIP("the screen is the root of the centre: no key leaves it");
        const QList<QPointer<QWidget>> typed = typeInto(screen);
        if (typed.isEmpty() && !itemOnSite)
            QSKIP("its item, the catalogue's 42, is not on the fixture site: the screen shows no comment bar");
        QVERIFY2(!typed.isEmpty(), "the screen shows no field to type into");
        const bool listsComments = listedComments(screen).has_value();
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
            fixture::Response refusal =
                fixture::Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not now")}});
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
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : screen.data();
        QTest::keyClick(focus, Qt::Key_Escape);
        settle();
        delegate.navigationController()->finishTransition();
        settle();
        QCOMPARE(alerts.count(), 0);
        QVERIFY2(screen, "the screen went with its send");
        QVERIFY2(!screen->isVisible(), "Escape did not leave the screen being sent");
        QVERIFY(!Drafts::heldIn(delegate.window()));

        *released = true;
        if (taken) {
            QTRY_VERIFY2(!screen, "a screen sent and left stayed after the site took it");
            QVERIFY(!Notice::current(delegate.window()) || !Notice::current(delegate.window())->isKept());
            QCOMPARE(alerts.count(), 0);
            // A comment shows in the list it came from: the item's comments, opened again.
            if (listsComments) {
                QPointer<ViewController> again =
                    RouteOpener::open(delegate.navigationController()->topViewController(), route);
                QVERIFY(again);
                delegate.navigationController()->finishTransition();
                QTRY_VERIFY_WITH_TIMEOUT(listedComments(again).value_or(QStringList()).contains(Typed),
                                         testsupport::EventTimeoutMs);
            }
        } else {
            QTRY_VERIFY(Notice::current(delegate.window()) && Notice::current(delegate.window())->isKept());
            // It says why: the site's refusal or the shared failure text.
            QVERIFY(Notice::current(delegate.window())->text().startsWith(QStringLiteral("Not sent: ")));
            QCOMPARE(alerts.count(), 0);
            QVERIFY(screen);
            QTest::mouseClick(Notice::current(delegate.window()), Qt::LeftButton);
            settle();
            delegate.navigationController()->finishTransition();
            settle();
            QTRY_VERIFY(screen->isVisible());
            // What was typed is there again (a conversation's message shows as its row).
            if (!qobject_cast<ChatViewController *>(screen)) {
                QVERIFY(std::any_of(typed.cbegin(), typed.cend(), [](const QPointer<QWidget> &field) {
                    return field && textOf(field).contains(Typed);
                }));
            }
        }
        QVERIFY(testsupport::quietSite(*m_site));
    }

    void readBackAsTyped_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("typed");
        // What the site keeps in its own form and the client decodes once: an entity typed is
        // text, a tag typed is text, quotes and a "<" with no tag are text.
        const QList<QPair<const char *, QString>> texts{
            {"marks", QStringLiteral("Tom & Jerry &amp; <b>x</b> a < b \"q\" it's Caf\u00e9 \u2615")},
            {"blanks", QStringLiteral("  two  spaces  ")},
            {"lines", QStringLiteral("first line\nsecond line")},
        };
        for (qsizetype i = 0; i < texts.size(); ++i) {
            for (const SendingRoute &sending : sendingRoutes(qint32(i + 1))) {
                if (sending.itemOnSite)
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
        QFETCH(Route, route);
        QFETCH(QString, typed);
        Row row;
        QVERIFY2(startAt(row, route),
                 "the client did not start, the route opens nothing, or the site never went quiet");
        if (row.isLiveChat())
            QSKIP("a live chat's message goes over the chat connection: the chat screen's own test reads it back");
        const std::optional<Send> &send = row.send;
        QVERIFY2(send, "the screen sends nothing this test knows how to send");
        AppDelegate &delegate = row.client.delegate;
        RecordingAlertPresenter &alerts = row.alerts;
        ViewController *screen = row.screen;
        const ReadBack readBack = readBacks().value(send->method);
        QVERIFY2(readBack, qPrintable(QStringLiteral("nothing reads back what %1 sends").arg(send->method)));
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
        const auto showsTyped = [&shown, &expected] {
            settle();
            return shown && (shownTexts(shown) + shownComments(shown)).filter(expected).size() > 0;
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
        typeInto(form);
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
    // A screen of the route catalogue that sends what the member typed.
    struct SendingRoute
    {
        QString name;
        Route route;
        bool itemOnSite;
    };

    // Each `variant` has a status and a forum post of its own for the comment and share screens:
    // the site takes one share of an item.
    QList<SendingRoute> sendingRoutes(qint32 variant = 0) const
    {
        // The catalogue's status, taking comments and shares as the site's items do: its comment
        // and share screens send (the site files a comment under any item).
        const std::shared_ptr<Feed> status = catalogueroutes::feedItem(QStringLiteral("user_status"), m_site->url());
        status->fItemID = 42 + variant;
        status->fIsCommentEnabled = true;
        status->fIsShareEnabled = true;
        status->fIsLikeEnabled = true;
        status->fIsPostedEnabled = true;
        QHash<QString, Route> open{{QStringLiteral("comments"), Routes::comments(status)},
                                   {QStringLiteral("share"), Routes::share(status)},
                                   {QStringLiteral("share a post"),
                                    Routes::sharePost(fixture::forums::FirstPostOfLongThread + variant,
                                                      QStringLiteral("forum_post"), fixture::forums::LongThread)}};
        // A variant's replies go to a short thread, where each shows on the thread's first page.
        if (variant > 0)
            open.insert(QStringLiteral("reply composer"),
                        Routes::replyComposer(fixture::forums::ShortThread, QString()));
        const QStringList byCatalogueId{QStringLiteral("item "), QStringLiteral("feed row "),
                                        QStringLiteral("notification "), QStringLiteral("comments by id")};
        QList<SendingRoute> sending;
        for (const auto &[name, catalogued] : catalogueroutes::everyRouteAndDemoItem(m_site->url())) {
            const Route route = open.value(name, catalogued);
            // Only the screens that send what was typed: each row starts a whole client.
            const std::unique_ptr<QObject> made(ScreenFactory::shared().make(route.request()));
            if (!sendsTyped(made.get()))
                continue;
            const bool onSite = std::none_of(byCatalogueId.cbegin(), byCatalogueId.cend(),
                                             [&name](const QString &prefix) { return name.startsWith(prefix); });
            sending.append({name, route, onSite});
        }
        return sending;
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

    std::unique_ptr<fixture::FixtureSite> m_site;
    QStringList m_sentFrom;
    QStringList m_readBack;
};

QUORVIA_TEST_MAIN(TestFormSends)
#include "tst_formsends.moc"
