/*
 * Builds the site requests for wall posts and album calls and sends each one so that its result
 * reaches the delegate that was set when it was sent. Helpers in the anonymous namespace assemble
 * the pieces: upload() makes multipart requests, statusUpdate() makes plain form posts, and one()
 * and multiple() describe how pictures are attached. Requests without pictures go through post()
 * or a direct Api::send and are sent at once. Requests with pictures go through
 * postWithPictures(): Api::preparePictures first encodes them and reports each finished one to
 * preparedPictures. It then sends the ready request, with upload progress going to
 * updateProcessWithPercentage. Album listing and album creation answer the album delegate instead
 * of the status delegate.
 */
#include "feed/statusmanager.h"

#include "core/apioperation.h"
#include "core/pictureupload.h"
#include "feed/logging.h"

#include <QJsonDocument>
#include <QJsonObject>

using ApiRequest::Form;

namespace {

// File name given to each picture of the own-wall, friend-wall, several-picture and album uploads;
// page and event pictures use PageImageFileName instead.
const QString ImageFileName = QStringLiteral("myImage.jpeg");
const QString PageImageFileName = QStringLiteral("mypicture.jpg");
// JPEG quality for a post that carries a single picture; posts with several pictures on the own or
// a friend's wall use HalfQuality.
constexpr int FullQuality = 100;
constexpr int HalfQuality = 50;

// A post whose answer counts as success whatever its body.
Api::Operation<Api::Done> upload(const QString &method, const ApiParams &fields)
{
    // An answer with no output still counts as success, and Api::nothing means no value is parsed
    // out of it.
    Api::Operation<Api::Done> operation(method, fields, Api::WithoutOutput::Success, Api::nothing);
    operation.sentAs(Form::Multipart).acceptingAnyBody();
    return operation;
}

// Several pictures under "image[]", or one under "image".
Api::Pictures multiple(Api::PictureUpload upload, const QList<QImage> &images, const char *format, int quality)
{
    // Every picture goes under the same field name and file name, each encoded in the format and
    // quality passed in.
    return {upload, QStringLiteral("image[]"), ImageFileName, images, format, quality};
}
Api::Pictures one(Api::PictureUpload upload, const QString &fileName, const QImage &image)
{
    // A list of exactly one picture, always JPEG at FullQuality; the caller picks the file name,
    // so page posts can use a different one.
    return {upload, QStringLiteral("image"), fileName, {image}, "jpeg", FullQuality};
}

Api::Operation<Api::Done> statusUpdate(const ApiParams &fields)
{
    // A plain form post with no pictures; post() sends it and decides from the request whether
    // progress is reported.
    Api::Operation<Api::Done> operation(QStringLiteral("accountapi.updateStatus"), fields, Api::WithoutOutput::Success,
                                        Api::nothing);
    operation.sentAs(Form::Post);
    return operation;
}

ApiParams friendFields(qint32 ownerId, const QString &status, qint32 privacy, qint32 parentId)
{
    // All four values are sent as decimal strings; the text-only and the picture friend posts
    // share this set, so both name the writer, the friend and the privacy in the same way.
    return {{QStringLiteral("owner_user_id"), QString::number(ownerId)},
            {QStringLiteral("status_info"), status},
            {QStringLiteral("privacy"), QString::number(privacy)},
            {QStringLiteral("parent_user_id"), QString::number(parentId)}};
}

// The member's text with pictures that the site takes without one: sent only when there is one.
ApiParams typedText(const QString &statusInfo)
{
    // An empty text leaves the key out entirely rather than sending an empty value: typedText("")
    // gives {} and typedText("hi") gives {status_info: "hi"}.
    if (statusInfo.isEmpty())
        return {};
    return {{QStringLiteral("status_info"), statusInfo}};
}

// Progress reports for uploads go to this delegate method; every picture post passes it, as does
// post() for a request that accepts any body.
const Api::Reported<StatusManagerDelegate> UploadReports = &StatusManagerDelegate::updateProcessWithPercentage;

} // namespace

