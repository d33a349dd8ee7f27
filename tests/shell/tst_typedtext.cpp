// Text a member typed shows as typed wherever it shows: entities of the site's answers decoded,
// nothing shaped like a tag taken away, blanks kept; a line break the site stored as <br> is a
// line again, and the row is as tall as the lines it shows. Live chat text is the member's own
// as the chat server relays it, entities decoded only.

#include "support/testsupport.h"

#include "core/entities.h"
#include "core/entitystore.h"
#include "events/eventlistcell.h"
#include "feed/commentcell.h"
#include "feed/feedlayout.h"
#include "forums/forumcells.h"
#include "forums/postcell.h"
#include "marketplace/marketplacecell.h"
#include "messages/chatcells.h"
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

struct Place
{
    const char *name;
    bool live; // relayed as typed (chat), not stored by the site
    std::function<Shown(const QString &stored)> show;
};

const QList<Place> &places()
{
    static const QList<Place> table{
        {"chat row", true,
         [](const QString &stored) {
             auto message = EntityStore::shared().create<Message>();
             message->mText = stored;
             const ChatRowLayout layout = ChatRowLayout::make(*message, false);
             return Shown{layout.text, qreal(layout.height)};
         }},
        {"own chat row", true,
         [](const QString &stored) {
             auto message = EntityStore::shared().create<Message>();
             message->mText = stored;
             const ChatRowLayout layout = ChatRowLayout::make(*message, true);
             return Shown{layout.text, qreal(layout.height)};
         }},
        {"comment", false,
         [](const QString &stored) {
             CommentCell cell;
             cell.setComment(QStringLiteral("Ann"), stored, QString(), QString());
             return Shown{cell.commentLabel()->text(), qreal(cell.commentLabel()->height())};
         }},
        {"status", false,
         [](const QString &stored) {
             auto feed = EntityStore::shared().create<Feed>();
             feed->fType = QStringLiteral("user_status");
             feed->fStatus = stored;
             const FeedPresentation presentation = FeedPresentation::make(*feed);
             return Shown{presentation.status, presentation.rowHeight};
         }},
        {"forum post", false,
         [](const QString &stored) {
             PostObject post;
             post.pText = stored;
             const auto row = PostRow::prepare(post);
             return Shown{row->text, row->rowHeight()};
         }},
        {"thread title", false,
         [](const QString &stored) {
             ThreadObject thread;
             thread.tTitle = stored;
             return Shown{ThreadRow::prepare(thread)->title, 0};
         }},
        {"listing text", false,
         [](const QString &stored) {
             ListingMarket listing;
             listing.lText = stored;
             const auto row = ListingRow::prepare(listing);
             return Shown{row->text, row->height};
         }},
        {"listing title", false,
         [](const QString &stored) {
             ListingMarket listing;
             listing.lTitle = stored;
             return Shown{ListingRow::prepare(listing)->title, 0};
         }},
        {"event description", false,
         [](const QString &stored) {
             EventObject event;
             event.eDescription = stored;
             return Shown{EventRow::of(event).description, 0};
         }},
        {"event title", false,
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
            QString live; // as the chat shows it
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
            for (const Text &text : texts)
                QTest::addRow("%s, %s", place.name, text.name)
                    << i << text.stored << (place.live ? text.live : text.fromSite);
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
