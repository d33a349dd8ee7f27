#pragma once

#include "core/entities.h"

#include <QJsonValue>
#include <QList>

#include <memory>
#include <optional>

using CategoryList = QList<std::shared_ptr<Category>>;

// The category lists of the modules (videos, marketplace, music, blogs, events) share one record
// shape: {"category_id": 12 or "12", "name": "..."}.
namespace CategoryParser {
// New Category entities of the shared store, in the answer's order, names entity-decoded (empty
// when missing), ids 0 when missing; absent when "output" is not an array.
std::optional<CategoryList> parseCategories(const QJsonValue &output);
}
