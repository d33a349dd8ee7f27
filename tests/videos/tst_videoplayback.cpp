// How a video plays: the one https frame taken from the embed markup and the page built around
// it, the three-way choice, and the checks on the embed address and the player id.

#include "platform/settings.h"
#include "support/testsupport.h"
#include "videos/videoplayback.h"

#include <QRegularExpression>

using Kind = VideoPlayback::PlaybackChoice::Kind;
// Registers Kind as a metatype so QTest can hold it in a data column and QFETCH can read it back.
Q_DECLARE_METATYPE(VideoPlayback::PlaybackChoice::Kind)

class TestVideoPlayback : public QObject
{
    Q_OBJECT

private slots:
    void embedSource_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("expected"); // empty: no frame

        // The frame's src is taken with other attributes on either side of it.
        QTest::newRow("plain frame") << "<iframe width=\"560\" src=\"https://p.test/embed/1\" allowfullscreen></iframe>"
                                     << "https://p.test/embed/1";
        // The script and image tags beside the frame are ignored. Tag and attribute names match in
        // any case, single quotes are accepted, and the & in the query is kept as written.
        QTest::newRow("script around the frame")
            << "<script>alert(1)</script><img src=x onerror=\"alert(2)\"><IFRAME SRC='https://p.test/e?a=1&b=2'>"
            << "https://p.test/e?a=1&b=2";
        // A src starting with // is given the https scheme.
        QTest::newRow("scheme-relative counts as https") << "<iframe src=\"//p.test/embed/2\"></iframe>"
                                                         << "https://p.test/embed/2";
        // An unquoted src ends at the first space.
        QTest::newRow("unquoted") << "<iframe src=https://p.test/3 width=5>"
                                  << "https://p.test/3";
        // A source element inside a video counts as a frame too.
        QTest::newRow("video source") << "<video controls><source src=\"https://cdn.test/v.webm\"></video>"
                                      << "https://cdn.test/v.webm";
        // Only https is taken: an http src gives no frame at all.
        QTest::newRow("http frame refused") << "<iframe src=\"http://p.test/embed/1\"></iframe>"
                                            << "";
        // The first frame that passes is taken, after skipping an http one before it.
        QTest::newRow("the first https frame")
            << "<iframe src=\"http://a.test/\"></iframe><iframe src=\"https://b.test/\">"
            << "https://b.test/";
        // javascript, data and file sources all fail the https rule.
        QTest::newRow("javascript refused") << "<iframe src=\"javascript:alert(1)\"></iframe>"
                                            << "";
        QTest::newRow("data refused") << "<iframe src=\"data:text/html,<script>alert(1)</script>\"></iframe>"
                                      << "";
        QTest::newRow("file refused") << "<iframe src=\"file:///etc/passwd\"></iframe>"
                                      << "";
        // Only the src attribute counts: data-src, a script's src and an object's data are never
        // read.
        QTest::newRow("data-src is not src") << "<iframe data-src=\"https://p.test/x\"></iframe>"
                                             << "";
        QTest::newRow("script src is not a frame") << "<script src=\"https://evil.test/x.js\"></script>"
                                                   << "";
        QTest::newRow("object is not a frame") << "<object data=\"https://p.test/x\"></object>"
                                               << "";
        // An https address with an empty host is refused.
        QTest::newRow("no host") << "<iframe src=\"https:///x\"></iframe>"
                                 << "";
        // embedSource does not decode escaped markup, so this holds no frame. choose decodes it
        // first, as the choice rows show.
        QTest::newRow("escaped text is not markup") << "&lt;iframe src=&quot;https://p.test/1&quot;&gt;"
                                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void embedSource()
    {
        QFETCH(QString, markup);
        QFETCH(QString, expected);
        const std::optional<QUrl> source = VideoPlayback::embedSource(markup);
        // Compares the address as text, with an empty string standing for no frame.
        QCOMPARE(source ? source->toString() : QString(), expected);
    }

