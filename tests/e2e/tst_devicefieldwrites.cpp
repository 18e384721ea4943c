// The device-field writes from the command line. "set": the "getinternal" lookup
// and its refusals, the value validated against the agent's definition, compute
// values fetched with "get", piped values in a chosen codec, then a new "set"
// request. "clear": the lookup answer itself sent back as the "clear" request.
// Every refusal must leave the agent with lookups only.
#include "agentfixture.h"

#include <QtTest>

using namespace AgentTest;

namespace {

// The whole request sequence a row expects, in order. The test functions compare these lists
// exactly, so an extra, missing or reordered request fails the row. set() also steers by them: a
// list containing "get" turns on the check of the compute request, and a list ending in "set"
// turns on the check of the field that was sent.
const QStringList lookupOnly{"getinternal"};
const QStringList lookupAndSet{"getinternal", "set"};
const QStringList computeAndSet{"getinternal", "get", "set"};
const QStringList lookupAndCompute{"getinternal", "get"};

// Takes the field by value, so the caller's definition stays unchanged and can be used again for
// the lookup answer. insert() replaces a "value" that is already there: the "pin" field below
// holds "old" in the lookup and "1234" in the answer to the write.
QJsonObject written(const QString& cmd, QJsonObject field, const QJsonValue& value)
{
    field.insert("value", value);
    return FakeAgent::answer(cmd, {field});
}

// A request without the token, or with one that is not a string, gives an empty array, so the
// problem shows up in the caller's comparison and not here.
QByteArray tokenOf(const QByteArray& request)
{
    return objectOf(request).value("secureChainToken").toString().toUtf8();
}

} // namespace

// Qt Test runs a slot once for each row of its "_data" partner; setRequests() has no partner and
// runs once. A new test needs both slots declared here under matching names, or its rows are not
// found.
class TestDeviceFieldWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void set_data();
    void set();
    void setRequests();
    void clear_data();
    void clear();
    void clearRequest_data();
    void clearRequest();
    void writeRefused_data();
    void writeRefused();
    void secretToken_data();
    void secretToken();
};

// Qt Test calls this before the other slots and runs none of them if a check here fails, so a
// wrong setup gives one clear message instead of a failure per row. The variables are only tested
// for being non-empty, not for naming a usable program.
void TestDeviceFieldWrites::initTestCase()
{
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
}

