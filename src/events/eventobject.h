#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include <memory>
#include <optional>

// One event as the site describes it, from a list page or from the one-event answer. Screens that
// post to the event's wall read its owner from here. Texts are kept as sent (entities included);
// screens decode what they show.
struct EventObject
{
    // The member's answer: invited without one, attending, maybe, not attending; NoAnswer when the
    // one-event answer names none.
    enum Rsvp : qint32 { Invited = 0, Attending = 1, MaybeAttending = 2, NotAttending = 3, NoAnswer = 5 };
    static inline const QString NoTime = QStringLiteral("--:--");

    qint32 eEventID = 0; // 0: the site gave none, so nothing may act on the event
    qint32 eUserID = 0; // the member who owns the event; 0: unknown
    QString eModuleID;
    qint32 rsvpID = Invited;
    QString eTitle;
    QString eLocation;
    QString eCity; // list answers only
    QString eAddress; // list answers only
    QString eImagePath;
    qint32 eTotalComment = 0;
    qint32 eTotalLike = 0;
    QString eDescription; // lists: the parsed description; one event: as written
    QString eNameUser; // the owner's name
    std::optional<QString> eCategory; // absent when the site named none
    QString eStartDate; // list answers only
    QString eEndDate; // list answers only
    QString eEventDate; // one-event answers only
    QString eTimePhrase;
    std::optional<QVariantList> eMapLocation;
    bool eIsLiked = false;
    bool eCanPostComment = false;

    bool operator==(const EventObject &) const = default;
};

Q_DECLARE_METATYPE(std::shared_ptr<EventObject>)
