// "user-set" from the command line: the address, lower-cased and trimmed, is checked
// before the agent is contacted, then goes as the one parameter of a "user-set"
// request; the answer prints as "User Email: %1" with the exit status of its "res".
#include "agentfixture.h"

#include <QtTest>

using namespace AgentTest;

namespace {

// The address is pasted in without JSON escaping, so it must not hold a quote or a backslash. The
// text is compared byte for byte with what the agent received, and its keys stand in sorted order,
// as QJsonObject writes them.
QByteArray userSetRequest(const QByteArray& email)
{
    return "{\"cmd\":\"user-set\",\"cmdParams\":[\"" + email + "\"],\"res\":0," + tokenJson() + "}";
}

// The agent's answer naming the address it assigned.
QJsonObject assignedTo(const QString& email, int res = 0, const QString& errorText = QString())
{
    QJsonObject answer = echoing(FakeAgent::answer("user-set", QJsonArray(), res, errorText));
    // insert() replaces any value already stored under the key, so the address ends up as the only
    // parameter.
    answer.insert("cmdParams", QJsonArray{email});
    return answer;
}

} // namespace

class TestAssignedUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void address_data();
    void address();
    void answer_data();
    void answer();
};

// When a check here fails, Qt Test skips the test functions, so none of them runs outside the
// isolated environment or without the two programs.
void TestAssignedUser::initTestCase()
{
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
}

// sent: the address as the agent must receive it; empty when the tool must refuse it
// with err before it connects.
void TestAssignedUser::address_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("err");

    // The address as typed and as sent are given separately, so that a row can show trimming and
    // lower-casing. An accepted row expects nothing on standard error.
    auto accepted = [](const char* name, const QString& email, const QByteArray& sent) {
        QTest::newRow(name) << QStringList{"user-set", email} << sent << QByteArray();
    };
    auto refused = [](const char* name, const QString& email) {
        QTest::newRow(name) << QStringList{"user-set", email} << QByteArray()
                            << CliText::emailFormat + '\n';
    };

    // A missing, an empty and a blank address share this message. Blanks are trimmed before the
    // test for emptiness, so they do not fall through to the format error.
    const QByteArray mandatory = CliText::emailMandatory + '\n';
    QTest::newRow("no address") << QStringList{"user-set"} << QByteArray() << mandatory;
    QTest::newRow("empty address") << QStringList{"user-set", ""} << QByteArray() << mandatory;
    QTest::newRow("blank address") << QStringList{"user-set", " \t "} << QByteArray() << mandatory;

    accepted("plain", "john.doe@example.com", "john.doe@example.com");
    accepted("capitals lower-cased", "John.Doe@Example.COM", "john.doe@example.com");
    accepted("blanks trimmed", "  john@example.com\t", "john@example.com");
    accepted("plus and percent before @", "a+b%c@example.com", "a+b%c@example.com");
    accepted("hyphen and digits in the domain", "j_2@mail-1.example.org", "j_2@mail-1.example.org");
    accepted("two-letter ending", "j@example.io", "j@example.io");
    // The word with two hyphens is skipped, the next one is the address, and the one after it has
    // no effect on the request.
    QTest::newRow("modifier and rest ignored")
        << QStringList{"user-set", "--x", "Ann@Example.com", "bob@example.com"}
        << QByteArray("ann@example.com") << QByteArray();

    refused("one-letter ending", "john@example.c");
    // The ending may hold letters only: c0m fails on its digit, although digits are accepted
    // earlier in the domain, as in mail-1.
    refused("digit in the ending", "john@example.c0m");
    refused("hyphen in the ending", "john@example.co-m");
    refused("no dot after @", "john@example");
    refused("trailing dot", "john@example.com.");
    refused("two @", "john@doe@example.com");
    refused("blank inside", "john doe@example.com");
    refused("begins with a dot", ".john@example.com");
    refused("begins with %", "%john@example.com");
    refused("begins with +", "+john@example.com");
    // A single leading hyphen does not make the word a modifier, unlike --x above. It is read as
    // the address and fails on its format, not as a missing one.
    refused("begins with -", "-john@example.com");
    refused("nothing before @", "@example.com");
    refused("no @", "john.example.com");
    // fromUtf8() needs the escape compiled to UTF-8 bytes, so this row depends on the compiler's
    // execution character set being UTF-8.
    refused("letter outside Latin", QString::fromUtf8("j\u00f6rg@example.com"));
}

