#pragma once

#include "core/entities.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

using CategoryList = QList<std::shared_ptr<Category>>;

// The category lists of the modules (videos, marketplace, music genres, blogs, events) share one
// record shape: {"<id key>": 12 or "12", "name": "..."}.
namespace CategoryParser {
// New Category entities of the shared store, in the answer's order, names as plain text (empty when
// missing; they are only shown, never sent back), ids read from `idKey` (0 when missing); elements
// that are not objects are skipped; absent when "output" is not an array.
std::optional<CategoryList> parse(const QJsonValue &output, const QString &idKey);
// The usual shape, with its id under "category_id".
std::optional<CategoryList> parseCategories(const QJsonValue &output);
}
