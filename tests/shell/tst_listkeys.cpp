// Every list the client can open works from the keyboard: Down moves the current row and keeps it
// in view with a ring around it, Tab goes from the row to its first action (a ringed button or
// link of the row) or, in a list whose rows have none, on to the next row, and Return or Space acts
// once on what has the focus however long it is held or however quickly it comes twice. The lists
// come from the route catalogue, so a list screen registered later is covered without a new line.
// The home feed's rows are followed further: Like, Comment and Share in reading order, each acting,
// a held Return sending one like.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "keystesting.h"
#include "support/testsupport.h"

#include "core/routes.h"
#include "feed/customfeedcell.h"
#include "feed/sharestatusviewcontroller.h"
#include "feed/shareviewcontroller.h"
#include "feed/socialshareviewcontroller.h"
#include "feed/statusviewcontroller.h"
#include "feed/twittercomposesheet.h"
#include "fixture-site/area_blogs.h"
#include "fixture-site/area_music.h"
#include "fixture-site/fixturesite.h"
#include "photos/createalbumviewcontroller.h"
#include "platform/pushservice.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/focusring.h"
#include "platform/ui/imageview.h"
#include "platform/ui/imagezoomviewer.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/tableview.h"
#include "shell/appdelegate.h"
#include "shell/choicelist.h"
#include "shell/custompopupviewcontroller.h"
#include "shell/customuiswitch.h"
#include "shell/routeopener.h"
#include "shell/topbarviewcontroller.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

Q_DECLARE_METATYPE(Route)

using namespace apptesting;
using namespace keystesting;

namespace {

// Passes everything on to the list's own delegate and counts the rows it was told to open.
class CountingDelegate : public TableViewDelegate
{
public:
    explicit CountingDelegate(TableViewDelegate *inner)
        : m_inner(inner)
    {
    }
    qreal heightForRow(TableView *table, const IndexPath &path) override
    {
        return m_inner ? m_inner->heightForRow(table, path) : TableViewDelegate::heightForRow(table, path);
    }
    qreal heightForHeader(TableView *table, int section) override
    {
        return m_inner ? m_inner->heightForHeader(table, section) : TableViewDelegate::heightForHeader(table, section);
    }
    qreal heightForFooter(TableView *table, int section) override
    {
        return m_inner ? m_inner->heightForFooter(table, section) : TableViewDelegate::heightForFooter(table, section);
    }
    QWidget *viewForHeader(TableView *table, int section) override
    {
        return m_inner ? m_inner->viewForHeader(table, section) : nullptr;
    }
    QWidget *viewForFooter(TableView *table, int section) override
    {
        return m_inner ? m_inner->viewForFooter(table, section) : nullptr;
    }
    void willDisplayCell(TableView *table, TableViewCell *cell, const IndexPath &path) override
    {
        if (m_inner)
            m_inner->willDisplayCell(table, cell, path);
    }
    void didSelectRow(TableView *table, const IndexPath &path) override
    {
        ++selected;
        if (m_inner)
            m_inner->didSelectRow(table, path);
    }
    void didScroll(TableView *table) override
    {
        if (m_inner)
            m_inner->didScroll(table);
    }
    TableViewDelegate *inner() const { return m_inner; }
    int selected = 0;

private:
    TableViewDelegate *m_inner;
};

// How many of `widget`'s pixels have the focus ring's colour, as drawn on screen.
int ringPixels(QWidget *widget, const QRect &area = {})
{
    const QImage shot = widget->grab(area.isNull() ? widget->rect() : area).toImage();
    const QRgb ring = FocusRing::color().rgb();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            count += (shot.pixel(x, y) & 0xffffff) == (ring & 0xffffff) ? 1 : 0;
    }
    return count;
}

// Ringed: at least the length of the widget's two sides in the ring's colour.
bool isRinged(QWidget *widget, const QRect &area = {})
{
    const QRect box = area.isNull() ? widget->rect() : area;
    return ringPixels(widget, box) >= box.width() + box.height();
}

// Pixels of `widget` that the ring changes so that the eye sees it: its grab while rings show
// against its grab after a mouse press hid them. A ring of the button's own colour changes none.
int visibleRingPixels(QWidget *widget)
{
    QWidget elsewhere;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&elsewhere, &press);
    const QImage plain = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(&elsewhere, &key);
    const QImage ringed = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < ringed.height(); ++y) {
        for (int x = 0; x < ringed.width(); ++x) {
            const QRgb a = plain.pixel(x, y);
            const QRgb b = ringed.pixel(x, y);
            const int contrast = qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            count += contrast >= 120 ? 1 : 0;
        }
    }
    return count;
}

// The ring shows to the eye: at least the length of the widget's two sides stand out.
bool ringShows(QWidget *widget)
{
    return visibleRingPixels(widget) >= widget->width() + widget->height();
}

int rowCount(const TableView *table)
{
    int rows = 0;
    for (int section = 0; section < table->numberOfSections(); ++section)
        rows += table->numberOfRows(section);
    return rows;
}

