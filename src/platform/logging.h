#pragma once

#include <QLoggingCategory>

// One category per area, so noise can be switched on by area ("quorvia.platform.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcHttp)
