/*
 * Builds and fills the header row of a profile or a page. The constructor makes only the widgets
 * its kind needs: a location label for the own profile, friend and message buttons for a member,
 * like and members buttons for a page. `show` or `showPage` then fills them and calls
 * `layoutSubviews`, which places every part by `ProfileHeader::geometry` for the kind, the width
 * and whether a cover is shown. Pictures go through `loadPicture`, which remembers the last link
 * for the cover and for the avatar so that showing the same link again does not reload it. `take`
 * reuses a cell when the table has one, and only a new cell is passed to `connectNew`, so each
 * cell's signals are connected once.
 */
#include "people/profileheadercell.h"

#include "core/global.h"
#include "core/phrases.h"
#include "feed/feedtopbar.h"
#include "people/peoplestyle.h"
#include "platform/html.h"
#include "platform/ui/button.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/pictures.h"
#include "shell/textlabel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QUrl>

namespace {

// The largest name font in which `name` fits `width` on one line, down to the smallest size
// (where a longer name is cut).
QFont nameFont(const QString &name, int width)
{
    // Tries each size above the smallest, largest first, and returns the first one in which the
    // bold name fits.
    for (int size = ProfileHeader::LargestNameSize; size > ProfileHeader::SmallestNameSize; --size) {
        const QFont font = FeedTopBar::systemFont(size, true);
        if (QFontMetricsF(font).horizontalAdvance(name) <= width)
            return font;
    }
    // No larger size fits, so the smallest is used even when the name still overflows.
    return FeedTopBar::systemFont(ProfileHeader::SmallestNameSize, true);
}

const QColor CoverBackground(0xd3, 0xd3, 0xd3);
const QColor ButtonBackground(0xe7, 0xe7, 0xe7);
const QColor SmallTextColour(0x93, 0x93, 0x93);
constexpr qreal AvatarRing = 4;

// The round avatar with its white ring.
class AvatarButton : public Button
{
public:
    using Button::Button;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class paints the picture first, so the ring drawn next lies on top of it.
        Button::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, AvatarRing));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so insetting the ellipse by half the pen width keeps the
        // whole 4-pixel ring inside the widget instead of clipping its outer half.
        painter.drawEllipse(QRectF(rect()).adjusted(AvatarRing / 2, AvatarRing / 2, -AvatarRing / 2, -AvatarRing / 2));
    }
};

// Page buttons pass 10; the friend and message buttons keep the default of 11.
Button *greyButton(QWidget *parent, int fontSize = 11)
{
    auto *button = new Button(parent);
    button->setBackgroundColor(ButtonBackground);
    button->setTitleColor(Qt::black);
    button->setFont(FeedTopBar::systemFont(fontSize));
    return button;
}

}

ProfileHeaderCell::ProfileHeaderCell(ProfileHeader::Kind kind, QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
    , m_kind(kind)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::white);
    QWidget *content = contentView();

    m_cover = new Button(content);
    m_cover->setBackgroundColor(CoverBackground);
    // Clicks on the cover fall through to the cell.
    m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_avatar = new AvatarButton(content);
    // The radius is half of the 98-pixel square the avatar picture is cropped to, so the button is
    // a circle at that size.
    m_avatar->setCornerRadius(49);
    m_avatar->setBackgroundColor(Qt::white);
    m_avatar->setBackgroundImage(PeopleStyle::NoImage);
    // Only the own profile and a page emit `avatarTapped`; a member's avatar lets clicks pass
    // through.
    if (kind != ProfileHeader::Kind::Member)
        connect(m_avatar, &Button::clicked, this, &ProfileHeaderCell::avatarTapped);
    else
        m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);

    // A name longer than its room ends in "…" rather than being cut off mid-letter.
    m_name = new TextLabel(content);
    // This is only the starting size. For other kinds, `layoutSubviews` replaces it with the font
    // that `nameFont` picks for the real width, while a page keeps it and wraps instead.
    m_name->setFont(FeedTopBar::systemFont(ProfileHeader::LargestNameSize, true));
    if (kind == ProfileHeader::Kind::Page) {
        m_name->setWrap(TextLabel::Wrap::Anywhere);
        m_name->setMaximumLines(ProfileHeader::NameLines);
        m_name->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    }
    m_birthday = PeopleStyle::plainLabel(content, 11, false, SmallTextColour);
    if (kind == ProfileHeader::Kind::Own) {
        m_location = PeopleStyle::plainLabel(content, 11, false, SmallTextColour);
    } else if (kind == ProfileHeader::Kind::Page) {
        // `showPage` never sets `m_hasCover`, so a page's geometry is always computed without a
        // cover.
        m_hasCover = false;
        m_cover->hide();
        // The page's two titles shrink to fit their buttons rather than being cut.
        m_likeButton = greyButton(content, 10);
        m_likeButton->setAdjustsFontSizeToFitWidth(true);
        connect(m_likeButton, &Button::clicked, this, &ProfileHeaderCell::likeButtonTapped);
        m_memberButton = greyButton(content, 10);
        m_memberButton->setAdjustsFontSizeToFitWidth(true);
        connect(m_memberButton, &Button::clicked, this, &ProfileHeaderCell::memberButtonTapped);
    } else {
        // "Pending Friend Confirmation" takes two lines of the narrow button.
        m_friendButton = greyButton(content);
        m_friendButton->setTitleWraps(true);
        connect(m_friendButton, &Button::clicked, this, &ProfileHeaderCell::friendButtonTapped);
        m_messageButton = greyButton(content);
        // The message title never changes, so it is set once; the friend title depends on the
        // member and is set in `show`.
        m_messageButton->setTitle(Phrases::decodedPhrase(QStringLiteral("friend.message")));
        connect(m_messageButton, &Button::clicked, this, &ProfileHeaderCell::messageButtonTapped);
    }
    // Every kind gets both post buttons.
    m_statusButton = postButton(QStringLiteral("status_button_hightlighted.png"), QStringLiteral("feed.status"), false);
    connect(m_statusButton, &Button::clicked, this, &ProfileHeaderCell::statusButtonTapped);
    m_photoButton = postButton(QStringLiteral("photo_button_hightlighted.png"), QStringLiteral("user.photo"), true);
    connect(m_photoButton, &Button::clicked, this, &ProfileHeaderCell::photoButtonTapped);
    // The avatar overlaps the cover's lower edge.
    m_avatar->raise();
}

