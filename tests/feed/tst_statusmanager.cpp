// StatusManager against the fixture site: fields and multipart parts as the site receives them,
// the "val" object of page and event posts, which callback each answer reaches, and upload progress.

#include "feed/feedmanager.h"
#include "feed/statusmanager.h"
#include "feedtests.h"
#include "support/delegaterecorder.h"
#include "support/failuretable.h"
#include "support/testimages.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <functional>

namespace {

// Tests StatusManager against a signed-in fixture site, checking the fields and multipart parts
// each request carries, the JSON "val" of page and event posts, which delegate callback each
// answer reaches, and how upload progress is reported. Each test installs a fresh StatusRecorder
// on the shared manager. It then starts an operation, usually through the operations() table. It
// waits for exactly one recorded callback and inspects the request the site logged. errorNames()
// pairs each operation with its error callback for the failure-table test, and verifyPicture
// checks the bytes of each picture part. Token signs in the site once for the whole test case, and
// every request must carry it back as the "token" parameter.
const QString Token = QStringLiteral("status-test-token-91c2");

// Records results; progress reports go to `progress` only.
class StatusRecorder : public QObject,
                       public testsupport::DelegateRecorder,
                       public StatusManagerDelegate,
                       public AlbumManagerDelegate
{
public:
    // Fractions in the order they arrive; progress() requires them to rise strictly, stay within 0
    // to 1 and end at exactly 1.0.
    QList<double> progress;
    QString events; // "p" per progress report, "r" per result, in order

    // Both result and failure append "r" to events, so progress() can check that the last progress
    // report comes immediately before the only result.
    void result(const QString &call, const QVariantList &arguments = {})
    {
        record(call, arguments);
        events += QLatin1Char('r');
    }
    // Error callbacks are recorded so that the tests see them as the name, a colon and the text,
    // for example "imagesError:" followed by the message.
    void failure(const QString &call, const QString &text)
    {
        recordFailure(call, text);
        events += QLatin1Char('r');
    }
    // The short names are what the data rows expect. Several operations share one callback: friend
    // text reports through the privacy pair, while friend photo and friend photos report through
    // the images pair.
    void postStatusWithPrivacyIDSuccessully() override { result(QStringLiteral("privacy")); }
    void postStatusWithPrivacyIDError(const QString &error) override { failure(QStringLiteral("privacyError"), error); }
    void postStatusWithImagesSuccessfully() override { result(QStringLiteral("images")); }
    void postStatusWithImagesError(const QString &error) override { failure(QStringLiteral("imagesError"), error); }
    void postStatusWithAlbumIDSuccessfully() override { result(QStringLiteral("album")); }
    void postStatusWithAlbumIDError(const QString &error) override { failure(QStringLiteral("albumError"), error); }
    // Only the page callbacks carry a message. The rows expect fixed texts such as "Post Status -
    // Page Success" rather than anything the site returned.
    void postStatusForPageSuccessfullyWith(const QString &message) override
    {
        result(QStringLiteral("page"), {message});
    }
    void postStatusForPageErrorWith(const QString &message) override { failure(QStringLiteral("pageError"), message); }
    // Progress is kept out of calls(), so a wait for one call ends on the result alone, however
    // many progress reports came first.
    void updateProcessWithPercentage(double fraction) override
    {
        progress << fraction;
        events += QLatin1Char('p');
    }
    // Only the album count is recorded. The "album list" row answers with a one-element JSON array
    // and expects "albums:1".
    void getUserAlbumsSuccessfullyWithAlbums(const AlbumList &albums) override
    {
        result(QStringLiteral("albums"), {int(albums.size())});
    }
    void getUserAlbumsError(const QString &error) override { failure(QStringLiteral("albumsError"), error); }
    void addUserAlbumSuccessFully() override { result(QStringLiteral("albumAdded")); }
    void addUserAlbumError(const QString &error) override { failure(QStringLiteral("albumAddedError"), error); }
};

using testsupport::noise;
using testsupport::pattern;

// Built once and reused, so the request the manager encodes and the reference verifyPicture
// compares against start from the same pixels.
const QImage &imageA()
{
    static const QImage image = pattern(64, 48, 3);
    return image;
}

// A second picture with a different size from imageA, so a swap in part order or in content shows
// up in verifyPicture.
const QImage &imageB()
{
    static const QImage image = pattern(32, 32, 11);
    return image;
}

// Encodes the picture as JPEG in memory at the given quality. verifyPicture compares part bytes
// against this output byte for byte, so a sent picture matches only if it is encoded identically.
QByteArray jpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

using feedtests::Params;

// One startable call: method is the API method name under which the site records and scripts
// requests, and start issues the call on the manager.
struct Operation
{
    QString method;
    std::function<void(StatusManager &)> start;
};

// Keys are the operation names used by every data table. Four keys share accountapi.addMultiPhoto,
// so onlyRequest depends on each test leaving exactly one request for its method.
const QHash<QString, Operation> &operations()
{
    // Holds a quote, a newline, accented letters and an ampersand to exercise form and JSON
    // escaping. requestShapes_data builds an identical string and compares status_info against it,
    // so both must stay equal.
    static const QString typed = QStringLiteral("Say \"hi\"\nto \u00e9t\u00e9 & all");
    static const QHash<QString, Operation> table{
        {QStringLiteral("own text"),
         {QStringLiteral("accountapi.updateStatus"), [](StatusManager &m) { m.postStatusWithPrivacyID(2, typed); }}},
        {QStringLiteral("own photo"),
         {QStringLiteral("accountapi.addPhoto"),
          [](StatusManager &m) { m.postStatusWithPrivacyID(1, imageA(), QStringLiteral("Look")); }}},
        {QStringLiteral("own photos"),
         {QStringLiteral("accountapi.addMultiPhoto"),
          [](StatusManager &m) {
              // No text and no privacy argument. The matching shape row expects no fields besides
              // token and method.
              m.postStatusWithImages({imageA(), imageB()});
          }}},
        {QStringLiteral("album photos"),
         {QStringLiteral("accountapi.addMultiPhoto"),
          [](StatusManager &m) {
              // Album 14 shows up as album_id "14" in the shape row. The pictures are expected as
              // PNG bytes, unlike the wall uploads.
              m.postStatusWithAlbumID(14, {imageA(), imageB()});
          }}},
        {QStringLiteral("own photos with a text"),
         {QStringLiteral("accountapi.addMultiPhoto"),
          [](StatusManager &m) {
              // Same pictures as "own photos", plus the typed text, which must arrive as
              // status_info.
              m.postStatusWithImages({imageA(), imageB()}, typed);
          }}},
        {QStringLiteral("album photos with a text"),
         {QStringLiteral("accountapi.addMultiPhoto"),
          [](StatusManager &m) { m.postStatusWithAlbumID(14, {imageA()}, QStringLiteral("Harbour")); }}},
        {QStringLiteral("friend text"),
         {QStringLiteral("accountapi.updateStatus"),
          [](StatusManager &m) { m.postStatusForFriendWithOwnerId(1, typed, 0, 5); }}},
        {QStringLiteral("friend photo"),
         {QStringLiteral("accountapi.addPhoto"),
          [](StatusManager &m) { m.postStatusForFriendWithOwnerId(1, QStringLiteral("Hi"), 3, 5, imageA()); }}},
        {QStringLiteral("friend photos"),
         {QStringLiteral("accountapi.addMultiPhoto"),
          [](StatusManager &m) {
              // Pictures are passed B first, then A, and the shape row expects the parts in that
              // same order. By the expected fields, the arguments 1, 3 and 5 become owner_user_id,
              // privacy and parent_user_id.
              m.postStatusForFriendWithOwnerId(1, QStringLiteral("Hi"), 3, 5, QList<QImage>{imageB(), imageA()});
          }}},
        {QStringLiteral("page text"),
         {QStringLiteral("accountapi.updateStatus"),
          [](StatusManager &m) { m.postStatusForPageWithPageId(33, typed, typed, 9, QStringLiteral("pages")); }}},
        {QStringLiteral("event photo"),
         {QStringLiteral("accountapi.addPhoto"),
          [](StatusManager &m) {
              // Type "event" makes the request carry is_event=1, while "pages" in the page text
              // row gives is_callback=1 instead.
              m.postStatusForPageWithPageId(34, QStringLiteral("S"), QStringLiteral("S"), 8, imageA(),
                                            QStringLiteral("event"));
          }}},
        {QStringLiteral("albums"),
         {QStringLiteral("accountapi.getPhotoAlbum"), [](StatusManager &m) { m.getUserAlbums(); }}},
        {QStringLiteral("add album"),
         {QStringLiteral("accountapi.addAlbum"),
          [](StatusManager &m) {
              // The four strings arrive as title, description, privacy and privacy_comment. The
              // ampersand in the title tests form encoding.
              m.addUserAlbumWithTitle(QStringLiteral("Trip & co"), QStringLiteral("Desc"), QStringLiteral("0"),
                                      QStringLiteral("1"));
          }}},
    };
    // The table is a function-local static, so references to its entries stay valid for the whole
    // run, which the lambda in failureTable relies on.
    return table;
}

// What a picture part must hold: "jpeg100:A", "jpeg50:B", "png:A".
void verifyPicture(const fixture::Part &part, const QString &expected)
{
    // The part before the colon picks the encoding, and the final letter picks the picture. For
    // example, "jpeg50:B" means a quality-50 JPEG of imageB. Any encoding other than "png" or
    // "jpeg100" is treated as quality 50.
    const QString encoding = expected.section(QLatin1Char(':'), 0, 0);
    const QImage &source = expected.endsWith(QLatin1Char('A')) ? imageA() : imageB();
    // PNG is lossless, so after checking the PNG file signature the decoded pixels must equal the
    // source exactly once both are in RGB32.
    if (encoding == QLatin1StringView("png")) {
        QVERIFY(part.data.startsWith("\x89PNG\r\n\x1a\n"));
        QImage decoded;
        QVERIFY(decoded.loadFromData(part.data, "PNG"));
        QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), source);
    } else {
        // JPEG is lossy, so the exact check is a byte comparison with the local encoding, and
        // decoding only confirms the data is a valid picture of the right size.
        const int quality = encoding == QLatin1StringView("jpeg100") ? 100 : 50;
        QCOMPARE(part.data, jpeg(source, quality));
        QImage decoded;
        QVERIFY(decoded.loadFromData(part.data, "JPEG"));
        QCOMPARE(decoded.size(), source.size());
    }
}

