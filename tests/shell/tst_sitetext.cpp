// Site text on every screen that shows it, against the fixture site: each place is served a text
// full of entities and tags and shows it decoded and flattened, as plain text.

#include "support/onscreen.h"
#include "support/testsupport.h"

#include "../feed/screentesting.h"
#include "application.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "feed/statusviewcontroller.h"
#include "fixture-site/fixturesite.h"
#include "music/musicparser.h"
#include "people/profileheadercell.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/chooseoptionvc.h"
#include "shell/routeopener.h"
#include "shell/textlabel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

#include <functional>

namespace {

// Makes the screen of one place; the site answers it as the row scripted.
using ScreenMaker = std::function<ViewController *()>;

// The route is copied into the lambda, so the screen is only built when the row runs, after the
// site has been scripted.
ScreenMaker byRoute(const Route &route)
{
    return [route] { return RouteOpener::make(route); };
}

// Every text the screen shows in a label, with whether a QLabel would read it as markup.
struct Shown
{
    // The text exactly as the widget holds it.
    QString text;
    // For a QLabel, true only when its format is Qt::PlainText; TextLabel texts always count as
    // plain.
    bool plain = true;
};

// Gathers QLabel texts first, then TextLabel texts, from every descendant of the screen.
QList<Shown> shownTexts(const QWidget *screen)
{
    QList<Shown> texts;
    for (const QLabel *label : screen->findChildren<QLabel *>())
        texts.append({label->text(), label->textFormat() == Qt::PlainText});
    for (const TextLabel *label : screen->findChildren<TextLabel *>())
        texts.append({label->text(), true});
    return texts;
}

// Returns the first shown text that contains the given text as a substring, so a fragment such as
// "&amp;" is found inside a longer label.
std::optional<Shown> showing(const QWidget *screen, const QString &text)
{
    for (const Shown &shown : shownTexts(screen)) {
        if (shown.text.contains(text))
            return shown;
    }
    return std::nullopt;
}

} // namespace

// Lets the test's data table and QFETCH carry the screen makers; the TipOf declaration below does
// the same for the tip makers.
Q_DECLARE_METATYPE(ScreenMaker)
using TipOf = std::function<QString(const QString &stored)>;
Q_DECLARE_METATYPE(TipOf)

class TestSiteText : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

