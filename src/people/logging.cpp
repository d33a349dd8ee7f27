/*
 * Defines the logging category the people screens write to.
 */
#include "people/logging.h"

Q_LOGGING_CATEGORY(lcPeople, "quorvia.people")
