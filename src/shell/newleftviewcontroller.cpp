/*
 * Builds the left side menu: a search bar over a sectioned table holding the member row, fixed
 * favourite rows, the member's modules and pages, and settings rows. viewWillAppear asks
 * UserManager for the stored member. The success callback adopts that member into the session,
 * sorts the modules and makes page rows whose titles are worked out only when the table measures
 * them. A failure keeps the fixed rows and shows a footer that asks again on a click. A tap turns
 * its row into a MenuRouting choice, asks about drafts in the screen that choice replaces, then
 * carries it out on the side-panel container and emits routed. Sign-out runs an Auth logout behind
 * an overlay and, on either answer, clears the stored login flags and puts a login screen at the
 * bottom of the root navigation stack before popping.
 */
#include "shell/newleftviewcontroller.h"

#include "core/global.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "platform/html.h"
#include "platform/notificationcenter.h"
#include "platform/settings.h"
#include "platform/slicedrelease.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/animations.h"
#include "platform/ui/drafts.h"
#include "platform/ui/focusring.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/pictures.h"
#include "platform/ui/plainlabel.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/textmeasure.h"
#include "shell/failureclick.h"
#include "shell/logging.h"
#include "shell/loginviewcontroller.h"
#include "shell/pagedlist.h"
#include "shell/qvactivityindicatorviewcontroller.h"
#include "shell/routeopener.h"
#include "shell/signout.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace {

// Chooses the cell layout: only the member row uses the profile identifier, so reused profile and
// icon cells never trade places.
const QString ProfileCellId = QStringLiteral("ProfileCell");
const QString OtherCellId = QStringLiteral("OtherCell");
// Used both as the reported header height and as the height of the header label, so the two agree.
constexpr int HeaderHeight = 25;

// Parses a hex colour string through Global, always fully opaque (alpha 1.0).
QColor hex(const char *text)
{
    return Global::defaultGlobal().getUIColorObjectFromHexString(QLatin1String(text), 1.0);
}

