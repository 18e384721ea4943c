// The input rules that a field's definition may carry in its advanced
// settings, applied to a value that has already passed its type's checks.
// Odd or mistyped settings never count as an error: they only widen or narrow
// what is accepted, the way the agent's own reading of them does.

#include "cfattribute.h"
#include "cfdatetext_p.h"
#include "cfvaluemessages_p.h"
#include "cfwholenumber_p.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QStringList>

#include <limits>
#include <utility>

namespace CFAdaptor {
namespace {

// Bounds for a decimal field whose range leaves an end open. Their six decimals match the
// precision used in the range message.
const double decimalLowest = -9999999.999999;
const double decimalHighest = 9999999.999999;
// Applies when the settings have no maxCharacters key.
const int encryptedTextLimit = 200;

// Which input rules a type's values are checked against.
enum class Rules
{
    IntegerRange,
    DecimalRange,
    Complexity,
    AddressFamily,
    DateFilter,
    None
};

Rules rulesOf(CFAttribute::Type type)
{
    // Both date types share one rule set, though dateAllowed still tells them apart for INCLUDE.
    // The types listed last leave the switch and have no rules.
    switch (type) {
    case CFAttribute::TypeNumeric:
        return Rules::IntegerRange;
    case CFAttribute::TypeDecimal:
        return Rules::DecimalRange;
    case CFAttribute::TypeTextEncrypted:
        return Rules::Complexity;
    case CFAttribute::TypeIpAddress:
        return Rules::AddressFamily;
    case CFAttribute::TypeDate:
    case CFAttribute::TypeDateTime:
        return Rules::DateFilter;
    case CFAttribute::TypeCheckbox:
    case CFAttribute::TypeText:
    case CFAttribute::TypeEmail:
    case CFAttribute::TypeUrl:
    case CFAttribute::TypePhone:
    case CFAttribute::TypeTextMultiline:
    case CFAttribute::TypeMultiSelect:
    case CFAttribute::TypeNodeMultiSelect:
    case CFAttribute::TypeClientMultiSelect:
    case CFAttribute::TypeClientLocationMultiSelect:
    case CFAttribute::TypeClientDocumentMultiSelect:
    case CFAttribute::TypeDropdown:
    case CFAttribute::TypeNodeDropdown:
    case CFAttribute::TypeClientDropdown:
    case CFAttribute::TypeClientLocationDropdown:
    case CFAttribute::TypeClientDocumentDropdown:
    case CFAttribute::TypeTime:
    case CFAttribute::TypeAttachment:
    case CFAttribute::TypeWysiwyg:
    case CFAttribute::TypeIdentifier:
    case CFAttribute::TypeUnknown:
        break;
    }
    return Rules::None;
}

// The key of the advanced settings that holds the rules; without it the
// rules do not apply.
QString sectionKey(Rules rules)
{
    // Whole and decimal numbers share one section and differ only in how its bounds are read. The
    // empty key returned for None tells the caller to accept the value.
    switch (rules) {
    case Rules::IntegerRange:
    case Rules::DecimalRange:
        return QStringLiteral("numericRange");
    case Rules::Complexity:
        return QStringLiteral("complexityRules");
    case Rules::AddressFamily:
        return QStringLiteral("ipAddressType");
    case Rules::DateFilter:
        return QStringLiteral("dateFilters");
    case Rules::None:
        break;
    }
    return QString();
}

bool hasBound(const QJsonObject& range, const QString& key)
{
    // A bound set to null counts as absent, so the default for that end applies.
    return range.contains(key) && !range.value(key).isNull();
}

bool integerAllowed(const QJsonObject& range, qint64 number, QString& error)
{
    const QString minKey = QStringLiteral("min");
    const QString maxKey = QStringLiteral("max");
    // An open end falls back to the 32-bit limit, even though the number itself has 64 bits. With
    // only min 10 set, 9 is refused, 10 is accepted, and so is everything up to 2147483647.
    const qint64 lowest = hasBound(range, minKey) ? jsonWholeNumber(range.value(minKey))
                                                  : std::numeric_limits<qint32>::min();
    const qint64 highest = hasBound(range, maxKey) ? jsonWholeNumber(range.value(maxKey))
                                                   : std::numeric_limits<qint32>::max();
    // Both ends are inclusive. Unlike a date range, reversed bounds are not swapped, so a min
    // above max refuses every number.
    if (number < lowest || number > highest) {
        error = integerRangeMessage(lowest, highest);
        return false;
    }
    return true;
}

bool decimalAllowed(const QJsonObject& range, double number, QString& error)
{
    const QString minKey = QStringLiteral("min");
    const QString maxKey = QStringLiteral("max");
    // A bound that is present but not a JSON number reads as 0, not as the default. With only max
    // 2.5 set, the accepted range is -9999999.999999 to 2.5.
    const double lowest = hasBound(range, minKey) ? range.value(minKey).toDouble() : decimalLowest;
    const double highest =
        hasBound(range, maxKey) ? range.value(maxKey).toDouble() : decimalHighest;
    if (number < lowest || number > highest) {
        error = QStringLiteral("Value should be Float between %1 and %2")
                    .arg(QString::number(lowest, 'f', 6), QString::number(highest, 'f', 6));
        return false;
    }
    return true;
}

template<typename Test>
bool containsChar(const QString& text, Test test)
{
    // Stops at the first match; an empty text has none, so it fails each of the character rules
    // that is switched on.
    for (const QChar c : text) {
        if (test(c))
            return true;
    }
    return false;
}

bool encryptedTextAllowed(const QJsonObject& settings, const QString& text, QString& error)
{
    // If the section is not an object, every flag below reads as off, but the length limit still
    // applies.
    const QJsonObject rules = settings.value(QLatin1String("complexityRules")).toObject();
    const QString limitKey = QStringLiteral("maxCharacters");
    // The limit stands beside the rules, not inside them.
    const int limit =
        settings.contains(limitKey) ? settings.value(limitKey).toInt() : encryptedTextLimit;
    // size() counts UTF-16 units, so a character outside the basic plane counts as two. A
    // maxCharacters that is not a whole number reads as 0 and lets only an empty text through.
    if (text.size() > limit) {
        error = lengthLimitMessage(limit);
        return false;
    }
    // A flag is on only when it is JSON true. The rules are tested in a fixed order and the first
    // one broken supplies the message: with the digit and upper case rules on, "abc" is refused
    // for its missing digit and the upper case test is not reached.
    auto ruleOn = [&rules](const char* flag) {
        return rules.value(QLatin1String(flag)).toBool(false);
    };
    if (ruleOn("greaterOrEqualThanSixCharacters") && text.size() < 6) {
        error = QStringLiteral("Value should contains 6 or more symbols");
        return false;
    }
    // The character tests go by Unicode category, so digits and letters of other scripts count
    // too.
    if (ruleOn("mustContainOneInteger") &&
        !containsChar(text, [](QChar c) { return c.isDigit(); })) {
        error = QStringLiteral("Value should contains one or more digits");
        return false;
    }
    if (ruleOn("mustContainOneLowercaseLetter") &&
        !containsChar(text, [](QChar c) { return c.isLower(); })) {
        error = QStringLiteral("Value should contains one or more lower case symbols");
        return false;
    }
    if (ruleOn("mustContainOneUppercaseLetter") &&
        !containsChar(text, [](QChar c) { return c.isUpper(); })) {
        error = QStringLiteral("Value should contains one or more upper case symbols");
        return false;
    }
    return true;
}

bool ipAddressAllowed(const QJsonObject& settings, bool isIpv4, bool isIpv6, QString& error)
{
    // The address is not parsed here; the verdict rests on the caller's two match flags. Any
    // family other than these two words, or none, leaves both kinds allowed.
    const QString family = settings.value(QLatin1String("ipAddressType")).toString();
    if (family == QLatin1String("IPV4") && !isIpv4) {
        error = QStringLiteral("Value should be in IPv4 format");
        return false;
    }
    if (family == QLatin1String("IPV6") && !isIpv6) {
        error = QStringLiteral("Value should be in IPv6 format");
        return false;
    }
    return true;
}

// A "selected" entry is a date, optionally followed by a blank and more text.
QDate selectedDate(const QJsonValue& entry)
{
    const QString text = entry.toString();
    const int blank = text.indexOf(QLatin1Char(' '));
    return dateFromText(blank < 0 ? text : text.left(blank));
}

QList<QDate> selectedDateList(const QJsonObject& filter)
{
    QList<QDate> dates;
    const QJsonArray selected = filter.value(QLatin1String("selected")).toArray();
    for (const QJsonValue& entry : selected) {
        // Blank entries are skipped, but an unreadable one stays in the list as an invalid date.
        // It matches no valid date and appears as an empty text in the message.
        if (!entry.toString().trimmed().isEmpty())
            dates.append(selectedDate(entry));
    }
    return dates;
}

QString joinedDates(const QList<QDate>& dates)
{
    QStringList texts;
    for (const QDate& date : dates)
        texts.append(date.toString(Qt::ISODate));
    return texts.join(QLatin1String(", "));
}

bool dateAllowed(const QJsonObject& settings, CFAttribute::Type type, qint64 msecs, QString& error)
{
    // The value comes in milliseconds since the epoch, although the messages name seconds as the
    // input form.
    const QJsonObject filter = settings.value(QLatin1String("dateFilters")).toObject();
    const QString kind = filter.value(QLatin1String("type")).toString();
    // Only the UTC calendar day counts, whatever the time of day.
    const QDate date = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).date();

