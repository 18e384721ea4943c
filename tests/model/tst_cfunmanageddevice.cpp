#include "cfunmanageddevice.h"
#include "modeltesthelpers.h"

#include <QJsonArray>
#include <QtTest>

using CFAdaptor::CFAttribute;
using CFAdaptor::CFUnmanagedDevice;
using namespace ModelTest;

// QTest::addColumn and QFETCH carry values through the meta-type system, so these optional types
// must be declared to it before they can serve as table columns. The macro has to stand at global
// scope, outside the namespace below.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Finds a text member by its JSON key through a table of member pointers. The key must be one of
// the seven listed: for another key QMap::value returns a null member pointer, and applying that
// to a device is undefined behaviour. The result refers into the device passed in, so the device
// must outlive it.
const std::optional<QString>& textMember(const CFUnmanagedDevice& device, const QString& key)
{
    static const QMap<QString, std::optional<QString> CFUnmanagedDevice::*> members = {
        {"role", &CFUnmanagedDevice::role},
        {"relation", &CFUnmanagedDevice::relation},
        {"name", &CFUnmanagedDevice::name},
        {"assetId", &CFUnmanagedDevice::assetId},
        {"assetStatus", &CFUnmanagedDevice::assetStatus},
        {"assetSerialNumber", &CFUnmanagedDevice::assetSerialNumber},
        {"expectedLifetime", &CFUnmanagedDevice::expectedLifetime},
    };
    // The call binds tighter than the member-pointer operator, so the lookup happens first and its
    // result is then applied to the device.
    return device.*members.value(key);
}

// Works like textMember, with the same precondition on the key and the same lifetime of the
// result. It needs a table of its own because a member pointer's type includes the type of the
// member.
const std::optional<QDate>& dateMember(const CFUnmanagedDevice& device, const QString& key)
{
    static const QMap<QString, std::optional<QDate> CFUnmanagedDevice::*> members = {
        {"warrantyStartDate", &CFUnmanagedDevice::warrantyStartDate},
        {"warrantyEndDate", &CFUnmanagedDevice::warrantyEndDate},
        {"purchaseDate", &CFUnmanagedDevice::purchaseDate},
        {"endOfLifeDate", &CFUnmanagedDevice::endOfLifeDate},
    };
    return device.*members.value(key);
}

// Builds a field by assigning its name and type directly and handing the value to setValueRaw as
// JSON, so the tests can pair a type with a value of another kind, such as NUMERIC with an empty
// text.
CFAttribute typedField(const QString& name, const QString& type, const QJsonValue& value)
{
    CFAttribute field;
    field.attributeName = name;
    field.attributeType = type;
    field.setValueRaw(value);
    return field;
}

// 2024-03-01 20:30:00 UTC: already the next day in any zone east of +03:30.
const double lateEveningMs = 1709325000000.0;

} // namespace

class TestCFUnmanagedDevice : public QObject
{
    Q_OBJECT

private slots:
    void readsTextPresence_data();
    void readsTextPresence();
    void cutsTextsToTheirLengths_data();
    void cutsTextsToTheirLengths();
    void cutsTextsBetweenCharacters_data();
    void cutsTextsBetweenCharacters();
    void readsId_data();
    void readsId();
    void readsDates_data();
    void readsDates();
    void readsPurchaseAmount_data();
    void readsPurchaseAmount();
    void readsAssignToDeviceUser_data();
    void readsAssignToDeviceUser();
    void readsCustomFieldValuesAsPairs();
    void readsCustomFieldValuesAsRecords();
    void ignoresCustomFieldValuesOfOtherTypes_data();
    void ignoresCustomFieldValuesOfOtherTypes();

    // From here on the slots cover writing: first the request form and the round trip through it,
    // then what the display form shows for custom fields.
    void writesDefaultRecord();
    void writesAssignFlagOnlyInRequestForm();
    void writesFieldRecordsInRequestForm();
    void roundTripsEveryMemberThroughRequestForm();
    void displaysFieldValueByType_data();
    void displaysFieldValueByType();
    void displaysFieldUnderIdWhenNameIsEmpty();
    void displaysLaterFieldOverEarlierOfSameName();

