// The listing form against the fixture site: the order of its alerts, price reading, choices made
// on the chooser, the photo limit, what DONE sends, and what success, refusal and a second tap do.

#include "markettesting.h"

#include "marketplace/createlisttingviewcontroller.h"
#include "marketplace/marketplaceviewcontroller.h"
#include "marketplace/marketscreens.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "shell/customtextfield.h"
#include "shell/customtextview.h"
#include "shell/qvactivityindicatorviewcontroller.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QThreadPool>

using screentesting::PickerDouble;
using screentesting::Stack;

namespace {

// Drives the listing form inside a navigation Stack against a fixture site that is started once
// with Token. It checks the alert DONE raises first, how a typed price is sent, what chooser taps
// store, the photo limit and thumbnails, the exact request parameters, and how busy, success and
// refusal change the form. Each test builds a fresh form on its own Stack, and choose and fill
// push choosers and come back to the form. init waits for the site to go quiet and resets the
// default locale to US English, because the price rows change it. Token is expected back as the
// "token" parameter of the sent listing.
const QString Token = QStringLiteral("listing-form-token-3c");
// DONE calls this site method; counting requests for it tells whether DONE sent anything at all.
const QString Method = QStringLiteral("accountapi.addListing");

// These texts are compared exactly with the message DONE shows, one per required entry, in the
// order alertOrder_data expects them.
const QString NameAlert = QStringLiteral("Provide a name for this listing.");
const QString CategoryAlert = QStringLiteral("Provide a category for this listing.");
const QString CurrencyAlert = QStringLiteral("Provide a currency for this listing.");
const QString PriceAlert = QStringLiteral("Provide a price for this listing.");
const QString LocationAlert = QStringLiteral("Provide a location for this listing.");

} // namespace

// Every slot creates its own form and Stack, but m_site lives across all of them, so requests and
// scripted answers from one test must not leak into the next.
class TestListingForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    // Opens the chooser of `kind` from the form, waits for its rows and taps `row`.
    static void choose(Stack &stack, CreateListtingViewController *form, int kind, int rows, int row)
    {
        // The chooser is pushed but not yet shown, and it can be null (a busy form refuses to open
        // one), hence the check before any use.
        ChooseOptionVC *chooser = form->pushToOptionViewWithType(kind);
        QVERIFY(chooser);
        // The push has to finish before the rows are awaited; the rows arrive later, so
        // waitForRows waits for the expected count, e.g. 8 categories or 58 countries.
        stack.navigation->finishTransition();
        QVERIFY(markettesting::waitForRows(chooser, rows));
        // Selecting a row pops the chooser, and the second finishTransition completes that pop so
        // the form is on top again.
        chooser->didSelectRow(chooser->optionTableView(), IndexPath{0, row});
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), form);
    }

    // Everything required filled in: category Books (3), currency Euros, price, country Poland.
    static void fill(Stack &stack, CreateListtingViewController *form, const QString &price = QStringLiteral("12.5"))
    {
        form->tfNameListting()->setText(QStringLiteral("Road bike"));
        // As sendsTheChoicesAndCloses confirms, row 2 of the 8 categories is Books (id 3), row 1
        // of the 6 currencies is Euros (EUR) and row 40 of the 58 countries is Poland (PL).
        choose(stack, form, ChooseOptionVC::MarketplaceCategory, 8, 2);
        choose(stack, form, ChooseOptionVC::Currency, 6, 1);
        // The price defaults to "12.5", which goes out as "12.500000"; the price test passes its
        // typed text here instead.
        form->tfPrice()->setText(price);
        choose(stack, form, ChooseOptionVC::Country, 58, 40);
    }

