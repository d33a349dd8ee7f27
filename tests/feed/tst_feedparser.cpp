// The feed-item, comment and album readers, case by case from captured and hand-made answers.

#include "feed/feedparser.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using FeedParser::Source;

namespace {

// An invalid QVariant meaning the attribute was never set; rows compare isValid too, so Unset and
// an empty string are told apart.
const QVariant Unset;
// Marks rows that expect no share info; sharedItem checks for it before reading any attribute.
const QString NoShareInfo = QStringLiteral("<none>");

// Maps a row letter to a parser source; any letter but W or S, H included, gives HomeFeed.
Source sourceFor(QChar letter)
{
    switch (letter.toLatin1()) {
    case 'W':
        return Source::MemberWall;
    case 'S':
        return Source::SingleItem;
    default:
        return Source::HomeFeed;
    }
}

// "pID/likes/comments/liked" per Photo, in the order they were made.
QString describePhotos(const Feed &feed)
{
    // Missing ids and counts show as -1 and a missing liked flag as 0, so "20/-1/-1/0" is a Photo
    // with id 20 and no info.
    QStringList parts;
    for (const std::shared_ptr<Photo> &photo : feed.photoForFeed) {
        parts.append(QStringLiteral("%1/%2/%3/%4")
                         .arg(photo->pID.value_or(-1))
                         .arg(photo->pNumberLikes.value_or(-1))
                         .arg(photo->pNumberComments.value_or(-1))
                         .arg(photo->pIsLiked.value_or(false) ? 1 : 0));
    }
    // With no Photos the join gives an empty string, which the rows use for "none made".
    return parts.join(QLatin1Char(';'));
}

// Wraps a bare fragment as the value of "output" and reads it back, so "null" gives a JSON null; a
// fragment that does not parse gives an undefined value.
QJsonValue outputOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(QByteArrayLiteral("{\"output\": ") + json + '}')
        .object()
        .value(QLatin1StringView("output"));
}

} // namespace

// Loads feed_items.json once and parses its named cases with each source, checking fields,
// pictures and share info one attribute per row.
class TestFeedParser : public QObject
{
    Q_OBJECT

    QJsonObject m_items;

    // A missing or non-object case aborts the run with qFatal, since rows name cases that must
    // exist.
    std::shared_ptr<Feed> parse(const QString &name, Source source) const
    {
        const QJsonValue item = m_items.value(name);
        if (!item.isObject())
            qFatal("no case %s in feed_items.json", qPrintable(name));
        return FeedParser::parseItem(item.toObject(), source);
    }

    // One row per parser letter in `sources` (H home feed, W member wall, S single item).
    static void rowFor(const char *item, const char *sources, const char *attribute, const QVariant &expected)
    {
        // For example rowFor("status_full", "WS", "fParentID", Unset) adds rows "status_full W
        // fParentID" and "status_full S fParentID", both expecting the field unset.
        for (const char *letter = sources; *letter; ++letter) {
            QTest::addRow("%s %c %s", item, *letter, attribute)
                << QString::fromLatin1(item) << QChar::fromLatin1(*letter) << QString::fromLatin1(attribute)
                << expected;
        }
    }

private slots:
    void initTestCase()
    {
        m_items = QJsonDocument::fromJson(testsupport::readData(QStringLiteral("feed_items.json"))).object();
        // An empty object here would make every parse() call abort, so the run stops at this check
        // first.
        QVERIFY(!m_items.isEmpty());
    }

    // Common fields, the reduced copies, and the "link" and "friend" readings.
    void itemFields_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QChar>("source");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QVariant>("expected");
        // The empty string, kept apart from Unset, for fields the parser sets to "".
        const QString empty = QStringLiteral("");

