// The device tags from the command line. "tag-get" and "tag-options" print the
// names the agent lists. "tag-set" and "tag-clear" search an internal list (the
// available tags, the assigned ones) for the name, ignoring case, and send the list
// answer back as the write, carrying the tag as the agent listed it. A refusal must
// leave the agent with the lookup only.
#include "devicetagfixture.h"

#include <QtTest>

using namespace AgentTest;

namespace {

// An answer that also carries the token back, so that the output is seen not to show it.
QJsonObject tags(const QString& cmd, const QJsonArray& list, int res = 0,
                 const QString& errorText = QString())
{
    return echoing(tagAnswer(cmd, list, res, errorText));
}

// The "cfTags" of a request, as its exact text.
QByteArray sentTags(const QByteArray& request)
{
    return compact(objectOf(request).value("cfTags"));
}

} // namespace

// Qt Test calls each "_data" slot first and then runs its partner once per row. QFETCH finds a
// column by its name and type, so a column and its fetch must be changed together.
class TestDeviceTags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listRequests_data();
    void listRequests();
    void lists_data();
    void lists();
    void writes_data();
    void writes();
    void writeRequests_data();
    void writeRequests();
};

// Qt Test runs this before the other slots, and a failure here keeps them from running. The two
// environment checks only ask for a non-empty value, not for a path that works.
void TestDeviceTags::initTestCase()
{
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
}

// One request with the list word and nothing else, whatever the arguments.
void TestDeviceTags::listRequests_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("request");

    // The closing brace follows this text directly in the expected requests, so it must be the
    // last member and bring no comma after it.
    const QByteArray token = tokenJson();
    QTest::newRow("tag-get") << QStringList{"tag-get"}
                             << "{\"cmd\":\"tag-getlist-assigned\",\"cmdParams\":[],\"res\":0," +
                                    token + "}";
    // None of the extra words may turn up in "cmdParams", not even the one that looks like an
    // option.
    QTest::newRow("tag-get ignores its arguments")
        << QStringList{"tag-get", "--ids", "Finance", "x"}
        << "{\"cmd\":\"tag-getlist-assigned\",\"cmdParams\":[],\"res\":0," + token + "}";
    QTest::newRow("tag-options")
        << QStringList{"tag-options", "Finance"}
        << "{\"cmd\":\"tag-getlist-available\",\"cmdParams\":[],\"res\":0," + token + "}";
}

void TestDeviceTags::listRequests()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);

    // The command word is cut out of the expected request: split at the double quotes, the pieces
    // are {, cmd, : and then the word, which is index 3. This holds only while "cmd" is the first
    // member.
    const QString cmd = QString::fromUtf8(request).section('"', 3, 3);
    const AgentRun result = runAgainstAgent({tags(cmd, {})}, args);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, "\n", "", 0);
    // Comparing the whole list also checks that no second request was sent.
    QCOMPARE(result.requests, QList<QByteArray>{request});
}

void TestDeviceTags::lists_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    // "Lab %1" must come out as it is, which would fail if a name were used as a QString::arg()
    // pattern. Its id 0 must not drop it from the output either.
    const QJsonArray two{listedTag(7, "FINANCE"), listedTag(0, "Lab %1")};
    QTest::newRow("assigned, one name per line")
        << QStringList{"tag-get"} << tags("tag-getlist-assigned", two)
        << QByteArray("FINANCE\nLab %1\n") << QByteArray() << 0;
    QTest::newRow("available") << QStringList{"tag-options"} << tags("tag-getlist-available", two)
                               << QByteArray("FINANCE\nLab %1\n") << QByteArray() << 0;
    // Success without tags still gives a newline on stdout, while the refusals below leave stdout
    // empty.
    QTest::newRow("none assigned prints an empty line")
        << QStringList{"tag-get"} << tags("tag-getlist-assigned", {}) << QByteArray("\n")
        << QByteArray() << 0;
    QTest::newRow("refused") << QStringList{"tag-get"}
                             << tags("tag-getlist-assigned", {}, 1, "Tags are for scripts only")
                             << QByteArray() << QByteArray("Tags are for scripts only\n") << 1;
    // Any code but 0 refuses, and the error text stands in for the tags.
    QTest::newRow("refused, res 2 with tags")
        << QStringList{"tag-options"} << tags("tag-getlist-available", two, 2, "Busy")
        << QByteArray() << QByteArray("Busy\n") << 1;
    // With no text the error output is still a newline, and the listed tags stay hidden.
    QTest::newRow("refused, res -1 without text")
        << QStringList{"tag-options"} << tags("tag-getlist-available", two, -1) << QByteArray()
        << QByteArray("\n") << 1;
    // Built by hand, because tags() would put a command into the answer. The tags it carries must
    // not be printed.
    QTest::newRow("answer without command")
        << QStringList{"tag-get"} << QJsonObject{{"cfTags", two}} << QByteArray()
        << QByteArray("Unable to fill operation type\n") << 1;
}