// The error callback of each operation.
const QMap<QString, QString> &errorNames()
{
    // A QMap iterates in key order, so failureTable_data emits its rows alphabetically. The two
    // "with a text" operations have no entry and are not run through the failure table.
    static const QMap<QString, QString> names{
        {QStringLiteral("own text"), QStringLiteral("privacyError")},
        {QStringLiteral("own photo"), QStringLiteral("privacyError")},
        {QStringLiteral("own photos"), QStringLiteral("imagesError")},
        {QStringLiteral("album photos"), QStringLiteral("albumError")},
        {QStringLiteral("friend text"), QStringLiteral("privacyError")},
        {QStringLiteral("friend photo"), QStringLiteral("imagesError")},
        {QStringLiteral("friend photos"), QStringLiteral("imagesError")},
        {QStringLiteral("page text"), QStringLiteral("pageError")},
        {QStringLiteral("event photo"), QStringLiteral("pageError")},
        {QStringLiteral("albums"), QStringLiteral("albumsError")},
        {QStringLiteral("add album"), QStringLiteral("albumAddedError")},
    };
    return names;
}

} // namespace

// One site and one StatusManager serve every test function, so manager state carries over between
// tests. Each test replaces the delegates before starting anything.
class TestStatusManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    // The manager outlives every recorder, which delegateGoneDuringUpload relies on when it
    // destroys its recorder mid-upload.
    StatusManager m_manager;

    // Album calls answer through the album delegate and posts through the status delegate, so both
    // point at the same recorder. This must be called before an operation starts, or answers go to
    // a recorder set by an earlier test.
    void useDelegate(StatusRecorder *recorder)
    {
        m_manager.setStatusManagerDelegate(recorder);
        m_manager.setAlbumManagerDelegate(recorder);
    }

    // A count other than one only warns. With no request at all, value(0) yields a default
    // Request, so the following comparisons fail instead of indexing out of range.
    fixture::Request onlyRequest(const QString &method) const
    {
        const QList<fixture::Request> requests = m_site->requestsFor(method);
        if (requests.size() != 1)
            qWarning("%lld requests for %s", qint64(requests.size()), qPrintable(method));
        return requests.value(0);
    }

