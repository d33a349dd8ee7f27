// The feed cell and its picture strip: layout by type and host, taps, and the like toggle with its
// request to the fixture site.
#include "core/apiverdict.h"
#include "core/entitystore.h"
#include "core/phrases.h"
#include "feed/customfeedcell.h"
#include "feed/feedimages.h"
#include "feed/feedlayout.h"
#include "feed/feedparser.h"
#include "feed/galleryviewcontroller.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/secretstore.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/notice.h"
#include "shell/textlabel.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Long enough that, in a 280-wide status label, the text grows past three lines of the status
// font; content() checks exactly that.
const QString ThreeLines = QStringLiteral("A status long enough to need more than one line at this width, and then "
                                          "a good deal more, so that it takes a third line as well, surely.");

// The host of the cell, recording what it is told.
class Host : public QObject, public FeedActionDelegate, public GalleryActionDelegate
{
public:
    // Every delegate call, recorded as a short string in the order it came, so a test can compare
    // the whole sequence at once.
    QStringList calls;
    // The item passed by the latest call that carries one; link and user taps carry no item and
    // leave it as it was.
    std::shared_ptr<Feed> lastFeed;
    // The picture list of the latest gallery tap, compared with the links the item was made with.
    QStringList lastImages;

    // The row index is the one given to fillWithFeed; cellFor passes 3, so a first like of a
    // five-like item reads "like 6 at 3".
    void likeButtonPressedWithNumberLikes(int n, int index, const std::shared_ptr<Feed> &feed) override
    {
        calls << QStringLiteral("like %1 at %2").arg(n).arg(index);
        lastFeed = feed;
    }
    // Recorded with the index the cell was filled with; taps() fills the photo item at 4 and
    // expects "comment at 4".
    void commentButtonPressedAtFeedIndex(int index, const std::shared_ptr<Feed> &feed) override
    {
        calls << QStringLiteral("comment at %1").arg(index);
        lastFeed = feed;
    }
    // Report carries no index, so only the word is recorded.
    void reportButtonPressedAtFeed(const std::shared_ptr<Feed> &feed) override
    {
        calls << QStringLiteral("report");
        lastFeed = feed;
    }
    // Like report, share is recorded without an index.
    void shareButtonPressWithFeed(const std::shared_ptr<Feed> &feed) override
    {
        calls << QStringLiteral("share");
        lastFeed = feed;
    }
    // The tapped picture's link follows the word; for a one-picture item it is the fImage string
    // as given.
    void photoTappedWith(const QString &link, const std::shared_ptr<Feed> &feed) override
    {
        calls << QStringLiteral("photo ") + link;
        lastFeed = feed;
    }
    // Link taps record the link only; lastFeed is not touched here.
    void linkImageTappedWith(const QString &link) override { calls << QStringLiteral("link ") + link; }
    // A friend item's picture and title both lead here with fFriendID, which makeItem sets to 33.
    void didSelectUserWithUserId(qint32 id) override { calls << QStringLiteral("user %1").arg(id); }
    // The index is the strip page under the tap; the full list is kept so a test can check it
    // matches the item's links in order.
    void galleryTappedWithImages(const QStringList &images, int index, const std::shared_ptr<Feed> &feed) override
    {
        calls << QStringLiteral("gallery %1").arg(index);
        lastImages = images;
        lastFeed = feed;
    }
};

// Builds an item in the shared entity store with fixed values: five likes, not liked, two
// comments, item 4711, friend 33. `images` is one string of links joined by ';'. The three flags
// set which of like, comment and share the item takes, and `sharedType`, when given, attaches a
// shared item of that type.
std::shared_ptr<Feed> makeItem(const QString &type = QStringLiteral("user_status"),
                               const std::optional<QString> &images = {}, const QString &status = {},
                               const std::optional<QString> &sharedType = {}, bool like = true, bool comment = true,
                               bool share = true)
{
    // Created through EntityStore::shared(), not on its own; likeShowsOnEveryScreenOfTheItem
    // relies on separate entities with the same item id showing one like state.
    auto feed = EntityStore::shared().create<Feed>();
    feed->fType = type;
    feed->fImage = images;
    feed->fStatus = status;
    feed->fTitle = QStringLiteral("Ann Lee shared a photo.");
    feed->fDate = QStringLiteral("5 minutes ago");
    // Every item made here has this id unless a test changes it, and the like and unlike requests
    // send it as item_id.
    feed->fItemID = 4711;
    feed->fID = 9001;
    // A friend item's taps report this id, which is why taps() expects "user 33" twice.
    feed->fFriendID = 33;
    // A link item's picture and title both report this link.
    feed->fLink = QStringLiteral("https://example.org/read");
    // Five, so a like shows 6 and an unlike or a refusal brings it back to 5.
    feed->fNumberLikes = 5;
    feed->fNumberComments = 2;
    // Not liked, so the first press on a fresh item is a like and the second an unlike.
    feed->fIsLiked = false;
    feed->fIsLikeEnabled = like;
    feed->fIsCommentEnabled = comment;
    feed->fIsShareEnabled = share;
    // The title label of the box joins sUserFullName and sInfo, reading "Bo shared a thing" as
    // shareBox() expects.
    if (sharedType) {
        auto share = EntityStore::shared().create<ShareInfo>();
        share->sType = *sharedType;
        share->sTitle = QStringLiteral("Shared title");
        share->sContent = QStringLiteral("Shared content");
        share->sUserFullName = QStringLiteral("Bo");
        share->sInfo = QStringLiteral("shared a thing");
        feed->setShareInfoForFeed(share);
    }
    return feed;
}