    // These call the static checks directly with optionals, without reading any JSON.
    void checksDate_data();
    void checksDate();
    void checksAssetStatus_data();
    void checksAssetStatus();
    void checksExpectedLifetime_data();
    void checksExpectedLifetime();

    void runsUnderTheLocaleAsked();
};

// Separates three outcomes: a missing or null key leaves the optional empty, a string is kept as
// it stands, and a value of another JSON type gives a present but empty text.
void TestCFUnmanagedDevice::readsTextPresence_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<QString>>("expected");

    QTest::newRow("missing") << QByteArray("{}") << std::optional<QString>();
    QTest::newRow("null") << QByteArray(R"({"name": null})") << std::optional<QString>();
    QTest::newRow("empty string") << QByteArray(R"({"name": ""})")
                                  << std::optional<QString>(QString());
    QTest::newRow("number") << QByteArray(R"({"name": 7})") << std::optional<QString>(QString());
    QTest::newRow("array") << QByteArray(R"({"name": ["x"]})") << std::optional<QString>(QString());
    QTest::newRow("kept untrimmed") << QByteArray(R"({"name": " Box 1 "})")
                                    << std::optional<QString>(QStringLiteral(" Box 1 "));
}

// Presence is compared before content, because absent and empty are different results here.
void TestCFUnmanagedDevice::readsTextPresence()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<QString>, expected);

    const CFUnmanagedDevice device = CFUnmanagedDevice::fromJson(jsonObject(json.constData()));
    QCOMPARE(device.name.has_value(), expected.has_value());
    // A failed QCOMPARE leaves the function, so at this point both optionals agree on presence and
    // the dereference happens only when both hold a value.
    if (expected)
        QCOMPARE(*device.name, *expected);
}

// Gives the longest text each member keeps, counted in QChar units. The limits differ from member
// to member, so a new text member needs its own row here as well as an entry in textMember.
void TestCFUnmanagedDevice::cutsTextsToTheirLengths_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("limit");

    QTest::newRow("role") << "role" << 200000;
    QTest::newRow("relation") << "relation" << 250;
    QTest::newRow("name") << "name" << 200;
    QTest::newRow("assetId") << "assetId" << 100;
    QTest::newRow("assetStatus") << "assetStatus" << 200;
    QTest::newRow("assetSerialNumber") << "assetSerialNumber" << 200;
    QTest::newRow("expectedLifetime") << "expectedLifetime" << 200;
}

void TestCFUnmanagedDevice::cutsTextsToTheirLengths()
{
    QFETCH(QString, key);
    QFETCH(int, limit);

    // Distinct characters at the cut show that the first ones are kept.
    const QString atLimit = QString(limit - 1, QLatin1Char('a')) + QLatin1Char('b');
    // For assetId with its limit of 100, atLimit is 99 times a plus one b, and tooLong adds 50
    // times c for a length of 150. Reading must return the 100 characters that end in b.
    const QString tooLong = atLimit + QString(50, QLatin1Char('c'));

    const CFUnmanagedDevice cut = CFUnmanagedDevice::fromJson(QJsonObject{{key, tooLong}});
    QCOMPARE(textMember(cut, key).value_or(QStringLiteral("<absent>")), atLimit);

    // A text of exactly the limit must come back whole, which catches a cut that starts one
    // character too early.
    const CFUnmanagedDevice kept = CFUnmanagedDevice::fromJson(QJsonObject{{key, atLimit}});
    QCOMPARE(textMember(kept, key).value_or(QStringLiteral("<absent>")), atLimit);
}

void TestCFUnmanagedDevice::cutsTextsBetweenCharacters_data()
{
    cutsTextsToTheirLengths_data();
}

