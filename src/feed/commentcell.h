#pragma once

#include "platform/ui/tableview.h"

#include <QString>

class ImageView;
class TextLabel;

// One comment: the author's picture and name, the text, and under it the date with the like view.
// Used by every screen that lists comments.
class CommentCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("CommentCellID");
    // The comment text is measured at this width, in the 12-point system font, wrapping anywhere.
    static constexpr int TextWidth = 215;
    // Everything of a row that is not the comment's text.
    static constexpr int RowChrome = 69;

    explicit CommentCell(QWidget *parent = nullptr);

    // Height of the comment's text as the cell shows it.
    static qreal textHeight(const QString &text);
    // Height of a row showing `text`.
    static qreal rowHeight(const QString &text);

    // Fills the row: name and text are decoded site text, shown as plain text.
    void setComment(const QString &userName, const QString &content, const QString &date, const QString &userImage);

    ImageView *userImageView() const { return m_userImageView; }
    TextLabel *userNameLabel() const { return m_userNameLabel; }
    TextLabel *commentLabel() const { return m_commentLabel; }
    TextLabel *dateLabel() const { return m_dateLabel; }
    QWidget *dateAndLikeView() const { return m_dateAndLikeView; }
    QWidget *likeView() const { return m_likeView; }

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent *event) override;

private:
    ImageView *m_userImageView;
    TextLabel *m_userNameLabel;
    TextLabel *m_commentLabel;
    TextLabel *m_dateLabel;
    QWidget *m_dateAndLikeView;
    QWidget *m_likeView;
};
