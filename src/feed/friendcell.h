#pragma once

#include "platform/ui/tableview.h"

#include <QString>

class ImageView;
class QLabel;

// A friend row: the friend's picture and name, and a checkmark while the row is chosen.
class FriendCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("FriendCellID");
    static constexpr int RowHeight = 44;

    explicit FriendCell(QWidget *parent = nullptr);

    ImageView *friendImageView() const { return m_friendImageView; }
    QLabel *friendNameLabel() const { return m_friendNameLabel; }
    void setChecked(bool checked);
    bool isChecked() const;
    // Loads the picture at `url` and shows it cropped to the picture's box; the named placeholder
    // (none when empty) shows until it arrives, and stays when it does not.
    void loadPicture(const QString &url, const QString &placeholderName = QString());

protected:
    void layoutSubviews() override;

private:
    ImageView *m_friendImageView;
    QLabel *m_friendNameLabel;
    QLabel *m_checkmark;
};
