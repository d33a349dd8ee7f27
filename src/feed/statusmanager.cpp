#include "feed/statusmanager.h"

#include "core/apirequest.h"
#include "feed/delegaterequest.h"
#include "feed/logging.h"
#include "platform/httpclient.h"
#include "platform/imageencoding.h"

#include <QJsonObject>
#include <QTimer>

#include <algorithm>

using ApiRequest::Form;

namespace {

QString decimal(qint32 value)
{
    return QString::number(value);
}

const QString ImageFileName = QStringLiteral("myImage.jpeg");
const QString PageImageFileName = QStringLiteral("mypicture.jpg");
const QString ImageContentType = QStringLiteral("jpg/png");
constexpr int FullQuality = 100;
constexpr int HalfQuality = 50;

// Empty when the image cannot be encoded (a null image, for one).
QByteArray encode(const QImage &image, const char *format, int quality)
{
    QString error;
    const QByteArray bytes = ImageEncoding::encode(image, format, quality, &error);
    if (bytes.isEmpty() && !image.isNull())
        qCWarning(lcFeed).noquote() << "A picture could not be encoded:" << error;
    return bytes;
}

HttpFilePart imagePart(const QString &name, const QString &fileName, const QImage &image, const char *format,
                       int quality)
{
    return HttpFilePart{name, fileName, ImageContentType, encode(image, format, quality)};
}

QList<HttpFilePart> multiImageParts(const QList<QImage> &images, const char *format, int quality)
{
    QList<HttpFilePart> parts;
    parts.reserve(images.size());
    for (const QImage &image : images)
        parts.append(imagePart(QStringLiteral("image[]"), ImageFileName, image, format, quality));
    return parts;
}

bool allEncoded(const QList<HttpFilePart> &files)
{
    return std::all_of(files.cbegin(), files.cend(), [](const HttpFilePart &part) { return !part.data.isEmpty(); });
}

const QString EncodingFailure = QStringLiteral("A picture could not be prepared for sending.");

// Turns the HTTP client's progress reports into fractions that only rise, stay within [0, 1] and
// reach 1.0 before the result is delivered. Reports with an unknown total are skipped.
class UploadProgress
{
public:
    explicit UploadProgress(WeakDelegate<StatusManagerDelegate> delegate)
        : m_delegate(std::move(delegate))
    {
    }

    void report(qint64 sent, qint64 total)
    {
        if (total <= 0)
            return;
        const float fraction = std::clamp(static_cast<float>(sent) / static_cast<float>(total), 0.0f, 1.0f);
        qCDebug(lcFeed, "Upload %f: Sent %lld of %lld bytes", static_cast<double>(fraction), sent, total);
        deliver(fraction);
    }

    // The whole body has been sent once the answer arrives.
    void finish() { deliver(1.0f); }

private:
    void deliver(float fraction)
    {
        if (fraction <= m_last)
            return;
        m_last = fraction;
        if (auto *target = m_delegate.get())
            target->updateProcessWithPercentage(static_cast<double>(fraction));
    }

    WeakDelegate<StatusManagerDelegate> m_delegate;
    float m_last = -1.0f;
};

} // namespace

StatusManager &StatusManager::defaultManager()
{
    static StatusManager manager;
    return manager;
}

StatusManager::StatusManager(QObject *parent)
    : QObject(parent)
{
}

void StatusManager::upload(const QString &method, const ApiParams &fields, const QList<HttpFilePart> &files,
                           Succeeded succeeded, Failed failed)
{
    const WeakDelegate<StatusManagerDelegate> delegate = m_statusManagerDelegate;
    if (!allEncoded(files)) {
        // Reported from the event loop, as every other result is.
        QTimer::singleShot(0, this, [delegate, failed = std::move(failed)] {
            if (auto *target = delegate.get()) {
                HttpError error;
                error.description = EncodingFailure;
                error.fullDescription = EncodingFailure;
                failed(*target, error);
            }
        });
        return;
    }

    auto progress = std::make_shared<UploadProgress>(delegate);
    HttpClient::Callbacks callbacks;
    callbacks.success = [delegate, progress, succeeded = std::move(succeeded)](const HttpResponse &response) {
        progress->finish();
        if (auto *target = delegate.get())
            succeeded(*target, response);
    };
    callbacks.failure = [delegate, failed = std::move(failed)](const HttpError &error) {
        if (auto *target = delegate.get())
            failed(*target, error);
    };
    callbacks.uploadProgress = [progress](qint64 sent, qint64 total) { progress->report(sent, total); };

    const ApiParams params = ApiRequest::params(method, fields);
    HttpClient::Fields formFields;
    formFields.reserve(params.size());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        formFields.append({it.key(), it.value()});
    HttpClient::shared().postMultipart(ApiRequest::apiUrl(), formFields, files, this, std::move(callbacks),
                                       HttpClient::Expect::AnyBody);
}

