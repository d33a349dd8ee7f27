#include "shell/logging.h"

// Defines the shell's Qt logging category, which logging rules select by name.
Q_LOGGING_CATEGORY(lcShell, "quorvia.shell")
