// The pop-up container, its row cell and the notification list, against the fixture site.
#include "shelltesting.h"
#include "support/testsupport.h"

#include "core/phrases.h"
#include "fixture-site/fixturesite.h"
#include "platform/httpclient.h"
#include "platform/secretstore.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/animations.h"
#include "platform/ui/imageview.h"
#include "platform/ui/textmeasure.h"
#include "shell/custompopupviewcontroller.h"
#include "shell/notificationviewcontroller.h"
#include "shell/popupcell.h"
#include "shell/shellstyle.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTimer>

using namespace shelltesting;
using fixture::Response;

namespace {

// Records each delegate call together with whether the pop-up was already closing at that moment.
class DismissRecorder : public QObject, public PopUpViewDelegate
{
public:
    // A QPointer, so a test can see the pop-up delete itself once it has closed.
    QPointer<CustomPopUpViewController> popup;
    QStringList events;
    void popUpWasDismissed() override
    {
        // The pop-up has started to close by the time the delegate hears of it.
        events << (popup && popup->isDismissing() ? QStringLiteral("told after dismiss") : QStringLiteral("told"));
    }
};

class PickRecorder : public QObject, public NotificationActionDelegate
{
public:
    std::vector<std::shared_ptr<Notification>> picked;
    void didSelectNotificationTableAtNotification(const std::shared_ptr<Notification> &n) override
    {
        // Keeps the shared_ptr itself, so a test can check it is the very object in the list's
        // currentNotifications.
        picked.push_back(n);
    }
};

// An answer of one notification per message, in order.
Response notificationsSaying(const QStringList &messages)
{
    QJsonArray notifications;
    for (const QString &message : messages) {
        // Every entry gets the same id 1 and time phrase, so the tests tell rows apart only by
        // message and position.
        notifications.append(QJsonObject{{QStringLiteral("notification_id"), 1},
                                         {QStringLiteral("message"), message},
                                         {QStringLiteral("time_phrase"), QStringLiteral("now")}});
    }
    return Response::output(notifications);
}

// A notification list shown inside a window, as the pop-up shows it.
struct ShownList
{
    // Created by the member initializer, before the constructor body sizes and shows it.
    std::unique_ptr<NotificationViewController> list = std::make_unique<NotificationViewController>();
    ShownList(NotificationActionDelegate *delegate = nullptr)
    {
        list->resize(320, 400);
        list->setNotificationActionDelegate(delegate);
        // Showing the list starts its ask for notifications; the tests wait on the spinner
        // straight after construction.
        list->show();
    }
};

}

class TestPopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void arrowPointsAtTheButton_data();
    void arrowPointsAtTheButton();
    void veilTapDismissesThenTellsTheDelegate();
    void dismissAloneTellsNobody();

    void cellStacksItsTexts_data();
    void cellStacksItsTexts();

    void listShowsTheMembersNotifications();
    void emptyListShowsThePhrase();
    void failedListStopsTheSpinnerAndSaysSo_data();
    void failedListStopsTheSpinnerAndSaysSo();
    void rowHeights_data();
    void rowHeights();
    void tappedRowGoesToTheDelegate();
    void answerAfterThePopUpClosedIsDropped();
    void aReappearingListDrawsNoRowsItNoLongerHas();
    void hugeMessagesAreShownCut();
    // A long list joins the table a slice per turn: the event loop keeps turning meanwhile.
    void aLongListJoinsTheTableInSlices();
    // An endless list is cut at the answer ceiling and said to have failed; a closed list stops the
    // download it no longer needs.
    void aSecondAskDropsTheFirstDownload_data();
    void aSecondAskDropsTheFirstDownload();
    void endlessListIsCutAndStopped_data();
    void endlessListIsCutAndStopped();
    // A notification longer than its lines ends the last line shown in an ellipsis.
    void longNotificationsEndInAnEllipsis();

private:
    void scriptRoutesAnswer();
    std::unique_ptr<fixture::FixtureSite> m_site;
};

void TestPopups::initTestCase()
{
    // Animations get a duration scale of zero; closing and deleting still take event-loop turns,
    // which is why the tests use QTRY for them.
    Animations::setDurationScale(0);
    m_site = testsupport::startSite();
    // The token is stored before any list asks for notifications.
    SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("member-token"));
}