// A character beyond the Basic Multilingual Plane takes two code units; a cut through
// it would send half of it to the agent.
void TestCFUnmanagedDevice::cutsTextsBetweenCharacters()
{
    QFETCH(QString, key);
    QFETCH(int, limit);

    const QString emoji = QStringLiteral("\U0001F600");
    QCOMPARE(emoji.size(), 2);

    const QString straddling = QString(limit - 1, QLatin1Char('a')) + emoji;
    const CFUnmanagedDevice cutBefore = CFUnmanagedDevice::fromJson(QJsonObject{{key, straddling}});
    QCOMPARE(textMember(cutBefore, key).value_or(QStringLiteral("<absent>")),
             QString(limit - 1, QLatin1Char('a')));

    const QString endingAtLimit = QString(limit - 2, QLatin1Char('a')) + emoji;
    const CFUnmanagedDevice cutAfter =
        CFUnmanagedDevice::fromJson(QJsonObject{{key, endingAtLimit + QLatin1Char('b')}});
    QCOMPARE(textMember(cutAfter, key).value_or(QStringLiteral("<absent>")), endingAtLimit);
}

// An id is taken only from a JSON whole number that fits an int. Everything else gives 0 without
// rounding or conversion: 12.5 does not become 12, and 3000000000 lies above the int maximum of
// 2147483647. An id of 0 therefore does not tell a missing key from an unusable one.
void TestCFUnmanagedDevice::readsId_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("expected");

    QTest::newRow("whole number") << QByteArray(R"({"id": 12})") << 12;
    QTest::newRow("negative") << QByteArray(R"({"id": -3})") << -3;
    QTest::newRow("missing") << QByteArray("{}") << 0;
    QTest::newRow("string of digits") << QByteArray(R"({"id": "12"})") << 0;
    QTest::newRow("fraction") << QByteArray(R"({"id": 12.5})") << 0;
    QTest::newRow("boolean") << QByteArray(R"({"id": true})") << 0;
    QTest::newRow("beyond int") << QByteArray(R"({"id": 3000000000})") << 0;
}

void TestCFUnmanagedDevice::readsId()
{
    QFETCH(QByteArray, json);
    QFETCH(int, expected);

    QCOMPARE(CFUnmanagedDevice::fromJson(jsonObject(json.constData())).id, expected);
}

void TestCFUnmanagedDevice::readsDates_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<std::optional<QDate>>("expected");
    QTest::addColumn<QString>("written");

    const std::optional<QDate> invalid = QDate();
    QTest::newRow("valid") << "purchaseDate" << QJsonValue("2020-01-05")
                           << std::optional<QDate>(QDate(2020, 1, 5)) << "2020-01-05";
    QTest::newRow("other key") << "endOfLifeDate" << QJsonValue("2030-12-31")
                               << std::optional<QDate>(QDate(2030, 12, 31)) << "2030-12-31";
    QTest::newRow("one-digit month and day")
        << "warrantyStartDate" << QJsonValue("2020-1-5") << invalid << "";
    QTest::newRow("no such day") << "warrantyEndDate" << QJsonValue("2021-02-30") << invalid << "";
    QTest::newRow("with time") << "purchaseDate" << QJsonValue("2020-01-05T10:00:00") << invalid
                               << "";
    QTest::newRow("number") << "purchaseDate" << QJsonValue(20200105) << invalid << "";
    // 2020-01-05 in Arabic-Indic and in Persian digits: no date, whatever the locale.
    QTest::newRow("Arabic-Indic digits")
        << "purchaseDate" << QJsonValue("٢٠٢٠-٠١-٠٥") << invalid << "";
    QTest::newRow("Persian digits") << "purchaseDate" << QJsonValue("۲۰۲۰-۰۱-۰۵") << invalid << "";
    QTest::newRow("null") << "purchaseDate" << QJsonValue(QJsonValue::Null)
                          << std::optional<QDate>() << "";
}

