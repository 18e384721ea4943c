// The documentation-field writes from the command line: "org-set" and "org-clear",
// by template or by document. An internal lookup first, its refusals and (for
// "org-set") the value validated against the agent's definition; then the lookup
// answer itself goes back as the write, carrying the first entry alone. Every refusal
// must leave the agent with the lookup only.
#include "documentfieldfixture.h"

#include <QtTest>

using namespace AgentTest;
using namespace DocumentFieldTest;

namespace {

// The lookup word and the write word of a form of a command, and its arguments
// before the value.
struct WriteForm
{
    // Leads the row names that lookupChecks_data() and writeOutput_data() build, as in "org-set by
    // template: no entries".
    const char* name;
    // The command word first, then the texts that address the field, without a value: argsOf() and
    // the args() lambda of setValue_data() append one, and a stdin modifier is inserted at index
    // 1.
    QStringList address;
    // Exactly two words in the order they are sent: first() is the lookup, last() the write. The
    // whole list doubles as the expected commands of an accepted run, so a third word would break
    // the comparisons.
    QStringList words;
};

const WriteForm setByTemplate{"org-set by template",
                              {"org-set", "It-Docs", "Wifi"},
                              {byTemplateLookup, "docs-setbytemplatename"}};
const WriteForm setByDocument{"org-set by document",
                              {"org-set", "It-Docs", "Office", "Wifi"},
                              {byDocumentLookup, "docs-setbyname"}};
const WriteForm clearByTemplate{"org-clear by template",
                                {"org-clear", "It-Docs", "Wifi"},
                                {byTemplateLookup, "docs-clearbytemplatename"}};
const WriteForm clearByDocument{"org-clear by document",
                                {"org-clear", "It-Docs", "Office", "Wifi"},
                                {byDocumentLookup, "docs-clearbyname"}};
// The list copies the four constants, and objects of one source file are initialised in the order
// they are defined, so it has to stay below them.
const QList<WriteForm> allForms{setByTemplate, setByDocument, clearByTemplate, clearByDocument};

// The arguments of a form: "org-set" with a value the field takes.
QStringList argsOf(const WriteForm& form)
{
    // Tells the commands apart by the write word: "docs-setbyname" contains "set",
    // "docs-clearbyname" does not. The "x" suits a text field; a row with another type needs a
    // value of its own.
    return form.words.last().contains("set") ? form.address + QStringList{"x"} : form.address;
}

// Takes the entry by value, so the caller's record keeps its old value. setValue() needs both: the
// old record as the lookup answer and the changed one as the write answer.
QJsonObject withValue(QJsonObject entry, const QJsonValue& value)
{
    return docFieldWith(entry, {{"value", value}});
}

// A refused case ends after the lookup with its message; an accepted one writes and
// prints an empty text.
void compareWriteOutcome(const AgentRun& result, const QStringList& words, const QByteArray& err)
{
    // The expected error text also selects the branch, so a refusal must not be given as an empty
    // string: one without a message is still written as "\n".
    if (!err.isEmpty()) {
        COMPARE_CLI_RUN(result.run, "", err, 1);
        // Comparing the whole list shows both that the lookup was sent and that no write followed
        // it.
        QCOMPARE(commandsOf(result.requests), QStringList{words.first()});
        return;
    }
    // The "\n" is the line break after an empty text. A failing comparison returns from this
    // helper alone, so a caller that goes on to read the requests has to ask
    // QTest::currentTestFailed() first.
    COMPARE_CLI_RUN(result.run, "\n", "", 0);
    QCOMPARE(commandsOf(result.requests), words);
}

} // namespace

// Qt Test runs initTestCase() first and then calls each test slot once per row of its "_data"
// partner, so the two names must match. The class stands in a .cpp file with Q_OBJECT, hence the
// .moc include at the end.
class TestDocumentFieldWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addressing_data();
    void addressing();
    void writeRequest_data();
    void writeRequest();
    void setValue_data();
    void setValue();
    void lookupChecks_data();
    void lookupChecks();
    void writeOutput_data();
    void writeOutput();
    void refusedByGrammar_data();
    void refusedByGrammar();
};

void TestDocumentFieldWrites::initTestCase()
{
    // A failure in initTestCase() keeps Qt Test from running the other slots, so no tool is
    // started outside the isolated directory or without the paths of the tool and the scripted
    // agent.
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
}

