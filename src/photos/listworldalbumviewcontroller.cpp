#include "photos/listworldalbumviewcontroller.h"

#include "core/phrases.h"
#include "core/routes.h"
#include "feed/feedtopbar.h"
#include "feed/statusmanager.h"
#include "photos/logging.h"
#include "platform/html.h"
#include "platform/notificationcenter.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QLabel>

ListWorldAlbumViewController::ListWorldAlbumViewController(QWidget *parent)
    : ViewController(parent)
{
    resize(DefaultSize);
}

ListWorldAlbumViewController::~ListWorldAlbumViewController() = default;

void ListWorldAlbumViewController::viewDidLoad()
{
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
    m_albumTableView->setDataSource(this);
    m_albumTableView->setDelegate(this);
    m_albumTableView->hide();

    m_noAlbumLabel = new QLabel(this);
    m_noAlbumLabel->setTextFormat(Qt::PlainText);
    m_noAlbumLabel->setGeometry(10, top + 10, width() - 20, 40);
    m_noAlbumLabel->setText(QStringLiteral("   ") +
                            Phrases::decodedPhrase(QStringLiteral("photo.no_albums_found_here")));
    m_noAlbumLabel->setFont(ShellStyle::systemFont(15));
    ShellStyle::setLabelColors(m_noAlbumLabel, Qt::black, Qt::white);
    m_noAlbumLabel->hide();

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    m_activityIndicator->centerAt(rect().center());
    m_activityIndicator->startAnimating();
}

void ListWorldAlbumViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Afresh on every appearance: back from the form the new album is listed, and nothing twice.
    m_listAlbums.clear();
    m_albumTableView->reloadData();
    const quint64 load = ++m_load;
    Api::call<AlbumList>(
        StatusManager::userAlbumsOperation(), this,
        [this, load](const AlbumList &albums) {
            if (load == m_load)
                albumsArrived(albums);
        },
        [this, load](const Api::Error &error) {
            qCWarning(lcPhotos).noquote() << "Album picker failed:" << error.description;
            // The member can go back; nothing keeps turning.
            if (load == m_load)
                m_activityIndicator->stopAnimating();
        });
}

void ListWorldAlbumViewController::albumsArrived(const QList<std::shared_ptr<Album>> &albums)
{
    m_albumTableView->setVisible(!albums.isEmpty());
    m_noAlbumLabel->setVisible(albums.isEmpty());
    m_listAlbums.append(albums);
    m_albumTableView->reloadData();
    m_activityIndicator->stopAnimating();
}

int ListWorldAlbumViewController::numberOfRows(TableView *, int)
{
    return int(m_listAlbums.size());
}

qreal ListWorldAlbumViewController::heightForRow(TableView *, const IndexPath &)
{
    return RowHeight;
}

TableViewCell *ListWorldAlbumViewController::cellForRow(TableView *table, const IndexPath &path)
{
    TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("Cell"));
    if (!cell) {
        cell = new TableViewCell(QStringLiteral("Cell"));
        cell->setAccessory(TableViewCell::Accessory::DisclosureIndicator);
    }
    const std::shared_ptr<Album> &album = m_listAlbums.at(path.row);
    cell->textLabel()->setText(Html::plainText(album->alName.value_or(QString())));
    return cell;
}

void ListWorldAlbumViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    table->deselectRow(path);
    if (path.row < 0 || path.row >= m_listAlbums.size())
        return;
    NotificationCenter::defaultCenter().post(
        SelectAlbumCompletely, nullptr, {{QStringLiteral("album"), QVariant::fromValue(m_listAlbums.at(path.row))}});
    pop();
}

void ListWorldAlbumViewController::addButtonPressed()
{
    RouteOpener::open(this, Routes::newAlbum());
}

void ListWorldAlbumViewController::pop()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}
