// The documentation-field reads from the command line: "get" with a template and a
// field, or with a template, a document and a field, which test the answer before
// they print it; "org-options", which prints whatever comes back with the exit
// status of its "res". Each case scripts the agent, runs the built tool and looks at
// what it printed and at exactly what it sent.
#include "documentfieldfixture.h"

#include <QtTest>

using namespace AgentTest;
using namespace DocumentFieldTest;

namespace {

// A case for both addressing forms of a command: by template and by document.
struct ReadForms
{
    QString word;
    QString byTemplateCmd;
    QString byDocumentCmd;
};

const ReadForms getForms{"get", "docs-getbytemplatename", "docs-getbyname"};
const ReadForms optionsForms{"org-options", "docs-optionsbytemplatename", "docs-optionsbyname"};

void addBothForms(const ReadForms& forms, const char* name, const AnswerFor& answerFor,
                  const QByteArray& out, const QByteArray& err, int exitCode)
{
    QTest::addRow("by template: %s", name)
        << QStringList{forms.word, "It-Docs", "Wifi"} << answerFor(forms.byTemplateCmd) << out
        << err << exitCode;
    QTest::addRow("by document: %s", name)
        << QStringList{forms.word, "It-Docs", "Office", "Wifi"} << answerFor(forms.byDocumentCmd)
        << out << err << exitCode;
}

// The columns of the read tables, which runOneRead() runs.
void addReadColumns()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");
}

// The run of a row of the read tables: the agent hands the token back, the tool
// sends one request and prints what the row says.
void runOneRead()
{
    QFETCH(QStringList, args);
    QFETCH(QJsonObject, answer);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);

    const AgentRun result = runAgainstAgent({echoing(answer)}, args);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, out, err, exitCode);
    QCOMPARE(result.requests.size(), 1);
}

QJsonObject withOptions(const QStringList& uidNamePairs, const QString& permission = "READ_WRITE")
{
    return docFieldWith(docField("Level", "h", "DROPDOWN", permission),
                        {{"valueOptions", options(uidNamePairs)}});
}

} // namespace

class TestDocumentFieldReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addressing_data();
    void addressing();
    void exactRequest();
    void checkedRead_data();
    void checkedRead();
    void optionsRead_data();
    void optionsRead();
    void refusedByGrammar_data();
    void refusedByGrammar();
};

void TestDocumentFieldReads::initTestCase()
{
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
}

// Which read each argument list reaches and how it addresses the field: the template
// lower-cased by the grammar, every text trimmed, document and field names in their
// case; a template alone counts as an id too when it reads as a number other than 0,
// and then goes as typed (trimmed), not as the number.
void TestDocumentFieldReads::addressing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("request");

    auto get = [](const char* name, const QStringList& rest, const QByteArray& instance,
                  const QByteArray& field) {
        const bool modifier = rest.first().startsWith("--");
        const QByteArray cmd =
            rest.size() - modifier == 3 ? "docs-getbyname" : "docs-getbytemplatename";
        QTest::addRow("get %s", name)
            << QStringList{"get"} + rest << addressRequest(cmd, instance, field);
    };
    get("by document, case kept", {"It-Docs", "Office", "Wifi"},
        documentAddress("Office", "it-docs"), "Wifi");
    get("by document, template number", {"12", "Office", "Wifi"}, documentAddress("Office", "12"),
        "Wifi");
    get("by document, template 0", {"0", "Office", "Wifi"}, documentAddress("Office", "0"), "Wifi");
    get("by document, trimmed", {" It Docs ", "  Main Office ", "\tWifi Name "},
        documentAddress("Main Office", "it docs"), "Wifi Name");
    get("by document, empty names", {"t", "", ""}, documentAddress("", "t"), "");

    get("by template, number", {"12", "Wifi"}, templateAddress("12", "12"), "Wifi");
    get("by template, 0", {"0", "Wifi"}, templateAddress("", "0"), "Wifi");
    get("by template, name", {"It-Docs", "Wifi"}, templateAddress("", "it-docs"), "Wifi");
    get("by template, -4", {"-4", "Wifi"}, templateAddress("-4", "-4"), "Wifi");
    get("by template, +5", {"+5", "Wifi"}, templateAddress("+5", "+5"), "Wifi");
    get("by template, 007", {"007", "Wifi"}, templateAddress("007", "007"), "Wifi");
    get("by template, largest int", {"2147483647", "Wifi"},
        templateAddress("2147483647", "2147483647"), "Wifi");
    get("by template, beyond 32 bits", {"2147483648", "Wifi"}, templateAddress("", "2147483648"),
        "Wifi");
    get("by template, below 32 bits", {"-2147483649", "Wifi"}, templateAddress("", "-2147483649"),
        "Wifi");
    get("by template, 2^32", {"4294967296", "Wifi"}, templateAddress("", "4294967296"), "Wifi");
    get("by template, decimal point", {"1.5", "Wifi"}, templateAddress("", "1.5"), "Wifi");
    get("by template, number with blanks", {" 12 ", "Wifi"}, templateAddress("12", "12"), "Wifi");
    get("by template, field trimmed", {"rooms", "  Wifi Name "}, templateAddress("", "rooms"),
        "Wifi Name");
    get("by template, empty field", {"rooms", ""}, templateAddress("", "rooms"), "");
    get("after a modifier", {"--names", "It-Docs", "Office", "Wifi"},
        documentAddress("Office", "it-docs"), "Wifi");

    QTest::newRow("org-options by document")
        << QStringList{"org-options", "It-Docs", "Office", "Wifi"}
        << addressRequest("docs-optionsbyname", documentAddress("Office", "it-docs"), "Wifi");
    QTest::newRow("org-options by document, trimmed")
        << QStringList{"org-options", " 007 ", " Office ", " Wifi "}
        << addressRequest("docs-optionsbyname", documentAddress("Office", "007"), "Wifi");
    QTest::newRow("org-options by template number")
        << QStringList{"org-options", "12", "Wifi"}
        << addressRequest("docs-optionsbytemplatename", templateAddress("12", "12"), "Wifi");
    QTest::newRow("org-options by template name")
        << QStringList{"org-options", "Rooms", "Wifi"}
        << addressRequest("docs-optionsbytemplatename", templateAddress("", "rooms"), "Wifi");
    QTest::newRow("org-options by template 0")
        << QStringList{"org-options", "0", "Wifi"}
        << addressRequest("docs-optionsbytemplatename", templateAddress("", "0"), "Wifi");
    QTest::newRow("org-options, empty template")
        << QStringList{"org-options", "", "Wifi"}
        << addressRequest("docs-optionsbytemplatename", templateAddress("", ""), "Wifi");
}

