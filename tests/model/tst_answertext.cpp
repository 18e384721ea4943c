/*
 * Checks the exact text that CFOperation::toString gives for a decoded JSON answer, and that
 * rendering leaves the operation's JSON as it was. A table supplies the JSON, a list mode and the
 * expected text, and one test function decodes and compares each row. Answers to the info command,
 * which print one labelled line per property, have two tests of their own. Every test decodes a
 * fresh operation, so no result depends on the order in which tests or rows run.
 */
#include "cfoperation.h"
#include "modeltesthelpers.h"

#include <QtTest>

using CFAdaptor::CFOperation;

namespace {

CFOperation answerFrom(const QByteArray& json)
{
    return CFOperation::fromJson(ModelTest::jsonObject(json));
}

// Puts a newline between entries but none after the last, so expected texts built with it end
// without one.
QString lines(const QStringList& list)
{
    return list.join(QLatin1Char('\n'));
}

// Shared by the rows that differ only in mode and by leavesAnswerUnchanged().
const QByteArray twoTemplates = R"({"cmd": "templates", "templates": [
    {"id": "7", "name": "Rooms"}, {"id": "9", "name": "Racks"}]})";

} // namespace

class TestAnswerText : public QObject
{
    Q_OBJECT

private slots:
    void rendersAnswer_data();
    void rendersAnswer();
    void rendersFieldInFull();
    void rendersFieldWithoutOptionsOrValueId();
    void leavesAnswerUnchanged();
};

