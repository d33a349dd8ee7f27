#pragma once

#include "platform/ui/button.h"
#include "platform/ui/tableview.h"

#include <QLabel>
#include <QPointer>
#include <QSize>

#include <memory>

class QTextLayout;

class ImageView;

// A label that wraps its plain text at word boundaries, and inside a word only when the word is
// wider than the label, so nothing runs past the edge. A text taller than the label ends its last
// whole line in an ellipsis.
class WrappingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit WrappingLabel(QWidget *parent = nullptr);
    ~WrappingLabel() override;

    // The size the text takes within `bounds` (lines that do not fit in its height are left out);
    // empty text measures 0 x 0. Both measure and show the text bounded (TextMeasure::bounded).
    static QSize measure(const QString &text, const QFont &font, const QSize &bounds);
    void setText(const QString &text);
    // The height the text wraps to at `width`, contents margins included: a label given it shows
    // every line (the text is laid out and drawn inside its contents rectangle).
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The text as drawn at the label's size: cut with an ellipsis when it does not fit.
    QString shownText();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QTextLayout &laidOut();

    // The lines drawn last time, laid out again only when the text, font or size changes: a list
    // repaints its rows on every scroll step.
    std::unique_ptr<QTextLayout> m_layout;
    QString m_laidText;
    QFont m_laidFont;
    QSize m_laidSize;
};

// The row of the notification list and the inbox lists: a picture on the left, a name line, an
// optional second text and a date line stacked under it, a block button for blocked members, and
// a rule at the bottom. layoutSubviews() stacks the texts vertically by their measured sizes.
class PopupCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("PopupCellID");
    // Width within which the texts are measured.
    static constexpr int TextWidth = 205;
    static constexpr int NameMaxHeight = 40;
    static constexpr int SubContentMaxHeight = 40000;
    static constexpr int ImageSize = 44;

    explicit PopupCell(QWidget *parent = nullptr);

    WrappingLabel *nameLabel() const { return m_nameLabel; }
    WrappingLabel *subContentLabel() const { return m_subContentLabel; }
    QLabel *dateLabel() const { return m_dateLabel; }
    ImageView *userImageView() const { return m_userImageView; }
    ImageView *lineBreakImageView() const { return m_lineBreakImageView; }
    // Null once removed from the cell.
    Button *blockBtn() const { return m_blockBtn; }
    void removeBlockButton();

    // The text that sizes subContentLabel.
    void setSubTitleString(const QString &text) { m_subTitleString = text; }
    QString subTitleString() const { return m_subTitleString; }

    // Lays the texts out again after they changed (also done on every resize).
    void layoutIfNeeded() { layoutSubviews(); }

protected:
    void layoutSubviews() override;

private:
    WrappingLabel *m_nameLabel;
    WrappingLabel *m_subContentLabel;
    QLabel *m_dateLabel;
    ImageView *m_userImageView;
    ImageView *m_lineBreakImageView;
    QPointer<Button> m_blockBtn;
    QString m_subTitleString;
};
