/*
 * Builds a friend row: a rounded 36-point picture, a plain-text name and a checkmark label that
 * starts hidden. The checked state is simply whether the checkmark is shown, and `layoutSubviews`
 * places the name and checkmark against the cell's current width.
 */
#include "feed/friendcell.h"

#include "feed/feedimages.h"
#include "feed/feedtopbar.h"
#include "platform/ui/imageview.h"
#include "platform/ui/plainlabel.h"

#include <QLabel>
#include <QUrl>

FriendCell::FriendCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    m_friendImageView = new ImageView(contentView());
    m_friendImageView->setGeometry(6, 4, 36, 36);
    m_friendImageView->setCornerRadius(3);
    m_friendImageView->setBackgroundColor(QColor(0xe6, 0xe6, 0xe6));
    m_friendNameLabel = new PlainLabel(contentView());
    // Plain text makes names that contain markup show literally.
    m_friendNameLabel->setTextFormat(Qt::PlainText);
    m_friendNameLabel->setFont(FeedTopBar::systemFont(14));
    m_checkmark = new QLabel(QStringLiteral("\u2713"), contentView());
    m_checkmark->setTextFormat(Qt::PlainText);
    m_checkmark->setFont(FeedTopBar::systemFont(17, true));
    m_checkmark->setStyleSheet(QStringLiteral("color: #0084c9;"));
    m_checkmark->setAlignment(Qt::AlignCenter);
    m_checkmark->hide();
}

void FriendCell::setChecked(bool checked)
{
    m_checkmark->setVisible(checked);
}

bool FriendCell::isChecked() const
{
    // `isHidden` reflects only the checkmark's own flag, so the answer holds even while the cell
    // itself is not on screen.
    return !m_checkmark->isHidden();
}

void FriendCell::loadPicture(const QString &url, const QString &placeholderName)
{
    // Cropped to the view on a worker, as every row's picture is.
    FeedImages::load(m_friendImageView, url, placeholderName, FeedImages::Appearance::Plain);
}

void FriendCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // The name starts at 52, right of the picture (6 plus 36 plus a gap), and leaves 40 at the
    // right for the checkmark at width minus 36.
    m_friendNameLabel->setGeometry(52, 0, width() - 52 - 40, height());
    m_checkmark->setGeometry(width() - 36, 7, 30, 30);
}
