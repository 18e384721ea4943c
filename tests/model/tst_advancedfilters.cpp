// A field's own input rules from its advanced settings: which values each rule
// lets through, the exact reason when it does not, and how odd settings read.

#include "cfattribute.h"
#include "modeltesthelpers.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QtTest>

using CFAdaptor::CFAttribute;
using namespace ModelTest;

namespace {

// Checks how a field's advanced settings accept or refuse a value, and the exact message given for
// a refusal. Most cases are rows added through accept() and refuse(), which check() turns into a
// CFAttribute with a type and settings before calling its filter method. Rules that depend on the
// current day have their own table and test, because their expected message contains today's date.
// A last test changes the machine's time zone to show that listed dates are read without it.
QVariant utcMSecs(const QDate& date, int hour = 0, int minute = 0)
{
    // Candidates are milliseconds since the epoch in UTC, although the messages speak of seconds:
    // 2024-01-05 is 1704412800000.
    return qlonglong(QDateTime(date, QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch());
}

QVariant utcMSecs(int year, int month, int day, int hour = 0, int minute = 0)
{
    return utcMSecs(QDate(year, month, day), hour, minute);
}

// Put into the error text before each check. Finding it unchanged afterwards proves that an
// accepted value writes nothing, which an empty string could not show.
const QString earlierError = QStringLiteral("text left from an earlier check");

// Adds a row whose value must pass. The two flags are what the caller has found out about an
// address, and they stay false for other types.
void accept(const char* name, const QString& type, const QJsonObject& settings,
            const QVariant& candidate, bool ipv4 = false, bool ipv6 = false)
{
    QTest::newRow(name) << type << settings << candidate << ipv4 << ipv6 << true << earlierError;
}

// Adds a row whose value must fail with exactly this message. Like accept(), it streams in the
// column order of check_data() and works only after the columns are declared.
void refuse(const char* name, const QString& type, const QJsonObject& settings,
            const QVariant& candidate, const QString& error, bool ipv4 = false, bool ipv6 = false)
{
    QTest::newRow(name) << type << settings << candidate << ipv4 << ipv6 << false << error;
}

// All date refusals share this beginning and differ in the tail, so a change of wording is made
// here once.
QString dateMessage(const QString& tail)
{
    return "Value should be unsigned integer (seconds since start of UNIX epoch) or ISO "
           "equivalent " +
           tail;
}

} // namespace

class TestAdvancedFilters : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
    void relativeToToday_data();
    void relativeToToday();
    void dateListIgnoresLocalClockChanges();
};

