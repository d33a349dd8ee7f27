#pragma once

#include "events/eventmodels.h"
#include "platform/ui/measuredrow.h"
#include "platform/ui/tableview.h"

#include <QList>
#include <QString>

#include <memory>

class Button;
class ImageView;
class QLabel;
class TextLabel;

// An event with what its cell shows, decoded once per row. The like state lives here, as a
// boolean and a count, and follows what the site took.
struct EventRow : MeasuredRow<EventRow>
{
    EventObject event;
    QString title; // decoded
    QString postedBy; // "by <owner>", decoded
    QString startDate; // "<start> <time>", decoded
    QString description; // decoded, whole (the cell cuts it to its lines)
    bool likePending = false; // a like or unlike of this row is on its way

    static EventRow of(const EventObject &event);
    // List rows, worked out as the table measures them.
    static QList<std::shared_ptr<EventRow>> prepare(const EventList &events);
    void measure();
};

// The row of the event lists: picture, title, owner, start, the description, the like count and
// the like and comment buttons. The cell sends nothing itself: its list acts on likePressed and
// commentPressed, which name the event by id.
class EventListCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("EventListCell");
    static constexpr int RowHeight = 140;

    explicit EventListCell(QWidget *parent = nullptr);

    void showRow(const EventRow &row);

    ImageView *eventImageView() const { return m_eventImageView; }
    QLabel *labelTitleEvent() const { return m_labelTitleEvent; }
    QLabel *labelPostedBy() const { return m_labelPostedBy; }
    QLabel *labelStartDate() const { return m_labelStartDate; }
    TextLabel *labelDescription() const { return m_labelDescription; }
    QLabel *totalLike() const { return m_totalLike; }
    Button *likeButton() const { return m_likeButton; }
    Button *commentButton() const { return m_commentButton; }
    qint32 eventID() const { return m_eventID; }

signals:
    void likePressed(qint32 eventID);
    void commentPressed(qint32 eventID);

protected:
    void layoutSubviews() override;

private:
    qint32 m_eventID = 0;
    QWidget *m_card;
    ImageView *m_eventImageView;
    QLabel *m_labelTitleEvent;
    QLabel *m_labelPostedBy;
    QLabel *m_labelStartDate;
    TextLabel *m_labelDescription;
    QLabel *m_totalLike;
    Button *m_likeButton;
    Button *m_commentButton;
};
