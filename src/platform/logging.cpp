/*
 * Defines the platform and HTTP logging categories that the header declares.
 */
#include "platform/logging.h"

Q_LOGGING_CATEGORY(lcPlatform, "quorvia.platform")
Q_LOGGING_CATEGORY(lcHttp, "quorvia.http")