void TestAnswerText::rendersAnswer_data()
{
    // Rows must stream their values in this column order and with these types. QtTest stores a
    // bare string literal as a QString, which suits mode and expected, but the JSON has to be
    // wrapped in QByteArray.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");

    // Failure
    QTest::newRow("error text untrimmed and uncut")
        << QByteArray(R"({"cmd": "templates", "res": 1, "errorText": " No a=b here ",
                          "templates": [{"id": "7", "name": "Rooms"}]})")
        << "keys"
        << " No a=b here ";
    // With res 1 the error text is the whole result even when it is empty: the field value x must
    // not show up in its place.
    QTest::newRow("empty error text hides fields") << QByteArray(R"({"cmd": "get", "res": 1,
                          "fields": [{"attributeType": "TEXT", "value": "x"}]})")
                                                   << ""
                                                   << "";
    // Commands match by case, so GET is not get. The fixed message appears although res is 0.
    QTest::newRow("unknown command") << QByteArray(R"({"cmd": "GET", "res": 0})") << ""
                                     << "Unable to fill operation type";
    // Of the values tried here only res 1 selects the error text. With res 2 the text busy is
    // ignored and the field is printed.
    QTest::newRow("res 2 renders like success")
        << QByteArray(R"({"cmd": "get", "res": 2, "errorText": "busy",
                          "fields": [{"attributeType": "TEXT", "value": "x"}]})")
        << ""
        << "x";

    // Plain field commands
    QTest::newRow("get null value") << QByteArray(R"({"cmd": "get",
                          "fields": [{"attributeType": "TEXT", "value": null}]})")
                                    << ""
                                    << "";
    // Unlike the error text above, a normal result loses the blanks at both ends.
    QTest::newRow("get trims the whole text") << QByteArray(R"({"cmd": "get",
                          "fields": [{"attributeType": "TEXT", "value": "  x  "}]})")
                                              << ""
                                              << "x";
    // A null value still takes up a line. Trimming works on the joined text, so the empty line
    // between a and b survives.
    QTest::newRow("get keeps empty line between values") << QByteArray(R"({"cmd": "get", "fields": [
                          {"attributeType": "TEXT", "value": "a"},
                          {"attributeType": "TEXT", "value": null},
                          {"attributeType": "TEXT", "value": "b"}]})")
                                                         << ""
                                                         << "a\n\nb";
    // The value is a JSON number, so the trailing zero of 2.50 is lost on parsing and cannot come
    // back.
    QTest::newRow("get value text by type") << QByteArray(R"({"cmd": "set", "fields": [
                          {"attributeType": "decimal", "value": 2.50}]})")
                                            << ""
                                            << "2.5";
    // Names are printed in lower case. The percent signs guard against chained QString::arg calls:
    // filling "%1=%2" with a%1b gives "a%1b=%2", and the next call would then replace the %1
    // inside the name.
    QTest::newRow("getall pairs") << QByteArray(R"({"cmd": "getall", "fields": [
                          {"attributeName": "Serial", "attributeType": "TEXT", "value": "S1"},
                          {"attributeName": "a%1b", "attributeType": "TEXT", "value": "x"},
                          {"attributeName": "n", "attributeType": "TEXT", "value": "%2%1"}]})")
                                  << ""
                                  << "serial=S1\na%1b=x\nn=%2%1";
    // Options are ordered by uid as text, not as numbers and not as received: "10" comes before
    // "2" because '1' sorts before '2'.
    QTest::newRow("options by uid") << QByteArray(R"({"cmd": "options", "fields": [
                          {"attributeType": "DROPDOWN", "value": "x", "valueOptions": [
                              {"uid": "2", "name": "two"}, {"uid": "10", "name": "%1"}]}]})")
                                    << ""
                                    << "10=%1\n2=two";
    QTest::newRow("options of field without options")
        << QByteArray(R"({"cmd": "options", "fields": [{"attributeType": "DROPDOWN"}]})") << ""
        << "";

    // Templates and documents, with the list modes
    QTest::newRow("templates") << twoTemplates << ""
                               << "7=Rooms\n9=Racks";
    // The modes work on the id=name entries: keys leaves the part before the equals sign, values
    // the part after it.
    QTest::newRow("templates keys") << twoTemplates << "keys"
                                    << "7\n9";
    QTest::newRow("templates values") << twoTemplates << "values"
                                      << "Rooms\nRacks";
    // Only the exact spellings keys and values select a part. Any other non-empty mode tried here
    // gives an empty text instead of falling back to whole lines.
    QTest::newRow("mode is case-sensitive") << twoTemplates << "Keys"
                                            << "";
    QTest::newRow("other mode drops every line") << twoTemplates << "names"
                                                 << "";
    QTest::newRow("keys cut at first equals sign")
        << QByteArray(R"({"cmd": "templates", "templates": [{"id": "3", "name": "a=b=c"}]})")
        << "keys"
        << "3";
    // The entry is 3=a=b=c. Keys cuts at the first equals sign and gives 3, while values cuts at
    // the last and gives c, not a=b=c.
    QTest::newRow("values cut at last equals sign")
        << QByteArray(R"({"cmd": "templates", "templates": [{"id": "3", "name": "a=b=c"}]})")
        << "values"
        << "c";
    // The entry "3=" leaves an empty value, so the joined text would start with an empty line;
    // trimming the whole text removes it.
    QTest::newRow("values of empty name") << QByteArray(R"({"cmd": "templates", "templates": [
                          {"id": "3", "name": ""}, {"id": "4", "name": "x"}]})")
                                          << "values"
                                          << "x";
    // Fields are printed even for a command that lists templates, and they come ahead of the
    // templates.
    QTest::newRow("fields first, then templates")
        << QByteArray(R"({"cmd": "templates", "fields": [{"attributeType": "TEXT", "value": "v"}],
                          "templates": [{"id": "7", "name": "Rooms"}]})")
        << ""
        << "v\n7=Rooms";
    // The entry v has no equals sign to cut at, so values mode passes it through whole.
    QTest::newRow("line without equals sign stays whole")
        << QByteArray(R"({"cmd": "templates", "fields": [{"attributeType": "TEXT", "value": "v"}],
                          "templates": [{"id": "7", "name": "Rooms"}]})")
        << "values"
        << "v\nRooms";
    // The name holds a newline, so the single entry 7=a, b=c prints as two lines. Cutting each
    // printed line would give 7 and b; cutting the entry gives 7 alone.
    QTest::newRow("mode cuts entries, not printed lines")
        << QByteArray(R"({"cmd": "templates", "templates": [{"id": "7", "name": "a\nb=c"}]})")
        << "keys"
        << "7";
    // Document 1 has created set to false and is left out; the others keep their order.
    QTest::newRow("created documents only") << QByteArray(R"({"cmd": "instances", "instances": [
                          {"id": "1", "name": "Draft", "created": false},
                          {"id": "12", "name": "Server room", "created": true},
                          {"id": "13", "name": "Hall", "created": true}]})")
                                            << ""
                                            << "12=Server room\n13=Hall";
    // A missing created flag counts as false.
    QTest::newRow("no document created")
        << QByteArray(R"({"cmd": "instances", "instances": [{"id": "1", "name": "Draft"}]})") << ""
        << "";
    // The answer carries templates and tags, but the instances command prints neither of them.
    QTest::newRow("command's list only")
        << QByteArray(R"({"cmd": "instances", "templates": [{"id": "7", "name": "Rooms"}],
                          "cfTags": [{"id": 1, "name": "prod"}]})")
        << ""
        << "";

    // Documentation fields
    const QByteArray twoDocFields = R"([
        {"attribute": {"attributeName": "Owner", "attributeType": "TEXT", "value": "Ann",
                       "valueOptions": [{"uid": "b", "name": "B"}, {"uid": "a", "name": "A"}]}},
        {"attribute": {"attributeName": "Floor", "attributeType": "NUMERIC", "value": 3,
                       "valueOptions": [{"uid": "c", "name": "C"}]}}])";
    // Builds a whole answer around the same two fields, so the loops below differ only in the
    // command. It holds twoDocFields by reference and must not outlive this function.
    const auto docAnswer = [&twoDocFields](const char* cmd) {
        return QByteArray(R"({"cmd": ")") + cmd + R"(", "cdFields": )" + twoDocFields + "}";
    };
    // The command doubles as the row name. Options of both fields end up in one list, and the
    // first field's b and a come out as a, b.
    for (const char* cmd : {"docs-optionsbyname", "docs-optionsbytemplatename"})
        QTest::newRow(cmd) << docAnswer(cmd) << ""
                           << "a=A\nb=B\nc=C";
    // These commands print bare values, one per field; the number 3 appears as plain text.
    for (const char* cmd :
         {"docs-getbyname", "docs-getbyid", "docs-getbytemplatename", "docs-setbyname",
          "docs-clearbyname", "docs-setbytemplatename", "docs-clearbytemplatename"})
        QTest::newRow(cmd) << docAnswer(cmd) << ""
                           << "Ann\n3";
    // Here each value gets its name in front, in lower case as for getall: Owner becomes
    // owner=Ann.
    for (const char* cmd : {"docs-getallbyid", "docs-getallbyname"})
        QTest::newRow(cmd) << docAnswer(cmd) << ""
                           << "owner=Ann\nfloor=3";
    // The internal variants print nothing although the answer carries the same fields.
    for (const char* cmd : {"docs-getbyname-internal", "docs-getbytemplatename-internal"})
        QTest::newRow(cmd) << docAnswer(cmd) << ""
                           << "";

    // Tags
    const QByteArray tags = R"([{"id": 1, "name": "prod"}, {"id": 2, "name": "Rack %1"}])";
    // Only tag names are printed, without ids, and a %1 in a name stays as it is.
    for (const char* cmd :
         {"tag-getlist-assigned", "tag-getlist-available", "tag-set", "tag-clear"})
        QTest::newRow(cmd) << (QByteArray(R"({"cmd": ")") + cmd + R"(", "cfTags": )" + tags + "}")
                           << ""
                           << "prod\nRack %1";
    for (const char* cmd : {"tag-getlist-assigned-internal", "tag-getlist-available-internal"})
        QTest::newRow(cmd) << (QByteArray(R"({"cmd": ")") + cmd + R"(", "cfTags": )" + tags + "}")
                           << ""
                           << "";

    // Unmanaged devices and the assigned user
    for (const char* cmd : {"unmanaged-new", "unmanaged-set", "unmanaged-get"})
        QTest::newRow(cmd) << (QByteArray(R"({"cmd": ")") + cmd + R"(", "cfUnmanagedDevices": [
                                   {"id": 7, "name": "Printer %2"}, {"id": 8, "name": ""}]})")
                           << ""
                           << "Printer %2 (id=7)\n (id=8)";
    // The name is missing, so the line would begin with a blank, which trimming removes. In the
    // rows above, " (id=8)" keeps its blank because it is not at the start of the text.
    QTest::newRow("unmanaged device without name")
        << QByteArray(R"({"cmd": "unmanaged-set", "cfUnmanagedDevices": [{"id": 42}]})") << ""
        << "(id=42)";
    // Only the first parameter is printed; the x after it is ignored.
    QTest::newRow("user set") << QByteArray(R"({"cmd": "user-set",
                                                "cmdParams": ["ann@example.com", "x"]})")
                              << ""
                              << "User Email: ann@example.com";
    // With an empty list there is no first parameter to read, and the label is left out as well.
    QTest::newRow("user set without params")
        << QByteArray(R"({"cmd": "user-set", "cmdParams": []})") << ""
        << "";
}