void TestPopups::init()
{
    QVERIFY(testsupport::quietSite(*m_site));
    // The phrase holds an entity; emptyListShowsThePhrase expects it decoded once to "&" and shown
    // as plain text.
    Phrases::setPhraseDict(QVariantMap{
        {QStringLiteral("notification.no_new_notifications"), QStringLiteral("No new notifications &amp; no news")}});
}

void TestPopups::scriptRoutesAnswer()
{
    QByteArray answer = testsupport::readData(QStringLiteral("notifications_routes.json"));
    // The canned file holds "{site}" placeholders, replaced with this fixture site's URL before
    // the file is scripted as the next answer.
    answer.replace("{site}", m_site->url().toUtf8());
    m_site->scriptNext(QStringLiteral("accountapi.getNotifications"), Response::json(QJsonDocument::fromJson(answer)));
}

void TestPopups::arrowPointsAtTheButton_data()
{
    QTest::addColumn<int>("x");
    // The button's x; the arrow must follow it at both a middle position and the left edge.
    QTest::addRow("mail button") << 148;
    QTest::addRow("left edge") << 0;
}

void TestPopups::arrowPointsAtTheButton()
{
    QFETCH(int, x);
    CustomPopUpViewController popup;
    popup.showPopUpForView(QRect(x, 0, 38, 44));
    // The arrow sits 7 points in from the button's left and is 23 wide; for x = 0 that gives
    // QRect(7, 0, 23, 12), and for x = 148 it gives QRect(155, 0, 23, 12).
    QCOMPARE(popup.arrowUpImageView()->geometry(), QRect(x + 7, 0, 23, 12));
    QCOMPARE(popup.titleLabel()->text(), QStringLiteral("NOTIFICATION"));
}

void TestPopups::veilTapDismissesThenTellsTheDelegate()
{
    QWidget host;
    host.resize(320, 568);
    auto *popup = new CustomPopUpViewController(&host);
    popup->setGeometry(0, 64, 320, 504);
    DismissRecorder recorder;
    recorder.popup = popup;
    popup->setPopupViewDelegate(&recorder);
    host.show();
    popup->showPopUpForView(QRect(148, 0, 38, 44));

    // The point (100, 480) falls on the background veil, outside the content.
    QTest::mouseClick(popup->backgroundView(), Qt::LeftButton, {}, QPoint(100, 480));
    // Exactly one call, made after dismissing had begun; a second call or an earlier one would
    // change this list.
    QCOMPARE(recorder.events, QStringList{QStringLiteral("told after dismiss")});
    QVERIFY(!recorder.popup || !recorder.popup->isVisible());
    // The pop-up deletes itself once closed, which turns the QPointer null.
    QTRY_VERIFY(!recorder.popup);
}

void TestPopups::dismissAloneTellsNobody()
{
    QWidget host;
    auto *popup = new CustomPopUpViewController(&host);
    DismissRecorder recorder;
    recorder.popup = popup;
    popup->setPopupViewDelegate(&recorder);
    host.show();
    // Dismissing from code tells the delegate nothing.
    popup->dismissPopUp();
    // A veil tap during the closing animation no longer counts.
    popup->tapOutsideContent();
    // Neither the dismiss nor the late tap reached the delegate, yet the pop-up is still deleted.
    QVERIFY(recorder.events.isEmpty());
    QTRY_VERIFY(!recorder.popup);
}

void TestPopups::cellStacksItsTexts_data()
{
    QTest::addColumn<QString>("subTitle");
    QTest::addRow("no second text") << QString();
    QTest::addRow("a second text") << QStringLiteral(
        "The second text runs over more than one line of the row, so it wraps.");
}

