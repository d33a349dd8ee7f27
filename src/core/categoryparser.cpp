#include "core/categoryparser.h"

#include "core/entitystore.h"
#include "core/global.h"
#include "core/jsonread.h"
#include "platform/html.h"

using namespace Qt::StringLiterals;

std::optional<CategoryList> CategoryParser::parseCategories(const QJsonValue &output)
{
    if (!output.isArray())
        return std::nullopt;
    CategoryList categories;
    EntityStore &store = Global::defaultGlobal().globalManagedObjectContext();
    for (const QJsonObject &element : JsonRead::objects(output)) {
        auto category = store.create<Category>();
        category->cName = Html::decodeEntities(JsonRead::text(element, "name"_L1).value_or(QString()));
        category->cID = JsonRead::integer(element, "category_id"_L1).value_or(0);
        categories.append(category);
    }
    return categories;
}
