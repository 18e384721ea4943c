/*
 * Checks how CFAttribute reads a field from JSON, normalises it, answers questions about it and
 * writes it in full, short and very short form. Most tests read a small JSON text with fromJson
 * and compare either the members or the written result; others set members directly to get past
 * the reader's normalising. One distinction runs through the tests: an undefined value leaves its
 * key out of the output, whereas a null value is written as null. The _data slots supply the rows
 * for the slots they are named after.
 */
#include "cfattribute.h"
#include "modeltesthelpers.h"

#include <QDateTime>
#include <QJsonArray>
#include <QtTest>

using CFAdaptor::CFAttribute;
using namespace ModelTest;

// Needed for the "expected" columns of this type, since QtTest keeps each cell in a QVariant. It
// has to come before the first addColumn that uses it.
Q_DECLARE_METATYPE(CFAttribute::Type)

namespace {

// A field as the agent sends it, with every key present.
const char* fullField = R"({
    "advancedSettings": {"maxCharacters": 20},
    "attributeDefinitionScope": ["NODE", "LOCATION"],
    "attributeId": 77,
    "attributeName": "serial",
    "attributeScope": "NODE_GLOBAL",
    "attributeType": "DROPDOWN",
    "entityType": "NODE",
    "scriptPermission": "READ_WRITE",
    "updateTime": 1700000000,
    "value": "u2",
    "valueId": 501,
    "valueOptions": [{"name": "One", "uid": "u1"}, {"name": "Two", "uid": "u2"}]
})";

} // namespace

// Each row builds its own attribute, so no state passes between rows or tests and they can be run
// singly.
class TestCFAttribute : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecordWritesItsDefaults();
    void minimalFieldReadsAndWritesBackWithoutMissingKeys();
    void fullFieldRoundTrips();
    void typeFromWord_data();
    void typeFromWord();
    void typeWordReadFromJson_data();
    void typeWordReadFromJson();
    void valueOptions_data();
    void valueOptions();
    void updateTime_data();
    void updateTime();
    void definitionScope_data();
    void definitionScope();
    void writtenValue_data();
    void writtenValue();
    void clearAndRawSetting();
    void ids_data();
    void ids();
    void shortFormats_data();
    void shortFormats();
};

// A new attribute differs from one read from an empty object: its time comes from the clock and
// not 0, and its value and ids are null and not undefined, so their keys are written.
void TestCFAttribute::defaultRecordWritesItsDefaults()
{
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    CFAttribute attribute;
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    // The clock may tick during construction, so the time is checked against readings taken on
    // both sides instead of one exact value.
    QVERIFY(attribute.updateTime >= before && attribute.updateTime <= after);
    QVERIFY(attribute.rawValue.isNull());
    QVERIFY(attribute.valueId.isNull());
    QVERIFY(attribute.attributeId.isNull());
    QCOMPARE(attribute.type(), CFAttribute::TypeUnknown);

    attribute.attributeName = QStringLiteral("serial");
    const QJsonObject json = attribute.toJson();
    // QJsonObject returns its keys sorted. "attributeDefinitionScope" is missing because an empty
    // scope list is not written, while an empty "valueOptions" is.
    QCOMPARE(json.keys(),
             QStringList({"advancedSettings", "attributeId", "attributeName", "attributeScope",
                          "attributeType", "entityType", "scriptPermission", "updateTime", "value",
                          "valueId", "valueOptions"}));
    QCOMPARE(json.value("advancedSettings"), QJsonValue(QJsonObject()));
    QVERIFY(json.value("attributeId").isNull());
    QCOMPARE(json.value("attributeName"), QJsonValue("serial"));
    for (const char* key : {"attributeScope", "attributeType", "entityType", "scriptPermission"})
        QCOMPARE(json.value(key), QJsonValue(QString("")));
    // JSON numbers are doubles here, and a present-day count of seconds is far below 2^53, so the
    // conversion loses nothing.
    QCOMPARE(json.value("updateTime").toDouble(), double(attribute.updateTime));
    QVERIFY(json.value("value").isNull());
    QVERIFY(json.value("valueId").isNull());
    QCOMPARE(json.value("valueOptions"), QJsonValue(QJsonArray()));
}

