/*
 * Declares the logging category that the messaging code logs under.
 */
#include "messages/logging.h"

Q_LOGGING_CATEGORY(lcMessages, "quorvia.messages")