void TestPopups::cellStacksItsTexts()
{
    QFETCH(QString, subTitle);
    PopupCell cell;
    cell.nameLabel()->setText(QStringLiteral("Marco Bellandi accepted your friend request."));
    cell.subContentLabel()->setText(subTitle);
    // The subtitle is given to both the label and the cell's subtitle string; the layout below
    // follows the latter.
    cell.setSubTitleString(subTitle);
    cell.dateLabel()->setText(QStringLiteral("2 minutes ago"));
    cell.resize(310, 90);
    cell.layoutIfNeeded();

    const QRect name = cell.nameLabel()->geometry();
    const QRect sub = cell.subContentLabel()->geometry();
    QVERIFY(name.width() > 0 && name.width() <= PopupCell::TextWidth);
    // The second label always starts 5 points below the name, even when it is empty.
    QCOMPARE(sub.y(), name.y() + name.height() + 5);
    const int dateY = cell.dateLabel()->y();
    if (subTitle.isEmpty()) {
        // With no subtitle, the label collapses to 0x0 and the date takes its place, 5 points
        // under the name.
        QCOMPARE(sub.size(), QSize(0, 0));
        QCOMPARE(dateY, name.y() + name.height() + 5);
    } else {
        QVERIFY(sub.height() > name.height());
        QCOMPARE(dateY, sub.y() + sub.height() + 5);
    }
    const ImageView *picture = cell.userImageView();
    // The picture is centred vertically in the 90-point row.
    QCOMPARE(picture->y(), (90 - picture->height()) / 2);
    // The divider line is 2 points tall across the full width, 5 points above the row's bottom.
    QCOMPARE(cell.lineBreakImageView()->geometry(), QRect(0, 85, 310, 2));
}

void TestPopups::listShowsTheMembersNotifications()
{
    ShownList shown;
    NotificationViewController *list = shown.list.get();
    QTRY_VERIFY(!list->activityIndicator()->isAnimating());
    // One request only: showing the list asks once.
    QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.getNotifications")).size(), 1);
    QVERIFY(list->currentNotifications().size() > 1);
    QVERIFY(list->notificationTableView()->isVisibleTo(list));
    QVERIFY(!list->noNotificationLabel()->isVisibleTo(list));
    QCOMPARE(list->notificationTableView()->numberOfRows(0), int(list->currentNotifications().size()));
    // The table is 310 wide inside the 320-wide list, and as tall as the list.
    QCOMPARE(list->notificationTableView()->geometry(), QRect(0, 0, 310, 400));

    auto *cell = qobject_cast<PopupCell *>(list->notificationTableView()->cellForRow({0, 0}));
    QVERIFY(cell);
    QCOMPARE(cell->nameLabel()->text(), list->currentNotifications().front()->nText.value());
    QVERIFY(!cell->blockBtn());
    QCOMPARE(cell->subContentLabel()->text(), QString());
    // The sender's picture arrives and is cropped to the picture's box.
    QTRY_VERIFY(!cell->userImageView()->image().isNull() &&
                cell->userImageView()->image() != Pictures::image(QStringLiteral("no-image.png")));
    // The picture is scaled to the view's size in device-independent units, whatever the screen's
    // pixel ratio.
    QCOMPARE(cell->userImageView()->image().deviceIndependentSize().toSize(), cell->userImageView()->size());
}

void TestPopups::hugeMessagesAreShownCut()
{
    // 1 MB without a space, and 1 MB of words: laid out in full, either froze the window for
    // seconds. Each is shown and measured as its bounded start (how long that takes:
    // bench_huge_texts).
    const QString unbroken(1 << 20, QLatin1Char('x'));
    QString words;
    // Appends "word " until the text reaches 1 << 20 characters, giving a text with spaces to wrap
    // at.
    while (words.size() < (1 << 20))
        words += QStringLiteral("word ");
    m_site->scriptNext(QStringLiteral("accountapi.getNotifications"), notificationsSaying({unbroken, words}));
    ShownList shown;
    NotificationViewController *list = shown.list.get();
    QTRY_VERIFY(!list->activityIndicator()->isAnimating());
    TableView *table = list->notificationTableView();
    QCOMPARE(table->numberOfRows(0), 2);
    const QStringList sent{unbroken, words};
    for (int row = 0; row < 2; ++row) {
        // The row is sized for the text its label shows, not for the whole message.
        QCOMPARE(list->heightForRow(table, {0, row}),
                 NotificationViewController::rowHeightForText(TextMeasure::bounded(sent.at(row))));
        // The data itself is kept whole.
        QCOMPARE(list->currentNotifications().at(size_t(row))->nText, sent.at(row));
    }
    QTRY_VERIFY(qobject_cast<PopupCell *>(table->cellForRow({0, 0})));
    auto *first = qobject_cast<PopupCell *>(table->cellForRow({0, 0}));
    const QString shownText = first->nameLabel()->text();
    QCOMPARE(shownText, TextMeasure::bounded(unbroken));
    // The bounded start is MaxShownLength characters plus one ellipsis character (U+2026).
    QCOMPARE(shownText.size(), TextMeasure::MaxShownLength + 1);
    QVERIFY(shownText.endsWith(QChar(0x2026)));
    // Without its ellipsis, the shown text is the message's own start.
    QVERIFY(unbroken.startsWith(shownText.chopped(1)));

    // The label is painted: its picture holds the text's ink, not one flat colour.
    const QImage painted = first->nameLabel()->grab().toImage();
    QSet<QRgb> colours;
    // Scans the rows only until two colours have been found; one colour would mean nothing was
    // drawn.
    for (int y = 0; y < painted.height() && colours.size() < 2; ++y)
        for (int x = 0; x < painted.width(); ++x)
            colours.insert(painted.pixel(x, y));
    QVERIFY(colours.size() > 1);
}