// Three keys written by a default attribute are gone here: "attributeId", "value" and "valueId".
// They were absent from the input, stayed undefined and so are left out, which keeps an absent
// value from turning into an explicit null.
void TestCFAttribute::minimalFieldReadsAndWritesBackWithoutMissingKeys()
{
    const CFAttribute attribute = CFAttribute::fromJson(
        jsonObject(R"({"attributeName": "Serial Number", "attributeType": "date_time"})"));
    // Reading changes case: names go to lower case and type words to upper case. typeString()
    // gives the type word in lower case again.
    QCOMPARE(attribute.attributeName, QStringLiteral("serial number"));
    QCOMPARE(attribute.attributeType, QStringLiteral("DATE_TIME"));
    QCOMPARE(attribute.type(), CFAttribute::TypeDateTime);
    QCOMPARE(attribute.typeString(), QStringLiteral("date_time"));
    QCOMPARE(attribute.updateTime, qint64(0));
    QVERIFY(attribute.rawValue.isUndefined());
    QVERIFY(attribute.valueId.isUndefined());
    QVERIFY(attribute.attributeId.isUndefined());
    QVERIFY(attribute.valueOptions.isEmpty());
    QVERIFY(attribute.attributeDefinitionScope.isEmpty());
    QVERIFY(attribute.advancedSettings.isEmpty());
    // Missing texts are read as empty strings and not as undefined, which is why their keys still
    // appear in the output below.
    QCOMPARE(attribute.entityType, QString(""));
    QCOMPARE(attribute.attributeScope, QString(""));
    QCOMPARE(attribute.scriptPermission, QString(""));

    const QJsonObject json = attribute.toJson();
    QCOMPARE(json.keys(),
             QStringList({"advancedSettings", "attributeName", "attributeScope", "attributeType",
                          "entityType", "scriptPermission", "updateTime", "valueOptions"}));
    // The time is not optional in the output: absent on input, it is written as 0.
    QCOMPARE(json.value("updateTime"), QJsonValue(0));
}

void TestCFAttribute::fullFieldRoundTrips()
{
    // The source is already in normal form, with a lower-case name, an upper-case type and options
    // ordered by uid. Otherwise the comparison with toJson() would fail even with a correct
    // reader.
    const QJsonObject source = jsonObject(fullField);
    const CFAttribute attribute = CFAttribute::fromJson(source);
    QCOMPARE(attribute.type(), CFAttribute::TypeDropdown);
    QCOMPARE(attribute.updateTime, qint64(1700000000));
    QCOMPARE(attribute.getAttrId(), qint64(77));
    // Options are held as a map from uid to name, so "u2" looks up "Two".
    QCOMPARE(attribute.valueOptions.value("u2"), QStringLiteral("Two"));
    QCOMPARE(attribute.toJson(), source);

    // A copy is independent of its original.
    CFAttribute copy = attribute;
    // Changes both a container and the value in the copy, then writes the original again to show
    // that neither change reached it.
    copy.valueOptions.clear();
    copy.clearValue();
    QCOMPARE(attribute.toJson(), source);
}

// type() matches the stored word exactly. Case and spaces count, so "date_time" is unknown here
// although fromJson would have put it in upper case first.
void TestCFAttribute::typeFromWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<CFAttribute::Type>("expected");

    // Taking the rows from the shared table means that a word added there is tested without any
    // change here.
    for (const TypeWord& entry : typeWords)
        QTest::newRow(entry.word) << QString(entry.word) << entry.type;

    QTest::newRow("empty") << QString() << CFAttribute::TypeUnknown;
    QTest::newRow("mixed case") << QString("Text") << CFAttribute::TypeUnknown;
    QTest::newRow("lower case") << QString("date_time") << CFAttribute::TypeUnknown;
    QTest::newRow("trailing space") << QString("TEXT ") << CFAttribute::TypeUnknown;
    QTest::newRow("other word") << QString("SIGNATURE") << CFAttribute::TypeUnknown;
}

void TestCFAttribute::typeFromWord()
{
    QFETCH(QString, word);
    QFETCH(CFAttribute::Type, expected);

    CFAttribute direct;
    // Assigning the member bypasses fromJson and its upper-casing, which is the whole difference
    // from typeWordReadFromJson.
    direct.attributeType = word;
    QCOMPARE(direct.type(), expected);
    // Exactly one type counts as secure, so every other row expects false, the unknown words
    // included.
    QCOMPARE(direct.isSecureType(), expected == CFAttribute::TypeTextEncrypted);
    if (expected != CFAttribute::TypeUnknown)
        QCOMPARE(direct.typeString(), word.toLower());
}