// The choice lists of `screen`, each with the button that opens it; a list the test does not know
// the button of comes with none, which fails its screen's row.
QList<QPair<ChoiceList *, QAbstractButton *>> choiceListsOf(QWidget *screen)
{
    QList<QPair<ChoiceList *, QAbstractButton *>> known;
    if (auto *status = qobject_cast<StatusViewController *>(screen))
        known.append({status->publicRangeTableView(), status->publicRangeButton()});
    if (auto *album = qobject_cast<CreateAlbumViewController *>(screen)) {
        known.append({album->albumPrivacyTableView(), album->albumPrivacyButton()});
        known.append({album->commentPrivacyTableView(), album->commentPrivacyButton()});
    }
    QList<QPair<ChoiceList *, QAbstractButton *>> lists;
    for (ChoiceList *list : screen->findChildren<ChoiceList *>()) {
        const auto pair = std::find_if(known.cbegin(), known.cend(), [list](const auto &p) { return p.first == list; });
        lists.append({list, pair == known.cend() ? nullptr : pair->second});
    }
    return lists;
}

}

Q_DECLARE_METATYPE(Overlay)

class TestListKeys : public QObject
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
        // The table reached lists, and lists whose rows have actions (a search for lists that
        // found none would pass every row).
        qInfo("lists: %s", qPrintable(m_lists.join(QStringLiteral(", "))));
        qInfo("lists with row actions: %s", qPrintable(m_listsWithActions.join(QStringLiteral(", "))));
        QVERIFY(m_lists.size() >= 10);
        QVERIFY(m_listsWithActions.contains(QStringLiteral("home feed/Return")));
        // And forms (a search for fields that found none would pass every row).
        qInfo("forms: %s", qPrintable(m_forms.join(QStringLiteral(", "))));
        QVERIFY(m_forms.size() >= 10);
        // And choice lists: the status composer's privacy, the page composer's "post as" and
        // Create Album's two.
        qInfo("choice lists: %s", qPrintable(m_choiceLists.join(QStringLiteral(", "))));
        for (const char *form : {"status composer", "status composer, own page", "new album"})
            QVERIFY2(m_choiceLists.contains(QLatin1String(form)), form);
        QCOMPARE(m_choiceLists.count(QStringLiteral("new album")), 2);
    }

    void everyListWorksFromTheKeyboard_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<int>("key");
        for (const auto &[name, route] : catalogueroutes::everyRoute(m_site->url())) {
            QTest::addRow("%s/Return", qPrintable(name)) << route << int(Qt::Key_Return);
            QTest::addRow("%s/Space", qPrintable(name)) << route << int(Qt::Key_Space);
        }
    }

    void everyListWorksFromTheKeyboard()
    {
        QFETCH(Route, route);
        QFETCH(int, key);
        Client client(*m_site);
        QVERIFY(client.open(route));
        TableView *table = client.listOnTop();
        if (!table)
            return;
        m_lists.append(QString::fromLatin1(QTest::currentDataTag()));
        // A list that leaves the screen through a row would take its delegate along.
        CountingDelegate counting(table->delegate());
        table->setDelegate(&counting);
        const auto restore = qScopeGuard([list = QPointer<TableView>(table), &counting] {
            if (list)
                list->setDelegate(counting.inner());
        });

        // Down: the first row in view, then the next, each in view and ringed.
        table->setFocus(Qt::OtherFocusReason);
        QVERIFY(!table->currentRow());
        QTest::keyClick(focus(), Qt::Key_Down);
        QVERIFY2(table->currentRow(), "Down chose no row");
        QVERIFY(table->showsCurrentRow());
        const IndexPath first = *table->currentRow();
        checkRowInView(table, first);
        QTest::keyClick(focus(), Qt::Key_Down);
        const bool oneRow = rowCount(table) == 1;
        if (!oneRow) {
            QVERIFY2(*table->currentRow() > first, "Down did not move to the next row");
            checkRowInView(table, *table->currentRow());
            // And Up back again.
            QTest::keyClick(focus(), Qt::Key_Up);
        }
        QCOMPARE(*table->currentRow(), first);
        QCOMPARE(focus(), table);

        // Tab: the row's first action, ringed, or the next row when its rows have none.
        TableViewCell *cell = table->cellForRow(first);
        QVERIFY(cell);
        const bool hasActions = !tabStopsIn(cell).isEmpty();
        QTest::keyClick(focus(), Qt::Key_Tab);
        QPointer<QWidget> target = focus();
        QVERIFY(target);
        if (hasActions) {
            QVERIFY2(cell->isAncestorOf(target),
                     qPrintable(
                         QStringLiteral("Tab went to %1").arg(QString::fromLatin1(target->metaObject()->className()))));
            QCOMPARE(target, tabStopsIn(cell).first());
            QCOMPARE(*table->currentRow(), first);
            QVERIFY2(
                isRinged(target),
                qPrintable(QStringLiteral("the action (%1 %2) shows no focus")
                               .arg(QString::fromLatin1(target->metaObject()->className()), target->objectName())));
            m_listsWithActions.append(QString::fromLatin1(QTest::currentDataTag()));
        } else {
            if (!oneRow) {
                QCOMPARE(target, table);
                QVERIFY2(*table->currentRow() > first, "Tab did not go on to the next row");
            }
            table->setFocus(Qt::OtherFocusReason);
            target = table;
        }

        // Return or Space: acts once, however long held and however quickly pressed twice.
        const int selectedBefore = counting.selected;
        std::unique_ptr<QSignalSpy> acted;
        if (qobject_cast<QAbstractButton *>(target))
            acted = std::make_unique<QSignalSpy>(target.data(), SIGNAL(clicked(bool)));
        else if (target != table)
            acted = std::make_unique<QSignalSpy>(target.data(), SIGNAL(tapped()));
        holdThenPressAgain(target, Qt::Key(key));
        if (acted)
            QCOMPARE(acted->count(), 1);
        else
            QCOMPARE(counting.selected - selectedBefore, table->allowsSelection() ? 1 : 0);
        settle();
        QVERIFY(testsupport::quietSite(*m_site));
    }

    // Tab takes the controls that sit side by side in one bar (a top bar, a row's actions, a form's
    // buttons) in the order they sit in, left to right, on every screen.
    void tabGoesAlongABarLeftToRight_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : catalogueroutes::everyRoute(m_site->url()))
            QTest::addRow("%s", qPrintable(name)) << route;
    }

    void tabGoesAlongABarLeftToRight()
    {
        QFETCH(Route, route);
        Client client(*m_site);
        QVERIFY(client.open(route));
        QWidget *window = client.delegate.window();
        QList<QWidget *> stops;
        for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                stops.append(w);
        }
        const auto sideBySide = [](const QWidget *a, const QWidget *b) {
            return a->parentWidget() == b->parentWidget() && a->y() < b->y() + b->height() &&
                b->y() < a->y() + a->height();
        };
        for (qsizetype i = 0; i + 1 < stops.size(); ++i) {
            const QWidget *a = stops.at(i);
            const QWidget *b = stops.at(i + 1);
            if (!sideBySide(a, b))
                continue;
            QVERIFY2(a->x() < b->x(),
                     qPrintable(QStringLiteral("Tab goes from %1 at x %2 back to %3 at x %4 in %5")
                                    .arg(QString::fromLatin1(a->metaObject()->className()))
                                    .arg(a->x())
                                    .arg(QString::fromLatin1(b->metaObject()->className()))
                                    .arg(b->x())
                                    .arg(QString::fromLatin1(a->parentWidget()->metaObject()->className()))));
        }
    }

    // The home feed's first row: Tab reaches Like, Comment and Share in that order, each ringed;
    // a held Return on Like sends one like, Return on Comment opens the comments, on Share the
    // share screen.
    void homeFeedRowActions()
    {
        Client client(*m_site);
        TableView *table = client.homeFeedOnItsFirstRow();
        QVERIFY(table);
        auto *cell = qobject_cast<CustomFeedCell *>(table->cellForRow(*table->currentRow()));
        QVERIFY(cell);
        QVERIFY(cell->likeButton()->isVisible());
        const IndexPath row = *table->currentRow();
        const std::shared_ptr<Feed> item = cell->currentFeed();

        const auto tabTo = [&](Button *button) {
            tabUntil(button);
            QCOMPARE(focus(), button);
            QCOMPARE(*table->currentRow(), row);
            QVERIFY(isRinged(button));
        };
        tabTo(cell->likeButton());
        const bool wasLiked = item->fIsLiked.value_or(false);
        const QString method = wasLiked ? QStringLiteral("accountapi.unlike") : QStringLiteral("accountapi.like");
        m_site->clearRequests();
        holdThenPressAgain(cell->likeButton(), Qt::Key_Return);
        QTRY_COMPARE(m_site->requestsFor(method).size(), 1);
        // wait-ok: the like goes out after its pause; a second one would follow within it.
        QTest::qWait(CustomFeedCell::ButtonLikeDelayMs * 3);
        QCOMPARE(m_site->requestsFor(method).size(), 1);
        QCOMPARE(m_site->requestsFor(method).first().param(QStringLiteral("item_id")),
                 QString::number(item->fItemID.value_or(0)));
        QCOMPARE(item->fIsLiked.value_or(false), !wasLiked);
        QVERIFY(testsupport::quietSite(*m_site));

        // Comment, the next stop. Down from it goes to the next row, Up back to this one.
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focus(), cell->commentButton());
        QVERIFY(isRinged(cell->commentButton()));
        QTest::keyClick(focus(), Qt::Key_Down);
        QCOMPARE(focus(), table);
        QVERIFY(*table->currentRow() > row);
        QTest::keyClick(focus(), Qt::Key_Up);
        QCOMPARE(*table->currentRow(), row);
        // Return on Comment opens the comments.
        tabTo(cell->commentButton());
        QTest::keyClick(focus(), Qt::Key_Return);
        QTRY_COMPARE(client.topScreenName(), Routes::comments(item).screen);
        QVERIFY(testsupport::quietSite(*m_site));
        QVERIFY(KeyActions::pressBack(client.delegate.window()));
        client.settleTransitions();
        QTRY_COMPARE(client.listOnTop(), table);

        // Back on the list, the keyboard is on the row it left, and Tab reaches Share from there.
        QCOMPARE(focus(), table);
        QCOMPARE(*table->currentRow(), row);
        QVERIFY(table->showsCurrentRow());
        cell = qobject_cast<CustomFeedCell *>(table->cellForRow(row));
        QVERIFY(cell);
        tabTo(cell->shareButton());
        QTest::keyClick(focus(), Qt::Key_Space);
        QTRY_COMPARE(client.topScreenName(), Routes::share(item).screen);
        QVERIFY(testsupport::quietSite(*m_site));
    }

    // The ring shows where the keyboard is to a member using keys only: a mouse press hides it (the
    // focus stays), the next key shows it again, and a screen opened with the mouse shows none where
    // the focus moved on to.
    void aRingShowsOnlyToAMemberUsingKeys()
    {
        Client client(*m_site);
        TableView *table = client.homeFeedOnItsFirstRow();
        QVERIFY(table);
        auto *cell = qobject_cast<CustomFeedCell *>(table->cellForRow(*table->currentRow()));
        QVERIFY(cell);
        tabUntil(cell->likeButton());
        QCOMPARE(focus(), cell->likeButton());
        QVERIFY(isRinged(cell->likeButton()));

        // A press on the status strip at the top of the window, where nothing acts.
        QWidget *window = client.delegate.window();
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() / 2, 5));
        QCOMPARE(focus(), cell->likeButton());
        QVERIFY(!isRinged(cell->likeButton()));
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focus(), cell->commentButton());
        QVERIFY(isRinged(cell->commentButton()));

        // Comment clicked: the comments open, and the focus the list's screen held goes on into them
        // without a ring.
        const std::shared_ptr<Feed> item = cell->currentFeed();
        QTest::mouseClick(cell->commentButton(), Qt::LeftButton);
        QTRY_COMPARE(client.topScreenName(), Routes::comments(item).screen);
        client.settleTransitions();
        QVERIFY(testsupport::quietSite(*m_site));
        for (Button *button : window->findChildren<Button *>()) {
            if (button->isVisible())
                QVERIFY2(!isRinged(button), qPrintable(button->title()));
        }
    }

    // The focus belongs to the row, not to the cell the table reuses: scrolled away and back, or
    // reloaded, the row's action still has it; typing in a field keeps Up, Down, Return and Space.
    void focusSurvivesReuseAndFieldsKeepTheirKeys()
    {
        Client client(*m_site);
        TableView *table = client.homeFeedOnItsFirstRow();
        QVERIFY(table);
        const IndexPath row = *table->currentRow();
        QTest::keyClick(focus(), Qt::Key_Tab);
        QPointer<QWidget> action = focus();
        QVERIFY(action && action != table);
        const qsizetype place = tabStopsIn(table->cellForRow(row)).indexOf(action);

        table->reloadData();
        QVERIFY(table->cellForRow(row));
        QCOMPARE(focus(), tabStopsIn(table->cellForRow(row)).value(place));
        QVERIFY(isRinged(focus()));

        // Scrolled far away, the row's cell serves another row; the list holds the focus meanwhile.
        table->setContentOffset(table->contentHeight());
        QTRY_VERIFY(!table->cellForRow(row));
        QCOMPARE(focus(), table);
        QCOMPARE(*table->currentRow(), row);
        QTest::keyClick(focus(), Qt::Key_Tab);
        QVERIFY(table->cellForRow(row));
        QCOMPARE(focus(), tabStopsIn(table->cellForRow(row)).value(0));

        // A field in a row keeps its keys.
        auto *field = new QLineEdit(table->cellForRow(row));
        field->show();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("a b"));
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Space, Qt::Key_Return})
            QTest::keyClick(field, key);
        QCOMPARE(field->text(), QStringLiteral("a b "));
        QCOMPARE(focus(), field);
        QCOMPARE(*table->currentRow(), row);
        delete field;
    }

    // Tab stops only where the member sees the ring, in a scope that takes Tab round itself as in
    // the window's own chain: a page slid aside in a strip of pages gives no stop, and a field below
    // the fold of a scroll area is a stop, scrolled into view as it takes the keyboard.
    void tabStopsOnlyWhereTheRingShows_data()
    {
        QTest::addColumn<bool>("scope");
        QTest::addRow("within a scope") << true;
        QTest::addRow("along the window's chain") << false;
    }

    void tabStopsOnlyWhereTheRingShows()
    {
        QFETCH(bool, scope);
        QWidget window;
        window.resize(320, 300);
        auto *strip = new QWidget(&window);
        strip->setGeometry(0, 0, 320, 60);
        auto *pages = new QWidget(strip);
        pages->setGeometry(0, 0, 640, 60);
        auto *shownPage = new QPushButton(QStringLiteral("On this page"), pages);
        shownPage->setGeometry(10, 10, 120, 40);
        auto *asidePage = new QPushButton(QStringLiteral("On the page aside"), pages);
        asidePage->setGeometry(330, 10, 120, 40);
        auto *area = new QScrollArea(&window);
        area->setGeometry(0, 60, 320, 240);
        area->setFocusPolicy(Qt::NoFocus);
        auto *form = new QWidget;
        form->resize(300, 900);
        QList<QWidget *> fields;
        for (int top : {10, 400, 800}) {
            auto *field = new QLineEdit(form);
            field->setGeometry(10, top, 280, 30);
            fields.append(field);
        }
        area->setWidget(form);
        for (QPushButton *button : {shownPage, asidePage})
            button->setFocusPolicy(Qt::StrongFocus);
        if (scope)
            FocusRing::keepTabWithin(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        shownPage->setFocus(Qt::OtherFocusReason);
        const QList<QWidget *> expected{shownPage, fields[0], fields[1], fields[2]};
        for (bool back : {false, true}) {
            QList<QWidget *> reached{focus()};
            for (int i = 0; i < 8; ++i) {
                if (scope)
                    FocusRing::tabWithin(&window, !back);
                else
                    QTest::keyClick(focus(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                                    back ? Qt::ShiftModifier : Qt::NoModifier);
                QWidget *now = focus();
                QVERIFY(now);
                QVERIFY2(now != asidePage, "Tab stopped on the page slid aside");
                QVERIFY2(
                    visiblePartOf(now).size() == now->size(),
                    qPrintable(QStringLiteral("Tab stopped out of view at %1").arg(now->mapTo(&window, QPoint()).y())));
                if (reached.contains(now))
                    break;
                reached.append(now);
            }
            std::sort(reached.begin(), reached.end());
            QList<QWidget *> all = expected;
            std::sort(all.begin(), all.end());
            QCOMPARE(reached, all);
        }
    }

    // A side panel slid open takes the keyboard from the list under it, and gives it back when
    // it closes.
    void aPanelSlidOpenTakesTheKeys()
    {
        Client client(*m_site);
        TableView *table = client.homeFeedOnItsFirstRow();
        QVERIFY(table);
        const IndexPath row = *table->currentRow();
        SidePanelController *shell = shellOf(client.delegate.rootNavigationController());
        QVERIFY(shell);
        shell->showLeftPanel(false);
        QVERIFY(focus() && (focus() == shell->leftPanel() || shell->leftPanel()->isAncestorOf(focus())));
        // Down no longer moves the list under the panel.
        QTest::keyClick(focus(), Qt::Key_Down);
        QCOMPARE(*table->currentRow(), row);
        shell->showCenterPanel(false);
        QCOMPARE(focus(), table);
        QCOMPARE(*table->currentRow(), row);
    }

    // Every form the catalogue opens has the keyboard in its first field; Tab goes from field to
    // field in reading order, a text area taking it as a move, before it reaches the bar's
    // controls; it reaches every control the member sees (a switch, a row below the fold), each
    // control it stops at shows a ring the eye can see, and a switch answers Space. Every choice
    // list of the form works by keys (checkChoiceListsByKeys).
    void everyFormOpensInItsFirstField_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : catalogueroutes::everyRoute(m_site->url()))
            QTest::addRow("%s", qPrintable(name)) << route;
        for (const auto &[name, route] : demoItems())
            QTest::addRow("%s", qPrintable(name)) << route;
        // A page the member owns: its composer offers to post as the page or as the member.
        auto page = EntityStore::shared().create<Page>();
        page->pID = 4;
        page->pOwnerId = fixture::demoAccount().id;
        page->pTitle = QStringLiteral("Harbour Bakery");
        auto member = EntityStore::shared().create<User>();
        member->uID = fixture::demoAccount().id;
        QTest::addRow("status composer, own page") << Routes::pageStatusComposer(page, member);
    }

    void everyFormOpensInItsFirstField()
    {
        QFETCH(Route, route);
        Client client(*m_site);
        QVERIFY(client.open(route));
        ViewController *top = KeyActions::screenOnTop(client.delegate.window()).screen;
        QVERIFY(top);
        QList<QWidget *> fields = tabStopsIn(top);
        fields.removeIf([](const QWidget *stop) { return !isTypingField(stop); });
        if (fields.isEmpty())
            return;
        m_forms.append(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(focus() == fields.first(),
                 qPrintable(QStringLiteral("opened with the keyboard in %1, not in its first field %2")
                                .arg(nameOf(focus()), nameOf(fields.first()))));

        // Tab on through the screen's controls. One step goes to the next control of the screen,
        // null when it leaves the screen or comes back to one; a date's editor takes Tab from one
        // part of the date to the next, and no step types into the field it leaves.
        QList<QWidget *> stops{focus()};
        bool typed = false;
        const auto step = [&stops, &typed, top](bool back) -> QWidget * {
            QWidget *now = focus();
            for (int part = 0; part < 8 && now; ++part) {
                QWidget *from = now;
                const QString text = textOf(from);
                QTest::keyClick(from, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
                typed = typed || textOf(from) != text;
                now = focus();
                if (now != from || !qobject_cast<QAbstractSpinBox *>(now))
                    break;
            }
            return now && top->isAncestorOf(now) && !stops.contains(now) ? now : nullptr;
        };
        // Each stop shows once it has the keys: a stop off screen (a page slid aside) would leave
        // the member with no ring, and one below the fold is scrolled into view.
        const auto offScreen = [](const QWidget *now) {
            const QRect part = visiblePartOf(now);
            // Half of it each way at least (a Back button reaches a little past the edge of the
            // screen; a text area taller than the screen shows a screenful).
            if (2 * part.width() >= now->width() && (2 * part.height() >= now->height() || part.height() >= 200))
                return QString();
            const QPoint at = now->mapTo(now->window(), QPoint());
            return QStringLiteral("%1 at %2,%3 shows %4x%5 of it")
                .arg(nameOf(now))
                .arg(at.x())
                .arg(at.y())
                .arg(part.width())
                .arg(part.height());
        };
        QVERIFY2(offScreen(focus()).isEmpty(), qPrintable(QStringLiteral("opened in ") + offScreen(focus())));
        while (QWidget *now = stops.size() < 60 ? step(false) : nullptr) {
            QVERIFY2(offScreen(now).isEmpty(), qPrintable(QStringLiteral("Tab stops at ") + offScreen(now)));
            stops.append(now);
            // A date or choice editor shows the style's own focus frame, keys or not.
            const bool editor = qobject_cast<QAbstractSpinBox *>(now) || qobject_cast<QComboBox *>(now);
            QVERIFY2(isTypingField(now) || qobject_cast<TableView *>(now) || (editor ? isRinged(now) : ringShows(now)),
                     qPrintable(QStringLiteral("Tab stops at %1 with no ring to be seen").arg(nameOf(now))));
            if (auto *control = qobject_cast<CustomUISwitch *>(now)) {
                const bool was = control->isOn();
                QTest::keyClick(control, Qt::Key_Space);
                QVERIFY2(control->isOn() != was, "Space left a switch as it was");
            }
        }
        QVERIFY2(!typed, "Tab typed into the field it left");
        QList<QWidget *> reached = stops;
        reached.removeIf([&fields](QWidget *stop) { return !fields.contains(stop); });
        const auto names = [](const QList<QWidget *> &widgets) {
            QStringList list;
            for (const QWidget *widget : widgets)
                list.append(nameOf(widget) + QLatin1Char('@') + QString::number(widget->mapToGlobal(QPoint()).y()));
            return list.join(QStringLiteral(", "));
        };
        QVERIFY2(reached == fields,
                 qPrintable(QStringLiteral("Tab went %1; the fields are %2").arg(names(stops), names(fields))));
        // What lies above the first field (the choice of a wall, a Back beside the field) Shift+Tab
        // reaches from it.
        const qsizetype forward = stops.size();
        fields.first()->setFocus(Qt::BacktabFocusReason);
        while (QWidget *now = step(true)) {
            QVERIFY2(offScreen(now).isEmpty(), qPrintable(QStringLiteral("Shift+Tab stops at ") + offScreen(now)));
            stops.append(now);
        }
        QList<QWidget *> missed = controlsOf(top);
        missed.removeIf([&stops](const QWidget *control) {
            return std::any_of(stops.cbegin(), stops.cend(), [control](const QWidget *stop) {
                return stop == control || control->isAncestorOf(stop);
            });
        });
        QVERIFY2(
            missed.isEmpty(),
            qPrintable(
                QStringLiteral("Tab and Shift+Tab went %1 and never reached %2").arg(names(stops), names(missed))));
        // No control of the bar (what holds the Back button) before the last control of the form
        // Tab reaches, below the fold too. What lies above the first field Tab reaches after the
        // bar, coming round to the top of the screen.
        const QAbstractButton *back = KeyActions::leavingButton(top);
        const QWidget *bar = back && back->parentWidget() != top ? back->parentWidget() : nullptr;
        const int firstFieldTop = fields.first()->mapTo(top, QPoint()).y();
        qsizetype lastOfForm = 0;
        for (const QWidget *control : controlsOf(top)) {
            const bool above = control->mapTo(top, QPoint(0, control->height())).y() <= firstFieldTop;
            if ((!bar || !bar->isAncestorOf(control)) && !above)
                lastOfForm = qMax(lastOfForm, stops.first(forward).indexOf(control));
        }
        for (qsizetype i = 0; bar && i < lastOfForm; ++i) {
            QVERIFY2(!bar->isAncestorOf(stops.at(i)),
                     qPrintable(QStringLiteral("Tab reaches %1 of the bar before %2 of the form")
                                    .arg(nameOf(stops.at(i)), nameOf(stops.at(lastOfForm)))));
        }
        checkChoiceListsByKeys(top);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(testsupport::quietSite(*m_site));
    }

    // The choice lists of the form on top open by Return on their button with the keyboard on the
    // row checked; Up and Down move, Return chooses, Escape closes keeping the choice, and the
    // keyboard comes back to the form.
    void checkChoiceListsByKeys(ViewController *top)
    {
        // Presses come as quickly as a test sends them: each counts, as the member's would apart.
        QStyleHints *hints = QGuiApplication::styleHints();
        const int interval = hints->mouseDoubleClickInterval();
        hints->setMouseDoubleClickInterval(0);
        const auto restore = qScopeGuard([hints, interval] { hints->setMouseDoubleClickInterval(interval); });
        // Each run of keys, and where it leaves the choice: the rows stop at the list's ends, and
        // Escape keeps the row checked.
        const QList<QList<Qt::Key>> runs{{Qt::Key_Down, Qt::Key_Return},
                                         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return},
                                         {Qt::Key_Down, Qt::Key_Escape},
                                         {Qt::Key_Up, Qt::Key_Return}};
        for (const auto &[list, opener] : choiceListsOf(top)) {
            QVERIFY2(opener, "a choice list whose button the test does not know");
            // A wall that offers no choice (an event's) shows no button.
            if (!opener->isVisible())
                continue;
            m_choiceLists.append(QString::fromLatin1(QTest::currentDataTag()));
            const int rows = int(list->choices().size());
            QVERIFY(rows > 1);
            for (const QList<Qt::Key> &keys : runs) {
                tabUntil(opener);
                QCOMPARE(focus(), opener);
                const int checked = list->selectedRow();
                QTest::keyClick(opener, Qt::Key_Return);
                QVERIFY2(list->isVisible(), "Return on its button did not open the list");
                QCOMPARE(focus(), list);
                QVERIFY(list->currentRow() && list->currentRow()->row == checked);
                QVERIFY(list->showsCurrentRow());
                int row = checked;
                for (Qt::Key key : keys) {
                    QTest::keyClick(focus(), key);
                    if (key == Qt::Key_Down || key == Qt::Key_Up) {
                        row = qBound(0, row + (key == Qt::Key_Down ? 1 : -1), rows - 1);
                        QVERIFY(list->currentRow() && list->currentRow()->row == row);
                    }
                }
                QVERIFY2(list->isHidden(), "the list stayed open");
                QCOMPARE(list->selectedRow(), keys.last() == Qt::Key_Escape ? checked : row);
                QVERIFY2(focus() && top->isAncestorOf(focus()) && !list->isAncestorOf(focus()),
                         qPrintable(QStringLiteral("the keyboard went to %1").arg(nameOf(focus()))));
            }
        }
    }

    // A comment sent by Return leaves the keyboard in its field: what the member types next lands
    // there, on every screen with a comment bar.
    void aCommentSentByReturnKeepsTheField_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addRow("feed comments") << Route();
        for (const auto &[name, route] : demoItems())
            QTest::addRow("%s", qPrintable(name)) << route;
    }

    void aCommentSentByReturnKeepsTheField()
    {
        QFETCH(Route, route);
        Client client(*m_site);
        if (route.screen.isEmpty()) {
            // The home feed's first row, its Comment pressed by keys.
            TableView *table = client.homeFeedOnItsFirstRow();
            QVERIFY(table);
            auto *cell = qobject_cast<CustomFeedCell *>(table->cellForRow(*table->currentRow()));
            QVERIFY(cell);
            tabUntil(cell->commentButton());
            QTest::keyClick(focus(), Qt::Key_Return);
            QTRY_COMPARE(client.topScreenName(), Routes::comments(cell->currentFeed()).screen);
            client.settleTransitions();
            QVERIFY(testsupport::quietSite(*m_site));
        } else {
            QVERIFY(client.open(route));
        }
        QPointer<QLineEdit> field = qobject_cast<QLineEdit *>(focus());
        QVERIFY2(field, qPrintable(QStringLiteral("the keyboard is in %1").arg(nameOf(focus()))));
        m_site->clearRequests();
        QTest::keyClicks(field, QStringLiteral("First words"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.comment")).size(), 1);
        QTRY_VERIFY(field && field->text().isEmpty());
        QVERIFY(testsupport::quietSite(*m_site));
        settle();
        QCOMPARE(focus(), field.data());
        QTest::keyClicks(focus(), QStringLiteral("and more"));
        QCOMPARE(field->text(), QStringLiteral("and more"));
    }

    // What lies over a screen takes Escape and Alt+Left: the pop-up, the zoomed picture or the
    // sheet goes, and the screen under it stays.
    void anOverlayTakesTheBackKeys_data()
    {
        QTest::addColumn<Overlay>("overlay");
        QTest::addColumn<bool>("escape");
        const QList<QPair<Overlay, const char *>> overlays{{Overlay::MailPopUp, "mail pop-up"},
                                                           {Overlay::FriendPopUp, "friend requests pop-up"},
                                                           {Overlay::NotificationPopUp, "notifications pop-up"},
                                                           {Overlay::ZoomedListingPicture, "zoomed listing picture"},
                                                           {Overlay::TwitterSheet, "Twitter sheet"}};
        for (const auto &[overlay, name] : overlays) {
            QTest::addRow("%s/Escape", name) << overlay << true;
            QTest::addRow("%s/Alt+Left", name) << overlay << false;
        }
    }

    void anOverlayTakesTheBackKeys()
    {
        QFETCH(Overlay, overlay);
        QFETCH(bool, escape);
        Client client(*m_site);
        QPointer<QWidget> laid = client.openOverlay(overlay);
        QVERIFY(laid);
        const ScreenUnder under = client.screenUnder();
        QVERIFY(under.screen);
        QVERIFY2(focus() && (focus() == laid || laid->isAncestorOf(focus())),
                 qPrintable(QStringLiteral("the keyboard is in %1").arg(nameOf(focus()))));
        // Tab stays inside.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(focus(), Qt::Key_Tab);
            QVERIFY2(focus() == laid || laid->isAncestorOf(focus()),
                     qPrintable(QStringLiteral("Tab went to %1").arg(nameOf(focus()))));
        }
        QTest::keyClick(focus(), escape ? Qt::Key_Escape : Qt::Key_Left, escape ? Qt::NoModifier : Qt::AltModifier);
        settle();
        const auto *popup = qobject_cast<CustomPopUpViewController *>(laid.data());
        QTRY_VERIFY2(!laid || !laid->isVisible() || (popup && popup->isDismissing()), "the overlay stayed");
        client.settleTransitions();
        QVERIFY2(under.screen, "the screen under the overlay went");
        QCOMPARE(KeyActions::screenOnTop(client.delegate.window()).screen, under.screen.data());
        QCOMPARE(under.stack->topViewController(), under.screen.data());
        QVERIFY(testsupport::quietSite(*m_site));
    }

    // Every screen the catalogue lays over the window (the search, the photo viewer, the video
    // player): Tab and Shift+Tab go round its own controls, never to the screen beneath, and
    // Escape closes it, the keyboard going back to the row it was on.
    void aRouteOverlayKeepsTabAndGivesTheKeysBack_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : catalogueroutes::everyRoute(m_site->url())) {
            if (route.presentation == Route::Presentation::Overlay && RouteOpener::canMakeScreen(route))
                QTest::addRow("%s", qPrintable(name)) << route;
        }
    }

    void aRouteOverlayKeepsTabAndGivesTheKeysBack()
    {
        QFETCH(Route, route);
        Client client(*m_site);
        QPointer<TableView> list = client.homeFeedOnItsFirstRow();
        QVERIFY(list);
        QCOMPARE(focus(), list.data());
        ViewController *under = KeyActions::screenOnTop(client.delegate.window()).screen;
        QVERIFY(under);
        QPointer<ViewController> laid = RouteOpener::open(under, route);
        QVERIFY(laid);
        client.settleTransitions();
        const auto inside = [&laid] { return laid && focus() && (focus() == laid || laid->isAncestorOf(focus())); };
        QTRY_VERIFY2(inside(), qPrintable(QStringLiteral("the keyboard is in %1").arg(nameOf(focus()))));
        qsizetype stops = 0;
        for (QWidget *w : laid->findChildren<QWidget *>()) {
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                ++stops;
        }
        // Round it more than once each way.
        for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
            for (qsizetype i = 0; i < stops + 3; ++i) {
                QTest::keyClick(focus(), Qt::Key_Tab, modifier);
                QVERIFY2(inside(),
                         qPrintable(QStringLiteral("%1 went to %2 under the overlay")
                                        .arg(modifier == Qt::NoModifier ? "Tab" : "Shift+Tab")
                                        .arg(nameOf(focus()))));
            }
        }
        // Escape closes what is open in it first (the viewer's comment panel), then the overlay.
        for (int i = 0; i < 3 && laid && laid->isVisible(); ++i) {
            QTest::keyClick(focus(), Qt::Key_Escape);
            settle();
        }
        QTRY_VERIFY2(!laid || !laid->isVisible(), "Escape left the overlay open");
        client.settleTransitions();
        QVERIFY(list);
        QCOMPARE(focus(), list.data());
        QVERIFY(testsupport::quietSite(*m_site));
    }

    // Choosing to share on a friend's wall, by a click or by keys, puts the keyboard in the
    // friend's name: what the member types next goes there, not into the message.
    void aFriendsWallTakesTheFriendsName_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::addRow("click") << false;
        QTest::addRow("keys") << true;
    }

    void aFriendsWallTakesTheFriendsName()
    {
        QFETCH(bool, byKeys);
        Client client(*m_site);
        // An item that may be posted again, so the share has its wall page.
        const auto item = catalogueroutes::feedItem(QStringLiteral("user_status"), m_site->url());
        item->fIsPostedEnabled = true;
        QVERIFY(client.open(Routes::share(item)));
        auto *share = qobject_cast<ShareViewController *>(KeyActions::screenOnTop(client.delegate.window()).screen);
        QVERIFY(share);
        ShareStatusViewController *wall = share->wallPage();
        QVERIFY(wall);
        QCOMPARE(focus(), wall->commentTextField());
        if (byKeys) {
            tabUntil(wall->friendWallButton());
            QCOMPARE(focus(), wall->friendWallButton());
            QTest::keyClick(focus(), Qt::Key_Return);
        } else {
            QTest::mouseClick(wall->friendWallButton(), Qt::LeftButton);
        }
        QVERIFY(wall->searchTextField()->isVisible());
        QCOMPARE(focus(), wall->searchTextField());
        QTest::keyClicks(focus(), QStringLiteral("Ali"));
        QCOMPARE(wall->searchTextField()->text(), QStringLiteral("Ali"));
        QCOMPARE(wall->commentTextField()->text(), QString());
        QVERIFY(testsupport::quietSite(*m_site));
    }

    // A badge's pop-up opened by keys: Down rings its first row, Return opens that row and the
    // pop-up goes.
    void aPopUpsRowsWorkByKeys_data()
    {
        QTest::addColumn<Overlay>("overlay");
        QTest::addRow("mail") << Overlay::MailPopUp;
        QTest::addRow("friend requests") << Overlay::FriendPopUp;
        QTest::addRow("notifications") << Overlay::NotificationPopUp;
    }

    void aPopUpsRowsWorkByKeys()
    {
        QFETCH(Overlay, overlay);
        Client client(*m_site);
        QPointer<QWidget> laid = client.openOverlay(overlay);
        QVERIFY(laid);
        auto *popup = qobject_cast<CustomPopUpViewController *>(laid.data());
        QVERIFY(popup);
        const ScreenUnder under = client.screenUnder();
        QTRY_VERIFY(qobject_cast<TableView *>(focus()) && popup->isAncestorOf(focus()));
        auto *list = qobject_cast<TableView *>(focus());
        QTRY_VERIFY(rowCount(list) > 0);
        QTest::keyClick(focus(), Qt::Key_Down);
        QVERIFY2(list->currentRow(), "Down chose no row");
        QVERIFY(list->showsCurrentRow());
        checkRowInView(list, *list->currentRow());
        QTest::keyClick(focus(), Qt::Key_Return);
        QTRY_VERIFY(!popup || popup->isDismissing());
        client.settleTransitions();
        QTRY_VERIFY2(KeyActions::screenOnTop(client.delegate.window()).screen != under.screen.data(),
                     "Return opened no row");
        QVERIFY(testsupport::quietSite(*m_site));
    }

