/*
 * Converts template, document, documentation field and tag records to and from the agent's JSON
 * objects. Reading never fails: a missing or mistyped text, flag or nested object becomes an empty
 * text, false or an empty record. Nested records are handled by nested calls, from field to
 * document to template, in both directions. The short form of a documentation field differs: it
 * sends ids as numbers and chooses its keys by how far the document has come into being.
 */
#include "cdrecords.h"

#include "cfwholenumber_p.h"

#include <QJsonValue>
#include <QtGlobal>

namespace CFAdaptor {

namespace {

// Template and document ids are decimal texts; the short form wants numbers.
qint64 idNumber(const QString& id)
{
    // Text that is not a decimal number, or that overflows 64 bits, gives 0 with no report: "42"
    // gives 42, "4x" gives 0.
    return id.toLongLong(nullptr, 10);
}

} // namespace

CDTemplate templateFromJson(const QJsonObject& json)
{
    CDTemplate cdTemplate;
    cdTemplate.id = json.value(QStringLiteral("id")).toString();
    cdTemplate.name = json.value(QStringLiteral("name")).toString();
    return cdTemplate;
}

QJsonObject templateToJson(const CDTemplate& cdTemplate)
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), cdTemplate.id);
    json.insert(QStringLiteral("name"), cdTemplate.name);
    return json;
}

CDInstance CDInstance::fromJson(const QJsonObject& json)
{
    CDInstance instance;
    // toString() does not convert, so an id sent as a JSON number would be read as an empty text,
    // which toJsonShortFormat takes as not instantiated.
    instance.id = json.value(QStringLiteral("id")).toString();
    instance.name = json.value(QStringLiteral("name")).toString();
    instance.parentTemplate = templateFromJson(json.value(QStringLiteral("template")).toObject());
    // Only JSON true counts: the agent never sends 1 or "true" for it.
    instance.created = json.value(QStringLiteral("created")).toBool(false);
    return instance;
}

QJsonObject instanceToJson(const CDInstance& instance)
{
    QJsonObject json;
    json.insert(QStringLiteral("created"), instance.created);
    json.insert(QStringLiteral("id"), instance.id);
    json.insert(QStringLiteral("name"), instance.name);
    json.insert(QStringLiteral("template"), templateToJson(instance.parentTemplate));
    return json;
}

CDCFAttribute cdFieldFromJson(const QJsonObject& json)
{
    CDCFAttribute cdField;
    cdField.attribute = CFAttribute::fromJson(json.value(QStringLiteral("attribute")).toObject());
    cdField.instance = CDInstance::fromJson(json.value(QStringLiteral("instance")).toObject());
    return cdField;
}

QJsonObject cdFieldToJson(const CDCFAttribute& cdField)
{
    QJsonObject json;
    json.insert(QStringLiteral("attribute"), cdField.attribute.toJson());
    json.insert(QStringLiteral("instance"), instanceToJson(cdField.instance));
    return json;
}

QJsonObject CDCFAttribute::toJsonShortFormat() const
{
    // The ids are added to the attribute's own short form, so value, valueId, entityType and
    // attributeId are present whichever branch runs below.
    QJsonObject json = attribute.toJsonShortFormat();
    const QString& documentId = instance.id;
    const QString& templateId = instance.parentTemplate.id;

    // The flag decides before the ids are looked at. Document "42" of template "7" adds documentId
    // 42 and templateId 7, both as numbers.
    if (instance.created) {
        json.insert(QStringLiteral("documentId"), idNumber(documentId));
        json.insert(QStringLiteral("templateId"), idNumber(templateId));
    } else if (documentId.isEmpty() && !templateId.isEmpty()) {
        // Not instantiated yet: the agent creates it from template and name.
        json.insert(QStringLiteral("templateId"), idNumber(templateId));
        json.insert(QStringLiteral("documentName"), instance.name);
    } else if (documentId.isEmpty()) {
        // This branch and the next only log: the caller still gets the attribute's short form,
        // without any document or template key.
        qWarning("CDCFAttribute: Unable to retrieve correct template/document ID");
    } else {
        qWarning("CDCFAttribute: detected not null docId for not instantiated doc");
    }
    return json;
}

CFDeviceTag tagFromJson(const QJsonObject& json)
{
    CFDeviceTag tag;
    // An id that is missing or not an int becomes 0, which operator== treats as no id.
    tag.id = json.value(QStringLiteral("id")).toInt(0);
    tag.name = json.value(QStringLiteral("name")).toString();
    tag.creatTime = jsonWholeNumber(json.value(QStringLiteral("creatTime")));
    tag.updateTime = jsonWholeNumber(json.value(QStringLiteral("updateTime")));
    tag.createdByUserId = json.value(QStringLiteral("createdByUserId")).toInt(0);
    tag.updatedByUserId = json.value(QStringLiteral("updatedByUserId")).toInt(0);
    return tag;
}

// Times and user ids belong to the agent; a request names a tag by id and name only.
QJsonObject tagToJson(const CFDeviceTag& tag)
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), tag.id);
    json.insert(QStringLiteral("name"), tag.name);
    return json;
}

bool CFDeviceTag::operator==(const CFDeviceTag& other) const
{
    // Differing ids do not settle the matter: tags 1 "Lab" and 2 "lab" are still equal by name. A
    // tag with id 0 and no name equals nothing, not even itself.
    if (id != 0 && other.id != 0 && id == other.id)
        return true;
    return !name.isEmpty() && !other.name.isEmpty() && name.toLower() == other.name.toLower();
}

} // namespace CFAdaptor