StatusManager &StatusManager::defaultManager()
{
    // A function-local static, built on first use; every caller of defaultManager shares this one
    // instance and its delegates.
    static StatusManager manager;
    return manager;
}

StatusManager::StatusManager(QObject *parent)
    : QObject(parent)
{
}

void StatusManager::post(const Api::Operation<Api::Done> &operation, void (StatusManagerDelegate::*succeeded)(),
                         Api::Failed<StatusManagerDelegate> failed)
{
    // The member-function pointer is wrapped into a Delivered callback, and the target is captured
    // now, so the answer goes to the delegate set at this moment; an empty Reported means no
    // progress reports for this request.
    Api::send<StatusManagerDelegate, Api::Done>(
        operation, this, Api::target(m_statusManagerDelegate),
        [succeeded](StatusManagerDelegate &target, const Api::Done &) { (target.*succeeded)(); }, std::move(failed),
        operation.request().anyBody ? UploadReports : Api::Reported<StatusManagerDelegate>());
}

void StatusManager::postWithPictures(Api::Operation<Api::Done> operation, const Api::Pictures &pictures,
                                     Api::Delivered<StatusManagerDelegate, Api::Done> succeeded,
                                     Api::Failed<StatusManagerDelegate> failed)
{
    // The delegate of the moment the member pressed Done hears the whole of it, preparation
    // included. The manager outlives any screen: a member who leaves meanwhile still posts.
    const Api::Target<StatusManagerDelegate> target = Api::target(m_statusManagerDelegate);
    Api::preparePictures<Api::Done>(
        std::move(operation), pictures, this,
        [target](int done, int total) {
            // The delegate may have been destroyed while pictures were encoding; its reports are
            // then dropped rather than delivered.
            if (StatusManagerDelegate *receiver = target->get())
                receiver->preparedPictures(done, total);
        },
        [this, target, succeeded = std::move(succeeded),
         failed = std::move(failed)](const Api::Operation<Api::Done> &ready) {
            // The send runs only after all pictures are encoded, with the same target captured
            // before encoding, and always reports upload progress.
            Api::send<StatusManagerDelegate, Api::Done>(ready, this, target, succeeded, failed, UploadReports);
        });
}

void StatusManager::postWithPictures(Api::Operation<Api::Done> operation, const Api::Pictures &pictures,
                                     void (StatusManagerDelegate::*succeeded)(),
                                     Api::Failed<StatusManagerDelegate> failed)
{
    // Adapter for callers that only need a no-argument delegate method on success: it wraps the
    // pointer and forwards to the general overload.
    postWithPictures(
        std::move(operation), pictures,
        [succeeded](StatusManagerDelegate &target, const Api::Done &) { (target.*succeeded)(); }, std::move(failed));
}

void StatusManager::postStatusWithPrivacyID(qint32 privacy, const QString &statusInfo)
{
    // Own-wall text: only the text and the privacy row number are sent, without pictures or
    // progress reports.
    post(statusUpdate(
             {{QStringLiteral("status_info"), statusInfo}, {QStringLiteral("privacy"), QString::number(privacy)}}),
         &StatusManagerDelegate::postStatusWithPrivacyIDSuccessully,
         Api::description(&StatusManagerDelegate::postStatusWithPrivacyIDError));
}

void StatusManager::postStatusWithPrivacyID(qint32 privacy, const QImage &image, const QString &statusInfo)
{
    // A single picture for the own wall goes to addPhoto with the same text and privacy fields as
    // a text-only post.
    auto operation =
        upload(QStringLiteral("accountapi.addPhoto"),
               {{QStringLiteral("status_info"), statusInfo}, {QStringLiteral("privacy"), QString::number(privacy)}});
    postWithPictures(operation, one(Api::PictureUpload::WallPhoto, ImageFileName, image),
                     &StatusManagerDelegate::postStatusWithPrivacyIDSuccessully,
                     Api::fullDescription(&StatusManagerDelegate::postStatusWithPrivacyIDError));
}

