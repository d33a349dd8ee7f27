// PhotoManager against the fixture site: what each of the seven requests sends, how each answer
// and each kind of failure reaches the delegate method of its own request, the parsers' null and
// wrong-kind tables, and that answers reach only the delegate that asked.

#include "../feed/feedtests.h"

#include "fixture-site/area_photos.h"
#include "fixture-site/fixturesite.h"
#include "photos/photomanager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <functional>

namespace {

// Drives PhotoManager against a fixture site that initTestCase starts once and that must be quiet
// before each test. Each test scripts the site's next answer for an API method, starts a request,
// and waits with QTRY until a delegate has heard back. Recorder turns each of its fourteen
// delegate overrides into one string entry, so comparing one list checks both which method fired
// and what it carried. The requests() table ties each request label to the API method it must hit
// and the Recorder name its answer must arrive under, which lets data-driven tests loop over all
// seven requests. The static parsers are also called directly on one-element arrays, and value()
// turns optional fields into QVariants so that unset and zero stay apart.
const QString Token = QStringLiteral("photo-manager-token-51c");
// All three album requests share this method and all four photo requests share the next one, so
// requestsFor() counts a method's requests across every request that uses it.
const QString GetAlbums = QStringLiteral("accountapi.getPhotoAlbums");
const QString GetPhotos = QStringLiteral("accountapi.getPhotos");

// Records every callback as "name:count" or "name:error text".
class Recorder : public QObject, public PhotoManagerDelegate
{
public:
    // Entries are kept in arrival order, and tests compare the whole list, so an extra or a
    // missing callback fails the test.
    QStringList calls;
    // Holds only the latest delivered list; each success overwrites it.
    AlbumList albums;
    PhotoList photos;

    // A success stores the list and logs its size: for example, three albums delivered to the
    // site-albums callback log "world:3".
    void got(const QString &name, const AlbumList &list)
    {
        albums = list;
        calls << QStringLiteral("%1:%2").arg(name).arg(list.size());
    }
    void got(const QString &name, const PhotoList &list)
    {
        photos = list;
        calls << QStringLiteral("%1:%2").arg(name).arg(list.size());
    }
    // The entry is the name, then "Error:", then the text, as in "albumError:...". That prefix is
    // what the failures test checks.
    void failed(const QString &name, const QString &error) { calls << name + QStringLiteral("Error:") + error; }