// answers: what the agent says, in order; commands: what the tool must have sent;
// stored: the value of the "set" request; err empty means an accepted value, which
// prints an empty line and exits with 0.
void TestDeviceFieldWrites::set_data()
{
    QTest::addColumn<QJsonArray>("answers");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("stdinData");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("computeName");
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QByteArray>("err");

    // Per type family a value it accepts (trimmed before validation) and one it refuses,
    // with the validation message naming the field as the agent spells it, lower-cased.
    auto accepted = [](const char* name, const QJsonObject& field, const QString& value,
                       const QJsonValue& stored) {
        // "stored" is used twice: in the agent's scripted answer and as the expected value. The
        // proof lies in the second use, since set() compares it with the request the tool sent,
        // not with the answer.
        QTest::newRow(name) << QJsonArray{lookup(field), written("set", field, stored)}
                            << QStringList{"set", "field", value} << QByteArray() << lookupAndSet
                            << QString() << stored << QByteArray();
    };
    // Only the lookup answer is scripted, because a refused value must end the run before any
    // write. The null "stored" is a filler: set() reads it as a sent value only when the commands
    // end in "set".
    auto refused = [](const char* name, const QJsonObject& field, const QString& value,
                      const QByteArray& message) {
        // The message is expected to use the name from the agent's definition, not the one typed:
        // the argument is "field", yet the checkbox row expects "asset flag".
        const QByteArray fieldName = field.value("attributeName").toString().toLower().toUtf8();
        QTest::newRow(name) << QJsonArray{lookup(field)} << QStringList{"set", "field", value}
                            << QByteArray() << lookupOnly << QString() << QJsonValue()
                            << refusal(fieldName, message);
    };

    // "yes" is accepted although the message in the next row does not list it, so that message is
    // not the full set of accepted words. The stored value is a JSON boolean, not the typed text.
    accepted("checkbox", def("Asset Flag", "CHECKBOX"), "yes", true);
    refused("checkbox, refused", def("Asset Flag", "CHECKBOX"), "on",
            "Acceptable values: 0, false, 1, true");
    // The expected 42 is a JSON number. QJsonValue compares the type as well, so sending the
    // string "42" would fail.
    accepted("numeric, trimmed", def("Rack", "NUMERIC"), " 42 ", 42);
    refused("numeric, refused", def("Rack", "NUMERIC"), "4x2",
            "Value should be Integer between -2147483648 and 2147483647");
    accepted("decimal", def("Weight", "DECIMAL"), "12.5", 12.5);
    // 1e5 is 100000 and lies well inside the printed range, so this row is about the exponent
    // notation and not about the size.
    refused("decimal, refused", def("Weight", "DECIMAL"), "1e5",
            "Value should be Float between -9999999.999999 and 9999999.999999");
    accepted("text", def("Note", "TEXT"), "Rack 12, left", "Rack 12, left");
    refused("text, refused", def("Note", "TEXT"), QString(201, 'a'),
            "Value length should be less than 200 characters");
    // A message that holds a placeholder of its own stays as it is.
    refused("text, placeholder in the name", def("Note %2", "TEXT"), QString(201, 'a'),
            "Value length should be less than 200 characters");
    // The options are given as a flat list of pairs. The refusal below lists a, b, c, the first of
    // each pair, so those are the names a user types.
    const QJsonObject roles =
        def("Roles", "MULTI_SELECT", {{"valueOptions", options({"a", "A", "b", "B", "c", "C"})}});
    // The selection is stored as one string and not as an array, and its separator is rewritten:
    // "a; c" becomes "a, c".
    accepted("multi-select", roles, "a; c", "a, c");
    refused("multi-select, refused", roles, "a,x", "Acceptable values: a, b, c");
    // The match is case-sensitive, as "High" passes and "high" does not. What is stored is the
    // typed name "High", not its partner "h".
    const QJsonObject level =
        def("Level", "DROPDOWN", {{"valueOptions", options({"High", "h", "Low", "l"})}});
    accepted("dropdown", level, "High", "High");
    refused("dropdown, refused", level, "high", "Acceptable values: High, Low");
    // Dates are stored in milliseconds, though the refusal message speaks of seconds: one day
    // after the epoch is 24 * 60 * 60 * 1000 = 86400000. A time zone offset added on the way would
    // change this number.
    accepted("date", def("Bought", "DATE"), "1970-01-02", 86400000);
    // The text has the right shape, but February 2024 had 29 days, so a check of the digits and
    // dashes alone would let it pass.
    refused("date, refused", def("Bought", "DATE"), "2024-02-30",
            "Value should be unsigned integer (seconds since start of UNIX epoch) or in ISO Date "
            "(yyyy-MM-dd) format");
    // 1970-01-02 in Persian digits: no date, whatever the locale.
    refused("date, Persian digits", def("Bought", "DATE"), "۱۹۷۰-۰۱-۰۲",
            "Value should be unsigned integer (seconds since start of UNIX epoch) or in ISO Date "
            "(yyyy-MM-dd) format");
    accepted("date-time", def("Seen", "date_time"), "1970-01-01T00:01:00", 60000);
    // Differs from the accepted form only in the blank where the "T" belongs; the separator is not
    // optional.
    refused("date-time, refused", def("Seen", "date_time"), "1970-01-01 00:01:00",
            "Value should be unsigned integer (seconds since start of UNIX epoch) or in ISO "
            "DateTime (yyyy-MM-ddTHH:mm:ss) format");
    refused("date-time, Persian digits", def("Seen", "date_time"), "۱۹۷۰-۰۱-۰۱T۰۰:۰۱:۰۰",
            "Value should be unsigned integer (seconds since start of UNIX epoch) or in ISO "
            "DateTime (yyyy-MM-ddTHH:mm:ss) format");
    // 23 * 3600 + 59 * 60 + 59 = 86399 seconds, stored as 86399000 milliseconds.
    accepted("time", def("Backup", "TIME"), "23:59:59", 86399000);
    refused("time, Persian digits", def("Backup", "TIME"), "۲۳:۵۹:۵۹",
            "Value should be unsigned integer (seconds since start of the day) or in ISO Time "
            "(HH:mm:ss) format");
    // A plain number is read as seconds of the day, so 86401 gets the range message and not the
    // format message of the row above.
    refused("time, refused", def("Backup", "TIME"), "86401", "Value should be between 0 and 86400");
    // The stored value is an object: "html" keeps the input as typed, "text" holds it without the
    // tags. Since it is not a string, the raw UTF-8 check at the end of set() does not apply to
    // it.
    accepted("wysiwyg", def("Notes", "WYSIWYG"), "<p>Hello <b>World</b></p>",
             QJsonObject{{"html", "<p>Hello <b>World</b></p>"}, {"text", "Hello World"}});
    // Too long for an argument: piped.
    QTest::newRow("wysiwyg, refused")
        << QJsonArray{lookup(def("Notes", "WYSIWYG"))} << QStringList{"set", "--stdin", "notes"}
        << QByteArray(200001, 'x') << lookupOnly << QString() << QJsonValue()
        << refusal("notes", "Value length (200001) should be less than 200000 characters");
    // The prefix and suffix come from the agent's settings and are wrapped around the typed value:
    // "42" is stored as "ID-" + "42" + "-X".
    const QJsonObject tagId =
        def("Tag Id", "IDENTIFIER",
            {{"advancedSettings",
              QJsonObject{{"identifier", QJsonObject{{"prefix", "ID-"}, {"suffix", "-X"}}}}}});
    accepted("identifier", tagId, "42", "ID-42-X");
    // The blank has to be inside the value to be refused; blanks around it would be trimmed away
    // first.
    refused("identifier, refused", tagId, "4 2", "Value cannot contain spaces");
    // These types are refused when the value is validated, so the message goes through refusal()
    // with the field name. The permission check of the lookup further down has a different text
    // and no field name.
    refused("agent-only type", def("Site", "NODE_DROPDOWN"), "x", "Field is read-only");
    refused("attachment", def("Scan", "ATTACHMENT"), "x", "Field is read-only");

    // Refusals of the lookup, before the value is looked at.
    auto refusedLookup = [](const char* name, const QJsonObject& answer, const QString& value,
                            const QByteArray& err) {
        // Unlike refused(), this takes a complete answer and not a field, so a row can script a
        // broken or failed lookup. "err" is the exact error output, with its line end.
        QTest::newRow(name) << QJsonArray{answer} << QStringList{"set", "rack", value}
                            << QByteArray() << lookupOnly << QString() << QJsonValue() << err;
    };
    refusedLookup("lookup refused", FakeAgent::failure("getinternal", "No such field: rack"), "4",
                  "No such field: rack\n");
    refusedLookup("lookup refused, res 3", FakeAgent::answer("getinternal", {}, 3, "Busy"), "4",
                  "Busy\n");
    refusedLookup("lookup without field", FakeAgent::answer("getinternal"), "4",
                  "Undefined field\n");
    // "res" is 0 here, which alone does not make an answer valid: it must also name its command.
    refusedLookup("lookup without command", QJsonObject{{"res", 0}}, "4",
                  "Unable to fill operation type\n");
    refusedLookup("read-only", lookup(FakeAgent::field("rack", 1, "NUMERIC", "READ_ONLY")), "4",
                  "Unable to update read-only attribute\n");
    // The value would fail NUMERIC validation too. Getting the scope message instead shows that
    // the scope is judged before the value.
    refusedLookup("no device scope",
                  lookup(FakeAgent::field("rack", 1, "NUMERIC", "READ_WRITE", {"ORGANIZATION"})),
                  "not a number", "Unable to update attribute without 'Device' definition scope\n");
    // Scopes are compared case-sensitively, so "node" does not stand for "NODE". Attribute types
    // are more lenient: "date_time" above is accepted in lower case.
    refusedLookup("device scope in lower case",
                  lookup(FakeAgent::field("rack", 1, "NUMERIC", "READ_WRITE", {"node"})), "4",
                  "Unable to update attribute without 'Device' definition scope\n");

    // WRITE_ONLY does not stop a write. The same permission does refuse the field as a source of a
    // compute value, as a row below shows.
    const QJsonObject writeOnly = FakeAgent::field("pin", "old", "TEXT", "WRITE_ONLY");
    QTest::newRow("write-only field is written")
        << QJsonArray{lookup(writeOnly), written("set", writeOnly, "1234")}
        << QStringList{"set", "pin", "1234"} << QByteArray() << lookupAndSet << QString()
        << QJsonValue("1234") << QByteArray();
    // Leaving out the value argument is not an error: the request carries an explicit null, for
    // which no validation message is expected.
    const QJsonObject note = def("note", "TEXT");
    QTest::newRow("no value stores null")
        << QJsonArray{lookup(note), written("set", note, QJsonValue::Null)}
        << QStringList{"set", "note"} << QByteArray() << lookupAndSet << QString()
        << QJsonValue(QJsonValue::Null) << QByteArray();

    // Compute values: the named field's value text is validated and written instead.
    const QJsonObject rack = def("rack", "NUMERIC");
    // An empty "err" decides the row's whole shape. It adds the third answer and expects lookup,
    // "get" and "set"; otherwise the run must stop after "get". The argument is "target" in each
    // of these rows, while the definition that counts is the one in the lookup answer.
    auto compute = [](const char* name, const QJsonObject& target, const QString& value,
                      const QString& computeName, const QJsonObject& computeAnswer,
                      const QJsonValue& stored, const QByteArray& err) {
        QJsonArray answers{lookup(target), computeAnswer};
        if (err.isEmpty())
            answers.append(written("set", target, stored));
        QTest::newRow(name) << answers << QStringList{"set", "target", value} << QByteArray()
                            << (err.isEmpty() ? computeAndSet : lookupAndCompute) << computeName
                            << stored << err;
    };
    const QJsonObject serial = FakeAgent::answer("get", {FakeAgent::field("serial", "SN-77")});
    // The underscores are removed and the rest is lower-cased, so "__Serial__" asks the agent for
    // "serial". The value written is the "SN-77" from the agent's answer.
    compute("compute value, name lower-cased", note, "__Serial__", "serial", serial, "SN-77", "");
    // Pairs are removed wherever they stand, not just at the ends: "__asset__tag__" becomes
    // "assettag". A field with a double underscore in its name can therefore not be reached this
    // way.
    compute("compute value, every pair removed", note, "__asset__tag__", "assettag", serial,
            "SN-77", "");
    // Each run of three underscores loses one pair and keeps one underscore, which leaves "_x_".
    compute("compute value, inner underscores kept", note, "___x___", "_x_", serial, "SN-77", "");
    // The two underscores are a single pair, so nothing is left of the name. The request is still
    // sent, with an empty name, and the agent's answer is used.
    compute("compute value, empty name", note, "__", "", serial, "SN-77", "");
    // The boolean true must arrive in the numeric field as the number 1.
    compute("compute value, checkbox into numeric", rack, "__flag__", "flag",
            FakeAgent::answer("get", {FakeAgent::field("flag", true, "CHECKBOX")}), 1, "");
    // A null source is passed on as null for a text target. For a numeric target the same answer
    // is refused, as the "null into numeric" row shows.
    compute("compute value, null clears text", note, "__gone__", "gone",
            FakeAgent::answer("get", {FakeAgent::field("gone", QJsonValue::Null)}),
            QJsonValue::Null, "");
    // A fetched value that does not fit the target gets the type cast message, not the range
    // message that a typed "4x2" gets.
    compute("compute value, text into numeric", rack, "__serial__", "serial", serial, QJsonValue(),
            CliText::typeCast);
    compute("compute value, null into numeric", rack, "__gone__", "gone",
            FakeAgent::answer("get", {FakeAgent::field("gone", QJsonValue::Null)}), QJsonValue(),
            CliText::typeCast);
    compute("compute field undefined", note, "__nothing__", "nothing", FakeAgent::answer("get"),
            QJsonValue(), "Undefined compute field\n");
    compute("compute field refused", note, "__serial__", "serial",
            FakeAgent::failure("get", "Not allowed"), QJsonValue(), "Not allowed\n");
    // The answer does contain the value "1234". The refusal depends on the permission alone, and
    // nothing may be written.
    compute("compute field write-only", note, "__pin__", "pin",
            FakeAgent::answer("get", {FakeAgent::field("pin", "1234", "TEXT", "WRITE_ONLY")}),
            QJsonValue(), "Unable to get write-only compute field\n");
    // The "get" answer is scripted but must stay unused: the permission of the target is judged
    // before the compute field is fetched.
    QTest::newRow("compute value, read-only target never fetches")
        << QJsonArray{lookup(FakeAgent::field("target", "x", "TEXT", "READ_ONLY")), serial}
        << QStringList{"set", "target", "__serial__"} << QByteArray() << lookupOnly << QString()
        << QJsonValue() << QByteArray("Unable to update read-only attribute\n");

    // Only the untrimmed value can be a compute value; validation sees it trimmed.
    QTest::newRow("blank before the underscores is text")
        << QJsonArray{lookup(note), written("set", note, "__serial__")}
        << QStringList{"set", "note", " __serial__"} << QByteArray() << lookupAndSet << QString()
        << QJsonValue("__serial__") << QByteArray();
    // The compute syntax works only as an argument. The same text from standard input is written
    // literally, and no "get" may appear among the commands.
    QTest::newRow("piped line is text")
        << QJsonArray{lookup(note), written("set", note, "__serial__")}
        << QStringList{"set", "--stdin", "note"} << QByteArray("__serial__\n") << lookupAndSet
        << QString() << QJsonValue("__serial__") << QByteArray();
    // Trimming removes the blanks in front and both line ends at the back, while the line break
    // inside the value stays. With "--stdin" the extra argument does not replace the piped value.
    QTest::newRow("piped, trimmed, rest ignored")
        << QJsonArray{lookup(note), written("set", note, "two\nlines")}
        << QStringList{"set", "--stdin", "note", "ignored"} << QByteArray("  two\nlines\n\n")
        << lookupAndSet << QString() << QJsonValue("two\nlines") << QByteArray();
    // The single byte E9 is "é" in ISO-8859-1 but not valid UTF-8 on its own, so the expected text
    // appears only if the named codec is really used.
    QTest::newRow("piped ISO-8859-1")
        << QJsonArray{lookup(note), written("set", note, "caf\u00e9")}
        << QStringList{"set", "--stdin=ISO-8859-1", "note"} << QByteArray("caf\xe9\n")
        << lookupAndSet << QString() << QJsonValue(QStringLiteral("caf\u00e9")) << QByteArray();
    // Here "é" is the two bytes C3 A9 and must give the same text as the row above. The input has
    // no line end, which must not matter.
    QTest::newRow("piped UTF-8 by name")
        << QJsonArray{lookup(note), written("set", note, "caf\u00e9")}
        << QStringList{"set", "--stdin=UTF-8", "note"} << QByteArray("caf\xc3\xa9") << lookupAndSet
        << QString() << QJsonValue(QStringLiteral("caf\u00e9")) << QByteArray();
    // "--pipe" reads the value as "--stdin" does. The line end is trimmed before validation, so
    // "7\n" is a valid number.
    QTest::newRow("piped with the pipe modifier")
        << QJsonArray{lookup(rack), written("set", rack, 7)} << QStringList{"set", "--pipe", "rack"}
        << QByteArray("7\n") << lookupAndSet << QString() << QJsonValue(7) << QByteArray();
}