// Which lookup each argument list sends and how it addresses the field, and which
// write follows: the template lower-cased by the grammar, every text trimmed,
// document and field names in their case, the number rule for a template alone.
void TestDocumentFieldWrites::addressing_data()
{
    // QFETCH finds a column by name and type, while the << chain fills them by position: a new
    // column has to be added in the lambda, here and in the test slot alike.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("stdinData");
    QTest::addColumn<QByteArray>("lookupRequest");
    QTest::addColumn<QStringList>("words");

    // The expected lookup request takes its command from the form, so a row states only the
    // instance and the field it should address.
    auto row = [](const char* name, const QStringList& args, const QByteArray& stdinData,
                  const QByteArray& instance, const QByteArray& field, const WriteForm& form) {
        QTest::newRow(name) << args << stdinData
                            << addressRequest(form.words.first().toUtf8(), instance, field)
                            << form.words;
    };
    row("org-set by document, case kept", {"org-set", "It-Docs", "Office", "Wifi", "v"}, "",
        documentAddress("Office", "it-docs"), "Wifi", setByDocument);
    // With a document given, the template is passed to the address helper once and the number rule
    // does not apply. The 0 row by template further down differs: there the id stays empty.
    row("org-set by document, template 0", {"org-set", "0", "Office", "Wifi", "v"}, "",
        documentAddress("Office", "0"), "Wifi", setByDocument);
    // Trimming works on the ends alone: " It Docs " becomes "it docs" with its inner blank kept,
    // and the tab before "Wifi" goes as well.
    row("org-set by document, trimmed", {"org-set", " It Docs ", "  Main Office ", "\tWifi ", "v"},
        "", documentAddress("Main Office", "it docs"), "Wifi", setByDocument);
    // The first argument of templateAddress() is the id, the second the name. A text that is no
    // number leaves the id empty.
    row("org-set by template, name", {"org-set", "It-Docs", "Wifi", "v"}, "",
        templateAddress("", "it-docs"), "Wifi", setByTemplate);
    row("org-set by template, number", {"org-set", "12", "Wifi", "v"}, "",
        templateAddress("12", "12"), "Wifi", setByTemplate);
    row("org-set by template, 0", {"org-set", "0", "Wifi", "v"}, "", templateAddress("", "0"),
        "Wifi", setByTemplate);
    row("org-set by template, -4", {"org-set", "-4", "Wifi", "v"}, "", templateAddress("-4", "-4"),
        "Wifi", setByTemplate);
    // The sign stays: the text reads as the number 5, yet both id and name are sent as "+5".
    row("org-set by template, +5", {"org-set", "+5", "Wifi", "v"}, "", templateAddress("+5", "+5"),
        "Wifi", setByTemplate);
    row("org-set by template, 007", {"org-set", "007", "Wifi", "v"}, "",
        templateAddress("007", "007"), "Wifi", setByTemplate);
    // One more than 2147483647, the largest signed 32-bit integer, so the text counts as a name
    // and the id stays empty. Cut down to 32 bits it would turn into a negative number and wrongly
    // fill the id.
    row("org-set by template, beyond 32 bits", {"org-set", "2147483648", "Wifi", "v"}, "",
        templateAddress("", "2147483648"), "Wifi", setByTemplate);
    row("org-set by template, trimmed", {"org-set", " 12 ", " Wifi ", "v"}, "",
        templateAddress("12", "12"), "Wifi", setByTemplate);
    // The piped value takes the place of the last argument, so two texts after the modifier are
    // already template and field.
    row("org-set piped, by template", {"org-set", "--stdin", "It-Docs", "Wifi"}, "v\n",
        templateAddress("", "it-docs"), "Wifi", setByTemplate);
    // Without the modifier the same three texts would mean template "It-Docs", field "Office" and
    // value "Wifi". The modifier therefore decides which lookup is sent, not just where the value
    // comes from.
    row("org-set piped, by document", {"org-set", "--pipe", "It-Docs", "Office", "Wifi"}, "v\n",
        documentAddress("Office", "it-docs"), "Wifi", setByDocument);
    // A list modifier is not counted as an argument, and the value is still taken from the command
    // line.
    row("org-set after a list modifier", {"org-set", "--ids", "It-Docs", "Wifi", "v"}, "",
        templateAddress("", "it-docs"), "Wifi", setByTemplate);
    // Read, then ignored.
    row("org-clear after a stdin modifier", {"org-clear", "--stdin", "It-Docs", "Office", "Wifi"},
        "ignored\n", documentAddress("Office", "it-docs"), "Wifi", clearByDocument);
    row("org-clear by document", {"org-clear", "It-Docs", "Office", "Wifi"}, "",
        documentAddress("Office", "it-docs"), "Wifi", clearByDocument);
    row("org-clear by document, trimmed", {"org-clear", " 7 ", " Office ", " Wifi "}, "",
        documentAddress("Office", "7"), "Wifi", clearByDocument);
    row("org-clear by template, name", {"org-clear", "Rooms", "Wifi"}, "",
        templateAddress("", "rooms"), "Wifi", clearByTemplate);
    row("org-clear by template, number", {"org-clear", "12", "Wifi"}, "",
        templateAddress("12", "12"), "Wifi", clearByTemplate);
    // 2^32 lies outside the 32-bit range as well, so org-clear sends it as a name without an id,
    // as org-set does with 2147483648.
    row("org-clear by template, 2^32", {"org-clear", "4294967296", "Wifi"}, "",
        templateAddress("", "4294967296"), "Wifi", clearByTemplate);
}

