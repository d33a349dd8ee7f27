/*
 * Defines the logging category behind the photo code's failure warnings.
 */
#include "photos/logging.h"

Q_LOGGING_CATEGORY(lcPhotos, "quorvia.photos")