void TestDeviceFieldWrites::set()
{
    QFETCH(QJsonArray, answers);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, stdinData);
    QFETCH(QStringList, commands);
    QFETCH(QString, computeName);
    QFETCH(QJsonValue, stored);
    QFETCH(QByteArray, err);

    const AgentRun result = runAgainstAgent(answers, args, stdinData);
    VERIFY_AGENT_RUN(result);
    // An empty "err" stands for success: a lone line end on standard output and exit status 0.
    // Otherwise nothing is printed there and the status is 1.
    COMPARE_CLI_RUN(result.run, err.isEmpty() ? "\n" : "", err, err.isEmpty() ? 0 : 1);
    // This has to come before the checks below. QCOMPARE leaves the function on a mismatch, so
    // they can index the requests and rely on the expected commands without further tests.
    QCOMPARE(commandsOf(result.requests), commands);

    // In both sequences that contain it, "get" is the second request, hence index 1.
    if (commands.contains("get")) {
        QCOMPARE(clockAsT(result.requests.at(1)), "{\"cmd\":\"get\",\"cmdParams\":[],\"fields\":[" +
                                                      namedRecord(computeName.toUtf8()) +
                                                      "],\"res\":0," + tokenJson() + "}");
    }
    if (commands.last() == "set") {
        // The agent's definition goes back, carrying the validated value.
        const QJsonObject sent = firstField(result.requests.last());
        // The definition is read from the first scripted answer, the lookup, so the comparisons
        // below hold for any row without more columns.
        const QJsonObject defined =
            answers.first().toObject().value("fields").toArray().first().toObject();
        // value() gives Undefined for a missing key, which is not equal to null. The "no value"
        // row therefore passes only if the request really has a "value" key.
        QCOMPARE(sent.value("value"), stored);
        // Names go back in lower case and types in upper case, whatever the agent sent: "Seen"
        // with "date_time" returns as "seen" with "DATE_TIME".
        QCOMPARE(sent.value("attributeName").toString(),
                 defined.value("attributeName").toString().toLower());
        QCOMPARE(sent.value("attributeType").toString(),
                 defined.value("attributeType").toString().toUpper());
        // Only the number of options is compared here, not their contents.
        QCOMPARE(sent.value("valueOptions").toArray().size(),
                 defined.value("valueOptions").toArray().size());
    }
    // Text reaches the agent as UTF-8, whatever codec it was piped in.
    if (stored.isString()) {
        // Searches the raw bytes, because a parsed request would no longer show how the characters
        // were encoded. For "café" the request has to contain C3 A9, also when E9 was piped in.
        // Null, numbers and objects skip this check.
        const QByteArray encoded = compact(stored);
        QVERIFY2(result.requests.last().contains(encoded), encoded.constData());
    }
}