void TestDocumentFieldWrites::addressing()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, stdinData);
    QFETCH(QByteArray, lookupRequest);
    QFETCH(QStringList, words);

    // The same text field answers whatever the row asked for. That is enough here, because the row
    // judges the address in the lookup and the two command words, not the record written.
    const QJsonObject entry = docField("wifi", "old");
    // The agent is given its answers in the order of the requests: the lookup first, then the
    // write.
    const AgentRun result = runAgainstAgent(
        {docAnswer(words.first(), {entry}), docAnswer(words.last(), {entry})}, args, stdinData);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, "\n", "", 0);
    QCOMPARE(commandsOf(result.requests), words);
    // The lookup record is made by the tool and carries the current time, which clockAsT()
    // replaces with "T" so that the text can be compared.
    QCOMPARE(clockAsT(result.requests.first()), lookupRequest);
}

// The write request is the lookup answer sent back: its token (empty when it had
// none), parameters, error text and every other list travel along; only the first
// documentation field goes, with the validated value or null.
void TestDocumentFieldWrites::writeRequest_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QJsonObject>("lookupAnswer");
    QTest::addColumn<QByteArray>("request");

    // Ids and time are set to distinct values, so a write that rebuilt the record from the command
    // line instead of returning the agent's would differ.
    const QJsonObject wifi =
        docFieldWith(docField("Wifi", "old"),
                     {{"attributeId", 12}, {"valueId", 34}, {"updateTime", 1700000000}});
    // The keys are in ascending order, as Qt writes a JSON object. The name is expected as "wifi"
    // although the agent sends "Wifi"; %VALUE% marks where sentEntry() puts the new value.
    const QByteArray wifiJson =
        "{\"advancedSettings\":{},\"attributeDefinitionScope\":[\"ORGANIZATION\"],"
        "\"attributeId\":12,\"attributeName\":\"wifi\",\"attributeScope\":\"\","
        "\"attributeType\":\"TEXT\",\"entityType\":\"\",\"scriptPermission\":\"READ_WRITE\","
        "\"updateTime\":1700000000,\"value\":%VALUE%,\"valueId\":34,\"valueOptions\":[]}";
    // The instance is the agent's own, with its id "31" and the spelling "IT Docs", not the
    // "It-Docs" typed on the command line.
    const QByteArray officeJson = instanceJson("31", "Office", "12", "IT Docs", true);
    // Takes the value as JSON text, so a string needs its own quotes while null goes bare.
    // replace() changes its object in place, hence the copy of wifiJson.
    auto sentEntry = [&](const QByteArray& value) {
        return "{\"attribute\":" + QByteArray(wifiJson).replace("%VALUE%", value) +
               ",\"instance\":" + officeJson + "}";
    };

    // The second entry must be missing from the write, which carries the first one alone.
    QJsonObject full = docAnswer(byDocumentLookup, {wifi, docField("other", "y")});
    full.insert("secureChainToken", "agent-token");
    // A parameter that is no string does not survive: 5 comes back as "", so the write is expected
    // to hold ["p1",""].
    full.insert("cmdParams", QJsonArray{"p1", 5});
    full.insert("errorText", "agent note");
    // Device fields are normalised like documentation fields: "Serial" goes back as "serial", with
    // the time 7 kept.
    full.insert("fields",
                QJsonArray{fieldWith(FakeAgent::field("Serial", "A1"), {{"updateTime", 7}})});
    full.insert("templates", QJsonArray{QJsonObject{{"id", "7"}, {"name", "Rooms"}}});
    full.insert("instances", QJsonArray{document("", "Draft", "7", "Rooms", false)});
    // The key "creatTime" is not part of what goes back; id and name are.
    full.insert("cfTags", QJsonArray{QJsonObject{{"id", 3}, {"name", "Prod"}, {"creatTime", 5}}});
    // The agent gives id and name alone. The write holds the complete record, with empty texts, an
    // empty list and a purchase amount of 0 for the rest.
    full.insert("cfUnmanagedDevices", QJsonArray{QJsonObject{{"id", 5}, {"name", "Printer"}}});
    // Kept apart from the text after the command because of the key order: "cfTags" and
    // "cfUnmanagedDevices" sort before "cmd", the other lists after it. Both full rows can then
    // share the two parts and differ in value and command alone.
    const QByteArray lists =
        "\"cfTags\":[{\"id\":3,\"name\":\"Prod\"}],\"cfUnmanagedDevices\":[{\"assetId\":\"\","
        "\"assetSerialNumber\":\"\",\"assetStatus\":\"\",\"customFieldValues\":[],"
        "\"endOfLifeDate\":\"\",\"expectedLifetime\":\"\",\"id\":5,\"name\":\"Printer\","
        "\"purchaseAmount\":0,\"purchaseDate\":\"\",\"relation\":\"\",\"role\":\"\","
        "\"warrantyEndDate\":\"\",\"warrantyStartDate\":\"\"}]";
    const QByteArray afterCommand =
        ",\"cmdParams\":[\"p1\",\"\"],\"errorText\":\"agent note\",\"fields\":[{"
        "\"advancedSettings\":{},\"attributeDefinitionScope\":[\"NODE\"],\"attributeName\":"
        "\"serial\",\"attributeScope\":\"\",\"attributeType\":\"TEXT\",\"entityType\":\"\","
        "\"scriptPermission\":\"READ_WRITE\",\"updateTime\":7,\"value\":\"A1\","
        "\"valueOptions\":[]}],\"instances\":[{\"created\":false,\"id\":\"\",\"name\":\"Draft\","
        "\"template\":{\"id\":\"7\",\"name\":\"Rooms\"}}],\"res\":0,\"secureChainToken\":"
        "\"agent-token\",\"templates\":[{\"id\":\"7\",\"name\":\"Rooms\"}]}";

    QTest::newRow("org-set, the answer's token and lists")
        << QStringList{"org-set", "It-Docs", "Office", "Wifi", "  New value  "} << full
        << "{\"cdFields\":[" + sentEntry("\"New value\"") + "]," + lists +
               ",\"cmd\":\"docs-setbyname\"" + afterCommand;
    // Clearing differs from setting in two places only, the command and a null value; everything
    // else in the answer must come back the same way.
    QTest::newRow("org-clear, the answer's token and lists")
        << QStringList{"org-clear", "It-Docs", "Office", "Wifi"} << full
        << "{\"cdFields\":[" + sentEntry("null") + "]," + lists + ",\"cmd\":\"docs-clearbyname\"" +
               afterCommand;

    // This answer is not wrapped in echoing(), so it holds no token, and the write must not fall
    // back on the one sent with the lookup. Lists without content are left out of the request,
    // while "cmdParams" and "res" stay.
    const QJsonObject bare = docAnswer(byTemplateLookup, {wifi});
    QTest::newRow("org-set, answer without token")
        << QStringList{"org-set", "It-Docs", "Wifi", "New value"} << bare
        << "{\"cdFields\":[" + sentEntry("\"New value\"") +
               "],\"cmd\":\"docs-setbytemplatename\",\"cmdParams\":[],\"res\":0,"
               "\"secureChainToken\":\"\"}";
    QTest::newRow("org-clear, answer without token")
        << QStringList{"org-clear", "It-Docs", "Wifi"} << bare
        << "{\"cdFields\":[" + sentEntry("null") +
               "],\"cmd\":\"docs-clearbytemplatename\",\"cmdParams\":[],\"res\":0,"
               "\"secureChainToken\":\"\"}";
}