void TestDeviceTags::lists()
{
    QFETCH(QStringList, args);
    QFETCH(QJsonObject, answer);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);

    const AgentRun result = runAgainstAgent({answer}, args);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, out, err, exitCode);
    // The count holds for the refused rows too, so a refusal must not lead to another try. What
    // the request says is checked in listRequests().
    QCOMPARE(result.requests.size(), 1);
}

// answers: the list answer, then the write answer when a write is due; sent: the
// "cfTags" of the write request, empty when nothing may be written.
void TestDeviceTags::writes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QJsonArray>("answers");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    // The listed name is in capitals and the arguments mostly are not, so the text sent shows
    // whether the tag came from the list or from the command line.
    const QJsonObject finance = listedTag(7, "FINANCE");
    const QJsonObject ops = listedTag(3, "Ops");
    const QByteArray financeSent = "[{\"id\":7,\"name\":\"FINANCE\"}]";
    const QJsonObject setDone = tags("tag-set", {finance});

    // Found: the write carries the listed tag, not the argument.
    auto found = [&](const char* name, const QStringList& args, const QJsonArray& list,
                     const QByteArray& sent) {
        const QString listCmd = args.first() == "tag-set" ? available : assigned;
        QTest::newRow(name) << args
                            << QJsonArray{tags(listCmd, list), tags(args.first(), {finance})}
                            << sent << QByteArray("FINANCE\n") << QByteArray() << 0;
    };
    found("tag-set: name matched ignoring case", {"tag-set", "Finance"}, {ops, finance},
          financeSent);
    found("tag-clear: the assigned list", {"tag-clear", "OPS"}, {finance, ops},
          "[{\"id\":3,\"name\":\"Ops\"}]");
    // Both names match when case is ignored. The second equals the argument exactly, yet id 4 is
    // sent because it is listed first.
    found("first listed wins", {"tag-set", "prod"}, {listedTag(4, "Prod"), listedTag(3, "prod")},
          "[{\"id\":4,\"name\":\"Prod\"}]");
    found("name trimmed", {"tag-set", " \tFinance  "}, {finance}, financeSent);
    // The argument has two blanks, so id 5 with its single blank is passed over and id 6 matches.
    found("inner blanks kept", {"tag-clear", "big  data"},
          {listedTag(5, "big data"), listedTag(6, "Big  Data")},
          "[{\"id\":6,\"name\":\"Big  Data\"}]");
    // The missing id is written out as 0 and does not make the lookup fail.
    found("listed without id", {"tag-set", "legacy"}, {QJsonObject{{"name", "Legacy"}}},
          "[{\"id\":0,\"name\":\"Legacy\"}]");
    found("rest ignored", {"tag-set", "finance", "ops"}, {ops, finance}, financeSent);

    // Refused before anything is written.
    auto refused = [&](const char* name, const QStringList& args, const QJsonObject& listAnswer,
                       const QByteArray& err) {
        QTest::newRow(name) << args << QJsonArray{listAnswer, setDone} << QByteArray()
                            << QByteArray() << err << 1;
    };
    const QByteArray noSuchTag = "No tag with this name found\n";
    refused("no such name", {"tag-set", "hr"}, tags(available, {ops, finance}), noSuchTag);
    refused("whole name only", {"tag-set", "fin"}, tags(available, {finance}), noSuchTag);
    // 7 is the id of the listed tag, so a match by id would show here.
    refused("ids never decide", {"tag-set", "7"}, tags(available, {finance}), noSuchTag);
    refused("no argument", {"tag-set"}, tags(available, {finance}), noSuchTag);
    // The argument trims to an empty text, which equals the name of the first listed tag. That
    // must not count as a match, or a blank argument would write tag 9.
    refused("blank argument, listed tag without name", {"tag-set", "   "},
            tags(available, {listedTag(9, ""), finance}), noSuchTag);
    refused("empty argument, listed tag without name", {"tag-clear", ""},
            tags(assigned, {listedTag(9, "")}), noSuchTag);
    refused("available but not assigned", {"tag-clear", "finance"}, tags(assigned, {ops}),
            noSuchTag);
    // An empty list has its own message, and it comes before the complaint about the name: the
    // same call with a tag listed ends in "No tag with this name found".
    refused("no argument, nothing listed", {"tag-set"}, tags(available, {}), "Undefined field\n");
    refused("nothing assigned", {"tag-clear", "finance"}, tags(assigned, {}), "Undefined field\n");
    refused("list refused", {"tag-set", "finance"},
            tags(available, {}, 1, "Tags are for scripts only"), "Tags are for scripts only\n");
    // The wanted tag is in the answer, so this row fails if the search runs before "res" is
    // tested.
    refused("list refused, res 2 with the tag", {"tag-set", "finance"},
            tags(available, {finance}, 2, "Busy"), "Busy\n");
    refused("list refused, res -1 without text", {"tag-clear", "ops"}, tags(assigned, {ops}, -1),
            "\n");
    refused("list answer without command", {"tag-set", "finance"},
            QJsonObject{{"cfTags", QJsonArray{finance}}}, "Unable to fill operation type\n");

    // The write answer: only tag names show, its field values never; any code but 0 fails.
    auto written = [&](const char* name, const QJsonObject& writeAnswer, const QByteArray& out,
                       const QByteArray& err, int exitCode) {
        QTest::newRow(name) << QStringList{"tag-set", "finance"}
                            << QJsonArray{tags(available, {finance}), writeAnswer} << financeSent
                            << out << err << exitCode;
    };
    QJsonObject withValues = tags("tag-set", {finance, ops});
    withValues.insert("fields", QJsonArray{FakeAgent::field("note", "secret value"),
                                           FakeAgent::field("rack", 42, "NUMERIC")});
    written("write answer: tag names only", withValues, "FINANCE\nOps\n", "", 0);
    // A copy of its own: the inserts below replace "res" and the error text here and leave
    // withValues as it was.
    QJsonObject res2 = withValues;
    res2.insert("res", 2);
    res2.insert("errorText", "partly");
    // With res 2 the tag names move to stderr and "partly" is not shown. Res 1, two rows down,
    // prints the error text instead. A list answer with res 2 differs again, as it prints its
    // text.
    written("write answer res 2: tag names, failed", res2, "", "FINANCE\nOps\n", 1);
    written("write answer without tags", tags("tag-set", {}), "\n", "", 0);
    written("write refused", tags("tag-set", {finance}, 1, "Tag limit reached"), "",
            "Tag limit reached\n", 1);
    written("no write answer", QJsonObject(), "", "Unable to fill operation type\n", 1);
}