// The exact requests of "set": a lookup naming the trimmed field, then a request of
// its own with the environment's token (not the token the lookup answer brought),
// the agent's whole definition and the new value.
void TestDeviceFieldWrites::setRequests()
{
    // The mixed-case name and the lower-case type are deliberate: the expected request below has
    // "location" and "TEXT".
    QJsonObject location =
        FakeAgent::field("Location", "Room 4", "text", "READ_WRITE", {"NODE", "ORGANIZATION"});
    // Attributes the tool has no need to change. They must come back unaltered, or the write would
    // lose part of the agent's definition.
    location = fieldWith(location, {{"attributeId", 12},
                                    {"valueId", 34},
                                    {"updateTime", 1700000000},
                                    {"entityType", "NODE"},
                                    {"attributeScope", "NODE_GLOBAL"}});
    // The token and the parameter added to this answer must not reach the "set" request, which is
    // expected with the environment's token and an empty "cmdParams". clearRequest() expects the
    // opposite for "clear".
    QJsonObject lookupAnswer = lookup(location);
    lookupAnswer.insert("secureChainToken", "agent-token");
    lookupAnswer.insert("cmdParams", QJsonArray{"p1"});

    // Two rules in one run: the field name is trimmed and lower-cased before the lookup, and the
    // value arguments are joined with a blank, so "Room" and "5" are stored as "Room 5".
    const AgentRun result = runAgainstAgent({lookupAnswer, written("set", location, "Room 5")},
                                            {"set", " Location ", "Room", "5"});
    VERIFY_AGENT_RUN(result);
    QCOMPARE(result.run.out, QByteArray("\n"));
    QCOMPARE(result.run.exitCode, 0);
    QCOMPARE(result.requests.size(), 2);
    const QByteArray token = tokenJson();
    QCOMPARE(clockAsT(result.requests.at(0)),
             "{\"cmd\":\"getinternal\",\"cmdParams\":[],\"fields\":[" + namedRecord("location") +
                 "],\"res\":0," + token + "}");
    // Compared byte for byte, including the order of the keys. clockAsT() is not applied as it is
    // for the lookup: the "updateTime" here is the agent's own 1700000000, and replacing it with
    // the current time would fail.
    QCOMPARE(result.requests.at(1),
             "{\"cmd\":\"set\",\"cmdParams\":[],\"fields\":[{\"advancedSettings\":{},"
             "\"attributeDefinitionScope\":[\"NODE\",\"ORGANIZATION\"],\"attributeId\":12,"
             "\"attributeName\":\"location\",\"attributeScope\":\"NODE_GLOBAL\","
             "\"attributeType\":\"TEXT\",\"entityType\":\"NODE\",\"scriptPermission\":"
             "\"READ_WRITE\",\"updateTime\":1700000000,\"value\":\"Room 5\",\"valueId\":34,"
             "\"valueOptions\":[]}],\"res\":0," +
                 token + "}");
}