void TestDocumentFieldWrites::writeRequest()
{
    QFETCH(QStringList, args);
    QFETCH(QJsonObject, lookupAnswer);
    QFETCH(QByteArray, request);

    // Reads the write word out of the expected request, which saves a column: the text after the
    // first "cmd":" up to the next quote, such as docs-setbyname. The key "cmdParams" does not
    // match, because the separator includes the closing quote.
    const QString writeWord =
        QString::fromUtf8(request).section("\"cmd\":\"", 1).section('"', 0, 0);
    const AgentRun result = runAgainstAgent({lookupAnswer, docAnswer(writeWord)}, args);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, "\n", "", 0);
    // The count is checked first because at(1) must not be called on a shorter list.
    QCOMPARE(result.requests.size(), 2);
    // Compared byte for byte without clockAsT(): the times in a write are the agent's, 1700000000
    // and 7, not the tool's clock.
    QCOMPARE(result.requests.at(1), request);
}

// The value of "org-set", trimmed, judged by the agent's definition of the field:
// an accepted one goes into the write, a refused one names the field as the agent
// spells it, lower-cased, and nothing is written.
void TestDocumentFieldWrites::setValue_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("stdinData");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QJsonObject>("entry");
    // The JSON value expected in the write, type included: 42 and "42" are different. Refused rows
    // leave it null, and it is not compared there.
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QByteArray>("err");

    // The command line names the field "Wifi" in these rows, while the agent answers with "Ready",
    // "Vlan" and so on. A refusal that shows "ready" therefore proves the name came from the
    // agent.
    auto args = [](const QString& value) { return setByDocument.address + QStringList{value}; };
    auto accepted = [&](const char* name, const QJsonObject& entry, const QString& value,
                        const QJsonValue& stored) {
        QTest::newRow(name) << args(value) << QByteArray() << setByDocument.words << entry << stored
                            << QByteArray();
    };
    // The field name is given as the message should show it, already lower-cased.
    auto refused = [&](const char* name, const QJsonObject& entry, const QString& value,
                       const QByteArray& fieldName, const QByteArray& message) {
        QTest::newRow(name) << args(value) << QByteArray() << setByDocument.words << entry
                            << QJsonValue() << refusal(fieldName, message);
    };

    // "yes" counts as true, while "on" in the next row is refused.
    accepted("checkbox", docField("Ready", false, "CHECKBOX"), "yes", true);
    refused("checkbox, refused", docField("Ready", false, "CHECKBOX"), "on", "ready",
            "Acceptable values: 0, false, 1, true");
    accepted("numeric, trimmed", docField("Vlan", 1, "NUMERIC"), " 42 ", 42);
    // The type word is matched without regard to case and goes back in upper case, which
    // setValue() checks.
    accepted("type word in lower case", docField("Vlan", 1, "numeric"), "42", 42);
    // The text as a whole must be a number; the leading 4 is not taken by itself.
    refused("numeric, refused", docField("Vlan", 1, "NUMERIC"), "4x2", "vlan",
            "Value should be Integer between -2147483648 and 2147483647");
    accepted("text, trimmed", docField("Note", "old"), "  Rack 12, left  ", "Rack 12, left");
    // An empty value passes validation and is stored as null, the same value org-clear writes.
    accepted("text, empty stores null", docField("Note", "old"), "", QJsonValue::Null);
    // The documentation writes take no value from another field.
    accepted("text, underscores stay text", docField("Note", "old"), "__serial__", "__serial__");
    refused("text, too long, name lower-cased", docField("Wifi Name", "old"), QString(201, 'a'),
            "wifi name", "Value length should be less than 200 characters");
    // The name contains a marker as QString::arg() uses them. It has to reach the message as it
    // stands; filling in a later argument after the name would replace the "%2" inside it.
    refused("text, placeholder in the name", docField("Note %2", "old"), QString(201, 'a'),
            "note %2", "Value length should be less than 200 characters");
    // The option texts are pairs of uid and name, so "High" and "Low" are uids here. The value is
    // matched against the uid with its case, which is why "low" is refused, and the message lists
    // uids too.
    const QJsonObject level = docFieldWith(docField("Level", "High", "DROPDOWN"),
                                           {{"valueOptions", options({"High", "h", "Low", "l"})}});
    accepted("dropdown", level, "Low", "Low");
    refused("dropdown, refused", level, "low", "level", "Acceptable values: High, Low");
    const QJsonObject roles =
        docFieldWith(docField("Roles", QJsonValue(), "MULTI_SELECT"),
                     {{"valueOptions", options({"a", "A", "b", "B", "c", "C"})}});
    // The list is split at the semicolon and joined again with a comma and a blank: "a; c" is
    // stored as "a, c".
    accepted("multi-select", roles, "a; c", "a, c");
    // One day after the epoch, stored in milliseconds: 24 * 3600 * 1000 = 86400000. The figure is
    // midnight in UTC, so the time zone of the machine must not shift it.
    accepted("date", docField("Bought", QJsonValue(), "DATE"), "1970-01-02", 86400000);
    // The form yyyy-MM-dd fits, but February has no 30th day, so the calendar is checked as well.
    refused("date, refused", docField("Bought", QJsonValue(), "DATE"), "2024-02-30", "bought",
            "Value should be unsigned integer (seconds since start of UNIX epoch) or in ISO Date "
            "(yyyy-MM-dd) format");
    // 1970-01-02 in Persian digits: no date, whatever the locale.
    refused("date, Persian digits", docField("Bought", QJsonValue(), "DATE"), "۱۹۷۰-۰۱-۰۲",
            "bought",
            "Value should be unsigned integer (seconds since start of UNIX epoch) or in ISO Date "
            "(yyyy-MM-dd) format");
    // These types are refused although the record's permission is READ_WRITE. The message comes
    // from validating the value and differs from the one for a READ_ONLY permission in
    // lookupChecks_data().
    const QStringList agentOnly{"NODE_DROPDOWN",
                                "NODE_MULTI_SELECT",
                                "CLIENT_DROPDOWN",
                                "CLIENT_MULTI_SELECT",
                                "CLIENT_LOCATION_DROPDOWN",
                                "CLIENT_LOCATION_MULTI_SELECT",
                                "CLIENT_DOCUMENT_DROPDOWN",
                                "CLIENT_DOCUMENT_MULTI_SELECT",
                                "ATTACHMENT"};
    for (const QString& type : agentOnly) {
        QTest::addRow("agent-only type %s", qPrintable(type))
            << args("x") << QByteArray() << setByDocument.words
            << docField("Site", QJsonValue(), type) << QJsonValue()
            << refusal("site", "Field is read-only");
    }
    // A type the tool does not know is refused, not treated as text. The message part is empty,
    // but the expected error still names the field, so the row takes the refused branch.
    refused("unknown type, empty message", docField("Odd", "x", "NO_SUCH_TYPE"), "x", "odd", "");

    // Write-only stops "get" but not a write. The digits stay the string "1234" because the field
    // is a text.
    QTest::newRow("write-only field is written")
        << args("1234") << QByteArray() << setByDocument.words
        << docField("Pin", "0000", "TEXT", "WRITE_ONLY") << QJsonValue("1234") << QByteArray();

    // Piped: the whole input, trimmed, so its final line break goes.
    auto piped = [](const char* name, const WriteForm& form, const QString& modifier,
                    const QByteArray& stdinData, const QJsonObject& entry,
                    const QJsonValue& stored) {
        QStringList args = form.address;
        // Index 1 is right behind the command word, before the template. No value is appended,
        // since it arrives on standard input.
        args.insert(1, modifier);
        QTest::newRow(name) << args << stdinData << form.words << entry << stored << QByteArray();
    };
    piped("piped, by document", setByDocument, "--stdin", "Rack 12\n", docField("Note", "old"),
          "Rack 12");
    piped("piped, by template", setByTemplate, "--stdin", "Rack 12\n", docField("Note", "old"),
          "Rack 12");
    // The blanks before "two" and both final line breaks go; the break between the lines is part
    // of the value.
    piped("piped, lines kept inside", setByTemplate, "--stdin", "  two\nlines\n\n",
          docField("Note", "old", "TEXT_MULTILINE"), "two\nlines");
    // The codec named after "=" decodes the input: the single byte e9 becomes U+00E9. Read as
    // UTF-8 it would be an invalid sequence.
    piped("piped ISO-8859-1", setByDocument, "--stdin=ISO-8859-1", "caf\xe9\n",
          docField("Note", "old"), QStringLiteral("caf\u00e9"));
    // Six single bytes become six Cyrillic letters, which take two bytes apiece in the UTF-8
    // request. This input has no final line break, so none is required.
    piped("piped windows-1251", setByTemplate, "--pipe=windows-1251", "\xcf\xf0\xe8\xe2\xe5\xf2",
          docField("Note", "old"), QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442"));
    // The line break has to be trimmed before the text is read as a number.
    piped("piped numeric", setByDocument, "--stdin", "7\n", docField("Vlan", 1, "NUMERIC"), 7);
}