void TestAdvancedFilters::check_data()
{
    // accept() and refuse() depend on this order and on these types, so a new column must be added
    // to both of them too.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QVariant>("candidate");
    QTest::addColumn<bool>("ipv4");
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("error");

    // When no rule applies, anything goes.
    accept("no settings", "NUMERIC", {}, qlonglong(1) << 40);
    // 1 << 40 is 1099511627776, far above the default maximum of 2147483647. That it passes shows
    // that without a "numericRange" section not even the default bounds apply.
    accept("other type's section only", "NUMERIC", jsonObject(R"({"complexityRules": {}})"),
           qlonglong(1) << 40);
    accept("type without rules", "TEXT", jsonObject(R"({"numericRange": {"max": 1}})"), "long");
    // The same empty include list refuses every day for a DATE field, so passing here means the
    // section is not read for TIME.
    accept("time has no date filters", "TIME",
           jsonObject(R"({"dateFilters": {"type": "INCLUDE", "selected": []}})"), qlonglong(0));
    accept("unknown type", "", jsonObject(R"({"numericRange": {"max": 1}})"), qlonglong(5));

    // Both bounds belong to the range: 1 and 10 pass, 0 and 11 do not.
    const QJsonObject oneToTen = jsonObject(R"({"numericRange": {"min": 1, "max": 10}})");
    const QString oneToTenMessage = QStringLiteral("Value should be Integer between 1 and 10");
    accept("integer: lower bound", "NUMERIC", oneToTen, qlonglong(1));
    accept("integer: upper bound", "NUMERIC", oneToTen, qlonglong(10));
    refuse("integer: below", "NUMERIC", oneToTen, qlonglong(0), oneToTenMessage);
    refuse("integer: above", "NUMERIC", oneToTen, qlonglong(11), oneToTenMessage);
    // A string is neither converted nor treated as missing: "5" becomes 0, so -1 is too low. The
    // missing max takes its default, as the message shows.
    refuse("integer: min as string counts as 0", "NUMERIC",
           jsonObject(R"({"numericRange": {"min": "5"}})"), qlonglong(-1),
           "Value should be Integer between 0 and 2147483647");
    // A null bound behaves like a missing one, unlike a string, which counts as 0.
    accept("integer: null max takes default", "NUMERIC",
           jsonObject(R"({"numericRange": {"min": 1, "max": null}})"), qlonglong(2147483647));
    refuse("integer: default bounds", "NUMERIC", jsonObject(R"({"numericRange": {}})"),
           qlonglong(2147483648LL), "Value should be Integer between -2147483648 and 2147483647");
    // The section only has to be present: even the number 5 switches the rule on with its default
    // bounds.
    refuse("integer: section not an object", "NUMERIC", jsonObject(R"({"numericRange": 5})"),
           qlonglong(-2147483649LL), "Value should be Integer between -2147483648 and 2147483647");
    // 1.6 is rounded to 2, not cut to 1, so the value 1 falls below the range.
    refuse("integer: fractional bound rounded", "NUMERIC",
           jsonObject(R"({"numericRange": {"min": 1.6, "max": 10}})"), qlonglong(1),
           "Value should be Integer between 2 and 10");
    // 1e19 exceeds the largest 64-bit integer, about 9.22e18. It is read as 0 and not held at the
    // maximum.
    refuse("integer: bound beyond 64 bits counts as 0", "NUMERIC",
           jsonObject(R"({"numericRange": {"min": 1e19, "max": 10}})"), qlonglong(-1),
           "Value should be Integer between 0 and 10");
    // Crossed number bounds are left as they stand, so no value fits. Date ranges differ: there
    // the bounds are swapped.
    refuse("integer: crossed bounds refuse all", "NUMERIC",
           jsonObject(R"({"numericRange": {"min": 10, "max": 1}})"), qlonglong(5),
           "Value should be Integer between 10 and 1");

    const QJsonObject zeroToOne = jsonObject(R"({"numericRange": {"min": 0, "max": 1}})");
    accept("decimal: upper bound", "DECIMAL", zeroToOne, 1.0);
    accept("decimal: lower bound", "DECIMAL", zeroToOne, 0.0);
    refuse("decimal: above", "DECIMAL", zeroToOne, 1.5,
           "Value should be Float between 0.000000 and 1.000000");
    // The bound is compared without tolerance, so a difference in the sixth decimal place is
    // enough to refuse.
    refuse("decimal: just below", "DECIMAL", zeroToOne, -0.000001,
           "Value should be Float between 0.000000 and 1.000000");
    // The default decimal bounds are much narrower than what a double can hold, and they are
    // themselves allowed.
    accept("decimal: default upper bound", "DECIMAL", jsonObject(R"({"numericRange": {}})"),
           9999999.999999);
    accept("decimal: default lower bound", "DECIMAL", jsonObject(R"({"numericRange": {}})"),
           -9999999.999999);
    refuse("decimal: above default bounds", "DECIMAL", jsonObject(R"({"numericRange": {}})"),
           10000000.0, "Value should be Float between -9999999.999999 and 9999999.999999");
    refuse("decimal: half as lower bound", "DECIMAL",
           jsonObject(R"({"numericRange": {"min": 0.5}})"), 0.25,
           "Value should be Float between 0.500000 and 9999999.999999");
    // As with integers, a text bound counts as 0, so -0.5 is refused although the default minimum
    // would let it pass.
    refuse("decimal: min as string counts as 0", "DECIMAL",
           jsonObject(R"({"numericRange": {"min": "x"}})"), -0.5,
           "Value should be Float between 0.000000 and 9999999.999999");

    // The section without any flag already switches on the default limit of 200 characters. The
    // limit itself is allowed, so 200 pass and 201 do not.
    const QJsonObject noFlags = jsonObject(R"({"complexityRules": {}})");
    const QString s200(200, QLatin1Char('s'));
    const QString limit200 = QStringLiteral("Value length should be less than 200 characters");
    accept("secret: 200 characters", "TEXT_ENCRYPTED", noFlags, s200);
    refuse("secret: 201 characters", "TEXT_ENCRYPTED", noFlags, s200 + "s", limit200);
    // The own limit stands beside "complexityRules", not inside it, and replaces the 200.
    const QJsonObject max8 = jsonObject(R"({"complexityRules": {}, "maxCharacters": 8})");
    accept("secret: at own limit", "TEXT_ENCRYPTED", max8, "12345678");
    refuse("secret: over own limit", "TEXT_ENCRYPTED", max8, "123456789",
           "Value length should be less than 8 characters");
    refuse("secret: limit inside rules is ignored", "TEXT_ENCRYPTED",
           jsonObject(R"({"complexityRules": {"maxCharacters": 8}})"), s200 + "s", limit200);
    // With the misplaced limit of 8, nine characters still pass, because the default of 200
    // applies.
    accept("secret: limit inside rules, short text", "TEXT_ENCRYPTED",
           jsonObject(R"({"complexityRules": {"maxCharacters": 8}})"), "123456789");
    // A limit given as a string becomes 0 and not the default, so a single character is too long
    // and only the empty text fits.
    refuse("secret: limit as string is 0", "TEXT_ENCRYPTED",
           jsonObject(R"({"complexityRules": {}, "maxCharacters": "8"})"), "a",
           "Value length should be less than 0 characters");
    accept("secret: limit 0, empty text", "TEXT_ENCRYPTED",
           jsonObject(R"({"complexityRules": {}, "maxCharacters": "8"})"), "");
    // A fractional limit is not rounded, unlike a fractional numeric bound: 8.5 gives 0.
    refuse("secret: fractional limit is 0", "TEXT_ENCRYPTED",
           jsonObject(R"({"complexityRules": {}, "maxCharacters": 8.5})"), "a",
           "Value length should be less than 0 characters");
    // The limit has no effect on its own, so 201 characters pass a limit of 8 when
    // "complexityRules" is missing.
    accept("secret: limit without rules", "TEXT_ENCRYPTED", jsonObject(R"({"maxCharacters": 8})"),
           s200 + "s");
    // A section of the wrong kind still switches on the default limit, but it sets no flags, as
    // the next row shows with a single letter.
    refuse("secret: rules not an object", "TEXT_ENCRYPTED",
           jsonObject(R"({"complexityRules": true})"), s200 + "s", limit200);
    accept("secret: rules not an object, no flags", "TEXT_ENCRYPTED",
           jsonObject(R"({"complexityRules": true})"), "a");

    // The rules are tried in a fixed order, and the first one broken gives the message: maximum
    // length, six characters, digit, lower case, upper case.
    const QJsonObject allFlags = jsonObject(R"({"complexityRules": {
        "greaterOrEqualThanSixCharacters": true, "mustContainOneInteger": true,
        "mustContainOneLowercaseLetter": true, "mustContainOneUppercaseLetter": true},
        "maxCharacters": 8})");
    // Nine letters with no digit and no capital break three rules, but only the length is
    // reported.
    refuse("secret: length before flags", "TEXT_ENCRYPTED", allFlags, "abcdefghi",
           "Value length should be less than 8 characters");
    refuse("secret: too short", "TEXT_ENCRYPTED", allFlags, "Ab1",
           "Value should contains 6 or more symbols");
    // A capital is missing here too, but the digit is checked first.
    refuse("secret: no digit", "TEXT_ENCRYPTED", allFlags, "abcdef",
           "Value should contains one or more digits");
    refuse("secret: no lower case", "TEXT_ENCRYPTED", allFlags, "ABCDE1",
           "Value should contains one or more lower case symbols");
    refuse("secret: no upper case", "TEXT_ENCRYPTED", allFlags, "abcde1",
           "Value should contains one or more upper case symbols");
    accept("secret: all rules met", "TEXT_ENCRYPTED", allFlags, "Abcde1");
    // The capital A with diaeresis is the only upper-case letter, so the check must go by Unicode
    // category and not by A to Z.
    accept("secret: non-Latin upper case", "TEXT_ENCRYPTED", allFlags,
           QString::fromUtf8("\u00C4bcde1"));
    // U+0663 is an Arabic-Indic digit and satisfies the digit rule. The date filters below are
    // stricter and read no such digits.
    accept("secret: non-Latin digit", "TEXT_ENCRYPTED", allFlags, QString::fromUtf8("Abcde\u0663"));
    // U+1D400 is a capital, but QString stores it as two surrogates, and neither counts as upper
    // case by itself. The text is seven units long, so the length rules are met and only the last
    // rule fails.
    refuse("secret: upper case outside the BMP", "TEXT_ENCRYPTED", allFlags,
           QString::fromUtf8("abc\U0001D400d1"),
           "Value should contains one or more upper case symbols");
    // Only a real JSON true sets a flag. Three characters pass because the string "true" leaves
    // the six-character rule off.
    accept("secret: flag as string is off", "TEXT_ENCRYPTED",
           jsonObject(R"({"complexityRules": {"greaterOrEqualThanSixCharacters": "true"}})"),
           "abc");

    const QJsonObject ipv4Only = jsonObject(R"({"ipAddressType": "IPV4"})");
    const QJsonObject ipv6Only = jsonObject(R"({"ipAddressType": "IPV6"})");
    // The last two arguments say whether the caller recognised the address as IPv4 or as IPv6, and
    // in these rows they agree with the address.
    accept("ip: IPv4 field, IPv4 address", "IP_ADDRESS", ipv4Only, "10.0.0.1", true, false);
    refuse("ip: IPv4 field, IPv6 address", "IP_ADDRESS", ipv4Only, "fe80::1",
           "Value should be in IPv4 format", false, true);
    accept("ip: IPv6 field, IPv6 address", "IP_ADDRESS", ipv6Only, "fe80::1", false, true);
    refuse("ip: IPv6 field, IPv4 address", "IP_ADDRESS", ipv6Only, "10.0.0.1",
           "Value should be in IPv6 format", true, false);
    accept("ip: ALL", "IP_ADDRESS", jsonObject(R"({"ipAddressType": "ALL"})"), "fe80::1", false,
           true);
    // The word must match in case. "ipv4" is no known restriction, so the IPv6 address passes.
    accept("ip: lower-case word sets no rule", "IP_ADDRESS",
           jsonObject(R"({"ipAddressType": "ipv4"})"), "fe80::1", false, true);
    accept("ip: number sets no rule", "IP_ADDRESS", jsonObject(R"({"ipAddressType": 4})"),
           "fe80::1", false, true);

    // The dates are given in reverse on purpose. The filter puts them in order, and the message
    // shows them in order too.
    const QJsonObject range = jsonObject(
        R"({"dateFilters": {"type": "RANGE", "selected": ["2024-01-31", "2024-01-01"]}})");
    const QString januaryMessage = dateMessage("between 2024-01-01 and 2024-01-31");
    accept("range: swapped lower bound", "DATE", range, utcMSecs(2024, 1, 1));
    // Only the day counts, so 23:59 on the last day is still inside the range.
    accept("range: upper bound, late in the day", "DATE_TIME", range,
           utcMSecs(2024, 1, 31, 23, 59));
    refuse("range: day after", "DATE", range, utcMSecs(2024, 2, 1), januaryMessage);
    refuse("range: day before", "DATE_TIME", range, utcMSecs(2023, 12, 31, 23, 59), januaryMessage);
    // A range needs two dates. With fewer, every value is refused, and the message points at the
    // setting and not at the value.
    refuse("range: one date", "DATE",
           jsonObject(R"({"dateFilters": {"type": "RANGE", "selected": ["2024-01-01"]}})"),
           utcMSecs(2024, 1, 1), "Wrong date filter. Check it in UI please");
    refuse("range: no dates", "DATE_TIME", jsonObject(R"({"dateFilters": {"type": "RANGE"}})"),
           utcMSecs(2024, 1, 1), "Wrong date filter. Check it in UI please");
    // Only the first and last entries form the range. If 2030-01-01 counted, 15 February would
    // pass. The time after the last date is dropped.
    refuse("range: first and last bound it", "DATE", jsonObject(R"({"dateFilters": {"type": "RANGE",
               "selected": ["2024-01-01", "2030-01-01", "2024-01-31 23:59:59"]}})"),
           utcMSecs(2024, 2, 15), januaryMessage);
    // The unreadable entry comes second but ends up as the lower bound, because an invalid date
    // sorts before any valid one. The range is then open below and still ends on 2024-01-31.
    const QJsonObject openBelow =
        jsonObject(R"({"dateFilters": {"type": "RANGE", "selected": ["2024-01-31", "junk"]}})");
    accept("range: bad date sets no lower limit", "DATE", openBelow, utcMSecs(1900, 1, 1));
    // 15 January would lie inside the range if these digits were read. With both bounds unreadable
    // it is refused, and both places in the message stay empty.
    refuse("range: bounds in other digits are no dates", "DATE",
           jsonObject(R"({"dateFilters": {"type": "RANGE",
               "selected": ["٢٠٢٤-٠١-٠١", "٢٠٢٤-٠١-٣١"]}})"),
           utcMSecs(2024, 1, 15), dateMessage("between  and "));
    refuse("range: bad date written empty", "DATE", openBelow, utcMSecs(2024, 2, 1),
           dateMessage("between  and 2024-01-31"));

    // Three of the four entries are no dates. One of them leaves an empty place in the message,
    // which is why it ends with a comma and a blank; the others vanish.
    const QJsonObject exclude = jsonObject(
        R"({"dateFilters": {"type": "EXCLUDE", "selected": ["2024-01-05", "", "  ", "junk"]}})");
    const QString excludeMessage = dateMessage("outside the exclude list: 2024-01-05, ");
    refuse("exclude: listed date", "DATE", exclude, utcMSecs(2024, 1, 5), excludeMessage);
    refuse("exclude: listed date, late in the day", "DATE_TIME", exclude,
           utcMSecs(2024, 1, 5, 23, 30), excludeMessage);
    accept("exclude: other date", "DATE", exclude, utcMSecs(2024, 1, 6));
    // The date is taken from the start of the entry and the text after it is ignored. The number 5
    // leaves no trace in the message.
    refuse("exclude: text after the date", "DATE", jsonObject(R"({"dateFilters": {"type": "EXCLUDE",
               "selected": [5, "2024-01-05 holiday"]}})"),
           utcMSecs(2024, 1, 5), dateMessage("outside the exclude list: 2024-01-05"));
    // The entry is not trimmed before reading, so the blank shifts the date and nothing is
    // excluded.
    accept("exclude: leading blank spoils the date", "DATE",
           jsonObject(R"({"dateFilters": {"type": "EXCLUDE", "selected": [" 2024-01-05"]}})"),
           utcMSecs(2024, 1, 5));
    // 2024-01-05 in Arabic-Indic and in Persian digits: no date, whatever the locale.
    accept("exclude: other digits are no date", "DATE",
           jsonObject(R"({"dateFilters": {"type": "EXCLUDE",
               "selected": ["٢٠٢٤-٠١-٠٥", "۲۰۲۴-۰۱-۰۵"]}})"),
           utcMSecs(2024, 1, 5));
    // -1 is the last millisecond of 1969-12-31. The division into days must round down: cutting
    // towards zero would give 1970-01-01 and miss the listed date.
    refuse("exclude: before the epoch", "DATE",
           jsonObject(R"({"dateFilters": {"type": "EXCLUDE", "selected": ["1969-12-31"]}})"),
           qlonglong(-1), dateMessage("outside the exclude list: 1969-12-31"));

    const QJsonObject include =
        jsonObject(R"({"dateFilters": {"type": "INCLUDE", "selected": ["2024-03-01"]}})");
    accept("include: listed date", "DATE", include, utcMSecs(2024, 3, 1));
    refuse("include: other date", "DATE", include, utcMSecs(2024, 3, 2),
           dateMessage("inside the include list: 2024-03-01"));
    // An include list limits DATE only, whereas the range and exclude rules above work for
    // DATE_TIME as well.
    accept("include: no rule for date-time", "DATE_TIME", include, utcMSecs(2024, 3, 2));
    // An empty include list allows no day at all; it does not mean "no restriction".
    refuse("include: empty list", "DATE",
           jsonObject(R"({"dateFilters": {"type": "INCLUDE", "selected": []}})"),
           utcMSecs(2024, 3, 1), dateMessage("inside the include list: "));
    // If the kind were recognised, the empty selection would give the "Wrong date filter" refusal,
    // so acceptance proves that case matters.
    accept("dates: lower-case kind sets no rule", "DATE",
           jsonObject(R"({"dateFilters": {"type": "range", "selected": []}})"),
           utcMSecs(2024, 3, 1));
    accept("dates: no kind", "DATE", jsonObject(R"({"dateFilters": {}})"), utcMSecs(2024, 3, 1));
    // Here a section of the wrong kind sets no rule, unlike "numericRange", because without an
    // object there is no kind to read.
    accept("dates: section not an object", "DATE", jsonObject(R"({"dateFilters": "RANGE"})"),
           utcMSecs(2024, 3, 1));
}

