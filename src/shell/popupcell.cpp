/*
 * Wraps and elides text for the notification and inbox rows, and stacks those rows' texts. The
 * anonymous layOut fills a QTextLayout line by line until the height runs out. measure() uses it
 * to size text without drawing, and laidOut() uses it twice when the text overflows: first to
 * count the lines that fit, then to lay out a copy elided to that count. PopupCell's
 * layoutSubviews() measures the name and the second text at TextWidth and places each label under
 * the one above it.
 */
#include "shell/popupcell.h"

#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/plainlabel.h"
#include "platform/ui/textmeasure.h"
#include "shell/shellstyle.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// Left edge of the name, second-text and date labels, to the right of the 44-wide picture at x 10.
constexpr int TextX = 62;

// Lays `text` out in lines of at most `width`; stops before the line that would pass `maxHeight`.
// Returns the size taken; fills `layout` for drawing when given. `shownLines`, when given, is set to
// the number of lines that fit, or to -1 when every line fits.
QSizeF layOut(QTextLayout &layout, qreal width, qreal maxHeight, int *shownLines = nullptr)
{
    QTextOption option;
    option.setWrapMode(TextMeasure::wrapModeFor(layout.text()));
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    qreal widest = 0;
    int lines = 0;
    if (shownLines)
        *shownLines = -1;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (height + line.height() > maxHeight) {
            // Out of room: this line is not shown.
            line.setNumColumns(0);
            line.setPosition(QPointF(0, height));
            if (shownLines)
                *shownLines = lines;
            break;
        }
        line.setPosition(QPointF(0, height));
        ++lines;
        height += line.height();
        // The width returned is that of the widest line, not `width`, so a short name gets a label
        // only as wide as its text.
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, height};
}

// The bounded text with its line breaks as line separators, the way QPainter and the other labels
// lay text out: a text layout takes no line feed as a break.
QString layoutText(const QString &text)
{
    QString shown = TextMeasure::bounded(text);
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return shown;
}

}

WrappingLabel::WrappingLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

WrappingLabel::~WrappingLabel() = default;

void WrappingLabel::setText(const QString &text)
{
    QLabel::setText(TextMeasure::bounded(text));
}

QSize WrappingLabel::measure(const QString &text, const QFont &font, const QSize &bounds)
{
    if (text.isEmpty())
        return {0, 0};
    QTextLayout layout(layoutText(text), font);
    const QSizeF size = layOut(layout, bounds.width(), bounds.height());
    // Sizes round up, so a height of 29.4 gives 30 and the last line is not clipped by the integer
    // label size.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

int WrappingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int lines =
        measure(text(), font(), {qMax(0, width - margins.left() - margins.right()), QWIDGETSIZE_MAX}).height();
    return lines + margins.top() + margins.bottom();
}

const QTextLayout &WrappingLabel::laidOut()
{
    const QSize room = contentsRect().size();
    // The layout is built again only when the text, font or contents size differs from the last
    // build; otherwise the cached one is returned.
    if (!m_layout || m_laidText != text() || m_laidFont != font() || m_laidSize != room) {
        m_laidText = text();
        m_laidFont = font();
        m_laidSize = room;
        m_layout = std::make_unique<QTextLayout>(layoutText(m_laidText), m_laidFont);
        // A little slack, so rounding of the measured width never pushes a word to a new line.
        const qreal lineWidth = room.width() + 0.5;
        int shownLines = -1;
        // First pass: finds how many lines fit in the contents height, with the same half-pixel
        // slack as the width.
        layOut(*m_layout, lineWidth, room.height() + 0.5, &shownLines);
        if (shownLines >= 0) {
            // The text goes on past the last line that fits: that line ends in an ellipsis.
            m_layout = std::make_unique<QTextLayout>(
                layoutText(TextMeasure::elidedLines(m_laidText, m_laidFont, lineWidth, shownLines)), m_laidFont);
            // The elided text is laid out in the same bounds, and this layout replaces the first
            // one in the cache.
            layOut(*m_layout, lineWidth, room.height() + 0.5);
        }
    }
    return *m_layout;
}