private:
    // Items the site has, whose screens show their comment bars.
    static QList<QPair<QString, Route>> demoItems()
    {
        return {{QStringLiteral("listing"), Routes::item(QStringLiteral("marketplace"), 700, QString())},
                {QStringLiteral("video"), Routes::item(QStringLiteral("video"), 801, QString())},
                {QStringLiteral("blog entry"),
                 Routes::item(QStringLiteral("blog"), fixture::blogs::FirstBlogId + 1, QString())},
                {QStringLiteral("song"), Routes::song(fixture::music::LikedSevenSongId, QVariant())}};
    }

    static void checkRowInView(TableView *table, const IndexPath &path)
    {
        const QRectF row = table->rectForRow(path).translated(0, -table->contentOffset());
        const qreal height = table->viewport()->height();
        QVERIFY2(row.top() >= 0 && (row.bottom() <= height + 1 || row.height() > height),
                 qPrintable(QStringLiteral("row %1/%2 at %3..%4 in a list %5 high")
                                .arg(path.section)
                                .arg(path.row)
                                .arg(row.top())
                                .arg(row.bottom())
                                .arg(height)));
        // The ring runs down the row's left edge.
        const QRect edge(0, int(row.top()), 3, int(qMin(row.height(), height - row.top())));
        QVERIFY2(ringPixels(table->viewport(), edge) >= edge.height(), "the current row shows no ring");
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
    QStringList m_lists;
    QStringList m_listsWithActions;
    QStringList m_forms;
    QStringList m_choiceLists;
};

QUORVIA_TEST_MAIN(TestListKeys)
#include "tst_listkeys.moc"
