/*
 * Reads a custom field from the agent's JSON, writes it back in three forms of decreasing size,
 * and answers questions about its type, id and scope. The value and its ids stay QJsonValue from
 * reading to writing, so their JSON type survives the round trip. The writing forms share one
 * treatment of the value, which turns an empty text into null. The questions are worked out from
 * the stored words at each call, so a changed member takes effect at once.
 */
#include "cfattribute.h"

#include "cfattributetypes_p.h"
#include "cfwholenumber_p.h"

#include <QDateTime>
#include <QJsonArray>

namespace CFAdaptor {

namespace {

// The agent takes an empty text as "no value", so it goes out as null.
QJsonValue wireValue(const QJsonValue& value)
{
    // Only a text of length zero is replaced. A single blank, 0 and false go out as they are, and
    // undefined stays undefined so that insert() can drop its key.
    if (value.isString() && value.toString().isEmpty())
        return QJsonValue(QJsonValue::Null);
    return value;
}

} // namespace

// A field built in code carries the current time in seconds, and null rather than undefined
// values, so toJson writes their keys. fromJson overwrites all four.
CFAttribute::CFAttribute()
    : updateTime(QDateTime::currentSecsSinceEpoch()), valueId(QJsonValue::Null),
      rawValue(QJsonValue::Null), attributeId(QJsonValue::Null)
{}

CFAttribute CFAttribute::fromJson(const QJsonObject& json)
{
    CFAttribute attribute;
    // A missing key gives undefined here, not null; toJson depends on that difference.
    attribute.rawValue = json.value(QStringLiteral("value"));
    attribute.valueId = json.value(QStringLiteral("valueId"));

    const QJsonArray options = json.value(QStringLiteral("valueOptions")).toArray();
    for (const QJsonValue& element : options) {
        const QJsonObject option = element.toObject();
        // The map keeps one name per uid, the last one read, and orders options by uid, so the
        // agent's own order is not kept.
        attribute.valueOptions.insert(option.value(QStringLiteral("uid")).toString(),
                                      option.value(QStringLiteral("name")).toString());
    }

    attribute.entityType = json.value(QStringLiteral("entityType")).toString();
    attribute.attributeId = json.value(QStringLiteral("attributeId"));
    // The lower-cased name is also the key that toJsonVeryShortFormat writes: "Site Code" goes out
    // as "site code".
    attribute.attributeName = json.value(QStringLiteral("attributeName")).toString().toLower();
    attribute.attributeType = json.value(QStringLiteral("attributeType")).toString().toUpper();
    attribute.attributeScope = json.value(QStringLiteral("attributeScope")).toString();
    attribute.updateTime = jsonWholeNumber(json.value(QStringLiteral("updateTime")));
    attribute.scriptPermission = json.value(QStringLiteral("scriptPermission")).toString();
    attribute.advancedSettings = json.value(QStringLiteral("advancedSettings")).toObject();

    const QJsonArray scopes = json.value(QStringLiteral("attributeDefinitionScope")).toArray();
    for (const QJsonValue& scope : scopes)
        attribute.attributeDefinitionScope.append(scope.toString());

    return attribute;
}

QJsonObject CFAttribute::toJson() const
{
    QJsonObject json;
    // insert() drops a key whose value is undefined, so fields read without a
    // key are written back without it.
    json.insert(QStringLiteral("value"), wireValue(rawValue));
    json.insert(QStringLiteral("valueId"), valueId);

    QJsonArray options;
    for (auto it = valueOptions.constBegin(); it != valueOptions.constEnd(); ++it) {
        QJsonObject option;
        option.insert(QStringLiteral("uid"), it.key());
        option.insert(QStringLiteral("name"), it.value());
        options.append(option);
    }
    json.insert(QStringLiteral("valueOptions"), options);

    json.insert(QStringLiteral("entityType"), entityType);
    json.insert(QStringLiteral("attributeName"), attributeName);
    json.insert(QStringLiteral("attributeType"), attributeType);
    json.insert(QStringLiteral("attributeScope"), attributeScope);
    json.insert(QStringLiteral("scriptPermission"), scriptPermission);
    json.insert(QStringLiteral("attributeId"), attributeId);
    json.insert(QStringLiteral("updateTime"), updateTime);
    json.insert(QStringLiteral("advancedSettings"), advancedSettings);
    // An empty scope list leaves its key out, whereas empty valueOptions are written as an empty
    // array.
    if (!attributeDefinitionScope.isEmpty())
        json.insert(QStringLiteral("attributeDefinitionScope"),
                    QJsonArray::fromStringList(attributeDefinitionScope));
    return json;
}

QJsonObject CFAttribute::toJsonShortFormat() const
{
    QJsonObject json;
    json.insert(QStringLiteral("value"), wireValue(rawValue));
    json.insert(QStringLiteral("valueId"), valueId);
    json.insert(QStringLiteral("entityType"), entityType);
    json.insert(QStringLiteral("attributeId"), attributeId);
    return json;
}

QJsonObject CFAttribute::toJsonVeryShortFormat() const
{
    QJsonObject json;
    // The name serves as the key, so a nameless field gives an empty object. Name "site" with an
    // empty text gives "site": null.
    if (!attributeName.isEmpty())
        json.insert(attributeName, wireValue(rawValue));
    return json;
}

qint64 CFAttribute::getAttrId() const
{
    // An id text that is not a decimal number gives 0, so callers cannot tell a failed conversion
    // from a real 0.
    return getAttrIdString().toLongLong(nullptr, 10);
}

QString CFAttribute::getAttrIdString() const
{
    return jsonWholeNumberText(attributeId);
}

CFAttribute::Type CFAttribute::type() const
{
    return attributeTypeFromWord(attributeType);
}

QString CFAttribute::typeString() const
{
    return attributeType.toLower();
}

bool CFAttribute::isSecureType() const
{
    return type() == TypeTextEncrypted;
}

bool CFAttribute::hasNodeDefinitionScope() const
{
    // Scope words are not case-folded on reading, unlike the type, and must match whole: "node"
    // does not count.
    return attributeDefinitionScope.contains(QStringLiteral("NODE"), Qt::CaseSensitive);
}

// No location or organization scope word is defined for fields, so both
// answer the node test.
bool CFAttribute::hasLocationDefinitionScope() const
{
    return hasNodeDefinitionScope();
}

bool CFAttribute::hasOrganizationDefinitionScope() const
{
    return hasNodeDefinitionScope();
}

void CFAttribute::clearValue()
{
    // Null keeps the "value" key in the written JSON; an undefined value would remove it.
    rawValue = QJsonValue(QJsonValue::Null);
}

void CFAttribute::setValueRaw(QJsonValue value)
{
    // Nothing is checked or converted here, neither the field's type nor its input rules.
    rawValue = value;
}

} // namespace CFAdaptor