// Makes a plain-text label in a fixed font and colour that lets clicks through to the row or bar
// beneath it.
QLabel *plainLabel(QWidget *parent, const QFont &font, const QColor &color)
{
    auto *label = new PlainLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // Inside a table the inherited roles are the viewport's (Base, Text).
    label->setForegroundRole(QPalette::WindowText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

using TextMeasure::systemFont;

// A menu row: the member row (picture and name) or an icon row.
class MenuCell : public TableViewCell
{
public:
    // The layout is fixed when the cell is made and chosen by its identifier; a reused cell keeps
    // the separator width of the table width it was made with.
    MenuCell(const QString &identifier, int tableWidth)
        : TableViewCell(identifier)
    {
        const bool profile = identifier == ProfileCellId;
        // A table's rows would otherwise paint the viewport's role (Base).
        setBackgroundRole(QPalette::Window);
        setBackgroundColor(hex("232323"));
        picture = new ImageView(contentView());
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The member row never highlights; a 62-pixel picture with a 31-pixel corner radius is
        // drawn as a circle with a border.
        if (profile) {
            setSelectionStyle(SelectionStyle::None);
            picture->setGeometry(12, 16, 62, 62);
            picture->setCornerRadius(31);
            picture->setBorder(4, hex("2e2e2e"));
            picture->setContentMode(ImageView::ContentMode::AspectFill);
            text = plainLabel(contentView(), systemFont(15, true), Qt::white);
            text->setGeometry(84, 32, 150, 30);
        } else {
            // Icon rows highlight with a tiled image in place of a plain selection colour.
            auto *selected = new ImageView;
            selected->setImage(QStringLiteral("cellselected"));
            selected->setTiled(true);
            setSelectedBackgroundView(selected);
            picture->setGeometry(18, 11, 21, 19);
            picture->setContentMode(ImageView::ContentMode::AspectFit);
            text = plainLabel(contentView(), systemFont(13), Qt::white);
            text->setGeometry(52, 6, 120, 30);
        }
        // A one-pixel separator on each row's top edge.
        line = new ImageView(contentView());
        line->setImage(QStringLiteral("line-sidebar.png"));
        line->setGeometry(0, 0, tableWidth, 1);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    ImageView *picture = nullptr;
    QLabel *text = nullptr;
    ImageView *line = nullptr;
};

QImage placeholder()
{
    return Pictures::image(QStringLiteral("no-image.png"));
}

// An absent URL is passed on as an empty one, with the no-image picture as the placeholder.
void loadPicture(ImageView *view, const std::optional<QString> &url)
{
    ImageLoader::shared().setImage(view, QUrl(url.value_or(QString())), placeholder());
}

}

// Called through measured() when the table first needs the row (heightForRow or cellForRow); the
// page's HTML title becomes plain text, and an absent title gives an empty one.
void MenuPageRow::measure()
{
    title = Html::plainText(page->pTitle.value_or(QString()));
}

NewLeftViewController::NewLeftViewController(QWidget *parent)
    : ViewController(parent)
{
}

NewLeftViewController::~NewLeftViewController()
{
    // The table keeps raw pointers to its data source and delegate.
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
    // The page rows are moved out to SlicedRelease::letGo rather than destroyed along with the
    // controller.
    SlicedRelease::letGo(std::move(m_pageRows));
}

// The header text of each section; Settings, like any section not listed, takes the default.
QString NewLeftViewController::sectionTitle(int section)
{
    switch (section) {
    case MenuRouting::Account:
        return QStringLiteral("ACCOUNT");
    case MenuRouting::Favorite:
        return QStringLiteral("FAVORITE");
    case MenuRouting::Modules:
        return QStringLiteral("MODULES");
    case MenuRouting::Pages:
        return QStringLiteral("PAGES");
    default:
        // The last rows (profile, settings, sign-out) get a header that says what they are
        // rather than a blank black bar.
        return QStringLiteral("SETTINGS");
    }
}

void NewLeftViewController::viewDidLoad()
{
    // The content starts below the status strip.
    const int top = StatusBarHeight;
    // Starts on the first favourite row (the news feed) as the entry shown; keysOnShownEntry and
    // MenuRouting::route both read it.
    m_indexViewSelected = IndexPath{MenuRouting::Favorite, 0};
    // The fixed rows do not depend on the member request: they are the way back to the news feed.
    m_favouriteNameArray = {Phrases::decodedPhrase(QStringLiteral("feed.news_feed")),
                            Phrases::decodedPhrase(QStringLiteral("mail.mesages_sent"))};
    // Pairs with the names above by position: a row's icon and text share one index.
    m_favouriteImageArray = {QStringLiteral("Dashboard"), QStringLiteral("Message")};
    // The member row shows a new profile picture as soon as the site took it.
    NotificationCenter::defaultCenter().addObserver(this, SessionState::MemberPictureChanged,
                                                    [this](const NamedNotification &) {
                                                        if (m_table)
                                                            m_table->reloadData();
                                                    });
    setAutoFillBackground(true);
    setPalette(QPalette(hex("232323")));
    // A panel not sized yet (under 100 pixels either way) takes the side panel's width and the
    // default height.
    if (width() < 100 || height() < 100)
        resize(SidePanelController::PanelWidth, DefaultSize.height());

    m_searchImageView = new ImageView(this);
    m_searchImageView->setImage(QStringLiteral("search_bar.png"));
    m_searchImageView->setGeometry(10, top + 5, 235, 30);
    m_searchImageView->setTapEnabled(true);
    connect(m_searchImageView, &ImageView::tapped, this, &NewLeftViewController::searchImageTapped);

    m_searchLabel = plainLabel(this, systemFont(12), hex("5c5c5c"));
    m_searchLabel->setText(QStringLiteral("Search"));
    // The prompt has the bar up to its magnifier.
    m_searchLabel->setGeometry(20, top + 10, 190, 20);

    m_table = new TableView(this);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setBackgroundColor(Qt::transparent);
    // Stays hidden until the member request answers either way; the spinner shows meanwhile.
    m_table->hide();

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::White, this);
    // Needs both the table and the spinner, so it runs only after both are made.
    placeList();

    // The menu takes no pull and no reload key (those are the list's beside it): a click asks again.
    m_failureLabel = plainLabel(this, systemFont(13), Qt::white);
    m_failureLabel->setText(PagedList::FailureTextWithTap);
    m_failureLabel->setWordWrap(true);
    m_failureLabel->setAlignment(Qt::AlignCenter);
    // Takes the table's width, which placeList has set just before.
    m_failureLabel->resize(m_table->width(), 44);
    m_failureLabel->hide();
    // A click after the controller is gone does nothing, and while a request is pending
    // (m_isLoaded true) no second one is sent.
    QPointer<NewLeftViewController> self(this);
    FailureClick::retries(m_failureLabel, [self] {
        if (self && !self->m_isLoaded)
            self->viewWillAppear(false);
    });
}

// With a 600-pixel panel and a 20-pixel status strip, the table starts at 60 and is 540 tall.
void NewLeftViewController::placeList()
{
    // The rows take the menu's height under the search bar, however tall the window is.
    m_table->setGeometry(0, StatusBarHeight + 40, 255, height() - StatusBarHeight - 40);
    m_activityIndicator->centerAt(QPoint(width() / 2 - 20, height() / 2));
}

void NewLeftViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // A resize can come before viewDidLoad has made the table; placing is skipped then.
    if (m_table)
        placeList();
}

void NewLeftViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The menu opens at its top each time, with the member and the search: rows met where they
    // were last time would be another module's once the list has moved.
    m_table->setContentOffset(0);
    // The keys start on the entry of the screen shown, as the member left it.
    keysOnShownEntry();
    // Asked once; asked again on a later appearance only when the last request failed.
    if (m_isLoaded)
        return;
    // The stored member id, narrowed to qint32.
    const qint32 userId = qint32(Settings::standard().integerForKey(QStringLiteral("userID")));
    // Makes this controller the manager's delegate, so the answer arrives through the two
    // getUserInfoFromWebservice callbacks below.
    UserManager::defaultManager().setDelegate(this);
    UserManager::defaultManager().userInfoFromWebserviceWith(userId);
    m_table->hide();
    m_activityIndicator->startAnimating();
    // Set before the answer, so appearances while it is pending ask nothing; the error callback
    // resets it.
    m_isLoaded = true;
}

void NewLeftViewController::getUserInfoFromWebserviceSuccessfullyWith(const std::shared_ptr<User> &user)
{
    // An answer without a member is handled as a failure.
    if (!user) {
        getUserInfoFromWebserviceError(QStringLiteral("no member in the answer"));
        return;
    }
    // Once a member has been taken, later answers change nothing.
    if (m_isUserInfoUpdated)
        return;
    // A member the session refuses is handled as a failure too, before any state here changes.
    if (!SessionState::shared().adoptMember(user)) {
        getUserInfoFromWebserviceError(QStringLiteral("the answer is about another member"));
        return;
    }
    m_isUserInfoUpdated = true;
    m_currentUser = user;
    // Sorted by the stored names, code unit by code unit: capitals before small letters.
    m_currentModules = user->moduleForUser;
    // For example "Zebra" comes before "apple"; the stable sort keeps the site's order among equal
    // names.
    std::stable_sort(m_currentModules.begin(), m_currentModules.end(), [](const auto &a, const auto &b) {
        return a->mName.value_or(QString()) < b->mName.value_or(QString());
    });
    // Only the rows are made here; each works its title out as the table measures it.
    SlicedRelease::letGo(std::exchange(m_pageRows, {}));
    m_pageRows.reserve(user->pageForUser.size());
    for (const auto &page : user->pageForUser)
        m_pageRows.emplace_back().page = page;
    // Drops the failure footer an earlier failed request left.
    m_table->setTableFooterView(nullptr);
    m_failureLabel->hide();
    m_table->reloadData();
    m_activityIndicator->stopAnimating();
    m_table->show();
    // Runs again now that the sections have rows, since before the reload the shown entry could be
    // out of range.
    keysOnShownEntry();
}

// Does nothing while the shown entry lies outside the table, for example a Modules entry while
// that section has no rows yet.
void NewLeftViewController::keysOnShownEntry()
{
    const IndexPath shown = m_indexViewSelected;
    if (shown.section >= m_table->numberOfSections() || shown.row >= m_table->numberOfRows(shown.section))
        return;
    m_table->setCurrentRow(shown);
    // The rows came after the panel slid open: the keys the panel took go to them.
    QWidget *focus = QApplication::focusWidget();
    // Focus moves to the table only when the table is visible and focus sits elsewhere inside this
    // panel, not inside the table and not in a typing field.
    if (m_table->isVisible() && focus && focus != m_table && (focus == this || isAncestorOf(focus)) &&
        !m_table->isAncestorOf(focus) && !FocusRing::isTypingField(focus))
        m_table->setFocus(Qt::TabFocusReason);
}

