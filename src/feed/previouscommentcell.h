#pragma once

#include "platform/ui/tableview.h"

#include <QString>

class ActivityIndicator;
class ImageView;
class QLabel;

// The row above a list of comments that stands for the older ones: a grey label with an arrow at
// its right, and an indicator for screens that load older pages. Shared by the item screen and the
// photo viewer's comment panel.
class PreviousCommentCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("PreviousCommentID");
    static constexpr int RowHeight = 34;
    static constexpr int LabelTag = 100;
    static constexpr int ArrowTag = 200;

    // The label lies at (80, 7, labelWidth, 20), the arrow 5 points right of it.
    explicit PreviousCommentCell(int labelWidth, Qt::Alignment labelAlignment);

    QLabel *label() const { return m_label; }
    ImageView *arrow() const { return m_arrow; }
    ActivityIndicator *indicator() const { return m_indicator; }

protected:
    void layoutSubviews() override;

private:
    QLabel *m_label;
    ActivityIndicator *m_indicator;
    ImageView *m_arrow;
};
