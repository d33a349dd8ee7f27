/*
 * Turns an "output" array of category records into new Category entities made in the app's shared
 * store, one per object element, in order. Each name is converted to plain text, and each id is
 * read from the key the caller names; parseCategories fixes that key to "category_id".
 */
#include "core/categoryparser.h"

#include "core/entitystore.h"
#include "core/global.h"
#include "core/jsonread.h"
#include "platform/html.h"

using namespace Qt::StringLiterals;

std::optional<CategoryList> CategoryParser::parse(const QJsonValue &output, const QString &idKey)
{
    if (!output.isArray())
        return std::nullopt;
    CategoryList categories;
    EntityStore &store = Global::defaultGlobal().globalManagedObjectContext();
    for (const QJsonObject &element : JsonRead::objects(output)) {
        auto category = store.create<Category>();
        category->cName = Html::plainText(JsonRead::text(element, "name"_L1).value_or(QString()));
        category->cID = JsonRead::id(element, idKey);
        categories.append(category);
    }
    return categories;
}

std::optional<CategoryList> CategoryParser::parseCategories(const QJsonValue &output)
{
    return parse(output, QStringLiteral("category_id"));
}