        rowFor("status_full", "HWS", "fID", 501);
        rowFor("status_full", "HWS", "fItemID", 77);
        // fParentID and fParentModule are read only for the home feed; wall and single item leave
        // them unset.
        rowFor("status_full", "H", "fParentID", 9);
        rowFor("status_full", "WS", "fParentID", Unset);
        rowFor("status_full", "H", "fParentModule", QStringLiteral("feed"));
        rowFor("status_full", "WS", "fParentModule", Unset);
        rowFor("status_full", "HWS", "fType", QStringLiteral("user_status"));
        rowFor("status_full", "HWS", "fUserName", QStringLiteral("Ada Lindqvist"));
        // The home feed's title loses the tags the other two sources keep, while "&amp;" stays as
        // sent.
        rowFor("status_full", "H", "fTitle", QStringLiteral("Ada wrote &amp; smiled"));
        rowFor("status_full", "WS", "fTitle", QStringLiteral("<a href=\"/ada\">Ada</a> wrote &amp; <b>smiled</b>"));
        rowFor("status_full", "HWS", "fDate", QStringLiteral("2 hours ago"));
        rowFor("status_full", "HWS", "fStatus", QStringLiteral("Out for a walk"));
        rowFor("status_full", "HWS", "fLink", QStringLiteral("http://127.0.0.1/index.php?do=/feed/501/"));
        rowFor("status_full", "HWS", "fNumberLikes", 4);
        rowFor("status_full", "HWS", "fNumberComments", 7);
        rowFor("status_full", "HWS", "fIsLikeEnabled", true);
        rowFor("status_full", "HWS", "fIsLiked", true);
        rowFor("status_full", "HWS", "fIsCommentEnabled", true);
        rowFor("status_full", "HWS", "fIsPostedEnabled", false);
        rowFor("status_full", "HW", "fCanDelete", true);
        // The single item leaves fCanDelete unset and turns sharing off.
        rowFor("status_full", "S", "fCanDelete", Unset);
        rowFor("status_full", "HW", "fIsShareEnabled", true);
        rowFor("status_full", "S", "fIsShareEnabled", false);
        // A status carries no link or friend, so these three stay unset.
        rowFor("status_full", "HWS", "fLinkContent", Unset);
        rowFor("status_full", "HWS", "fFriendID", Unset);
        rowFor("status_full", "HWS", "fImage", Unset);

        // JSON null: 0 for ids (never a made-up item), 100 for counts, "" for texts, NO for flags.
        rowFor("status_nulls", "HWS", "fID", 0);
        rowFor("status_nulls", "HWS", "fItemID", 0);
        rowFor("status_nulls", "H", "fParentID", 0);
        rowFor("status_nulls", "H", "fParentModule", empty);
        rowFor("status_nulls", "HWS", "fType", empty);
        rowFor("status_nulls", "HWS", "fUserName", empty);
        rowFor("status_nulls", "HWS", "fUserImage", empty);
        rowFor("status_nulls", "HWS", "fTitle", empty);
        rowFor("status_nulls", "HWS", "fDate", empty);
        rowFor("status_nulls", "HWS", "fIcon", empty);
        rowFor("status_nulls", "HWS", "fStatus", empty);
        rowFor("status_nulls", "HWS", "fLink", empty);
        // Null counts read 100, whereas absent counts read 0 in the next group.
        rowFor("status_nulls", "HWS", "fNumberLikes", 100);
        rowFor("status_nulls", "HWS", "fNumberComments", 100);
        rowFor("status_nulls", "HWS", "fIsLikeEnabled", false);
        rowFor("status_nulls", "HWS", "fIsLiked", false);
        rowFor("status_nulls", "HWS", "fIsCommentEnabled", false);
        rowFor("status_nulls", "HWS", "fIsPostedEnabled", false);
        rowFor("status_nulls", "HW", "fCanDelete", false);
        // An item without an id is offered for nothing, sharing included.
        rowFor("status_nulls", "HWS", "fIsShareEnabled", false);

