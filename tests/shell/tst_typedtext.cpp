// Text a member typed shows as typed wherever it shows: entities of the site's answers decoded,
// nothing shaped like a tag taken away, blanks kept; a line break the site stored as <br> is a
// line again, and the row is as tall as the lines it shows. Live chat text is the other member's
// as the chat server relays it, entities decoded only; the member's own row sent from here shows
// exactly what they typed.

#include "support/testsupport.h"

#include "core/entities.h"
#include "core/entitystore.h"
#include "events/eventlistcell.h"
#include "feed/commentcell.h"
#include "feed/feedlayout.h"
#include "feed/sharestatusviewcontroller.h"
#include "feed/shareviewcontroller.h"
#include "forums/forumcells.h"
#include "forums/postcell.h"
#include "marketplace/marketplacecell.h"
#include "messages/chatcells.h"
#include "photos/albumcell.h"
#include "shell/textlabel.h"

#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// What one place makes of a stored text: the text it shows, and the height of its row (0 where
// the row has a fixed height).
struct Shown
{
    QString text;
    qreal rowHeight = 0;
};

// How a place came by its text: stored by the site, relayed by the chat from the other member,
// or the member's own words shown from here.
enum class Source { Site, Relayed, Here };

struct Place
{
    const char *name;
    Source source;
    bool oneLine; // shows the text on one line: blanks and line breaks become single spaces
    std::function<Shown(const QString &stored)> show;
};

Shown chatRow(const QString &stored, bool own, ChatRowLayout::Written written)
{
    auto message = EntityStore::shared().create<Message>();
    message->mText = stored;
    const ChatRowLayout layout = ChatRowLayout::make(*message, own, written);
    return Shown{layout.text, qreal(layout.height)};
}

const QList<Place> &places()
{
    static const QList<Place> table{
        {"chat row", Source::Relayed, false,
         [](const QString &stored) { return chatRow(stored, false, ChatRowLayout::Written::Relayed); }},
        {"own chat row", Source::Here, false,
         [](const QString &stored) { return chatRow(stored, true, ChatRowLayout::Written::Here); }},
        {"own mail row", Source::Site, false,
         [](const QString &stored) { return chatRow(stored, true, ChatRowLayout::Written::Stored); }},
        {"mail row", Source::Site, false,
         [](const QString &stored) { return chatRow(stored, false, ChatRowLayout::Written::Stored); }},
        {"share preview", Source::Site, true,
         [](const QString &stored) {
             auto feed = EntityStore::shared().create<Feed>();
             feed->fType = QStringLiteral("user_status");
             feed->fStatus = stored;
             feed->fIsPostedEnabled = true;
             ShareViewController share;
             share.setCurrentFeed(feed);
             share.loadViewIfNeeded();
             return Shown{share.wallPage()->previewText()->text(), 0};
         }},
        {"quote box", Source::Site, false,
         [](const QString &stored) {
             auto feed = EntityStore::shared().create<Feed>();
             feed->fType = QStringLiteral("user_status");
             feed->shareInfoForFeed = EntityStore::shared().create<ShareInfo>();
             feed->shareInfoForFeed->sTitle = stored;
             feed->shareInfoForFeed->sContent = stored;
             const FeedPresentation presentation = FeedPresentation::make(*feed);
             // The box's title line and its text both show the status.
             if (presentation.shareContent != presentation.shareSubContent)
                 return Shown{presentation.shareContent + QStringLiteral(" | ") + presentation.shareSubContent, 0};
             return Shown{presentation.shareSubContent, 0};
         }},
        {"album name", Source::Site, false,
         [](const QString &stored) {
             auto album = EntityStore::shared().create<Album>();
             album->alName = stored;
             return Shown{PhotoAlbumRow::of(*album).name, 0};
         }},
        {"album description", Source::Site, false,
         [](const QString &stored) {
             auto album = EntityStore::shared().create<Album>();
             album->alDescription = stored;
             return Shown{PhotoAlbumRow::of(*album).description, 0};
         }},
        {"comment", Source::Site, false,
         [](const QString &stored) {
             CommentCell cell;
             cell.setComment(QStringLiteral("Ann"), stored, QString(), QString());
             return Shown{cell.commentLabel()->text(), qreal(cell.commentLabel()->height())};
         }},
        {"status", Source::Site, false,
         [](const QString &stored) {
             auto feed = EntityStore::shared().create<Feed>();
             feed->fType = QStringLiteral("user_status");
             feed->fStatus = stored;
             const FeedPresentation presentation = FeedPresentation::make(*feed);
             return Shown{presentation.status, presentation.rowHeight};
         }},
        {"forum post", Source::Site, false,
         [](const QString &stored) {
             PostObject post;
             post.pText = stored;
             const auto row = PostRow::prepare(post);
             return Shown{row->text, row->rowHeight()};
         }},
        {"thread title", Source::Site, false,
         [](const QString &stored) {
             ThreadObject thread;
             thread.tTitle = stored;
             return Shown{ThreadRow::prepare(thread)->title, 0};
         }},
        {"listing text", Source::Site, false,
         [](const QString &stored) {
             ListingMarket listing;
             listing.lText = stored;
             const auto row = ListingRow::prepare(listing);
             return Shown{row->text, row->height};
         }},
        {"listing title", Source::Site, false,
         [](const QString &stored) {
             ListingMarket listing;
             listing.lTitle = stored;
             return Shown{ListingRow::prepare(listing)->title, 0};
         }},
        {"event description", Source::Site, false,
         [](const QString &stored) {
             EventObject event;
             event.eDescription = stored;
             return Shown{EventRow::of(event).description, 0};
         }},
        {"event title", Source::Site, false,
         [](const QString &stored) {
             EventObject event;
             event.eTitle = stored;
             return Shown{EventRow::of(event).title, 0};
         }},
    };
    return table;
}

} // namespace

