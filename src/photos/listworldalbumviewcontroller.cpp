/*
 * Lets the member pick one of their albums. Each appearance clears the list and calls load. load
 * numbers its request in m_load, so only the newest answer reaches albumsArrived or albumsFailed.
 * Those two switch between the table, the no-album label and the failure footer, and stop the
 * spinner and the pull animation. Pulling the table or tapping the failure label asks again.
 * Selecting a row posts SelectAlbumCompletely with that album and pops the screen. The add button
 * opens the new-album form, and the list loads again once the form reports an added album.
 */
#include "photos/listworldalbumviewcontroller.h"

#include "core/phrases.h"
#include "core/routes.h"
#include "feed/feedtopbar.h"
#include "feed/statusmanager.h"
#include "photos/createalbumviewcontroller.h"
#include "photos/logging.h"
#include "platform/html.h"
#include "platform/notificationcenter.h"
#include "platform/slicedrelease.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/heightanchors.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/failureclick.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QLabel>
#include <QPointer>

ListWorldAlbumViewController::ListWorldAlbumViewController(QWidget *parent)
    : ViewController(parent)
{
    resize(DefaultSize);
}

ListWorldAlbumViewController::~ListWorldAlbumViewController()
{
    // The remaining albums are handed to SlicedRelease::letGo rather than dropped along with the
    // object.
    SlicedRelease::letGo(std::move(m_listAlbums));
}

void ListWorldAlbumViewController::viewDidLoad()
{
    // The screen draws its own top bar with back and add buttons, so the navigation bar is hidden.
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    ShellStyle::setBackgroundColor(this, ShellStyle::color(QStringLiteral("dddddd")));
    const FeedTopBar::TopBarParts bar =
        FeedTopBar::build(this, StatusBarHeight, Phrases::decodedPhrase(QStringLiteral("accountapi.select_an_album")),
                          QRect(5, 0, 200, BarHeight), 12, Phrases::decodedPhrase(QStringLiteral("admincp.add")));
    m_backButton = bar.backButton;
    m_backButton->setImageEdgeInsets(QMargins(2, 0, 0, 0));
    m_backButton->setContentAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_addButton = bar.doneButton;
    connect(m_backButton, &Button::clicked, this, &ListWorldAlbumViewController::pop);
    connect(m_addButton, &Button::clicked, this, &ListWorldAlbumViewController::addButtonPressed);

    const int top = StatusBarHeight + BarHeight;
    m_albumTableView = new TableView(this, TableView::Style::Plain);
    m_albumTableView->setGeometry(0, top, width(), height() - top);
    HeightAnchors::of(this).add({m_albumTableView}, HeightAnchors::Anchor::Stretch);
    m_albumTableView->setDataSource(this);
    m_albumTableView->setDelegate(this);
    // The table stays hidden until the first answer chooses between the table, the no-album label
    // and the failure footer; only the spinner shows until then.
    m_albumTableView->hide();
    // The label belongs to the table. albumsFailed sets it as the table's footer and albumsArrived
    // removes it.
    m_failureLabel = new QLabel(PagedList::FailureText, m_albumTableView);
    m_failureLabel->setTextFormat(Qt::PlainText);
    m_failureLabel->setAlignment(Qt::AlignCenter);
    m_failureLabel->setWordWrap(true);
    m_failureLabel->setFont(ShellStyle::systemFont(15));
    m_failureLabel->resize(width(), 60);
    m_failureLabel->hide();
    // The pull and retry callbacks check this QPointer, which is null once the screen is
    // destroyed, so they then do nothing.
    QPointer<ListWorldAlbumViewController> self(this);
    m_albumTableView->addPullToRefresh([self] {
        if (self)
            self->load();
    });
    // Tapping the failure text triggers the table's pull-to-refresh rather than calling load
    // directly.
    FailureClick::retries(m_failureLabel, [self] {
        if (self)
            self->m_albumTableView->triggerPullToRefresh();
    });

    m_noAlbumLabel = new QLabel(this);
    m_noAlbumLabel->setTextFormat(Qt::PlainText);
    m_noAlbumLabel->setGeometry(10, top + 10, width() - 20, 40);
    // The leading spaces indent the text inside the label.
    m_noAlbumLabel->setText(QStringLiteral("   ") +
                            Phrases::decodedPhrase(QStringLiteral("photo.no_albums_found_here")));
    m_noAlbumLabel->setFont(ShellStyle::systemFont(15));
    ShellStyle::setLabelColors(m_noAlbumLabel, Qt::black, Qt::white);
    m_noAlbumLabel->hide();

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    m_activityIndicator->centerAt(rect().center());
    // The spinner runs until the first answer or failure stops it.
    m_activityIndicator->startAnimating();
}

void ListWorldAlbumViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Afresh on every appearance: back from the form the new album is listed, and nothing twice.
    SlicedRelease::letGo(std::exchange(m_listAlbums, {}));
    // Reloading on the emptied list removes the old rows while the new request is on its way.
    m_albumTableView->reloadData();
    load();
}

void ListWorldAlbumViewController::load()
{
    // Each call takes a new number, and its callbacks compare that number with m_load when they
    // run.
    const quint64 load = ++m_load;
    Api::call<AlbumList>(
        StatusManager::userAlbumsOperation(), this,
        [this, load](const AlbumList &albums) {
            // Example: appearing starts load 1 and a pull starts load 2. If load 1's answer
            // arrives after that, 1 != 2 and the answer is dropped.
            if (load == m_load)
                albumsArrived(albums);
        },
        [this, load](const Api::Error &error) {
            // Every failure is logged, even one from a load that is no longer the newest.
            qCWarning(lcPhotos).noquote() << "Album picker failed:" << error.description;
            if (load == m_load)
                albumsFailed();
        });
}

void ListWorldAlbumViewController::albumsArrived(const QList<std::shared_ptr<Album>> &albums)
{
    // A failure footer left by an earlier load is removed once albums arrive.
    m_albumTableView->setTableFooterView(nullptr);
    // An empty answer hides the table and shows the no-album label; a non-empty answer does the
    // reverse.
    m_albumTableView->setVisible(!albums.isEmpty());
    m_noAlbumLabel->setVisible(albums.isEmpty());
    // The new list replaces the old one, which goes to SlicedRelease like in the destructor.
    SlicedRelease::letGo(std::exchange(m_listAlbums, albums));
    m_albumTableView->reloadData();
    m_albumTableView->stopRefreshAnimation();
    m_activityIndicator->stopAnimating();
}

void ListWorldAlbumViewController::albumsFailed()
{
    // Not a blank area: the shared failure text, and a pull asks again. Albums already listed stay.
    m_activityIndicator->stopAnimating();
    m_albumTableView->stopRefreshAnimation();
    if (!m_listAlbums.isEmpty())
        return;
    m_noAlbumLabel->hide();
    // With no albums listed, the failure label becomes the footer and the table is shown, so the
    // label can be seen and tapped.
    m_albumTableView->setTableFooterView(m_failureLabel);
    m_albumTableView->show();
}

int ListWorldAlbumViewController::numberOfRows(TableView *, int)
{
    return int(m_listAlbums.size());
}

// A refresh may bring albums above the one the keyboard is on.
QVariant ListWorldAlbumViewController::identityOfRow(TableView *, const IndexPath &path)
{
    // QList::value gives a null pointer for an out-of-range row, which yields an empty identity.
    // An album without an id is identified by 0.
    const std::shared_ptr<Album> album = m_listAlbums.value(path.row);
    return album ? idIdentity('A', album->alID.value_or(0), album) : QVariant();
}

qreal ListWorldAlbumViewController::heightForRow(TableView *, const IndexPath &)
{
    return RowHeight;
}

TableViewCell *ListWorldAlbumViewController::cellForRow(TableView *table, const IndexPath &path)
{
    TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("Cell"));
    if (!cell) {
        // The disclosure arrow is set only when a cell is first made; reused "Cell" cells already
        // have it.
        cell = new TableViewCell(QStringLiteral("Cell"));
        cell->setAccessory(TableViewCell::Accessory::DisclosureIndicator);
    }
    const std::shared_ptr<Album> &album = m_listAlbums.at(path.row);
    // An album without a name shows an empty row.
    cell->textLabel()->setText(Html::typedText(album->alName.value_or(QString())));
    return cell;
}

void ListWorldAlbumViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    // The row is deselected first, so it is not left highlighted even when the index is out of
    // range.
    table->deselectRow(path);
    if (path.row < 0 || path.row >= m_listAlbums.size())
        return;
    // Listeners find the selected album under the key "album"; the picker then closes.
    NotificationCenter::defaultCenter().post(
        SelectAlbumCompletely, nullptr, {{QStringLiteral("album"), QVariant::fromValue(m_listAlbums.at(path.row))}});
    pop();
}

// If the opened route is not a CreateAlbumViewController, nothing is connected, and a new album
// shows up only on the next appearance.
void ListWorldAlbumViewController::addButtonPressed()
{
    // The new album shows in this list when the site took it, whenever that is.
    if (auto *form = qobject_cast<CreateAlbumViewController *>(RouteOpener::open(this, Routes::newAlbum())))
        connect(form, &CreateAlbumViewController::albumAdded, this, &ListWorldAlbumViewController::load);
}

void ListWorldAlbumViewController::pop()
{
    // Without a navigation controller nothing happens.
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}