void TestAnswerText::rendersAnswer()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, mode);
    QFETCH(QString, expected);

    CFOperation answer = answerFrom(json);
    QCOMPARE(answer.toString(mode), expected);
}

// Covers the conversions of the info text. For date_time the value is divided by 1000, so 86400000
// becomes 86400, while the raw line shows it undivided, both as double and as long. Doubles print
// with six significant digits, hence 1.23457e+06 for value id 1234567. The update time is not
// divided.
void TestAnswerText::rendersFieldInFull()
{
    CFOperation answer = answerFrom(R"({"cmd": "info", "fields": [{
        "attributeId": 1234, "attributeName": "Serial", "attributeScope": "NODE",
        "attributeType": "date_time", "entityType": "NODE", "scriptPermission": "READ_WRITE",
        "value": 86400000, "valueId": 1234567, "updateTime": 1700000000,
        "advancedSettings": {"maxCharacters": 10, "dateFilters": {"type": "%1"}},
        "valueOptions": [{"uid": "b", "name": "%2"}, {"uid": "a", "name": "one"}]}]})");

    // QJsonObject keeps its keys sorted, so dateFilters comes before maxCharacters whatever the
    // input order. Options share one line, ordered by uid, and %1 and %2 must come through
    // untouched.
    QCOMPARE(answer.toString(QString()),
             lines({"Attribute Id: 1234", "Attribute Name: serial", "Attribute Scope: NODE",
                    "Attribute Type: date_time", "Entity Type: NODE",
                    "Script Permission: READ_WRITE", "ValueByType: 86400",
                    "ValueRaw: as double: 8.64e+07 / as long: 86400000", "Value Id: 1.23457e+06",
                    R"(Advanced Settings: {"dateFilters":{"type":"%1"},"maxCharacters":10})",
                    "Value Options: a=one; b=%2", "Value Update Time: 1700000000"}));
}

