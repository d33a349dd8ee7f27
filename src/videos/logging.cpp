/*
 * Defines lcVideos, the logging category the video screens write to.
 */
#include "videos/logging.h"

Q_LOGGING_CATEGORY(lcVideos, "quorvia.videos")