// "clear" refuses as the lookup of "set" does, with no value to judge; a write-only
// field can be cleared.
void TestDeviceFieldWrites::clear_data()
{
    QTest::addColumn<QJsonArray>("answers");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QByteArray>("err");

    const QJsonObject pin = FakeAgent::field("pin", "1234", "TEXT", "WRITE_ONLY");
    // The scripted answer carries the value 5, which must not be printed: clear() expects just a
    // line end on standard output.
    QTest::newRow("cleared") << QJsonArray{lookup(def("rack", "NUMERIC")),
                                           written("clear", def("rack", "NUMERIC"), 5)}
                             << QStringList{"getinternal", "clear"} << QByteArray();
    QTest::newRow("write-only cleared") << QJsonArray{lookup(pin), written("clear", pin, "1234")}
                                        << QStringList{"getinternal", "clear"} << QByteArray();
    QTest::newRow("lookup refused") << QJsonArray{FakeAgent::failure("getinternal", "Denied")}
                                    << lookupOnly << QByteArray("Denied\n");
    QTest::newRow("lookup without field") << QJsonArray{FakeAgent::answer("getinternal")}
                                          << lookupOnly << QByteArray("Undefined field\n");
    QTest::newRow("read-only") << QJsonArray{lookup(
                                      FakeAgent::field("rack", 1, "NUMERIC", "READ_ONLY"))}
                               << lookupOnly
                               << QByteArray("Unable to update read-only attribute\n");
    // An empty scope list is refused like one that lacks the device scope.
    QTest::newRow("no device scope")
        << QJsonArray{lookup(FakeAgent::field("rack", 1, "NUMERIC", "READ_WRITE", {}))}
        << lookupOnly
        << QByteArray("Unable to update attribute without 'Device' definition scope\n");
}