void TestAssignedUser::address()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, err);

    // An empty sent marks a row to be refused. Such rows run twice, without an agent and with one,
    // and must give the same output both times.
    if (sent.isEmpty()) {
        // No agent needed to refuse...
        const AgentRun alone = runWithoutAgent(args);
        VERIFY_AGENT_RUN(alone);
        COMPARE_CLI_RUN(alone.run, "", err, 1);

        // ...and one that listens is never contacted.
        FakeAgent agent;
        QVERIFY2(agent.start(), qPrintable(agent.lastError()));
        AgentRun listened;
        // Run by hand instead of through runAgainstAgent(), because the agent object is needed
        // afterwards for its list of connections.
        listened.run = runCli(args, QByteArray(), tokenEnv());
        agent.stop();
        VERIFY_AGENT_RUN(listened);
        COMPARE_CLI_RUN(listened.run, "", err, 1);
        // Stricter than looking at requests alone: a tool that connected and then refused would
        // leave no request but would still show up here.
        QCOMPARE(agent.connections(), QStringList());
        QCOMPARE(agent.requests(), QList<QByteArray>());
        return;
    }

    // The agent echoes the cleaned address, so a match on standard output shows that the answer
    // was printed, while the request below shows what was sent.
    const AgentRun result = runAgainstAgent({assignedTo(QString::fromUtf8(sent))}, args);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, "User Email: " + sent + "\n", "", 0);
    QCOMPARE(result.requests, QList<QByteArray>{userSetRequest(sent)});
}

// The answer by the rendered rule: any code but 0 fails, the text is the rendered answer.
void TestAssignedUser::answer_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("assigned") << assignedTo("john@example.com")
                              << QByteArray("User Email: john@example.com\n") << QByteArray() << 0;
    QTest::newRow("the agent's address shows")
        << assignedTo("John.Doe@Corp.example") << QByteArray("User Email: John.Doe@Corp.example\n")
        << QByteArray() << 0;
    QJsonObject two = assignedTo("first@example.com");
    two.insert("cmdParams", QJsonArray{"first@example.com", "second@example.com"});
    QTest::newRow("first parameter only")
        << two << QByteArray("User Email: first@example.com\n") << QByteArray() << 0;
    // Without a parameter the line is empty, not the label followed by nothing, and the run still
    // succeeds.
    QTest::newRow("no parameter") << echoing(FakeAgent::answer("user-set")) << QByteArray("\n")
                                  << QByteArray() << 0;
    // With res 2 the error text is dropped and the usual line moves to standard error. Only res 1,
    // in the refused row below, prints the error text instead.
    QTest::newRow("res 2 shows the line, failed")
        << assignedTo("john@example.com", 2, "Pending approval") << QByteArray()
        << QByteArray("User Email: john@example.com\n") << 1;
    QTest::newRow("res -1 without parameter")
        << echoing(FakeAgent::answer("user-set", QJsonArray(), -1)) << QByteArray()
        << QByteArray("\n") << 1;
    QTest::newRow("refused") << assignedTo("john@example.com", 1, "No user with this e-mail")
                             << QByteArray() << QByteArray("No user with this e-mail\n") << 1;
    // An empty object carries no command word, so it fails as an answer that cannot be read,
    // although it has no error code.
    QTest::newRow("no answer") << QJsonObject() << QByteArray()
                               << QByteArray("Unable to fill operation type\n") << 1;
}

void TestAssignedUser::answer()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);

    const AgentRun result = runAgainstAgent({answer}, {"user-set", "john@example.com"});
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, out, err, exitCode);
    // The command line is the same for all rows, so the request must be too. Exactly one is
    // expected: a failed answer must not lead to a second try.
    QCOMPARE(result.requests, QList<QByteArray>{userSetRequest("john@example.com")});
}

QTEST_GUILESS_MAIN(TestAssignedUser)
#include "tst_assigneduser.moc"