        // Absent keys: 0 for numbers, unset texts except the three that default to "".
        rowFor("status_absent", "HWS", "fID", 0);
        rowFor("status_absent", "HWS", "fItemID", 0);
        rowFor("status_absent", "H", "fParentID", 0);
        rowFor("status_absent", "H", "fParentModule", Unset);
        rowFor("status_absent", "HWS", "fType", Unset);
        rowFor("status_absent", "HWS", "fUserName", Unset);
        // Absent title reads "" on the home feed but stays unset on wall and single item; fStatus
        // and fLink are the other two that default to "".
        rowFor("status_absent", "H", "fTitle", empty);
        rowFor("status_absent", "WS", "fTitle", Unset);
        rowFor("status_absent", "HWS", "fDate", Unset);
        rowFor("status_absent", "HWS", "fStatus", empty);
        rowFor("status_absent", "HWS", "fLink", empty);
        rowFor("status_absent", "HWS", "fNumberLikes", 0);
        rowFor("status_absent", "HWS", "fIsLiked", false);
        rowFor("status_absent", "HW", "fCanDelete", false);
        // No item id: nothing to share, whatever "no_share" says.
        rowFor("status_absent", "HWS", "fIsShareEnabled", false);

        // A value of the wrong kind reads as absent.
        rowFor("status_wrong_kinds", "H", "fID", 0);
        rowFor("status_wrong_kinds", "H", "fItemID", 0);
        rowFor("status_wrong_kinds", "H", "fType", Unset);
        rowFor("status_wrong_kinds", "H", "fUserName", QStringLiteral("42")); // numbers read as their text
        // A wrong-kind title follows the absent rules: "" on the home feed, unset on the wall.
        rowFor("status_wrong_kinds", "H", "fTitle", empty);
        rowFor("status_wrong_kinds", "W", "fTitle", Unset);
        rowFor("status_wrong_kinds", "H", "fStatus", empty);
        rowFor("status_wrong_kinds", "H", "fNumberLikes", 0);
        rowFor("status_wrong_kinds", "H", "fNumberComments", 0);
        rowFor("status_wrong_kinds", "H", "fIsLikeEnabled", false);
        rowFor("status_wrong_kinds", "H", "fIsLiked", false);
        rowFor("status_wrong_kinds", "H", "fImage", Unset);

        // Any "no_share" stops sharing, except the single item, where only null allows it.
        rowFor("no_share_false", "HWS", "fIsShareEnabled", false);
        // Any value of "no_share", false included, turns sharing off.
        rowFor("no_share_true", "HWS", "fIsShareEnabled", false);
        rowFor("no_share_null", "HW", "fIsShareEnabled", false);
        // Only the single item lets a null "no_share" turn sharing on.
        rowFor("no_share_null", "S", "fIsShareEnabled", true);