    // An empty list excludes nothing, while an empty INCLUDE list refuses every date.
    if (kind == QLatin1String("EXCLUDE")) {
        const QList<QDate> excluded = selectedDateList(filter);
        if (excluded.contains(date)) {
            error = QStringLiteral("Value should be unsigned integer (seconds since start of UNIX "
                                   "epoch) or ISO equivalent outside the exclude list: %1")
                        .arg(joinedDates(excluded));
            return false;
        }
        return true;
    }
    if (kind == QLatin1String("RANGE")) {
        const QJsonArray selected = filter.value(QLatin1String("selected")).toArray();
        // A range needs two entries, so a shorter list refuses every value, whatever its date.
        // Blank entries count here, because the raw array is used and not selectedDateList.
        if (selected.size() < 2) {
            error = QStringLiteral("Wrong date filter. Check it in UI please");
            return false;
        }
        // Only the first and last entries matter; any between them are ignored.
        QDate lowest = selectedDate(selected.first());
        QDate highest = selectedDate(selected.last());
        // The ends may come in either order: 2024-03-10 followed by 2024-03-01 accepts 1 to 10
        // March, both days included.
        if (highest < lowest)
            std::swap(lowest, highest);
        if (date < lowest || date > highest) {
            error = QStringLiteral("Value should be unsigned integer (seconds since start of UNIX "
                                   "epoch) or ISO equivalent between %1 and %2")
                        .arg(lowest.toString(Qt::ISODate), highest.toString(Qt::ISODate));
            return false;
        }
        return true;
    }
    if (kind == QLatin1String("PAST_DATES_ONLY") || kind == QLatin1String("FUTURE_DATES_ONLY")) {
        // Today is taken in UTC to match the value's UTC day; a local date could be off by one
        // near midnight. Today itself is refused by both kinds: on 5 March, the past ends on the
        // 4th and the future begins on the 6th.
        const QDate today = QDateTime::currentDateTimeUtc().date();
        if (kind == QLatin1String("PAST_DATES_ONLY") && date >= today) {
            error = QStringLiteral("Value should be unsigned integer (seconds since start of UNIX "
                                   "epoch) or ISO equivalent less than %1")
                        .arg(today.toString(Qt::ISODate));
            return false;
        }
        if (kind == QLatin1String("FUTURE_DATES_ONLY") && date <= today) {
            error = QStringLiteral("Value should be unsigned integer (seconds since start of UNIX "
                                   "epoch) or ISO equivalent bigger than %1")
                        .arg(today.toString(Qt::ISODate));
            return false;
        }
        return true;
    }
    // The include list binds plain dates only. A date-time field with this kind falls through and
    // is accepted, as is any value under an unknown or missing kind.
    if (kind == QLatin1String("INCLUDE") && type == CFAttribute::TypeDate) {
        const QList<QDate> included = selectedDateList(filter);
        if (!included.contains(date)) {
            error = QStringLiteral("Value should be unsigned integer (seconds since start of UNIX "
                                   "epoch) or ISO equivalent inside the include list: %1")
                        .arg(joinedDates(included));
            return false;
        }
    }
    return true;
}

} // namespace

