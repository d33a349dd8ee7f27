// Row heights and the cell's layout rules, computed from items alone.
#include "core/entitystore.h"
#include "feed/feedlayout.h"
#include "platform/ui/textmeasure.h"
#include "shell/textlabel.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>

// Declaring ButtonPlacement as a metatype lets buttons_data use it as a QTest column and lets
// buttons fetch it with QFETCH.
Q_DECLARE_METATYPE(FeedLayout::ButtonPlacement)

namespace {

// Creates the Feed in the shared EntityStore. A ShareInfo is attached only when sharedType holds a
// value, so std::nullopt means "no shared item" while an empty string means a shared item whose
// type is empty.
std::shared_ptr<Feed> item(const QString &type, std::optional<QString> images = std::nullopt,
                           const QString &status = {}, std::optional<QString> sharedType = std::nullopt)
{
    auto feed = EntityStore::shared().create<Feed>();
    feed->fType = type;
    feed->fImage = images;
    feed->fStatus = status;
    if (sharedType) {
        auto share = EntityStore::shared().create<ShareInfo>();
        share->sType = *sharedType;
        feed->setShareInfoForFeed(share);
    }
    return feed;
}

// This status must wrap to at least three lines at the 280-pixel status width, because
// statusHeightWrapsAnywhere compares its height with three single lines.
const QString ThreeLines = QStringLiteral("A status long enough to need more than one line at this width, and then "
                                          "a good deal more, so that it takes a third line as well, surely.");

}

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows that the
// slot of the same name reads with QFETCH.
class TestFeedLayout : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the row height expected without any status text, and says whether the status
    // height is added on top of it.
    void rowHeight_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<std::optional<QString>>("images");
        QTest::addColumn<bool>("withStatus");
        QTest::addColumn<std::optional<QString>>("sharedType");
        QTest::addColumn<int>("base");
        QTest::addColumn<bool>("addsStatus");
        using O = std::optional<QString>;
        const O none;
        // A single picture gives 360 and two or more give 405, with or without a status.
        QTest::addRow("photo, one picture") << "photo" << O("a") << false << none << 360 << true;
        QTest::addRow("photo, one picture, status") << "photo" << O("a") << true << none << 360 << true;
        QTest::addRow("photo, two pictures") << "photo" << O("a;b") << false << none << 405 << true;
        QTest::addRow("advancedphoto, three pictures, status")
            << "advancedphoto" << O("a;b;c") << true << none << 405 << true;
        // An empty picture string and an unset picture field are both sized like one picture, at
        // 360.
        QTest::addRow("photo, empty picture list") << "photo" << O("") << false << none << 360 << true;
        QTest::addRow("photo, no picture field") << "photo" << none << false << none << 360 << true;
        // The shared item does not change a photo row, which stays at 405 for two pictures plus
        // the status.
        QTest::addRow("photo with a shared item keeps the photo height")
            << "photo" << O("a;b") << true << O("photo") << 405 << true;
        QTest::addRow("link") << "link" << none << true << none << 220 << true;
        QTest::addRow("friend") << "friend" << none << false << none << 220 << true;
        QTest::addRow("friend with a shared item") << "friend" << none << true << O("photo") << 220 << true;
        // When a status or blog shares an item, the shared box sets the height and the status text
        // is not added: a photo gives 406, a song 286, and any other shared type gives 231,
        // including an empty one.
        QTest::addRow("status sharing a photo ignores its status")
            << "user_status" << none << true << O("photo") << 406 << false;
        QTest::addRow("status sharing a song") << "user_status" << none << true << O("music_song") << 286 << false;
        QTest::addRow("blog sharing a blog") << "blog" << none << true << O("blog") << 231 << false;
        QTest::addRow("shared item of an empty type") << "video" << none << false << O("") << 231 << false;
        // Statuses and unknown types fall back to 159 plus the status height. Without text the
        // status height is 0, so the row is exactly 159.
        QTest::addRow("status") << "user_status" << none << true << none << 159 << true;
        QTest::addRow("status without text") << "user_status" << none << false << none << 159 << true;
        QTest::addRow("unknown type") << "pages_comment" << none << true << none << 159 << true;
    }

    void rowHeight()
    {
        QFETCH(QString, type);
        QFETCH(std::optional<QString>, images);
        QFETCH(bool, withStatus);
        QFETCH(std::optional<QString>, sharedType);
        QFETCH(int, base);
        QFETCH(bool, addsStatus);
        // The status is either ThreeLines or empty. An empty status measures 0, so rows built
        // without text expect the bare base.
        const QString status = withStatus ? ThreeLines : QString();
        const auto feed = item(type, images, status, sharedType);
        const qreal statusHeight = FeedLayout::statusHeight(status);
        // For example, "link" with ThreeLines expects 220 plus the three-line height, while
        // "status sharing a song" expects exactly 286.
        QCOMPARE(FeedLayout::rowHeight(*feed), base + (addsStatus ? statusHeight : 0));
        // The cached presentation says the same.
        QCOMPARE(FeedPresentation::make(*feed).rowHeight, FeedLayout::rowHeight(*feed));
    }

    void statusHeightWrapsAnywhere()
    {
        QCOMPARE(FeedLayout::statusHeight(QString()), 0.0);
        const qreal oneLine = FeedLayout::statusHeight(QStringLiteral("Short"));
        QVERIFY(oneLine > 0);
        // Subtracting one pixel tolerates line heights that do not add up exactly.
        QVERIFY(FeedLayout::statusHeight(ThreeLines) >= 3 * oneLine - 1);
        // A word wider than the label is broken, not left to run past the edge.
        QVERIFY(FeedLayout::statusHeight(QString(120, QLatin1Char('W'))) > oneLine);
        // Line breaks count.
        QVERIFY(FeedLayout::statusHeight(QStringLiteral("a\nb")) > oneLine);
    }

    // A 1 MB status or title (with or without spaces) is laid out as its bounded start, and the
    // row is sized for the text the label shows (how long that takes: bench_huge_texts).
    void hugeTextsAreBounded_data()
    {
        QTest::addColumn<QString>("text");
        // 1 << 20 is 1,048,576 characters with no break opportunity.
        QTest::addRow("no spaces") << QString(1 << 20, QLatin1Char('x'));
        QString words;
        // Appends "word " until the text reaches at least 1 << 20 characters, so the wrapper has
        // spaces to break at.
        while (words.size() < (1 << 20))
            words += QStringLiteral("word ");
        QTest::addRow("words") << words;
    }

    void hugeTextsAreBounded()
    {
        QFETCH(QString, text);
        // A plain stack Feed is enough here, because make reads only the fields set below.
        Feed feed;
        feed.fType = QStringLiteral("user_status");
        feed.fStatus = text;
        feed.fTitle = text;
        const FeedPresentation presentation = FeedPresentation::make(feed);
        // The shown status is its first TextMeasure::MaxShownLength characters plus one ellipsis
        // character (U+2026), and the next two checks confirm both halves of that.
        QCOMPARE(presentation.status.size(), TextMeasure::MaxShownLength + 1);
        QVERIFY(text.startsWith(presentation.status.chopped(1)));
        QVERIFY(presentation.status.endsWith(QChar(0x2026)));
        // Only an upper bound is checked for the title.
        QVERIFY(presentation.title.size() <= TextMeasure::MaxShownLength + 1);
        // The status height is measured on TextMeasure::bounded(text), the shortened text, not on
        // the megabyte original.
        QCOMPARE(presentation.statusHeight, FeedLayout::statusHeight(TextMeasure::bounded(text)));
        // The row adds its base height to the status, so it must come out taller than the status
        // alone.
        QVERIFY(presentation.rowHeight > presentation.statusHeight);
    }

    // One-line statuses are sized by their width alone; that must agree with laying them out.
    void statusHeightAgreesWithLayout_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addRow("word") << "Short";
        QTest::addRow("one line") << "Morning run done & coffee on the way";
        QTest::addRow("just over a line")
            << QString(QStringLiteral("Walked the dog along the long river path ")).repeated(2);
        QTest::addRow("long word") << QString(60, QLatin1Char('m'));
        QTest::addRow("line break") << "one\ntwo";
        QTest::addRow("three lines") << ThreeLines;
        QTest::addRow("accents") << "Café crème, déjà vu — naïve façade";
    }

    void statusHeightAgreesWithLayout()
    {
        QFETCH(QString, status);
        // 280 is the status label width, the same width statusBreaksBetweenWords gives its
        // TextLabel. The comparison is exact, so the one-line shortcut must return the very value
        // the full layout would.
        const qreal laidOut = TextMeasure::height(status, FeedLayout::statusFont(), 280);
        QCOMPARE(FeedLayout::statusHeight(status), laidOut);
    }

    // A status breaks between words ("have" stays whole); the row is as tall as the label draws.
    void statusBreaksBetweenWords()
    {
        const QFont font = FeedLayout::statusFont();
        QString word;
        // Grows a run of 'e' until it is at least 0.6 × 280 = 168 pixels wide, so two such words
        // cannot share a line but each one fits alone.
        while (QFontMetricsF(font).horizontalAdvance(word) < 0.6 * 280)
            word += QLatin1Char('e');
        const QString status = word + QStringLiteral(" have ") + word;
        const qreal oneLine = FeedLayout::statusHeight(QStringLiteral("x"));
        // Two long words joined by a space must take exactly two lines, the same height as "a\nb",
        // which shows the break falls at the space.
        QCOMPARE(FeedLayout::statusHeight(word + QLatin1Char(' ') + word),
                 FeedLayout::statusHeight(QStringLiteral("a\nb")));
        QVERIFY(FeedLayout::statusHeight(status) > oneLine);
        TextLabel label;
        label.setFont(font);
        // The label wraps like statusHeight, at the same font and width.
        label.setWrap(TextLabel::Wrap::Anywhere);
        label.resize(280, 400);
        label.setText(status);
        // The drawn text may be up to half a pixel taller than statusHeight, and it must be at
        // least two lines tall.
        QVERIFY(label.textSize().height() <= FeedLayout::statusHeight(status) + 0.5);
        QVERIFY(label.textSize().height() > FeedLayout::statusHeight(QStringLiteral("a\nb")) - 0.5);
    }

    void contentTop()
    {
        // With no status, content starts at 80. The third argument is 0 in both calls, so its
        // effect is not exercised here.
        QCOMPARE(FeedLayout::contentTop(false, 0, 0), 80.0);
        // With a 42-pixel status, content starts below StatusY, the status, and gaps of 5 and 10.
        QCOMPARE(FeedLayout::contentTop(true, 42, 0), FeedLayout::StatusY + 42 + 5 + 10.0);
    }

    void layoutType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<std::optional<QString>>("images");
        QTest::addColumn<QString>("layout");
        using O = std::optional<QString>;
        // Two or more pictures give "photos" whatever the type. Otherwise photo and advancedphoto
        // keep their own layout, and unset pictures count as one picture.
        QTest::addRow("one picture") << "photo" << O("a") << "photo";
        QTest::addRow("two pictures") << "photo" << O("a;b") << "photos";
        QTest::addRow("advancedphoto, two") << "advancedphoto" << O("a;b") << "photos";
        QTest::addRow("advancedphoto, one") << "advancedphoto" << O("a") << "advancedphoto";
        QTest::addRow("unset pictures") << "photo" << O() << "photo";
        // Whatever the type, two pictures are a strip.
        QTest::addRow("link with two pictures") << "link" << O("a;b") << "photos";
    }

    void layoutType()
    {
        QFETCH(QString, type);
        QFETCH(std::optional<QString>, images);
        QFETCH(QString, layout);
        const auto feed = item(type, images);
        QCOMPARE(FeedLayout::layoutType(*feed), layout);
        QCOMPARE(FeedPresentation::make(*feed).layoutType, layout);
    }

    void buttons_data()
    {
        QTest::addColumn<bool>("like");
        QTest::addColumn<bool>("comment");
        QTest::addColumn<bool>("share");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<FeedLayout::ButtonPlacement>("expected");
        // W = 300, B = 300, w = 90.
        using P = FeedLayout::ButtonPlacement;
        // All three buttons sit at -3, 105 and 198.
        QTest::addRow("all three") << true << true << true << "photo" << P{true, true, true, -3, 105, 198};
        // The comment flag alone brings like in with it. The two buttons move to 60 and 150, and
        // share is hidden.
        QTest::addRow("comment only: like and comment in the middle")
            << false << true << false << "user_status" << P{true, true, false, 60, 150, 0};
        // Like without comment is laid out exactly as if all three flags were set.
        QTest::addRow("like only, share") << true << false << true << "link" << P{true, true, true, -3, 105, 198};
        // Without like or comment, share always shows, alone at 105, whether or not it is allowed.
        QTest::addRow("neither, share allowed")
            << false << false << true << "photo" << P{false, false, true, 0, 0, 105};
        QTest::addRow("neither, share not allowed: share still shown")
            << false << false << false << "photo" << P{false, false, true, 0, 0, 105};
        // An advancedphoto layout always shows like at 60 and share at 150 and never shows
        // comment, whatever its flags.
        QTest::addRow("advancedphoto: like and share, no comment")
            << true << true << true << "advancedphoto" << P{true, false, true, 60, 105, 150};
        QTest::addRow("advancedphoto whatever its flags")
            << false << false << false << "advancedphoto" << P{true, false, true, 60, 0, 150};
        // Once a layout is "photos", the advancedphoto rule no longer applies.
        QTest::addRow("a strip of advancedphoto pictures is laid out as photos")
            << true << true << true << "photos" << P{true, true, true, -3, 105, 198};
    }

    void buttons()
    {
        QFETCH(bool, like);
        QFETCH(bool, comment);
        QFETCH(bool, share);
        QFETCH(QString, layout);
        QFETCH(FeedLayout::ButtonPlacement, expected);
        const FeedLayout::ButtonPlacement p = FeedLayout::arrangeButtons(300, 300, 90, like, comment, share, layout);
        QCOMPARE(p.likeShown, expected.likeShown);
        QCOMPARE(p.commentShown, expected.commentShown);
        QCOMPARE(p.shareShown, expected.shareShown);
        // Positions are compared only for shown buttons, so the X of a hidden button is not
        // checked.
        if (expected.likeShown)
            QCOMPARE(p.likeX, expected.likeX);
        if (expected.commentShown)
            QCOMPARE(p.commentX, expected.commentX);
        if (expected.shareShown)
            QCOMPARE(p.shareX, expected.shareX);
    }

    void contentViews()
    {
        using V = FeedLayout::ContentViews;
        // Photo and advancedphoto turn on only the first view, photos only the second, and link
        // and friend the last two. Any other layout, such as blog, turns on none.
        QCOMPARE(FeedLayout::contentViewsFor(QStringLiteral("photo")), (V{true, false, false, false}));
        QCOMPARE(FeedLayout::contentViewsFor(QStringLiteral("advancedphoto")), (V{true, false, false, false}));
        QCOMPARE(FeedLayout::contentViewsFor(QStringLiteral("photos")), (V{false, true, false, false}));
        QCOMPARE(FeedLayout::contentViewsFor(QStringLiteral("link")), (V{false, false, true, true}));
        QCOMPARE(FeedLayout::contentViewsFor(QStringLiteral("friend")), (V{false, false, true, true}));
        QCOMPARE(FeedLayout::contentViewsFor(QStringLiteral("blog")), (V{}));
    }

    void shareBox()
    {
        // Photo gets a 225-pixel box with only the large image, music_song a 100-pixel box with
        // small image, content and sub-content placed at SubContent, and every other type a
        // 50-pixel box with content on the small framed background at Title.
        const auto photo = FeedLayout::shareBoxFor(QStringLiteral("photo"));
        QCOMPARE(photo.height, 225);
        QVERIFY(photo.largeImage && !photo.smallImage && !photo.content && !photo.subContent);
        const auto song = FeedLayout::shareBoxFor(QStringLiteral("music_song"));
        QCOMPARE(song.height, 100);
        QVERIFY(song.smallImage && song.subContent && song.content && !song.largeImage);
        QCOMPARE(song.contentX, FeedLayout::ShareBox::ContentX::SubContent);
        const auto other = FeedLayout::shareBoxFor(QStringLiteral("blog"));
        QCOMPARE(other.height, 50);
        QVERIFY(other.content && other.smallFrameBackground && !other.smallImage && !other.largeImage);
        QCOMPARE(other.contentX, FeedLayout::ShareBox::ContentX::Title);
    }

    void hostInsets()
    {
        const QRect row(0, 40, 300, 200);
        // ProfileView and PageContentView inset the row by 10 pixels on each side, so a width of
        // 300 becomes 280 at x = 10 with y and height unchanged. Other hosts, and an empty name,
        // keep the row as it is.
        QCOMPARE(FeedLayout::frameForHost(row, QStringLiteral("ProfileView")), QRect(10, 40, 280, 200));
        QCOMPARE(FeedLayout::frameForHost(row, QStringLiteral("PageContentView")), QRect(10, 40, 280, 200));
        QCOMPARE(FeedLayout::frameForHost(row, QStringLiteral("CommentView")), row);
        QCOMPARE(FeedLayout::frameForHost(row, QString()), row);
    }

    void presentationDecodesOnce()
    {
        // The status is given with an HTML entity so the test can check that make decodes it.
        auto feed =
            item(QStringLiteral("user_status"), std::nullopt, QStringLiteral("Tea &amp; cake"), QStringLiteral("blog"));
        feed->fTitle = QStringLiteral("Ann &quot;A&quot; <b>bold</b>");
        feed->shareInfoForFeed->sUserFullName = QStringLiteral("Bo &amp; Co");
        feed->shareInfoForFeed->sInfo = QStringLiteral("shared a blog");
        const FeedPresentation p = FeedPresentation::make(*feed);
        // "&amp;" is decoded once, to "&", not left as an entity or decoded twice.
        QCOMPARE(p.status, QStringLiteral("Tea & cake"));
        // Tags are flattened to their text, never read as markup.
        QCOMPARE(p.title, QStringLiteral("Ann \"A\" bold"));
        // The share title joins the decoded user name and info with a single space.
        QCOMPARE(p.shareTitle, QStringLiteral("Bo & Co shared a blog"));
        // The status height is measured on the decoded text, which is what the label shows.
        QCOMPARE(p.statusHeight, FeedLayout::statusHeight(QStringLiteral("Tea & cake")));
    }

    void cacheKnowsItemsByIdentity()
    {
        // Two items, one after the other, at the very same address: the second must not get the
        // first one's layout.
        alignas(Feed) unsigned char place[sizeof(Feed)];
        const auto at = [&place](const QString &images) {
            // Placement new builds the Feed inside the buffer. The deleter only runs the
            // destructor, so the storage can be reused by the next item.
            auto feed = std::shared_ptr<Feed>(new (place) Feed, [](Feed *f) { f->~Feed(); });
            feed->fType = QStringLiteral("photo");
            feed->fImage = images;
            return feed;
        };
        FeedPresentationCache cache;
        auto first = at(QStringLiteral("a"));
        QCOMPARE(cache.presentationFor(first).layoutType, QStringLiteral("photo"));
        // Destroying the first item frees its slot, so the second is built at the same address.
        first.reset();
        auto second = at(QStringLiteral("a;b"));
        // Getting "photos" here proves the cache does not hand back the first item's entry just
        // because the address matches.
        QCOMPARE(cache.presentationFor(second).layoutType, QStringLiteral("photos"));
        // Only one entry remains for that address, so the earlier one was replaced rather than
        // kept alongside.
        QCOMPARE(cache.size(), 1);
        cache.remove(second.get());
        QCOMPARE(cache.size(), 0);
    }
};

// The moc output is included after this line because TestFeedLayout declares Q_OBJECT inside this
// .cpp file.
QUORVIA_TEST_MAIN(TestFeedLayout)
#include "tst_feedlayout.moc"
