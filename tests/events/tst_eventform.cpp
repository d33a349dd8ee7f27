// The event form against the fixture site: the texts its times show and send (time zones, the
// hour on both sides of noon and midnight), its checks, the defaults it sends, choices made on the
// chooser (event categories, countries, privacy), DONE sent once, and refusals.

#include "../marketplace/markettesting.h"
#include "events/evenlistviewcontroller.h"
#include "events/eventcreatnewvc.h"
#include "events/eventdates.h"
#include "events/eventsscreens.h"
#include "fixture-site/area_events.h"
#include "marketplace/marketscreens.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "shell/customtextfield.h"
#include "shell/customtextview.h"

#include <QDateTimeEdit>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>

#include <ctime>

using screentesting::Stack;

namespace {

const QString Method = QStringLiteral("accountapi.postEvent");
const QString NameAlert = QStringLiteral("Provide a name for this event.");
const QString LocationAlert = QStringLiteral("Provide a location for this event.");

// Sets TZ and calls tzset so the C runtime rereads the zone and later local-time conversions in
// this process use it; init and cleanupTestCase put it back to UTC, so a zone set by one data row
// does not carry into the next test.
void setTimeZone(const char *zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class TestEventForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    // Pushes the chooser of the given kind, finishes the push so it is on top, and waits until it
    // holds the expected number of rows before selecting one. It then finishes the pop and checks
    // the form is back on top, where the chosen value is now applied.
    static void choose(Stack &stack, EventCreatNewVC *form, int kind, int rows, int row)
    {
        ChooseOptionVC *chooser = form->pushToOptionViewWithType(kind);
        QVERIFY(chooser);
        stack.navigation->finishTransition();
        QVERIFY(markettesting::waitForRows(chooser, rows));
        chooser->didSelectRow(chooser->optionTableView(), IndexPath{0, row});
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), form);
    }

    // Fills the two fields the checks require, so a send is not stopped by a name or location
    // alert; the ampersand in the name is later compared as the sent title.
    static void fill(EventCreatNewVC *form)
    {
        form->tfNameEvent()->setText(QStringLiteral("Picnic & games"));
        form->tfLocation()->setText(QStringLiteral("City park"));
    }

    // Waits up to EventTimeoutMs for at least one request to Method and returns the newest one. On
    // timeout it returns a default Request, so callers that read its params see them empty and
    // fail there.
    fixture::Request sent()
    {
        if (!QTest::qWaitFor([this] { return !m_site->requestsFor(Method).isEmpty(); }, testsupport::EventTimeoutMs))
            return {};
        return m_site->requestsFor(Method).last();
    }

