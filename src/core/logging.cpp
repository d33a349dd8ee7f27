/*
 * Defines the lcCore and lcStore logging categories under their quorvia names.
 */
#include "core/logging.h"

Q_LOGGING_CATEGORY(lcCore, "quorvia.core")
Q_LOGGING_CATEGORY(lcStore, "quorvia.store")