// The row's plain text, from the same sources cellForRow shows; rows out of range and the Settings
// rows give an empty string.
QString NewLeftViewController::textForRow(TableView *, const IndexPath &path)
{
    switch (path.section) {
    case MenuRouting::Account:
        return m_currentUser ? Html::plainText(m_currentUser->uFullName.value_or(QString())) : QString();
    case MenuRouting::Favorite:
        return m_favouriteNameArray.value(path.row);
    case MenuRouting::Modules:
        return path.row >= 0 && size_t(path.row) < m_currentModules.size()
            ? Html::plainText(m_currentModules.at(size_t(path.row))->mName.value_or(QString()))
            : QString();
    case MenuRouting::Pages:
        return path.row >= 0 && size_t(path.row) < m_pageRows.size() ? m_pageRows.at(size_t(path.row)).measured().title
                                                                     : QString();
    default:
        return {};
    }
}

void NewLeftViewController::getUserInfoFromWebserviceError(const QString &error)
{
    Q_UNUSED(error)
    qCWarning(lcShell) << "====USER INFO ERROR======";
    // The fixed rows (sign-out among them) stay usable, and the menu says the rest failed; the
    // member is asked for again on a click there or next time the menu shows.
    m_isLoaded = false;
    m_activityIndicator->stopAnimating();
    m_table->reloadData();
    // The footer shows only while no member has ever been taken; after a success the rows stay as
    // they are, and the reset flag still makes the next appearance ask again.
    if (!m_isUserInfoUpdated) {
        m_table->setTableFooterView(m_failureLabel);
        m_failureLabel->show();
    }
    m_table->show();
}

int NewLeftViewController::numberOfSections(TableView *)
{
    return MenuRouting::SectionCount;
}

// The member row is always there, even before the answer (empty name, placeholder picture); the
// four Settings rows match the four icons and texts in cellForRow.
int NewLeftViewController::numberOfRows(TableView *, int section)
{
    switch (section) {
    case MenuRouting::Account:
        return 1;
    case MenuRouting::Favorite:
        return int(m_favouriteNameArray.size());
    case MenuRouting::Modules:
        return int(m_currentModules.size());
    case MenuRouting::Pages:
        return int(m_pageRows.size());
    case MenuRouting::Settings:
        return 4;
    default:
        return 0;
    }
}

qreal NewLeftViewController::heightForRow(TableView *, const IndexPath &path)
{
    // Measuring page rows here works their titles out as the table lays them out, ahead of
    // cellForRow.
    if (path.section == MenuRouting::Pages && path.row >= 0 && size_t(path.row) < m_pageRows.size())
        m_pageRows[size_t(path.row)].measured();
    // 94 fits the member row's 62-pixel picture at y 16 with its border; every other row is 43.
    return path.section == MenuRouting::Account ? 94 : 43;
}

qreal NewLeftViewController::heightForHeader(TableView *, int section)
{
    // The Pages header is hidden when the member has no pages, while the Modules header shows even
    // with no modules.
    if (section == MenuRouting::Pages && m_pageRows.empty())
        return 0;
    return HeaderHeight;
}

// A new black label each call, as wide as the table's viewport when it is called, with the
// separator line along its top.
QWidget *NewLeftViewController::viewForHeader(TableView *table, int section)
{
    auto *label = new PlainLabel;
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setBackgroundRole(QPalette::Window);
    label->setForegroundRole(QPalette::WindowText);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setText(sectionTitle(section));
    label->resize(table->viewport()->width(), HeaderHeight);
    auto *line = new ImageView(label);
    line->setImage(QStringLiteral("line-sidebar.png"));
    line->setGeometry(0, 0, table->viewport()->width(), 1);
    return label;
}