// Covers missing parts: absent ids and times print as 0, absent texts leave the label with its
// trailing blank. A value id counts only as a JSON number: the string "42" gives 0, the number 42
// gives 42. A missing value is empty by type but QJsonValue::Undefined in the raw line. The second
// field follows directly, with no empty line between.
void TestAnswerText::rendersFieldWithoutOptionsOrValueId()
{
    CFOperation answer = answerFrom(R"({"cmd": "info", "fields": [
        {"attributeName": "a", "attributeType": "TEXT", "value": "v", "valueId": "42"},
        {"attributeName": "b", "attributeType": "TEXT", "valueId": 42}]})");

    QCOMPARE(
        answer.toString(QString()),
        lines({"Attribute Id: 0", "Attribute Name: a", "Attribute Scope: ", "Attribute Type: text",
               "Entity Type: ", "Script Permission: ", "ValueByType: v", "ValueRaw: v",
               "Value Id: 0", "Advanced Settings: {}", "Value Options: ", "Value Update Time: 0",
               // second field
               "Attribute Id: 0", "Attribute Name: b", "Attribute Scope: ", "Attribute Type: text",
               "Entity Type: ", "Script Permission: ", "ValueByType: ",
               "ValueRaw: QJsonValue::Undefined", "Value Id: 42", "Advanced Settings: {}",
               "Value Options: ", "Value Update Time: 0"}));
}

void TestAnswerText::leavesAnswerUnchanged()
{
    CFOperation answer = answerFrom(twoTemplates);
    const QJsonObject before = answer.toJson(false);

    // The returned text is not needed here. The keys mode is used because it shortens entries, and
    // that cut must not reach the stored templates.
    answer.toString(QStringLiteral("keys"));
    QCOMPARE(answer.toJson(false), before);
}

// Creates no application object, so tests here cannot rely on an event loop. The .moc include
// below is needed because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestAnswerText)

#include "tst_answertext.moc"
