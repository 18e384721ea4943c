// Turning the text a user typed into the value the agent stores for a field,
// or refusing it with the one-line reason the command shows.

#include "cfattribute.h"
#include "cfdatetext_p.h"
#include "cfemailaddress.h"
#include "cfvaluemessages_p.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QRegExp>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <QUrl>

#include <limits>

namespace CFAdaptor {
namespace {

// The text limits are inclusive and count QString::size() units, so 200 characters pass a TypeText
// field and 201 are refused; a character outside the basic Unicode plane counts as two.
const int textLimit = 200;
const int multilineLimit = 10000;
const int richTextLimit = 200000;
const int identifierLimit = 100;
// Measured against the whole text, plus sign and blank included, so at most 14 digits fit.
const int phoneLimit = 15;
const qint64 secondsPerDay = 86400;

const char dateFormatMessage[] = "Value should be unsigned integer (seconds since start of UNIX "
                                 "epoch) or in ISO Date (yyyy-MM-dd) format";
const char dateTimeFormatMessage[] =
    "Value should be unsigned integer (seconds since start of UNIX "
    "epoch) or in ISO DateTime (yyyy-MM-ddTHH:mm:ss) format";

// The field patterns are written for whole-text matching, and with [A-Z] meant
// to take lower-case letters too.
bool matchesWhole(const QString& pattern, const QString& text)
{
    // exactMatch() succeeds only when the pattern covers the entire text, so the ^ and $ in some
    // patterns change nothing. In QRegExp \d also takes digits of other scripts, so a match alone
    // does not prove that a number conversion will succeed.
    return QRegExp(pattern, Qt::CaseInsensitive, QRegExp::RegExp).exactMatch(text);
}

QString ipv4Pattern()
{
    // The alternatives cover 0 to 199 (leading zeros allowed, as in "007"), 200 to 249 and 250 to
    // 255; "256" fits none of them.
    const QString octet = QStringLiteral("(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])");
    const QString dot = QStringLiteral(R"(\.)");
    return QLatin1Char('^') + octet + dot + octet + dot + octet + dot + octet + QLatin1Char('$');
}

QString ipv6Pattern()
{
    // The quantifier appended after group binds to its second bracket, the colon with its hex
    // digits. The first alternative therefore takes one or more groups on each side of "::", as in
    // "fe80::1:2", and the second takes eight groups joined by single colons.
    const QString group = QStringLiteral("((?:[0-9A-Fa-f]{1,4}))((?::[0-9A-Fa-f]{1,4}))");
    return QLatin1Char('^') + group + QLatin1String("*::") + group + QLatin1String("*|") + group +
           QLatin1String("{7}$");
}

QString acceptableOptionsMessage(const QMap<QString, QString>& options)
{
    // The keys are listed, since those are what the select fields compare with; QMap hands them
    // out in ascending order.
    return QStringLiteral("Acceptable values: %1")
        .arg(QStringList(options.keys()).join(QLatin1String(", ")));
}

QString longTextMessage(int length, int limit)
{
    return QStringLiteral("Value length (%1) should be less than %2 characters")
        .arg(QString::number(length), QString::number(limit));
}

// A count of whole seconds as the user may type it for dates and times.
bool wholeSeconds(const QString& text, qint64& seconds)
{
    // No sign is allowed and at least one digit is needed, so "-5" and the empty text are not
    // counts.
    if (!matchesWhole(QStringLiteral(R"(^\d+$)"), text))
        return false;
    bool converted = false;
    seconds = text.toLongLong(&converted, 10);
    // Digits beyond the 64-bit range fail here; the callers then try the text as a date or time,
    // where it is refused as well.
    return converted;
}

bool checkboxValue(const QString& text, QString& error, QJsonValue& stored)
{
    // Lower-casing lets "TRUE" or "No" through; the digits need no such step.
    const QString lower = text.toLower();
    if (text == QLatin1String("0") || lower == QLatin1String("false") ||
        lower == QLatin1String("no")) {
        stored = QJsonValue(false);
        return true;
    }
    if (text == QLatin1String("1") || lower == QLatin1String("true") ||
        lower == QLatin1String("yes")) {
        stored = QJsonValue(true);
        return true;
    }
    error = QStringLiteral("Acceptable values: 0, false, 1, true");
    return false;
}

bool integerValue(const CFAttribute& field, const QString& text, QString& error, QJsonValue& stored)
{
    // The number is read as 64 bits and then compared with the 32-bit bounds, so 2147483648 is
    // seen as too large instead of wrapping round.
    const qint64 lowest = std::numeric_limits<qint32>::min();
    const qint64 highest = std::numeric_limits<qint32>::max();
    bool converted = false;
    const qint64 number = text.toLongLong(&converted, 10);
    // The pattern is needed besides the conversion, because toLongLong() ignores white space
    // around the number; "+5" passes and is stored as 5.
    if (!matchesWhole(QStringLiteral(R"(^[+-]?\d+$)"), text) || !converted || number < lowest ||
        number > highest) {
        error = integerRangeMessage(lowest, highest);
        return false;
    }
    // The field's own filters come last and see the converted number. They are handed error
    // because nothing else on this path sets a reason.
    if (!field.checkValueForMatchAdvancedFilters(QVariant(qlonglong(number)), error, false, false))
        return false;
    stored = QJsonValue(number);
    return true;
}

bool decimalValue(const CFAttribute& field, QString text, QString& error, QJsonValue& stored)
{
    // With a point certain to be there, one pattern and one way of counting digits serve whole
    // numbers too: "12" becomes "12." with two digits before the point and none after. Empty text
    // becomes ".", which fits the pattern but fails the conversion.
    if (!text.contains(QLatin1Char('.')))
        text.append(QLatin1Char('.'));
    bool converted = false;
    const double number = text.toDouble(&converted);
    const int point = text.indexOf(QLatin1Char('.'));
    const bool hasSign = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'));
    // For "-12.5" the point is at 3, so there are 3 - 1 = 2 digits before it and 5 - 3 - 1 = 1
    // after it. Leading zeros count as digits.
    const int digitsBefore = point - (hasSign ? 1 : 0);
    const int digitsAfter = text.size() - point - 1;
    if (!matchesWhole(QStringLiteral(R"(^[+-]?\d*\.\d*$)"), text) || !converted ||
        digitsBefore > 7 || digitsAfter > 6) {
        error = QStringLiteral("Value should be Float between -9999999.999999 and 9999999.999999");
        return false;
    }
    if (!field.checkValueForMatchAdvancedFilters(QVariant(number), error, false, false))
        return false;
    stored = QJsonValue(number);
    return true;
}

bool limitedTextValue(const QString& text, int limit, QString& error, QJsonValue& stored)
{
    // Empty text passes, as only the upper bound is checked.
    if (text.size() > limit) {
        error = lengthLimitMessage(limit);
        return false;
    }
    stored = QJsonValue(text);
    return true;
}

bool encryptedTextValue(const CFAttribute& field, const QString& text, QString& error,
                        QJsonValue& stored)
{
    // No length or format is checked at this point; the field's filters alone decide.
    if (!field.checkValueForMatchAdvancedFilters(QVariant(text), error, false, false))
        return false;
    stored = QJsonValue(text);
    return true;
}

bool emailValue(const QString& text, QString& error, QJsonValue& stored)
{
    // checkEmailAddress() writes the reason into error itself.
    if (!checkEmailAddress(text, error))
        return false;
    stored = QJsonValue(text);
    return true;
}

bool urlValue(const QString& text, QString& error, QJsonValue& stored)
{
    // Only the https scheme fits, in any letter case because matchesWhole() ignores case; the
    // scheme's case is judged further down.
    const QString pattern = QStringLiteral(
        R"(https://(www\.)?[-a-zA-Z0-9@:%._+~#=]{1,256}\.[a-zA-Z0-9()]+\b([-a-zA-Z0-9-._~!*'();:%@&=+\$,/?#\[\]]*))");
    const QString invalid = QStringLiteral("Invalid URL or IP address");
    if (!matchesWhole(pattern, text)) {
        error = invalid;
        return false;
    }
    const QUrl url(text, QUrl::TolerantMode);
    // The parse is a second check after the pattern. Its tolerant corrections are not kept, since
    // the typed text is what gets stored.
    if (!url.isValid() || url.isRelative()) {
        error = invalid;
        return false;
    }
    // The pattern takes any case; the agent wants the scheme as QUrl writes it.
    if (!text.startsWith(url.scheme() + QLatin1String("://"), Qt::CaseSensitive)) {
        error = QStringLiteral("URL or IP address should start with 'scheme://'");
        return false;
    }
    stored = QJsonValue(text);
    return true;
}

bool ipAddressValue(const CFAttribute& field, const QString& text, QString& error,
                    QJsonValue& stored)
{
    // The two forms exclude each other, one needing dots and the other colons, so past the next
    // check exactly one flag is true. Both go to the filters to tell them which family the text
    // belongs to.
    const bool isIpv4 = matchesWhole(ipv4Pattern(), text);
    const bool isIpv6 = matchesWhole(ipv6Pattern(), text);
    if (!isIpv4 && !isIpv6) {
        error = QStringLiteral("Value should be in IPv4 or IPv6 format");
        return false;
    }
    if (!field.checkValueForMatchAdvancedFilters(QVariant(text), error, isIpv4, isIpv6))
        return false;
    stored = QJsonValue(text);
    return true;
}

bool phoneValue(const QString& text, QString& error, QJsonValue& stored)
{
    // After the plus come one to three digits, then a blank or a digit from 1 to 9, then more
    // digits, as in "+1 5551234567". The pattern alone would allow 19 characters, so the size
    // check sets the real upper bound.
    if (!matchesWhole(QStringLiteral(R"(^\+[0-9]{1,3}[ 1-9]\d{1,14}$)"), text) ||
        text.size() > phoneLimit) {
        error = QStringLiteral("Value should be in E.164 phone number format");
        return false;
    }
    stored = QJsonValue(text);
    return true;
}

bool multiSelectValue(const QMap<QString, QString>& options, QString text, QString& error,
                      QJsonValue& stored)
{
    // Blanks, semicolons and commas all separate. "a; b" becomes "a,,b", and dropping the empty
    // part leaves a and b, which are stored as "a, b".
    text.replace(QLatin1Char(' '), QLatin1Char(',')).replace(QLatin1Char(';'), QLatin1Char(','));
    QStringList parts = text.split(QLatin1Char(','));
    parts.removeAll(QString());
    // Text that is empty or holds only separators selects nothing and is refused, rather than
    // accepted as an empty choice.
    bool accepted = !parts.isEmpty();
    for (const QString& part : qAsConst(parts)) {
        if (!options.contains(part)) {
            accepted = false;
            break;
        }
    }
    if (!accepted) {
        error = acceptableOptionsMessage(options);
        return false;
    }
    // Parts keep the order they were typed in, and a repeated one stays repeated.
    stored = QJsonValue(parts.join(QLatin1String(", ")));
    return true;
}

bool dropdownValue(const QMap<QString, QString>& options, const QString& text, QString& error,
                   QJsonValue& stored)
{
    // The text must equal a key exactly, case included; the value mapped to that key is not
    // compared.
    if (!options.contains(text)) {
        error = acceptableOptionsMessage(options);
        return false;
    }
    stored = QJsonValue(text);
    return true;
}

// Milliseconds since the epoch, UTC, from seconds or ISO text; false when the
// text is neither.
bool epochMSecsFromText(const QString& text, bool withTime, qint64& msecs)
{
    qint64 seconds = 0;
    if (wholeSeconds(text, seconds)) {
        // Beyond this the milliseconds no longer fit the agent's 64-bit number.
        if (seconds > std::numeric_limits<qint64>::max() / 1000)
            return false;
        msecs = seconds * 1000;
        return true;
    }
    if (!withTime) {
        const QDate date = dateFromText(text);
        if (!date.isValid())
            return false;
        msecs = QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        return true;
    }
    // Date and time are read apart and joined as UTC: read as one local
    // date-time, a time that the local clock skips would be refused.
    const int separator = text.indexOf(QLatin1Char('T'));
    if (separator < 0)
        return false;
    const QDate date = dateFromText(text.left(separator));
    const QTime time = timeFromText(text.mid(separator + 1));
    if (!date.isValid() || !time.isValid())
        return false;
    msecs = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    return true;
}

// Serves both date types; withTime picks the accepted ISO form and the message. A moment before
// 1970 can be given only as ISO text and becomes a negative count.
bool dateValue(const CFAttribute& field, bool withTime, const QString& text, QString& error,
               QJsonValue& stored)
{
    qint64 msecs = 0;
    if (!epochMSecsFromText(text, withTime, msecs)) {
        error = QLatin1String(withTime ? dateTimeFormatMessage : dateFormatMessage);
        return false;
    }
    // The filters receive milliseconds, the same unit that is stored, not the seconds the user may
    // have typed.
    if (!field.checkValueForMatchAdvancedFilters(QVariant(qlonglong(msecs)), error, false, false))
        return false;
    stored = QJsonValue(msecs);
    return true;
}

bool timeValue(const QString& text, QString& error, QJsonValue& stored)
{
    qint64 seconds = 0;
    if (!wholeSeconds(text, seconds)) {
        const QTime time = timeFromText(text);
        if (!time.isValid()) {
            error = QStringLiteral("Value should be unsigned integer (seconds since start of the "
                                   "day) or in ISO Time (HH:mm:ss) format");
            return false;
        }
        stored = QJsonValue(qint64(time.msecsSinceStartOfDay()));
        return true;
    }
    // Judged in seconds, so that a huge count cannot overflow when scaled.
    if (seconds > secondsPerDay) {
        error = QStringLiteral("Value should be between 0 and %1").arg(secondsPerDay);
        return false;
    }
    stored = QJsonValue(seconds * 1000);
    return true;
}

bool richTextValue(const QString& text, QString& error, QJsonValue& stored)
{
    // The markup counts towards the limit, not just the readable text.
    if (text.size() > richTextLimit) {
        error = longTextMessage(text.size(), richTextLimit);
        return false;
    }
    // Each tag (with a tag right after it) becomes a blank, then every run of
    // white space one blank.
    QString plain = text;
    // "<p>Hi</p>" becomes " Hi ", which trimming below turns into "Hi". Entities such as "&amp;"
    // are not decoded.
    plain.replace(QRegularExpression(QStringLiteral("<[^>]*>.*?(<[^>]*>)?")), QStringLiteral(" "));
    plain.replace(QRegularExpression(QStringLiteral(R"([\s\n]+)")), QStringLiteral(" "));
    QJsonObject object;
    // The typed markup is stored unchanged beside its plain form.
    object.insert(QStringLiteral("html"), text);
    object.insert(QStringLiteral("text"), plain.trimmed());
    stored = object;
    return true;
}

bool identifierValue(const QJsonObject& advancedSettings, QString text, QString& error,
                     QJsonValue& stored)
{
    // This limit and the blank check judge the typed text alone; prefix and suffix are added
    // later, so the stored value may be longer than 100.
    if (text.size() > identifierLimit) {
        error = longTextMessage(text.size(), identifierLimit);
        return false;
    }
    if (text.contains(QLatin1Char(' '))) {
        error = QStringLiteral("Value cannot contain spaces");
        return false;
    }
    const QString key = QStringLiteral("identifier");
    if (!advancedSettings.isEmpty() && advancedSettings.contains(key)) {
        // With prefix "A-" and suffix "-Z", the text "7" is stored as "A-7-Z". An entry of the
        // wrong JSON type reads as an empty object or string and adds nothing.
        const QJsonObject identifier = advancedSettings.value(key).toObject();
        if (identifier.contains(QLatin1String("prefix")))
            text.prepend(identifier.value(QLatin1String("prefix")).toString());
        if (identifier.contains(QLatin1String("suffix")))
            text.append(identifier.value(QLatin1String("suffix")).toString());
    }
    stored = QJsonValue(text);
    return true;
}

} // namespace

// Hands the text to the check for the field's type, which fills either stored or error. The checks
// never touch rawValue, so a refused text leaves the field's earlier value in place.
bool CFAttribute::setValue(QString text, QString& error)
{
    // Clears a reason left by an earlier call, since the checks write error only when they refuse.
    error.clear();
    QJsonValue stored;
    bool accepted = false;
    switch (type()) {
    case TypeCheckbox:
        accepted = checkboxValue(text, error, stored);
        break;
    case TypeNumeric:
        accepted = integerValue(*this, text, error, stored);
        break;
    case TypeDecimal:
        accepted = decimalValue(*this, text, error, stored);
        break;
    case TypeText:
        accepted = limitedTextValue(text, textLimit, error, stored);
        break;
    case TypeTextMultiline:
        accepted = limitedTextValue(text, multilineLimit, error, stored);
        break;
    case TypeTextEncrypted:
        accepted = encryptedTextValue(*this, text, error, stored);
        break;
    case TypeEmail:
        accepted = emailValue(text, error, stored);
        break;
    case TypeUrl:
        accepted = urlValue(text, error, stored);
        break;
    case TypeIpAddress:
        accepted = ipAddressValue(*this, text, error, stored);
        break;
    case TypePhone:
        accepted = phoneValue(text, error, stored);
        break;
    case TypeMultiSelect:
        accepted = multiSelectValue(valueOptions, text, error, stored);
        break;
    case TypeDropdown:
        accepted = dropdownValue(valueOptions, text, error, stored);
        break;
    case TypeNodeMultiSelect:
    case TypeClientMultiSelect:
    case TypeClientLocationMultiSelect:
    case TypeClientDocumentMultiSelect:
    case TypeNodeDropdown:
    case TypeClientDropdown:
    case TypeClientLocationDropdown:
    case TypeClientDocumentDropdown:
    case TypeAttachment:
        // These types can be read but not set from text, so accepted stays false whatever was
        // typed.
        error = QStringLiteral("Field is read-only");
        break;
    case TypeDate:
        accepted = dateValue(*this, false, text, error, stored);
        break;
    case TypeDateTime:
        accepted = dateValue(*this, true, text, error, stored);
        break;
    case TypeTime:
        accepted = timeValue(text, error, stored);
        break;
    case TypeWysiwyg:
        accepted = richTextValue(text, error, stored);
        break;
    case TypeIdentifier:
        accepted = identifierValue(advancedSettings, text, error, stored);
        break;
    // A field of unknown type is refused with error left empty, so callers must go by the return
    // value.
    case TypeUnknown:
        break;
    }
    if (accepted)
        rawValue = stored;
    return accepted;
}

} // namespace CFAdaptor