// Checks the member first and then what both written forms make of it. An invalid date and an
// absent one are both written as an empty string, so that difference is lost on writing.
void TestCFUnmanagedDevice::readsDates()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(std::optional<QDate>, expected);
    QFETCH(QString, written);

    const CFUnmanagedDevice device = CFUnmanagedDevice::fromJson(QJsonObject{{key, value}});
    const std::optional<QDate>& date = dateMember(device, key);
    QCOMPARE(date.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(*date, *expected);
    // A missing key would give an undefined value, which is not equal to an empty string, so these
    // two lines also prove that the key is written.
    QCOMPARE(device.toJson(false).value(key), QJsonValue(written));
    QCOMPARE(device.toJson(true).value(key), QJsonValue(written));
}

// Numbers are held between 0 and 1e15, while values that are not numbers leave the optional empty.
// The last column shows that an absent amount is written as 0, just like an amount held at 0.
void TestCFUnmanagedDevice::readsPurchaseAmount_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<double>>("expected");
    QTest::addColumn<double>("written");

    QTest::newRow("fraction") << QByteArray(R"({"purchaseAmount": 1299.99})")
                              << std::optional<double>(1299.99) << 1299.99;
    // Out-of-range amounts move to the nearest bound instead of being dropped: -5 becomes 0, and
    // 2e15 in the next row becomes 1e15.
    QTest::newRow("negative held at 0")
        << QByteArray(R"({"purchaseAmount": -5})") << std::optional<double>(0.0) << 0.0;
    QTest::newRow("huge held at 1e15")
        << QByteArray(R"({"purchaseAmount": 2e15})") << std::optional<double>(1e15) << 1e15;
    QTest::newRow("upper bound kept")
        << QByteArray(R"({"purchaseAmount": 1e15})") << std::optional<double>(1e15) << 1e15;
    QTest::newRow("string of digits")
        << QByteArray(R"({"purchaseAmount": "100"})") << std::optional<double>() << 0.0;
    QTest::newRow("null") << QByteArray(R"({"purchaseAmount": null})") << std::optional<double>()
                          << 0.0;
    QTest::newRow("missing") << QByteArray("{}") << std::optional<double>() << 0.0;
}

void TestCFUnmanagedDevice::readsPurchaseAmount()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<double>, expected);
    QFETCH(double, written);

    const CFUnmanagedDevice device = CFUnmanagedDevice::fromJson(jsonObject(json.constData()));
    QCOMPARE(device.purchaseAmount.has_value(), expected.has_value());
    // QCOMPARE on two doubles allows a tiny relative difference, whereas the two comparisons of
    // JSON values below are exact.
    if (expected)
        QCOMPARE(*device.purchaseAmount, *expected);
    QCOMPARE(device.toJson(false).value("purchaseAmount"), QJsonValue(written));
    QCOMPARE(device.toJson(true).value("purchaseAmount"), QJsonValue(written));
}

// Only the JSON value true sets the flag. The string "true" and the number 1 are not converted,
// and a missing key reads as false.
void TestCFUnmanagedDevice::readsAssignToDeviceUser_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("expected");

    QTest::newRow("true") << QByteArray(R"({"assignToDeviceUser": true})") << true;
    QTest::newRow("false") << QByteArray(R"({"assignToDeviceUser": false})") << false;
    QTest::newRow("string") << QByteArray(R"({"assignToDeviceUser": "true"})") << false;
    QTest::newRow("number 1") << QByteArray(R"({"assignToDeviceUser": 1})") << false;
    QTest::newRow("missing") << QByteArray("{}") << false;
}

void TestCFUnmanagedDevice::readsAssignToDeviceUser()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, expected);

    QCOMPARE(CFUnmanagedDevice::fromJson(jsonObject(json.constData())).assignToDeviceUser,
             expected);
}