void TestDeviceTags::writes()
{
    QFETCH(QStringList, args);
    QFETCH(QJsonArray, answers);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);

    const AgentRun result = runAgainstAgent(answers, args);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, out, err, exitCode);
    const QString listCmd = args.first() == "tag-set" ? available : assigned;
    // Refused rows end here, since they have no second request to look at.
    if (sent.isEmpty()) {
        QCOMPARE(commandsOf(result.requests), QStringList{listCmd});
        return;
    }
    // QCOMPARE leaves the function on a mismatch, so at(1) below is reached only when there are
    // two requests. The outer parentheses keep the comma in the braces from splitting the macro's
    // arguments.
    QCOMPARE(commandsOf(result.requests), (QStringList{listCmd, args.first()}));
    QCOMPARE(sentTags(result.requests.at(1)), sent);
}

// The exact requests: the internal list with the environment's token, then the list
// answer itself with its command word and tags replaced, carrying the token it brought
// (empty when none) and every other member.
void TestDeviceTags::writeRequests_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QJsonObject>("listAnswer");
    QTest::addColumn<QByteArray>("lookup");
    QTest::addColumn<QByteArray>("write");

    // Made with tagAnswer() and not tags(), because this row sets a token of its own. "Ops" is
    // listed first and must be gone from the write.
    QJsonObject full = tagAnswer(available, {listedTag(3, "Ops"), listedTag(7, "FINANCE")});
    // The lookup is expected with tokenJson() and the write with this value, so the row tells the
    // two tokens apart.
    full.insert("secureChainToken", "agent-token");
    full.insert("cmdParams", QJsonArray{"p1"});
    full.insert("errorText", "agent note");
    full.insert("fields", QJsonArray{fieldWith(FakeAgent::field("Flag", true, "CHECKBOX"),
                                               {{"attributeId", 12}, {"updateTime", 9}})});
    full.insert("templates", QJsonArray{QJsonObject{{"id", "7"}, {"name", "Rooms"}}});
    // The template has an id only, and the expected write gives it an empty "name" as well. The
    // answer is thus not returned byte for byte: members left out can come back with default
    // values.
    full.insert("instances", QJsonArray{QJsonObject{{"id", "31"},
                                                    {"name", "Main hall"},
                                                    {"created", true},
                                                    {"template", QJsonObject{{"id", "7"}}}}});
    // The blanks around the name and the extra "x" must leave no trace: "cmdParams" is still the
    // agent's own "p1" in the write.
    QTest::newRow("tag-set: the list answer travels back")
        << QStringList{"tag-set", " Finance ", "x"} << full
        << "{\"cmd\":\"tag-getlist-available-internal\",\"cmdParams\":[],\"res\":0," + tokenJson() +
               "}"
        << QByteArray("{\"cfTags\":[{\"id\":7,\"name\":\"FINANCE\"}],\"cmd\":\"tag-set\","
                      "\"cmdParams\":[\"p1\"],\"errorText\":\"agent note\",\"fields\":[{"
                      "\"advancedSettings\":{},\"attributeDefinitionScope\":[\"NODE\"],"
                      "\"attributeId\":12,\"attributeName\":\"flag\",\"attributeScope\":\"\","
                      "\"attributeType\":\"CHECKBOX\",\"entityType\":\"\",\"scriptPermission\":"
                      "\"READ_WRITE\",\"updateTime\":9,\"value\":true,\"valueOptions\":[]}],"
                      "\"instances\":[{\"created\":true,\"id\":\"31\",\"name\":\"Main hall\","
                      "\"template\":{\"id\":\"7\",\"name\":\"\"}}],\"res\":0,"
                      "\"secureChainToken\":\"agent-token\",\"templates\":[{\"id\":\"7\","
                      "\"name\":\"Rooms\"}]}");
    // The token member is written even when it is empty, whereas "errorText", "fields",
    // "instances" and "templates" do not appear at all.
    QTest::newRow("tag-clear: list answer without token")
        << QStringList{"tag-clear", "ops"} << tagAnswer(assigned, {listedTag(3, "Ops")})
        << "{\"cmd\":\"tag-getlist-assigned-internal\",\"cmdParams\":[],\"res\":0," + tokenJson() +
               "}"
        << QByteArray("{\"cfTags\":[{\"id\":3,\"name\":\"Ops\"}],\"cmd\":\"tag-clear\","
                      "\"cmdParams\":[],\"res\":0,\"secureChainToken\":\"\"}");
}

void TestDeviceTags::writeRequests()
{
    QFETCH(QStringList, args);
    QFETCH(QJsonObject, listAnswer);
    QFETCH(QByteArray, lookup);
    QFETCH(QByteArray, write);

    // The write answer has no tags, so both rows print a bare newline and differ only in their
    // requests.
    const AgentRun result = runAgainstAgent({listAnswer, tagAnswer(args.first(), {})}, args);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, "\n", "", 0);
    QCOMPARE(result.requests, (QList<QByteArray>{lookup, write}));
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDeviceTags)
#include "tst_devicetags.moc"