TableViewCell *NewLeftViewController::cellForRow(TableView *table, const IndexPath &path)
{
    const QString identifier = path.section == MenuRouting::Account ? ProfileCellId : OtherCellId;
    // The static_cast relies on every cell this table makes being a MenuCell.
    auto *cell = static_cast<MenuCell *>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = new MenuCell(identifier, table->viewport()->width());

    QString text;
    switch (path.section) {
    case MenuRouting::Account:
        // Loads the 150-pixel member picture; with no member yet the placeholder is shown.
        loadPicture(cell->picture, m_currentUser ? m_currentUser->uImage150 : std::nullopt);
        text = m_currentUser ? Html::plainText(m_currentUser->uFullName.value_or(QString())) : QString();
        break;
    case MenuRouting::Favorite:
        // Cancels any pending load first, so a remote picture asked for by the cell's earlier row
        // cannot land over the fixed icon.
        ImageLoader::shared().cancel(cell->picture);
        cell->picture->setImage(m_favouriteImageArray.value(path.row));
        text = m_favouriteNameArray.value(path.row);
        break;
    case MenuRouting::Modules: {
        const auto &module = m_currentModules.at(size_t(path.row));
        const QString localIcon = module->mLocalIconName.value_or(QString());
        // A bundled icon is used only when a picture by that name exists; otherwise the module's
        // remote image is loaded.
        if (!localIcon.isEmpty() && Pictures::exists(localIcon)) {
            ImageLoader::shared().cancel(cell->picture);
            cell->picture->setImage(localIcon);
        } else {
            loadPicture(cell->picture, module->mImage);
        }
        text = Html::plainText(module->mName.value_or(QString()));
        break;
    }
    case MenuRouting::Pages: {
        // Works the title out here if the table has not measured this row yet.
        MenuPageRow &row = m_pageRows.at(size_t(path.row)).measured();
        loadPicture(cell->picture, row.page->pImageUrl);
        text = row.title;
        break;
    }
    case MenuRouting::Settings: {
        // Indexed by row 0 to 3 (edit profile, account settings, privacy, sign-out), matching
        // numberOfRows.
        static const char *const icons[] = {"edit_profile_icon.png", "setting_icon.png", "privacy_icon.png",
                                            "Logout.png"};
        const QString texts[] = {
            QStringLiteral("Edit Profile"), Phrases::decodedPhrase(QStringLiteral("user.account_settings")),
            QStringLiteral("Privacy Settings"), Phrases::decodedPhrase(QStringLiteral("user.logout"))};
        ImageLoader::shared().cancel(cell->picture);
        cell->picture->setImage(QLatin1String(icons[path.row]));
        text = texts[path.row];
        break;
    }
    default:
        break;
    }
    cell->text->setText(text);
    return cell;
}

// Describes a row to MenuRouting: the path, plus the module name and link for module rows or the
// page id (0 when absent) for page rows, each only when the row is in range.
MenuRouting::Row NewLeftViewController::rowFor(const IndexPath &path) const
{
    MenuRouting::Row row;
    row.path = path;
    if (path.section == MenuRouting::Modules && path.row >= 0 && size_t(path.row) < m_currentModules.size()) {
        const auto &module = m_currentModules.at(size_t(path.row));
        row.moduleName = module->mModuleName.value_or(QString());
        row.moduleLink = module->mLink.value_or(QString());
    } else if (path.section == MenuRouting::Pages && path.row >= 0 && size_t(path.row) < m_pageRows.size()) {
        row.pageId = m_pageRows.at(size_t(path.row)).page->pID.value_or(0);
    }
    return row;
}

void NewLeftViewController::didSelectRow(TableView *, const IndexPath &path)
{
    const MenuRouting::MenuChoice choice = MenuRouting::route(rowFor(path), m_indexViewSelected);
    // An entry that replaces the centre (or, signing out, every screen) asks about a draft there
    // first, and is carried out once the member threw it away.
    using Kind = MenuRouting::MenuChoice::Kind;
    SidePanelController *container = sidePanelController();
    QWidget *replaced = nullptr;
    // Signing out asks about drafts in the whole window, other replacing choices in the centre
    // panel, and showing the centre asks about none.
    if (container && choice.kind == Kind::SignOut)
        replaced = container->window();
    else if (container && choice.kind != Kind::ShowCenterOnly)
        replaced = container->centerPanel();
    QPointer<NewLeftViewController> self(this);
    // Runs after the draft question; the QPointer drops it if the menu is gone by then.
    const auto carry = [self, choice, path] {
        if (!self)
            return;
        self->carryOut(choice);
        // Only a choice that replaces the centre becomes the entry shown; showing the centre keeps
        // the earlier one.
        if (choice.kind != Kind::ShowCenterOnly)
            self->m_indexViewSelected = path;
        emit self->routed(choice);
    };
    // Signing out ends the session, which keeps the forms the member left unsent: asked about too.
    if (replaced && choice.kind == Kind::SignOut)
        Drafts::confirmEnding(replaced, carry);
    else
        Drafts::confirmLeaving(replaced, carry);
}

