// VideoManager against the fixture site: the parameters each request sends, what each answer
// hands the delegate, which delegate it reaches, and every kind of failure.

#include "../feed/feedtests.h"
#include "core/entitystore.h"
#include "fixture-site/fixturesite.h"
#include "videos/videomanager.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {

// Drives VideoManager against the fixture site and checks, for each of its three requests, what it
// sends and which delegate call it makes. Recorder is the delegate: each callback appends a
// one-line summary to calls and keeps the last payload, so a test compares the whole call list to
// expected strings. The operations table ties a name to its site method, its error prefix and a
// call that starts it, and both data tables use it. run sets the delegate before starting, then
// waits for the expected number of calls. The token holds characters that need escaping in a
// query.
const QString Token = QStringLiteral("video-token+&=#9");

// Records each callback as "kind:detail". For lists the detail is the size, or "none" when the
// optional is empty; videos also add the total, so three videos with a total of 22 give
// "videos:3/22".
class Recorder : public QObject, public VideoManagerDelegate
{
public:
    QStringList calls;
    std::optional<VideoList> videos;
    std::optional<CategoryList> categories;
    VideoObject video;

    void getListVideoResults(const std::optional<VideoList> &list, qint32 total) override
    {
        videos = list;
        calls << QStringLiteral("videos:%1/%2").arg(list ? QString::number(list->size()) : "none").arg(total);
    }
    void getListVideoError(const QString &error) override { calls << "videosError:" + error; }
    void getCategoryResults(const std::optional<CategoryList> &list) override
    {
        categories = list;
        calls << QStringLiteral("categories:%1").arg(list ? QString::number(list->size()) : "none");
    }
    void getCategoryError(const QString &error) override { calls << "categoriesError:" + error; }
    void getDetailVideoResult(const VideoObject &one) override
    {
        video = one;
        calls << QStringLiteral("video:%1").arg(one.vVideoID);
    }
    void getdetailVideoError(const QString &error) override { calls << "videoError:" + error; }
};

// One request kind: the site method its requests are filed under, the prefix its error callback
// records, and a call that starts it with fixed arguments.
struct Operation
{
    QString method;
    QString errorPrefix;
    std::function<void(VideoManager &)> start;
};

const QMap<QString, Operation> &operations()
{
    // Built once, on the first call. The arguments here are friend list, category 3 and page 2 for
    // videos, and id 904 for one video. requestParameters_data expects exactly these values among
    // the sent parameters.
    static const QMap<QString, Operation> table{
        {"page",
         {"accountapi.getVideos",
          "videosError:", [](VideoManager &m) { m.getAllVideoWithType(QStringLiteral("friend"), 3, 2); }}},
        {"categories",
         {"accountapi.getVideoCategories", "categoriesError:", [](VideoManager &m) { m.getCategoriesInVideo(); }}},
        {"video",
         {"accountapi.getVideoById", "videoError:", [](VideoManager &m) { m.getDetailVideoWithVideoID(904); }}},
    };
    return table;
}

} // namespace

class TestVideoManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    // One manager serves every test, so the delegate left by one run stays set until the next run
    // or test replaces it.
    VideoManager m_manager;

    // The delegate is set before start so the answer reaches this recorder. The check passes once
    // the recorder holds exactly calls entries and fails after testsupport::EventTimeoutMs.
    void run(Recorder &recorder, const std::function<void(VideoManager &)> &start, int calls = 1)
    {
        m_manager.setVideoManagerDelegate(&recorder);
        start(m_manager);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.calls.size(), calls, testsupport::EventTimeoutMs);
    }

