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
// How names are kept: entity-decoded, or as the site sent them (the blogs keep theirs so).
enum class Names { Decoded, AsSent };
// New Category entities of the shared store, in the answer's order, names read as `names` says
// (empty when missing), ids read from `idKey` (0 when missing); elements that are not objects are
// skipped; absent when "output" is not an array.
std::optional<CategoryList> parse(const QJsonValue &output, const QString &idKey, Names names = Names::Decoded);
// The usual shape, with its id under "category_id".
std::optional<CategoryList> parseCategories(const QJsonValue &output);
}
