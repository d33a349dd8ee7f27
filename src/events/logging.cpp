/*
 * Defines the events' logging category, which the event screens log under.
 */
#include "events/logging.h"

Q_LOGGING_CATEGORY(lcEvents, "quorvia.events")
