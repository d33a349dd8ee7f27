/*
 * Defines the forums' logging category used by the files above.
 */
#include "forums/logging.h"

Q_LOGGING_CATEGORY(lcForums, "quorvia.forums")
