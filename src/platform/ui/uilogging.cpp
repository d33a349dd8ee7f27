/*
 * Defines the lcUi logging category that the UI code logs under.
 */
#include "platform/ui/uilogging.h"

Q_LOGGING_CATEGORY(lcUi, "quorvia.platform.ui")
