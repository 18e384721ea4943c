// The answer of the agent as the text the tool prints.

#include "cfoperation.h"
#include "compactjson_p.h"

#include <utility>

namespace CFAdaptor {

namespace {

// Both values go in at once, so a "%1" or "%2" that a value brings in stays as it is.
QString pair(const QString& key, const QString& value)
{
    return QStringLiteral("%1=%2").arg(key, value);
}

// QMap keeps the options in ascending order of uid.
QStringList optionLines(const CFAttribute& field)
{
    QStringList lines;
    for (auto it = field.valueOptions.constBegin(); it != field.valueOptions.constEnd(); ++it)
        lines.append(pair(it.key(), it.value()));
    return lines;
}

QStringList infoLines(const CFAttribute& field)
{
    const QString advancedSettings = compactJson(field.advancedSettings);
    return {
        QStringLiteral("Attribute Id: %1").arg(QString::number(field.getAttrId())),
        QStringLiteral("Attribute Name: %1").arg(field.attributeName),
        QStringLiteral("Attribute Scope: %1").arg(field.attributeScope),
        QStringLiteral("Attribute Type: %1").arg(field.typeString()),
        QStringLiteral("Entity Type: %1").arg(field.entityType),
        QStringLiteral("Script Permission: %1").arg(field.scriptPermission),
        QStringLiteral("ValueByType: %1").arg(field.valueToString()),
        QStringLiteral("ValueRaw: %1").arg(field.valueToRawString()),
        QStringLiteral("Value Id: %1").arg(QString::number(field.valueId.toDouble(0), 'g', 6)),
        QStringLiteral("Advanced Settings: %1").arg(advancedSettings),
        QStringLiteral("Value Options: %1").arg(optionLines(field).join(QStringLiteral("; "))),
        QStringLiteral("Value Update Time: %1").arg(QString::number(field.updateTime)),
    };
}

QStringList fieldLines(CFOperation::OperationType cmd, const CFAttribute& field)
{
    switch (cmd) {
    case CFOperation::OperationTypeGetAll:
        return {pair(field.attributeName, field.valueToString())};
    case CFOperation::OperationTypeInfo:
        return infoLines(field);
    case CFOperation::OperationTypeOptions:
        return optionLines(field);
    default:
        return {field.valueToString()};
    }
}

// The answer's text, line by line as the lines are made: each is cut by the mode
// and joined on at once, so a long list is never held both as lines and as text.
// "keys" keeps what stands before the first "=", "values" what follows the last;
// any other mode keeps nothing.
class AnswerLines
{
public:
    explicit AnswerLines(const QString& mode) : m_mode(mode) {}

    void append(const QString& line)
    {
        if (!startLine())
            return;
        if (m_mode == QLatin1String("keys"))
            m_text += line.leftRef(line.indexOf(QLatin1Char('=')));
        else if (m_mode == QLatin1String("values"))
            m_text += line.midRef(line.lastIndexOf(QLatin1Char('=')) + 1);
        else
            m_text += line;
    }
    void append(const QStringList& lines)
    {
        for (const QString& line : lines)
            append(line);
    }
    // The line pair(key, value), made only when the mode cuts it.
    void appendPair(const QString& key, const QString& value)
    {
        if (!m_mode.isEmpty()) {
            append(pair(key, value));
            return;
        }
        startLine();
        m_text += key;
        m_text += QLatin1Char('=');
        m_text += value;
    }
    QString text() { return std::move(m_text).trimmed(); }

private:
    // False when the mode keeps no line; else the line end before every line but
    // the first is written.
    bool startLine()
    {
        if (!m_mode.isEmpty() && m_mode != QLatin1String("keys") &&
            m_mode != QLatin1String("values"))
            return false;
        if (m_count++ > 0)
            m_text += QLatin1Char('\n');
        return true;
    }

    const QString& m_mode;
    QString m_text;
    int m_count = 0;
};

// The one list of the answer, besides its fields, that the command speaks about.
void listLines(const CFOperation& answer, AnswerLines& lines)
{
    switch (answer.cmd) {
    case CFOperation::OperationTypeTemplates:
        for (const CDTemplate& docTemplate : answer.templates)
            lines.appendPair(docTemplate.id, docTemplate.name);
        break;
    case CFOperation::OperationTypeInstances:
        for (const CDInstance& instance : answer.instances) {
            if (instance.created)
                lines.appendPair(instance.id, instance.name);
        }
        break;
    case CFOperation::OperationTypeDocsOptionsByName:
    case CFOperation::OperationTypeDocsOptionsByTemplateName:
        for (const CDCFAttribute& docField : answer.cdFields)
            lines.append(optionLines(docField.attribute));
        break;
    case CFOperation::OperationTypeDocsGetByName:
    case CFOperation::OperationTypeDocsGetById:
    case CFOperation::OperationTypeDocsGetByTemplateName:
    case CFOperation::OperationTypeDocsSetByName:
    case CFOperation::OperationTypeDocsClearByName:
    case CFOperation::OperationTypeDocsSetByTemplateName:
    case CFOperation::OperationTypeDocsClearByTemplateName:
        for (const CDCFAttribute& docField : answer.cdFields)
            lines.append(docField.attribute.valueToString());
        break;
    case CFOperation::OperationTypeDocsGetAllById:
    case CFOperation::OperationTypeDocsGetAllByName:
        for (const CDCFAttribute& docField : answer.cdFields)
            lines.appendPair(docField.attribute.attributeName, docField.attribute.valueToString());
        break;
    case CFOperation::OperationTypeTagGetListAssigned:
    case CFOperation::OperationTypeTagGetListAvailable:
    case CFOperation::OperationTypeTagSet:
    case CFOperation::OperationTypeTagClear:
        for (const CFDeviceTag& tag : answer.cfTags)
            lines.append(tag.name);
        break;
    case CFOperation::OperationTypeUnmanagedNew:
    case CFOperation::OperationTypeUnmanagedSet:
    case CFOperation::OperationTypeUnmanagedGet:
        for (const CFUnmanagedDevice& device : answer.cfUnmanagedDevices)
            lines.append(QStringLiteral("%1 (id=%2)")
                             .arg(device.name.value_or(QString()), QString::number(device.id)));
        break;
    case CFOperation::OperationTypeUserSet:
        if (!answer.cmdParams.isEmpty())
            lines.append(QStringLiteral("User Email: %1").arg(answer.cmdParams.first()));
        break;
    default:
        // The lookups and the plain field commands speak only through their fields.
        break;
    }
}

} // namespace

QString CFOperation::toString(QString mode)
{
    if (res == 1)
        return errorText;

    AnswerLines lines(mode);
    for (const CFAttribute& field : fields)
        lines.append(fieldLines(cmd, field));
    listLines(*this, lines);
    return lines.text();
}

} // namespace CFAdaptor
