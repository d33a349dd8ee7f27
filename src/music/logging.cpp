/*
 * Defines the lcMusic category that the music code logs its failures under.
 */
#include "music/logging.h"

Q_LOGGING_CATEGORY(lcMusic, "quorvia.music")