    // These names are the same strings as Request::callback, which lets a test check a callback by
    // its prefix alone.
    void getAlbumAroundWorldSuccessfullyWith(const AlbumList &list) override { got(QStringLiteral("world"), list); }
    void getAlbumAroundWorldErrorWith(const QString &error) override { failed(QStringLiteral("world"), error); }
    void getAlbumByUserIDSuccessfullyWith(const AlbumList &list) override { got(QStringLiteral("member"), list); }
    void getAlbumByUserIDErrorWith(const QString &error) override { failed(QStringLiteral("member"), error); }
    void getPhotosByAlbumIDSuccessfullyWith(const PhotoList &list) override { got(QStringLiteral("album"), list); }
    void getPhotosByAlbumIDErrorWith(const QString &error) override { failed(QStringLiteral("album"), error); }
    void getAlbumByPageIDSuccessfullyWith(const AlbumList &list) override { got(QStringLiteral("page"), list); }
    void getAlbumByPageIDErrorWith(const QString &error) override { failed(QStringLiteral("page"), error); }
    void getRecentPhotosForUserSuccessfullyWith(const PhotoList &list) override
    {
        got(QStringLiteral("recentMember"), list);
    }
    void getRecentPhotosForUserError(const QString &error) override { failed(QStringLiteral("recentMember"), error); }
    void getRecentPhotosForPageSuccessfullyWith(const PhotoList &list) override
    {
        got(QStringLiteral("recentPage"), list);
    }
    void getRecentPhotosForPageError(const QString &error) override { failed(QStringLiteral("recentPage"), error); }
    void getRecentPhotosAroundWorldSuccessfullyWith(const PhotoList &list) override
    {
        got(QStringLiteral("recentWorld"), list);
    }
    void getRecenPhotosAroundWorldError(const QString &error) override { failed(QStringLiteral("recentWorld"), error); }
};

// Follows only the site's recent photos; every other callback keeps its empty default.
class RecentWorldErrorsOnly : public QObject, public PhotoManagerDelegate
{
public:
    // Texts of the only callback this delegate overrides. onlyImplementedMethodsAreCalled expects
    // it to stay empty while other requests fail or succeed.
    QStringList errors;
    void getRecenPhotosAroundWorldError(const QString &error) override { errors << error; }
};

using feedtests::Params;

// One row of the request table: the API method the request must send, and where its answer must
// land.
struct Request
{
    QString method;
    QString callback; // the Recorder's name of its callbacks
    // Issues the call on whichever manager it is given, so one row can run on a fresh manager or
    // on the default one.
    std::function<void(PhotoManager &)> start;
};

// One call of each request, with the arguments the parameter table expects.
const QHash<QString, Request> &requests()
{
    // Built on first use. Because it is a QHash, the loops over it in the data functions produce
    // rows in hash order, not in the order written here.
    static const QHash<QString, Request> table{
        {QStringLiteral("site albums"),
         {GetAlbums, QStringLiteral("world"), [](PhotoManager &m) { m.getAlbumAroundWorld(); }}},
        {QStringLiteral("member albums"),
         {GetAlbums, QStringLiteral("member"), [](PhotoManager &m) { m.getAlbumsByUserID(12, 2); }}},
        {QStringLiteral("page albums"),
         {GetAlbums, QStringLiteral("page"), [](PhotoManager &m) { m.getAlbumByPageID(4, 3); }}},
        {QStringLiteral("album photos"),
         {GetPhotos, QStringLiteral("album"), [](PhotoManager &m) { m.getPhotosByAlbumID(101); }}},
        {QStringLiteral("member recent photos"),
         {GetPhotos, QStringLiteral("recentMember"),
          [](PhotoManager &m) { m.getRecentPhotosForUserWithUserId(12, 2); }}},
        {QStringLiteral("page recent photos"),
         {GetPhotos, QStringLiteral("recentPage"), [](PhotoManager &m) { m.getRecentPhotosForPageWithPageId(4, 3); }}},
        {QStringLiteral("site recent photos"),
         {GetPhotos, QStringLiteral("recentWorld"), [](PhotoManager &m) { m.getRecentPhotosAroundWorldWithPage(5); }}},
    };
    return table;
}

// The expected value of an optional attribute: an invalid QVariant stands for unset.
template<class T> QVariant value(const std::optional<T> &attribute)
{
    // For example, an alID of 5 becomes QVariant(5), and an empty optional becomes an invalid
    // QVariant, which equals the tables' "unset" column.
    return attribute ? QVariant::fromValue(*attribute) : QVariant();
}

} // namespace

// All tests share one fixture site, held in m_site for the whole run.
class TestPhotoManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