// The arguments are the same for each row, even where the scripted field is "pin", since the
// lookup answer decides which field is cleared. The extra argument must neither become a value nor
// cause an error.
void TestDeviceFieldWrites::clear()
{
    QFETCH(QJsonArray, answers);
    QFETCH(QStringList, commands);
    QFETCH(QByteArray, err);

    const AgentRun result = runAgainstAgent(answers, {"clear", "rack", "ignored"});
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, err.isEmpty() ? "\n" : "", err, err.isEmpty() ? 0 : 1);
    QCOMPARE(commandsOf(result.requests), commands);
    // The lookup answer for "pin" holds "1234", so the old value has to be replaced and not sent
    // back. A missing "value" key would read as Undefined and fail as well.
    if (commands.size() == 2)
        QCOMPARE(firstField(result.requests.at(1)).value("value"), QJsonValue(QJsonValue::Null));
}

// The "clear" request is the lookup answer sent back: its token (empty when it had
// none), parameters, error text and other lists travel along; only its first field
// goes, with a null value.
void TestDeviceFieldWrites::clearRequest_data()
{
    QTest::addColumn<QJsonObject>("lookupAnswer");
    QTest::addColumn<QByteArray>("request");

    QJsonObject location = FakeAgent::field("Location", "Room 4", "TEXT", "READ_WRITE", {"NODE"});
    location = fieldWith(location, {{"attributeId", 12}, {"updateTime", 1700000000}});
    // Shared by both rows. "attributeScope" and "entityType" are expected as empty strings, while
    // "valueId", set only in setRequests(), is expected to be absent.
    const QByteArray sentField =
        "{\"advancedSettings\":{},\"attributeDefinitionScope\":[\"NODE\"],\"attributeId\":12,"
        "\"attributeName\":\"location\",\"attributeScope\":\"\",\"attributeType\":\"TEXT\","
        "\"entityType\":\"\",\"scriptPermission\":\"READ_WRITE\",\"updateTime\":1700000000,"
        "\"value\":null,\"valueOptions\":[]}";

    // The second field is there to be dropped: the expected request holds "location" alone.
    QJsonObject withToken = FakeAgent::answer("getinternal", {location, def("other", "TEXT")});
    withToken.insert("secureChainToken", "agent-token");
    withToken.insert("cmdParams", QJsonArray{"p1"});
    withToken.insert("errorText", "agent note");
    withToken.insert("templates", QJsonArray{QJsonObject{{"id", "7"}, {"name", "Rooms"}}});
    QTest::newRow("answer's token and lists")
        << withToken
        << "{\"cmd\":\"clear\",\"cmdParams\":[\"p1\"],\"errorText\":\"agent note\",\"fields\":[" +
               sentField +
               "],\"res\":0,\"secureChainToken\":\"agent-token\",\"templates\":[{\"id\":\"7\","
               "\"name\":\"Rooms\"}]}";
    // With no token in the answer, an empty one is sent; the environment's token must not fill the
    // gap. "errorText" and "templates" are not sent as empty entries but left out.
    QTest::newRow("answer without token")
        << lookup(location)
        << "{\"cmd\":\"clear\",\"cmdParams\":[],\"fields\":[" + sentField +
               "],\"res\":0,\"secureChainToken\":\"\"}";
}

