#pragma once

#include "feed/statusmanager.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"
#include "shell/choicelist.h"
#include "shell/prompttextview.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class Button;
class ImageView;
class ProgressView;
class QLabel;
class QScrollArea;
class QTimer;
class Album;
class Page;
class User;

// The status composer: a text, up to four pictures or an album, who may see it (or, on a page the
// member owns, whether to post as the page), sent to the member's own wall, a friend's wall, a
// page's wall or an event's wall. A successful post closes the composer and posts "StatusUploaded".
class StatusViewController : public ViewController, public StatusManagerDelegate
{
    Q_OBJECT
public:
    // The wall kinds; any other parentViewString is the member's own wall.
    static inline const QString FriendProfile = QStringLiteral("FriendProfile");
    static inline const QString PageProfile = QStringLiteral("PageProfile");
    static inline const QString EventStatus = QStringLiteral("EventStatus");
    static inline const QString PostedText = QStringLiteral("Posted");
    // The empty text's prompt once an album is chosen: the album the pictures go to, by its name
    // (which may well end in "album" itself).
    static QString albumPrompt(const QString &albumName);
    // The prompt of an empty text that goes with `count` (two or more) pictures.
    static QString photosPrompt(int count);

    enum class WallKind { Own, Friend, Page, Event };

    explicit StatusViewController(QWidget *parent = nullptr);
    ~StatusViewController() override;

    void setParentViewString(const QString &kind) { m_parentViewString = kind; }
    QString parentViewString() const { return m_parentViewString; }
    // The friend on a friend's wall; the signed-in member otherwise.
    void setCurrentUser(const std::shared_ptr<User> &user) { m_currentUser = user; }
    void setCurrentPage(const std::shared_ptr<Page> &page) { m_currentPage = page; }
    void setCurrentPageId(qint32 pageId) { m_currentPageId = pageId; }
    // The event's owner, sent as the owner of event-wall posts.
    void setCurrentEventOwnerId(qint32 ownerId) { m_eventOwnerId = ownerId; }
    qint32 currentEventOwnerId() const { return m_eventOwnerId; }
    void setCurrentEventID(qint32 eventId) { m_currentEventID = eventId; }

    // Sets the wall from a route's values (RouteKeys: ParentViewString, CurrentUser, CurrentPage,
    // CurrentPageId, CurrentEventOwnerID, CurrentEventID).
    static void setWall(StatusViewController *screen, const QVariantMap &values);

    WallKind wallKind() const;
    // Whether the member may post as the page: the member's id equals the page's owner id (an
    // unset or zero owner id never qualifies).
    bool ownsPage() const;
    // The largest number of pictures the library picker allows on this wall.
    int maximumLibraryPictures() const;

    // Actions of the picture bar.
    void photoButtonPressed();
    void takingPhotoButtonPressed();
    void albumButtonPressed();
    void publicRangeButtonPressed();
    void doneButtonPressed();

    // The text as it will be posted: the prompt shown in an empty composer counts as no text.
    QString statusText() const;
    QList<QImage> chosenImages() const { return m_chosenImages; }
    qint32 selectedAlbumId() const { return m_selectedAlbumId; }
    int selectedRow() const;
    void selectPrivacyRow(int row);
    QStringList permissions() const;
    float progressPercentage() const { return m_progressPercentage; }

    // Views, for the screen's tests and pictures.
    PromptTextView *commentTextView() const { return m_commentTextView; }
    Button *doneButton() const { return m_doneButton; }
    Button *albumButton() const { return m_albumButton; }
    Button *publicRangeButton() const { return m_publicRangeButton; }
    Button *takingPhotoBtn() const { return m_takingPhotoBtn; }
    QWidget *takingPhotoBackground() const { return m_takingPhotoBackground; }
    QWidget *takingPictureView() const { return m_takingPictureView; }
    QWidget *buttonView() const { return m_buttonView; }
    QScrollArea *galleryScrollView() const { return m_galleryScrollView; }
    ChoiceList *publicRangeTableView() const { return m_publicRangeTableView; }
    ProgressView *progressBar() const { return m_progressBar; }
    // Shown while the pictures are made ready to send, before the upload's progress.
    QLabel *preparingLabel() const { return m_preparingLabel; }

    // StatusManagerDelegate
    void postStatusWithPrivacyIDSuccessully() override;
    void postStatusWithPrivacyIDError(const QString &error) override;
    void postStatusWithImagesSuccessfully() override;
    void postStatusWithImagesError(const QString &error) override;
    void postStatusWithAlbumIDSuccessfully() override;
    void postStatusWithAlbumIDError(const QString &error) override;
    void postStatusForPageSuccessfullyWith(const QString &message) override;
    void postStatusForPageErrorWith(const QString &message) override;
    void preparedPictures(int done, int total) override;
    void updateProcessWithPercentage(double fraction) override;

    // How long a multi-picture post shows the full bar before the composer closes.
    static constexpr int CloseDelayMs = 500;

    QString formSubject() const override;
    void formKept(bool kept) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool holdsDraft() const override;
    bool closeOpenList() override;

    // The sheet that offers the library or the camera.
    void showPhotoSourceSheet();
    // Leaves the screen; `announce` posts "StatusUploaded" for the walls to reload.
    void closeScreen(bool announce);
    // The site has the pictures: the full bar for a moment, then closeScreen(true).
    void closeAfterUpload();

private:
    void setUpForWallKind();
    void privacyChosen();
    void setPosting(bool posting);
    void updateDoneButton();
    void showImages(const QList<QImage> &images, bool centred);
    void imagesPicked(const QList<QImage> &images);
    void photoTaken(const QList<QImage> &images);
    void albumSelected(const std::shared_ptr<Album> &album);
    void updatePrompt();
    void postFailed(const QString &title, const QString &message);
    void showPreparing(int done, int total);
    qint32 memberId() const;
    QString prompt() const;

    QString m_parentViewString;
    std::shared_ptr<User> m_currentUser;
    std::shared_ptr<Page> m_currentPage;
    qint32 m_currentPageId = 0;
    qint32 m_eventOwnerId = 0;
    qint32 m_currentEventID = 0;

    QList<QImage> m_chosenImages;
    qint32 m_selectedAlbumId = 0;
    QString m_selectedAlbumName;
    float m_progressPercentage = 0;
    bool m_closing = false;
    bool m_posting = false;
    bool m_observingAlbums = false;

    ImageView *m_userImageView = nullptr;
    QWidget *m_commentContainerView = nullptr;
    PromptTextView *m_commentTextView = nullptr;
    QScrollArea *m_galleryScrollView = nullptr;
    QWidget *m_galleryContent = nullptr;
    QWidget *m_buttonView = nullptr;
    QWidget *m_takingPictureView = nullptr;
    QWidget *m_takingPhotoBackground = nullptr;
    Button *m_takingPhotoBtn = nullptr;
    Button *m_albumButton = nullptr;
    Button *m_publicRangeButton = nullptr;
    Button *m_backButton = nullptr;
    Button *m_doneButton = nullptr;
    ChoiceList *m_publicRangeTableView = nullptr;
    ProgressView *m_progressBar = nullptr;
    QLabel *m_preparingLabel = nullptr;
    QPointer<QTimer> m_closeTimer;
};
