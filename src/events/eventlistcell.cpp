/*
 * Builds and fills the row cell of the event lists. EventRow turns an event into finished strings
 * once, so showRow only copies texts and sets the buttons' state. The cell lays out a white card
 * inside its own width: tops and heights come from the constants below, and widths are recomputed
 * in layoutSubviews.
 */
#include "events/eventlistcell.h"

#include "core/phrases.h"
#include "feed/feedimages.h"
#include "platform/html.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "shell/shellstyle.h"
#include "shell/textlabel.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

// Pixels: the text column starts at TextX, 10 past the picture's right edge (10 + 90). The bar of
// count and buttons starts at BarTop, and its 26 height ends at 130, the card's bottom.
constexpr int CardMargin = 10;
constexpr int PictureSize = 90;
constexpr int TextX = 110;
constexpr int BarTop = 104;
constexpr int BarHeight = 26;
constexpr int TextWidth = 180;
constexpr int DescriptionLines = 2;

QFont rowTitleFont()
{
    return ShellStyle::boldSystemFont(13);
}

QFont rowDescriptionFont()
{
    return ShellStyle::systemFont(11);
}

Button *barButton(QWidget *parent)
{
    auto *button = new Button(parent);
    button->setBackgroundImage(QStringLiteral("blue_button_bg.png"));
    button->setTitleColor(Qt::white);
    button->setFont(ShellStyle::systemFont(12));
    return button;
}

}

EventRow EventRow::of(const EventObject &event)
{
    EventRow row;
    row.event = event;
    return std::move(row.measured());
}

// The title is elided in the bold 13 font at the fixed TextWidth of 180, so a row laid out wider
// than 180 still shows the title cut at that width.
void EventRow::measure()
{
    // Measured once here, so filling a row while scrolling measures nothing.
    title = QFontMetrics(rowTitleFont()).elidedText(Html::typedText(event.eTitle), Qt::ElideRight, TextWidth);
    postedBy = QStringLiteral("by %1").arg(Html::plainText(event.eNameUser));
    startDate = QStringLiteral("%1 %2").arg(Html::plainText(event.eStartDate), Html::plainText(event.eTimePhrase));
    description = Html::typedText(event.eDescription);
}

QList<std::shared_ptr<EventRow>> EventRow::prepare(const EventList &events)
{
    // The lambda sets only each row's event; the four texts stay empty here, unlike of(), which
    // calls measured() on its row.
    return unmeasured(events, [](const EventObject &event) {
        auto row = std::make_shared<EventRow>();
        row->event = event;
        return row;
    });
}

EventListCell::EventListCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
    // Everything sits on this card rather than on the content view, so the transparent cell shows
    // its background in the 10-pixel margin around the card.
    m_card = new QWidget(contentView());
    m_card->setAutoFillBackground(true);
    ShellStyle::setBackgroundColor(m_card, Qt::white);

    m_eventImageView = new ImageView(m_card);
    m_eventImageView->setGeometry(CardMargin, CardMargin, PictureSize, PictureSize);
    m_eventImageView->setContentMode(ImageView::ContentMode::AspectFill);
    // Presses on the picture pass through to the card beneath it; the description does the same.
    m_eventImageView->setAttribute(Qt::WA_TransparentForMouseEvents);

    const QColor grey = ShellStyle::color(QStringLiteral("828282"));
    m_labelTitleEvent = ShellStyle::plainLabel(m_card, rowTitleFont(), Qt::black, QRect(TextX, 8, TextWidth, 20));
    m_labelPostedBy = ShellStyle::plainLabel(m_card, ShellStyle::systemFont(11), grey, QRect(TextX, 28, TextWidth, 16));
    m_labelStartDate =
        ShellStyle::plainLabel(m_card, ShellStyle::systemFont(11), ShellStyle::color(QStringLiteral("2980B9")),
                               QRect(TextX, 44, TextWidth, 16));
    // Two lines of the description at the width the row gives it; a longer one ends the second
    // in an ellipsis.
    m_labelDescription = new TextLabel(m_card);
    m_labelDescription->setFont(rowDescriptionFont());
    m_labelDescription->setTextColor(ShellStyle::color(QStringLiteral("232323")));
    m_labelDescription->setWrap(TextLabel::Wrap::Anywhere);
    m_labelDescription->setMaximumLines(DescriptionLines);
    m_labelDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labelDescription->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The height holds exactly DescriptionLines lines: with a line spacing of 14 it is 28.
    m_labelDescription->setGeometry(TextX, 62, TextWidth,
                                    DescriptionLines * QFontMetrics(rowDescriptionFont()).lineSpacing());

    // The likes count under the picture, captioned with the like picture as other lists show it.
    m_totalLike = FeedImages::captionedCount(m_card, QStringLiteral("photo_like"), QPoint(CardMargin, BarTop + 3),
                                             PictureSize - 18);
    // Both buttons start with no geometry; layoutSubviews places them from the card's width. The
    // like title is set per row in showRow, and the comment title is set once here.
    m_likeButton = barButton(m_card);
    m_commentButton = barButton(m_card);
    m_commentButton->setTitle(Phrases::decodedPhrase(QStringLiteral("feed.comment")));
    connect(m_likeButton, &Button::clicked, this, [this] { emit likePressed(m_eventID); });
    connect(m_commentButton, &Button::clicked, this, [this] { emit commentPressed(m_eventID); });
}

void EventListCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // For a cell 320 wide: w = 300, so the card spans x 10 to 310 and the text width is max(0, 300
    // - 110 - 10) = 180. The comment button sits at x 215 and the like button at x 130, leaving 10
    // between them. qMax keeps a narrow cell from giving labels a negative width.
    const int w = width() - 2 * CardMargin;
    m_card->setGeometry(CardMargin, 0, w, RowHeight - 10);
    const int textWidth = qMax(0, w - TextX - CardMargin);
    // Only widths change; each label keeps the top and height set in the constructor.
    for (QWidget *label :
         std::initializer_list<QWidget *>{m_labelTitleEvent, m_labelPostedBy, m_labelStartDate, m_labelDescription})
        label->resize(textWidth, label->height());
    m_commentButton->setGeometry(w - CardMargin - 75, BarTop, 75, BarHeight);
    m_likeButton->setGeometry(w - 2 * CardMargin - 150, BarTop, 75, BarHeight);
}

void EventListCell::showRow(const EventRow &row)
{
    // Stored for the buttons' signals, so a reused cell reports the event it now shows.
    m_eventID = row.event.eEventID;
    m_labelTitleEvent->setText(row.title);
    m_labelPostedBy->setText(row.postedBy);
    m_labelStartDate->setText(row.startDate);
    m_labelDescription->setText(row.description);
    m_totalLike->setText(QString::number(row.event.eTotalLike));
    m_likeButton->setTitle(
        Phrases::decodedPhrase(row.event.eIsLiked ? QStringLiteral("feed.unlike") : QStringLiteral("feed.like")));
    // An event the site gave no id offers no like; one whose like is on its way takes no press.
    m_likeButton->setVisible(row.event.eEventID != 0);
    m_likeButton->setEnabled(!row.likePending);
    m_commentButton->setVisible(row.event.eEventID != 0);
    FeedImages::load(m_eventImageView, row.event.eImagePath, QStringLiteral("no-image.png"),
                     FeedImages::Appearance::Plain);
}