void TestDocumentFieldWrites::setValue()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, stdinData);
    QFETCH(QStringList, words);
    QFETCH(QJsonObject, entry);
    QFETCH(QJsonValue, stored);
    QFETCH(QByteArray, err);

    // For a refused row this second answer goes unused, because the run ends after the lookup.
    const QJsonObject answer = docAnswer(words.last(), {withValue(entry, stored)});
    const AgentRun result =
        runAgainstAgent({docAnswer(words.first(), {entry}), answer}, args, stdinData);
    VERIFY_AGENT_RUN(result);
    compareWriteOutcome(result, words, err);
    // compareWriteOutcome() cannot return on behalf of this slot. A refused row has to stop here
    // as well, since its last request is the lookup and holds no validated value.
    if (QTest::currentTestFailed() || !err.isEmpty())
        return;
    // The agent's record goes back, carrying the validated value.
    const QJsonObject sent = firstEntry(result.requests.last());
    const QJsonObject defined = entry.value("attribute").toObject();
    const QJsonObject attribute = sent.value("attribute").toObject();
    QCOMPARE(attribute.value("value"), stored);
    // Name and type are compared in the case the tool sends them in: "Wifi Name" would go back as
    // "wifi name", "numeric" as "NUMERIC".
    QCOMPARE(attribute.value("attributeName").toString(),
             defined.value("attributeName").toString().toLower());
    QCOMPARE(attribute.value("attributeType").toString(),
             defined.value("attributeType").toString().toUpper());
    // The count alone is compared here, not the content of the options.
    QCOMPARE(attribute.value("valueOptions").toArray().size(),
             defined.value("valueOptions").toArray().size());
    QCOMPARE(sent.value("instance").toObject(), entry.value("instance").toObject());
    // Text reaches the agent as UTF-8, whatever codec it was piped in.
    if (stored.isString()) {
        // Searches the raw bytes of the request, not the parsed JSON, because parsing would hide
        // how the text was encoded.
        const QByteArray encoded = compact(stored);
        QVERIFY2(result.requests.last().contains(encoded), encoded.constData());
    }
}

