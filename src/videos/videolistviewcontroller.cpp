#include "videos/videolistviewcontroller.h"

#include "core/phrases.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"
#include "videos/logging.h"
#include "videos/videocategoryviewcontroller.h"
#include "videos/videomanager.h"

#include <QLabel>
#include <QResizeEvent>

QString VideoListViewController::kindOfTab(int tab)
{
    static const QString kinds[] = {QStringLiteral("all"), QStringLiteral("my"), QStringLiteral("friend")};
    return kinds[qBound(0, tab, 2)];
}

VideoListViewController::Spec VideoListViewController::spec()
{
    Spec spec;
    spec.chrome.tabTitles = {Phrases::decodedPhrase(QStringLiteral("video.all_videos")),
                             Phrases::decodedPhrase(QStringLiteral("video.my_videos")),
                             Phrases::decodedPhrase(QStringLiteral("video.friends_videos"))};
    spec.chrome.emptyText = NoVideoText;
    spec.chrome.sectionHeaderHeight = 10;
    spec.fetch = [](const Request &request, QObject *asker, const Reply &reply) {
        Api::call<VideoParser::VideoPage>(
            VideoManager::videoPageOperation(kindOfTab(request.tab), request.category, request.page), asker,
            [reply](const VideoParser::VideoPage &page) {
                if (!page.videos)
                    reply.answeredWithoutList();
                else
                    reply.answered(VideoRow::prepare(*page.videos), page.total);
            },
            [reply](const Api::Error &error) {
                qCInfo(lcVideos).noquote() << "videos failed:" << error.description;
                reply.failed(error.description);
            });
    };
    spec.cellIdentifier = VideoListCell::ReuseIdentifier;
    spec.makeCell = [] { return new VideoListCell; };
    spec.fillCell = [](TableViewCell *cell, const VideoRow &row) { static_cast<VideoListCell *>(cell)->showRow(row); };
    spec.rowHeight = [](const VideoRow &) { return qreal(VideoListCell::RowHeight); };
    spec.route = [](const VideoRow &row) -> std::optional<Route> {
        // A video the site gave no id cannot be opened: it would show another one.
        if (row.video.vVideoID == 0)
            return std::nullopt;
        return Routes::item(VideoManager::ItemType, row.video.vVideoID, QString());
    };
    return spec;
}

VideoListViewController::VideoListViewController(QWidget *parent)
    : ModuleList<VideoRow>(spec(), parent)
{
}

void VideoListViewController::viewDidLoad()
{
    ModuleList<VideoRow>::viewDidLoad();
    m_categoryButton = new Button(navigationbarBackground());
    m_categoryButton->setImage(QStringLiteral("dashboard.png"));
    m_categoryButton->setShowsTouchWhenHighlighted(true);
    m_categoryButton->setGeometry(navigationbarBackground()->width() - 45, 7, 30, 30);
    connect(m_categoryButton, &Button::clicked, this, &VideoListViewController::showCategoryMenu);
}

void VideoListViewController::resizeEvent(QResizeEvent *event)
{
    ModuleList<VideoRow>::resizeEvent(event);
    if (m_categoryButton)
        m_categoryButton->move(navigationbarBackground()->width() - 45, 7);
}

void VideoListViewController::viewDidAppear(bool animated)
{
    ModuleList<VideoRow>::viewDidAppear(animated);
    listenToPanel();
}

void VideoListViewController::listenToPanel()
{
    SidePanelController *container = sidePanelController();
    auto *panel = container ? qobject_cast<VideoCategoryViewController *>(container->rightPanel()) : nullptr;
    if (!panel || panel == m_panel)
        return;
    // Held for the list's life: a choice made after a video was opened and closed still lands.
    m_panel = panel;
    connect(panel, &CategoryPanelViewController::categoryChosen, this, &VideoListViewController::pushToCategoryVideo);
}

void VideoListViewController::showCategoryMenu()
{
    listenToPanel();
    if (SidePanelController *container = sidePanelController())
        container->showRightPanel(true);
}

void VideoListViewController::pushToCategoryVideo(const std::shared_ptr<Category> &category)
{
    if (!category)
        return;
    RouteOpener::open(this, Routes::videoCategory(category->cID.value_or(0), category->cName.value_or(QString())));
}

VideoCategoryItemVC::VideoCategoryItemVC(QWidget *parent)
    : ModuleList<VideoRow>(VideoListViewController::spec(), parent)
{
}

void VideoCategoryItemVC::viewDidLoad()
{
    ModuleList<VideoRow>::viewDidLoad();
    sidebarButton()->hide();
    m_backButton = new Button(navigationbarBackground());
    m_backButton->setGeometry(-18, 7, 90, 30);
    m_backButton->setImage(QStringLiteral("arrow_left.png"));
    m_backButton->setTitle(QStringLiteral("Back"));
    m_backButton->setTitleColor(Qt::white);
    m_backButton->setFont(ShellStyle::systemFont(15));
    m_backButton->setTitleEdgeInsets(QMargins(15, 0, 0, 0));
    connect(m_backButton, &Button::clicked, this, &VideoCategoryItemVC::backButtonPressed);

    m_categoryLabel = new QLabel(this);
    m_categoryLabel->setTextFormat(Qt::PlainText);
    m_categoryLabel->setText(m_nameCategory);
    placeUnderLabel();
}

void VideoCategoryItemVC::resizeEvent(QResizeEvent *event)
{
    ModuleList<VideoRow>::resizeEvent(event);
    if (m_categoryLabel)
        placeUnderLabel();
}

void VideoCategoryItemVC::placeUnderLabel()
{
    const QRect bar = navigationbarBackground()->geometry();
    const int top = bar.y() + bar.height();
    m_categoryLabel->setGeometry(10, top, width() - 10, CategoryLabelHeight);
    const int listTop = top + CategoryLabelHeight;
    tableView()->setGeometry(0, listTop, width(), bottomView()->y() - listTop);
    pagedList()->layout();
}

void VideoCategoryItemVC::backButtonPressed()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}
