// Turning typed text into a field's stored value: what each type accepts, what
// it stores, and the exact reason it gives when it refuses.

#include "cfattribute.h"
#include "modeltesthelpers.h"

#include <QJsonObject>
#include <QtTest>

using CFAdaptor::CFAttribute;
using namespace ModelTest;

namespace {

// Numbers must also keep their kind: milliseconds stored as a double lose
// precision, and an integer field must not turn up with a fraction.
bool sameJson(const QJsonValue& actual, const QJsonValue& expected)
{
    // Two JSON numbers can compare equal while one is an integer and the other a double, so the
    // type each converts to as a variant has to match as well.
    return actual == expected && actual.toVariant().userType() == expected.toVariant().userType();
}

// The limits quoted here are the ones in force when a field has no numericRange of its own. A
// field with one gets its own bounds in the same sentence, as the 1 to 10 rows show.
const QString integerMessage =
    QStringLiteral("Value should be Integer between -2147483648 and 2147483647");
const QString decimalMessage =
    QStringLiteral("Value should be Float between -9999999.999999 and 9999999.999999");
const QString emailMessage = QStringLiteral("Value should be in basic RFC 5322 format (Latin "
                                            "letters in lower/upper cases, digits, @, _ and .)");
const QString invalidUrlMessage = QStringLiteral("Invalid URL or IP address");
const QString ipMessage = QStringLiteral("Value should be in IPv4 or IPv6 format");
const QString phoneMessage = QStringLiteral("Value should be in E.164 phone number format");
const QString dateMessage = QStringLiteral("Value should be unsigned integer (seconds since start "
                                           "of UNIX epoch) or in ISO Date (yyyy-MM-dd) format");
const QString dateTimeMessage =
    QStringLiteral("Value should be unsigned integer (seconds since start of UNIX epoch) or in "
                   "ISO DateTime (yyyy-MM-ddTHH:mm:ss) format");
const QString timeMessage = QStringLiteral("Value should be unsigned integer (seconds since start "
                                           "of the day) or in ISO Time (HH:mm:ss) format");

// Adds a row whose text must be taken. The values are streamed in the order of the addColumn calls
// in setValue_data, so a column added or moved there must be changed here and in refuse too. The
// empty error means that setValue must also clear the reason it is handed.
void accept(const char* name, const QString& type, const QString& text, const QJsonValue& stored,
            const QJsonObject& settings = QJsonObject(), const QStringList& uids = QStringList())
{
    QTest::newRow(name) << type << settings << uids << text << true << QString() << stored;
}

// Adds a row whose text must be turned down with exactly this reason. The null stored value only
// fills the last column: for a refused row the test expects the field's earlier value instead.
void refuse(const char* name, const QString& type, const QString& text, const QString& error,
            const QJsonObject& settings = QJsonObject(), const QStringList& uids = QStringList())
{
    QTest::newRow(name) << type << settings << uids << text << false << error << QJsonValue();
}

// Taking a qint64 keeps the number an integer all the way into the JSON value. A double holds
// whole numbers exactly only up to 2^53, too few for the largest dates below. The integer rows use
// it as well, where the number is not a time.
QJsonValue ms(qint64 value)
{
    return QJsonValue(value);
}

// A rich text field stores two strings: the markup exactly as typed and the plain text drawn from
// it.
QJsonObject richText(const QString& html, const QString& text)
{
    return QJsonObject{{QStringLiteral("html"), html}, {QStringLiteral("text"), text}};
}

} // namespace

// QtTest calls the function with the _data suffix first and then runs its partner once for each
// row, so the names of each pair must stay in step.
class TestValueValidation : public QObject
{
    Q_OBJECT

private slots:
    void setValue_data();
    void setValue();
    void datesIgnoreLocalClockChanges_data();
    void datesIgnoreLocalClockChanges();
};