private slots:
    // The site is started with its token before phrases and screens are set up; the event screens
    // and then the marketplace screens are registered, since the countries chooser draws on the
    // latter.
    void initTestCase()
    {
        m_site = markettesting::start(QStringLiteral("event-form-token"));
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
        EventsScreens::registerScreens();
        // The countries come from the marketplace's lists, as in the client.
        MarketScreens::registerScreens();
    }
    // Restores UTC before stopping the site, so the process does not end in a zone left by the
    // last data row.
    void cleanupTestCase()
    {
        setTimeZone("UTC");
        testsupport::stopSite(m_site);
    }
    // Runs before each test function and each data row: the site must be idle, the default locale
    // is US English so displayText without a locale gives English month names, and the zone is
    // UTC.
    void init()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        setTimeZone("UTC");
    }

    // The field shows the 24-hour time and the site gets the same hour, in the machine's zone.
    void dateTexts_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("sent");
        // One UTC moment shown in two zones. At +5:30, 9:37 UTC becomes 15:07, sent as
        // "03/05/2026/15/7": month and day padded to two digits, hour and minute not padded.
        const QDateTime utc(QDate(2026, 3, 5), QTime(9, 37), Qt::UTC);
        QTest::newRow("afternoon, +5:30") << QByteArray("Asia/Kolkata") << utc << "March 5, 2026 at 15:07"
                                          << "03/05/2026/15/7";
        QTest::newRow("morning, UTC") << QByteArray("UTC") << utc << "March 5, 2026 at 9:37"
                                      << "03/05/2026/9/37";
        // At -10, 5:05 UTC on January 1 is 19:05 on December 31 of the year before, so the date in
        // both texts moves back a day and a year.
        QTest::newRow("day before, -10") << QByteArray("Pacific/Honolulu")
                                         << QDateTime(QDate(2026, 1, 1), QTime(5, 5), Qt::UTC)
                                         << "December 31, 2025 at 19:05"
                                         << "12/31/2025/19/5";
        // Built in local time while the row's zone is UTC, so the hour stays 0; both texts show
        // hour 0, not 12 or 24.
        QTest::newRow("five past midnight")
            << QByteArray("UTC") << QDateTime(QDate(2026, 11, 20), QTime(0, 5), Qt::LocalTime)
            << "November 20, 2026 at 0:05"
            << "11/20/2026/0/5";
        // A half hour past noon keeps hour 12 in both texts, showing the display uses a 24-hour
        // clock and does not wrap to 0.
        QTest::newRow("noon") << QByteArray("UTC") << QDateTime(QDate(2026, 7, 4), QTime(12, 30), Qt::LocalTime)
                              << "July 4, 2026 at 12:30"
                              << "07/04/2026/12/30";
    }
    void dateTexts()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, moment);
        QFETCH(QString, display);
        QFETCH(QString, sent);
        setTimeZone(zone.constData());
        // The display text takes the locale explicitly here, while sentText takes none, so only
        // the display depends on language.
        QCOMPARE(EventDates::displayText(moment, QLocale(QLocale::English)), display);
        QCOMPARE(EventDates::sentText(moment), sent);
    }

    void checks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("alert"); // empty: sent
        QTest::newRow("no name") << ""
                                 << "Hall" << NameAlert;
        QTest::newRow("no location") << "Party"
                                     << "" << LocationAlert;
        // With both fields empty, only the name alert is expected, so the name is checked first
        // and one alert is raised.
        QTest::newRow("neither") << ""
                                 << "" << NameAlert;
        // Three blanks count as a name, so the check does not trim whitespace, and the form goes
        // on to send.
        QTest::newRow("a name of blanks passes") << "   "
                                                 << "Hall"
                                                 << "";
    }
    void checks()
    {
        QFETCH(QString, name);
        QFETCH(QString, location);
        QFETCH(QString, alert);
        // The recorder is created before the form so any alert the form raises is captured and
        // counted.
        RecordingAlertPresenter alerts;
        auto *form = new EventCreatNewVC;
        Stack stack(form);
        form->tfNameEvent()->setText(name);
        form->tfLocation()->setText(location);
        form->creatNewEvent();
        if (alert.isEmpty()) {
            QVERIFY(!sent().params.isEmpty());
            return;
        }
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, QString());
        QCOMPARE(alerts.last().message, alert);
        // A short wait gives an already sent request time to reach the site before asserting none
        // arrived.
        QTest::qWait(50);
        QVERIFY(m_site->requestsFor(Method).isEmpty());
    }

    // The form scrolls under the lists' thin bar, and every field (the date arrows too) ends
    // short of it, with room between.
    void theFieldsEndShortOfTheThinScrollBar()
    {
        auto *form = new EventCreatNewVC;
        Stack stack(form);
        QScrollArea *area = form->scrollView();
        QVERIFY(area);
        QScrollBar *bar = area->verticalScrollBar();
        // Retried, since the bar becomes visible only after the form is shown and laid out.
        QTRY_VERIFY(bar->isVisible());
        QVERIFY2(bar->width() <= 8, qPrintable(QString::number(bar->width())));
        // The bar's rectangle is mapped into the scroll area's coordinates, the same space the
        // fields are mapped into below.
        const QRect barRect(bar->mapTo(area, QPoint(0, 0)), bar->size());
        const QList<QWidget *> fields = area->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        // Requiring more than ten direct children stops the loop from passing trivially over an
        // empty list.
        QVERIFY(fields.size() > 10);
        for (QWidget *field : fields) {
            const QRect inArea(field->mapTo(area, QPoint(0, 0)), field->size());
            // right() is inclusive, so a field ending at x 290 passes against a bar starting at
            // 295 (294 < 295), while one ending at 291 fails.
            QVERIFY2(inArea.right() + 4 < barRect.left(),
                     qPrintable(QStringLiteral("%1 ends at %2, the bar starts at %3")
                                    .arg(QString::fromLatin1(field->metaObject()->className()))
                                    .arg(inArea.right())
                                    .arg(barRect.left())));
        }
    }

    // Nothing chosen: category "0", no country, both privacy levels "everyone"; the times shown; the
    // end shows three hours after the start, as sent. The form closes once the site took it. The
    // bar names the form, clear of DONE.
    void defaultsAndTimes()
    {
        auto *form = new EventCreatNewVC;
        Stack stack(form);
        QCOMPARE(form->backButton()->title(), EventCreatNewVC::BarTitle);
        // The back button's right edge must lie left of DONE's x, so the bar title cannot run
        // under DONE.
        QVERIFY(form->backButton()->geometry().right() < form->doneButton()->x());
        QCOMPARE(form->buttonEventPrivacy()->title(), QStringLiteral("Everyone"));
        QCOMPARE(form->buttonSharePrivacy()->title(), QStringLiteral("Everyone"));
        const QDateTime start = form->startTime();
        QCOMPARE(form->tfStartTime()->text(), EventDates::displayText(start));
        // The default end is the start plus 3 * 3600 seconds, e.g. a start at 10:00 shows an end
        // at 13:00.
        QCOMPARE(form->tfEndTime()->text(), EventDates::displayText(start.addSecs(3 * 3600)));
        fill(form);
        form->creatNewEvent();
        const fixture::Request request = sent();
        QCOMPARE(request.param("category"), QStringLiteral("0"));
        QVERIFY(!request.hasParam("country_iso"));
        QCOMPARE(request.param("privacy"), QStringLiteral("0"));
        QCOMPARE(request.param("privacy_comment"), QStringLiteral("0"));
        QCOMPARE(request.param("start_time"), EventDates::sentText(start));
        QCOMPARE(request.param("end_time"), EventDates::sentText(start.addSecs(3 * 3600)));
        QCOMPARE(request.param("title"), QStringLiteral("Picnic & games"));
        // Retried, because the form leaves the stack only after the site has answered.
        QTRY_COMPARE(stack.top(), stack.root);
    }

    // The end follows the start, three hours after it, until the member sets one; what is sent is
    // what the fields show.
    void sentTimesAreTheShownOnes()
    {
        auto *form = new EventCreatNewVC;
        Stack stack(form);
        // Ten days ahead keeps the start in the future; its 15:07 is later sent ending in "/15/7".
        const QDateTime start = QDateTime(QDate::currentDate().addDays(10), QTime(15, 7), Qt::LocalTime);
        form->tfStartTime()->setDateTime(start);
        // Setting only the start moves the end along, here to 18:07 on the same day.
        QCOMPARE(form->tfEndTime()->dateTime(), start.addSecs(3 * 3600));
        QCOMPARE(form->tfEndTime()->text(), EventDates::displayText(start.addSecs(3 * 3600)));
        QCOMPARE(form->endTime(), start.addSecs(3 * 3600));
        // The end was only followed, not set by the member, so it is not marked as chosen.
        QVERIFY(!form->isEndChosen());
        const QDateTime end = QDateTime(QDate::currentDate().addDays(11), QTime(0, 5), Qt::LocalTime);
        // Setting the end directly, here to 0:05 the next day, marks it as chosen.
        form->tfEndTime()->setDateTime(end);
        // A start moved after the member set the end leaves it.
        form->tfStartTime()->setDateTime(start.addSecs(3600));
        QCOMPARE(form->tfEndTime()->dateTime(), end);
        QCOMPARE(form->endTime(), end);
        // Returning the start to 15:07 leaves the chosen end in place, so the sent times are 15:07
        // and 0:05.
        form->tfStartTime()->setDateTime(start);
        fill(form);
        form->creatNewEvent();
        const fixture::Request request = sent();
        QCOMPARE(request.param("start_time"), EventDates::sentText(start));
        QVERIFY(request.param("start_time").endsWith(QStringLiteral("/15/7")));
        QCOMPARE(request.param("end_time"), EventDates::sentText(end));
        QVERIFY(request.param("end_time").endsWith(QStringLiteral("/0/5")));
    }

    // The chooser lists the event categories for the category, the countries for the country and
    // the privacy levels for both privacy buttons; a choice is sent and marked the next time.
    void choices()
    {
        auto *form = new EventCreatNewVC;
        Stack stack(form);
        // Row 2 of six categories shows "Arts & Crafts" and is sent below as category "3"; the
        // privacy rows 3 and 1 are sent as "3" and "1".
        choose(stack, form, ChooseOptionVC::EventCategory, 6, 2);
        QCOMPARE(form->buttonSelectCategory()->title(), QStringLiteral("Arts & Crafts"));
        choose(stack, form, ChooseOptionVC::ListtingPrivacy, 4, 3);
        QCOMPARE(form->buttonEventPrivacy()->title(), QStringLiteral("Only Me"));
        choose(stack, form, ChooseOptionVC::CommentPrivacy, 4, 1);
        // Reopening the listing privacy chooser must mark row 3, the last choice; it is then
        // popped without a selection or animation, leaving the choice unchanged.
        ChooseOptionVC *again = form->pushToOptionViewWithType(ChooseOptionVC::ListtingPrivacy);
        QCOMPARE(again->indexPathSelected(), (IndexPath{0, 3}));
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        ChooseOptionVC *countries = form->pushToOptionViewWithType(ChooseOptionVC::Country);
        stack.navigation->finishTransition();
        // Countries load asynchronously, so this waits for more than three rows before reading row
        // 3's id, which is the ISO code expected as country_iso.
        QVERIFY(QTest::qWaitFor([&] { return countries->rows().size() > 3; }, testsupport::EventTimeoutMs));
        const QString iso = countries->rows().at(3).id.toString();
        countries->didSelectRow(countries->optionTableView(), IndexPath{0, 3});
        stack.navigation->finishTransition();
        QCOMPARE(form->countryID(), iso);

        fill(form);
        form->creatNewEvent();
        const fixture::Request request = sent();
        QCOMPARE(request.param("category"), QStringLiteral("3"));
        QCOMPARE(request.param("privacy"), QStringLiteral("3"));
        QCOMPARE(request.param("privacy_comment"), QStringLiteral("1"));
        QCOMPARE(request.param("country_iso"), iso);
    }

    // DONE takes no second tap while the first is on its way.
    void doneOnce()
    {
        // The scripted answer is held back 500 ms, so the second tap and the direct call below
        // both land while the first send is in flight.
        fixture::Response late = fixture::Response::output(QJsonObject{{"event_id", 5000}});
        late.delayMs = 500;
        m_site->scriptNext(Method, late);
        auto *form = new EventCreatNewVC;
        Stack stack(form);
        fill(form);
        QTest::mouseClick(form->doneButton(), Qt::LeftButton);
        // The form is busy from the first tap until the answer arrives.
        QVERIFY(form->isBusy());
        QTest::mouseClick(form->doneButton(), Qt::LeftButton);
        form->creatNewEvent();
        QTRY_COMPARE(stack.top(), stack.root);
        // Exactly one request reached the site, although DONE was tapped twice and creatNewEvent
        // called once more.
        QCOMPARE(m_site->requestsFor(Method).size(), 1);
    }

    // An event created from the list's add button shows in the tab the list shows, and the member
    // is told briefly.
    void aCreatedEventShowsInTheListThatOpenedTheForm()
    {
        RecordingAlertPresenter alerts;
        auto *list = new EvenListViewController;
        Stack stack(list);
        // The list must have loaded rows before its add button is tapped, so a later first row can
        // only be the new event.
        QTRY_VERIFY_WITH_TIMEOUT(!list->rows().empty(), testsupport::EventTimeoutMs);
        list->barButton()->click();
        stack.navigation->finishTransition();
        auto *form = qobject_cast<EventCreatNewVC *>(stack.top());
        QVERIFY(form);
        fill(form);
        // Replaces the name set by fill, so the new row can be recognised by its title.
        form->tfNameEvent()->setText(QStringLiteral("Listed at once"));
        QTest::mouseClick(form->doneButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(stack.top(), list, testsupport::EventTimeoutMs);
        QVERIFY(Notice::current(list));
        QCOMPARE(Notice::current(list)->text(), EventCreatNewVC::CreatedText);
        // The list may be briefly empty while it reloads, so an empty list yields an empty string
        // and the retry continues instead of reading a missing row.
        QTRY_COMPARE_WITH_TIMEOUT(list->rows().empty() ? QString() : list->rows().front()->title,
                                  QStringLiteral("Listed at once"), testsupport::EventTimeoutMs);
        QCOMPARE(list->bottomButtonStatus(), 0);
        QCOMPARE(alerts.count(), 0);
    }

    // A refusal, or an answer without a result, keeps the form as filled and says so; DONE works
    // again.
    void refusals_data()
    {
        QTest::addColumn<QString>("title");
        // Each title makes the fixture site answer with a refusal or with a null output.
        QTest::newRow("refused") << fixture::events::RefusedTitle;
        QTest::newRow("output null") << fixture::events::NullTitle;
    }
    void refusals()
    {
        QFETCH(QString, title);
        RecordingAlertPresenter alerts;
        auto *form = new EventCreatNewVC;
        Stack stack(form);
        fill(form);
        form->tfNameEvent()->setText(title);
        form->creatNewEvent();
        // Both answers raise one alert with RetryText; the form stays on top, is no longer busy
        // and keeps the name as typed, so DONE can be used again.
        QTRY_COMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().message, EventCreatNewVC::RetryText);
        QCOMPARE(stack.top(), form);
        QVERIFY(!form->isBusy());
        QCOMPARE(form->tfNameEvent()->text(), title);
    }
};

QUORVIA_TEST_MAIN(TestEventForm)
#include "tst_eventform.moc"