void StatusManager::postStatusWithImages(const QList<QImage> &images, const QString &statusInfo)
{
    // Several pictures for the own wall: no privacy field is sent, and the text only when one was
    // typed.
    auto operation = upload(QStringLiteral("accountapi.addMultiPhoto"), typedText(statusInfo));
    postWithPictures(operation, multiple(Api::PictureUpload::WallPhotos, images, "jpeg", HalfQuality),
                     &StatusManagerDelegate::postStatusWithImagesSuccessfully,
                     Api::description(&StatusManagerDelegate::postStatusWithImagesError));
}

void StatusManager::postStatusWithAlbumID(qint32 albumId, const QList<QImage> &images, const QString &statusInfo)
{
    // PNG data under the JPEG file name: the site takes the type from the bytes.
    ApiParams fields = typedText(statusInfo);
    // The album id is added after the optional text: albumId 12 with no text gives {album_id:
    // "12"} alone.
    fields.insert(QStringLiteral("album_id"), QString::number(albumId));
    auto operation = upload(QStringLiteral("accountapi.addMultiPhoto"), fields);
    postWithPictures(operation, multiple(Api::PictureUpload::AlbumPhotos, images, "png", -1),
                     &StatusManagerDelegate::postStatusWithAlbumIDSuccessfully,
                     Api::description(&StatusManagerDelegate::postStatusWithAlbumIDError));
}

void StatusManager::postStatusForFriendWithOwnerId(qint32 ownerId, const QString &status, qint32 privacy,
                                                   qint32 parentId)
{
    post(statusUpdate(friendFields(ownerId, status, privacy, parentId)),
         &StatusManagerDelegate::postStatusWithPrivacyIDSuccessully,
         Api::description(&StatusManagerDelegate::postStatusWithPrivacyIDError));
}

void StatusManager::postStatusForFriendWithOwnerId(qint32 ownerId, const QString &status, qint32 privacy,
                                                   qint32 parentId, const QImage &image)
{
    // A single picture takes the shared friend path with several set to false, so it is sent to
    // addPhoto as one JPEG.
    postStatusForFriendWithOwnerId(ownerId, status, privacy, parentId, QList<QImage>{image}, false);
}

void StatusManager::postStatusForFriendWithOwnerId(qint32 ownerId, const QString &status, qint32 privacy,
                                                   qint32 parentId, const QList<QImage> &images)
{
    postStatusForFriendWithOwnerId(ownerId, status, privacy, parentId, images, true);
}

void StatusManager::postStatusForFriendWithOwnerId(qint32 ownerId, const QString &status, qint32 privacy,
                                                   qint32 parentId, const QList<QImage> &images, bool several)
{
    // Text-only and picture friend posts both start from the same four fields.
    const ApiParams fields = friendFields(ownerId, status, privacy, parentId);
    auto operation =
        upload(several ? QStringLiteral("accountapi.addMultiPhoto") : QStringLiteral("accountapi.addPhoto"), fields);
    // With several false only the first picture is sent; images.value(0) yields a null QImage for
    // an empty list.
    postWithPictures(
        operation,
        several ? multiple(Api::PictureUpload::FriendWallPhotos, images, "jpeg", HalfQuality)
                : one(Api::PictureUpload::FriendWallPhotos, ImageFileName, images.value(0)),
        [](StatusManagerDelegate &target, const Api::Done &) {
            qCDebug(lcFeed) << "Friend wall photo taken";
            target.postStatusWithImagesSuccessfully();
        },
        Api::description(&StatusManagerDelegate::postStatusWithImagesError));
}