class TestTypedText : public QObject
{
    Q_OBJECT

private slots:
    void shownAsTyped_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        struct Text
        {
            const char *name;
            QString stored;
            QString fromSite; // as a place that shows the site's stored text shows it
            QString relayed; // as the chat shows the other member's message
        };
        const QList<Text> texts{
            {"comparisons", u"x<y and y>z"_s, u"x<y and y>z"_s, u"x<y and y>z"_s},
            {"a tag typed", u"<b>bold</b>"_s, u"<b>bold</b>"_s, u"<b>bold</b>"_s},
            {"an angle word", u"press <Enter> now"_s, u"press <Enter> now"_s, u"press <Enter> now"_s},
            {"an entity", u"fish &amp; chips"_s, u"fish & chips"_s, u"fish & chips"_s},
            {"an escaped tag", u"&lt;b&gt;"_s, u"<b>"_s, u"<b>"_s},
            {"leading blanks", u"   indented"_s, u"   indented"_s, u"   indented"_s},
            {"a stored line break", u"first<br>second"_s, u"first\nsecond"_s, u"first<br>second"_s},
        };
        for (int i = 0; i < places().size(); ++i) {
            const Place &place = places().at(i);
            for (const Text &text : texts) {
                QString shown = place.source == Source::Site ? text.fromSite
                    : place.source == Source::Relayed        ? text.relayed
                                                             : text.stored; // typed here: as typed
                if (place.oneLine)
                    shown = shown.simplified();
                QTest::addRow("%s, %s", place.name, text.name) << i << text.stored << shown;
            }
        }
    }

    void shownAsTyped()
    {
        QFETCH(int, place);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        const Place &where = places().at(place);
        const Shown result = where.show(stored);
        QCOMPARE(result.text, shown);
        // A row shows every line of it: two lines take more height than one.
        if (shown.contains(QLatin1Char('\n')) && result.rowHeight > 0) {
            const Shown oneLine = where.show(shown.section(QLatin1Char('\n'), 0, 0));
            QVERIFY2(result.rowHeight > oneLine.rowHeight,
                     qPrintable(QStringLiteral("%1 <= %2").arg(result.rowHeight).arg(oneLine.rowHeight)));
        }
    }
};

QUORVIA_TEST_MAIN(TestTypedText)
#include "tst_typedtext.moc"