private slots:
    void initTestCase() { m_site = testsupport::startSignedIn(Token); }
    void cleanupTestCase()
    {
        // The site is released first, and the short wait then lets queued events run before the
        // test case ends.
        m_site.reset();
        QTest::qWait(100);
    }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void requestParameters_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<feedtests::Params>("params");
        QTest::newRow("page") << "page"
                              << feedtests::Params{{"method", "accountapi.getVideos"},
                                                   {"category", "3"},
                                                   {"list", "friend"},
                                                   {"page", "2"},
                                                   {"token", Token}};
        QTest::newRow("categories") << "categories"
                                    << feedtests::Params{{"method", "accountapi.getVideoCategories"},
                                                         {"category", "0"},
                                                         {"token", Token}};
        QTest::newRow("video") << "video"
                               << feedtests::Params{
                                      {"method", "accountapi.getVideoById"}, {"videoId", "904"}, {"token", Token}};
    }
    void requestParameters()
    {
        QFETCH(QString, operation);
        QFETCH(feedtests::Params, params);
        Recorder recorder;
        // QMap::value on a missing key gives an empty Operation whose start cannot be called, so
        // the row names must match the table keys.
        run(recorder, operations().value(operation).start);
        const QList<fixture::Request> sent = m_site->requestsFor(params.value("method"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().verb, QByteArray("GET"));
        // Exact comparison: these parameters and no others, with the token equal to Token, its
        // special characters included.
        QCOMPARE(sent.first().params, params);
    }

    void pageOfTheSite()
    {
        Recorder recorder;
        run(recorder, [](VideoManager &m) { m.getAllVideoWithType(QStringLiteral("all"), 0, 1); });
        // The fixture's first page holds 10 videos and names a total of 22.
        QCOMPARE(recorder.calls, QStringList{"videos:10/22"});
        const VideoObject &first = recorder.videos->first();
        QCOMPARE(first.vVideoID, 800);
        QCOMPARE(first.vTitle, QStringLiteral("Sunrise over the harbour"));
        QVERIFY(first.vPhoto.startsWith(m_site->url()));
        QCOMPARE(first.vVideoURL, std::nullopt); // "video_url" is null in lists
        QCOMPARE(first.vYoutubeURL, std::nullopt);
        // The one the site keeps without a thumbnail, posted by a member all the same.
        QCOMPARE(recorder.videos->at(3).vPhoto, QString());
        QCOMPARE(recorder.videos->at(3).vFullname, QStringLiteral("Priya Raman"));
    }

    void answersWithoutAList()
    {
        // The answer has a total of 5 but a null output. It is reported as no list with a total of
        // 0, not 5.
        m_site->scriptNext(
            "accountapi.getVideos",
            fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}, {"api", QJsonObject{{"total", 5}}}}));
        Recorder recorder;
        run(recorder, [](VideoManager &m) { m.getAllVideoWithType(QStringLiteral("my"), 0, 1); });
        QCOMPARE(recorder.calls, QStringList{"videos:none/0"});

        // An output that is an object rather than an array also counts as no list.
        m_site->scriptNext("accountapi.getVideoCategories", fixture::Response::output(QJsonObject{{"x", 1}}));
        Recorder categories;
        run(categories, [](VideoManager &m) { m.getCategoriesInVideo(); });
        QCOMPARE(categories.calls, QStringList{"categories:none"});
    }

    // Each category answer makes new entities: two requests, two sets in the store.
    void categoriesMakeNewEntitiesEachTime()
    {
        Recorder first;
        run(first, [](VideoManager &m) { m.getCategoriesInVideo(); });
        Recorder second;
        run(second, [](VideoManager &m) { m.getCategoriesInVideo(); });
        QCOMPARE(first.calls, QStringList{"categories:7"});
        QCOMPARE(second.calls, QStringList{"categories:7"});
        // Different pointers show the second answer built its own entities instead of reusing the
        // first's.
        QVERIFY(first.categories->first().get() != second.categories->first().get());
        QCOMPARE(first.categories->at(2)->cName, QStringLiteral("Film & Animation"));
        // The site writes some ids as text, some as numbers.
        QCOMPARE(first.categories->at(0)->cID, 1);
        QCOMPARE(first.categories->at(1)->cID, 2);
    }

    void oneVideo()
    {
        Recorder recorder;
        run(recorder, [](VideoManager &m) { m.getDetailVideoWithVideoID(906); });
        QCOMPARE(recorder.calls, QStringList{"video:906"});
        QCOMPARE(recorder.video.vYoutubeURL, QStringLiteral("Qv1d3o-Id_0"));
        QCOMPARE(recorder.video.vVideoURL, m_site->url() + QStringLiteral("videos/embed/906.html"));

        // A video the site does not know is a failed read, not a blank video.
        Recorder unknown;
        run(unknown, [](VideoManager &m) { m.getDetailVideoWithVideoID(4242); });
        QCOMPARE(unknown.calls.size(), 1);
        QVERIFY2(unknown.calls.first().startsWith(QStringLiteral("videoError:")), qPrintable(unknown.calls.first()));
    }

    // The answer goes to the delegate of the moment the request was sent, and to nobody once that
    // delegate is gone.
    void answersReachTheDelegateThatAsked()
    {
        Recorder asker;
        Recorder later;
        // The delegate is switched after the request is sent but before the answer arrives. asker
        // must get the video and later must get nothing.
        m_manager.setVideoManagerDelegate(&asker);
        m_manager.getDetailVideoWithVideoID(901);
        m_manager.setVideoManagerDelegate(&later);
        QTRY_COMPARE(asker.calls, QStringList{"video:901"});
        QVERIFY(later.calls.isEmpty());

        auto *gone = new Recorder;
        m_site->scriptNext("accountapi.getVideos", [] {
            fixture::Response response = fixture::Response::json(QJsonObject{{"output", QJsonArray()}});
            // The delay keeps the answer in flight while the delegate is deleted on the next
            // lines.
            response.delayMs = 200;
            return response;
        }());
        m_manager.setVideoManagerDelegate(gone);
        m_manager.getAllVideoWithType(QStringLiteral("all"), 0, 1);
        delete gone;
        QTRY_COMPARE(m_site->requestsFor("accountapi.getVideos").size(), 1);
        QTRY_VERIFY(testsupport::clientIdle()); // the answer arrives and finds nobody
        // After its delegate is deleted, the manager reports none, so the late answer has no one
        // to reach.
        QCOMPARE(m_manager.videoManagerDelegate(), nullptr);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("failure");
        // Three operations times four failures gives twelve rows, each named like "page, status
        // 500".
        for (const char *operation : {"page", "categories", "video"}) {
            for (const char *failure : {"status 500", "status 404", "not JSON", "dropped"})
                QTest::addRow("%s, %s", operation, failure)
                    << QString::fromLatin1(operation) << QString::fromLatin1(failure);
        }
    }
    void failures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, failure);
        const Operation &op = operations().value(operation);
        // A 500 whose body is a valid empty list must still fail, so the status alone decides.
        // "not JSON" is an HTML body sent without an error status.
        if (failure == QLatin1StringView("status 500"))
            m_site->scriptNext(op.method, fixture::Response::json(QJsonObject{{"output", QJsonArray()}}, 500));
        else if (failure == QLatin1StringView("status 404"))
            m_site->scriptNext(op.method, fixture::Response::html("<h1>Not found</h1>", 404));
        else if (failure == QLatin1StringView("not JSON"))
            m_site->scriptNext(op.method, fixture::Response::html("<html>maintenance</html>"));
        else
            testsupport::dropEveryTry(*m_site, op.method);

        Recorder recorder;
        run(recorder, op.start);
        // Drops no try used reach no later request.
        m_site->forgetScripts(op.method);
        // The first recorded call must be this operation's error; verifyCall also receives the
        // token to check against.
        feedtests::verifyCall(recorder.calls.first(), op.errorPrefix, Token);
        // The error text must not carry the token.
        QVERIFY2(!recorder.calls.first().contains(QStringLiteral("video-token")), qPrintable(recorder.calls.first()));
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestVideoManager)
#include "tst_videomanager.moc"