QString WrappingLabel::shownText()
{
    if (text().isEmpty())
        return QString();
    QString shown = laidOut().text();
    // Line separators go back to line feeds, so the result reads like the text given to setText()
    // apart from the cut.
    shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return shown;
}

void WrappingLabel::paintEvent(QPaintEvent *)
{
    if (text().isEmpty())
        return;
    const QTextLayout &layout = laidOut();
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // Drawn at the corner of the contents rectangle, the same rectangle whose size it was laid out
    // for, so the margins hold.
    layout.draw(&painter, contentsRect().topLeft());
}

PopupCell::PopupCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    QWidget *content = contentView();

    m_userImageView = new ImageView(content);
    m_userImageView->setContentMode(ImageView::ContentMode::AspectFill);
    m_userImageView->setCornerRadius(4);
    // The y of 0 is provisional: layoutSubviews centres the picture vertically in the row.
    m_userImageView->setGeometry(10, 0, ImageSize, ImageSize);

    m_nameLabel = new WrappingLabel(content);
    m_nameLabel->setFont(ShellStyle::systemFont(12));
    ShellStyle::setLabelColors(m_nameLabel, ShellStyle::color(QStringLiteral("333333")));
    // Only the name's top of 9 stays; the second text and date get their y in layoutSubviews.
    m_nameLabel->move(TextX, 9);

    m_subContentLabel = new WrappingLabel(content);
    m_subContentLabel->setFont(ShellStyle::systemFont(12));
    ShellStyle::setLabelColors(m_subContentLabel, ShellStyle::color(QStringLiteral("6d6d6d")));
    m_subContentLabel->move(TextX, 0);

    m_dateLabel = new PlainLabel(content);
    m_dateLabel->setTextFormat(Qt::PlainText);
    m_dateLabel->setFont(ShellStyle::systemFont(11));
    ShellStyle::setLabelColors(m_dateLabel, ShellStyle::color(QStringLiteral("a8a8a8")));
    m_dateLabel->setGeometry(TextX, 0, TextWidth, 14);

    m_lineBreakImageView = new ImageView(content);
    m_lineBreakImageView->setImage(QStringLiteral("line_break.png"));

    m_blockBtn = new Button(content);
    m_blockBtn->setImage(QStringLiteral("block_btn.png"));
    m_blockBtn->setGeometry(270, 0, 30, 30);
    m_blockBtn->hide();
}

void PopupCell::removeBlockButton()
{
    // m_blockBtn is a QPointer, so after the delete it reads null and both blockBtn() and
    // layoutSubviews see the button is gone; a second call deletes null, which does nothing.
    delete m_blockBtn;
}

void PopupCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int h = height();

    const QSize nameSize = WrappingLabel::measure(m_nameLabel->text(), m_nameLabel->font(), {TextWidth, NameMaxHeight});
    m_nameLabel->resize(nameSize);
    const int nameBottom = m_nameLabel->y() + nameSize.height();

    // Measured from m_subTitleString rather than the label's own text, with a 40000 height bound.
    const QSize subSize =
        WrappingLabel::measure(m_subTitleString, m_subContentLabel->font(), {TextWidth, SubContentMaxHeight});
    m_subContentLabel->setGeometry(m_nameLabel->x(), nameBottom + 5, subSize.width(), subSize.height());

    // An empty second text takes no room, so the date goes 5 below the name; otherwise it goes 5
    // below the second text. bottom() is one pixel above the end, hence +1: with the name ending
    // at 25, the second text starts at 30, is 30 high, bottom() is 59, and the date goes at 65.
    const int dateY =
        m_subContentLabel->text().isEmpty() ? nameBottom + 5 : m_subContentLabel->geometry().bottom() + 1 + 5;
    m_dateLabel->move(m_dateLabel->x(), dateY);

    m_userImageView->move(m_userImageView->x(), (h - m_userImageView->height()) / 2);
    if (m_blockBtn)
        m_blockBtn->move(m_blockBtn->x(), (h - m_blockBtn->height()) / 2);
    // The rule is 2 pixels high, 5 above the row's bottom edge.
    m_lineBreakImageView->setGeometry(0, h - 5, width(), 2);
}