// The scripted answer to "clear" has no field, and the run still succeeds. Only the lookup answer
// needs one; without it the run ends with "Undefined field".
void TestDeviceFieldWrites::clearRequest()
{
    QFETCH(QJsonObject, lookupAnswer);
    QFETCH(QByteArray, request);

    const AgentRun result =
        runAgainstAgent({lookupAnswer, FakeAgent::answer("clear")}, {"clear", " Location "});
    VERIFY_AGENT_RUN(result);
    QCOMPARE(result.run.out, QByteArray("\n"));
    QCOMPARE(result.run.exitCode, 0);
    QCOMPARE(result.requests.size(), 2);
    QCOMPARE(clockAsT(result.requests.at(0)),
             "{\"cmd\":\"getinternal\",\"cmdParams\":[],\"fields\":[" + namedRecord("location") +
                 "],\"res\":0," + tokenJson() + "}");
    QCOMPARE(result.requests.at(1), request);
}

// The agent refuses the write itself: its error text, exit status 1.
void TestDeviceFieldWrites::writeRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QJsonObject>("writeAnswer");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("set") << QStringList{"set", "note", "x"}
                         << FakeAgent::failure("set", "Value rejected by policy")
                         << QByteArray("Value rejected by policy\n");
    QTest::newRow("clear") << QStringList{"clear", "note"}
                           << FakeAgent::failure("clear", "Field is locked")
                           << QByteArray("Field is locked\n");
    // An empty object names no command, so the write answer is refused with the same message as a
    // lookup answer without one.
    QTest::newRow("set, empty answer") << QStringList{"set", "note", "x"} << QJsonObject()
                                       << QByteArray("Unable to fill operation type\n");
}