// Words that type() would not recognise as they stand become valid once the reader has put them in
// upper case.
void TestCFAttribute::typeWordReadFromJson_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<CFAttribute::Type>("expected");

    QTest::newRow("mixed case") << "Text" << CFAttribute::TypeText;
    QTest::newRow("lower case") << "date_time" << CFAttribute::TypeDateTime;
    QTest::newRow("secure") << "text_encrypted" << CFAttribute::TypeTextEncrypted;
    // Only the case is changed. The leading space survives, so " TEXT" remains unknown.
    QTest::newRow("not trimmed") << " TEXT" << CFAttribute::TypeUnknown;
    QTest::newRow("empty") << "" << CFAttribute::TypeUnknown;
}

void TestCFAttribute::typeWordReadFromJson()
{
    QFETCH(QString, word);
    QFETCH(CFAttribute::Type, expected);

    QJsonObject json;
    json.insert("attributeType", word);
    const CFAttribute attribute = CFAttribute::fromJson(json);
    QCOMPARE(attribute.attributeType, word.toUpper());
    QCOMPARE(attribute.type(), expected);
    QCOMPARE(attribute.isSecureType(), expected == CFAttribute::TypeTextEncrypted);
}

// Shows what happens when the options array passes through a map keyed by uid: duplicates merge,
// order follows the key text, and elements of the wrong shape still yield an entry.
void TestCFAttribute::valueOptions_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("readBack");

    // Uid "2" comes twice and the later name "c" replaces "b". The keys are compared as text, so
    // "10" sorts before "2", and the original order of the array is lost.
    QTest::newRow("later uid wins, sorted as text")
        << R"([{"uid": "2", "name": "b"}, {"uid": "10", "name": "a"}, {"uid": "2", "name": "c"}])"
        << R"([{"name":"a","uid":"10"},{"name":"c","uid":"2"}])";
    // A string element is read like an object without keys, giving an entry with an empty uid and
    // name. It is not skipped.
    QTest::newRow("bare string element") << R"(["x"])"
                                         << R"([{"name":"","uid":""}])";
    // The number 5 is not text, so the uid becomes empty while the name is kept. Several such
    // elements would share that one empty key, and the last would win.
    QTest::newRow("numeric uid goes under empty uid") << R"([{"uid": 5, "name": "five"}])"
                                                      << R"([{"name":"five","uid":""}])";
    QTest::newRow("missing name") << R"([{"uid": "a"}])"
                                  << R"([{"name":"","uid":"a"}])";
    QTest::newRow("not an array") << R"({"uid": "a", "name": "b"})"
                                  << "[]";
    QTest::newRow("empty array") << "[]"
                                 << "[]";
}

void TestCFAttribute::valueOptions()
{
    QFETCH(QString, options);
    QFETCH(QString, readBack);

    // The row text is spliced into a larger JSON text, so a row can hold any JSON. The temporary
    // QByteArray lives until the end of the statement, long enough for the pointer passed on.
    const QJsonObject json =
        jsonObject(QByteArray("{\"valueOptions\": " + options.toUtf8() + "}").constData());
    // Reading and writing in one go makes the map's merging and ordering visible in the output.
    const QJsonValue written = CFAttribute::fromJson(json).toJson().value("valueOptions");
    QVERIFY(written.isArray());
    QCOMPARE(QString::fromUtf8(compact(written.toArray())), readBack);
}

// Values are given as JSON text so that the parser sees exactly what is written, exponents
// included. Numbers are rounded to the nearest whole one, and anything else counts as 0.
void TestCFAttribute::updateTime_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("whole") << "1700000000" << qint64(1700000000);
    QTest::newRow("rounded up") << "12.6" << qint64(13);
    QTest::newRow("negative") << "-5" << qint64(-5);
    QTest::newRow("string") << "\"123\"" << qint64(0);
    QTest::newRow("bool") << "true" << qint64(0);
    QTest::newRow("null") << "null" << qint64(0);
    // 1e20 exceeds the 64-bit limit of about 9.2e18 and gives 0, not the largest possible time.
    QTest::newRow("beyond 64 bits") << "1e20" << qint64(0);
    // The exponent is only a way of writing the number: 1e15 fits and is read in full.
    QTest::newRow("large, no exponent") << "1e15" << qint64(1000000000000000LL);
}

void TestCFAttribute::updateTime()
{
    QFETCH(QString, value);
    QFETCH(qint64, expected);

    const QJsonObject json =
        jsonObject(QByteArray("{\"updateTime\": " + value.toUtf8() + "}").constData());
    QCOMPARE(CFAttribute::fromJson(json).updateTime, expected);
}