void TestDocumentFieldReads::addressing()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);

    // The agent answers with the word it was sent: a value for "get", an option for
    // "org-options".
    const QString cmd = QRegularExpression("\"cmd\":\"([^\"]*)\"").match(request).captured(1);
    const QJsonObject entry =
        docFieldWith(docField("wifi", "v"), {{"valueOptions", options({"1", "One"})}});
    const AgentRun result = runAgainstAgent({echoing(docAnswer(cmd, {entry}))}, args);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, cmd.contains("options") ? "1=One\n" : "v\n", "", 0);
    QCOMPARE(result.requests.size(), 1);
    QCOMPARE(clockAsT(result.requests.first()), request);
}

// One request in full, as it goes on the wire: keys in ascending order, the field
// record made by the tool, nothing after the closing brace.
void TestDocumentFieldReads::exactRequest()
{
    const AgentRun result = runAgainstAgent({docAnswer("docs-getbyname", {docField("wifi", "on")})},
                                            {"get", "12", "Office", "Wifi"});
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, "on\n", "", 0);
    QCOMPARE(result.requests.size(), 1);
    QCOMPARE(clockAsT(result.requests.first()),
             "{\"cdFields\":[{\"attribute\":{\"advancedSettings\":{},\"attributeId\":null,"
             "\"attributeName\":\"Wifi\",\"attributeScope\":\"\",\"attributeType\":\"\","
             "\"entityType\":\"\",\"scriptPermission\":\"\",\"updateTime\":T,\"value\":null,"
             "\"valueId\":null,\"valueOptions\":[]},\"instance\":{\"created\":false,\"id\":\"\","
             "\"name\":\"Office\",\"template\":{\"id\":\"12\",\"name\":\"12\"}}}],"
             "\"cmd\":\"docs-getbyname\",\"cmdParams\":[],\"res\":0,"
             "\"secureChainToken\":\"canary-5e1f0c-secure-chain\"}");
}