private slots:
    // Signs in with Token, which parameters() expects to find in every request and which the
    // failure tests look for in error texts.
    void initTestCase() { m_site = testsupport::startSignedIn(Token); }

    // Runs before every test function and every data row; the later checks that a method was sent
    // exactly once rely on it.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // Rows list the expected query parameters other than token and method, which parameters()
    // removes first. The values follow the arguments in requests(): for example,
    // getAlbumsByUserID(12, 2) must send user_id 12, page 2 and limit 10.
    void parameters_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<Params>("params");
        QTest::addRow("site albums: nothing but the method") << "site albums" << Params{};
        QTest::addRow("member 12, page 2, ten to a page")
            << "member albums" << Params{{"user_id", "12"}, {"limit", "10"}, {"page", "2"}};
        QTest::addRow("page 4, page number 3")
            << "page albums" << Params{{"page", "3"}, {"module", "pages"}, {"item_id", "4"}};
        // The album-photos request must send the literal text "undefined" as its page.
        QTest::addRow("album photos: the page is the text undefined")
            << "album photos" << Params{{"album_id", "101"}, {"page", "undefined"}};
        QTest::addRow("member recent photos") << "member recent photos" << Params{{"user_id", "12"}, {"page", "2"}};
        QTest::addRow("page recent photos")
            << "page recent photos" << Params{{"item_id", "4"}, {"module", "pages"}, {"page", "3"}};
        QTest::addRow("site recent photos") << "site recent photos" << Params{{"page", "5"}};
    }

    void parameters()
    {
        QFETCH(QString, request);
        QFETCH(Params, params);
        const Request &operation = requests().value(request);
        PhotoManager manager;
        Recorder recorder;
        manager.setPhotoManagerDelegate(&recorder);
        operation.start(manager);
        // Waiting for the callback first makes sure the request has been logged by the site. The
        // prefix check then confirms the answer reached this request's own callback.
        QTRY_COMPARE(recorder.calls.size(), 1);
        QVERIFY2(recorder.calls.first().startsWith(operation.callback + u':'), qPrintable(recorder.calls.first()));

        const QList<fixture::Request> sent = m_site->requestsFor(operation.method);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().verb, QByteArray("GET"));
        QCOMPARE(sent.first().path, QStringLiteral("/api.php"));
        // take() removes token and method, so the final comparison is exact: any extra or missing
        // parameter fails.
        Params received = sent.first().params;
        QCOMPARE(received.take(QStringLiteral("token")), Token);
        QCOMPARE(received.take(QStringLiteral("method")), operation.method);
        QCOMPARE(received, params);
    }

    // Three albums in the site's order, in one call; a page of albums of the demo member.
    void albumsInOrder()
    {
        // The ids are deliberately out of numeric order (7, 3, 9), so any reordering by the parser
        // or manager would show.
        const QJsonArray three{QJsonObject{{"album_id", 7}, {"name", "First"}},
                               QJsonObject{{"album_id", 3}, {"name", "Second"}},
                               QJsonObject{{"album_id", 9}, {"name", "Third"}}};
        m_site->scriptNext(GetAlbums, fixture::Response::output(three));
        Recorder recorder;
        // Uses the shared default manager, so the delegate it holds carries over into later tests
        // until one of them sets another.
        PhotoManager::defaultManager().setPhotoManagerDelegate(&recorder);
        PhotoManager::defaultManager().getAlbumAroundWorld();
        QTRY_COMPARE(recorder.calls, QStringList{"world:3"});
        QList<qint32> ids;
        for (const auto &album : recorder.albums)
            ids << album->alID.value_or(-1);
        QCOMPARE(ids, (QList<qint32>{7, 3, 9}));
        QCOMPARE(recorder.albums.at(1)->alName, QStringLiteral("Second"));
    }

    // The demo site's photos carry ids of their own, so likes of two photos of one album go to two
    // items.
    void photosOfOneAlbumHaveTheirOwnIds()
    {
        // The site's own fixture data answers this request, because nothing is scripted.
        Recorder recorder;
        PhotoManager manager;
        manager.setPhotoManagerDelegate(&recorder);
        manager.getPhotosByAlbumID(101);
        QTRY_COMPARE(recorder.calls.size(), 1);
        QCOMPARE(recorder.photos.size(), fixture::photos::albumPhotoCount(101));
        // The set removes duplicates, so its size equals the list's size only if all ids differ.
        // Excluding 0 shows that no photo lacked an id, and excluding 101 shows that no photo took
        // its album's id.
        QSet<qint32> ids;
        for (const auto &photo : recorder.photos)
            ids.insert(photo->pID.value_or(0));
        QCOMPARE(ids.size(), recorder.photos.size());
        QVERIFY(!ids.contains(101) && !ids.contains(0));
    }

    // The expected values are QVariants, so one column can hold a number, a text, or an invalid
    // "unset".
    void albumMapping_data()
    {
        QTest::addColumn<QJsonObject>("element");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QVariant>("numberPhotos");
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<QVariant>("imageUrl");
        const QVariant unset;
        const QJsonValue null = QJsonValue::Null;
        QTest::addRow("all present") << QJsonObject{{"album_id", 5},
                                                    {"total_photo", 12},
                                                    {"name", "Trip"},
                                                    {"time_phrase", "2 days ago"},
                                                    {"photo_sizes", QJsonObject{{"1024", "http://x/a.png"}}}}
                                     << QVariant(5) << QVariant(12) << QVariant("Trip") << QVariant("2 days ago")
                                     << QVariant("http://x/a.png");
        // Null fields are expected to give set values, not unset ones: id 0, a photo count of 100,
        // and empty texts including the picture.
        QTest::addRow("nulls: id 0, count 100, texts empty")
            << QJsonObject{{"album_id", null},
                           {"total_photo", null},
                           {"name", null},
                           {"time_phrase", null},
                           {"photo_sizes", QJsonObject{{"1024", null}}}}
            << QVariant(0) << QVariant(100) << QVariant("") << QVariant("") << QVariant("");
        // Only the "1024" size is read, so a sizes object holding just "500" leaves the picture
        // unset, while missing numbers read as 0.
        QTest::addRow("missing: numbers 0, texts unset")
            << QJsonObject{{"photo_sizes", QJsonObject{{"500", "http://x/small.png"}}}} << QVariant(0) << QVariant(0)
            << unset << unset << unset;
        // Numeric text such as "41" is expected to convert to the number 41.
        QTest::addRow("numbers as text") << QJsonObject{{"album_id", "41"}, {"total_photo", "7"}} << QVariant(41)
                                         << QVariant(7) << unset << unset << unset;
        // An array id, non-numeric text as a count, an object as a name and a string as the sizes
        // are all expected to read like missing fields.
        QTest::addRow("wrong kinds read as absent") << QJsonObject{{"album_id", QJsonArray{1}},
                                                                   {"total_photo", "many"},
                                                                   {"name", QJsonObject{}},
                                                                   {"photo_sizes", "http://x/a.png"}}
                                                    << QVariant(0) << QVariant(0) << unset << unset << unset;
    }

    void albumMapping()
    {
        QFETCH(QJsonObject, element);
        QFETCH(QVariant, id);
        QFETCH(QVariant, numberPhotos);
        QFETCH(QVariant, name);
        QFETCH(QVariant, date);
        QFETCH(QVariant, imageUrl);
        // Calls the parser directly, with no request involved and so no asked-for album.
        const AlbumList albums = PhotoManager::parseAlbums(QJsonArray{element});
        QCOMPARE(albums.size(), 1);
        const Album &album = *albums.first();
        QCOMPARE(value(album.alID), id);
        QCOMPARE(value(album.alNumberPhotos), numberPhotos);
        QCOMPARE(value(album.alName), name);
        QCOMPARE(value(album.alDate), date);
        QCOMPARE(value(album.alImageUrl), imageUrl);
    }

    void photoMapping_data()
    {
        QTest::addColumn<QJsonObject>("element");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QVariant>("likes");
        QTest::addColumn<QVariant>("comments");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<QVariant>("imageUrl");
        const QVariant unset;
        const QJsonValue null = QJsonValue::Null;
        // The like count arrives as the text "7" and is read as 7; "is_liked" as the text "1"
        // reads as liked.
        QTest::addRow("own id, liked \"1\", likes as text 7")
            << QJsonObject{{"photo_id", 88},    {"album_id", 3},
                           {"total_like", "7"}, {"total_comment", 2},
                           {"is_liked", "1"},   {"photo_sizes", QJsonObject{{"1024", "http://x/p.png"}}}}
            << QVariant(88) << QVariant(7) << QVariant(2) << true << QVariant("http://x/p.png");
        // Without "photo_id", a lone element parsed with no asked album takes "album_id" 3 as its
        // own id. An empty "is_liked" reads as not liked.
        QTest::addRow("no own id, \"album_id\" its own when alone and no album was asked")
            << QJsonObject{{"album_id", 3}, {"is_liked", ""}} << QVariant(3) << QVariant(0) << QVariant(0) << false
            << unset;
        // Null counts are expected to read as 100, unlike null ids, which read as 0.
        QTest::addRow("nulls: id 0, counts 100, picture empty")
            << QJsonObject{{"photo_id", null},
                           {"total_like", null},
                           {"total_comment", null},
                           {"is_liked", null},
                           {"photo_sizes", QJsonObject{{"1024", null}}}}
            << QVariant(0) << QVariant(100) << QVariant(100) << false << QVariant("");
        QTest::addRow("nothing: not liked, picture unset")
            << QJsonObject{} << QVariant(0) << QVariant(0) << QVariant(0) << false << unset;
        QTest::addRow("liked as number and true")
            << QJsonObject{{"is_liked", 1}} << QVariant(0) << QVariant(0) << QVariant(0) << true << unset;
        QTest::addRow("\"0\" is not liked")
            << QJsonObject{{"is_liked", "0"}} << QVariant(0) << QVariant(0) << QVariant(0) << false << unset;
        // A sizes array, even one holding a URL, leaves the picture unset.
        QTest::addRow("sizes not an object") << QJsonObject{{"photo_sizes", QJsonArray{"http://x/p.png"}}}
                                             << QVariant(0) << QVariant(0) << QVariant(0) << false << unset;
    }

    void photoMapping()
    {
        QFETCH(QJsonObject, element);
        QFETCH(QVariant, id);
        QFETCH(QVariant, likes);
        QFETCH(QVariant, comments);
        QFETCH(bool, liked);
        QFETCH(QVariant, imageUrl);
        const PhotoList photos = PhotoManager::parsePhotos(QJsonArray{element});
        QCOMPARE(photos.size(), 1);
        const Photo &photo = *photos.first();
        QCOMPARE(value(photo.pID), id);
        QCOMPARE(value(photo.pNumberLikes), likes);
        QCOMPARE(value(photo.pNumberComments), comments);
        // Every row expects pIsLiked to be set, so the parser must fill it even when "is_liked" is
        // missing or null.
        QCOMPARE(photo.pIsLiked, std::optional<bool>(liked));
        QCOMPARE(value(photo.pImageUrl), imageUrl);
    }

    // Photos of album 101, as the album screen asks for them: a photo's id is the one the site knows
    // it by, never the album's; an id that cannot be the photo's own leaves it without one (0).
    void photoIdsOfAnAlbum_data()
    {
        // These cases go through a real request for album 101, so the parser knows which album was
        // asked for.
        QTest::addColumn<QJsonArray>("output");
        QTest::addColumn<QList<qint32>>("ids");
        const auto photo = [](const char *key, const QJsonValue &id) { return QJsonObject{{key, id}}; };
        QTest::addRow("own ids") << QJsonArray{photo("photo_id", 7), photo("photo_id", "8")} << QList<qint32>{7, 8};
        QTest::addRow("own id beside the album's")
            << QJsonArray{QJsonObject{{"photo_id", 7}, {"album_id", 101}}} << QList<qint32>{7};
        // An "album_id" equal to the asked album 101 is never taken as a photo id, so each of
        // these photos reads as 0.
        QTest::addRow("\"album_id\" the album asked for")
            << QJsonArray{photo("album_id", 101), photo("album_id", 101), photo("album_id", 101)}
            << QList<qint32>{0, 0, 0};
        QTest::addRow("\"album_id\" the asked album, as text")
            << QJsonArray{photo("album_id", "101")} << QList<qint32>{0};
        // Shared ids cannot belong to one photo: both 5s read as 0, while the unique 6 is kept.
        QTest::addRow("\"album_id\" shared by two photos")
            << QJsonArray{photo("album_id", 5), photo("album_id", 5), photo("album_id", 6)} << QList<qint32>{0, 0, 6};
        // Distinct ids that are not the asked album's are taken as the photos' own ids.
        QTest::addRow("\"album_id\" distinct, another album's")
            << QJsonArray{photo("album_id", 5), photo("album_id", 6)} << QList<qint32>{5, 6};
        // A "photo_id" that is present but null blocks the fallback, so the 5 is ignored and the
        // id reads as 0.
        QTest::addRow("own id null does not fall back")
            << QJsonArray{QJsonObject{{"photo_id", QJsonValue::Null}, {"album_id", 5}}} << QList<qint32>{0};
        QTest::addRow("neither") << QJsonArray{QJsonObject{}} << QList<qint32>{0};
    }

    void photoIdsOfAnAlbum()
    {
        QFETCH(QJsonArray, output);
        QFETCH(QList<qint32>, ids);
        m_site->scriptNext(GetPhotos, fixture::Response::json(QJsonObject{{"output", output}}));
        PhotoManager manager;
        Recorder recorder;
        manager.setPhotoManagerDelegate(&recorder);
        // Reuses the album-photos row, so album 101 is the album that was asked for.
        requests().value(QStringLiteral("album photos")).start(manager);
        QTRY_COMPARE(recorder.calls.size(), 1);
        QList<qint32> read;
        // as_const keeps the range-for from detaching the list. A missing id reads as -1, which no
        // row expects.
        for (const auto &photo : std::as_const(recorder.photos))
            read << photo->pID.value_or(-1);
        QCOMPARE(read, ids);
    }

    void elementsThatAreNotObjectsAreSkipped()
    {
        // Six elements, of which two are objects. The same two also count as photos, since an
        // element holding only "album_id" still makes a photo.
        const QJsonArray mixed{QJsonObject{{"album_id", 1}}, "text", 4, QJsonValue::Null, QJsonArray{},
                               QJsonObject{{"album_id", 2}}};
        QCOMPARE(PhotoManager::parseAlbums(mixed).size(), 2);
        QCOMPARE(PhotoManager::parsePhotos(mixed).size(), 2);
    }

    // An answer without an array under "output" is an empty success, for every request.
    void outputThatIsNotAList_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QByteArray>("body");
        // Four bodies for each of the seven requests gives twenty-eight rows, each named after the
        // request label.
        for (auto it = requests().cbegin(); it != requests().cend(); ++it) {
            QTest::addRow("%s, object", qPrintable(it.key())) << it.key() << QByteArray(R"({"output": {"a": 1}})");
            QTest::addRow("%s, text", qPrintable(it.key())) << it.key() << QByteArray(R"({"output": "none"})");
            QTest::addRow("%s, missing", qPrintable(it.key())) << it.key() << QByteArray(R"({"api": {}})");
            QTest::addRow("%s, empty", qPrintable(it.key())) << it.key() << QByteArray(R"({"output": []})");
        }
    }

    void outputThatIsNotAList()
    {
        QFETCH(QString, request);
        QFETCH(QByteArray, body);
        const Request &operation = requests().value(request);
        // The body is sent as JSON with status 200, so only the shape of "output" differs between
        // rows.
        m_site->scriptNext(operation.method, fixture::Response::text(body, 200, "application/json"));
        PhotoManager manager;
        Recorder recorder;
        manager.setPhotoManagerDelegate(&recorder);
        operation.start(manager);
        QTRY_COMPARE(recorder.calls, QStringList{operation.callback + QStringLiteral(":0")});
    }

    // Every kind of failure reaches the error method of the request's own row, without the token.
    void failures_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("failure");
        // Three failure kinds for each of the seven requests gives twenty-one rows.
        for (auto it = requests().cbegin(); it != requests().cend(); ++it) {
            for (const char *failure : {"http 500", "not json", "dropped"})
                QTest::addRow("%s, %s", qPrintable(it.key()), failure) << it.key() << QString::fromLatin1(failure);
        }
    }

    void failures()
    {
        QFETCH(QString, request);
        QFETCH(QString, failure);
        const Request &operation = requests().value(request);
        // A 500 that still carries a valid empty "output", an HTML page instead of JSON, or a
        // connection dropped on every try.
        if (failure == QLatin1StringView("http 500"))
            m_site->scriptNext(operation.method, fixture::Response::json(QJsonObject{{"output", QJsonArray()}}, 500));
        else if (failure == QLatin1StringView("not json"))
            m_site->scriptNext(operation.method, fixture::Response::html("<html>maintenance</html>"));
        else
            testsupport::dropEveryTry(*m_site, operation.method);
        PhotoManager manager;
        Recorder recorder;
        manager.setPhotoManagerDelegate(&recorder);
        operation.start(manager);
        QTRY_COMPARE(recorder.calls.size(), 1);
        // Drops no try used reach no later request.
        m_site->forgetScripts(operation.method);
        // The entry must begin with this request's own error prefix; for example, a failed
        // album-photos request must start with "albumError:". Token is passed so the helper can
        // check the error text against it.
        feedtests::verifyCall(recorder.calls.first(), operation.callback + QStringLiteral("Error:"), Token);
    }

    // A delegate that implements only the site's recent-photo errors hears those and nothing else.
    void onlyImplementedMethodsAreCalled()
    {
        // Overrides only the site's recent-photos error, so every other callback falls back to the
        // delegate's defaults.
        RecentWorldErrorsOnly delegate;
        PhotoManager manager;
        manager.setPhotoManagerDelegate(&delegate);
        // The 500 fails the member recent-photos request, and the site-albums request succeeds.
        // Neither of them has an override in this delegate.
        m_site->scriptNext(GetPhotos, fixture::Response::text("oops", 500));
        manager.getRecentPhotosForUserWithUserId(1, 1);
        manager.getAlbumAroundWorld();
        // Waits until both requests are logged and the client is idle, so both answers have been
        // handled before the empty list is checked.
        QTRY_COMPARE(m_site->requests().size(), 2);
        QTRY_VERIFY(testsupport::clientIdle());
        QVERIFY(delegate.errors.isEmpty());

        // This failure does have an override: it must arrive exactly once and must not contain the
        // token.
        m_site->scriptNext(GetPhotos, fixture::Response::text("oops", 500));
        manager.getRecentPhotosAroundWorldWithPage(1);
        QTRY_COMPARE(delegate.errors.size(), 1);
        QVERIFY(!delegate.errors.first().contains(Token));
    }

    // Each answer goes to the delegate set when its request was sent, while that one exists; two
    // managers' answers never mix.
    void answersGoToTheDelegateThatAsked()
    {
        PhotoManager &shared = PhotoManager::defaultManager();
        Recorder first;
        Recorder second;
        // The delegate is swapped between the two sends, and each answer must go to the delegate
        // that was set when its request left. The count of 10 per list is what the site returns
        // for these requests.
        shared.setPhotoManagerDelegate(&first);
        shared.getAlbumsByUserID(1, 1);
        shared.setPhotoManagerDelegate(&second);
        shared.getAlbumByPageID(1, 1);
        QTRY_COMPARE(first.calls.size() + second.calls.size(), 2);
        QCOMPARE(first.calls, QStringList{"member:10"});
        QCOMPARE(second.calls, QStringList{"page:10"});

        // This delegate is destroyed before its answer can arrive, and a new one is set
        // afterwards; that answer must reach neither of them.
        auto gone = std::make_unique<Recorder>();
        shared.setPhotoManagerDelegate(gone.get());
        shared.getAlbumAroundWorld();
        gone.reset();
        Recorder later;
        shared.setPhotoManagerDelegate(&later);
        // Three album requests in total: the member and page requests above, plus this site-wide
        // one.
        QTRY_COMPARE(m_site->requestsFor(GetAlbums).size(), 3);
        QTRY_VERIFY(testsupport::clientIdle()); // the answers arrive and find nobody
        QVERIFY(later.calls.isEmpty());

        // Two separate managers, each with its own delegate; each answer must reach only its own
        // manager's delegate.
        PhotoManager mine;
        PhotoManager theirs;
        Recorder me;
        Recorder them;
        mine.setPhotoManagerDelegate(&me);
        theirs.setPhotoManagerDelegate(&them);
        mine.getRecentPhotosAroundWorldWithPage(1);
        theirs.getPhotosByAlbumID(101);
        QTRY_COMPARE(me.calls.size() + them.calls.size(), 2);
        // The site-wide recent request is expected to deliver exactly one full page of the site's
        // recent photos.
        QCOMPARE(me.calls, QStringList{QStringLiteral("recentWorld:%1").arg(fixture::photos::RecentPhotosPerPage)});
        QCOMPARE(them.calls, QStringList{QStringLiteral("album:%1").arg(fixture::photos::albumPhotoCount(101))});
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestPhotoManager)
#include "tst_photomanager.moc"
