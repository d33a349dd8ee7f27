/*
 * Declares the video list once, as data that ModuleList runs. The declaration gives the tab titles
 * and empty text, how a page is fetched and turned into rows, how cells are made and filled, where
 * a tapped row leads and how changed like and comment counts reach a row. The home list and the
 * category list are both built from declaration(). The home list adds the category button and
 * opens a chosen category as its own screen; the category screen adds a back button. Each fetch
 * sends the tab's kind, the list's category and the page.
 */
#include "videos/videolistviewcontroller.h"

#include "core/phrases.h"
#include "shell/routeopener.h"
#include "videos/logging.h"
#include "videos/videomanager.h"

QString VideoListViewController::kindOfTab(int tab)
{
    static const QString kinds[] = {QStringLiteral("all"), QStringLiteral("my"), QStringLiteral("friend")};
    // Tab numbers outside 0 to 2 are clamped: tab 5 asks for "friend" and tab -1 for "all".
    return kinds[qBound(0, tab, 2)];
}

VideoListViewController::Declaration VideoListViewController::declaration()
{
    Declaration declaration;
    declaration.chrome.tabTitles = {Phrases::decodedPhrase(QStringLiteral("video.all_videos")),
                                    Phrases::decodedPhrase(QStringLiteral("video.my_videos")),
                                    Phrases::decodedPhrase(QStringLiteral("video.friends_videos"))};
    declaration.chrome.emptyText = NoVideoText;
    declaration.chrome.sectionHeaderHeight = 10;
    declaration.fetch = [](const Request &request, QObject *asker, const Reply &reply) {
        answerWith(
            VideoManager::videoPageOperation(kindOfTab(request.tab), request.category, request.page), asker, reply,
            [](const VideoParser::VideoPage &page) {
                // A page whose videos are absent becomes absent rows rather than an empty list;
                // the total passes through unchanged.
                return RowsPage{page.videos ? std::optional(VideoRow::prepare(*page.videos)) : std::nullopt,
                                page.total};
            },
            [reply](const Api::Error &error) {
                qCInfo(lcVideos).noquote() << "videos failed:" << error.description;
                // Only the error's description reaches the list; the full error goes to the log.
                reply.failed(error.description);
            });
    };
    declaration.cellIdentifier = VideoListCell::ReuseIdentifier;
    declaration.makeCell = [] { return new VideoListCell; };
    declaration.fillCell = [](TableViewCell *cell, const VideoRow &row) {
        static_cast<VideoListCell *>(cell)->showRow(row);
    };
    // Every row has the same height, 105 px.
    declaration.rowHeight = [](const VideoRow &) { return qreal(VideoListCell::RowHeight); };
    declaration.route = [](const VideoRow &row) -> std::optional<Route> {
        // A video the site gave no id cannot be opened: it would show another one.
        if (row.video.vVideoID == 0)
            return std::nullopt;
        return Routes::item(VideoManager::ItemType, row.video.vVideoID, QString());
    };
    declaration.itemId = [](const VideoRow &row) { return row.video.vVideoID; };
    declaration.takeCounts = [](VideoRow &row, const ItemCounts &counts) {
        // Cells show the count strings rather than the numbers, so the strings are rebuilt after
        // the counts change.
        counts.applyTo(row.video.isLikedByMe, row.video.vTotalLike, row.video.vTotalComment);
        row.totalLike = QString::number(row.video.vTotalLike);
        row.totalComment = QString::number(row.video.vTotalComment);
    };
    return declaration;
}

VideoListViewController::VideoListViewController(QWidget *parent)
    : ModuleList<VideoRow>(declaration(), parent)
{
    setShowsCategoryButton(true);
}

void VideoListViewController::pushToCategoryVideo(const std::shared_ptr<Category> &category)
{
    if (!category)
        return;
    // A category with no id opens category 0 (every category); one with no name opens with an
    // empty name.
    RouteOpener::open(this, Routes::videoCategory(category->cID.value_or(0), category->cName.value_or(QString())));
}

VideoCategoryItemVC::VideoCategoryItemVC(QWidget *parent)
    : ModuleList<VideoRow>(VideoListViewController::declaration(), parent)
{
    setShowsBackButton(true);
}

QString VideoListViewController::titleLineText() const
{
    return Phrases::decodedPhraseOr(QStringLiteral("video.videos"), QStringLiteral("Videos"));
}