// On refusal, error holds the message of the rule that was broken; on acceptance it is left
// untouched. What candidate must hold depends on the type: a whole number, a decimal, a text, or
// milliseconds since the epoch for the date types. The two match flags matter only for address
// fields.
bool CFAttribute::checkValueForMatchAdvancedFilters(QVariant candidate, QString& error,
                                                    bool matchedIpv4, bool matchedIpv6) const
{
    const Type fieldType = type();
    const Rules rules = rulesOf(fieldType);
    const QString key = sectionKey(rules);
    // The section's presence switches on the whole rule set. For encrypted text this covers the
    // length limit too: maxCharacters without complexityRules is not applied here.
    if (key.isEmpty() || advancedSettings.isEmpty() || !advancedSettings.contains(key))
        return true;

    switch (rules) {
    // The number checks get only their section, and one that is not an object reads as empty,
    // leaving the default bounds. The other checks get the whole settings and look up their own
    // keys, since maxCharacters lies outside its section.
    case Rules::IntegerRange:
        return integerAllowed(advancedSettings.value(key).toObject(), candidate.toLongLong(),
                              error);
    case Rules::DecimalRange:
        return decimalAllowed(advancedSettings.value(key).toObject(), candidate.toDouble(), error);
    case Rules::Complexity:
        return encryptedTextAllowed(advancedSettings, candidate.toString(), error);
    case Rules::AddressFamily:
        return ipAddressAllowed(advancedSettings, matchedIpv4, matchedIpv6, error);
    case Rules::DateFilter:
        return dateAllowed(advancedSettings, fieldType, candidate.toLongLong(), error);
    // Not reached, because None has an empty key and returned above; it is listed so that the
    // switch names every enumerator.
    case Rules::None:
        break;
    }
    return true;
}

} // namespace CFAdaptor