// What the lookup answer must pass before anything is written, in this order: the
// agent's refusal whatever its code, an entry at all, a first entry that is not
// read-only (before the value is looked at). Nothing else is tested: not the
// permission of further entries, not write-only, not a device scope.
void TestDocumentFieldWrites::lookupChecks_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QJsonObject>("lookupAnswer");
    QTest::addColumn<QByteArray>("err");

    auto forms = [](const char* name, const AnswerFor& answerFor, const QByteArray& err,
                    const QString& value = "x") {
        // One call adds four rows, so a check is proved for both commands and both ways of
        // addressing.
        for (const WriteForm& form : allForms) {
            QStringList args = argsOf(form);
            // org-set has one argument more than its address, and that last one is the value. For
            // org-clear the sizes are equal, and replacing the last argument would overwrite the
            // field name.
            if (args.size() > form.address.size())
                args.last() = value;
            QTest::addRow("%s: %s", form.name, name)
                << args << form.words << answerFor(form.words.first()) << err;
        }
    };
    const QJsonObject wifi = docField("Wifi", "old");
    const QJsonObject readOnly = docField("Wifi", "old", "TEXT", "READ_ONLY");
    forms("refused, res 1", answerWith({}, 1, "No such document"), "No such document\n");
    forms("refused, res 2 with an entry", answerWith({wifi}, 2, "Agent busy"), "Agent busy\n");
    // Both reasons to refuse hold here; the agent's text in the result shows that "res" is tested
    // before the permission.
    forms("refused before read-only", answerWith({readOnly}, 3, "Agent busy"), "Agent busy\n");
    forms("refused without a text", answerWith({wifi}, 1), "\n");
    forms("no entries", answerWith({}), "Undefined field\n");
    // An empty list and a missing one, as in the row before, must end in the same message.
    forms(
        "empty entry list",
        [](const QString& cmd) {
            return fieldWith(docAnswer(cmd), {{"cdFields", QJsonArray()}});
        },
        "Undefined field\n");
    forms(
        "device fields only",
        [](const QString& cmd) { return FakeAgent::answer(cmd, {FakeAgent::field("Wifi")}); },
        "Undefined field\n");
    // The entry itself would do, but an answer that does not name its command is refused before
    // its entries matter.
    forms("answer without command", anyWord(QJsonObject{{"cdFields", QJsonArray{wifi}}}),
          "Unable to fill operation type\n");
    forms("no answer", anyWord(QJsonObject()), "Unable to fill operation type\n");
    // The writable second entry does not help, since the first one decides.
    forms("read-only", answerWith({readOnly, wifi}), "Unable to update read-only attribute\n");
    // "not a number" would fail the numeric check with another message, so this text shows that
    // the permission is tested first.
    forms("read-only before the value", answerWith({docField("Vlan", 1, "NUMERIC", "READ_ONLY")}),
          "Unable to update read-only attribute\n", "not a number");

    // From here on the empty error text marks accepted rows, which must reach the write.
    forms("second entry read-only", answerWith({wifi, readOnly}), "");
    // The permission is compared with its case, unlike the type word: "read_only" does not block
    // the write.
    forms("read-only in lower case", answerWith({docField("Wifi", "old", "TEXT", "read_only")}),
          "");
    forms("write-only", answerWith({docField("Wifi", "old", "TEXT", "WRITE_ONLY")}), "");
    forms("device scope",
          answerWith({docFieldWith(wifi, {{"attributeDefinitionScope", QJsonArray{"NODE"}}})}), "");
    forms("no definition scope",
          answerWith({docFieldWith(wifi, {{"attributeDefinitionScope", QJsonArray()}})}), "");
}