private slots:
    void initTestCase()
    {
        // The site is started with this token for the screens' requests.
        m_site = screentesting::start(QStringLiteral("site-text-token"));
        Application::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    // Each row starts with no request pending, so the requests it waits for are its own.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void shownDecodedAndFlattened_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonValue>("output"); // undefined: the site's own answer
        QTest::addColumn<ScreenMaker>("screen");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");

        // The demo site's own category "Food &amp; Drink".
        QTest::newRow("blog category panel")
            << QStringLiteral("accountapi.getBlogCategories") << QJsonValue(QJsonValue::Undefined)
            << byRoute(Routes::rightPanel(ScreenNames::CategoryViewController)) << "Food &amp; Drink"
            << "Food & Drink";
        // The two page-list rows script the same answer; this one checks the category, the next
        // the title.
        QTest::newRow("page list category")
            << QStringLiteral("accountapi.getAllPage")
            << QJsonValue(QJsonArray{QJsonObject{
                   {"page_id", 5}, {"title", "Caf&eacute; <i>Lisboa</i>"}, {"category_name", "Food &amp; Drink"}}})
            << byRoute(Routes::module(QStringLiteral("pages"), m_site->url()).center) << "Food &amp; Drink"
            << "Food & Drink";
        // "Caf&eacute; <i>Lisboa</i>" must show as "Café Lisboa": the entity decoded and the
        // italic tags removed.
        QTest::newRow("page list title") << QStringLiteral("accountapi.getAllPage")
                                         << QJsonValue(QJsonArray{QJsonObject{{"page_id", 5},
                                                                              {"title", "Caf&eacute; <i>Lisboa</i>"},
                                                                              {"category_name", "Food &amp; Drink"}}})
                                         << byRoute(Routes::module(QStringLiteral("pages"), m_site->url()).center)
                                         << "Caf&eacute;" << QString::fromUtf8("Café Lisboa");
        QTest::newRow("member's friend list")
            << QStringLiteral("accountapi.getFriends")
            << QJsonValue(QJsonArray{QJsonObject{{"user_id", 8}, {"full_name", "In&ecirc;s Faria"}}})
            << byRoute(Routes::memberList(QStringLiteral("FriendProfileView"), 0, 8)) << "In&ecirc;s"
            << QString::fromUtf8("Inês Faria");
        // The numeric entity &#039; must come out as an apostrophe, next to the named &ocirc;.
        QTest::newRow("country chooser") << QStringLiteral("accountapi.getListCountries")
                                         << QJsonValue(QJsonArray{
                                                QJsonObject{{"iso", "CI"}, {"name", "C&ocirc;te d&#039;Ivoire"}}})
                                         << ScreenMaker([] {
                                                auto *chooser = new ChooseOptionVC;
                                                chooser->setTypeOption(ChooseOptionVC::Country);
                                                return chooser;
                                            })
                                         << "C&ocirc;te" << QString::fromUtf8("Côte d'Ivoire");
        // The album as the album list parsed it: its name as the site sent it.
        const auto album = std::make_shared<AlbumObject>(
            MusicParser::parseAlbum(QJsonObject{{"album_id", 12}, {"name", "Night &amp; <b>Day</b>"}}));
        // The album goes along as route data with the name the parser kept; no "&amp;" may remain
        // in any label.
        QTest::newRow("track list album name")
            << QStringLiteral("accountapi.getAllSongs") << QJsonValue(QJsonValue::Undefined)
            << byRoute(Routes::trackList(12, QVariant::fromValue(album))) << "&amp;"
            << "Night & Day";
        // The raw fragment "<b>" checks that the body's tags were removed, not only its entities
        // decoded.
        QTest::newRow("blog entry body") << QStringLiteral("accountapi.getBlog")
                                         << QJsonValue(QJsonObject{{"blog_id", 3},
                                                                   {"title", "Tea &amp; <b>cake</b>"},
                                                                   {"text", "<p>Warm &amp; <b>sweet</b></p>"}})
                                         << byRoute(Routes::item(QStringLiteral("blog"), 3, m_site->url())) << "<b>"
                                         << "Warm & sweet";
        QTest::newRow("blog entry title")
            << QStringLiteral("accountapi.getBlog")
            << QJsonValue(QJsonObject{
                   {"blog_id", 3}, {"title", "Tea &amp; <b>cake</b>"}, {"text", "<p>Warm &amp; <b>sweet</b></p>"}})
            << byRoute(Routes::item(QStringLiteral("blog"), 3, m_site->url())) << "&amp;"
            << "Tea & cake";
    }
    void shownDecodedAndFlattened()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonValue, output);
        QFETCH(ScreenMaker, screen);
        QFETCH(QString, raw);
        QFETCH(QString, shown);
        // An undefined output leaves the site's own answer in place.
        if (!output.isUndefined())
            m_site->scriptNext(operation, fixture::Response::output(output));
        // The screen is made only after scripting, so its first request gets the scripted answer.
        ViewController *opened = screen();
        QVERIFY(opened);
        screentesting::Stack stack(opened);
        // Waiting for the request makes sure the screen asked the site before its labels are read.
        QTRY_VERIFY(!m_site->requestsFor(operation).isEmpty());
        QTRY_VERIFY(showing(opened, shown).has_value());
        // The decoded text must also be shown as plain text, so a QLabel does not lay it out as
        // markup.
        QVERIFY(showing(opened, shown)->plain);
        // No label may still hold the raw fragment; on failure the message prints the label that
        // does.
        QVERIFY2(!showing(opened, raw), qPrintable(showing(opened, raw).value_or(Shown()).text));
    }

    // Every tip shows its text as text: a title that reads like markup is not laid out as a heading.
    void tipsShowTheirTextAsText_data()
    {
        // Each row maps the stored text to the tooltip that one widget builds from it.
        QTest::addColumn<TipOf>("tipOf");
        QTest::newRow("page title") << TipOf([](const QString &stored) {
            // A page header shows a page whose title is the stored text; its name label's tooltip
            // is returned.
            ProfileHeaderCell header(ProfileHeader::Kind::Page);
            auto page = EntityStore::shared().create<Page>();
            page->pTitle = stored;
            header.showPage(page);
            return header.userNameLabel()->toolTip();
        });
        QTest::newRow("album chosen in the composer") << TipOf([](const QString &stored) {
            // The composer, with the current member, chooses album 12 under the stored name; its
            // album button's tooltip is returned.
            auto *composer = new StatusViewController;
            composer->setCurrentUser(SessionState::shared().userGlobal);
            screentesting::Stack stack(composer);
            screentesting::chooseAlbum(12, stored);
            return composer->albumButton()->toolTip();
        });
    }
    void tipsShowTheirTextAsText()
    {
        QFETCH(TipOf, tipOf);
        // The stored "&lt;h1&gt;Summer&lt;/h1&gt; &amp; more" is decoded once to "<h1>Summer</h1>
        // & more", and the tip must show those characters as they are, not as a heading.
        QCOMPARE(onscreen::shownTip(tipOf(QStringLiteral("&lt;h1&gt;Summer&lt;/h1&gt; &amp; more"))),
                 QStringLiteral("<h1>Summer</h1> & more"));
    }
};

QUORVIA_TEST_MAIN(TestSiteText)
#include "tst_sitetext.moc"