// Scope words are kept as sent, with neither case nor order changed, so the lists in the second
// column mirror the input.
void TestCFAttribute::definitionScope_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("node");

    QTest::newRow("node") << R"({"attributeDefinitionScope": ["LOCATION", "NODE"]})"
                          << QStringList({"LOCATION", "NODE"}) << true;
    // Unlike type words, scope words are not put in upper case, so "node" is stored but does not
    // match.
    QTest::newRow("lower case") << R"({"attributeDefinitionScope": ["node"]})"
                                << QStringList({"node"}) << false;
    // The match is on whole list entries. A search within the text would wrongly find NODE in
    // "NODES".
    QTest::newRow("part of a word")
        << R"({"attributeDefinitionScope": ["NODES"]})" << QStringList({"NODES"}) << false;
    // The 5 becomes an empty string and keeps its place, so the list has as many entries as the
    // array.
    QTest::newRow("non-string element")
        << R"({"attributeDefinitionScope": ["NODE", 5]})" << QStringList({"NODE", ""}) << true;
    QTest::newRow("other scope only")
        << R"({"attributeDefinitionScope": ["LOCATION"]})" << QStringList({"LOCATION"}) << false;
    QTest::newRow("absent") << "{}" << QStringList() << false;
    QTest::newRow("null") << R"({"attributeDefinitionScope": null})" << QStringList() << false;
    QTest::newRow("empty") << R"({"attributeDefinitionScope": []})" << QStringList() << false;
    // A bare string is not taken as a list of one; the result is the same as for an absent key.
    QTest::newRow("string") << R"({"attributeDefinitionScope": "NODE"})" << QStringList() << false;
}

void TestCFAttribute::definitionScope()
{
    QFETCH(QString, json);
    QFETCH(QStringList, expected);
    QFETCH(bool, node);

    const CFAttribute attribute = CFAttribute::fromJson(jsonObject(json.toUtf8().constData()));
    QCOMPARE(attribute.attributeDefinitionScope, expected);
    QCOMPARE(attribute.hasNodeDefinitionScope(), node);
    QCOMPARE(attribute.hasLocationDefinitionScope(), node);
    QCOMPARE(attribute.hasOrganizationDefinitionScope(), node);

    const QJsonObject written = attribute.toJson();
    // An absent key, null and [] all leave an empty list and are all written as no key, so the
    // output cannot tell them apart.
    QCOMPARE(written.contains("attributeDefinitionScope"), !expected.isEmpty());
    if (!expected.isEmpty())
        QCOMPARE(written.value("attributeDefinitionScope").toArray(),
                 QJsonArray::fromStringList(expected));
}

// Only the empty string is changed on writing, to null. Zero, false and an empty object are real
// values and must not be mistaken for "nothing".
void TestCFAttribute::writtenValue_data()
{
    QTest::addColumn<QJsonValue>("held");
    QTest::addColumn<QJsonValue>("written");

    QTest::newRow("empty string") << QJsonValue(QString("")) << QJsonValue(QJsonValue::Null);
    // The value is not trimmed: one space is content and is written as such.
    QTest::newRow("one space") << QJsonValue(" ") << QJsonValue(" ");
    QTest::newRow("text") << QJsonValue("abc") << QJsonValue("abc");
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null);
    // Inserting an undefined value into a QJsonObject removes the key, so this row expects no key
    // at all, unlike the null row above.
    QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined)
                               << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("zero") << QJsonValue(0) << QJsonValue(0);
    QTest::newRow("false") << QJsonValue(false) << QJsonValue(false);
    QTest::newRow("empty object") << QJsonValue(QJsonObject()) << QJsonValue(QJsonObject());
}

// All three forms have to treat the value alike. They differ in where it goes: the full and short
// forms use the key "value", the very short form uses the attribute's name.
void TestCFAttribute::writtenValue()
{
    QFETCH(QJsonValue, held);
    QFETCH(QJsonValue, written);

    CFAttribute attribute;
    attribute.attributeName = QStringLiteral("serial");
    attribute.rawValue = held;

    const QJsonObject full = attribute.toJson();
    const QJsonObject shortForm = attribute.toJsonShortFormat();
    const QJsonObject veryShort = attribute.toJsonVeryShortFormat();
    // Checking for the key separately states the rule openly: null keeps the key, undefined drops
    // it.
    QCOMPARE(full.contains("value"), !written.isUndefined());
    QCOMPARE(shortForm.contains("value"), !written.isUndefined());
    QCOMPARE(veryShort.contains("serial"), !written.isUndefined());
    QCOMPARE(full.value("value"), written);
    QCOMPARE(shortForm.value("value"), written);
    QCOMPARE(veryShort.value("serial"), written);
}