void TestDocumentFieldWrites::lookupChecks()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, words);
    QFETCH(QJsonObject, lookupAnswer);
    QFETCH(QByteArray, err);

    // echoing() hands the lookup's token back, as a working agent would; writeRequest() covers the
    // answer without one.
    const AgentRun result = runAgainstAgent(
        {echoing(lookupAnswer), docAnswer(words.last(), {docField("wifi", "x")})}, args);
    VERIFY_AGENT_RUN(result);
    compareWriteOutcome(result, words, err);
    if (QTest::currentTestFailed() || !err.isEmpty())
        return;
    const QJsonArray sent = objectOf(result.requests.last()).value("cdFields").toArray();
    // Matters most for the rows whose lookup held two entries, such as "second entry read-only".
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().toObject().value("attribute").toObject().value("attributeName"),
             QJsonValue("wifi"));
}

// The write answer in text: no value is ever shown, so a plain success prints an
// empty text; the exit status follows "res", and only res 1 shows its error text.
void TestDocumentFieldWrites::writeOutput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QJsonObject>("writeAnswer");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    auto forms = [](const char* name, const AnswerFor& answerFor, const QByteArray& out,
                    const QByteArray& err, int exitCode) {
        for (const WriteForm& form : allForms) {
            QTest::addRow("%s: %s", form.name, name)
                << argsOf(form) << form.words << answerFor(form.words.last()) << out << err
                << exitCode;
        }
    };
    // A conspicuous value: any trace of it in the output would break the exact comparison with
    // "\n".
    const QJsonObject stored = docField("Wifi", "secret value");
    forms("echoes the record", answerWith({stored}), "\n", "", 0);
    // "get" prints a line for each entry, whereas a write prints a single empty line however many
    // come back.
    forms("two entries with values", answerWith({stored, docField("Other", 42, "NUMERIC")}), "\n",
          "", 0);
    // A write answer without entries is a success; the "Undefined field" test applies to the
    // lookup alone.
    forms("nothing", answerWith({}), "\n", "", 0);
    forms("res 1", answerWith({stored}, 1, "Field is locked"), "", "Field is locked\n", 1);
    // For codes other than 1 the error text is dropped, so standard error gets the bare line break
    // while the exit status is still 1.
    forms("res 2 with entries", answerWith({stored}, 2, "Field is locked"), "", "\n", 1);
    forms("no answer", anyWord(QJsonObject()), "", "Unable to fill operation type\n", 1);
}