    // The page holds the frame and nothing the site wrote: no script, no handler, a policy that
    // lets only https frames load, and an address that cannot leave its attribute.
    void embedPageHoldsOnlyTheFrame()
    {
        // The address carries a quote, angle brackets and a script tag in its query, to check that
        // none of them can close the src attribute.
        const QString page = VideoPlayback::embedPage(QUrl(QStringLiteral("https://p.test/e?a=1&b=\"><script>x")));
        QVERIFY(!page.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
        QVERIFY(!page.contains(QStringLiteral("onerror"), Qt::CaseInsensitive));
        QCOMPARE(page.count(QStringLiteral("<iframe")), 1);
        // The content policy loads nothing by default and allows frames only over https.
        QVERIFY(page.contains(QStringLiteral("default-src 'none'; frame-src https:")));
        static const QRegularExpression frame(
            QString::fromLatin1("<iframe src=\"([^\"]*)\" allowfullscreen></iframe>"));
        const QRegularExpressionMatch match = frame.match(page);
        QVERIFY(match.hasMatch());
        // In the src, & is written as &amp;, and the quote and angle brackets are percent-encoded
        // by QUrl. The attribute therefore ends only where the page closes it.
        QCOMPARE(match.captured(1), QStringLiteral("https://p.test/e?a=1&amp;b=%22%3E%3Cscript%3Ex"));
        // The look the player page always had: transparent, white text, no margin.
        QVERIFY(page.contains(QStringLiteral("background-color:transparent;color:white;margin:0;")));

        // With no address the page is an empty body with no frame.
        const QString empty = VideoPlayback::embedPage(std::nullopt);
        QVERIFY(!empty.contains(QStringLiteral("<iframe")));
        QVERIFY(empty.endsWith(QStringLiteral("<body style=\"margin:0\"></body></html>")));
    }

    // Each row gives the embed markup, the embed address and the player id of a video, then the
    // kind chosen and the address expected.
    void choice_data()
    {
        QTest::addColumn<QString>("embed");
        QTest::addColumn<QString>("embedUrl");
        QTest::addColumn<QString>("playerId");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("address"); // the frame for a page, else the address loaded

        const QString frame = QString::fromLatin1("<iframe src=\"https://p.test/embed/1\"></iframe>");
        // With no embed address and no id, the frame found in the markup gives an EmbedPage around
        // that frame.
        QTest::newRow("no address: the embed page") << frame << ""
                                                    << "" << Kind::EmbedPage << "https://p.test/embed/1";
        // A player id does not lead to the player without an embed address; the markup still
        // decides.
        QTest::newRow("no address, with an id: still the page")
            << frame << ""
            << "abcdefghijk" << Kind::EmbedPage << "https://p.test/embed/1";
        // The markup is HTML-decoded once before the frame is looked for. &amp;amp; becomes &amp;
        // inside the src, which reads as &, and the escaped script never turns into a tag in the
        // page.
        QTest::newRow("escaped markup decoded first")
            << "&lt;iframe "
               "src=&quot;https://p.test/e?a=1&amp;amp;b=2&quot;&gt;&lt;/iframe&gt;&lt;script&gt;x&lt;/script&gt;"
            << ""
            << "" << Kind::EmbedPage << "https://p.test/e?a=1&b=2";
        // Markup with no frame the client loads is refused, never opened as a blank page.
        const QStringList noFrame{
            QString(),
            QStringLiteral("<iframe src=\"http://p.test/embed/1\"></iframe>"),
            QStringLiteral(
                "<object data=\"https://p.test/v.swf\"><param name=\"movie\" value=\"https://p.test/v.swf\"></object>"),
            QStringLiteral("<embed src=\"https://p.test/v.swf\" type=\"application/x-shockwave-flash\">"),
        };
        // Names match the noFrame entries by index; both hold four.
        const char *names[] = {"nothing at all: refused", "http frame: refused", "object: refused", "embed: refused"};
        // Markup with no https frame (empty, http, object, embed) is Refused with an empty address
        // rather than opened as an empty page.
        for (int i = 0; i < noFrame.size(); ++i)
            QTest::newRow(names[i]) << noFrame.at(i) << ""
                                    << "" << Kind::Refused << "";
        // An address without an id is loaded as given, even over http, unlike a frame in the
        // markup.
        QTest::newRow("address, no id: the address") << frame << "http://site.test/embed/4.html"
                                                     << "" << Kind::EmbedAddress << "http://site.test/embed/4.html";
        // The embed address is HTML-decoded as well: &amp; becomes &.
        QTest::newRow("address decoded") << ""
                                         << "https://site.test/e?a=1&amp;b=2"
                                         << "" << Kind::EmbedAddress << "https://site.test/e?a=1&b=2";
        // javascript and file addresses are Refused even with a valid frame in the markup.
        QTest::newRow("javascript address refused") << frame << "javascript:alert(1)"
                                                    << "" << Kind::Refused << "";
        QTest::newRow("file address refused") << frame << "file:///etc/passwd"
                                              << "" << Kind::Refused << "";
        // With both an address and a valid id, the id wins and the player address is built from
        // the default player base, since no setting is set here.
        QTest::newRow("id: the player") << frame << "http://site.test/embed/6.html"
                                        << "Qv1d3o-Id_0" << Kind::Player << "https://www.youtube.com/embed/Qv1d3o-Id_0";
        // A valid id is checked for shape: one with quotes, slashes or dots, one of 3 or 12
        // characters, or one ending in ? is Refused, while the 11-character Qv1d3o-Id_0 passes.
        QTest::newRow("bad id refused") << frame << "http://site.test/e"
                                        << "../../x\" onload=\"y" << Kind::Refused << "";
        QTest::newRow("short id refused") << frame << "http://site.test/e"
                                          << "abc" << Kind::Refused << "";
        QTest::newRow("long id refused") << frame << "http://site.test/e"
                                         << "abcdefghijkl" << Kind::Refused << "";
        QTest::newRow("id with a query refused") << frame << "http://site.test/e"
                                                 << "abcdefghij?" << Kind::Refused << "";
    }
    void choice()
    {
        QFETCH(QString, embed);
        QFETCH(QString, embedUrl);
        QFETCH(QString, playerId);
        QFETCH(Kind, kind);
        QFETCH(QString, address);

        // Only the three fields choose reads are set; the rest stay at their defaults.
        VideoObject video;
        video.vEmbed = embed;
        video.vVideoURL = embedUrl;
        video.vYoutubeURL = playerId;
        const VideoPlayback::PlaybackChoice choice = VideoPlayback::choose(video);
        QCOMPARE(choice.kind, kind);
        if (kind == Kind::EmbedPage) {
            // The html must equal embedPage built from the expected frame, so the chosen page is
            // exactly that template.
            QCOMPARE(choice.html,
                     VideoPlayback::embedPage(address.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(address))));
            if (!address.isEmpty())
                QVERIFY(choice.html.contains("src=\"" + address.toHtmlEscaped() + "\""));
            QVERIFY(!choice.html.contains(QStringLiteral("<script")));
        } else {
            // For the other kinds the url is compared; a Refused choice has an empty url.
            QCOMPARE(choice.url.toString(), address);
        }
    }