void StatusManager::postStatusWithPrivacyID(qint32 privacy, const QString &statusInfo)
{
    DelegateRequest::send<StatusManagerDelegate>(
        Form::Post,
        ApiRequest::params(
            QStringLiteral("accountapi.updateStatus"),
            {{QStringLiteral("status_info"), statusInfo}, {QStringLiteral("privacy"), decimal(privacy)}}),
        this, m_statusManagerDelegate,
        [](StatusManagerDelegate &target, const QJsonDocument &) { target.postStatusWithPrivacyIDSuccessully(); },
        &StatusManagerDelegate::postStatusWithPrivacyIDError);
}

void StatusManager::postStatusWithPrivacyID(qint32 privacy, const QImage &image, const QString &statusInfo)
{
    upload(
        QStringLiteral("accountapi.addPhoto"),
        {{QStringLiteral("status_info"), statusInfo}, {QStringLiteral("privacy"), decimal(privacy)}},
        {imagePart(QStringLiteral("image"), ImageFileName, image, "jpeg", FullQuality)},
        [](StatusManagerDelegate &target, const HttpResponse &) { target.postStatusWithPrivacyIDSuccessully(); },
        [](StatusManagerDelegate &target, const HttpError &error) {
            target.postStatusWithPrivacyIDError(error.fullDescription);
        });
}

void StatusManager::postStatusWithImages(const QList<QImage> &images)
{
    upload(
        QStringLiteral("accountapi.addMultiPhoto"), {}, multiImageParts(images, "jpeg", HalfQuality),
        [](StatusManagerDelegate &target, const HttpResponse &) { target.postStatusWithImagesSuccessfully(); },
        [](StatusManagerDelegate &target, const HttpError &error) {
            target.postStatusWithImagesError(error.description);
        });
}

void StatusManager::postStatusWithAlbumID(qint32 albumId, const QList<QImage> &images)
{
    // PNG data under the JPEG file name: the site takes the type from the bytes.
    upload(
        QStringLiteral("accountapi.addMultiPhoto"), {{QStringLiteral("album_id"), decimal(albumId)}},
        multiImageParts(images, "png", -1),
        [](StatusManagerDelegate &target, const HttpResponse &) { target.postStatusWithAlbumIDSuccessfully(); },
        [](StatusManagerDelegate &target, const HttpError &error) {
            target.postStatusWithAlbumIDError(error.description);
        });
}

namespace {

ApiParams friendFields(qint32 ownerId, const QString &status, qint32 privacy, qint32 parentId)
{
    return {{QStringLiteral("owner_user_id"), decimal(ownerId)},
            {QStringLiteral("status_info"), status},
            {QStringLiteral("privacy"), decimal(privacy)},
            {QStringLiteral("parent_user_id"), decimal(parentId)}};
}

void friendPhotoPosted(StatusManagerDelegate &target, const HttpResponse &response)
{
    qCDebug(lcFeed).noquote() << "Friend wall photo answer:" << QString::fromUtf8(response.body.left(512));
    target.postStatusWithImagesSuccessfully();
}

void friendPhotoFailed(StatusManagerDelegate &target, const HttpError &error)
{
    target.postStatusWithImagesError(error.description);
}

} // namespace

void StatusManager::postStatusForFriendWithOwnerId(qint32 ownerId, const QString &status, qint32 privacy,
                                                   qint32 parentId)
{
    DelegateRequest::send<StatusManagerDelegate>(
        Form::Post,
        ApiRequest::params(QStringLiteral("accountapi.updateStatus"), friendFields(ownerId, status, privacy, parentId)),
        this, m_statusManagerDelegate,
        [](StatusManagerDelegate &target, const QJsonDocument &) { target.postStatusWithPrivacyIDSuccessully(); },
        &StatusManagerDelegate::postStatusWithPrivacyIDError);
}

void StatusManager::postStatusForFriendWithOwnerId(qint32 ownerId, const QString &status, qint32 privacy,
                                                   qint32 parentId, const QImage &image)
{
    upload(QStringLiteral("accountapi.addPhoto"), friendFields(ownerId, status, privacy, parentId),
           {imagePart(QStringLiteral("image"), ImageFileName, image, "jpeg", FullQuality)}, &friendPhotoPosted,
           &friendPhotoFailed);
}

void StatusManager::postStatusForFriendWithOwnerId(qint32 ownerId, const QString &status, qint32 privacy,
                                                   qint32 parentId, const QList<QImage> &images)
{
    upload(QStringLiteral("accountapi.addMultiPhoto"), friendFields(ownerId, status, privacy, parentId),
           multiImageParts(images, "jpeg", HalfQuality), &friendPhotoPosted, &friendPhotoFailed);
}