// A cell showing `feed` at its row height, as a table would place it.
std::unique_ptr<CustomFeedCell> cellFor(const std::shared_ptr<Feed> &feed, Host &host, const QString &superView = {},
                                        int width = 300)
{
    auto cell = std::make_unique<CustomFeedCell>();
    // Set before the fill, so the fill lays out for the screen named here, such as the comment
    // screen bar or the profile inset.
    cell->setSuperViewName(superView);
    // The presentation gives the row height; qCeil rounds a fractional height up so the cell is
    // never shorter than the row it stands for.
    const FeedPresentation presentation = FeedPresentation::make(*feed);
    cell->resize(width, qCeil(presentation.rowHeight));
    // Filled at index 3 with the host as both delegates; the calls it records therefore end in "at
    // 3".
    cell->fillWithFeed(feed, 3, &host, &host, &presentation);
    return cell;
}

// The first count label; on the comment screen the cell also has another, which likeWordWaitsLess
// reads as last().
QString count(const CustomFeedCell &cell)
{
    return cell.feedNumberLikesLabel().first()->text();
}

}

// All tests share one fixture site, started once; requests are counted per method or path through
// the site's record of what it received.
class TestFeedCell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The token goes into the secret store before the site starts, under the key the client
        // reads it from.
        SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("cell-token"));
        // A site that failed to start ends the run here, before any test uses it.
        m_site = testsupport::startSite();
        QVERIFY(m_site);
        // The demo phrases become the phrase dictionary, so the words compared in these tests come
        // from the demo data.
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
    }

    // Each test starts only once the site is quiet, so what requestsFor returns comes from that
    // test alone.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // Which content view an item gets: one picture gives the photo view, several joined by ';'
    // give the strip, link and friend items give the link picture with its web text, and a bare
    // status gives none.
    void content_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<std::optional<QString>>("images");
        QTest::addColumn<bool>("withStatus");
        QTest::addColumn<QString>("shown"); // the content view expected
        using O = std::optional<QString>;
        QTest::addRow("photo") << "photo" << O("http://127.0.0.1:1/a.png") << false << "photo";
        QTest::addRow("photo with status") << "photo" << O("http://127.0.0.1:1/a.png") << true << "photo";
        // Two links make a strip even though the type is "photo": the picture count, not the type,
        // picks the view here.
        QTest::addRow("photos") << "photo" << O("a;b") << false << "strip";
        QTest::addRow("photos with status") << "advancedphoto" << O("a;b;c") << true << "strip";
        QTest::addRow("link") << "link" << O("a") << false << "link";
        // A friend item takes the link layout, with its status above it.
        QTest::addRow("friend with status") << "friend" << O("a") << true << "link";
        QTest::addRow("status") << "user_status" << O() << true << "none";
    }

    void content()
    {
        QFETCH(QString, type);
        QFETCH(std::optional<QString>, images);
        QFETCH(bool, withStatus);
        QFETCH(QString, shown);
        Host host;
        const auto feed = makeItem(type, images, withStatus ? ThreeLines : QString());
        auto cell = cellFor(feed, host);
        // isVisibleTo asks against the cell, so visibility is checked without the cell ever being
        // shown.
        QCOMPARE(cell->photoImageView()->isVisibleTo(cell.get()), shown == QLatin1StringView("photo"));
        QCOMPARE(cell->galleryViewController()->isVisibleTo(cell.get()), shown == QLatin1StringView("strip"));
        QCOMPARE(cell->linkImageView()->isVisibleTo(cell.get()), shown == QLatin1StringView("link"));
        QCOMPARE(cell->feedWebContent()->isVisibleTo(cell.get()), shown == QLatin1StringView("link"));

        // An empty status puts the content at 80; a status pushes it 10 below the status label.
        const int expectedTop = withStatus ? cell->feedStatusLabel()->geometry().bottom() + 1 + 10 : 80;
        if (withStatus) {
            // The label is 280 wide in a 300-wide cell, the 10-point margins the share box also
            // keeps.
            QVERIFY(cell->feedStatusLabel()->height() > 3 * QFontMetrics(FeedLayout::statusFont()).height());
            QCOMPARE(cell->feedStatusLabel()->width(), 280);
        }
        // Hidden views are placed too, and all three take the same top, whichever one shows.
        QCOMPARE(cell->photoImageView()->y(), expectedTop);
        QCOMPARE(cell->galleryViewController()->y(), expectedTop);
        QCOMPARE(cell->linkImageView()->y(), expectedTop);
        // The web text sits level with the link picture beside it.
        QCOMPARE(cell->feedWebContent()->y(), cell->linkImageView()->y());
        // The bar sits at the bottom of the row, under everything the row shows.
        QCOMPARE(cell->likeAndCommentView()->geometry().bottom() + 1, cell->height());
        // The view expected to show, or nullptr for a bare status, which has none to check against
        // the bar.
        QWidget *content = shown == QLatin1StringView("photo") ? static_cast<QWidget *>(cell->photoImageView())
            : shown == QLatin1StringView("strip")              ? static_cast<QWidget *>(cell->galleryViewController())
            : shown == QLatin1StringView("link")               ? static_cast<QWidget *>(cell->linkImageView())
                                                               : nullptr;
        // Only a shown content view is checked to end above the like and comment bar.
        if (content)
            QVERIFY(content->geometry().bottom() < cell->likeAndCommentView()->y());
    }

    void buttons()
    {
        Host host;
        // Comments only: like and comment side by side at the middle, no share.
        auto cell = cellFor(makeItem(QStringLiteral("user_status"), {}, {}, {}, false, true, false), host);
        QVERIFY(cell->likeButton()->isVisibleTo(cell.get()));
        QVERIFY(cell->commentButton()->isVisibleTo(cell.get()));
        QVERIFY(!cell->shareButton()->isVisibleTo(cell.get()));
        QCOMPARE(cell->likeButton()->geometry().right() + 1, cell->commentButton()->x());
        QCOMPARE(cell->commentButton()->x(), 150);

        // A reused cell forgets the previous item's arrangement: neither like nor comment.
        cell->fillWithFeed(makeItem(QStringLiteral("user_status"), {}, {}, {}, false, false, false), 0, &host, &host);
        QVERIFY(!cell->likeButton()->isVisibleTo(cell.get()));
        QVERIFY(!cell->commentButton()->isVisibleTo(cell.get()));
        QVERIFY(cell->shareButton()->isVisibleTo(cell.get()));
        QCOMPARE(cell->shareButton()->x(), (300 - FeedLayout::ButtonWidth) / 2);

        // A single-picture "advancedphoto": like and share in the middle, no comment.
        cell->fillWithFeed(makeItem(QStringLiteral("advancedphoto"), QStringLiteral("a")), 0, &host, &host);
        QVERIFY(!cell->commentButton()->isVisibleTo(cell.get()));
        QCOMPARE(cell->likeButton()->geometry().right() + 1, 150);
        QCOMPARE(cell->shareButton()->x(), 150);
    }

    // On the comment screen the item's "Like" and "Comment" words are offered only where the item
    // takes a like or a comment; a reused cell follows the item it shows now.
    void commentScreenWordsFollowWhatTheItemTakes_data()
    {
        // Each row below fills first with the opposite flags, so a word left over from the earlier
        // item would fail the check.
        QTest::addColumn<bool>("like");
        QTest::addColumn<bool>("comment");
        QTest::addRow("both") << true << true;
        QTest::addRow("like only") << true << false;
        QTest::addRow("comment only") << false << true;
        QTest::addRow("neither") << false << false;
    }
    void commentScreenWordsFollowWhatTheItemTakes()
    {
        QFETCH(bool, like);
        QFETCH(bool, comment);
        Host host;
        // The first fill takes the inverse of the row's flags; the refill on the next line is what
        // the labels must follow.
        auto cell = cellFor(makeItem(QStringLiteral("user_status"), {}, {}, {}, !like, !comment, true), host,
                            QStringLiteral("CommentView"));
        cell->fillWithFeed(makeItem(QStringLiteral("user_status"), {}, {}, {}, like, comment, true), 0, &host, &host);
        QCOMPARE(cell->likeLabelForComment()->isVisibleTo(cell.get()), like);
        QCOMPARE(cell->commentlabelForComment()->isVisibleTo(cell.get()), comment);
    }

    // Box height and picture by shared type: a photo is 225 high with the large picture, a song
    // 100 high with the small one and its sub text, a blog 50 high with neither.
    void shareBox_data()
    {
        QTest::addColumn<QString>("sharedType");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("small");
        QTest::addColumn<bool>("large");
        QTest::addRow("photo") << "photo" << 225 << false << true;
        QTest::addRow("song") << "music_song" << 100 << true << false;
        QTest::addRow("blog") << "blog" << 50 << false << false;
    }

    void shareBox()
    {
        QFETCH(QString, sharedType);
        QFETCH(int, height);
        QFETCH(bool, small);
        QFETCH(bool, large);
        Host host;
        auto cell = cellFor(makeItem(QStringLiteral("user_status"), {}, QStringLiteral("Look"), sharedType), host);
        QWidget *box = cell->shareInfoView();
        QVERIFY(box->isVisibleTo(cell.get()));
        // The box starts where the photo view would, 10 in from the left, 280 wide, at the row's
        // height for its type.
        QCOMPARE(box->geometry(), QRect(10, cell->photoImageView()->y(), 280, height));
        QCOMPARE(cell->shareSmallImageView()->isVisibleTo(box), small);
        QCOMPARE(cell->shareLargeImageView()->isVisibleTo(box), large);
        QCOMPARE(cell->shareSubContentLabel()->isVisibleTo(box), small);
        // The background button covers the whole box, so a tap anywhere in it reaches the button.
        QCOMPARE(cell->shareBackgroundBtn()->geometry(), QRect(0, 0, 280, height));
        QCOMPARE(cell->shareTitleLabel()->text(), QStringLiteral("Bo shared a thing"));
        // Only the blog box carries a background image; photo and song boxes have a null one.
        QCOMPARE(cell->shareBackgroundBtn()->backgroundImage().isNull(), sharedType != QLatin1StringView("blog"));
        // The box fits in the row above the bar.
        QVERIFY(box->geometry().bottom() < cell->likeAndCommentView()->y());

        // A reused cell showing an item without a shared one hides the box.
        cell->fillWithFeed(makeItem(), 0, &host, &host);
        // The box is the same widget as before the refill; the refill only hides it.
        QVERIFY(!box->isVisibleTo(cell.get()));
    }

    // The member shares a photo of the demo's feed, then shares that share: the second share's box
    // shows the photo, as the first one's does, never an empty frame.
    void aShareOfASharedPhotoShowsThePhoto()
    {
        QNetworkAccessManager network;
        // Posts a form-encoded call to the site's api.php and returns the "output" field of the
        // JSON answer, waiting at most EventTimeoutMs for the reply to finish.
        const auto api = [&](const QList<QPair<QString, QString>> &fields) {
            QUrlQuery form;
            for (const auto &[key, value] : fields)
                form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
            QNetworkRequest request(QUrl(m_site->url() + QStringLiteral("api.php")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            QNetworkReply *reply = network.post(request, form.query(QUrl::FullyEncoded).toUtf8());
            QSignalSpy finished(reply, &QNetworkReply::finished);
            finished.wait(testsupport::EventTimeoutMs);
            // deleteLater waits for the event loop, so the reply can still be read on the next
            // line.
            reply->deleteLater();
            return QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1StringView("output"));
        };
        // Page 1 of the home feed as raw JSON, read again after each share.
        const auto feedPage = [&] { return api({{"method", "accountapi.getFeed"}, {"page", "1"}}).toArray(); };
        // Shares the item through the site with its type and item id, then takes the first parsed
        // item of page 1 as the share just made.
        const auto share = [&](const std::shared_ptr<Feed> &item) {
            api({{"method", "accountapi.postShare"},
                 {"post_type", "1"},
                 {"parent_module_id", item->fType.value_or(QString())},
                 {"parent_feed_id", QString::number(item->fItemID.value_or(0))},
                 {"post_content", "Passing it on"}});
            return FeedParser::parseItems(feedPage(), FeedParser::Source::HomeFeed).first();
        };
        std::shared_ptr<Feed> photo;
        for (const std::shared_ptr<Feed> &item : FeedParser::parseItems(feedPage(), FeedParser::Source::HomeFeed)) {
            // The first plain photo with exactly one picture; a shared item or a strip would not
            // test the single large picture of the box.
            if (!photo && item->fType == QStringLiteral("photo") && !item->shareInfoForFeed &&
                FeedLayout::imageLinks(*item).size() == 1)
                photo = item;
        }
        QVERIFY(photo);
        const std::shared_ptr<Feed> sharedPhoto = share(photo);
        const std::shared_ptr<Feed> shareOfShare = share(sharedPhoto);
        QVERIFY(shareOfShare->shareInfoForFeed);
        // The share of a share still names "photo" as its shared type, so its box takes the photo
        // layout.
        QCOMPARE(shareOfShare->shareInfoForFeed->sType.value_or(QString()), QStringLiteral("photo"));

        // What the box shows for a shared photo without a picture: the frame the member must not see.
        Host host;
        // A shared photo without any picture link: what its large view shows is the empty frame
        // the real share must not show.
        auto frameOnly = makeItem(QStringLiteral("user_status"), {}, QString(), QStringLiteral("photo"));
        auto empty = cellFor(frameOnly, host);
        empty->show();
        // The frame is drawn once the cell is shown; its image is kept for the comparison below.
        QTRY_VERIFY(!empty->shareLargeImageView()->image().isNull());

        auto cell = cellFor(shareOfShare, host);
        cell->show();
        ImageView *picture = cell->shareLargeImageView();
        QVERIFY(picture->isVisibleTo(cell.get()));
        // The real share's picture has loaded and is not the frame image, so the shared photo's
        // own link reached the view.
        QTRY_VERIFY(!picture->image().isNull() && picture->image() != empty->shareLargeImageView()->image());
    }

    // A long description beside a picture fills the lines its box holds and ends the last in an
    // ellipsis; a short one shows whole.
    void descriptionsBesideAPictureEndInAnEllipsis_data()
    {
        QTest::addColumn<bool>("shared"); // the shared song's text, else the link's description
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        // Thirty sentences, trimmed so the text does not end in a space that would count against
        // the short-text comparison.
        const QString longText = QStringLiteral("Many words in a long description. ").repeated(30).trimmed();
        QTest::addRow("link, long") << false << longText << true;
        QTest::addRow("link, short") << false << QStringLiteral("Read this.") << false;
        QTest::addRow("shared song, long") << true << longText << true;
        QTest::addRow("shared song, short") << true << QStringLiteral("A song.") << false;
    }

    void descriptionsBesideAPictureEndInAnEllipsis()
    {
        QFETCH(bool, shared);
        QFETCH(QString, text);
        QFETCH(bool, cut);
        Host host;
        const auto feed = shared
            ? makeItem(QStringLiteral("user_status"), {}, QStringLiteral("Look"), QStringLiteral("music_song"))
            : makeItem(QStringLiteral("link"), QStringLiteral("a"));
        // A song share's text goes into the share's content; a link item's into its link content.
        if (shared)
            feed->shareInfoForFeed->sContent = text;
        else
            feed->fLinkContent = text;
        auto cell = cellFor(feed, host);
        TextLabel *label = shared ? cell->shareSubContentLabel() : cell->feedWebContent();
        QVERIFY(label->isVisibleTo(cell.get()));
        const QString shown = label->shownText();
        // U+2026 is the ellipsis character; it ends the shown text only when the text was cut.
        QCOMPARE(shown.endsWith(QChar(0x2026)), cut);
        if (!cut)
            QCOMPARE(shown, text);
        else
            // The box is filled, not cut early: the text shown reaches its last line.
            QVERIFY2(label->textSize().height() > label->height() - QFontMetricsF(label->font()).lineSpacing(),
                     qPrintable(shown));
        // What is drawn fits the label: no line is cut through.
        QVERIFY(label->textSize().height() <= label->height());
        QVERIFY(label->textSize().width() <= label->width());
    }

    void itemScreenBar()
    {
        Host host;
        auto cell =
            cellFor(makeItem(QStringLiteral("photo"), QStringLiteral("a")), host, QStringLiteral("CommentView"));
        // Three passes, growing the height by 0, 1 and 2 with an explicit layout each time; the
        // bar keeps its width and stays bottom-aligned.
        for (int pass = 0; pass < 3; ++pass) {
            cell->resize(300, cell->height() + pass);
            cell->layoutNow();
            QWidget *bar = cell->replacedCommentLikeView();
            QVERIFY(bar->isVisibleTo(cell.get()));
            // Two less than the natural width of the bar.
            QCOMPARE(bar->width(), CustomFeedCell::ReplacedBarNaturalWidth - 2);
            QCOMPARE(bar->geometry().bottom() + 1, cell->height());
            // On the comment screen the ordinary bar and the report button give way to the
            // replaced bar.
            QVERIFY(!cell->likeAndCommentView()->isVisibleTo(cell.get()));
            QVERIFY(!cell->reportButton()->isVisibleTo(cell.get()));
        }
    }

    // On the profile screen the card is inset 10 on each side, 280 of 300; elsewhere it fills the
    // row.
    void wallInset()
    {
        Host host;
        auto cell = cellFor(makeItem(), host, QStringLiteral("ProfileView"));
        QCOMPARE(cell->card()->geometry(), QRect(10, 0, 280, cell->height()));
        auto plain = cellFor(makeItem(), host);
        QCOMPARE(plain->card()->geometry(), QRect(0, 0, 300, plain->height()));
    }

    void strip()
    {
        Host host;
        // Links on the fixture site, so the strip's picture requests reach it.
        const QStringList links{m_site->pictureUrl(QStringLiteral("s0")), m_site->pictureUrl(QStringLiteral("s1")),
                                m_site->pictureUrl(QStringLiteral("s2"))};
        const auto feed = makeItem(QStringLiteral("photo"), links.join(QLatin1Char(';')));
        auto cell = cellFor(feed, host);
        GalleryViewController *gallery = cell->galleryViewController();
        const int w = gallery->scrollView()->width();
        // One scroll-view width per picture: three pictures make content three widths wide.
        QCOMPARE(gallery->scrollView()->contentSize(), QSize(3 * w, gallery->scrollView()->height()));
        // Page 1 is visited last, so it is the current page when the tap below comes.
        for (int i : {0, 2, 1}) {
            gallery->scrollView()->setCurrentPage(i);
            ImageView *page = gallery->pageView(i);
            QVERIFY(page);
            // Page i starts at i widths, inset 10 on each side: with w 280, page 2 spans x 570 to
            // 830.
            QCOMPARE(page->geometry(), QRect(w * i + 10, 0, w - 20, gallery->scrollView()->height()));
            // Each page's tag is its index, which the tap reports.
            QCOMPARE(page->tag(), i);
        }

        cell->show();
        // The click lands on the middle of the visible part, the current page 1, so the host hears
        // "gallery 1" with all three links and this item.
        QTest::mouseClick(gallery->scrollView(), Qt::LeftButton, {}, QPoint(w / 2, 40));
        QCOMPARE(host.calls, QStringList{QStringLiteral("gallery 1")});
        QCOMPARE(host.lastImages, links);
        QCOMPARE(host.lastFeed, feed);

        // The same strip reused for a two-picture item has exactly two pages.
        cell->fillWithFeed(makeItem(QStringLiteral("photo"), QStringLiteral("a;b")), 0, &host, &host);
        // A reused strip has exactly as many pages as the new item's links, and goes back to the
        // first.
        QCOMPARE(gallery->pageViews().size(), 2);
        QCOMPARE(gallery->currentPage(), 0);
    }

    // An item naming thousands of pictures: the strip makes pages, and asks for pictures, only for
    // the page in view and its neighbours, and a page far along is made as the member gets there.
    void aLongStripMakesThePagesInView()
    {
        Host host;
        // Thousands of pages, so making them all, or asking for each picture, would show at once
        // in the counts below.
        const int pictures = 3000;
        QStringList links;
        for (int i = 0; i < pictures; ++i)
            links << m_site->pictureUrl(QStringLiteral("gallery-%1").arg(i));
        const auto feed = makeItem(QStringLiteral("photo"), links.join(QLatin1Char(';')));
        auto cell = cellFor(feed, host);
        GalleryViewController *gallery = cell->galleryViewController();
        QVERIFY(gallery->pageView(0));
        // Only the page in view and its neighbours are made: at most three.
        QVERIFY2(gallery->pageViews().size() <= 3,
                 qPrintable(QStringLiteral("%1 pages made").arg(gallery->pageViews().size())));
        // Counts after the client is idle, so every picture request it makes for the first pages
        // has reached the site.
        QTRY_VERIFY(testsupport::clientIdle());
        qsizetype asked = 0;
        for (const fixture::Request &request : m_site->requests())
            asked += request.path.contains(QStringLiteral("/gallery-")) ? 1 : 0;
        QVERIFY2(asked <= 3, qPrintable(QStringLiteral("%1 pictures asked for").arg(asked)));

        cell->show();
        // Jumping to the last page makes it on arrival, at the frame pageFrame gives, and drops
        // the first page, keeping the count at three or fewer.
        gallery->scrollView()->setCurrentPage(pictures - 1);
        ImageView *last = gallery->pageView(pictures - 1);
        QVERIFY(last);
        QCOMPARE(last->geometry(), gallery->pageFrame(pictures - 1));
        QVERIFY(gallery->pageViews().size() <= 3);
        QVERIFY(!gallery->pageView(0));
        const int w = gallery->scrollView()->width();
        // The tap reports the last index, 2999, not a page near the start.
        QTest::mouseClick(gallery->scrollView(), Qt::LeftButton, {}, QPoint(w / 2, 40));
        QCOMPARE(host.calls, QStringList{QStringLiteral("gallery %1").arg(pictures - 1)});
    }

    // A row shown again and again while its picture is slow to come asks for it each time: the
    // picture waits for each view once, and reaches it when it comes.
    void aRowAskingAgainWaitsOnce()
    {
        bool released = false;
        // The site holds this picture until `released` turns true, keeping it slow for as long as
        // the test needs.
        const QString link = testsupport::holdPicture(*m_site, QStringLiteral("row-asked-again"), released);
        const QString path = QUrl(link).path();
        ImageView row;
        row.resize(60, 60);
        ImageView other;
        other.resize(60, 60);
        // Taken as a baseline, since views from earlier tests may still be waiting.
        const qsizetype before = FeedImages::viewsWaiting();
        // A hundred loads of one link into one view, then one into a second view.
        for (int i = 0; i < 100; ++i)
            FeedImages::load(&row, link, {});
        FeedImages::load(&other, link, {});
        // One request for all 101 loads.
        QTRY_COMPARE(m_site->requestsFor(path).size(), 1);
        // Two views wait, not 101: repeated loads into the same view count once.
        QCOMPARE(FeedImages::viewsWaiting() - before, 2);
        released = true;
        QTRY_VERIFY(!row.image().isNull() && !other.image().isNull());
        // Both views get the same image from the one request, and no second request follows.
        QCOMPARE(row.image(), other.image());
        QCOMPARE(m_site->requestsFor(path).size(), 1);
    }

    void taps()
    {
        Host host;
        const auto friendItem = makeItem(QStringLiteral("friend"), QStringLiteral("a"));
        auto cell = cellFor(friendItem, host);
        cell->show();
        // The friend's picture and its title both report the friend, so "user 33" is recorded
        // twice.
        QTest::mouseClick(cell->linkImageView(), Qt::LeftButton);
        // The preview's title beside the picture opens the same.
        QTest::mouseClick(cell->feedWebContent(), Qt::LeftButton);
        // A link item's picture and title both report the item's link.
        cell->fillWithFeed(makeItem(QStringLiteral("link"), QStringLiteral("a")), 0, &host, &host);
        QTest::mouseClick(cell->linkImageView(), Qt::LeftButton);
        QTest::mouseClick(cell->feedWebContent(), Qt::LeftButton);
        const auto photo = makeItem(QStringLiteral("photo"), QStringLiteral("http://127.0.0.1:1/p.png"));
        // Filled at index 4, which the comment call carries; share and report carry none.
        cell->fillWithFeed(photo, 4, &host, &host);
        QTest::mouseClick(cell->photoImageView(), Qt::LeftButton);
        QTest::mouseClick(cell->commentButton(), Qt::LeftButton);
        QTest::mouseClick(cell->shareButton(), Qt::LeftButton);
        QTest::mouseClick(cell->reportButton(), Qt::LeftButton);
        QCOMPARE(host.calls,
                 (QStringList{QStringLiteral("user 33"), QStringLiteral("user 33"),
                              QStringLiteral("link https://example.org/read"),
                              QStringLiteral("link https://example.org/read"),
                              QStringLiteral("photo http://127.0.0.1:1/p.png"), QStringLiteral("comment at 4"),
                              QStringLiteral("share"), QStringLiteral("report")}));
        // The report tap was the last call carrying an item, so the latest item is the photo.
        QCOMPARE(host.lastFeed, photo);
    }

    void doublePressSendsOneUnlike()
    {
        Host host;
        // Two pictures: laid out as "photos", liked as "photo".
        const auto feed = makeItem(QStringLiteral("photo"), QStringLiteral("a;b"));
        auto cell = cellFor(feed, host);
        // The count, title and entity change at once, before any request leaves.
        cell->likeButtonPressed();
        QCOMPARE(count(*cell), QStringLiteral("6"));
        QCOMPARE(cell->likeButton()->title(), QStringLiteral("Unlike"));
        QCOMPARE(feed->fIsLiked, std::optional<bool>(true));
        // A second press within the pause flips everything back; the host hears both counts, 6
        // then 5.
        cell->likeButtonPressed();
        QCOMPARE(count(*cell), QStringLiteral("5"));
        QCOMPARE(cell->likeButton()->title(), QStringLiteral("Like"));
        QCOMPARE(host.calls, (QStringList{QStringLiteral("like 6 at 3"), QStringLiteral("like 5 at 3")}));

        // The two presses leave one request, an unlike for item 4711 with type "photo", and no
        // like at all.
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.unlike")).size(), 1);
        const fixture::Request sent = m_site->requestsFor(QStringLiteral("accountapi.unlike")).first();
        QCOMPARE(sent.param(QStringLiteral("item_id")), QStringLiteral("4711"));
        QCOMPARE(sent.param(QStringLiteral("type")), QStringLiteral("photo"));
        QVERIFY(m_site->requestsFor(QStringLiteral("accountapi.like")).isEmpty());
        // Nothing waits once the unlike has gone.
        QVERIFY(!cell->isLikeRequestPending());
    }

    // The like word of a comment screen sends after a shorter pause than the button; both pauses
    // are the cell's own timer, read here rather than raced against the clock.
    void likeWordWaitsLess()
    {
        Host host;
        const auto feed = makeItem(QStringLiteral("photo"), QStringLiteral("a"));
        auto cell = cellFor(feed, host, QStringLiteral("CommentView"));
        // Reads the cell's own pending pause: the interval of the first active single-shot timer
        // among its children, or -1 when none runs.
        const auto pause = [&cell]() -> int {
            for (const QTimer *timer : cell->findChildren<QTimer *>())
                if (timer->isActive() && timer->isSingleShot())
                    return timer->interval();
            return -1;
        };
        // The spy waits for the like to reach the site instead of polling the request list.
        QSignalSpy sent(m_site.get(), &fixture::FixtureSite::requestReceived);
        QTest::mouseClick(cell->likeLabelForComment(), Qt::LeftButton);
        QCOMPARE(cell->likeLabelForComment()->text(), QStringLiteral("Unlike"));
        // The comment screen's count is the last count label of the cell.
        QCOMPARE(cell->feedNumberLikesLabel().last()->text(), QStringLiteral("6"));
        QVERIFY(cell->isLikeRequestPending());
        // The word's pause is LabelLikeDelayMs, read from the timer while the like waits.
        QCOMPARE(pause(), CustomFeedCell::LabelLikeDelayMs);
        QVERIFY(sent.wait(testsupport::EventTimeoutMs));
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.like")).size(), 1);

        // The button of the same row waits the longer pause.
        cell->likeButtonPressed();
        QVERIFY(cell->isLikeRequestPending());
        QCOMPARE(pause(), CustomFeedCell::ButtonLikeDelayMs);
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.unlike")).size(), 1);
    }

    void refusedLikeIsUndone()
    {
        Host host;
        const auto feed = makeItem(QStringLiteral("user_status"));
        auto cell = cellFor(feed, host);
        // Only the next like call fails with 500; later calls go through as usual.
        m_site->scriptNext(QStringLiteral("accountapi.like"), fixture::Response::text("down", 500));
        cell->likeButtonPressed();
        // The count moves to 6 at once, then returns to 5 once the refusal comes back.
        QCOMPARE(count(*cell), QStringLiteral("6"));
        QTRY_COMPARE(count(*cell), QStringLiteral("5"));
        QCOMPARE(cell->likeButton()->title(), QStringLiteral("Like"));
        QCOMPARE(feed->fNumberLikes, std::optional<qint32>(5));
        QCOMPARE(feed->fIsLiked, std::optional<bool>(false));
        // The host hears the count it must show again.
        QCOMPARE(host.calls.last(), QStringLiteral("like 5 at 3"));
        // And the member is told, over the window of the row.
        QVERIFY(Notice::current(cell.get()));
        // The notice goes over the row's window with Api::FailureNotice as its text.
        QCOMPARE(Notice::current(cell.get())->text(), Api::FailureNotice);
    }

    void refusedLikeOfAnItemNoLongerShown()
    {
        Host host;
        const auto first = makeItem(QStringLiteral("user_status"));
        const auto second = makeItem(QStringLiteral("user_status"));
        // A second item id, so the refill below shows another item, not the same one.
        second->fItemID = 815;
        auto cell = cellFor(first, host);
        m_site->scriptNext(QStringLiteral("accountapi.like"), fixture::Response::text("down", 500));
        cell->likeButtonPressed();
        // The row scrolls away: the cell shows another item, and the pending like leaves at once,
        // for the item it was pressed on.
        cell->fillWithFeed(second, 0, &host, &host);
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.like")).size(), 1);
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.like")).first().param(QStringLiteral("item_id")),
                 QStringLiteral("4711"));
        // The refusal undoes the like on the first item's entity, not on the one the cell now
        // shows.
        QTRY_COMPARE(first->fNumberLikes, std::optional<qint32>(5));
        QCOMPARE(first->fIsLiked, std::optional<bool>(false));
        // The cell's present item is left alone; the failure is told all the same.
        QCOMPARE(count(*cell), QStringLiteral("5"));
        QCOMPARE(second->fIsLiked, std::optional<bool>(false));
        QVERIFY(Notice::current(cell.get()));
    }

    void likeShowsOnEveryScreenOfTheItem()
    {
        // The feed row and the item screen hold separate entities of the same item.
        Host rowHost;
        Host screenHost;
        // Row and screen entities are separate but both carry item 4711; `other` gets 816 so it
        // must stay untouched.
        const auto row = makeItem(QStringLiteral("user_status"));
        const auto onScreen = makeItem(QStringLiteral("user_status"));
        const auto other = makeItem(QStringLiteral("user_status"));
        other->fItemID = 816;
        auto rowCell = cellFor(row, rowHost);
        auto otherCell = cellFor(other, rowHost);
        auto screenCell = cellFor(onScreen, screenHost, QStringLiteral("CommentView"));

        // A press on the screen's word updates the row cell and its entity at once, before any
        // request is sent.
        QTest::mouseClick(screenCell->likeLabelForComment(), Qt::LeftButton);
        QCOMPARE(count(*rowCell), QStringLiteral("6"));
        QCOMPARE(rowCell->likeButton()->title(), QStringLiteral("Unlike"));
        QCOMPARE(row->fIsLiked, std::optional<bool>(true));
        QCOMPARE(row->fNumberLikes, std::optional<qint32>(6));
        QCOMPARE(count(*otherCell), QStringLiteral("5"));
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.like")).size(), 1);

        // The next press in the row is an unlike, and the item screen follows it.
        rowCell->likeButtonPressed();
        QCOMPARE(count(*screenCell), QStringLiteral("5"));
        QCOMPARE(screenCell->likeLabelForComment()->text(), QStringLiteral("Like"));
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.unlike")).size(), 1);

        // A refusal puts both back.
        m_site->scriptNext(QStringLiteral("accountapi.like"), fixture::Response::text("down", 500));
        screenCell->likeButtonPressed();
        QCOMPARE(count(*rowCell), QStringLiteral("6"));
        QTRY_COMPARE(count(*rowCell), QStringLiteral("5"));
        QCOMPARE(count(*screenCell), QStringLiteral("5"));
        QCOMPARE(row->fIsLiked, std::optional<bool>(false));
        QCOMPARE(onScreen->fIsLiked, std::optional<bool>(false));
        QCOMPARE(other->fNumberLikes, std::optional<qint32>(5));
    }

private:
    // The fixture site made in initTestCase and kept for the whole run; every test scripts and
    // reads requests through it.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestFeedCell)
#include "tst_feedcell.moc"