private slots:
    // Runs once, so all tests share one signed-in site and the same Token.
    void initTestCase() { m_site = testsupport::startSignedIn(Token); }

    // Runs before every test function and every data row, and fails the row at once if the site is
    // not quiet.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void requestShapes_data()
    {
        // kind is "form", "multipart" or "get" and selects the expected verb and Content-Type.
        // fields is the complete parameter set apart from token, method and, for page and event
        // posts, val.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Params>("fields");
        QTest::addColumn<QStringList>("pictures"); // "name|file name|content type|encoding"

        const QString typed = QStringLiteral("Say \"hi\"\nto \u00e9t\u00e9 & all");
        // A single picture goes out as part "image" in full-quality JPEG. Several pictures go out
        // as "image[]" at quality 50, and album uploads send PNG bytes under the same file name
        // and content type.
        const QString jpegA = QStringLiteral("image|myImage.jpeg|jpg/png|jpeg100:A");
        QTest::addRow("own wall text") << "own text"
                                       << "form" << Params{{"status_info", typed}, {"privacy", "2"}} << QStringList{};
        QTest::addRow("own wall photo") << "own photo"
                                        << "multipart" << Params{{"status_info", "Look"}, {"privacy", "1"}}
                                        << QStringList{jpegA};
        // An empty Params means the request may carry nothing beyond token and method.
        QTest::addRow("own wall photos: no text, no privacy")
            << "own photos"
            << "multipart" << Params{}
            << QStringList{"image[]|myImage.jpeg|jpg/png|jpeg50:A", "image[]|myImage.jpeg|jpg/png|jpeg50:B"};
        QTest::addRow("album photos: PNG under the JPEG name")
            << "album photos"
            << "multipart" << Params{{"album_id", "14"}}
            << QStringList{"image[]|myImage.jpeg|jpg/png|png:A", "image[]|myImage.jpeg|jpg/png|png:B"};
        // What the member typed is not lost with several pictures or an album.
        QTest::addRow("own wall photos with a text")
            << "own photos with a text"
            << "multipart" << Params{{"status_info", typed}}
            << QStringList{"image[]|myImage.jpeg|jpg/png|jpeg50:A", "image[]|myImage.jpeg|jpg/png|jpeg50:B"};
        QTest::addRow("album photos with a text")
            << "album photos with a text"
            << "multipart" << Params{{"album_id", "14"}, {"status_info", "Harbour"}}
            << QStringList{"image[]|myImage.jpeg|jpg/png|png:A"};
        // Shared by the friend photo rows. The friend text row differs in privacy "0" and in the
        // typed text.
        const Params friendFields{
            {"owner_user_id", "1"}, {"status_info", "Hi"}, {"privacy", "3"}, {"parent_user_id", "5"}};
        QTest::addRow("friend wall text")
            << "friend text"
            << "form"
            << Params{{"owner_user_id", "1"}, {"status_info", typed}, {"privacy", "0"}, {"parent_user_id", "5"}}
            << QStringList{};
        QTest::addRow("friend wall photo") << "friend photo"
                                           << "multipart" << friendFields << QStringList{jpegA};
        QTest::addRow("friend wall photos, in order")
            << "friend photos"
            << "multipart" << friendFields
            << QStringList{"image[]|myImage.jpeg|jpg/png|jpeg50:B", "image[]|myImage.jpeg|jpg/png|jpeg50:A"};
        // The status text of a page post travels inside val, which pageVal checks, so only
        // is_callback remains among the fields.
        QTest::addRow("page text") << "page text"
                                   << "multipart" << Params{{"is_callback", "1"}} << QStringList{};
        QTest::addRow("event photo") << "event photo"
                                     << "multipart" << Params{{"is_event", "1"}}
                                     << QStringList{"image|mypicture.jpg|jpg/png|jpeg100:A"};
        // The album list is a GET, so no Content-Type check applies and no fields beyond token and
        // method are expected.
        QTest::addRow("album list") << "albums"
                                    << "get" << Params{} << QStringList{};
        QTest::addRow("new album") << "add album"
                                   << "form"
                                   << Params{{"title", "Trip & co"},
                                             {"description", "Desc"},
                                             {"privacy", "0"},
                                             {"privacy_comment", "1"}}
                                   << QStringList{};
    }

    void requestShapes()
    {
        QFETCH(QString, operation);
        QFETCH(QString, kind);
        QFETCH(Params, fields);
        QFETCH(QStringList, pictures);

        // operation must be a key of operations(); the data rows only use keys from that table.
        const Operation &op = operations().value(operation);
        StatusRecorder recorder;
        useDelegate(&recorder);
        op.start(m_manager);
        // Waits for exactly one delegate call. Progress reports are not calls, so uploads that
        // report progress still settle at one.
        QTRY_COMPARE(recorder.calls().size(), 1);
        // Every error callback name contains "Error", so any failure stops the row and prints the
        // recorded call.
        QVERIFY2(!recorder.calls().first().contains(QLatin1StringView("Error")), qPrintable(recorder.calls().first()));

        const fixture::Request request = onlyRequest(op.method);
        QCOMPARE(request.path, QStringLiteral("/api.php"));
        QCOMPARE(request.verb, kind == QLatin1StringView("get") ? QByteArray("GET") : QByteArray("POST"));
        const QByteArray contentType = request.header("Content-Type");
        if (kind == QLatin1StringView("form"))
            QVERIFY2(contentType.startsWith("application/x-www-form-urlencoded"), contentType.constData());
        if (kind == QLatin1StringView("multipart"))
            QVERIFY2(contentType.startsWith("multipart/form-data"), contentType.constData());

        // Works on a copy, taking out the fixed entries so that what remains must equal fields
        // exactly. An extra or missing field fails the comparison.
        Params sent = request.params;
        QCOMPARE(sent.take(QStringLiteral("token")), Token);
        QCOMPARE(sent.take(QStringLiteral("method")), op.method);
        // The content of val varies with the call, so only its presence is checked here. pageVal
        // checks its JSON.
        if (operation.startsWith(QLatin1StringView("page")) || operation.startsWith(QLatin1StringView("event")))
            QVERIFY(!sent.take(QStringLiteral("val")).isEmpty());
        QCOMPARE(sent, fields);

        // Walks the parts in order: a plain part after any file part fails. lastText ends as the
        // index of the last plain part, or -1 if there is none.
        QList<fixture::Part> files;
        qsizetype lastText = -1;
        for (qsizetype i = 0; i < request.parts.size(); ++i) {
            if (request.parts.at(i).fileName.isEmpty()) {
                QVERIFY2(files.isEmpty(), "a text part follows a picture");
                lastText = i;
            } else {
                files.append(request.parts.at(i));
            }
        }
        // A multipart request must carry at least one plain part besides its pictures.
        if (kind == QLatin1StringView("multipart"))
            QVERIFY(lastText >= 0);
        // File parts are matched to the expected pictures by position, so both count and order
        // must agree.
        QCOMPARE(files.size(), pictures.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QStringList expected = pictures.at(i).split(QLatin1Char('|'));
            const fixture::Part &part = files.at(i);
            QCOMPARE(part.name, expected.at(0));
            QCOMPARE(part.fileName, expected.at(1));
            QCOMPARE(part.contentType, expected.at(2));
            // The header block is compared byte for byte, so header order, quoting and the CRLF
            // endings all matter. For jpegA it must read 'Content-Disposition: form-data;
            // name="image"; filename="myImage.jpeg"' then 'Content-Type: jpg/png', each followed
            // by CRLF.
            const QByteArray header = QStringLiteral("Content-Disposition: form-data; name=\"%1\"; filename=\"%2\"\r\n"
                                                     "Content-Type: %3\r\n")
                                          .arg(expected.at(0), expected.at(1), expected.at(2))
                                          .toUtf8();
            QCOMPARE(part.headerBlock, header);
            verifyPicture(part, expected.at(3));
        }
    }

    // The "val" part: a plain form value holding valid JSON whatever the text, every value a string.
    void pageVal_data()
    {
        // type is passed as the callback module. "pages" must add is_callback=1, "event" must add
        // is_event=1, and any other type adds neither.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("flag");
        QTest::addRow("page") << "pages"
                              << "is_callback";
        QTest::addRow("event") << "event"
                               << "is_event";
        QTest::addRow("another type") << "blog"
                                      << "";
    }

    void pageVal()
    {
        QFETCH(QString, type);
        QFETCH(QString, flag);

        // The status holds a quote, newline, tab, backslash, an em dash and a character outside
        // the basic plane, all of which need escaping or careful UTF-8 in JSON. The info text
        // looks like JSON and must still arrive as a plain string.
        const QString status = QStringLiteral("He said \"yes\"\n\ttabbed \\ back\u2014and \U0001F600");
        const QString info = QStringLiteral("{not json}");
        StatusRecorder recorder;
        useDelegate(&recorder);
        // Page 33 must appear as both callback_item_id and parent_user_id, and 9 as owner_user_id,
        // all as strings.
        m_manager.postStatusForPageWithPageId(33, status, info, 9, type);
        QTRY_COMPARE(recorder.calls().size(), 1);

        const fixture::Request request = onlyRequest(QStringLiteral("accountapi.updateStatus"));
        QCOMPARE(request.hasParam(QStringLiteral("is_callback")), flag == QLatin1StringView("is_callback"));
        QCOMPARE(request.hasParam(QStringLiteral("is_event")), flag == QLatin1StringView("is_event"));
        if (!flag.isEmpty())
            QCOMPARE(request.param(flag), QStringLiteral("1"));

        const fixture::Part *val = request.part(QStringLiteral("val"));
        QVERIFY(val);
        // val must be a plain form part with neither a file name nor a content type.
        QVERIFY(val->fileName.isEmpty());
        QVERIFY(val->contentType.isEmpty());
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(val->data, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        // The JSON parsed without error, and a JSON string cannot hold a raw newline, so any
        // newline byte has to be whitespace between tokens. This requires val to be written in
        // indented form.
        QVERIFY(val->data.contains('\n'));
        const QJsonObject object = document.object();
        const QJsonObject expected{{"callback_item_id", "33"}, {"callback_module", type}, {"parent_user_id", "33"},
                                   {"user_status", status},    {"status_info", info},     {"owner_user_id", "9"}};
        // QJsonObject comparison is type-sensitive, so a number 33 in place of the string "33"
        // fails.
        QCOMPARE(object, expected);
    }

    // Which callback each answer reaches. Text posts need a JSON answer; picture posts to the
    // member's own and friends' walls take any answer with a success status.
    void results_data()
    {
        // answer is "json", "text" or "500", and any other value drops the request. expected is
        // the recorded call: the callback name, then after a colon the message for page callbacks,
        // or an empty text for other errors.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");

        QTest::addRow("own text, JSON") << "own text"
                                        << "json"
                                        << "privacy";
        QTest::addRow("own text, not JSON") << "own text"
                                            << "text"
                                            << "privacyError:";
        QTest::addRow("own text, 500") << "own text"
                                       << "500"
                                       << "privacyError:";
        // Unlike own text, which fails on the same answer, a picture post accepts a plain-text
        // body with a success status.
        QTest::addRow("own photo, not JSON") << "own photo"
                                             << "text"
                                             << "privacy";
        QTest::addRow("own photo, 500") << "own photo"
                                        << "500"
                                        << "privacyError:";
        QTest::addRow("own photos, not JSON") << "own photos"
                                              << "text"
                                              << "images";
        QTest::addRow("own photos, 500") << "own photos"
                                         << "500"
                                         << "imagesError:";
        QTest::addRow("album photos, not JSON") << "album photos"
                                                << "text"
                                                << "album";
        QTest::addRow("album photos, dropped") << "album photos"
                                               << "drop"
                                               << "albumError:";
        QTest::addRow("friend text, JSON") << "friend text"
                                           << "json"
                                           << "privacy";
        QTest::addRow("friend text, not JSON") << "friend text"
                                               << "text"
                                               << "privacyError:";
        // A single picture to a friend's wall reports through the images callbacks, while the
        // friend text post reports through privacy.
        QTest::addRow("friend photo reports images") << "friend photo"
                                                     << "text"
                                                     << "images";
        QTest::addRow("friend photo, 500") << "friend photo"
                                           << "500"
                                           << "imagesError:";
        QTest::addRow("friend photos") << "friend photos"
                                       << "json"
                                       << "images";
        // Page callbacks use fixed messages that differ between the text and picture variants, for
        // both success and error.
        QTest::addRow("page text") << "page text"
                                   << "json"
                                   << "page:Post Status - Page Success";
        QTest::addRow("page text, not JSON") << "page text"
                                             << "text"
                                             << "pageError:Post Status - Page Error";
        QTest::addRow("page text, 500") << "page text"
                                        << "500"
                                        << "pageError:Post Status - Page Error";
        QTest::addRow("event photo") << "event photo"
                                     << "json"
                                     << "page:Post Status With Image - Page Success";
        QTest::addRow("event photo, not JSON") << "event photo"
                                               << "text"
                                               << "pageError:Post Status With Image - Page Error";
        // The JSON answer is a one-element array, so the album list reports one album.
        QTest::addRow("album list") << "albums"
                                    << "json"
                                    << "albums:1";
        QTest::addRow("album list, 500") << "albums"
                                         << "500"
                                         << "albumsError:";
        QTest::addRow("new album") << "add album"
                                   << "json"
                                   << "albumAdded";
        QTest::addRow("new album, not JSON") << "add album"
                                             << "text"
                                             << "albumAddedError:";
    }

    void results()
    {
        QFETCH(QString, operation);
        QFETCH(QString, answer);
        QFETCH(QString, expected);

        const Operation &op = operations().value(operation);
        // The script applies to the next request for this method only. The JSON answer is the same
        // one-object array for every operation.
        if (answer == QLatin1StringView("json"))
            m_site->scriptNext(op.method, fixture::Response::output(QJsonArray{QJsonObject{{"album_id", 4}}}));
        else if (answer == QLatin1StringView("text"))
            m_site->scriptNext(op.method, fixture::Response::text("Photo added."));
        else if (answer == QLatin1StringView("500"))
            m_site->scriptNext(op.method, fixture::Response::json(QJsonObject{{"error", "busy"}}, 500));
        else
            testsupport::dropEveryTry(*m_site, op.method);

        StatusRecorder recorder;
        useDelegate(&recorder);
        op.start(m_manager);
        QTRY_COMPARE(recorder.calls().size(), 1);
        // Drops no try used reach no later request.
        m_site->forgetScripts(op.method);
        feedtests::verifyCall(recorder.calls().first(), expected, Token);
    }

    // Each operation meets every failure of the table: any JSON answer counts, and the picture
    // posts to the member's own and friends' walls take any body with a success status.
    void failureTable_data()
    {
        using testsupport::Outcome;
        // Builds one row per errorNames() entry. The flag is true for the five picture posts to
        // the member's own and friends' walls, and false for event photo, which needs a JSON
        // answer like the text posts.
        QList<testsupport::FailingOperation> table;
        for (auto it = errorNames().cbegin(); it != errorNames().cend(); ++it) {
            static const QStringList anyBody{QStringLiteral("own photo"), QStringLiteral("own photos"),
                                             QStringLiteral("album photos"), QStringLiteral("friend photo"),
                                             QStringLiteral("friend photos")};
            table.append({it.key(), anyBody.contains(it.key())});
        }
        testsupport::addFailureRows(table);
    }

    void failureTable()
    {
        QFETCH(QString, operation);
        const Operation &op = operations().value(operation);
        StatusRecorder recorder;
        useDelegate(&recorder);
        // The lambda captures op by reference, which stays valid because it refers into the static
        // operations() table. The error callback name comes from errorNames() for the same key.
        testsupport::runFailureRow(
            *m_site, op.method, recorder, [&] { op.start(m_manager); }, {Token}, errorNames().value(operation));
    }

    // Progress rises to 1.0, never past it, and the result comes after the last report. The
    // uploads through each of the two sending paths are big enough to outgrow what the kernel
    // takes at once, so their progress is seen step by step.
    void progress_data()
    {
        // minimumReports is 3 for the two big single-picture uploads, 1 for the other picture
        // uploads, and 0 for text posts, which must report no progress at all.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("minimumReports");
        QTest::addRow("own photo, big") << "own photo" << 3;
        QTest::addRow("event photo, big") << "event photo" << 3;
        QTest::addRow("own photos") << "own photos" << 1;
        QTest::addRow("album photos") << "album photos" << 1;
        QTest::addRow("friend photo") << "friend photo" << 1;
        QTest::addRow("friend photos") << "friend photos" << 1;
        QTest::addRow("own text: none") << "own text" << 0;
        QTest::addRow("page text: none") << "page text" << 0;
    }

    void progress()
    {
        QFETCH(QString, operation);
        QFETCH(int, minimumReports);

        StatusRecorder recorder;
        useDelegate(&recorder);
        // The larger noise picture is used only for the rows expecting three reports, and the
        // smaller one for the rest.
        const QImage big = noise(minimumReports > 1 ? 1800 : 300);
        fixture::Response paced = fixture::Response::output(QJsonObject{{"feed_id", 1}});
        // The answer for this upload is scripted with readBytesPerSecond set to 8 * 1024 * 1024,
        // that is 8388608.
        paced.readBytesPerSecond = 8 * 1024 * 1024;
        const Operation &op = operations().value(operation);
        m_site->scriptNext(op.method, paced);
        StatusManager &m = m_manager;
        // Picture operations are started here with the generated picture in place of the small
        // table pictures, while text operations fall through to the table's own call.
        if (operation == QLatin1StringView("own photo"))
            m.postStatusWithPrivacyID(0, big, QStringLiteral("big"));
        else if (operation == QLatin1StringView("own photos"))
            m.postStatusWithImages({big, big});
        else if (operation == QLatin1StringView("album photos"))
            m.postStatusWithAlbumID(3, {big});
        else if (operation == QLatin1StringView("friend photo"))
            m.postStatusForFriendWithOwnerId(1, QStringLiteral("big"), 0, 2, big);
        else if (operation == QLatin1StringView("friend photos"))
            m.postStatusForFriendWithOwnerId(1, QStringLiteral("big"), 0, 2, QList<QImage>{big, big});
        else if (operation == QLatin1StringView("event photo"))
            m.postStatusForPageWithPageId(4, QStringLiteral("big"), QStringLiteral("big"), 1, big,
                                          QStringLiteral("event"));
        else
            op.start(m);
        // Uses the longer event timeout because the big uploads are slowed by the paced answer.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.calls().size(), 1, testsupport::EventTimeoutMs);
        QVERIFY2(!recorder.calls().first().contains(QLatin1StringView("Error")), qPrintable(recorder.calls().first()));

        if (minimumReports == 0) {
            QVERIFY(recorder.progress.isEmpty());
            return;
        }
        QVERIFY2(recorder.progress.size() >= minimumReports, qPrintable(QString::number(recorder.progress.size())));
        // The rise must be strict, so a repeated fraction fails as well as a drop.
        for (qsizetype i = 0; i < recorder.progress.size(); ++i) {
            QVERIFY(recorder.progress.at(i) >= 0.0 && recorder.progress.at(i) <= 1.0);
            if (i > 0)
                QVERIFY(recorder.progress.at(i) > recorder.progress.at(i - 1));
        }
        QCOMPARE(recorder.progress.last(), 1.0);
        // The last report must come immediately before the result, and only one result may arrive,
        // so no progress may follow the callback.
        QVERIFY(recorder.events.endsWith(QLatin1StringView("pr")));
        QCOMPARE(recorder.events.count(QLatin1Char('r')), 1);
    }

    // A photo posted to the member's wall heads the demo feed, and its address serves the bytes sent.
    void postedPhotoHeadsTheFeed()
    {
        StatusRecorder recorder;
        useDelegate(&recorder);
        // The post goes out as a quality-100 JPEG, which is the same encoding the last check of
        // this test compares against.
        m_manager.postStatusWithPrivacyID(0, imageB(), QStringLiteral("Fresh from the lake"));
        QTRY_COMPARE(recorder.calls(), QStringList{QStringLiteral("privacy")});

        // A local delegate that only stores the first list it receives and marks that it arrived.
        struct Page : QObject, FeedDelegate
        {
            FeedList feeds;
            bool arrived = false;
            void getFeedsFromWebserviceSuccessfullyWith(const FeedList &list) override
            {
                feeds = list;
                arrived = true;
            }
        } page;
        FeedManager feedManager;
        feedManager.setFeedDelegate(&page);
        // Fetches the feed after the post has succeeded, so the new photo entry must already be
        // first.
        feedManager.getFeedsFromWebserviceWith(1, 1);
        QTRY_VERIFY(page.arrived);
        QVERIFY(!page.feeds.isEmpty());
        const Feed &first = *page.feeds.first();
        QCOMPARE(first.fType, QStringLiteral("photo"));
        QCOMPARE(first.fStatus, QStringLiteral("Fresh from the lake"));
        // The entry must be a photo carrying the posted text, exactly one photo, and an image
        // address.
        QCOMPARE(first.photoForFeed.size(), size_t(1));
        QVERIFY(first.fImage);

        QNetworkAccessManager network;
        // A separate network manager downloads the image address. The bytes served must equal the
        // quality-100 JPEG of imageB that was uploaded.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(*first.fImage))));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->readAll(), jpeg(imageB(), 100));
    }

    // A picture that cannot be encoded fails the post before anything is sent.
    void unencodablePicture()
    {
        StatusRecorder recorder;
        useDelegate(&recorder);
        // Three posts, each with a null QImage that cannot be encoded. The friend post's first
        // picture is valid, so one bad picture among several must still fail that post.
        m_manager.postStatusWithPrivacyID(0, QImage(), QStringLiteral("x"));
        m_manager.postStatusForFriendWithOwnerId(1, QStringLiteral("x"), 0, 2, QList<QImage>{imageA(), QImage()});
        m_manager.postStatusForPageWithPageId(4, QStringLiteral("x"), QStringLiteral("x"), 1, QImage(),
                                              QStringLiteral("pages"));
        QTRY_COMPARE(recorder.calls().size(), 3);
        // Each post's pictures are prepared on their own: the failures come in any order.
        QStringList calls = recorder.calls();
        // Sorting makes the check independent of completion order: "imagesError" sorts before
        // "pageError", which sorts before "privacyError".
        calls.sort();
        QVERIFY(calls.at(0).startsWith(QLatin1StringView("imagesError:")));
        // Even with type "pages", a page post with a picture fails with the picture variant's
        // message.
        QCOMPARE(calls.at(1), QStringLiteral("pageError:Post Status With Image - Page Error"));
        QVERIFY(calls.at(2).startsWith(QLatin1StringView("privacyError:")));
        // No request of any kind reached the site for the three failed posts.
        QVERIFY(m_site->requests().isEmpty());
    }

    // A composer closed during an upload hears nothing more, and nothing crashes.
    void delegateGoneDuringUpload()
    {
        fixture::Response paced = fixture::Response::output(QJsonObject{{"feed_id", 1}});
        // Half the rate used in progress(), so the upload of the large picture is still running
        // when the first report arrives.
        paced.readBytesPerSecond = 4 * 1024 * 1024;
        m_site->scriptNext(QStringLiteral("accountapi.addPhoto"), paced);
        auto gone = std::make_unique<StatusRecorder>();
        useDelegate(gone.get());
        m_manager.postStatusWithPrivacyID(0, noise(1800), QStringLiteral("bye"));
        // The recorder is destroyed after its first progress report, while the upload is still in
        // flight.
        QTRY_VERIFY(!gone->progress.isEmpty());
        gone.reset();
        // The site answers the upload as soon as it has read it; a request started after that
        // is answered later, so by then the upload's answer has been handled.
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(QStringLiteral("accountapi.addPhoto")).size(), 1,
                                  testsupport::EventTimeoutMs);

        // A new recorder is installed before the next call, so only the album list answer should
        // reach it.
        StatusRecorder next;
        useDelegate(&next);
        m_manager.getUserAlbums();
        QTRY_COMPARE(next.calls().size(), 1);
        QVERIFY(next.calls().first().startsWith(QLatin1StringView("albums:")));
        // No late progress or result from the earlier upload may reach the new recorder.
        QVERIFY(next.progress.isEmpty());
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestStatusManager)
#include "tst_statusmanager.moc"