// Custom fields can arrive as one object whose keys are the field names. The input keys are
// deliberately out of order, since QJsonObject hands them out sorted. Null and the array both turn
// into an empty string, so their fields stay in the list instead of vanishing.
void TestCFUnmanagedDevice::readsCustomFieldValuesAsPairs()
{
    const CFUnmanagedDevice device = CFUnmanagedDevice::fromJson(jsonObject(R"({
        "customFieldValues": {"Serial": 5, "Flag": true, "Note": null, "Ratio": 2.5,
                              "List": [1, 2], "Text": " As Typed "}
    })"));

    // Key order, names as written, every value as a JSON string.
    const QList<QPair<QString, QString>> expected = {
        {"Flag", "true"}, {"List", ""},    {"Note", ""},
        {"Ratio", "2.5"}, {"Serial", "5"}, {"Text", " As Typed "},
    };
    // The sizes must agree before the loop, since it indexes the read list by the length of the
    // expected one.
    QCOMPARE(device.customFieldValues.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const CFAttribute& field = device.customFieldValues.at(i);
        QCOMPARE(field.attributeName, expected.at(i).first);
        QCOMPARE(field.rawValue, QJsonValue(expected.at(i).second));
        // The pair shape carries no type information, so the type word stays empty.
        QCOMPARE(field.attributeType, QString());
    }
}

// Custom fields can also arrive as an array of records. In this shape the name is lower-cased,
// "Serial" becoming "serial", whereas the object shape above keeps it as written.
void TestCFUnmanagedDevice::readsCustomFieldValuesAsRecords()
{
    const CFUnmanagedDevice device = CFUnmanagedDevice::fromJson(jsonObject(R"({
        "customFieldValues": [{"attributeName": "Serial", "value": "X1"}, 7]
    })"));

    // The stray 7 still takes up a place in the list, so positions in the list match positions in
    // the array.
    QCOMPARE(device.customFieldValues.size(), 2);
    QCOMPARE(device.customFieldValues.at(0).attributeName, QStringLiteral("serial"));
    QCOMPARE(device.customFieldValues.at(0).rawValue, QJsonValue("X1"));
    // An element that is no object reads as the empty object.
    QCOMPARE(device.customFieldValues.at(1).attributeName, QString());
    QCOMPARE(device.customFieldValues.at(1).updateTime, qint64(0));
}

// Values that are neither object nor array give an empty list instead of an error. The last row
// has the accepted object shape but holds no pairs, and it ends the same way.
void TestCFUnmanagedDevice::ignoresCustomFieldValuesOfOtherTypes_data()
{
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("string") << QByteArray(R"({"customFieldValues": "Serial=5"})");
    QTest::newRow("null") << QByteArray(R"({"customFieldValues": null})");
    QTest::newRow("number") << QByteArray(R"({"customFieldValues": 5})");
    QTest::newRow("empty object") << QByteArray(R"({"customFieldValues": {}})");
}

void TestCFUnmanagedDevice::ignoresCustomFieldValuesOfOtherTypes()
{
    QFETCH(QByteArray, json);

    QVERIFY(CFUnmanagedDevice::fromJson(jsonObject(json.constData())).customFieldValues.isEmpty());
}

// Pins down the exact set of keys for an empty record. Whole objects are compared, so an extra key
// fails the test just as a missing one does.
void TestCFUnmanagedDevice::writesDefaultRecord()
{
    const CFUnmanagedDevice device = CFUnmanagedDevice::fromJson(QJsonObject());

    QJsonObject display = jsonObject(R"({
        "id": 0, "role": "", "relation": "", "name": "", "assetId": "", "assetStatus": "",
        "assetSerialNumber": "", "expectedLifetime": "", "warrantyStartDate": "",
        "warrantyEndDate": "", "purchaseDate": "", "endOfLifeDate": "", "purchaseAmount": 0
    })");
    QCOMPARE(device.toJson(true), display);

    // With no custom fields, the request form still carries an empty array while the display form
    // leaves the key out. The assign flag is false here and appears in neither.
    QJsonObject request = display;
    request.insert("customFieldValues", QJsonArray());
    QCOMPARE(device.toJson(false), request);
    // A record read from an empty object and one built by the default constructor must write the
    // same thing.
    QCOMPARE(CFUnmanagedDevice().toJson(false), request);
}