void TestDocumentFieldWrites::writeOutput()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, words);
    QFETCH(QJsonObject, writeAnswer);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);

    // A writable text field that takes "x", so all four forms get past the lookup and the row
    // depends on the write answer alone.
    const QJsonObject lookupAnswer = docAnswer(words.first(), {docField("Wifi", "old")});
    const AgentRun result = runAgainstAgent({echoing(lookupAnswer), echoing(writeAnswer)}, args);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, out, err, exitCode);
    // Both commands are expected once, even when the write answer reports an error: a failed write
    // is not sent again.
    QCOMPARE(commandsOf(result.requests), words);
}

// Counts the grammar refuses reach no agent, though one listens.
void TestDocumentFieldWrites::refusedByGrammar_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("stdinData");
    QTest::addColumn<QByteArray>("err");

    // The template is taken off before counting: with "t" and "f" one text is left, so the message
    // reads 1 / f.
    QTest::newRow("org-set, no value") << QStringList{"org-set", "t", "f"} << QByteArray()
                                       << QByteArray("Wrong params count: 1 / f\n");
    // The piped text does not count as an argument, so it cannot make up for the missing field.
    QTest::newRow("org-set, piped, template only")
        << QStringList{"org-set", "--stdin", "t"} << QByteArray("v")
        << QByteArray("Wrong params count: 0 / \n");
    // With the value piped, one or two texts may follow the template. The extra "v" makes three,
    // although "d f v" would be right without the modifier.
    QTest::newRow("org-set, piped, and a value")
        << QStringList{"org-set", "--stdin", "t", "d", "f", "v"} << QByteArray("v")
        << QByteArray("Wrong params count: 3 / d f v\n");
    // An empty template is reported as an unknown command, not as a wrong count, even though the
    // number of arguments fits.
    QTest::newRow("org-set, empty template")
        << QStringList{"org-set", "", "f", "v"} << QByteArray() << CliText::undefinedCommand;
    QTest::newRow("org-clear, template only") << QStringList{"org-clear", "t"} << QByteArray()
                                              << QByteArray("Wrong params count: 0 / \n");
    QTest::newRow("org-clear, too many")
        << QStringList{"org-clear", "t", "d", "f", "x"} << QByteArray()
        << QByteArray("Wrong params count: 3 / d f x\n");
    QTest::newRow("org-clear, empty template")
        << QStringList{"org-clear", "", "f"} << QByteArray() << CliText::undefinedCommand;
}

void TestDocumentFieldWrites::refusedByGrammar()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, stdinData);
    QFETCH(QByteArray, err);

    // An answer lies ready, so the empty request list below shows that the tool did not ask, not
    // that the agent had nothing to say.
    const QJsonObject lookup = docAnswer(byTemplateLookup, {docField("f", "x")});
    const AgentRun result = runAgainstAgent({lookup}, args, stdinData);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, "", err, 1);
    QCOMPARE(result.requests, QList<QByteArray>());
}

// Supplies a main() built on QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestDocumentFieldWrites)
#include "tst_documentfieldwrites.moc"
