// Menus, sheets, search fields and choosers by keys: the side menu, however it is brought up over
// any module's screen, opens with a ring on the entry shown and moves by the arrows; a sheet opens
// with the keys on its first button that destroys nothing; a search field's Down goes into its
// hits, where Return chooses; a chooser opens on its checked row and finds a row as its name is
// typed. The screens come from the route catalogue and the choosers from the forms that open them.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "keystesting.h"
#include "support/testsupport.h"

#include "core/routes.h"
#include "feed/centerviewcontroller.h"
#include "feed/sharestatusviewcontroller.h"
#include "feed/shareviewcontroller.h"
#include "feed/statusviewcontroller.h"
#include "fixture-site/fixturesite.h"
#include "marketplace/createlisttingviewcontroller.h"
#include "platform/html.h"
#include "platform/ui/alert.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/tableview.h"
#include "shell/chooseoptionvc.h"
#include "shell/menurouting.h"
#include "shell/newleftviewcontroller.h"
#include "shell/optionformviewcontroller.h"
#include "shell/topbarviewcontroller.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

Q_DECLARE_METATYPE(Route)

using namespace apptesting;
using namespace keystesting;

namespace {

// Answers a picker at once with nothing picked, and says which source was asked for.
class PickerStandIn : public ImagePicker::Backend
{
public:
    PickerStandIn() { ImagePicker::setBackend(this); }
    ~PickerStandIn() override { ImagePicker::setBackend(nullptr); }
    bool isSourceAvailable(ImagePicker::Source) override { return true; }
    void pick(ImagePicker::Source source, int, QWidget *, ImagePicker::Picked picked) override
    {
        asked.append(source);
        picked({}, 0);
    }
    QList<ImagePicker::Source> asked;
};

enum class Sheet { OwnPost, StatusPhotoSource, ListingPhotoSource };

bool insideAlert(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const AlertOverlay *>(w))
            return true;
    }
    return false;
}

QString buttonText(const QWidget *widget)
{
    const auto *button = qobject_cast<const QPushButton *>(widget);
    return button ? button->text() : QString();
}

}

Q_DECLARE_METATYPE(Sheet)

class TestMenuKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = startClientSite();
        QVERIFY(m_site);
        // The walk presses a button again sooner than a member would: a press within the
        // double-click interval would count as the same press.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    // The menu brought up over every screen it opens (each of its entries but the account's), by
    // Return on the bar's menu button or by Escape where the screen's Back brings it up, has the
    // keys on the entry of the screen shown, ringed; Down moves the ring to the next entry, and
    // scrolls nothing while that entry shows; Return on an entry opens its screen.
    void theMenuRingsItsEntryAndMovesByArrows_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::addRow("Return on the menu button") << false;
        QTest::addRow("Escape") << true;
    }

    void theMenuRingsItsEntryAndMovesByArrows()
    {
        QFETCH(bool, byEscape);
        Client client(*m_site);
        QVERIFY(client.open(Routes::homeFeed(false)));
        SidePanelController *shell = shellOf(client.delegate.rootNavigationController());
        NewLeftViewController *menu = menuOf(shell);
        QVERIFY(menu);
        QVERIFY(bringUpMenu(client, false));
        TableView *entries = menu->sideBarTableView();
        QTRY_VERIFY(entries->isVisible() && entries->numberOfRows(MenuRouting::Modules) > 0);
        QList<IndexPath> screens;
        for (int section : {int(MenuRouting::Favorite), int(MenuRouting::Modules), int(MenuRouting::Pages)}) {
            for (int row = 0; row < entries->numberOfRows(section); ++row)
                screens.append({section, row});
        }
        int broughtUp = 0;
        for (const IndexPath &entry : screens) {
            const QString name = QStringLiteral("entry %1/%2").arg(entry.section).arg(entry.row);
            // The menu is up, the keys in it: to the entry by Down, Return opens its screen.
            QTRY_COMPARE(focus(), entries);
            QVERIFY2(entries->currentRow() && entries->showsCurrentRow(), qPrintable(name));
            QCOMPARE(*entries->currentRow(), menu->indexViewSelected());
            for (int i = 0; i < 40 && *entries->currentRow() != entry; ++i) {
                const IndexPath before = *entries->currentRow();
                QTest::keyClick(focus(), before < entry ? Qt::Key_Down : Qt::Key_Up);
                QVERIFY2(*entries->currentRow() != before,
                         qPrintable(name + QStringLiteral(": the arrow did not move")));
            }
            QCOMPARE(*entries->currentRow(), entry);
            QSignalSpy routed(menu, &NewLeftViewController::routed);
            QTest::keyClick(focus(), Qt::Key_Return);
            QTRY_COMPARE(routed.size(), 1);
            client.settleTransitions();
            QVERIFY(testsupport::quietSite(*m_site));
            QVERIFY2(menu->indexViewSelected() == entry, qPrintable(name));

            // Brought up again over that screen: the ring on its entry, Down moves it without a scroll.
            if (!bringUpMenu(client, byEscape)) {
                QVERIFY2(byEscape, qPrintable(name + QStringLiteral(": no menu button")));
                QVERIFY(bringUpMenu(client, false));
            } else {
                ++broughtUp;
            }
            QTRY_COMPARE(focus(), entries);
            QVERIFY2(entries->currentRow() && *entries->currentRow() == entry, qPrintable(name));
            QVERIFY2(entries->showsCurrentRow(), qPrintable(name));
            const qreal offset = entries->contentOffset();
            QTest::keyClick(focus(), Qt::Key_Down);
            QVERIFY2(*entries->currentRow() > entry, qPrintable(name + QStringLiteral(": Down did not move")));
            QVERIFY(entries->showsCurrentRow());
            const QRectF next = entries->rectForRow(*entries->currentRow());
            if (next.bottom() <= offset + entries->viewport()->height())
                QCOMPARE(entries->contentOffset(), offset);
            QTest::keyClick(focus(), Qt::Key_Up);
            QCOMPARE(*entries->currentRow(), entry);
        }
        // Escape brings the menu up over the screens whose Back is the menu (a page, the inbox).
        QVERIFY(broughtUp > 0);
    }

    // Typing in the menu finds an entry by its name.
    void theMenuFindsAnEntryByTyping()
    {
        Client client(*m_site);
        QVERIFY(client.open(Routes::homeFeed(false)));
        NewLeftViewController *menu = menuOf(shellOf(client.delegate.rootNavigationController()));
        QVERIFY(menu && bringUpMenu(client, false));
        TableView *entries = menu->sideBarTableView();
        QTRY_VERIFY(entries->isVisible() && entries->numberOfRows(MenuRouting::Modules) > 1);
        QTRY_COMPARE(focus(), entries);
        // The modules' names as the menu shows them, in its order.
        QStringList names;
        for (const std::shared_ptr<Module> &module : menu->currentModules())
            names.append(Html::plainText(module->mName.value_or(QString())));
        QVERIFY(names.size() > 1);
        const QString typed = names.last().left(4);
        QTest::keyClicks(focus(), typed);
        QVERIFY(entries->currentRow());
        QCOMPARE(entries->currentRow()->section, int(MenuRouting::Modules));
        QVERIFY2(names.value(entries->currentRow()->row).startsWith(typed, Qt::CaseInsensitive),
                 qPrintable(names.value(entries->currentRow()->row)));
        QVERIFY(entries->showsCurrentRow());
    }

    // Every sheet opens with the keys on its first button that destroys nothing, ringed: Return
    // at once acts on it, and the first Tab never lands on a destructive button.
    void aSheetStartsOnItsFirstHarmlessButton_data()
    {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<QString>("harmless");
        QTest::addColumn<QString>("destructive");
        QTest::addRow("own post's row sheet") << Sheet::OwnPost << QStringLiteral("Report") << QStringLiteral("Delete");
        QTest::addRow("status composer's photo source") << Sheet::StatusPhotoSource << QString() << QString();
        QTest::addRow("listing form's photo source") << Sheet::ListingPhotoSource << QString() << QString();
    }

    void aSheetStartsOnItsFirstHarmlessButton()
    {
        QFETCH(Sheet, sheet);
        QFETCH(QString, harmless);
        QFETCH(QString, destructive);
        Client client(*m_site);
        Alert::setPresenter(nullptr);
        const auto restore = qScopeGuard([&client] { Alert::setPresenter(&client.alerts); });
        PickerStandIn picker;
        QWidget *window = client.delegate.window();
        auto member = EntityStore::shared().create<User>();
        member->uID = fixture::demoAccount().id;
        auto own = catalogueroutes::feedItem(QStringLiteral("user_status"), m_site->url());
        own->fCanDelete = true;
        switch (sheet) {
        case Sheet::OwnPost: {
            QVERIFY(client.open(Routes::homeFeed(false)));
            auto *feed = qobject_cast<CenterViewController *>(KeyActions::screenOnTop(window).screen);
            QVERIFY(feed);
            feed->reportButtonPressedAtFeed(own);
            break;
        }
        case Sheet::StatusPhotoSource: {
            QVERIFY(client.open(Routes::statusComposer(member)));
            auto *composer = qobject_cast<StatusViewController *>(KeyActions::screenOnTop(window).screen);
            QVERIFY(composer);
            composer->photoButtonPressed();
            break;
        }
        case Sheet::ListingPhotoSource: {
            QVERIFY(client.open(Routes::newListing()));
            auto *form = qobject_cast<CreateListtingViewController *>(KeyActions::screenOnTop(window).screen);
            QVERIFY(form);
            form->photoButtonPessed();
            break;
        }
        }
        AlertOverlay *overlay = AlertOverlay::askingIn(window);
        QVERIFY(overlay);
        QVERIFY2(insideAlert(focus()) && qobject_cast<QPushButton *>(focus()),
                 qPrintable(QStringLiteral("the keyboard is on %1").arg(nameOf(focus()))));
        const QList<QPushButton *> buttons = overlay->findChildren<QPushButton *>();
        const QString first = buttonText(focus());
        if (!harmless.isEmpty())
            QCOMPARE(first, harmless);
        else
            QCOMPARE(first, buttons.first()->text());
        // The first Tab goes on to a harmless button.
        QTest::keyClick(focus(), Qt::Key_Tab);
        QVERIFY(insideAlert(focus()));
        if (!destructive.isEmpty())
            QVERIFY2(buttonText(focus()) != destructive, "Tab went to the destructive button");
        QTest::keyClick(focus(), Qt::Key_Backtab);
        QCOMPARE(buttonText(focus()), first);
        // Return at once acts on it.
        QSignalSpy answered(overlay, &AlertOverlay::answered);
        QTest::keyClick(focus(), Qt::Key_Return);
        QTRY_COMPARE(answered.size(), 1);
        const int index = answered.first().first().toInt();
        QVERIFY(index >= 0 && index < buttons.size());
        QCOMPARE(buttons.at(index)->text(), first);
        if (sheet != Sheet::OwnPost)
            QTRY_COMPARE(picker.asked, QList<ImagePicker::Source>{ImagePicker::Source::PhotoLibrary});
        client.settleTransitions();
        QVERIFY(testsupport::quietSite(*m_site));
    }

    // The share screen's friend search: Down from the name typed goes into the friends found, the
    // first ringed, Down and Up move along them, Return chooses the one ringed, Up from the first
    // goes back to the search.
    void aSearchFieldMovesIntoItsHits()
    {
        Client client(*m_site);
        QVERIFY(client.open(Routes::share(catalogueroutes::feedItem(QStringLiteral("user_status"), m_site->url()))));
        auto *share = qobject_cast<ShareViewController *>(KeyActions::screenOnTop(client.delegate.window()).screen);
        QVERIFY(share);
        ShareStatusViewController *wall = share->wallPage();
        wall->yourFriendWallBtnPressed();
        QLineEdit *search = wall->searchTextField();
        QTRY_COMPARE(focus(), search);
        QTest::keyClicks(search, QStringLiteral("a"));
        wall->searchWithString(search->text());
        TableView *hits = wall->friendTableView();
        QTRY_VERIFY(hits->isVisible() && hits->numberOfRows(0) > 1);
        QVERIFY(testsupport::quietSite(*m_site));

        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(focus(), hits);
        QCOMPARE(hits->currentRow(), std::optional<IndexPath>(IndexPath{0, 0}));
        QVERIFY(hits->showsCurrentRow());
        QTest::keyClick(focus(), Qt::Key_Down);
        QCOMPARE(hits->currentRow(), std::optional<IndexPath>(IndexPath{0, 1}));
        QTest::keyClick(focus(), Qt::Key_Return);
        QCOMPARE(wall->selectedFriendDict().keys(), QStringList{QStringLiteral("1")});
        QTest::keyClick(focus(), Qt::Key_Up);
        QTest::keyClick(focus(), Qt::Key_Up);
        QCOMPARE(focus(), search);
        QCOMPARE(search->text(), QStringLiteral("a"));
    }

    // Each chooser a form opens (the form's kinds, from the forms of the catalogue) opens again
    // on the row chosen last, ringed, and finds a row as the start of its name is typed.
    void aChooserOpensOnItsCheckedRowAndFindsByTyping_data()
    {
        QTest::addColumn<Route>("form");
        QTest::addColumn<int>("kind");
        const QList<QPair<QString, Route>> forms{{QStringLiteral("new listing"), Routes::newListing()},
                                                 {QStringLiteral("new event"), Routes::newEvent()}};
        const QList<QPair<const char *, int>> kinds{{"category", ChooseOptionVC::MarketplaceCategory},
                                                    {"currency", ChooseOptionVC::Currency},
                                                    {"country", ChooseOptionVC::Country},
                                                    {"privacy", ChooseOptionVC::ListtingPrivacy},
                                                    {"comment privacy", ChooseOptionVC::CommentPrivacy},
                                                    {"event category", ChooseOptionVC::EventCategory}};
        for (const auto &[formName, route] : forms) {
            for (const auto &[kindName, kind] : kinds) {
                const bool eventKind = kind == ChooseOptionVC::EventCategory;
                const bool listingKind =
                    kind == ChooseOptionVC::MarketplaceCategory || kind == ChooseOptionVC::Currency;
                if ((formName == QStringLiteral("new listing") && eventKind) ||
                    (formName == QStringLiteral("new event") && listingKind))
                    continue;
                QTest::addRow("%s/%s", qPrintable(formName), kindName) << route << kind;
            }
        }
    }

    void aChooserOpensOnItsCheckedRowAndFindsByTyping()
    {
        QFETCH(Route, form);
        QFETCH(int, kind);
        Client client(*m_site);
        QVERIFY(client.open(form));
        auto *screen =
            qobject_cast<OptionFormViewController *>(KeyActions::screenOnTop(client.delegate.window()).screen);
        QVERIFY(screen);

        // Chosen by keys: Down to the third row (or the last of a shorter list), Return.
        ChooseOptionVC *chooser = screen->pushToOptionViewWithType(kind);
        QVERIFY(chooser);
        client.settleTransitions();
        QTRY_VERIFY(chooser->rows().size() > 1);
        QTRY_COMPARE(focus(), chooser->optionTableView());
        const int chosen = int(qMin<qsizetype>(2, chooser->rows().size() - 1));
        for (int i = 0; i < 12 && chooser->optionTableView()->currentRow() != std::optional<IndexPath>({0, chosen});
             ++i)
            QTest::keyClick(focus(), Qt::Key_Down);
        QCOMPARE(chooser->optionTableView()->currentRow(), std::optional<IndexPath>(IndexPath{0, chosen}));
        QTest::keyClick(focus(), Qt::Key_Return);
        client.settleTransitions();
        QTRY_COMPARE(KeyActions::screenOnTop(client.delegate.window()).screen, screen);

        // Opened again: the keys on the checked row, ringed.
        QPointer<ChooseOptionVC> again = screen->pushToOptionViewWithType(kind);
        QVERIFY(again);
        client.settleTransitions();
        QTRY_VERIFY(again->rows().size() > chosen);
        TableView *rows = again->optionTableView();
        QTRY_COMPARE(focus(), rows);
        QTRY_COMPARE(rows->currentRow(), std::optional<IndexPath>(IndexPath{0, chosen}));
        QVERIFY(rows->showsCurrentRow());

        // The start of the last row's name, typed, finds the first row that starts so.
        const QString name = again->rows().last().name;
        const QString typed = name.left(3);
        int expected = -1;
        for (int i = 0; i < again->rows().size() && expected < 0; ++i) {
            if (again->rows().at(i).name.startsWith(typed, Qt::CaseInsensitive))
                expected = i;
        }
        QTest::keyClicks(focus(), typed);
        QCOMPARE(rows->currentRow(), std::optional<IndexPath>(IndexPath{0, expected}));
        QVERIFY(rows->showsCurrentRow());
        QVERIFY(testsupport::quietSite(*m_site));
    }

private:
    // Brings the menu up over the screen on top as a member does by keys; false when the screen
    // offers neither way.
    bool bringUpMenu(Client &client, bool byEscape)
    {
        QWidget *window = client.delegate.window();
        ViewController *top = KeyActions::screenOnTop(window).screen;
        SidePanelController *shell = shellOf(client.delegate.rootNavigationController());
        if (!top || !shell)
            return false;
        if (byEscape) {
            QTest::keyClick(focus() ? focus() : window, Qt::Key_Escape);
        } else {
            // The bar's menu button: the top bar's, or the Back of a screen that brings the menu up.
            auto *bar = qobject_cast<TopBarViewController *>(top);
            QAbstractButton *button = bar ? bar->sidebarButton() : KeyActions::leavingButton(top);
            if (!button || !button->isVisible())
                return false;
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Return);
        }
        client.settleTransitions();
        return shell->leftPanel() && shell->leftPanel()->isVisible();
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestMenuKeys)
#include "tst_menukeys.moc"
