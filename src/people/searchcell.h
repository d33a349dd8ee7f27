#pragma once

#include "people/searchmodels.h"
#include "platform/ui/measuredrow.h"
#include "platform/ui/tableview.h"

#include <QFont>
#include <QList>
#include <QString>

#include <memory>

class ImageView;
class QLabel;

// A hit with what its row shows, worked out once, as the table first measures the row, so
// scrolling only hands texts over and a long answer is not worked out in the turn it lands.
struct SearchRow : MeasuredRow<SearchRow>
{
    SearchResult result;
    QString title; // entity-decoded
    QString shownTitle; // the title cut to its line, with an ellipsis when it is longer
    QString type; // entity-decoded
    QString date; // entity-decoded
    bool hasPicture = false;
    int height = 0;

    void measure();
    static QList<std::shared_ptr<SearchRow>> prepare(const SearchResults &results);
};

// The row of both result lists: the member's picture, the title, the type, the hit's own picture
// when it has one, and the date line (under the type line when there is no picture).
class SearchCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("SearchCellID");
    static constexpr int RowHeightWithPicture = 169;
    static constexpr int RowHeightWithoutPicture = 89;
    static constexpr int TextWidth = 230;
    static QFont titleFont();

    explicit SearchCell(QWidget *parent = nullptr);

    // Loads the rows' fonts and draws their placeholders at `pixelRatio` ahead of the first
    // answer, which would otherwise pay for both in the frame that shows it.
    static void prepareFirstUse(qreal pixelRatio);

    ImageView *userImageView() const { return m_userImageView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *typeLabel() const { return m_typeLabel; }
    ImageView *subImageView() const { return m_subImageView; }
    QLabel *dateLabel() const { return m_dateLabel; }
    bool isSubImageExisted() const { return m_isSubImageExisted; }

    void showRow(const SearchRow &row);

protected:
    void layoutSubviews() override;

private:
    ImageView *m_userImageView = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_typeLabel = nullptr;
    ImageView *m_subImageView = nullptr;
    QLabel *m_dateLabel = nullptr;
    QWidget *m_separator = nullptr;
    bool m_isSubImageExisted = false;
};