    // The player address is a setting; one that is not https is not used.
    void playerAddressSetting()
    {
        // Removes the setting on leaving, even when a check fails, so later tests see the default
        // player base.
        const auto restore = qScopeGuard([] { Settings::standard().removeObject(VideoPlayback::PlayerUrlKey); });
        // An https base is taken, with the id appended after a slash.
        Settings::standard().setString(VideoPlayback::PlayerUrlKey, QStringLiteral("https://127.0.0.1:9/player"));
        QCOMPARE(VideoPlayback::playerUrl(QStringLiteral("Qv1d3o-Id_0")),
                 QUrl(QStringLiteral("https://127.0.0.1:9/player/Qv1d3o-Id_0")));
        // A base that is not https is ignored and the default player address is used.
        Settings::standard().setString(VideoPlayback::PlayerUrlKey, QStringLiteral("file:///tmp/player/"));
        QCOMPARE(VideoPlayback::playerUrl(QStringLiteral("Qv1d3o-Id_0")),
                 QUrl(QStringLiteral("https://www.youtube.com/embed/Qv1d3o-Id_0")));
        // An id that fails the check gives no address whatever the base.
        QCOMPARE(VideoPlayback::playerUrl(QStringLiteral("not an id")), std::nullopt);
    }
};

// The test runs without a GUI application.
QUORVIA_TEST_GUILESS_MAIN(TestVideoPlayback)
#include "tst_videoplayback.moc"