ProfileHeaderCell *ProfileHeaderCell::take(TableView *table, ProfileHeader::Kind kind,
                                           const std::shared_ptr<User> &member, const QImage &avatar,
                                           const std::function<void(ProfileHeaderCell *)> &connectNew)
{
    // Any cell queued under this identifier is taken to be a `ProfileHeaderCell`. A reused cell
    // keeps the kind it was built with, so `kind` only matters for a new one.
    auto *cell = static_cast<ProfileHeaderCell *>(table->dequeueReusableCell(ReuseIdentifier));
    if (!cell) {
        cell = new ProfileHeaderCell(kind);
        connectNew(cell);
    }
    // Sizing comes before `show`, so the layout that `show` runs already uses the table's width
    // and this member's row height.
    cell->resize(table->viewport()->width(), ProfileHeader::rowHeight(member.get()));
    cell->show(member, avatar);
    return cell;
}

Button *ProfileHeaderCell::postButton(const QString &picture, const QString &phraseKey, bool photo)
{
    auto *button = new Button(contentView());
    // The same picture and title in both states keep the button's look unchanged while it is
    // pressed.
    button->setBackgroundImage(picture, Button::Normal);
    button->setBackgroundImage(picture, Button::Highlighted);
    const QString title = Phrases::decodedPhrase(phraseKey);
    button->setTitle(title, Button::Normal);
    button->setTitle(title, Button::Highlighted);
    button->setTitleColor(Qt::white, Button::Normal);
    button->setTitleColor(Qt::white, Button::Highlighted);
    const QFont font = FeedTopBar::systemFont(13);
    button->setFont(font);
    // The background's picture sits left of the middle; each header moves the title clear of it
    // in its own way: the own profile by the title's width less 14, a member's profile the
    // status by 20 and the photo by its title's width, a page both by 20.
    const int titleWidth = QFontMetrics(font).horizontalAdvance(title);
    // Worked example: on the own profile a title 60 pixels wide gives a left inset of 46; a page
    // always gets 20.
    int left = 20;
    if (m_kind == ProfileHeader::Kind::Own)
        left = titleWidth - 14;
    else if (m_kind == ProfileHeader::Kind::Member && photo)
        left = titleWidth;
    // The negative top inset lifts the title by 2 pixels.
    button->setTitleEdgeInsets(QMargins(left, -2, 0, 0));
    return button;
}

void ProfileHeaderCell::show(const std::shared_ptr<User> &member, const QImage &avatar)
{
    // With no member, a default `User` is shown, so every field is empty.
    const User empty;
    const User &user = member ? *member : empty;
    m_hasCover = ProfileHeader::hasCover(user);
    m_cover->setVisible(m_hasCover);
    // The cover gets no placeholder, so it is blank until its picture arrives.
    if (m_hasCover)
        loadPicture(m_cover, user.uCoverImageUrl.value_or(QString()), QString());
    showAvatar(user.uImage.value_or(QString()), avatar);
    m_name->setText(Html::plainText(user.uFullName.value_or(QString())));
    m_birthday->setText(ProfileHeader::ageLine(user));
    // `m_location` and `m_friendButton` exist only for the kinds that made them, so these null
    // checks stand in for kind checks.
    if (m_location)
        m_location->setText(ProfileHeader::locationLine(user));
    if (m_friendButton)
        m_friendButton->setTitle(ProfileHeader::friendButtonTitle(user));
    layoutSubviews();
}