void TestPopups::aLongListJoinsTheTableInSlices()
{
    QStringList messages;
    // 3000 short rows plus one long row at the end; the long one proves the last slice is measured
    // with its own text.
    for (int i = 0; i < 3000; ++i)
        messages << QStringLiteral("Member %1 commented on your photo").arg(i);
    messages << QStringLiteral("The last one, long enough to wrap over two lines of the list's row");
    const qsizetype total = messages.size();
    m_site->scriptNext(QStringLiteral("accountapi.getNotifications"), notificationsSaying(messages));
    ShownList shown;
    NotificationViewController *list = shown.list.get();
    TableView *table = list->notificationTableView();
    // A timer that ticks on every turn of the event loop: it must fire while rows are still measured.
    int ticksWhileJoining = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, list, [&] {
        // Counts only once every row has joined but the table is still measuring; a tick there
        // shows the loop turned in the middle of the work.
        if (list->shownRows() == total && table->isMeasuringRows())
            ++ticksWhileJoining;
    });
    tick.start(0);
    QTRY_VERIFY(list->shownRows() == total && !table->isMeasuringRows());
    QVERIFY(ticksWhileJoining > 0);
    QCOMPARE(table->numberOfRows(0), int(total));
    QCOMPARE(list->heightForRow(table, {0, int(total - 1)}),
             NotificationViewController::rowHeightForText(messages.constLast()));
    QCOMPARE(list->currentNotifications().back()->nText, messages.constLast());
}

void TestPopups::longNotificationsEndInAnEllipsis()
{
    const QString longText = QStringLiteral("Ann Lee commented on your photo: what a lovely evening by the water, "
                                            "we should all go there again next summer with the boats");
    const QString shortText = QStringLiteral("Bo liked your status.");
    m_site->scriptNext(QStringLiteral("accountapi.getNotifications"), notificationsSaying({longText, shortText}));
    ShownList shown;
    NotificationViewController *list = shown.list.get();
    QTRY_VERIFY(!list->activityIndicator()->isAnimating());
    TableView *table = list->notificationTableView();
    QTRY_VERIFY(qobject_cast<PopupCell *>(table->cellForRow({0, 1})));
    const QStringList sent{longText, shortText};
    for (int row = 0; row < 2; ++row) {
        WrappingLabel *label = qobject_cast<PopupCell *>(table->cellForRow({0, row}))->nameLabel();
        const QString drawn = label->shownText();
        const bool cut = row == 0;
        // Only the first, long row is cut; the short one is drawn whole.
        QCOMPARE(drawn.endsWith(QChar(0x2026)), cut);
        if (cut)
            QVERIFY(sent.at(row).startsWith(drawn.chopped(1).trimmed()));
        else
            QCOMPARE(drawn, sent.at(row));
        // Every line drawn fits the label whole.
        QVERIFY2(WrappingLabel::measure(drawn, label->font(), {label->width() + 1, 40000}).height() <= label->height(),
                 qPrintable(drawn));
    }
}

void TestPopups::emptyListShowsThePhrase()
{
    // An output that is an empty array counts as an empty list, unlike the failure rows below.
    m_site->scriptNext(QStringLiteral("accountapi.getNotifications"), Response::output(QJsonArray{}));
    ShownList shown;
    NotificationViewController *list = shown.list.get();
    QTRY_VERIFY(!list->activityIndicator()->isAnimating());
    QLabel *label = list->noNotificationLabel();
    QVERIFY(label->isVisibleTo(list));
    // The phrase's entity is decoded once and the label shows it as plain text, so the "&" appears
    // as written.
    QCOMPARE(label->text(), QStringLiteral("No new notifications & no news"));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x41, 0xa3, 0xd7));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(!list->notificationTableView()->isVisibleTo(list));
}

