// Menus, sheets, search fields and choosers by keys: the side menu, however it is brought up over
// any module's screen, opens with a ring on the entry shown and moves by the arrows; a sheet opens
// with the keys on its first button that destroys nothing; a search field's Down goes into its
// hits, where Return chooses; a chooser opens on its checked row and finds a row as its name is
// typed; a row's menu opens by the Menu key and Shift+F10. The sheets, menus and choosers come from
// the catalogue of what the screens lay over themselves, the menu's screens from the menu itself.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "keystesting.h"
#include "support/testsupport.h"

#include "core/phrases.h"
#include "core/routes.h"
#include "core/sessionstate.h"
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
#include "shell/choicelist.h"
#include "shell/chooseoptionvc.h"
#include "shell/menurouting.h"
#include "shell/newleftviewcontroller.h"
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

    // What the screens of the catalogue lay over themselves, opened by keys from the control that
    // opens it: a sheet starts on its first button that destroys nothing, where Return acts at
    // once; a row's menu opens by the Menu key and by Shift+F10 on the row the keys are on; a
    // chooser opens again on the row chosen by keys, ringed, and finds a row as the start of its
    // name is typed; the menu rings the entry of the screen shown and moves by the arrows.
    void everyOverlayWorksByKeys_data()
    {
        QTest::addColumn<int>("entry");
        const QList<catalogueroutes::Entry> overlays = catalogueroutes::overlays(m_site->url());
        for (qsizetype i = 0; i < overlays.size(); ++i) {
            const catalogueroutes::Entry &entry = overlays.at(i);
            if (entry.kind == catalogueroutes::Kind::Alert)
                continue;
            QTest::addRow("%s: %s", qPrintable(catalogueroutes::kindName(entry.kind)), qPrintable(entry.name))
                << int(i);
        }
    }

    void everyOverlayWorksByKeys()
    {
        QFETCH(int, entry);
        const catalogueroutes::Entry place = catalogueroutes::overlays(m_site->url()).at(entry);
        Client client(*m_site);
        Alert::setPresenter(nullptr);
        const auto restore = qScopeGuard([&client] { Alert::setPresenter(&client.alerts); });
        PickerStandIn picker;
        // A row's menu is the chat's (mail mode has none).
        if (place.kind == catalogueroutes::Kind::ContextMenu)
            SessionState::shared().isMailModuleExisted = false;
        const auto mailMode = qScopeGuard([] { SessionState::shared().isMailModuleExisted = true; });
        QVERIFY(client.open(place.route));
        QWidget *window = client.delegate.window();
        ViewController *screen = KeyActions::screenOnTop(window).screen;
        QVERIFY(screen);
        QWidget *control = place.control(screen);
        QVERIFY2(control, "nothing opens it");
        switch (place.kind) {
        case catalogueroutes::Kind::Sheet: {
            if (!AlertOverlay::askingIn(window))
                pressByKeys(control);
            AlertOverlay *sheet = AlertOverlay::askingIn(window);
            QVERIFY(sheet);
            checkStartsOnAHarmlessButton(sheet);
            if (QTest::currentTestFailed())
                return;
            QSignalSpy answered(sheet, &AlertOverlay::answered);
            const QList<QPushButton *> buttons = sheet->findChildren<QPushButton *>();
            const QString first = buttonText(focus());
            QTest::keyClick(focus(), Qt::Key_Return);
            QTRY_COMPARE(answered.size(), 1);
            QCOMPARE(buttons.value(answered.first().first().toInt())->text(), first);
            break;
        }
        case catalogueroutes::Kind::ContextMenu: {
            auto *table = qobject_cast<TableView *>(control);
            QVERIFY(table && table->currentRow());
            for (const QKeyCombination key :
                 {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
                QTest::keyClick(focus(), key.key(), key.keyboardModifiers());
                AlertOverlay *menu = AlertOverlay::askingIn(window);
                QVERIFY2(menu, "no menu opened");
                checkStartsOnAHarmlessButton(menu);
                if (QTest::currentTestFailed())
                    return;
                QTest::keyClick(focus(), Qt::Key_Escape);
                QTRY_VERIFY(!AlertOverlay::askingIn(window));
                QTRY_COMPARE(focus(), table);
            }
            break;
        }
        case catalogueroutes::Kind::Chooser:
            checkChooser(client, control);
            if (QTest::currentTestFailed())
                return;
            break;
        case catalogueroutes::Kind::Menu: {
            auto *bar = qobject_cast<QAbstractButton *>(control);
            QVERIFY2(bar, "no menu button");
            pressByKeys(bar);
            client.settleTransitions();
            NewLeftViewController *menu = menuOf(shellOf(client.delegate.rootNavigationController()));
            QVERIFY(menu);
            TableView *entries = menu->sideBarTableView();
            QTRY_COMPARE(focus(), entries);
            QVERIFY(entries->currentRow() && entries->showsCurrentRow());
            QCOMPARE(*entries->currentRow(), menu->indexViewSelected());
            const IndexPath shown = *entries->currentRow();
            QTest::keyClick(focus(), Qt::Key_Down);
            QVERIFY(*entries->currentRow() > shown);
            break;
        }
        default:
            break;
        }
        client.settleTransitions();
        QVERIFY(testsupport::quietSite(*m_site));
    }

private:
    static void pressByKeys(QWidget *control)
    {
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Return);
    }

    // The keys are on a button of `sheet`, the first that destroys nothing; the first Tab from it
    // lands on no destructive button either.
    static void checkStartsOnAHarmlessButton(AlertOverlay *sheet)
    {
        QVERIFY2(insideAlert(focus()) && qobject_cast<QPushButton *>(focus()),
                 qPrintable(QStringLiteral("the keyboard is on %1").arg(nameOf(focus()))));
        const QStringList destructive{QStringLiteral("Delete"), Phrases::decodedPhrase(QStringLiteral("feed.delete"))};
        QString harmless;
        for (const QPushButton *button : sheet->findChildren<QPushButton *>()) {
            if (!destructive.contains(button->text())) {
                harmless = button->text();
                break;
            }
        }
        const QString first = buttonText(focus());
        QCOMPARE(first, harmless);
        QTest::keyClick(focus(), Qt::Key_Tab);
        QVERIFY2(!destructive.contains(buttonText(focus())), "the first Tab went to a destructive button");
        QTest::keyClick(focus(), Qt::Key_Backtab);
        QCOMPARE(buttonText(focus()), first);
    }

    // The chooser `control` opens: a row chosen by keys, then opened again on it, ringed; the start
    // of its last row's name typed finds the first row that starts so.
    static void checkChooser(Client &client, QWidget *control)
    {
        const auto open = [&client, control]() -> TableView * {
            pressByKeys(control);
            client.settleTransitions();
            ViewController *top = KeyActions::screenOnTop(client.delegate.window()).screen;
            if (auto *chooser = qobject_cast<ChooseOptionVC *>(top)) {
                // The caller checks the rows it is given.
                (void)QTest::qWaitFor([chooser] { return chooser->rows().size() > 2; }, testsupport::EventTimeoutMs);
                return chooser->optionTableView();
            }
            for (ChoiceList *list : top->findChildren<ChoiceList *>()) {
                if (list->isVisible())
                    return list;
            }
            return nullptr;
        };
        // The rows' names, as the chooser shows them.
        const auto names = [](TableView *rows) {
            if (auto *list = qobject_cast<ChoiceList *>(rows))
                return list->choices();
            QStringList texts;
            if (auto *chooser = qobject_cast<ChooseOptionVC *>(rows->parentWidget())) {
                for (const ChooseOptionVC::Row &row : chooser->rows())
                    texts.append(row.name);
            }
            return texts;
        };
        TableView *rows = open();
        QVERIFY2(rows, "no chooser opened");
        QTRY_COMPARE(focus(), rows);
        const int chosen = qMin(2, rows->numberOfRows(0) - 1);
        for (int i = 0; i < 12 && rows->currentRow() != std::optional<IndexPath>(IndexPath{0, chosen}); ++i)
            QTest::keyClick(focus(), Qt::Key_Down);
        QCOMPARE(rows->currentRow(), std::optional<IndexPath>(IndexPath{0, chosen}));
        QTest::keyClick(focus(), Qt::Key_Return);
        client.settleTransitions();

        QPointer<TableView> again = open();
        QVERIFY2(again, "the chooser did not open again");
        QTRY_COMPARE(focus(), again.data());
        QTRY_COMPARE(again->currentRow(), std::optional<IndexPath>(IndexPath{0, chosen}));
        QVERIFY(again->showsCurrentRow());

        const QStringList texts = names(again);
        const QString typed = texts.last().left(3);
        const int expected =
            int(std::find_if(texts.cbegin(), texts.cend(),
                             [&typed](const QString &text) { return text.startsWith(typed, Qt::CaseInsensitive); }) -
                texts.cbegin());
        QTest::keyClicks(focus(), typed);
        QCOMPARE(again->currentRow(), std::optional<IndexPath>(IndexPath{0, expected}));
        QVERIFY(again->showsCurrentRow());
    }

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