void ProfileHeaderCell::showPage(const std::shared_ptr<Page> &page, const QImage &picture)
{
    const Page empty;
    const Page &shown = page ? *page : empty;
    // The cover is left alone here; it was hidden in the constructor.
    showAvatar(shown.pImageUrl.value_or(QString()), picture);
    // A title longer than two lines ends in an ellipsis; the whole title is the label's tip.
    const QString title = Html::plainText(shown.pTitle.value_or(QString()));
    m_name->setToolTip(Html::toolTip(title));
    m_name->setText(title);
    if (m_likeButton) {
        m_likeButton->setTitle(ProfileHeader::pageLikeTitle(shown));
        m_memberButton->setTitle(ProfileHeader::pageMembersTitle(shown));
    }
    layoutSubviews();
}

void ProfileHeaderCell::showAvatar(const QString &link, const QImage &picked)
{
    // A picked picture wins. The pending load is cancelled so that a late answer cannot overwrite
    // it, and the remembered link is cleared so that a later `show` with the member's link loads
    // it again instead of skipping it.
    if (!picked.isNull()) {
        ImageLoader::shared().cancel(m_avatar);
        m_avatarLink.clear();
        m_avatar->setBackgroundImage(picked);
    } else {
        loadPicture(m_avatar, link, PeopleStyle::NoImage);
    }
}

void ProfileHeaderCell::loadPicture(Button *button, const QString &link, const QString &placeholder)
{
    // The cover and the avatar each keep their own last link; any button other than the cover
    // counts as the avatar.
    QString &shown = button == m_cover ? m_coverLink : m_avatarLink;
    // The same non-empty link is already shown or loading, so it is skipped. An empty link always
    // goes on, which clears the picture.
    if (shown == link && !link.isEmpty())
        return;
    shown = link;
    if (!placeholder.isEmpty())
        button->setBackgroundImage(placeholder);
    else
        button->setBackgroundImage(QImage());
    const QUrl url(link);
    // An unloadable address stops here, leaving the placeholder or the blank picture.
    if (!ImageLoader::isLoadable(url))
        return;
    // The cover is cropped to the cell's width (at least 1, before the first resize) by 150
    // pixels, and the avatar to 98 by 98.
    const QSize size = button == m_cover ? QSize(qMax(1, width()), 150) : QSize(98, 98);
    // Guarded, so an answer that arrives after the button is gone does nothing.
    QPointer<Button> target(button);
    // The variant's key carries the crop size, so the same picture cropped for different widths is
    // kept apart, for example "header-375x150".
    ImageLoader::shared().load(
        url, button,
        [target](const QImage &image) {
            // A null image leaves the placeholder in place.
            if (target && !image.isNull())
                target->setBackgroundImage(image);
        },
        ImageLoader::Variant{
            QStringLiteral("header-%1x%2").arg(size.width()).arg(size.height()),
            [size](const QImage &decoded) { return Global::defaultGlobal().imageAfterCrop(decoded, QSizeF(size)); }});
}

void ProfileHeaderCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const ProfileHeader::Geometry g = ProfileHeader::geometry(m_kind, width(), m_hasCover);
    m_cover->setGeometry(g.cover);
    m_avatar->setGeometry(g.avatar);
    m_name->setGeometry(g.name);
    if (m_kind != ProfileHeader::Kind::Page)
        m_name->setFont(nameFont(m_name->text(), g.name.width()));
    // The age line's frame is shorter than its font: the label keeps the frame's middle and takes
    // the font's height, so the line is drawn whole (descenders too) rather than clipped.
    const int ageHeight = qMax(g.birthday.height(), m_birthday->fontMetrics().height());
    // Worked example: a frame at y 100 with height 10 and a font 14 pixels high. `center().y()`
    // rounds down to 104, so the top is 104 + 1 − 7 = 98 and the rect spans 98 to 111, whose
    // middle, 104.5, matches the frame's. The +1 makes up for that rounding.
    m_birthday->setGeometry(g.birthday.x(), g.birthday.center().y() + 1 - ageHeight / 2, g.birthday.width(), ageHeight);
    if (m_location)
        m_location->setGeometry(g.location);
    if (m_friendButton) {
        m_friendButton->setGeometry(g.friendButton);
        m_messageButton->setGeometry(g.messageButton);
    }
    // Only a page has these two buttons.
    if (m_likeButton) {
        m_likeButton->setGeometry(g.likeButton);
        m_memberButton->setGeometry(g.memberButton);
    }
    m_statusButton->setGeometry(g.statusButton);
    m_photoButton->setGeometry(g.photoButton);
}