void StatusManager::postStatusForPageWithPageId(qint32 pageId, const QString &status, const QString &statusInfo,
                                                qint32 ownerId, const QString &type)
{
    postToPage(pageId, status, statusInfo, ownerId, type, nullptr);
}

void StatusManager::postStatusForPageWithPageId(qint32 pageId, const QString &status, const QString &statusInfo,
                                                qint32 ownerId, const QImage &image, const QString &type)
{
    postToPage(pageId, status, statusInfo, ownerId, type, &image);
}

void StatusManager::postToPage(qint32 pageId, const QString &status, const QString &statusInfo, qint32 ownerId,
                               const QString &type, const QImage *image)
{
    // Every value a string, the id twice: the site routes the post by "callback_item_id" and
    // shows it on the wall of "parent_user_id".
    const QJsonObject val{
        {QStringLiteral("callback_item_id"), decimal(pageId)}, {QStringLiteral("callback_module"), type},
        {QStringLiteral("parent_user_id"), decimal(pageId)},   {QStringLiteral("user_status"), status},
        {QStringLiteral("status_info"), statusInfo},           {QStringLiteral("owner_user_id"), decimal(ownerId)}};
    ApiParams fields{{QStringLiteral("val"), QString::fromUtf8(QJsonDocument(val).toJson(QJsonDocument::Indented))}};
    if (type == QLatin1StringView("pages"))
        fields.insert(QStringLiteral("is_callback"), QStringLiteral("1"));
    else if (type == QLatin1StringView("event"))
        fields.insert(QStringLiteral("is_event"), QStringLiteral("1"));

    const QString success =
        image ? QStringLiteral("Post Status With Image - Page Success") : QStringLiteral("Post Status - Page Success");
    const QString failure =
        image ? QStringLiteral("Post Status With Image - Page Error") : QStringLiteral("Post Status - Page Error");
    QList<HttpFilePart> files;
    std::shared_ptr<UploadProgress> progress;
    if (image) {
        files.append(imagePart(QStringLiteral("image"), PageImageFileName, *image, "jpeg", FullQuality));
        progress = std::make_shared<UploadProgress>(m_statusManagerDelegate);
    }
    if (!allEncoded(files)) {
        const WeakDelegate<StatusManagerDelegate> delegate = m_statusManagerDelegate;
        QTimer::singleShot(0, this, [delegate, failure] {
            qCWarning(lcFeed).noquote() << "Page post not sent:" << EncodingFailure;
            if (auto *target = delegate.get())
                target->postStatusForPageErrorWith(failure);
        });
        return;
    }

    ApiRequest::Progress onProgress;
    if (progress)
        onProgress = [progress](qint64 sent, qint64 total) { progress->report(sent, total); };
    DelegateRequest::send<StatusManagerDelegate>(
        Form::Multipart,
        ApiRequest::params(image ? QStringLiteral("accountapi.addPhoto") : QStringLiteral("accountapi.updateStatus"),
                           fields),
        this, m_statusManagerDelegate,
        [progress, success](StatusManagerDelegate &target, const QJsonDocument &) {
            if (progress)
                progress->finish();
            target.postStatusForPageSuccessfullyWith(success);
        },
        [failure](StatusManagerDelegate &target, const QString &error) {
            qCWarning(lcFeed).noquote() << "Page post failed:" << error;
            target.postStatusForPageErrorWith(failure);
        },
        files, onProgress);
}

void StatusManager::getUserAlbums()
{
    DelegateRequest::send<AlbumManagerDelegate>(
        Form::Get, ApiRequest::params(QStringLiteral("accountapi.getPhotoAlbum")), this, m_albumManagerDelegate,
        [](AlbumManagerDelegate &target, const QJsonDocument &answer) {
            target.getUserAlbumsSuccessfullyWithAlbums(FeedParser::parseAlbums(DelegateRequest::output(answer)));
        },
        &AlbumManagerDelegate::getUserAlbumsError);
}

void StatusManager::addUserAlbumWithTitle(const QString &title, const QString &description, const QString &privacy,
                                          const QString &privacyComment)
{
    DelegateRequest::send<AlbumManagerDelegate>(
        Form::Post,
        ApiRequest::params(QStringLiteral("accountapi.addAlbum"),
                           {{QStringLiteral("title"), title},
                            {QStringLiteral("description"), description},
                            {QStringLiteral("privacy"), privacy},
                            {QStringLiteral("privacy_comment"), privacyComment}}),
        this, m_albumManagerDelegate,
        [](AlbumManagerDelegate &target, const QJsonDocument &) { target.addUserAlbumSuccessFully(); },
        &AlbumManagerDelegate::addUserAlbumError);
}
