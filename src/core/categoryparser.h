#pragma once

#include "core/entities.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The category lists of the modules (listing categories, music genres, ...): every object of the
// answer's "output" array becomes a new Category entity of the shared store, its "name"
// entity-decoded (empty when missing) and its id read from `idKey` (0 when missing). Elements that
// are not objects are skipped; an "output" that is not an array gives nothing.
namespace CategoryParser {
std::optional<QList<std::shared_ptr<Category>>> parse(const QJsonValue &output, const QString &idKey);
}
