/*
 * Defines the feed logging category that the share requests log under.
 */
#include "feed/logging.h"

Q_LOGGING_CATEGORY(lcFeed, "quorvia.feed")