void TestAdvancedFilters::check()
{
    QFETCH(QString, type);
    QFETCH(QJsonObject, settings);
    QFETCH(QVariant, candidate);
    QFETCH(bool, ipv4);
    QFETCH(bool, ipv6);
    QFETCH(bool, accepted);
    QFETCH(QString, error);

    // The type and the settings are all that is filled in; everything else keeps its default.
    CFAttribute field;
    field.attributeType = type;
    field.advancedSettings = settings;
    // An accepted value leaves the caller's text alone.
    QString actualError = earlierError;
    QCOMPARE(field.checkValueForMatchAdvancedFilters(candidate, actualError, ipv4, ipv6), accepted);
    // Compared for accepted rows too, where it must still be the text put in before the call.
    QCOMPARE(actualError, error);
}

// Past and future dates count from the UTC day of the check; 23:30 UTC is still
// that day even where the local clock has passed midnight. refusal is the word that
// the message puts before today's date, empty for an accepted value.
void TestAdvancedFilters::relativeToToday_data()
{
    // days is an offset from the current UTC day, not a date, because the rows are built before
    // the day of the check is known.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("refusal");

    const QString past = QStringLiteral("PAST_DATES_ONLY");
    const QString future = QStringLiteral("FUTURE_DATES_ONLY");
    const QString lessThan = QStringLiteral("less than");
    const QString biggerThan = QStringLiteral("bigger than");
    QTest::newRow("past: yesterday") << "DATE" << past << -1 << 0 << 0 << QString();
    QTest::newRow("past: yesterday 23:30") << "DATE_TIME" << past << -1 << 23 << 30 << QString();
    // Today belongs to neither side: it is refused as past here and as future below, whatever the
    // hour.
    QTest::newRow("past: today") << "DATE" << past << 0 << 0 << 0 << lessThan;
    QTest::newRow("past: tomorrow") << "DATE_TIME" << past << 1 << 0 << 0 << lessThan;
    QTest::newRow("future: tomorrow") << "DATE" << future << 1 << 0 << 0 << QString();
    // 23:30 lies later than most moments of the check, yet it is refused, because days are
    // compared and not times.
    QTest::newRow("future: today 23:30") << "DATE_TIME" << future << 0 << 23 << 30 << biggerThan;
    QTest::newRow("future: today") << "DATE" << future << 0 << 0 << 0 << biggerThan;
    QTest::newRow("future: yesterday") << "DATE" << future << -1 << 0 << 0 << biggerThan;
}