// Columns must be added before the first row, and each row streams its values in this order and
// with these types. Rows without settings or uids get empty ones from the defaults of accept and
// refuse.
void TestValueValidation::setValue_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QStringList>("uids");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QJsonValue>("stored");

    // A type word outside the known ones: refused with no reason at all.
    refuse("unknown: empty type word", "", "x", "");
    // The text would be a good count of seconds for DATE, so the refusal can come only from the
    // type word, which is matched with its case.
    refuse("unknown: lower-case word set directly", "date", "1", "");

    // Words match whole and in either case. Yes and No are taken as well as the four listed
    // values, while 01 is refused, so the text is not read as a number.
    const QString checkboxMessage = QStringLiteral("Acceptable values: 0, false, 1, true");
    accept("checkbox: 0", "CHECKBOX", "0", false);
    accept("checkbox: FALSE", "CHECKBOX", "FALSE", false);
    accept("checkbox: No", "CHECKBOX", "No", false);
    accept("checkbox: 1", "CHECKBOX", "1", true);
    accept("checkbox: True", "CHECKBOX", "True", true);
    accept("checkbox: YES", "CHECKBOX", "YES", true);
    refuse("checkbox: 2", "CHECKBOX", "2", checkboxMessage);
    refuse("checkbox: on", "CHECKBOX", "on", checkboxMessage);
    refuse("checkbox: empty", "CHECKBOX", "", checkboxMessage);
    refuse("checkbox: 01", "CHECKBOX", "01", checkboxMessage);

    // The number is stored, not the spelling: the plus sign and the leading zeros are gone from
    // the result.
    accept("integer: +42", "NUMERIC", "+42", ms(42));
    accept("integer: 007", "NUMERIC", "007", ms(7));
    accept("integer: lowest", "NUMERIC", "-2147483648", ms(-2147483648LL));
    accept("integer: highest", "NUMERIC", "2147483647", ms(2147483647));
    refuse("integer: above 32 bits", "NUMERIC", "2147483648", integerMessage);
    refuse("integer: below 32 bits", "NUMERIC", "-2147483649", integerMessage);
    // This does not fit even a 64-bit integer, yet it must give the same reason as a number that
    // is merely outside the 32-bit range.
    refuse("integer: beyond 64 bits", "NUMERIC", "99999999999999999999", integerMessage);
    refuse("integer: fraction", "NUMERIC", "1.0", integerMessage);
    refuse("integer: trailing letter", "NUMERIC", "12a", integerMessage);
    refuse("integer: empty", "NUMERIC", "", integerMessage);
    refuse("integer: lone sign", "NUMERIC", "-", integerMessage);
    // These are the Arabic-Indic digits for 42, a number well inside the range, so it is their
    // script that gets them refused.
    refuse("integer: non-Latin digits", "NUMERIC", QString::fromUtf8("\u0664\u0662"),
           integerMessage);
    // Both ends belong to the range: 10 passes and 11 does not. The message then quotes the
    // field's bounds in place of the 32-bit ones.
    const QJsonObject oneToTen = jsonObject(R"({"numericRange": {"min": 1, "max": 10}})");
    accept("integer: inside own range", "NUMERIC", "10", ms(10), oneToTen);
    refuse("integer: outside own range", "NUMERIC", "11",
           "Value should be Integer between 1 and 10", oneToTen);

    accept("decimal: whole number", "DECIMAL", "5", 5.0);
    // Seven digits before the point and six after it are the most a decimal may have, and the sign
    // is not counted.
    accept("decimal: 7 and 6 digits", "DECIMAL", "-1234567.123456", -1234567.123456);
    accept("decimal: plus sign", "DECIMAL", "+1234567.5", 1234567.5);
    accept("decimal: no digits before point", "DECIMAL", ".5", 0.5);
    accept("decimal: no digits after point", "DECIMAL", "5.", 5.0);
    accept("decimal: 7 digits, no point", "DECIMAL", "9999999", 9999999.0);
    refuse("decimal: 8 digits before point", "DECIMAL", "12345678", decimalMessage);
    // The value lies far inside the range, so this row fails on its seven decimals alone. In the
    // same way 1e5 below is just 100000 and is refused for how it is written.
    refuse("decimal: 7 digits after point", "DECIMAL", "0.1234567", decimalMessage);
    refuse("decimal: exponent", "DECIMAL", "1e5", decimalMessage);
    refuse("decimal: comma", "DECIMAL", "1,5", decimalMessage);
    refuse("decimal: lone point", "DECIMAL", ".", decimalMessage);
    refuse("decimal: empty", "DECIMAL", "", decimalMessage);
    refuse("decimal: two points", "DECIMAL", "1.2.3", decimalMessage);
    // The bounds are given as whole numbers but the message prints them with six decimals, so 0
    // shows as 0.000000.
    const QJsonObject zeroToOne = jsonObject(R"({"numericRange": {"min": 0, "max": 1}})");
    accept("decimal: inside own range", "DECIMAL", "1", 1.0, zeroToOne);
    refuse("decimal: outside own range", "DECIMAL", "1.5",
           "Value should be Float between 0.000000 and 1.000000", zeroToOne);

    // The limit itself is allowed: 200 characters pass and 201 do not. The longer kinds of text
    // below treat their limits the same way.
    const QString text200(200, QLatin1Char('a'));
    accept("text: 200 characters", "TEXT", text200, text200);
    refuse("text: 201 characters", "TEXT", text200 + "a",
           "Value length should be less than 200 characters");
    accept("text: empty", "TEXT", "", QString());
    // This character lies outside the 16-bit range and takes two QChar units, so 101 of them count
    // as 202 and exceed 200, although a reader sees just 101.
    const QString emoji = QString::fromUtf8("\U0001F600");
    refuse("text: length in UTF-16 units", "TEXT", emoji.repeated(101),
           "Value length should be less than 200 characters");
    // Five characters, counting the line break, times 2000 make exactly the 10000 allowed.
    const QString lines = QString("line\n").repeated(2000);
    accept("multi-line text: 10000 characters", "TEXT_MULTILINE", lines, lines);
    refuse("multi-line text: 10001 characters", "TEXT_MULTILINE", lines + "x",
           "Value length should be less than 10000 characters");

    // At 500 characters this is well past the 200 allowed for plain text, which shows that the
    // encrypted type does not share that limit.
    const QString text500(500, QLatin1Char('s'));
    accept("encrypted text: no own rules, any length", "TEXT_ENCRYPTED", text500, text500);
    refuse("encrypted text: own rules apply", "TEXT_ENCRYPTED", "secret",
           "Value should contains one or more digits",
           jsonObject(R"({"complexityRules": {"mustContainOneInteger": true}})"));

    accept("e-mail: upper case kept", "EMAIL", "John.Doe@Example.COM", "John.Doe@Example.COM");
    accept("e-mail: all allowed signs", "EMAIL", "a_b%c+d-e@sub-1.example.org",
           "a_b%c+d-e@sub-1.example.org");
    refuse("e-mail: nothing before @", "EMAIL", "@example.com", emailMessage);
    refuse("e-mail: no dot after @", "EMAIL", "john@example", emailMessage);
    refuse("e-mail: one-letter ending", "EMAIL", "john@example.c", emailMessage);
    refuse("e-mail: digit in ending", "EMAIL", "john@example.c1", emailMessage);
    // The part after the last dot must be at least two letters and nothing else, though a hyphen
    // is fine earlier in the host, as in sub-1 above.
    refuse("e-mail: hyphen in ending", "EMAIL", "john@example.co-m", emailMessage);
    refuse("e-mail: two @", "EMAIL", "john@doe@example.com", emailMessage);
    refuse("e-mail: starts with dot", "EMAIL", ".john@example.com", emailMessage);
    refuse("e-mail: starts with %", "EMAIL", "%john@example.com", emailMessage);
    refuse("e-mail: starts with +", "EMAIL", "+john@example.com", emailMessage);
    refuse("e-mail: starts with -", "EMAIL", "-john@example.com", emailMessage);
    refuse("e-mail: trailing dot", "EMAIL", "john@example.com.", emailMessage);
    refuse("e-mail: blank inside", "EMAIL", "john doe@example.com", emailMessage);

    // The http and HTTPS rows below reuse this address with just the scheme altered, so their
    // refusals cannot be due to the host, path or query.
    const QString url = QStringLiteral("https://www.example.com/path/page?q=1&r=2");
    accept("url: path and query", "URL", url, url);
    accept("url: bare host", "URL", "https://example.org", "https://example.org");
    refuse("url: http", "URL", "http://www.example.com/path/page?q=1&r=2", invalidUrlMessage);
    refuse("url: no scheme", "URL", "www.example.com/path", invalidUrlMessage);
    refuse("url: host without dot", "URL", "https://localhost", invalidUrlMessage);
    refuse("url: blank in host", "URL", "https://exa mple.com", invalidUrlMessage);
    refuse("url: port out of range", "URL", "https://example.com:99999", invalidUrlMessage);
    // A scheme in the wrong case has a reason of its own, unlike http or a missing scheme, which
    // count as an invalid URL.
    refuse("url: upper-case scheme", "URL", "HTTPS://www.example.com/path/page?q=1&r=2",
           "URL or IP address should start with 'scheme://'");
    refuse("url: mixed-case scheme", "URL", "Https://example.org",
           "URL or IP address should start with 'scheme://'");

    accept("ip: IPv4", "IP_ADDRESS", "192.168.0.1", "192.168.0.1");
    // An accepted address is stored as typed: neither the zeros here nor the upper-case letters of
    // the IPv6 row are normalised.
    accept("ip: IPv4 leading zeros", "IP_ADDRESS", "010.001.0.00", "010.001.0.00");
    accept("ip: IPv4 highest", "IP_ADDRESS", "255.255.255.255", "255.255.255.255");
    accept("ip: IPv6 shortened", "IP_ADDRESS", "fe80::1", "fe80::1");
    accept("ip: IPv6 upper case", "IP_ADDRESS", "FE80::ABCD", "FE80::ABCD");
    accept("ip: IPv6 eight groups", "IP_ADDRESS", "1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8");
    refuse("ip: octet above 255", "IP_ADDRESS", "256.1.1.1", ipMessage);
    refuse("ip: three octets", "IP_ADDRESS", "1.2.3", ipMessage);
    // The shortened form needs a group on both sides of the double colon, so fe80::1 passes while
    // this one and fe80:: do not.
    refuse("ip: IPv6 starting with ::", "IP_ADDRESS", "::1", ipMessage);
    refuse("ip: IPv6 ending with ::", "IP_ADDRESS", "fe80::", ipMessage);
    refuse("ip: IPv6 seven groups", "IP_ADDRESS", "1:2:3:4:5:6:7", ipMessage);
    refuse("ip: IPv6 five-digit group", "IP_ADDRESS", "12345::1", ipMessage);
    refuse("ip: empty", "IP_ADDRESS", "", ipMessage);
    // The family rule must learn which pattern the text matched.
    const QJsonObject ipv4Only = jsonObject(R"({"ipAddressType": "IPV4"})");
    const QJsonObject ipv6Only = jsonObject(R"({"ipAddressType": "IPV6"})");
    accept("ip: IPv4 on an IPv4 field", "IP_ADDRESS", "10.0.0.1", "10.0.0.1", ipv4Only);
    refuse("ip: IPv6 on an IPv4 field", "IP_ADDRESS", "fe80::1", "Value should be in IPv4 format",
           ipv4Only);
    accept("ip: IPv6 on an IPv6 field", "IP_ADDRESS", "fe80::1", "fe80::1", ipv6Only);
    refuse("ip: IPv4 on an IPv6 field", "IP_ADDRESS", "10.0.0.1", "Value should be in IPv6 format",
           ipv6Only);

    // Fourteen digits after the plus are the most that pass. One blank may follow the country
    // code, and it is kept in the stored value.
    accept("phone: 14 digits", "PHONE", "+12345678901234", "+12345678901234");
    accept("phone: blank after country code", "PHONE", "+1 234567", "+1 234567");
    refuse("phone: 15 digits", "PHONE", "+123456789012345", phoneMessage);
    refuse("phone: no plus", "PHONE", "12345", phoneMessage);
    refuse("phone: dash", "PHONE", "+1-234567", phoneMessage);
    refuse("phone: two blanks", "PHONE", "+1 23 45", phoneMessage);

    const QStringList abc{"a", "b", "c"};
    const QString abcMessage = QStringLiteral("Acceptable values: a, b, c");
    // Semicolons, commas and blanks all part the uids, in any mix. The stored text joins them
    // again with a comma and a blank, in the order typed and with repeats kept.
    accept("multi-select: mixed separators", "MULTI_SELECT", "a; b,c", "a, b, c", {}, abc);
    accept("multi-select: order typed", "MULTI_SELECT", "b a", "b, a", {}, abc);
    accept("multi-select: repeated uid", "MULTI_SELECT", "a;a", "a, a", {}, abc);
    refuse("multi-select: unknown part", "MULTI_SELECT", "a,x", abcMessage, {}, abc);
    // Nothing is left once the separators are taken out, and an empty choice is refused just like
    // an unknown uid.
    refuse("multi-select: separators only", "MULTI_SELECT", ",;", abcMessage, {}, abc);
    refuse("multi-select: empty", "MULTI_SELECT", "", abcMessage, {}, abc);
    refuse("multi-select: uid in other case", "MULTI_SELECT", "A", abcMessage, {}, abc);
    // The test names each option "name of" plus its uid, so this text matches an option's name but
    // not its uid, and only uids count.
    refuse("multi-select: option name", "MULTI_SELECT", "name of a", abcMessage, {}, abc);
    refuse("multi-select: no options", "MULTI_SELECT", "a", "Acceptable values: ");

    // The uids are added as Low, High while the message must list High, Low, so its order is not
    // the order of adding.
    const QStringList levels{"Low", "High"};
    const QString levelsMessage = QStringLiteral("Acceptable values: High, Low");
    accept("drop-down: uid", "DROPDOWN", "High", "High", {}, levels);
    refuse("drop-down: uid in other case", "DROPDOWN", "high", levelsMessage, {}, levels);
    // A drop-down takes the whole text as one uid. It does not split at the comma, so two good
    // uids together are not a value.
    refuse("drop-down: two uids", "DROPDOWN", "High,Low", levelsMessage, {}, levels);
    refuse("drop-down: empty", "DROPDOWN", "", levelsMessage, {}, levels);

    for (const char* type :
         {"NODE_MULTI_SELECT", "CLIENT_MULTI_SELECT", "CLIENT_LOCATION_MULTI_SELECT",
          "CLIENT_DOCUMENT_MULTI_SELECT", "NODE_DROPDOWN", "CLIENT_DROPDOWN",
          "CLIENT_LOCATION_DROPDOWN", "CLIENT_DOCUMENT_DROPDOWN", "ATTACHMENT"}) {
        // The type word goes into the row name so that a failure shows which type it was. QtTest
        // copies the name, so the buffer may go at the end of each pass.
        const QByteArray name = QByteArray("set by the agent only: ") + type;
        refuse(name.constData(), type, "1", "Field is read-only");
    }

    accept("date: seconds", "DATE", "86400", ms(86400000));
    accept("date: zero seconds", "DATE", "0", ms(0));
    // This moment is 22:13:20 UTC on its day, not midnight. A count of seconds is multiplied by
    // 1000 and not cut down to the start of the day.
    accept("date: seconds keep the time of day", "DATE", "1700000000", ms(1700000000000));
    // Text made up of digits is a count of seconds, even when it looks like 5 January 2024 without
    // its hyphens.
    accept("date: eight digits read as seconds", "DATE", "20240105", ms(20240105000));
    accept("date: ISO", "DATE", "1970-01-02", ms(86400000));
    accept("date: leap day", "DATE", "2024-02-29", ms(1709164800000));
    // Times 1000 this gives 9223372036854775000, just under the 64-bit maximum of
    // 9223372036854775807. One more second, in the next row, would pass it and must be refused
    // rather than wrap round.
    accept("date: largest seconds", "DATE", "9223372036854775", ms(9223372036854775000LL));
    refuse("date: milliseconds beyond 64 bits", "DATE", "9223372036854776", dateMessage);
    refuse("date: ISO date-time", "DATE", "1970-01-02T00:00:00", dateMessage);
    refuse("date: no such day", "DATE", "2024-02-30", dateMessage);
    refuse("date: one-digit month", "DATE", "2024-1-05", dateMessage);
    refuse("date: negative seconds", "DATE", "-86400", dateMessage);
    refuse("date: empty", "DATE", "", dateMessage);
    // 1970-01-02 in Arabic-Indic and in Persian digits, refused whatever the locale.
    refuse("date: Arabic-Indic digits", "DATE", "١٩٧٠-٠١-٠٢", dateMessage);
    refuse("date: Persian digits", "DATE", "۱۹۷۰-۰۱-۰۲", dateMessage);
    // The same text is accepted above on a field without settings, so here it is the exclude list
    // that turns it down, with its own message.
    refuse("date: own rules apply", "DATE", "1970-01-02",
           "Value should be unsigned integer (seconds since start of UNIX epoch) or ISO "
           "equivalent outside the exclude list: 1970-01-02",
           jsonObject(R"({"dateFilters": {"type": "EXCLUDE", "selected": ["1970-01-02"]}})"));

    accept("date-time: ISO", "DATE_TIME", "1970-01-01T00:01:00", ms(60000));
    accept("date-time: seconds", "DATE_TIME", "60", ms(60000));
    // The leap day starts at 1709164800 seconds, and 86399 more make 1709251199, stored times
    // 1000.
    accept("date-time: last second of a leap day", "DATE_TIME", "2024-02-29T23:59:59",
           ms(1709251199000));
    refuse("date-time: blank for T", "DATE_TIME", "1970-01-01 00:01:00", dateTimeMessage);
    refuse("date-time: lower-case t", "DATE_TIME", "1970-01-01t00:01:00", dateTimeMessage);
    refuse("date-time: date only", "DATE_TIME", "1970-01-01", dateTimeMessage);
    // ISO 8601 has a form in which 24:00:00 means the following midnight. It is not accepted here,
    // nor for the time type below.
    refuse("date-time: hour 24", "DATE_TIME", "2024-01-01T24:00:00", dateTimeMessage);
    refuse("date-time: zone suffix", "DATE_TIME", "2024-01-01T00:00:00Z", dateTimeMessage);
    refuse("date-time: Arabic-Indic digits", "DATE_TIME", "١٩٧٠-٠١-٠١T٠٠:٠١:٠٠", dateTimeMessage);
    refuse("date-time: Persian digits in the time", "DATE_TIME", "1970-01-01T۰۰:۰۱:۰۰",
           dateTimeMessage);
    refuse("date-time: milliseconds beyond 64 bits", "DATE_TIME", "9223372036854776",
           dateTimeMessage);
    // This is the first second after the last day of the range, the nearest whole second that has
    // to fall outside it.
    refuse("date-time: own rules apply", "DATE_TIME", "2024-02-01T00:00:00",
           "Value should be unsigned integer (seconds since start of UNIX epoch) or ISO "
           "equivalent between 2024-01-01 and 2024-01-31",
           jsonObject(R"({"dateFilters": {"type": "RANGE",
                                          "selected": ["2024-01-01", "2024-01-31"]}})"));

    // Times have two reasons for refusal: this one for a count of seconds that is too large, and
    // timeMessage for text that is neither a count nor HH:mm:ss. The limit itself passes, so 86400
    // is a value although 24:00:00 is not.
    const QString dayLimitMessage = QStringLiteral("Value should be between 0 and 86400");
    accept("time: whole day in seconds", "TIME", "86400", ms(86400000));
    accept("time: zero", "TIME", "0", ms(0));
    accept("time: ISO", "TIME", "23:59:59", ms(86399000));
    accept("time: ISO midnight", "TIME", "00:00:00", ms(0));
    refuse("time: one second over a day", "TIME", "86401", dayLimitMessage);
    // This is the largest 64-bit integer, so multiplying it by 1000 would overflow. To give this
    // reason the limit has to be judged on the seconds, before they become milliseconds.
    refuse("time: huge count of seconds", "TIME", "9223372036854775807", dayLimitMessage);
    refuse("time: hour 24", "TIME", "24:00:00", timeMessage);
    refuse("time: no seconds", "TIME", "12:00", timeMessage);
    refuse("time: negative", "TIME", "-1", timeMessage);
    refuse("time: empty", "TIME", "", timeMessage);
    refuse("time: Arabic-Indic digits", "TIME", "٢٣:٥٩:٥٩", timeMessage);
    refuse("time: Persian digits", "TIME", "۲۳:۵۹:۵۹", timeMessage);

    // With each tag turned into a blank, the two between the words would leave a double gap and
    // the outer ones blanks at the ends. Runs then shrink to one blank and the ends are trimmed,
    // which gives "Hello World".
    accept("rich text: tags become blanks", "WYSIWYG", "<p>Hello <b>World</b></p>",
           richText("<p>Hello <b>World</b></p>", "Hello World"));
    accept("rich text: white space runs", "WYSIWYG", "  one\t two\n\nthree  ",
           richText("  one\t two\n\nthree  ", "one two three"));
    accept("rich text: unclosed bracket kept", "WYSIWYG", "a < b", richText("a < b", "a < b"));
    accept("rich text: empty", "WYSIWYG", "", richText("", ""));
    // There are no tags or blanks in it, so the plain text equals the markup and one string serves
    // for both.
    const QString html200k = QString(200000, QLatin1Char('h'));
    accept("rich text: 200000 characters", "WYSIWYG", html200k, richText(html200k, html200k));
    // Unlike the messages for the text types, this one also quotes the actual length.
    refuse("rich text: 200001 characters", "WYSIWYG", html200k + "h",
           "Value length (200001) should be less than 200000 characters");

    const QJsonObject idAffixes =
        jsonObject(R"({"identifier": {"prefix": "ID-", "suffix": "-X"}})");
    const QString id100(100, QLatin1Char('i'));
    accept("identifier: prefix and suffix", "IDENTIFIER", "42", "ID-42-X", idAffixes);
    accept("identifier: no settings", "IDENTIFIER", "42", "42");
    // The limit applies to what was typed. With three characters in front and two behind, the
    // stored value is 105 long and still accepted.
    accept("identifier: 100 characters, longer stored", "IDENTIFIER", id100, "ID-" + id100 + "-X",
           idAffixes);
    accept("identifier: tab is no blank", "IDENTIFIER", "4\t2", "ID-4\t2-X", idAffixes);
    accept("identifier: prefix only", "IDENTIFIER", "42", "ID-42",
           jsonObject(R"({"identifier": {"prefix": "ID-"}})"));
    // A prefix of the wrong kind counts as none at all, while the suffix beside it is still added.
    accept("identifier: prefix not a string", "IDENTIFIER", "42", "42-X",
           jsonObject(R"({"identifier": {"prefix": 7, "suffix": "-X"}})"));
    accept("identifier: section not an object", "IDENTIFIER", "42", "42",
           jsonObject(R"({"identifier": "ID-"})"));
    refuse("identifier: blank", "IDENTIFIER", "4 2", "Value cannot contain spaces", idAffixes);
    refuse("identifier: 101 characters", "IDENTIFIER", id100 + "i",
           "Value length (101) should be less than 100 characters", idAffixes);
    // This text breaks both rules, being 101 long and having a blank, so the row fixes which
    // reason comes first.
    refuse("identifier: length judged before blanks", "IDENTIFIER", id100 + " ",
           "Value length (101) should be less than 100 characters");
}