private slots:
    void initTestCase()
    {
        // The site must be running and the screens registered before any form is created in the
        // slots below.
        m_site = markettesting::start(Token);
        MarketScreens::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init()
    {
        // No test starts until the site is quiet, so a request still in flight from the previous
        // test cannot be counted as this one's.
        QVERIFY(testsupport::quietSite(*m_site));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Each row fills one more entry; DONE shows the first check that still fails.
    void alertOrder_data()
    {
        // The levels add up: e.g. 3 sets the name, category and currency and leaves price and
        // country empty, so DONE must show the price alert.
        QTest::addColumn<int>("filled"); // 0 nothing, 1 name, 2 + category, 3 + currency, 4 + price
        QTest::addColumn<QString>("alert");
        QTest::newRow("empty form") << 0 << NameAlert;
        QTest::newRow("name only") << 1 << CategoryAlert;
        QTest::newRow("name, category") << 2 << CurrencyAlert;
        QTest::newRow("name, category, currency") << 3 << PriceAlert;
        QTest::newRow("all but the country") << 4 << LocationAlert;
    }
    void alertOrder()
    {
        QFETCH(int, filled);
        QFETCH(QString, alert);
        // alerts records each alert the form raises while this test runs; count and last are read
        // from it below.
        RecordingAlertPresenter alerts;
        auto *form = new CreateListtingViewController;
        // Stack puts the form in a navigation controller, which the choosers need to be pushed
        // onto.
        Stack stack(form);
        if (filled >= 1)
            form->tfNameListting()->setText(QStringLiteral("Lamp"));
        if (filled >= 2)
            choose(stack, form, ChooseOptionVC::MarketplaceCategory, 8, 0);
        if (filled >= 3)
            choose(stack, form, ChooseOptionVC::Currency, 6, 0);
        if (filled >= 4)
            form->tfPrice()->setText(QStringLiteral("5"));
        // This clicks the real button rather than calling doneButtonPressed, so the button's
        // wiring is covered too.
        QTest::mouseClick(form->doneButton(), Qt::LeftButton);
        QCOMPARE(alerts.count(), 1);
        // Exactly one alert with no title and a single OK button; with the form incomplete, no
        // second check may stack another alert.
        QCOMPARE(alerts.last().title, QString());
        QCOMPARE(alerts.last().message, alert);
        QCOMPARE(alerts.last().buttonTitles(), QStringList{"OK"});
        // The 50 ms wait gives a request that was sent by mistake time to reach the site before
        // the count of zero is taken.
        QTest::qWait(50);
        QCOMPARE(m_site->requestsFor(Method).size(), 0);
    }

    // The keyboard through a chooser: Space on the category row opens it with its list taking the
    // keys at once, Down and Return choose, and the keyboard is back on the category row.
    void theKeyboardGoesThroughAChooser()
    {
        auto *form = new CreateListtingViewController;
        Stack stack(form);
        // Key events only reach widgets in an active window, so the window must be active before
        // the Space press.
        QVERIFY(QTest::qWaitForWindowActive(stack.navigation.get()));
        // The focus is set with TabFocusReason, as if the member had tabbed onto the category row.
        form->buttonCategory()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->buttonCategory(), Qt::Key_Space);
        stack.navigation->finishTransition();
        QPointer<ChooseOptionVC> chooser = qobject_cast<ChooseOptionVC *>(stack.top());
        QVERIFY(chooser);
        QVERIFY(markettesting::waitForRows(chooser, 8));
        // The chooser's list takes focus without any click; QTRY waits until it has it.
        QTRY_COMPARE(QApplication::focusWidget(), chooser->optionTableView());
        // After two Down presses and Return, the category title must equal row 1's name.
        const QString second = chooser->rows().at(1).name;
        QTest::keyClick(chooser->optionTableView(), Qt::Key_Down);
        QTest::keyClick(chooser->optionTableView(), Qt::Key_Down);
        QTest::keyClick(chooser->optionTableView(), Qt::Key_Return);
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), form);
        QCOMPARE(form->buttonCategory()->title(), second);
        // After the pop, focus must come back to the category row, not stay lost with the chooser.
        QTRY_COMPARE(QApplication::focusWidget(), form->buttonCategory());
    }

    // A currency whose record has no id cannot be sent.
    void currencyWithoutId()
    {
        RecordingAlertPresenter alerts;
        auto *form = new CreateListtingViewController;
        Stack stack(form);
        fill(stack, form);
        // Row 5 of the 6 currencies has no id; choosing it replaces fill's Euros, and the button
        // still shows the name.
        choose(stack, form, ChooseOptionVC::Currency, 6, 5);
        QCOMPARE(form->buttonCurrency()->title(), QStringLiteral("South African Rand"));
        // Despite the shown name, DONE refuses with the currency alert because there is no id to
        // send.
        form->doneButtonPressed();
        QCOMPARE(alerts.last().message, CurrencyAlert);
    }

    void price_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        // Each row holds either the price parameter expected in the request or an alert text,
        // which is an alert when it ends with a period.
        QTest::addColumn<QString>("sent"); // or the alert
        QTest::newRow("decimal point") << "en_US"
                                       << "12.5"
                                       << "12.500000";
        QTest::newRow("the locale's comma") << "de_DE"
                                            << "12,5"
                                            << "12.500000";
        // 1234567.89 keeps its cents through the double and is sent with six decimals.
        QTest::newRow("double precision") << "en_US"
                                          << "1234567.89"
                                          << "1234567.890000";
        // A desktop member types a decimal comma whatever the locale.
        QTest::newRow("a decimal comma where the comma groups") << "en_US"
                                                                << "12,5"
                                                                << "12.500000";
        // Under en_US "1,500" reads as grouped thousands (1500) and "12,5" as a decimal comma
        // (12.5), while "1,2,5" fits neither reading and is refused.
        QTest::newRow("thousands grouped") << "en_US"
                                           << "1,500"
                                           << "1500.000000";
        QTest::newRow("a misplaced separator") << "en_US"
                                               << "1,2,5" << PriceAlert;
        QTest::newRow("text") << "en_US"
                              << "abc" << PriceAlert;
    }
    void price()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // Changing the default locale changes which separator the form takes as its decimal mark;
        // init puts it back for the next test.
        QLocale::setDefault(QLocale(locale));
        RecordingAlertPresenter alerts;
        auto *form = new CreateListtingViewController;
        Stack stack(form);
        fill(stack, form, typed);
        form->doneButtonPressed();
        // Alert rows stop here after checking the single alert, because no request may follow it.
        if (sent.endsWith(u'.')) {
            QCOMPARE(alerts.count(), 1);
            QCOMPARE(alerts.last().message, sent);
            return;
        }
        // The request is sent asynchronously, so QTRY waits for it before its price parameter is
        // read.
        QTRY_COMPARE(m_site->requestsFor(Method).size(), 1);
        QCOMPARE(m_site->requestsFor(Method).first().param(QStringLiteral("price")), sent);
    }

    // What DONE sends from the form: the choices' ids, privacy 0/0 unless chosen, no photo parts;
    // success closes the form.
    void sendsTheChoicesAndCloses()
    {
        RecordingAlertPresenter alerts;
        auto *form = new CreateListtingViewController;
        Stack stack(form);
        // The QPointer turns null when the form is deleted, which is how the form's closing is
        // detected.
        QPointer<CreateListtingViewController> alive(form);
        // Both privacy buttons start at Everyone, which is sent as "0" unless changed.
        QCOMPARE(form->buttonListtingPrivacy()->title(), QStringLiteral("Everyone"));
        QCOMPARE(form->buttonCommentPrivacy()->title(), QStringLiteral("Everyone"));
        fill(stack, form);
        form->tfShortDesc()->setText(QStringLiteral("Light"));
        form->tvDesc()->setText(QStringLiteral("Serviced & ready"));
        form->tfCity()->setText(QStringLiteral("Kraków"));
        form->tfZipCode()->setText(QStringLiteral("30-001"));
        QCOMPARE(form->buttonCategory()->title(), QStringLiteral("Books"));
        QCOMPARE(form->buttonCurrency()->title(), QStringLiteral("Euros"));
        QCOMPARE(form->buttonCountry()->title(), QStringLiteral("Poland"));
        form->doneButtonPressed();
        // Busy state and the indicator are set at once, before any answer arrives.
        QVERIFY(form->isBusy());
        QVERIFY(form->activityIndicator()->isVisible());
        // Success closes the form and deletes it; no alert may appear along the way.
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(alerts.count(), 0);
        const fixture::Request request = m_site->requestsFor(Method).value(0);
        // The form sends the choices' ids, not their titles: Books as category 3, Euros as EUR,
        // Poland as PL, and the price with six decimals.
        const QMap<QString, QString> expected{{"method", Method},
                                              {"title", "Road bike"},
                                              {"mini_description", "Light"},
                                              {"currency_id", "EUR"},
                                              {"price", "12.500000"},
                                              {"country_iso", "PL"},
                                              {"city", "Kraków"},
                                              {"postal_code", "30-001"},
                                              {"privacy", "0"},
                                              {"privacy_comment", "0"},
                                              {"description", "Serviced & ready"},
                                              {"category_id", "3"},
                                              {"token", Token}};
        QCOMPARE(request.params, expected);
        // 13 parts, one for each of the 13 parameters above; a photo would add an "image[]" part,
        // as the photos test shows with 14.
        QCOMPARE(request.parts.size(), 13);
    }

    // A listing added from the list's add button shows in the tab the list shows (All Listings),
    // and the member is told briefly.
    void anAddedListingShowsInTheListThatOpenedTheForm()
    {
        RecordingAlertPresenter alerts;
        auto *list = new MarketPlaceViewController;
        Stack stack(list);
        // The list must first show its page of 10 rows, with the bottom button status at 0.
        QTRY_COMPARE_WITH_TIMEOUT(list->rows().size(), 10, testsupport::EventTimeoutMs);
        QCOMPARE(list->bottomButtonStatus(), 0);
        // The list's bar button opens the form on top of the list.
        list->barButton()->click();
        stack.navigation->finishTransition();
        auto *form = qobject_cast<CreateListtingViewController *>(stack.top());
        QVERIFY(form);
        QPointer<CreateListtingViewController> alive(form);
        fill(stack, form);
        // The name is renamed after fill, so the new listing can be told apart in the list.
        form->tfNameListting()->setText(QStringLiteral("Listed at once"));
        // Requests are cleared so that the last getListings request is the reload after adding,
        // and it must ask for page "1".
        m_site->clearRequests();
        form->doneButtonPressed();
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), testsupport::EventTimeoutMs);
        // Success is reported with a brief Notice on the list, not an alert.
        QVERIFY(Notice::current(list));
        QCOMPARE(Notice::current(list)->text(), CreateListtingViewController::AddedText);
        // Row 0 can be missing while the list reloads, so an empty title stands in until the new
        // listing heads the list.
        QTRY_COMPARE_WITH_TIMEOUT(list->rows().value(0) ? list->rows().value(0)->listing.lTitle : QString(),
                                  QStringLiteral("Listed at once"), testsupport::EventTimeoutMs);
        QCOMPARE(list->bottomButtonStatus(), 0);
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.getListings")).constLast().param("page"),
                 QStringLiteral("1"));
        QCOMPARE(alerts.count(), 0);
    }

    // Privacy choices are stored as ids and remembered per chooser; row 3 of the 4 listing privacy
    // rows is Only Me with id 3, and row 2 of the comment rows gives id 2.
    void privacyChoiceIsKeptAndRemembered()
    {
        auto *form = new CreateListtingViewController;
        Stack stack(form);
        QCOMPARE(form->rememberedRow(ChooseOptionVC::ListtingPrivacy), (IndexPath{0, 0}));
        choose(stack, form, ChooseOptionVC::ListtingPrivacy, 4, 3);
        choose(stack, form, ChooseOptionVC::CommentPrivacy, 4, 2);
        QCOMPARE(form->listtingPrivacyID(), 3);
        QCOMPARE(form->commentPrivacyID(), 2);
        QCOMPARE(form->buttonListtingPrivacy()->title(), QStringLiteral("Only Me"));
        QCOMPARE(form->buttonCommentPrivacy()->title(), markettesting::FriendsOfFriends);

        // Reopening the chooser marks the remembered row 3 as selected before its rows have even
        // loaded; once they load, that row carries the checkmark.
        ChooseOptionVC *again = form->pushToOptionViewWithType(ChooseOptionVC::ListtingPrivacy);
        stack.navigation->finishTransition();
        QCOMPARE(again->indexPathSelected(), (IndexPath{0, 3}));
        QVERIFY(markettesting::waitForRows(again, 4));
        QTRY_VERIFY(again->optionTableView()->cellForRow(IndexPath{0, 3}));
        QCOMPARE(again->optionTableView()->cellForRow(IndexPath{0, 3})->accessory(),
                 TableViewCell::Accessory::Checkmark);
        // Back leaves the choice as it was.
        again->backButtonPressed();
        // Back pops without selecting, so the stored id stays 3.
        stack.navigation->finishTransition();
        QCOMPARE(form->listtingPrivacyID(), 3);

        // fill leaves privacy alone, so the request carries the ids 3 and 2 chosen above.
        fill(stack, form);
        form->doneButtonPressed();
        QTRY_COMPARE(m_site->requestsFor(Method).size(), 1);
        const fixture::Request request = m_site->requestsFor(Method).first();
        QCOMPARE(request.param(QStringLiteral("privacy")), QStringLiteral("3"));
        QCOMPARE(request.param(QStringLiteral("privacy_comment")), QStringLiteral("2"));
    }

    // A chooser reports to the form that opened it only.
    void choiceReachesOnlyItsForm()
    {
        auto *first = new CreateListtingViewController;
        Stack stack(first);
        auto *second = new CreateListtingViewController;
        // A second form of the same kind is pushed over the first; a choice sent to every form
        // would show up in the first one.
        stack.navigation->pushViewController(second, false);
        stack.navigation->finishTransition();
        choose(stack, second, ChooseOptionVC::Country, 58, 3);
        // Row 3 of the 58 countries is Belgium's code BE.
        QCOMPARE(second->countryID(), QStringLiteral("BE"));
        // The first form still has no country, and its button keeps the "Location" placeholder.
        QCOMPARE(first->countryID(), std::nullopt);
        QCOMPARE(first->buttonCountry()->title(), QStringLiteral("Location"));
    }

    void photos()
    {
        RecordingAlertPresenter alerts;
        // picker's pictures are what the next pick returns; it also keeps each pick's max count
        // and source, and whether a camera exists.
        PickerDouble picker;
        auto *form = new CreateListtingViewController;
        Stack stack(form);

        // The library replaces the photos: three, then two, leaves two.
        picker.pictures = screentesting::pictures(3);
        // The photo button shows an action sheet: library at 0, camera at 1 and cancel at 2;
        // alerts.tap presses the button at that index.
        form->photoButtonPessed();
        QCOMPARE(alerts.last().kind, AlertRequest::Kind::ActionSheet);
        QCOMPARE(alerts.last().buttonTitles(), (QStringList{"Choose from Library", "Take Photo", "Cancel"}));
        alerts.tap(0);
        // The library is asked for at most 4 pictures.
        QCOMPARE(picker.maxCounts.last(), 4);
        QCOMPARE(form->arrayImages().size(), 3);
        // A second library pick replaces the first, so 3 then 2 leaves 2, not 5.
        picker.pictures = screentesting::pictures(2);
        form->photoButtonPessed();
        alerts.tap(0);
        QCOMPARE(form->arrayImages().size(), 2);
        QCOMPARE(form->photoViews().size(), 2);
        // Boxes are 80 wide with a gap of 10, so the second starts at x = 1 × (80 + 10) = 90.
        QCOMPARE(form->photoViews().at(1)->geometry(), QRect(90, 0, 80, 80));

        // A cancelled library changes nothing; so does the sheet's cancel.
        picker.pictures.clear();
        // An empty picture list is a cancelled pick; tap(2) is the sheet's own Cancel, and neither
        // changes the count.
        form->photoButtonPessed();
        alerts.tap(0);
        form->photoButtonPessed();
        alerts.tap(2);
        QCOMPARE(form->arrayImages().size(), 2);

        // The camera adds its shot to the others, up to four.
        picker.pictures = {screentesting::picture(qRgb(200, 10, 10))};
        // Each camera shot adds one: 2 + 1 + 1 = 4.
        for (int shot = 0; shot < 2; ++shot) {
            form->photoButtonPessed();
            alerts.tap(1);
        }
        QCOMPARE(picker.sources.last(), ImagePicker::Source::Camera);
        QCOMPARE(form->arrayImages().size(), 4);
        QCOMPARE(form->arrayImages().last().pixel(0, 0), qRgb(200, 10, 10));
        // A third shot at 4 photos raises the too-many alert, so the count grows by 2, the sheet
        // plus the message, and nothing is added.
        const int alertsBefore = alerts.count();
        form->photoButtonPessed();
        alerts.tap(1);
        QCOMPARE(alerts.count(), alertsBefore + 2);
        QCOMPARE(alerts.last().message, CreateListtingViewController::TooManyPhotosMessage);
        QCOMPARE(form->arrayImages().size(), 4);

        // No camera: the platform's alert, and nothing added.
        picker.hasCamera = false;
        picker.pictures = screentesting::pictures(1);
        form->photoButtonPessed();
        alerts.tap(0);
        form->photoButtonPessed();
        alerts.tap(1);
        QCOMPARE(alerts.last().message, ImagePicker::UnsupportedSourceMessage);
        QCOMPARE(form->arrayImages().size(), 1);

        // The photos go as "image[]" parts, prepared first while the form says so.
        fill(stack, form);
        form->doneButtonPressed();
        // While photos are prepared before the upload, the loading label starts with
        // PreparingText.
        QVERIFY(
            form->activityIndicator()->loadingLabel()->text().startsWith(CreateListtingViewController::PreparingText));
        QTRY_COMPARE(m_site->requestsFor(Method).size(), 1);
        // 14 parts: the 13 fields plus one "image[]" part for the single photo, sent last.
        QCOMPARE(m_site->requestsFor(Method).first().parts.size(), 14);
        QCOMPARE(m_site->requestsFor(Method).first().parts.last().name, QStringLiteral("image[]"));
    }

    // A choice shows a box per photo at once and returns before any photo is scaled; each box then
    // gets its photo's small copy, cropped square at twice the box. A later choice wins over one
    // still being scaled, and a camera shot leaves the copies already made in place.
    void chosenPhotosGetTheirThumbnails()
    {
        RecordingAlertPresenter alerts;
        PickerDouble picker;
        auto *form = new CreateListtingViewController;
        Stack stack(form);
        // colourOf samples the centre pixel of a shown thumbnail, or 0 while the box has none yet.
        const auto colourOf = [form](int index) {
            const QImage shown = form->photoViews().at(index)->image();
            return shown.isNull() ? QRgb(0) : shown.pixel(shown.width() / 2, shown.height() / 2);
        };
        const auto choose = [&](const QList<QImage> &pictures, int source) {
            picker.pictures = pictures;
            form->photoButtonPessed();
            alerts.tap(source);
        };

        // Two choices in one go: the first one's copies, made late, never land.
        choose({screentesting::picture(qRgb(250, 0, 0), 600), screentesting::picture(qRgb(240, 0, 0), 600),
                screentesting::picture(qRgb(230, 0, 0), 600)},
               0);
        QCOMPARE(form->photoViews().size(), 3);
        const QList<QImage> chosen{screentesting::picture(qRgb(0, 0, 250), 900),
                                   screentesting::picture(qRgb(0, 250, 0), 300)};
        choose(chosen, 0);
        QCOMPARE(form->photoViews().size(), 2);
        // The boxes appear at once with empty images; workers fill them later.
        QVERIFY(form->photoViews().at(0)->image().isNull());
        QTRY_COMPARE(colourOf(0), qRgb(0, 0, 250));
        QTRY_COMPARE(colourOf(1), qRgb(0, 250, 0));
        // The box is 80, so the thumbnail is 160 × 160, even for the 300 px green picture; the
        // stored photo keeps its full 900 × 900.
        QTRY_COMPARE(form->photoViews().at(1)->image().size(), QSize(160, 160));
        QCOMPARE(form->arrayImages().first().size(), QSize(900, 900));
        // The thread pool is idle here, and the extra 50 ms lets any result posted back from a
        // worker be delivered before the final check.
        QTRY_VERIFY(QThreadPool::globalInstance()->activeThreadCount() == 0);
        // The workers are done: no late copy of the first choice lands over the second.
        QTest::qWait(50);
        QCOMPARE(colourOf(0), qRgb(0, 0, 250));

        // The camera's shot joins them: the two copies stay, the third comes.
        const QImage first = form->photoViews().at(0)->image();
        choose({screentesting::picture(qRgb(200, 200, 0), 500)}, 1);
        QCOMPARE(form->photoViews().size(), 3);
        QCOMPARE(form->photoViews().at(0)->image().cacheKey(), first.cacheKey());
        QCOMPARE(colourOf(1), qRgb(0, 250, 0));
        QTRY_COMPARE(colourOf(2), qRgb(200, 200, 0));
        QCOMPARE(form->photoViews().at(2)->image().size(), QSize(160, 160));
    }

    // While the upload runs DONE takes no taps; a refusal keeps the form as it was.
    void refusalKeepsTheFormAndDoneIsNotSentTwice()
    {
        RecordingAlertPresenter alerts;
        auto *form = new CreateListtingViewController;
        Stack stack(form);
        fill(stack, form);
        // The refusal carries the site's error text, yet the form shows "Please try again.", as
        // checked below.
        fixture::Response refused =
            fixture::Response::output(QJsonObject{{QStringLiteral("error"), QStringLiteral("Listing limit reached.")}});
        // The 300 ms delay keeps the request running while the extra taps and the direct
        // createListting call land.
        refused.delayMs = 300;
        m_site->scriptNext(Method, refused);
        QTest::mouseClick(form->doneButton(), Qt::LeftButton);
        QTest::mouseClick(form->doneButton(), Qt::LeftButton);
        form->createListting();
        QVERIFY(form->isBusy());
        QTRY_COMPARE(alerts.count(), 1);
        // Two clicks plus a direct call still produce only one request.
        QCOMPARE(m_site->requestsFor(Method).size(), 1);
        QCOMPARE(alerts.last().title, QStringLiteral("Error"));
        QCOMPARE(alerts.last().message, QStringLiteral("Please try again."));
        QVERIFY(!form->isBusy());
        QVERIFY(!form->activityIndicator()->isVisible());
        QCOMPARE(stack.top(), form);
        QCOMPARE(form->tfNameListting()->text(), QStringLiteral("Road bike"));
        QCOMPARE(form->tfPrice()->text(), QStringLiteral("12.5"));
        QCOMPARE(form->countryID(), QStringLiteral("PL"));

        // DONE again sends again.
        form->createListting();
        QTRY_COMPARE(m_site->requestsFor(Method).size(), 2);
        QTRY_VERIFY(stack.top() != form);
    }

    // While DONE's request runs the form takes no input and opens no chooser; its success closes
    // the form itself, whatever stands above it, and nothing under it.
    void busyFormIsLockedAndSuccessClosesOnlyIt()
    {
        // opener sits under the form, so the test can check that success pops nothing below it.
        auto *opener = new ViewController;
        Stack stack(opener);
        auto *form = new CreateListtingViewController;
        stack.navigation->pushViewController(form, false);
        stack.navigation->finishTransition();
        QPointer<CreateListtingViewController> alive(form);
        fill(stack, form);
        bool release = false;
        fixture::Response held = fixture::Response::output(QJsonObject{{QStringLiteral("listing_id"), 991}});
        // The site holds the answer for as long as heldUntil returns false, so the form stays busy
        // until release is set.
        held.heldUntil = [&release] { return release; };
        m_site->scriptNext(Method, held);
        form->doneButtonPressed();
        QTRY_COMPARE(m_site->requestsFor(Method).size(), 1);
        QVERIFY(form->isBusy());
        // While busy, the form opens no chooser and returns null.
        QCOMPARE(form->pushToOptionViewWithType(ChooseOptionVC::Country), nullptr);
        QVERIFY(!form->tfNameListting()->isEnabled());
        QVERIFY(!form->buttonCategory()->isEnabled());
        QCOMPARE(stack.top(), form);

        // above is pushed over the busy form; on success the form is taken out from the middle,
        // and above stays.
        auto *above = new ViewController;
        stack.navigation->pushViewController(above, false);
        stack.navigation->finishTransition();
        release = true;
        QTRY_VERIFY(alive.isNull());
        // Only the form is gone: root, opener and above remain in their order.
        QCOMPARE(stack.navigation->viewControllers(), (QList<ViewController *>{stack.root, opener, above}));
        QCOMPARE(m_site->requestsFor(Method).size(), 1);
    }

    void keyboardManagerFollowsTheForm()
    {
        // The manager is turned off before the form exists, so the checks show that the form
        // itself turns it on along with the auto toolbar.
        KeyboardManager::sharedManager().setEnable(false);
        auto *form = new CreateListtingViewController;
        Stack stack(form);
        QVERIFY(KeyboardManager::sharedManager().isEnabled());
        QVERIFY(KeyboardManager::sharedManager().isAutoToolbarEnabled());
        form->pushToOptionViewWithType(ChooseOptionVC::ListtingPrivacy);
        stack.navigation->finishTransition();
        // The chooser turns the manager off; returning to the form turns it on again, and popping
        // the form leaves it off.
        QVERIFY(!KeyboardManager::sharedManager().isEnabled());
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        QVERIFY(KeyboardManager::sharedManager().isEnabled());
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        QVERIFY(!KeyboardManager::sharedManager().isEnabled());
    }

    void descriptionPlaceholder()
    {
        auto *form = new CreateListtingViewController;
        Stack stack(form);
        // The description view uses a placeholder, the add button is hidden, and the done button
        // reads "DONE".
        QCOMPARE(form->tvDesc()->placeholder(), QStringLiteral("Description"));
        QVERIFY(!form->addButton()->isVisible());
        QCOMPARE(form->doneButton()->title(), QStringLiteral("DONE"));
    }
};

QUORVIA_TEST_MAIN(TestListingForm)
#include "tst_listingform.moc"