void TestCFAttribute::clearAndRawSetting()
{
    CFAttribute attribute = CFAttribute::fromJson(jsonObject(fullField));
    const QJsonObject before = attribute.toJson();

    // The raw setter takes any JSON value as it is, here an array and then undefined, without
    // checking it against the field's DROPDOWN type.
    attribute.setValueRaw(QJsonValue(QJsonArray({1, "two"})));
    QCOMPARE(attribute.rawValue, QJsonValue(QJsonArray({1, "two"})));
    attribute.setValueRaw(QJsonValue(QJsonValue::Undefined));
    QVERIFY(attribute.rawValue.isUndefined());

    // Clearing gives null and not undefined, so the key stays in the output and the receiver is
    // told that the value is empty.
    attribute.clearValue();
    QVERIFY(attribute.rawValue.isNull());
    QJsonObject after = attribute.toJson();
    QVERIFY(after.value("value").isNull());
    // Nothing but the value changes.
    after.insert("value", before.value("value"));
    // With the old value put back, the whole objects must match, which shows that clearing left
    // the options, ids and time alone.
    QCOMPARE(after, before);
}

// The id is held as a JSON value and may be of any type. Only numbers count; the rest give 0, in
// both the text and the number.
void TestCFAttribute::ids_data()
{
    QTest::addColumn<QJsonValue>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");

    QTest::newRow("small") << QJsonValue(1234) << "1234" << qint64(1234);
    // Seven digits are enough to expose default double formatting, which would give "1.23457e+06".
    QTest::newRow("no exponent") << QJsonValue(1234567) << "1234567" << qint64(1234567);
    // 2^53 is the limit up to which a double holds every whole number exactly, so all its digits
    // must come through.
    QTest::newRow("large") << QJsonValue(double(1LL << 53)) << "9007199254740992"
                           << qint64(1LL << 53);
    QTest::newRow("negative") << QJsonValue(-7) << "-7" << qint64(-7);
    // A string of digits is not parsed, so "1234" gives 0.
    QTest::newRow("string") << QJsonValue("1234") << "0" << qint64(0);
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "0" << qint64(0);
    QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << "0" << qint64(0);
    QTest::newRow("bool") << QJsonValue(true) << "0" << qint64(0);
}

void TestCFAttribute::ids()
{
    QFETCH(QJsonValue, id);
    QFETCH(QString, text);
    QFETCH(qint64, number);

    CFAttribute attribute;
    attribute.attributeId = id;
    QCOMPARE(attribute.getAttrIdString(), text);
    QCOMPARE(attribute.getAttrId(), number);
}

// The short form carries ids, entity type and value; the very short form is a single pair of name
// and value. Both leave out what is undefined.
void TestCFAttribute::shortFormats_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("shortForm");
    QTest::addColumn<QString>("veryShortForm");

    QTest::newRow("full field")
        << fullField << R"({"attributeId":77,"entityType":"NODE","value":"u2","valueId":501})"
        << R"({"serial":"u2"})";
    // The reader turns a missing entity type into an empty string, so that key remains. The name
    // is known but the value is undefined, which leaves the very short form empty.
    QTest::newRow("keys missing") << R"({"attributeName": "Serial"})"
                                  << R"({"entityType":""})"
                                  << "{}";
    // Without a name there is no key to put the 5 under, so the very short form is empty although
    // a value exists. The explicit null in "valueId" is kept.
    QTest::newRow("no name") << R"({"value": 5, "valueId": null, "attributeId": 3})"
                             << R"({"attributeId":3,"entityType":"","value":5,"valueId":null})"
                             << "{}";
    // The empty string turns into null in both forms, and the key stays.
    QTest::newRow("empty string value") << R"({"attributeName": "serial", "value": ""})"
                                        << R"({"entityType":"","value":null})"
                                        << R"({"serial":null})";
}

void TestCFAttribute::shortFormats()
{
    QFETCH(QString, json);
    QFETCH(QString, shortForm);
    QFETCH(QString, veryShortForm);

    const CFAttribute attribute = CFAttribute::fromJson(jsonObject(json.toUtf8()));
    QCOMPARE(QString::fromUtf8(compact(attribute.toJsonShortFormat())), shortForm);
    QCOMPARE(QString::fromUtf8(compact(attribute.toJsonVeryShortFormat())), veryShortForm);
}

// Supplies main() without creating an application object, which these tests of plain data do not
// need. The .moc include after it brings in the meta-object code for the class defined above.
QTEST_APPLESS_MAIN(TestCFAttribute)
#include "tst_cfattribute.moc"