// Runs one row on a new field, so nothing carries over between rows. It checks the answer, then
// the reason, then the stored value, and QtTest leaves the function at the first check that fails.
void TestValueValidation::setValue()
{
    QFETCH(QString, type);
    QFETCH(QJsonObject, settings);
    QFETCH(QStringList, uids);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, error);
    QFETCH(QJsonValue, stored);

    CFAttribute field;
    field.attributeType = type;
    field.advancedSettings = settings;
    for (const QString& uid : uids)
        field.valueOptions.insert(uid, "name of " + uid);
    // The field starts out with a value that no row stores, so the last check can tell whether a
    // refused text left it alone.
    const QJsonValue previous(QStringLiteral("previous value"));
    field.rawValue = previous;

    // The reason starts out filled, so a setValue that did not write to it would fail here, even
    // on success or for an unknown type.
    QString actualError = QStringLiteral("text left from an earlier call");
    QCOMPARE(field.setValue(text, actualError), accepted);
    QCOMPARE(actualError, error);
    const QJsonValue expected = accepted ? stored : previous;
    QVERIFY2(sameJson(field.rawValue, expected),
             (compact(field.rawValue) + " != " + compact(expected)).constData());
}

// The machine's zone must play no part: these local times do not exist there.
void TestValueValidation::datesIgnoreLocalClockChanges_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("stored");

    // A bare literal is streamed as a QString, so the zone needs its QByteArray, and LL makes the
    // number match the qint64 column. Berlin's clocks jump from 02:00 to 03:00 that night, and the
    // stored value is 02:30 read as UTC.
    QTest::newRow("date-time in a skipped hour") << QByteArray("Europe/Berlin") << "DATE_TIME"
                                                 << "2024-03-31T02:30:00" << 1711852200000LL;
    // In Santiago that day began at 01:00. The expected value is midnight UTC of the date, and the
    // next row is the same plus 1800 seconds.
    QTest::newRow("date whose midnight is skipped") << QByteArray("America/Santiago") << "DATE"
                                                    << "2022-09-11" << 1662854400000LL;
    QTest::newRow("date-time at a skipped midnight")
        << QByteArray("America/Santiago") << "DATE_TIME"
        << "2022-09-11T00:30:00" << 1662856200000LL;
}

void TestValueValidation::datesIgnoreLocalClockChanges()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(qint64, stored);

    // It has to exist before setValue runs and live to the end of the test. Without a name it
    // would be destroyed at once, before the text is read.
    const LocalZone localZone(zone);
    CFAttribute field;
    field.attributeType = type;
    QString error;
    QVERIFY2(field.setValue(text, error), qPrintable(error));
    QVERIFY(sameJson(field.rawValue, QJsonValue(stored)));
}

// This main creates no application object, so a test that needs an event loop would have to use
// another macro.
QTEST_APPLESS_MAIN(TestValueValidation)
#include "tst_valuevalidation.moc"
