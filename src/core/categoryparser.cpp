#include "core/categoryparser.h"

#include "core/entitystore.h"
#include "core/global.h"
#include "core/jsonread.h"
#include "platform/html.h"

std::optional<QList<std::shared_ptr<Category>>> CategoryParser::parse(const QJsonValue &output, const QString &idKey)
{
    if (!output.isArray())
        return std::nullopt;
    QList<std::shared_ptr<Category>> categories;
    EntityStore &store = Global::defaultGlobal().globalManagedObjectContext();
    for (const QJsonObject &element : JsonRead::objects(output)) {
        auto category = store.create<Category>();
        category->cName = Html::decodeEntities(JsonRead::text(element, QStringLiteral("name")).value_or(QString()));
        category->cID = JsonRead::integer(element, idKey).value_or(0);
        categories.append(category);
    }
    return categories;
}