// "get" by template or by document: the agent's refusal whatever its code, then no
// entry, then a write-only first entry; otherwise the value of every entry.
void TestDocumentFieldReads::checkedRead_data()
{
    addReadColumns();

    auto both = [](const char* name, const AnswerFor& answerFor, const QByteArray& out,
                   const QByteArray& err,
                   int exitCode) { addBothForms(getForms, name, answerFor, out, err, exitCode); };
    const QJsonObject one = docField("a", "one");
    const QJsonObject twoWriteOnly = docField("b", "two", "TEXT", "WRITE_ONLY");
    both("text value", answerWith({docField("Wifi", "on")}), "on\n", "", 0);
    both("numeric value", answerWith({docField("Vlan", 12, "NUMERIC")}), "12\n", "", 0);
    both("checkbox value", answerWith({docField("Ready", true, "CHECKBOX")}), "1\n", "", 0);
    both("null value", answerWith({docField("Wifi", QJsonValue::Null)}), "\n", "", 0);
    both("second entry write-only", answerWith({one, twoWriteOnly}), "one\ntwo\n", "", 0);
    both("write-only in lower case", answerWith({docField("a", "x", "TEXT", "write_only")}), "x\n",
         "", 0);

    both("first entry write-only", answerWith({docField("a", "one", "TEXT", "WRITE_ONLY"), one}),
         "", "Unable to read write-only attribute\n", 1);
    both("refused, res 1", answerWith({}, 1, "No such document"), "", "No such document\n", 1);
    both("refused, res 2 with an entry", answerWith({one}, 2, "Agent busy"), "", "Agent busy\n", 1);
    both("refused, res -1", answerWith({}, -1, "Odd"), "", "Odd\n", 1);
    both("refused before write-only", answerWith({twoWriteOnly}, 2, "Agent busy"), "",
         "Agent busy\n", 1);
    both("refused without a text", answerWith({one}, 1), "", "\n", 1);
    both("no entries", answerWith({}), "", "Undefined field\n", 1);
    both(
        "empty entry list",
        [](const QString& cmd) {
            return fieldWith(docAnswer(cmd), {{"cdFields", QJsonArray()}});
        },
        "", "Undefined field\n", 1);
    both(
        "device fields only",
        [](const QString& cmd) { return FakeAgent::answer(cmd, {FakeAgent::field("a", "x")}); }, "",
        "Undefined field\n", 1);
    both("answer without command", anyWord(QJsonObject{{"cdFields", QJsonArray{one}}}), "",
         "Unable to fill operation type\n", 1);
}

void TestDocumentFieldReads::checkedRead()
{
    runOneRead();
}

// "org-options" by template or by document: no test of the answer; each entry's
// options in ascending order of uid, entries in their order; the exit status follows
// "res", and only res 1 shows the error text.
void TestDocumentFieldReads::optionsRead_data()
{
    addReadColumns();

    auto both = [](const char* name, const AnswerFor& answerFor, const QByteArray& out,
                   const QByteArray& err, int exitCode) {
        addBothForms(optionsForms, name, answerFor, out, err, exitCode);
    };
    const QJsonObject level = withOptions({"2", "High", "1", "Low"});
    both("options in uid order", answerWith({level}), "1=Low\n2=High\n", "", 0);
    both("entries in their order", answerWith({withOptions({"b", "B"}), withOptions({"a", "A"})}),
         "b=B\na=A\n", "", 0);
    both("write-only entry shown", answerWith({withOptions({"1", "One"}, "WRITE_ONLY")}), "1=One\n",
         "", 0);
    both("values not shown", answerWith({docField("Wifi", "on")}), "\n", "", 0);
    both("no entries", answerWith({}), "\n", "", 0);
    both("res 2 shows the options", answerWith({level}, 2, "partial"), "", "1=Low\n2=High\n", 1);
    both("res 1 shows the error text", answerWith({level}, 1, "No options"), "", "No options\n", 1);
    both("answer without command", anyWord(QJsonObject{{"cdFields", QJsonArray{level}}}), "",
         "Unable to fill operation type\n", 1);
}

void TestDocumentFieldReads::optionsRead()
{
    runOneRead();
}

// Counts the grammar refuses reach no agent, though one listens.
void TestDocumentFieldReads::refusedByGrammar_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("get, three after the template")
        << QStringList{"get", "t", "a", "b", "c"} << QByteArray("Wrong params count: 3 / a b c\n");
    QTest::newRow("get, empty template")
        << QStringList{"get", "", "d", "f"} << CliText::undefinedCommand;
    QTest::newRow("org-options, nothing")
        << QStringList{"org-options"} << QByteArray("Wrong params count: 0 / \n");
    QTest::newRow("org-options, template only")
        << QStringList{"org-options", "t"} << QByteArray("Wrong params count: 0 / \n");
    QTest::newRow("org-options, too many") << QStringList{"org-options", "t", "d", "f", "x"}
                                           << QByteArray("Wrong params count: 3 / d f x\n");
}

void TestDocumentFieldReads::refusedByGrammar()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, err);

    const AgentRun result =
        runAgainstAgent({docAnswer("docs-getbyname", {docField("a", "x")})}, args);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, "", err, 1);
    QCOMPARE(result.requests, QList<QByteArray>());
}

QTEST_GUILESS_MAIN(TestDocumentFieldReads)
#include "tst_documentfieldreads.moc"
