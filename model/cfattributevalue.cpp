/*
 * Converts a field's stored JSON value into text or a QVariant without changing it. Field types
 * are first reduced to a few kinds, and both valueToString(), through convertJsonValueToString(),
 * and value() choose their conversion by that kind. Dates and times are stored as milliseconds in
 * UTC; the text form gives them in seconds, while value() returns Qt date and time objects.
 * valueToRawString() stands apart: it goes by the JSON type actually held and ignores the field's
 * type.
 */
#include "cfattribute.h"

#include "cfwholenumber_p.h"
#include "compactjson_p.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTime>

#include <limits>

namespace CFAdaptor {

namespace {

// Types with the same stored form share a kind. A new kind needs a case in both
// convertJsonValueToString() and value(), or it ends in their empty results.
enum class ValueKind
{
    Bool,
    WholeNumber,
    Number,
    String,
    Selection,
    Moment,
    TimeOfDay,
    Document,
    Rich,
    None
};

ValueKind kindOf(CFAttribute::Type type)
{
    switch (type) {
    case CFAttribute::TypeCheckbox:
        return ValueKind::Bool;
    case CFAttribute::TypeNumeric:
        return ValueKind::WholeNumber;
    case CFAttribute::TypeDecimal:
        return ValueKind::Number;
    case CFAttribute::TypeText:
    case CFAttribute::TypeTextEncrypted:
    case CFAttribute::TypeEmail:
    case CFAttribute::TypeUrl:
    case CFAttribute::TypeIpAddress:
    case CFAttribute::TypePhone:
    case CFAttribute::TypeTextMultiline:
    // These two hold option keys as plain text, the way setValue() stores them, unlike the node
    // and client selections below, which may hold records.
    case CFAttribute::TypeMultiSelect:
    case CFAttribute::TypeDropdown:
    case CFAttribute::TypeIdentifier:
        return ValueKind::String;
    case CFAttribute::TypeNodeMultiSelect:
    case CFAttribute::TypeClientMultiSelect:
    case CFAttribute::TypeClientLocationMultiSelect:
    case CFAttribute::TypeClientDocumentMultiSelect:
    case CFAttribute::TypeNodeDropdown:
    case CFAttribute::TypeClientDropdown:
    case CFAttribute::TypeClientLocationDropdown:
    case CFAttribute::TypeClientDocumentDropdown:
        return ValueKind::Selection;
    case CFAttribute::TypeDate:
    case CFAttribute::TypeDateTime:
        return ValueKind::Moment;
    case CFAttribute::TypeTime:
        return ValueKind::TimeOfDay;
    case CFAttribute::TypeAttachment:
        return ValueKind::Document;
    case CFAttribute::TypeWysiwyg:
        return ValueKind::Rich;
    case CFAttribute::TypeUnknown:
        break;
    }
    return ValueKind::None;
}

// Selections the agent fills in come as a name, or as the records chosen.
QString selectionText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return compactJson(value.toObject());
    if (value.isArray())
        return compactJson(value.toArray());
    // Reached for a number, a bool or an undefined value; both callers deal with null before they
    // get here.
    return QStringLiteral("undefined");
}

// At most six decimals, trailing zeros dropped, and the point with them when
// nothing follows it; zeros before the point stay (100 stays "100").
QString decimalText(double number)
{
    // 12.5 is written as "12.500000" and cut to "12.5"; 100 is written as "100.000000", where the
    // loop stops at the point and "100" is left.
    const QString fixed = QString::number(number, 'f', 6);
    int last = fixed.size() - 1;
    while (last >= 0 && fixed.at(last) == QLatin1Char('0'))
        --last;
    if (last >= 0 && fixed.at(last) == QLatin1Char('.'))
        return fixed.left(last);
    return fixed.left(last + 1);
}

// Dates and times are milliseconds in UTC, whatever the machine's zone.
QDateTime utcMoment(const QJsonValue& value)
{
    return QDateTime::fromMSecsSinceEpoch(jsonWholeNumber(value), Qt::UTC);
}

// Saturating, since a double beyond the 64-bit range has no integer form.
qint64 truncatedToInt64(double number)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    // Only NaN differs from itself; it would pass both range checks below, and converting it to an
    // integer is undefined.
    if (number != number)
        return 0;
    // The largest qint64 has no exact double, so the test is against 2^63 itself, with equality
    // counted as too large. The lower bound -2^63 is exact and fits, hence the strict comparison
    // there.
    if (number >= limit)
        return std::numeric_limits<qint64>::max();
    if (number < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

} // namespace

QString CFAttribute::convertJsonValueToString(const QJsonValue& value, Type type)
{
    // Null means no value and gives empty text. An undefined value is not null in Qt and goes on
    // to the switch.
    if (value.isNull())
        return QString();

    switch (kindOf(type)) {
    case ValueKind::Bool:
        // Gives "1" or "0"; anything that is not a JSON bool counts as false.
        return QString::number(int(value.toBool(false)));
    case ValueKind::WholeNumber:
        return jsonWholeNumberText(value);
    case ValueKind::Number:
        return decimalText(value.toDouble());
    case ValueKind::String:
        return value.toString();
    case ValueKind::Selection:
        return selectionText(value);
    case ValueKind::Moment:
        // Back to the seconds that setValue() accepts: 86400500 gives "86400", the part below a
        // second being dropped.
        return QString::number(jsonWholeNumber(value) / 1000);
    case ValueKind::TimeOfDay:
        // Only the time within the day counts: 90000000 ms is 25 hours, which gives "3600".
        return QString::number(utcMoment(value).time().msecsSinceStartOfDay() / 1000);
    case ValueKind::Document:
        // A document field may hold one record or a list; a value that is neither reads as an
        // empty array.
        if (value.isObject())
            return compactJson(value.toObject());
        return compactJson(value.toArray());
    case ValueKind::Rich:
        return compactJson(value.toObject());
    case ValueKind::None:
        break;
    }
    return QString();
}

QString CFAttribute::valueToString() const
{
    return convertJsonValueToString(rawValue, type());
}

QString CFAttribute::valueToRawString() const
{
    switch (rawValue.type()) {
    case QJsonValue::Null:
        return QStringLiteral("QJsonValue::Null");
    case QJsonValue::Bool:
        return rawValue.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double: {
        const double number = rawValue.toDouble();
        // The double form keeps six significant digits, so 1234567 shows as 1.23457e+06 beside the
        // full 1234567.
        return QStringLiteral("as double: %1 / as long: %2")
            .arg(QString::number(number, 'g', 6), QString::number(truncatedToInt64(number)));
    }
    case QJsonValue::String:
        return rawValue.toString();
    case QJsonValue::Array:
        return QStringLiteral("QJsonValue::Array: %1").arg(compactJson(rawValue.toArray()));
    case QJsonValue::Object:
        return QStringLiteral("QJsonValue::Object: %1").arg(compactJson(rawValue.toObject()));
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("QJsonValue::Undefined");
}

QVariant CFAttribute::value() const
{
    const Type fieldType = type();
    // This makes a null QVariant of type Int, so callers can tell a missing value from a real 0
    // with isNull().
    if (rawValue.isNull() || fieldType == TypeUnknown)
        return QVariant(QVariant::Int);

    switch (kindOf(fieldType)) {
    case ValueKind::Bool:
        return QVariant(rawValue.toBool(false));
    case ValueKind::WholeNumber:
        return QVariant(qlonglong(jsonWholeNumber(rawValue)));
    case ValueKind::Number:
        return QVariant(rawValue.toDouble());
    case ValueKind::String:
        return QVariant(rawValue.toString());
    case ValueKind::Selection:
        return QVariant(selectionText(rawValue));
    case ValueKind::Moment:
        // Keeps the milliseconds and is marked as UTC, unlike the text form, which is whole
        // seconds.
        return QVariant(utcMoment(rawValue));
    case ValueKind::TimeOfDay:
        return QVariant(utcMoment(rawValue).time());
    case ValueKind::Document:
    case ValueKind::Rich:
        // Rich text shares this branch, so here an array is handed on for it too, while its text
        // form takes only an object.
        if (rawValue.isObject())
            return QVariant(rawValue.toObject());
        return QVariant(rawValue.toArray());
    case ValueKind::None:
        break;
    }
    return QVariant(QVariant::Int);
}

} // namespace CFAdaptor