void TestPopups::failedListStopsTheSpinnerAndSaysSo_data()
{
    QTest::addColumn<Response>("answer");
    QTest::addColumn<int>("times");
    QTest::addRow("server error") << Response::text("down", 500) << 1;
    // A 200 answer that is HTML and not JSON must still count as a failure.
    QTest::addRow("not JSON") << Response::text("<html>maintenance</html>", 200, "text/html") << 1;
    // The HTTP layer sends a request once more when the connection drops before an answer.
    QTest::addRow("dropped twice") << Response::dropped() << 2;
    // An answer without the list, or a refusal inside a 200, is no empty list.
    QTest::addRow("no list") << Response::output(QJsonObject{{"notice", "Nothing here."}}) << 1;
    // Valid JSON with no output key.
    QTest::addRow("no output") << Response::json(QJsonObject{{"api", 1}}) << 1;
    // A refusal is a failure even though it arrives in a 200 answer.
    QTest::addRow("refused") << Response::output(QJsonObject{{"error", "Not allowed."}}) << 1;
}

void TestPopups::failedListStopsTheSpinnerAndSaysSo()
{
    QFETCH(Response, answer);
    QFETCH(int, times);
    for (int i = 0; i < times; ++i)
        m_site->scriptNext(QStringLiteral("accountapi.getNotifications"), answer);
    ShownList shown;
    NotificationViewController *list = shown.list.get();
    // The spinner runs from the moment the list is shown, before any answer comes.
    QVERIFY(list->activityIndicator()->isAnimating());
    QTRY_VERIFY(!list->activityIndicator()->isAnimating());
    QVERIFY(list->noNotificationLabel()->isVisibleTo(list));
    QCOMPARE(list->noNotificationLabel()->text(), QStringLiteral("Notifications could not be loaded."));
    QVERIFY(!list->notificationTableView()->isVisibleTo(list));
}

void TestPopups::rowHeights_data()
{
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<int>("lines");
    // An empty string must give exactly 55, the height of a row without text.
    QTest::addRow("empty text") << QVariant(QString()) << -1;
    // No text at all counts as zero lines, which is 50 by the formula below.
    QTest::addRow("absent text") << QVariant() << 0;
    QTest::addRow("one line") << QVariant(QStringLiteral("Priya likes your status.")) << 1;
    // Longer than three lines' worth of 205 points, whatever the font: more lines, never clipped to 40.
    QTest::addRow("several lines") << QVariant(
                                          QStringLiteral("Aiko Tanabe, Marco Bellandi and Priya Raman commented on "
                                                         "the photo you shared in the album Spring in the hills."))
                                   << 3;
}

void TestPopups::rowHeights()
{
    QFETCH(QVariant, text);
    QFETCH(int, lines);
    std::optional<QString> nText;
    if (text.isValid())
        nText = text.toString();
    // The height is read as 50 plus whole lines of the 12-point system font. For example, with a
    // 15-point line height, one line gives 65.
    const qreal height = NotificationViewController::rowHeightForText(nText);
    if (lines < 0) {
        QCOMPARE(height, 55.0);
        return;
    }
    const QFontMetricsF metrics(ShellStyle::systemFont(12));
    const qreal textLines = (height - 50) / metrics.height();
    // The line count must be within 0.1 of a whole number.
    QVERIFY2(qAbs(textLines - qRound(textLines)) < 0.1, qPrintable(QString::number(height)));
    if (lines <= 1)
        QCOMPARE(qRound(textLines), lines);
    else
        QVERIFY(qRound(textLines) >= lines);
}

void TestPopups::tappedRowGoesToTheDelegate()
{
    scriptRoutesAnswer();
    PickRecorder recorder;
    ShownList shown(&recorder);
    NotificationViewController *list = shown.list.get();
    // The routes file answers seven notifications.
    QTRY_COMPARE(list->currentNotifications().size(), size_t(7));
    // Heights follow the texts: the row without text is 55.
    TableView *table = list->notificationTableView();
    // Row 4 is the one without text in the routes file.
    QCOMPARE(table->rectForRow({0, 4}).height(), 55.0);
    QVERIFY(table->rectForRow({0, 0}).height() > 55);

    TableViewCell *cell = table->cellForRow({0, 1});
    QVERIFY(cell);
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(100, 20));
    QCOMPARE(recorder.picked.size(), size_t(1));
    // The delegate gets the same object the list holds at row 1, not a copy.
    QCOMPARE(recorder.picked.front(), list->currentNotifications().at(1));
    QCOMPARE(recorder.picked.front()->nItemType, std::optional<QString>(QStringLiteral("photo")));
    // The list itself stays as it was.
    QCOMPARE(list->currentNotifications().size(), size_t(7));
    // The entity text is decoded for display.
    auto *eventCell = qobject_cast<PopupCell *>(table->cellForRow({0, 3}));
    QVERIFY(eventCell);
    // The entity in the event text is decoded before it is shown.
    QCOMPARE(eventCell->nameLabel()->text(), QStringLiteral("Jonas Berg is going to your event \"Picnic\"."));
}