void TestDeviceFieldWrites::writeRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QJsonObject, writeAnswer);
    QFETCH(QByteArray, err);

    // The lookup always succeeds here, so the error can only come from the second answer.
    const AgentRun result = runAgainstAgent({lookup(def("note", "TEXT")), writeAnswer}, args);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, "", err, 1);
    // Exactly two requests: the write was really sent, and it was not tried again after the
    // refusal.
    QCOMPARE(result.requests.size(), 2);
}

// The token of the environment reaches the agent in every request the tool builds,
// and the user never sees it, whatever the command and however it ends, even when
// the agent's answers carry it back.
void TestDeviceFieldWrites::secretToken_data()
{
    QTest::addColumn<QJsonArray>("answers");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");

    const QJsonObject note = def("note", "TEXT");
    QTest::newRow("get") << QJsonArray{echoing(FakeAgent::answer("get", {note}))}
                         << QStringList{"get", "note"} << 0;
    QTest::newRow("get refused") << QJsonArray{echoing(FakeAgent::failure("get", "Denied"))}
                                 << QStringList{"get", "note"} << 1;
    QTest::newRow("options") << QJsonArray{echoing(FakeAgent::answer("options", {note}))}
                             << QStringList{"options", "note"} << 0;
    QTest::newRow("templates") << QJsonArray{echoing(FakeAgent::answer("templates"))}
                               << QStringList{"templates"} << 0;
    QTest::newRow("documents") << QJsonArray{echoing(FakeAgent::answer("instances"))}
                               << QStringList{"documents", "rooms"} << 0;
    QTest::newRow("set") << QJsonArray{echoing(lookup(note)), echoing(written("set", note, "x"))}
                         << QStringList{"set", "note", "x"} << 0;
    QTest::newRow("set with compute value")
        << QJsonArray{echoing(lookup(note)), echoing(FakeAgent::answer("get", {note})),
                      echoing(written("set", note, "old"))}
        << QStringList{"set", "note", "__note__"} << 0;
    QTest::newRow("set, value refused") << QJsonArray{echoing(lookup(def("rack", "NUMERIC")))}
                                        << QStringList{"set", "rack", "x"} << 1;
    QTest::newRow("set, write refused")
        << QJsonArray{echoing(lookup(note)), echoing(FakeAgent::failure("set", "No"))}
        << QStringList{"set", "note", "x"} << 1;
    // The "clear" request takes its token from the lookup answer. The check in secretToken() holds
    // for this row because echoing() puts the token into that answer; a plain lookup() would lead
    // to an empty one.
    QTest::newRow("clear") << QJsonArray{echoing(lookup(note)),
                                         echoing(written("clear", note, "x"))}
                           << QStringList{"clear", "note"} << 0;
    QTest::newRow("clear, undefined") << QJsonArray{echoing(FakeAgent::answer("getinternal"))}
                                      << QStringList{"clear", "note"} << 1;
    // The one answer that is not wrapped in echoing(), because it has to stay an empty object.
    QTest::newRow("no answer") << QJsonArray{QJsonObject()} << QStringList{"get", "note"} << 1;
}

void TestDeviceFieldWrites::secretToken()
{
    QFETCH(QJsonArray, answers);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);

    const AgentRun result = runAgainstAgent(answers, args);
    VERIFY_AGENT_RUN(result);
    QCOMPARE(result.run.exitCode, exitCode);
    // Without this check a run that sent nothing would pass, as the loop below would have nothing
    // to compare.
    QVERIFY(!result.requests.isEmpty());
    for (const QByteArray& request : result.requests)
        QCOMPARE(tokenOf(request), canary);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDeviceFieldWrites)
#include "tst_devicefieldwrites.moc"
