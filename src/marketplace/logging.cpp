/*
 * Defines the lcMarketplace logging category, named "quorvia.marketplace", for marketplace
 * messages.
 */
#include "marketplace/logging.h"

Q_LOGGING_CATEGORY(lcMarketplace, "quorvia.marketplace")