void StatusManager::postStatusForPageWithPageId(qint32 pageId, const QString &status, const QString &statusInfo,
                                                qint32 ownerId, const QString &type)
{
    // A null image pointer selects the text-only branch of postToPage.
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
    const QJsonObject val{{QStringLiteral("callback_item_id"), QString::number(pageId)},
                          {QStringLiteral("callback_module"), type},
                          {QStringLiteral("parent_user_id"), QString::number(pageId)},
                          {QStringLiteral("user_status"), status},
                          {QStringLiteral("status_info"), statusInfo},
                          {QStringLiteral("owner_user_id"), QString::number(ownerId)}};
    // The whole JSON object travels as one indented text field; "pages" adds is_callback=1,
    // "event" adds is_event=1, and any other type adds neither flag.
    ApiParams fields{{QStringLiteral("val"), QString::fromUtf8(QJsonDocument(val).toJson(QJsonDocument::Indented))}};
    if (type == QLatin1StringView("pages"))
        fields.insert(QStringLiteral("is_callback"), QStringLiteral("1"));
    else if (type == QLatin1StringView("event"))
        fields.insert(QStringLiteral("is_event"), QStringLiteral("1"));

    // The delegate hears these fixed texts, chosen by whether a picture goes with the post; the
    // site's own error description only reaches the log in the failure callback.
    const QString success =
        image ? QStringLiteral("Post Status With Image - Page Success") : QStringLiteral("Post Status - Page Success");
    const QString failure =
        image ? QStringLiteral("Post Status With Image - Page Error") : QStringLiteral("Post Status - Page Error");
    // A picture post goes to addPhoto and a text post to updateStatus, both with the same fields.
    Api::Operation<Api::Done> operation(image ? QStringLiteral("accountapi.addPhoto")
                                              : QStringLiteral("accountapi.updateStatus"),
                                        fields, Api::WithoutOutput::Success, Api::nothing);
    // The ids ride inside "val", where the transport does not look: a page, event or owner the site
    // never named keeps the post from leaving.
    operation.sentAs(Form::Multipart).about(pageId).about(ownerId);
    const Api::Delivered<StatusManagerDelegate, Api::Done> succeeded = [success](StatusManagerDelegate &target,
                                                                                 const Api::Done &) {
        target.postStatusForPageSuccessfullyWith(success);
    };
    const Api::Failed<StatusManagerDelegate> failed = [failure](StatusManagerDelegate &target,
                                                                const Api::Error &error) {
        qCWarning(lcFeed).noquote() << "Page post failed:" << error.description;
        target.postStatusForPageErrorWith(failure);
    };
    // With a picture the post is encoded first and reports upload progress; without one it is sent
    // at once and reports none.
    if (image)
        postWithPictures(operation, one(Api::PictureUpload::PageWallPhoto, PageImageFileName, *image), succeeded,
                         failed);
    else
        Api::send<StatusManagerDelegate, Api::Done>(operation, this, Api::target(m_statusManagerDelegate), succeeded,
                                                    failed);
}

// Static, so the album list request can be built without going through the shared manager.
Api::Operation<AlbumList> StatusManager::userAlbumsOperation()
{
    // An answer without a list is a failure, not "no albums found".
    return Api::Operation<AlbumList>(QStringLiteral("accountapi.getPhotoAlbum"), {}, Api::WithoutOutput::Success,
                                     [](const Api::Answer &answer) { return FeedParser::parseAlbums(answer.output); })
        .needingList();
}

void StatusManager::getUserAlbums()
{
    // The album list goes to the album delegate captured now, not to the status delegate.
    Api::send<AlbumManagerDelegate, AlbumList>(userAlbumsOperation(), this, Api::target(m_albumManagerDelegate),
                                               &AlbumManagerDelegate::getUserAlbumsSuccessfullyWithAlbums,
                                               Api::description(&AlbumManagerDelegate::getUserAlbumsError));
}

void StatusManager::addUserAlbumWithTitle(const QString &title, const QString &description, const QString &privacy,
                                          const QString &privacyComment)
{
    // Unlike the wall posts, privacy is passed through as the string given rather than a number.
    Api::Operation<Api::Done> operation(QStringLiteral("accountapi.addAlbum"),
                                        {{QStringLiteral("title"), title},
                                         {QStringLiteral("description"), description},
                                         {QStringLiteral("privacy"), privacy},
                                         {QStringLiteral("privacy_comment"), privacyComment}},
                                        Api::WithoutOutput::Success, Api::nothing);
    Api::send<AlbumManagerDelegate, Api::Done>(
        operation.sentAs(Form::Post), this, Api::target(m_albumManagerDelegate),
        [](AlbumManagerDelegate &target, const Api::Done &) { target.addUserAlbumSuccessFully(); },
        Api::description(&AlbumManagerDelegate::addUserAlbumError));
}