void TestCFUnmanagedDevice::writesAssignFlagOnlyInRequestForm()
{
    CFUnmanagedDevice device;
    device.assignToDeviceUser = true;

    QCOMPARE(device.toJson(false).value("assignToDeviceUser"), QJsonValue(true));
    // Asks for the key itself, because reading a value would not tell clearly that the display
    // form leaves it out.
    QVERIFY(!device.toJson(true).contains("assignToDeviceUser"));
}

// The request form writes each field through its own toJson and keeps the list order. The names
// run b, a so that sorting by name would show up as a failure.
void TestCFUnmanagedDevice::writesFieldRecordsInRequestForm()
{
    CFUnmanagedDevice device;
    device.customFieldValues = {typedField("b", "TEXT", "x"), typedField("a", "NUMERIC", 3)};

    const QJsonArray written = device.toJson(false).value("customFieldValues").toArray();
    QCOMPARE(written.size(), 2);
    QCOMPARE(written.at(0).toObject(), device.customFieldValues.at(0).toJson());
    QCOMPARE(written.at(1).toObject(), device.customFieldValues.at(1).toJson());
}

// Gives a value to each member compared below, because an absent one would not survive: an absent
// text is written as "" and comes back present but empty. Custom fields stay empty here and are
// covered by the tests around this one.
void TestCFUnmanagedDevice::roundTripsEveryMemberThroughRequestForm()
{
    CFUnmanagedDevice device;
    device.role = "Printer";
    // An empty but present text must not come back as absent.
    device.relation = "";
    device.name = "Front desk";
    device.assetId = "A-17";
    device.assetStatus = "In Use";
    device.assetSerialNumber = "SN 9";
    device.expectedLifetime = "3 years";
    device.warrantyStartDate = QDate(2021, 1, 31);
    device.warrantyEndDate = QDate(2024, 1, 31);
    device.purchaseDate = QDate(2020, 12, 1);
    device.endOfLifeDate = QDate(2075, 12, 31);
    device.purchaseAmount = 249.5;
    device.id = 42;
    device.assignToDeviceUser = true;

    const CFUnmanagedDevice read = CFUnmanagedDevice::fromJson(device.toJson(false));
    // Comparing the optionals themselves covers presence and content in one step.
    QCOMPARE(read.role, device.role);
    QCOMPARE(read.relation, device.relation);
    QCOMPARE(read.name, device.name);
    QCOMPARE(read.assetId, device.assetId);
    QCOMPARE(read.assetStatus, device.assetStatus);
    QCOMPARE(read.assetSerialNumber, device.assetSerialNumber);
    QCOMPARE(read.expectedLifetime, device.expectedLifetime);
    QCOMPARE(read.warrantyStartDate, device.warrantyStartDate);
    QCOMPARE(read.warrantyEndDate, device.warrantyEndDate);
    QCOMPARE(read.purchaseDate, device.purchaseDate);
    QCOMPARE(read.endOfLifeDate, device.endOfLifeDate);
    QCOMPARE(read.purchaseAmount, device.purchaseAmount);
    QCOMPARE(read.id, device.id);
    QCOMPARE(read.assignToDeviceUser, device.assignToDeviceUser);
}

