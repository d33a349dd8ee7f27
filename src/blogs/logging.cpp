/*
 * Defines the blogs' logging category used by the blog screens.
 */
#include "blogs/logging.h"

Q_LOGGING_CATEGORY(lcBlogs, "quorvia.blogs")
