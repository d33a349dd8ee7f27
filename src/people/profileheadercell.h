#pragma once

#include "core/entities.h"
#include "people/profileheader.h"
#include "platform/ui/tableview.h"
#include "shell/textlabel.h"

#include <QImage>

#include <functional>

#include <memory>

class Button;
class QLabel;

// The header row of a profile: cover picture, round avatar, name, and below them the own
// profile's location and birthday or another member's friend and message buttons and birthday,
// then the two buttons that post on the wall. A page's header has no cover, and its like and
// members buttons under the title. The parts are placed by ProfileHeader::geometry for
// the member as shown, so a cover that comes or goes moves them with the row's height.
class ProfileHeaderCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("CoverCellID");

    explicit ProfileHeaderCell(ProfileHeader::Kind kind, QWidget *parent = nullptr);

    // The table's header cell, reused or new (`connectNew` wires a new one to its screen), sized
    // to the table and showing `member`.
    static ProfileHeaderCell *take(TableView *table, ProfileHeader::Kind kind, const std::shared_ptr<User> &member,
                                   const QImage &avatar, const std::function<void(ProfileHeaderCell *)> &connectNew);

    // The header of a page: its picture (or `picture`, when not null), title, like and members
    // buttons.
    void showPage(const std::shared_ptr<Page> &page, const QImage &picture = {});

    // Shows `member`; `avatar`, when not null, is shown in place of the member's picture (a
    // picture the member just picked).
    void show(const std::shared_ptr<User> &member, const QImage &avatar = {});

    ProfileHeader::Kind kind() const { return m_kind; }
    Button *timelineButton() const { return m_cover; }
    Button *profileButton() const { return m_avatar; }
    TextLabel *userNameLabel() const { return m_name; }
    QLabel *locationLabel() const { return m_location; }
    QLabel *birthdayLabel() const { return m_birthday; }
    Button *friendRequestButton() const { return m_friendButton; }
    Button *messageButton() const { return m_messageButton; }
    Button *likeButton() const { return m_likeButton; }
    Button *memberButton() const { return m_memberButton; }
    Button *statusButton() const { return m_statusButton; }
    Button *sharePhotoButton() const { return m_photoButton; }

signals:
    void avatarTapped();
    void friendButtonTapped();
    void messageButtonTapped();
    void likeButtonTapped();
    void memberButtonTapped();
    void statusButtonTapped();
    void photoButtonTapped();

protected:
    void layoutSubviews() override;

private:
    // `photo`: the photo posting button, else the status one.
    Button *postButton(const QString &picture, const QString &phraseKey, bool photo);
    void loadPicture(Button *button, const QString &link, const QString &placeholder);
    void showAvatar(const QString &link, const QImage &picked);

    ProfileHeader::Kind m_kind;
    bool m_hasCover = true;
    Button *m_cover = nullptr;
    Button *m_avatar = nullptr;
    TextLabel *m_name = nullptr;
    QLabel *m_location = nullptr;
    QLabel *m_birthday = nullptr;
    Button *m_friendButton = nullptr;
    Button *m_messageButton = nullptr;
    Button *m_likeButton = nullptr;
    Button *m_memberButton = nullptr;
    Button *m_statusButton = nullptr;
    Button *m_photoButton = nullptr;
    QString m_coverLink;
    QString m_avatarLink;
};