// The chat friend list is made directly; any other right screen falls back to it when RouteOpener
// cannot make one.
ViewController *NewLeftViewController::makeRightPanel(const Route &route) const
{
    if (route.screen != ScreenNames::ChatFriendListViewController) {
        if (ViewController *panel = RouteOpener::makeScreen(route))
            return panel;
        qCInfo(lcShell).noquote() << route.screen << "is not available: the chat list stays on the right";
    }
    return RouteOpener::make(Routes::chatFriendList());
}

void NewLeftViewController::carryOut(const MenuRouting::MenuChoice &choice)
{
    SidePanelController *container = sidePanelController();
    if (!container)
        return;
    using Kind = MenuRouting::MenuChoice::Kind;
    // Only slides the centre back into view; no screen changes.
    if (choice.kind == Kind::ShowCenterOnly) {
        container->showCenterPanel(true);
        return;
    }
    if (choice.kind == Kind::SignOut) {
        startSignOut();
        // The right panel is set after sign-out has started.
        container->setRightPanel(makeRightPanel(choice.right));
        return;
    }
    if (choice.showCenterFirst)
        container->showCenterPanel(true);
    // When the centre screen cannot be opened, the right panel is left as it was.
    ViewController *center = RouteOpener::open(this, choice.center);
    if (!center) {
        qCWarning(lcShell).noquote() << "cannot open" << choice.center.screen;
        return;
    }
    if (center->inherits("WebViewController"))
        qCInfo(lcShell) << "Opening web view";
    container->setRightPanel(makeRightPanel(choice.right));
}

void NewLeftViewController::searchImageTapped()
{
    SidePanelController *container = sidePanelController();
    if (!container)
        return;
    const Route route = Routes::search();
    // Without a search screen, the centre shows the route's fallback link as a web page instead.
    if (!RouteOpener::canMakeScreen(route)) {
        // The site's search page stands in for the overlay.
        container->showCenterPanel(true);
        RouteOpener::open(this, Routes::centerWebPage(route.fallbackLink));
        return;
    }
    ViewController *search = RouteOpener::makeScreen(route);
    if (!search)
        return;
    // The search screen is added over the container and animated from the first zoom state to the
    // second.
    container->addOverlay(search);
    Animations::animate(QStringLiteral("Show Search View"), search, Animations::ViewState::zoom(1, 0.1),
                        Animations::ViewState::zoom(1, 1));
}

void NewLeftViewController::startSignOut()
{
    // Further taps while signing out are ignored.
    if (m_signingOut)
        return;
    m_signingOut = true;
    // Auth is parented to this menu, and its answer comes to logoutSuccessfully or logoutError.
    auto *auth = new Auth(this);
    auth->setDelegate(this);
    auth->logout();

    SidePanelController *container = sidePanelController();
    m_signoutActivityIndicator = new QVActivityIndicatorViewController;
    container->addOverlay(m_signoutActivityIndicator);
    m_signoutActivityIndicator->loadingLabel()->setText(Phrases::decodedPhrase(QStringLiteral("user.logout")) +
                                                        QStringLiteral(" ..."));
    m_signoutActivityIndicator->startAnimating();
}

void NewLeftViewController::logoutSuccessfully()
{
    // The login screen is put in place before the sign-out overlay stops.
    finishSignOut();
    if (m_signoutActivityIndicator)
        m_signoutActivityIndicator->stopAnimating();
}

void NewLeftViewController::logoutError(const QString &error)
{
    Q_UNUSED(error)
    // Signed out locally all the same: the token is gone from this device.
    finishSignOut();
}

void NewLeftViewController::finishSignOut()
{
    // The login flags are cleared and written out before the member is forgotten.
    Settings &settings = Settings::standard();
    settings.setBool(QStringLiteral("isUserLoginCompleted"), false);
    settings.setBool(QStringLiteral("isFullSizeBannerShow"), false);
    settings.synchronize();
    SignOut::forgetMember();

    SidePanelController *container = sidePanelController();
    NavigationController *root = container ? container->navigationController() : nullptr;
    auto *login = new LoginViewController;
    if (root) {
        QList<ViewController *> stack = root->viewControllers();
        // The login screen goes under the whole stack, and the animated pop then removes the top
        // screen; with a one-screen stack the login screen is left showing.
        stack.insert(0, login);
        root->setViewControllers(stack, false);
    } else {
        // Without a navigation stack, the login screen is not used.
        delete login;
    }
    if (root)
        root->popViewController(true);
}
