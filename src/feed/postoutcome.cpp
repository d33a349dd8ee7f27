/*
 * Posts the "StatusUploaded" notification through the default notification center.
 */
#include "feed/postoutcome.h"

#include "platform/notificationcenter.h"

namespace PostOutcome {

void announce()
{
    NotificationCenter::defaultCenter().post(QStringLiteral("StatusUploaded"));
}

}
