#pragma once

#include "events/eventobject.h"

#include <QWidget>

#include <utility>

class Button;
class ImageView;
class QLabel;

// The header of the event screen: the event's picture, its title, the box with time, category,
// place and creator under their captions, and the RSVP button. Captions and the RSVP title are
// the phrases as stored; the event's own texts are shown decoded.
class EventHeaderView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 300;
    static constexpr int PictureHeight = 150;

    explicit EventHeaderView(QWidget *parent = nullptr);

    void fill(const EventObject &event);
    // The RSVP button's title for an answer: "Invited", a phrase, or "Submit your RSVP".
    static QString rsvpTitle(qint32 rsvpID);
    void showRsvp(qint32 rsvpID);

    ImageView *eventImageView() const { return m_eventImageView; }
    QLabel *labelTitle() const { return m_labelTitle; }
    QLabel *labelTime() const { return m_labelTime; }
    QLabel *labelCategory() const { return m_labelCategory; }
    QLabel *labelLocation() const { return m_labelLocation; }
    QLabel *labelCreatedBy() const { return m_labelCreatedBy; }
    QWidget *viewDetail() const { return m_viewDetail; }
    Button *buttonUpdateRSVP() const { return m_buttonUpdateRSVP; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *captionRow(QLabel **value);
    void layoutToWidth();

    ImageView *m_eventImageView;
    QLabel *m_labelTitle;
    QWidget *m_viewDetail;
    QLabel *m_timePhrase;
    QLabel *m_categoryPhrase;
    QLabel *m_locationPhrase;
    QLabel *m_createdByPhrase;
    // Each caption with its value, top to bottom.
    QList<std::pair<QLabel *, QLabel *>> m_rows;
    QLabel *m_labelTime = nullptr;
    QLabel *m_labelCategory = nullptr;
    QLabel *m_labelLocation = nullptr;
    QLabel *m_labelCreatedBy = nullptr;
    Button *m_buttonUpdateRSVP;
};