void TestPopups::answerAfterThePopUpClosedIsDropped()
{
    // The first answer comes late, for a list that is gone by then; the second list's answer
    // comes later still, so when it has arrived the first one has been handled too.
    Response late = Response::output(QJsonArray{});
    late.delayMs = 200;
    Response later = Response::output(QJsonArray{});
    later.delayMs = 500;
    m_site->scriptNext(QStringLiteral("accountapi.getNotifications"), late);
    m_site->scriptNext(QStringLiteral("accountapi.getNotifications"), later);
    // Requests from earlier tests are counted first, so only this test's asks are compared.
    const int before = int(m_site->requestsFor(QStringLiteral("accountapi.getNotifications")).size());
    {
        ShownList shown;
        // The first list is destroyed as soon as its ask has reached the site, before its answer
        // arrives 200 ms later.
        QTRY_COMPARE(int(m_site->requestsFor(QStringLiteral("accountapi.getNotifications")).size()), before + 1);
    }
    ShownList again;
    QTRY_VERIFY(!again.list->activityIndicator()->isAnimating());
    // The second list shows the empty answer, unharmed by the first answer that came while it
    // waited.
    QVERIFY(again.list->noNotificationLabel()->isVisibleTo(again.list.get()));
}

// The pop-up shown again empties its list until the slow answer comes: its table empties with it,
// so a repaint in between reads no row that is gone.
void TestPopups::aReappearingListDrawsNoRowsItNoLongerHas()
{
    ShownList shown;
    NotificationViewController *list = shown.list.get();
    QTRY_VERIFY_WITH_TIMEOUT(!list->activityIndicator()->isAnimating(), testsupport::EventTimeoutMs);
    const int loaded = int(list->currentNotifications().size());
    QVERIFY(loaded > 1);
    Response slow = Response::output(QJsonArray{});
    // The 1500 ms delay keeps the list empty long enough for the repaint below to run.
    slow.delayMs = 1500;
    m_site->scriptNext(QStringLiteral("accountapi.getNotifications"), slow);
    list->hide();
    list->show();
    // Hiding and showing again asks anew and empties the list at once, before the answer arrives.
    QVERIFY(list->currentNotifications().empty());
    QCOMPARE(list->notificationTableView()->numberOfRows(0), 0);
    list->notificationTableView()->setContentOffset(100);
    // Scrolling and then grabbing forces a paint while the list is empty; no cell may be drawn.
    list->grab();
    QVERIFY(list->notificationTableView()->visibleCells().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!list->activityIndicator()->isAnimating(), testsupport::EventTimeoutMs);
    QCOMPARE(list->notificationTableView()->numberOfRows(0), 0);
    QVERIFY(list->noNotificationLabel()->isVisibleTo(list));
}

void TestPopups::aSecondAskDropsTheFirstDownload_data()
{
    QTest::addColumn<bool>("samePopUp");
    QTest::addRow("the pop-up reappears") << true;
    QTest::addRow("another pop-up asks") << false;
}