        // The link text joins its parts with " \n"; link_gaps shows empty parts still keep their
        // separators.
        rowFor("link_full", "HWS", "fLinkContent", QStringLiteral("Ten trails \nexample.org \nShort walks."));
        rowFor("link_full", "HWS", "fImage", QStringLiteral("L1"));
        rowFor("link_gaps", "H", "fLinkContent", QStringLiteral(" \n \n5"));
        rowFor("link_gaps", "H", "fImage", Unset);
        // A null image reads "", while a missing one leaves fImage unset.
        rowFor("link_null_image", "H", "fImage", empty);
        // A friend item puts the friend's name in fLinkContent and the id in fFriendID.
        rowFor("friend_full", "HWS", "fLinkContent", QStringLiteral("Bruno Okafor"));
        rowFor("friend_full", "HWS", "fFriendID", 42);
        rowFor("friend_full", "HWS", "fImage", QStringLiteral("a"));
        // A broken link, a request that is not an object and a null user all leave fFriendID at 0.
        rowFor("friend_broken_link", "H", "fFriendID", 0);
        rowFor("friend_broken_link", "H", "fLinkContent", empty);
        rowFor("friend_broken_link", "H", "fImage", Unset);
        rowFor("friend_request_not_object", "H", "fFriendID", 0);
        rowFor("friend_null_user", "H", "fFriendID", 0);
    }

    void itemFields()
    {
        QFETCH(QString, item);
        QFETCH(QChar, source);
        QFETCH(QString, attribute);
        QFETCH(QVariant, expected);

        const std::shared_ptr<Feed> feed = parse(item, sourceFor(source));
        // valueForKey reads a field by its name, so one table covers every field.
        const QVariant actual = feed->valueForKey(attribute);
        // Comparing validity first makes a failure say whether the field was unset or just held
        // another value.
        QCOMPARE(actual.isValid(), expected.isValid());
        QCOMPARE(actual, expected);
    }

    // fImage and the Photo entities of picture items.
    void pictures_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QChar>("source");
        QTest::addColumn<QVariant>("image");
        QTest::addColumn<QString>("photos");

        // One row per source letter, with the expected fImage and the describePhotos text.
        const auto row = [](const char *item, const char *sources, const QVariant &image, const char *photos) {
            for (const char *letter = sources; *letter; ++letter) {
                QTest::addRow("%s %c", item, *letter)
                    << QString::fromLatin1(item) << QChar::fromLatin1(*letter) << image << QString::fromLatin1(photos);
            }
        };
        const QString u1 = QStringLiteral("http://127.0.0.1/pictures/u1.png");
        // One picture: the item's own id and counts; liked only when "feed_is_liked" is true.
        row("photo_one", "HWS", u1, "300/5/100/0");
        // Liked comes from "feed_is_liked" although id and counts read 0.
        row("photo_one_liked", "H", u1, "0/0/0/1");
        // Several pictures: one Photo per "photo_info" entry, liked only when "is_liked" reads as
        // yes (false, 0, null and absent are no).
        row("photo_three_two_info", "HW", QStringLiteral("a;b;c"), "11/2/1/0;12/100/100/0");
        // Three Photos where only the first has an id; the others read 0.
        row("photo_short_ids", "H", QStringLiteral("a;b"), "21/0/0/0;0/0/0/0;0/0/0/0");
        // Photo j keeps info j: a malformed element leaves its photo without info, never shifted.
        row("photo_info_not_objects", "H", QStringLiteral("a;b"), "20/-1/-1/0;22/1/0/0;23/-1/-1/0");
        row("photo_ids_not_array", "H", QStringLiteral("a;b"), "0/0/0/0;0/0/0/1");
        // No images make no Photos; an empty list gives fImage "" but a missing one leaves it
        // unset.
        row("photo_empty_images", "HWS", QStringLiteral(""), "");
        row("photo_no_images", "HWS", Unset, "");
        row("photo_null_image", "H", QStringLiteral(""), "6/0/0/0");
        row("photo_with_sizes", "H", QStringLiteral("a;b"), "31/1/0/0;32/2/0/0");
        // The single item takes fImage from the sizes and makes no Photos; without the 240 size
        // fImage stays unset.
        row("photo_with_sizes", "S", QStringLiteral("s240"), "");
        row("photo_sizes_without_240", "S", Unset, "");
        row("photo_sizes_not_object", "S", QStringLiteral("a"), "41/0/0/0");
        // Home and wall treat advancedphoto like photo; the single item makes neither Photos nor
        // fImage.
        row("advancedphoto_two", "HW", QStringLiteral("a;b"), "51/3/0/0;52/4/0/1");
        row("advancedphoto_two", "S", Unset, "");
    }

    void pictures()
    {
        QFETCH(QString, item);
        QFETCH(QChar, source);
        QFETCH(QVariant, image);
        QFETCH(QString, photos);

        const std::shared_ptr<Feed> feed = parse(item, sourceFor(source));
        QCOMPARE(feed->valueForKey(QStringLiteral("fImage")).isValid(), image.isValid());
        QCOMPARE(feed->valueForKey(QStringLiteral("fImage")), image);
        QCOMPARE(describePhotos(*feed), photos);
        for (const std::shared_ptr<Photo> &photo : feed->photoForFeed) {
            // The parser never sets a Photo's image URL, and every Photo points back to the Feed
            // that owns it.
            QVERIFY(!photo->pImageUrl);
            QCOMPARE(photo->feedForPhoto, feed.get());
        }
    }

    void sharedItem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QChar>("source");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QVariant>("expected");

        // The type comes from the outer item, never from "share_feed" itself.
        rowFor("shared_blog", "HW", "sType", QStringLiteral("blog"));
        rowFor("shared_blog", "H", "sTitle", QStringLiteral("A blog worth sharing"));
        rowFor("shared_blog", "H", "sContent", QStringLiteral(""));
        rowFor("shared_blog", "H", "sUserFullName", QStringLiteral("Ada Lindqvist"));
        rowFor("shared_blog", "H", "sImage", QStringLiteral("I"));
        rowFor("shared_blog", "H", "sLink", QStringLiteral("L"));
        rowFor("shared_blog", "H", "sInfo", Unset);
        // The empty attribute is never read: rows expecting NoShareInfo only check that no share
        // info was made.
        rowFor("shared_blog", "S", "", NoShareInfo);
        rowFor("shared_false", "H", "", NoShareInfo);
        rowFor("shared_array", "H", "", NoShareInfo);
        rowFor("status_full", "H", "", NoShareInfo);
        // Without a module sType stays unset; a null module reads "".
        rowFor("shared_without_module", "H", "sType", Unset);
        rowFor("shared_null_module", "H", "sType", QStringLiteral(""));
        rowFor("shared_null_module", "H", "sInfo", QStringLiteral("3"));
    }

    void sharedItem()
    {
        QFETCH(QString, item);
        QFETCH(QChar, source);
        QFETCH(QString, attribute);
        QFETCH(QVariant, expected);

        const std::shared_ptr<Feed> feed = parse(item, sourceFor(source));
        if (expected == NoShareInfo) {
            QVERIFY(!feed->shareInfoForFeed);
            return;
        }
        QVERIFY(feed->shareInfoForFeed);
        // Share info must point back to the Feed it came with.
        QCOMPARE(feed->shareInfoForFeed->feedForShareInfo, feed.get());
        const QVariant actual = feed->shareInfoForFeed->valueForKey(attribute);
        QCOMPARE(actual.isValid(), expected.isValid());
        QCOMPARE(actual, expected);
    }

    // A page is never lost to one bad element, and anything but an array is an empty page.
    void pageOutput_data()
    {
        // Each row is an output fragment and the feed ids expected, in order.
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QList<qint32>>("ids");

        QTest::addRow("empty array") << QByteArray("[]") << QList<qint32>{};
        QTest::addRow("object") << QByteArray(R"({"feed_id": 3})") << QList<qint32>{};
        QTest::addRow("null") << QByteArray("null") << QList<qint32>{};
        QTest::addRow("text") << QByteArray(R"("no feed")") << QList<qint32>{};
        QTest::addRow("elements of other kinds skipped")
            << QByteArray(R"([{"feed_id": 1}, 5, null, [], "x", {"feed_id": 2}, {}])") << QList<qint32>{1, 2, 0};
    }

    void pageOutput()
    {
        QFETCH(QByteArray, output);
        QFETCH(QList<qint32>, ids);

        // Home feed and member wall must read the same page the same way.
        for (Source source : {Source::HomeFeed, Source::MemberWall}) {
            QList<qint32> actual;
            for (const std::shared_ptr<Feed> &feed : FeedParser::parseItems(outputOf(output), source))
                actual.append(feed->fID.value_or(-1));
            QCOMPARE(actual, ids);
        }
    }

    void singleItemOutput()
    {
        // Only an object yields an item; an array, null or an undefined value yields none.
        QVERIFY(!FeedParser::parseSingleItem(outputOf("[]")));
        QVERIFY(!FeedParser::parseSingleItem(outputOf("null")));
        QVERIFY(!FeedParser::parseSingleItem(QJsonValue(QJsonValue::Undefined)));
        const std::shared_ptr<Feed> feed = FeedParser::parseSingleItem(outputOf(R"({"feed_id": 8})"));
        QVERIFY(feed);
        QCOMPARE(feed->fID, 8);
    }

    // A page as the fixture site serves it: every element becomes a Feed, in order.
    void capturedPage()
    {
        const QJsonDocument page = QJsonDocument::fromJson(testsupport::readData(QStringLiteral("feed_page.json")));
        const QJsonArray items = page.object().value(QLatin1StringView("output")).toArray();
        // At least ten items, so the loop covers a real page.
        QVERIFY(items.size() >= 10);
        const FeedList feeds = FeedParser::parseItems(items, Source::HomeFeed);
        QCOMPARE(feeds.size(), items.size());
        QSet<QString> types;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QJsonObject item = items.at(i).toObject();
            const Feed &feed = *feeds.at(i);
            QCOMPARE(feed.fID, item.value(QLatin1StringView("feed_id")).toInt());
            types.insert(feed.fType.value_or(QString()));
            const qsizetype pictures = item.value(QLatin1StringView("feed_image")).toArray().size();
            // Picture types with one picture make one Photo, otherwise one per "photo_info" entry;
            // other types make none.
            if (feed.fType == QStringLiteral("photo") || feed.fType == QStringLiteral("advancedphoto")) {
                const qsizetype described =
                    pictures == 1 ? 1 : item.value(QLatin1StringView("photo_info")).toArray().size();
                QCOMPARE(qsizetype(feed.photoForFeed.size()), described);
            } else {
                QVERIFY(feed.photoForFeed.empty());
            }
            // Share info exists exactly when "share_feed" is an object.
            QCOMPARE(bool(feed.shareInfoForFeed), item.value(QLatin1StringView("share_feed")).isObject());
        }
        // The page must hold each of these types, so the checks above have run on all of them.
        for (const char *type : {"photo", "advancedphoto", "link", "friend", "user_status"})
            QVERIFY2(types.contains(QString::fromLatin1(type)), type);
    }

    void comments()
    {
        const QJsonDocument answer =
            QJsonDocument::fromJson(testsupport::readData(QStringLiteral("feed_comments.json")));
        const CommentList comments = FeedParser::parseComments(answer.object().value(QLatin1StringView("output")));
        QCOMPARE(comments.size(), 4);

        QCOMPARE(comments[0]->cUserImage, QStringLiteral("http://127.0.0.1/pictures/avatar-2.png"));
        QCOMPARE(comments[0]->cUserName, QStringLiteral("Ada Lindqvist"));
        QCOMPARE(comments[0]->cContent, QStringLiteral("Lovely view"));
        QCOMPARE(comments[0]->cDate, QStringLiteral("3 minutes ago"));
        // The second comment reads "" in every field while the third leaves every field unset.
        for (const char *attribute : {"cUserImage", "cUserName", "cContent", "cDate"}) {
            QCOMPARE(comments[1]->valueForKey(QString::fromLatin1(attribute)), QVariant(QStringLiteral("")));
            QVERIFY(!comments[2]->valueForKey(QString::fromLatin1(attribute)).isValid());
        }
        // The fourth comment has no content yet still keeps its author's name.
        QVERIFY(!comments[3]->cContent);
        QCOMPARE(comments[3]->cUserName, QStringLiteral("Bruno Okafor"));

        // An object or an empty array gives no comments.
        QVERIFY(FeedParser::parseComments(outputOf(R"({"text": "x"})")).isEmpty());
        QVERIFY(FeedParser::parseComments(outputOf("[]")).isEmpty());
    }

    void albums()
    {
        const QJsonDocument answer = QJsonDocument::fromJson(testsupport::readData(QStringLiteral("feed_albums.json")));
        const AlbumList albums = FeedParser::parseAlbums(answer.object().value(QLatin1StringView("output")));
        QCOMPARE(albums.size(), 4);
        QCOMPARE(albums[0]->alID, 3);
        QCOMPARE(albums[0]->alName, QStringLiteral("Holidays"));
        // A null id reads 0, as every id does: nothing may be posted into an album nobody chose.
        QCOMPARE(albums[1]->alID, 0);
        QCOMPARE(albums[1]->alName, QStringLiteral("Album Name"));
        QCOMPARE(albums[2]->alID, 0);
        // The third album has no id and no name, the fourth an id but no name.
        QVERIFY(!albums[2]->alName);
        QCOMPARE(albums[3]->alID, 12);
        QVERIFY(!albums[3]->alName);
        // The parser sets neither an image URL nor a photo count for any album.
        for (const std::shared_ptr<Album> &album : albums)
            QVERIFY(!album->alImageUrl && !album->alNumberPhotos);

        // An empty array or object gives no albums.
        QVERIFY(FeedParser::parseAlbums(outputOf("[]")).isEmpty());
        QVERIFY(FeedParser::parseAlbums(outputOf("{}")).isEmpty());
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestFeedParser)
#include "tst_feedparser.moc"
