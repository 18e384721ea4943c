#include "cfoperation.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QtGlobal>

#include <iterator>
#include <utility>

namespace CFAdaptor {

namespace {

// Stands for a type without a table row. toJson() compares against it to detect that case, so it
// must not become a command word itself.
const char* const undefinedWord = "undefined";
const char* const unknownCommandText = "Unable to fill operation type";

// One row of the table, searched by type when writing and by word when reading.
struct CommandWord
{
    CFOperation::OperationType type;
    const char* word;
};

// The command words the agent speaks, the same in requests and answers.
const CommandWord* commandWords(int* count)
{
    // The table is static, so the pointer handed out stays valid after the return. Both searches
    // stop at the first match, so a type or word should stand in one row only; an operation type
    // added without a row is written as "undefined" and marked as failed.
    static const CommandWord words[] = {
        {CFOperation::OperationTypeGet, "get"},
        {CFOperation::OperationTypeGetInternal, "getinternal"},
        {CFOperation::OperationTypeSet, "set"},
        {CFOperation::OperationTypeClear, "clear"},
        {CFOperation::OperationTypeOptions, "options"},
        {CFOperation::OperationTypeGetAll, "getall"},
        {CFOperation::OperationTypeInfo, "info"},
        {CFOperation::OperationTypeTemplates, "templates"},
        {CFOperation::OperationTypeInstances, "instances"},
        {CFOperation::OperationTypeDocsGetByName, "docs-getbyname"},
        {CFOperation::OperationTypeDocsGetByNameInternal, "docs-getbyname-internal"},
        {CFOperation::OperationTypeDocsGetById, "docs-getbyid"},
        {CFOperation::OperationTypeDocsGetAllById, "docs-getallbyid"},
        {CFOperation::OperationTypeDocsGetAllByName, "docs-getallbyname"},
        {CFOperation::OperationTypeDocsGetByTemplateName, "docs-getbytemplatename"},
        {CFOperation::OperationTypeDocsGetByTemplateNameInternal,
         "docs-getbytemplatename-internal"},
        {CFOperation::OperationTypeDocsSetByName, "docs-setbyname"},
        {CFOperation::OperationTypeDocsClearByName, "docs-clearbyname"},
        {CFOperation::OperationTypeDocsOptionsByName, "docs-optionsbyname"},
        {CFOperation::OperationTypeDocsSetByTemplateName, "docs-setbytemplatename"},
        {CFOperation::OperationTypeDocsClearByTemplateName, "docs-clearbytemplatename"},
        {CFOperation::OperationTypeDocsOptionsByTemplateName, "docs-optionsbytemplatename"},
        {CFOperation::OperationTypeTagGetListAssigned, "tag-getlist-assigned"},
        {CFOperation::OperationTypeTagGetListAssignedInternal, "tag-getlist-assigned-internal"},
        {CFOperation::OperationTypeTagGetListAvailable, "tag-getlist-available"},
        {CFOperation::OperationTypeTagGetListAvailableInternal, "tag-getlist-available-internal"},
        {CFOperation::OperationTypeTagSet, "tag-set"},
        {CFOperation::OperationTypeTagClear, "tag-clear"},
        {CFOperation::OperationTypeUnmanagedNew, "unmanaged-new"},
        {CFOperation::OperationTypeUnmanagedSet, "unmanaged-set"},
        {CFOperation::OperationTypeUnmanagedGet, "unmanaged-get"},
        {CFOperation::OperationTypeUserSet, "user-set"},
    };
    *count = int(std::size(words));
    return words;
}

// Every array entry yields one element, a non-object entry one of fallbacks. The
// list goes out of json, and each entry is dropped (made null) once its element
// exists: with json its own, an answer's JSON shrinks as its records grow.
template<typename T, typename Reader>
QList<T> takeList(QJsonObject& json, const QString& key, Reader read)
{
    // No other value may share the array: taken as a temporary, it is the array's own.
    QJsonArray array = json.take(key).toArray();
    // A missing key or a value that is not an array reads as an empty array and so gives an empty
    // list.
    QList<T> list;
    list.reserve(array.size());
    for (int i = 0; i < array.size(); ++i) {
        list.append(read(array.at(i).toObject()));
        // Replacing the entry instead of removing it keeps the size and the indexes steady while
        // the loop runs.
        array.replace(i, QJsonValue());
    }
    return list;
}

// An empty list leaves its key out.
template<typename T, typename Writer>
void writeList(QJsonObject& json, const QString& key, const QList<T>& list, Writer write)
{
    if (list.isEmpty())
        return;
    QJsonArray array;
    for (const T& element : list)
        array.append(write(element));
    json.insert(key, array);
}

} // namespace

// A new operation carries the token from the environment, or an empty one when the variable is not
// set, so a request has it without further steps.
CFOperation::CFOperation()
    : cmd(OperationTypeUndefined), res(0),
      secureChainToken(QString::fromLocal8Bit(qgetenv("DRAVIK_SECURE_CHAIN_TOKEN")))
{}

QString CFOperation::cmdToStr(OperationType type)
{
    int count = 0;
    const CommandWord* words = commandWords(&count);
    for (int i = 0; i < count; ++i) {
        if (words[i].type == type)
            return QString::fromLatin1(words[i].word);
    }
    // Also the result for OperationTypeUndefined, which has no row of its own.
    return QString::fromLatin1(undefinedWord);
}

CFOperation::OperationType CFOperation::strToCmd(const QString& word)
{
    int count = 0;
    const CommandWord* words = commandWords(&count);
    for (int i = 0; i < count; ++i) {
        // The match is exact and case-sensitive: "get" is found, "Get" gives
        // OperationTypeUndefined.
        if (word == QLatin1String(words[i].word))
            return words[i].type;
    }
    return OperationTypeUndefined;
}

CFOperation CFOperation::fromJson(const QJsonObject& json)
{
    // A copy shares the JSON; each list is copied (not deep) once it is taken apart.
    return fromJson(QJsonObject(json));
}

// Takes the JSON apart: when it returns, the six list keys are gone from json, while the simple
// values are only read and remain.
CFOperation CFOperation::fromJson(QJsonObject&& json)
{
    CFOperation operation;
    operation.cmd = strToCmd(json.value(QStringLiteral("cmd")).toString());

    const QJsonValue params = json.value(QStringLiteral("cmdParams"));
    // Anything but an array leaves the parameters empty. An entry that is not a string becomes an
    // empty string, so the ones after it keep their positions.
    if (params.isArray()) {
        const QJsonArray array = params.toArray();
        for (const QJsonValue& param : array)
            operation.cmdParams.append(param.toString());
    }

    // A missing or non-integer result reads as 0.
    operation.res = json.value(QStringLiteral("res")).toInt(0);
    operation.errorText = json.value(QStringLiteral("errorText")).toString();
    // The answer's token, even none, replaces the one from the environment.
    operation.secureChainToken = json.value(QStringLiteral("secureChainToken")).toString();

    // This must follow the reading of res and errorText, because it overrides whatever the JSON
    // gave for them. The lists are still read afterwards.
    if (operation.cmd == OperationTypeUndefined) {
        operation.res = 1;
        operation.errorText = QString::fromLatin1(unknownCommandText);
    }

    // Each list has its own key and reader, and its JSON is released before the next one is taken,
    // so source and records do not all stand in memory twice.
    operation.fields = takeList<CFAttribute>(json, QStringLiteral("fields"), CFAttribute::fromJson);
    operation.templates = takeList<CDTemplate>(json, QStringLiteral("templates"), templateFromJson);
    operation.instances =
        takeList<CDInstance>(json, QStringLiteral("instances"), CDInstance::fromJson);
    operation.cdFields = takeList<CDCFAttribute>(json, QStringLiteral("cdFields"), cdFieldFromJson);
    operation.cfTags = takeList<CFDeviceTag>(json, QStringLiteral("cfTags"), tagFromJson);
    operation.cfUnmanagedDevices = takeList<CFUnmanagedDevice>(
        json, QStringLiteral("cfUnmanagedDevices"), CFUnmanagedDevice::fromJson);
    return operation;
}

QJsonObject CFOperation::toJson(bool displayForm) const
{
    QJsonObject json;
    const QString word = cmdToStr(cmd);
    json.insert(QStringLiteral("cmd"), word);
    // Written even when empty, unlike errorText and the record lists.
    json.insert(QStringLiteral("cmdParams"), QJsonArray::fromStringList(cmdParams));
    json.insert(QStringLiteral("res"), res);
    if (!errorText.isEmpty())
        json.insert(QStringLiteral("errorText"), errorText);
    // An empty token is written as well, so the key is there in every result.
    json.insert(QStringLiteral("secureChainToken"), secureChainToken);

    // Inserting under an existing key replaces its value, so these lines must come after the
    // normal res and errorText. The operation itself is not changed; only its JSON reports the
    // failure.
    if (word == QLatin1String(undefinedWord)) {
        json.insert(QStringLiteral("res"), 1);
        json.insert(QStringLiteral("errorText"), QString::fromLatin1(unknownCommandText));
    }

    // The keys from here on must match those in fromJson(); a list left out for being empty is
    // read back as empty, so nothing is lost.
    writeList(json, QStringLiteral("fields"), fields,
              [](const CFAttribute& field) { return field.toJson(); });
    writeList(json, QStringLiteral("templates"), templates, templateToJson);
    writeList(json, QStringLiteral("instances"), instances, instanceToJson);
    writeList(json, QStringLiteral("cdFields"), cdFields, cdFieldToJson);
    writeList(json, QStringLiteral("cfTags"), cfTags, tagToJson);
    writeList(
        json, QStringLiteral("cfUnmanagedDevices"), cfUnmanagedDevices,
        [displayForm](const CFUnmanagedDevice& device) { return device.toJson(displayForm); });
    return json;
}

} // namespace CFAdaptor