// Asking for the list again ends the download of the first ask, endless as it is, and the second
// answer is shown.
void TestPopups::aSecondAskDropsTheFirstDownload()
{
    QFETCH(bool, samePopUp);
    const QString method = QStringLiteral("accountapi.getNotifications");
    // Waits for endless answers left by earlier tests to end, so the counts below start from
    // nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_site->endlessAnswersOpen(), 0, testsupport::EventTimeoutMs);
    const int openBefore = m_site->endlessAnswersOpen();
    // An output array that is opened and never closed; the site keeps sending it.
    Response endless = Response::text("{\"output\":[", 200, "application/json");
    endless.endless = true;
    m_site->scriptNext(method, endless);
    const qint64 sentBefore = m_site->endlessBytesSent();
    ShownList first;
    // Bytes are flowing, so the first download is known to be open.
    QTRY_VERIFY_WITH_TIMEOUT(m_site->endlessBytesSent() > sentBefore, testsupport::EventTimeoutMs);
    QCOMPARE(m_site->endlessAnswersOpen(), openBefore + 1);
    // Forgetting the script lets the second ask get the site's default answer, which has several
    // notifications.
    m_site->forgetScripts(method);

    std::unique_ptr<ShownList> second;
    if (samePopUp) {
        first.list->hide();
        first.list->show();
    } else {
        second = std::make_unique<ShownList>();
    }
    NotificationViewController *asking = samePopUp ? first.list.get() : second->list.get();
    // The first download must end, bringing the open count back to its old value.
    QTRY_COMPARE_WITH_TIMEOUT(m_site->endlessAnswersOpen(), openBefore, testsupport::EventTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!asking->activityIndicator()->isAnimating(), testsupport::EventTimeoutMs);
    QVERIFY(asking->currentNotifications().size() > 1);
    QVERIFY(asking->notificationTableView()->isVisibleTo(asking));
    // Nothing is still held by the client once both asks are done.
    QTRY_COMPARE_WITH_TIMEOUT(HttpClient::shared().bytesHeld(), 0, testsupport::EventTimeoutMs);
}

void TestPopups::endlessListIsCutAndStopped_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addRow("answer passes the ceiling") << QStringLiteral("ceiling");
    QTest::addRow("list closed") << QStringLiteral("closed");
}

void TestPopups::endlessListIsCutAndStopped()
{
    QFETCH(QString, ending);
    const QString method = QStringLiteral("accountapi.getNotifications");
    QTRY_COMPARE_WITH_TIMEOUT(m_site->endlessAnswersOpen(), 0, testsupport::EventTimeoutMs);
    HttpClient &client = HttpClient::shared();
    const qint64 previousCeiling = client.maximumAnswerBytes();
    // Only the ceiling row may end by it; the others would run far past this one unless stopped.
    const qint64 ceiling = ending == QLatin1String("ceiling") ? qint64(8) << 20 : qint64(1) << 30;
    client.setMaximumAnswerBytes(ceiling);
    // The client is shared, so the previous ceiling is put back when this test ends, pass or fail.
    const auto restore = qScopeGuard([&] { client.setMaximumAnswerBytes(previousCeiling); });
    qint64 mostHeld = 0;
    QTimer watch;
    // The timer samples the bytes held on each loop turn, keeping the most it sees.
    connect(&watch, &QTimer::timeout, this, [&] { mostHeld = std::max(mostHeld, client.bytesHeld()); });
    watch.start(0);

    Response endless = Response::text("{\"output\":[", 200, "application/json");
    endless.endless = true;
    m_site->scriptNext(method, endless);
    // This row's own answer has begun: the count goes on from the rows before.
    const qint64 sentBefore = m_site->endlessBytesSent();
    auto shown = std::make_unique<ShownList>();
    NotificationViewController *list = shown->list.get();
    QTRY_VERIFY_WITH_TIMEOUT(m_site->endlessBytesSent() > sentBefore, testsupport::EventTimeoutMs);

    if (ending == QLatin1String("ceiling")) {
        // Passing the ceiling ends the download as a failure: the list stops its spinner and says
        // it could not load.
        QTRY_VERIFY_WITH_TIMEOUT(!list->activityIndicator()->isAnimating(), testsupport::EventTimeoutMs);
        QVERIFY(list->noNotificationLabel()->isVisibleTo(list));
        QCOMPARE(list->noNotificationLabel()->text(), QStringLiteral("Notifications could not be loaded."));
        QVERIFY(!list->notificationTableView()->isVisibleTo(list));
    } else {
        // Destroying the list must stop the download it started.
        shown.reset();
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_site->endlessAnswersOpen(), 0, testsupport::EventTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(client.bytesHeld(), 0, testsupport::EventTimeoutMs);
    // Never more than the ceiling was held while the answer came.
    QVERIFY2(mostHeld <= ceiling, qPrintable(QString::number(mostHeld)));
    // The endless script is forgotten so it is not left waiting for a later test.
    m_site->forgetScripts(method);
}

QUORVIA_TEST_MAIN(TestPopups)
#include "tst_popups.moc"