void TestAdvancedFilters::relativeToToday()
{
    QFETCH(QString, type);
    QFETCH(QString, kind);
    QFETCH(int, days);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QString, refusal);

    CFAttribute field;
    field.attributeType = type;
    field.advancedSettings = QJsonObject{{"dateFilters", QJsonObject{{"type", kind}}}};
    // The check reads the clock itself. The row is judged against the UTC day read
    // just before and just after it, so the two agree on "today"; should midnight
    // pass in between, the check runs again on the new day.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Read before the call, and used both for building the candidate and for the expected
        // message.
        const QDate today = QDateTime::currentDateTimeUtc().date();
        QString error = earlierError;
        const bool accepted = field.checkValueForMatchAdvancedFilters(
            utcMSecs(today.addDays(days), hour, minute), error, false, false);
        // Must come before the comparisons, since QCOMPARE would end the test on a result that was
        // judged against two different days.
        if (QDateTime::currentDateTimeUtc().date() != today)
            continue;
        QCOMPARE(accepted, refusal.isEmpty());
        // A refused row names the day of the check: on 2024-03-01 the tail would read "less than
        // 2024-03-01".
        QCOMPARE(error, refusal.isEmpty()
                            ? earlierError
                            : dateMessage(refusal + ' ' + today.toString(Qt::ISODate)));
        return;
    }
    // Reached only if both attempts were discarded; a finished comparison returns from inside the
    // loop.
    QFAIL("the UTC day changed during each of two checks");
}

// On these days the local midnight does not exist; the listed date must still
// be read.
void TestAdvancedFilters::dateListIgnoresLocalClockChanges()
{
    // Has to exist before the filter runs. Its destructor restores the old zone even when a macro
    // below leaves the function early.
    const LocalZone localZone("America/Santiago");
    CFAttribute field;
    field.attributeType = QStringLiteral("DATE");
    field.advancedSettings = jsonObject(
        R"({"dateFilters": {"type": "EXCLUDE", "selected": ["2022-09-11", "2024-09-08"]}})");
    QString error;
    QVERIFY(!field.checkValueForMatchAdvancedFilters(utcMSecs(2022, 9, 11), error, false, false));
    // The message lists both dates as they were read, so the second one is tested here as well:
    // had it been lost, its place would be empty or missing.
    QCOMPARE(error, dateMessage("outside the exclude list: 2022-09-11, 2024-09-08"));
}

// No application object is created, as nothing here needs an event loop. The moc include serves
// the Q_OBJECT class defined in this file.
QTEST_APPLESS_MAIN(TestAdvancedFilters)
#include "tst_advancedfilters.moc"