// The display form turns each value into text according to its type word. Dates and times are
// shown in UTC, so the expected texts do not depend on the zone of the machine running the test.
void TestCFUnmanagedDevice::displaysFieldValueByType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("date in UTC") << "DATE" << QJsonValue(lateEveningMs) << "2024-03-01";
    QTest::newRow("date-time in UTC")
        << "DATE_TIME" << QJsonValue(lateEveningMs) << "2024-03-01T20:30:00Z";
    // Zero is a real point in time and must be shown, unlike null in the row after it.
    QTest::newRow("date-time at epoch") << "DATE_TIME" << QJsonValue(0) << "1970-01-01T00:00:00Z";
    QTest::newRow("date null") << "DATE" << QJsonValue(QJsonValue::Null) << "";
    QTest::newRow("text") << "TEXT" << QJsonValue("Front desk") << "Front desk";
    // Using 2.6 tells rounding from cutting off the fraction, which would give 2. The decimal row
    // keeps its fraction.
    QTest::newRow("numeric") << "NUMERIC" << QJsonValue(2.6) << "3";
    QTest::newRow("decimal") << "DECIMAL" << QJsonValue(2.5) << "2.5";
    QTest::newRow("checkbox") << "CHECKBOX" << QJsonValue(true) << "true";
    // The field has no options set, so the stored uid itself is what shows.
    QTest::newRow("dropdown") << "DROPDOWN" << QJsonValue("uid-1") << "uid-1";
    // No value shows as nothing rather than as a zero.
    QTest::newRow("text null") << "TEXT" << QJsonValue(QJsonValue::Null) << "";
    QTest::newRow("numeric null") << "NUMERIC" << QJsonValue(QJsonValue::Null) << "";
    // An empty text is no value either: on the wire it travels as null.
    QTest::newRow("date, empty text") << "DATE" << QJsonValue("") << "";
    QTest::newRow("date-time, empty text") << "DATE_TIME" << QJsonValue("") << "";
    QTest::newRow("numeric, empty text") << "NUMERIC" << QJsonValue("") << "";
    // Without a known type the value is not shown, even though it is a plain string. Fields read
    // from the object shape carry this same empty type word.
    QTest::newRow("unknown type") << "" << QJsonValue("5") << "";
}

void TestCFUnmanagedDevice::displaysFieldValueByType()
{
    QFETCH(QString, type);
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);

    CFUnmanagedDevice device;
    device.customFieldValues = {typedField("field", type, value)};

    const QJsonObject shown = device.toJson(true).value("customFieldValues").toObject();
    // The display form maps names to texts, so even a checkbox shows the string "true" and not a
    // JSON boolean. The extra parentheses keep the macro from splitting its arguments at the comma
    // inside the braces.
    QCOMPARE(shown, (QJsonObject{{"field", expected}}));
}

// The record has an id but no name, and the id then serves as the key. It must appear in full
// digits: QString::number on a double would shorten 1234567 to 1.23457e+06 by default.
void TestCFUnmanagedDevice::displaysFieldUnderIdWhenNameIsEmpty()
{
    CFAttribute field = CFAttribute::fromJson(
        jsonObject(R"({"attributeId": 1234567, "attributeType": "TEXT", "value": "v"})"));
    CFUnmanagedDevice device;
    device.customFieldValues = {field};

    QCOMPARE(device.toJson(true).value("customFieldValues").toObject(),
             (QJsonObject{{"1234567", "v"}}));
}

// A JSON object holds a key once, so two fields of one name cannot both be shown. The later one in
// the list wins, and the three fields here leave two entries.
void TestCFUnmanagedDevice::displaysLaterFieldOverEarlierOfSameName()
{
    CFUnmanagedDevice device;
    device.customFieldValues = {typedField("serial", "TEXT", "old"),
                                typedField("note", "TEXT", "n"),
                                typedField("serial", "TEXT", "new")};

    QCOMPARE(device.toJson(true).value("customFieldValues").toObject(),
             (QJsonObject{{"note", "n"}, {"serial", "new"}}));
}

// Valid dates run from 1975-01-01 to 2075-12-31, both ends included. An absent date passes, but a
// present and invalid one fails, so a malformed date read by fromJson is still caught by this
// check.
void TestCFUnmanagedDevice::checksDate_data()
{
    QTest::addColumn<std::optional<QDate>>("date");
    QTest::addColumn<bool>("expected");

    QTest::newRow("absent") << std::optional<QDate>() << true;
    QTest::newRow("invalid") << std::optional<QDate>(QDate()) << false;
    QTest::newRow("first day") << std::optional<QDate>(QDate(1975, 1, 1)) << true;
    QTest::newRow("last day") << std::optional<QDate>(QDate(2075, 12, 31)) << true;
    QTest::newRow("day before") << std::optional<QDate>(QDate(1974, 12, 31)) << false;
    QTest::newRow("day after") << std::optional<QDate>(QDate(2076, 1, 1)) << false;
}

void TestCFUnmanagedDevice::checksDate()
{
    QFETCH(std::optional<QDate>, date);
    QFETCH(bool, expected);

    QCOMPARE(CFUnmanagedDevice::isDateValid(date), expected);
}

// Seven status words are accepted in any letter case, but blanks are not trimmed and a hyphen does
// not replace the blank. An absent status passes while an empty one fails.
void TestCFUnmanagedDevice::checksAssetStatus_data()
{
    QTest::addColumn<std::optional<QString>>("status");
    QTest::addColumn<bool>("expected");

    QTest::newRow("absent") << std::optional<QString>() << true;
    for (const char* status : {"procurement", "provisioning", "inventory", "in use", "maintenance",
                               "retired", "archived"})
        QTest::newRow(status) << std::optional<QString>(status) << true;
    QTest::newRow("mixed case") << std::optional<QString>("In Use") << true;
    QTest::newRow("upper case") << std::optional<QString>("RETIRED") << true;
    QTest::newRow("leading blank") << std::optional<QString>(" in use") << false;
    QTest::newRow("hyphen") << std::optional<QString>("in-use") << false;
    QTest::newRow("empty") << std::optional<QString>(QString()) << false;
}

void TestCFUnmanagedDevice::checksAssetStatus()
{
    QFETCH(std::optional<QString>, status);
    QFETCH(bool, expected);

    QCOMPARE(CFUnmanagedDevice::isAssetStatusValid(status), expected);
}

// The accepted lifetimes form a closed list from one to five years, compared without regard to
// case or any trimming.
void TestCFUnmanagedDevice::checksExpectedLifetime_data()
{
    QTest::addColumn<std::optional<QString>>("lifetime");
    QTest::addColumn<bool>("expected");

    QTest::newRow("absent") << std::optional<QString>() << true;
    for (const char* lifetime : {"1 year", "2 years", "3 years", "4 years", "5 years"})
        QTest::newRow(lifetime) << std::optional<QString>(lifetime) << true;
    QTest::newRow("mixed case") << std::optional<QString>("5 Years") << true;
    QTest::newRow("six years") << std::optional<QString>("6 years") << false;
    QTest::newRow("trailing blank") << std::optional<QString>("5 years ") << false;
    // The wording must fit the number: "1 year" passes, "1 years" does not.
    QTest::newRow("singular plural") << std::optional<QString>("1 years") << false;
    QTest::newRow("empty") << std::optional<QString>(QString()) << false;
}

void TestCFUnmanagedDevice::checksExpectedLifetime()
{
    QFETCH(std::optional<QString>, lifetime);
    QFETCH(bool, expected);

    QCOMPARE(CFUnmanagedDevice::isExpectedLifetimeValid(lifetime), expected);
}

// The locale variant of this test is worth running only when the environment gives
// Qt's system locale other digits; without them it would pass whatever the code does.
void TestCFUnmanagedDevice::runsUnderTheLocaleAsked()
{
    if (!qEnvironmentVariableIsSet("QUENVAR_TEST_OTHER_DIGITS"))
        QSKIP("runs in the locale variant only");
    QVERIFY(QLocale::system().zeroDigit() != QLatin1Char('0'));
}

// Supplies a main without an application object, which is enough because these tests need no event
// loop. The moc output is included below since the class with Q_OBJECT is defined in this source
// file.
QTEST_APPLESS_MAIN(TestCFUnmanagedDevice)

#include "tst_cfunmanageddevice.moc"
