// Piped standard input is bounded: one byte above the cap ends the run with one
// line before the agent is contacted, whatever the command; exactly the cap is read
// and goes on as usual.
#include "agentfixture.h"

#include <QtTest>

using namespace AgentTest;

namespace {

const int capBytes = 64 * 1024 * 1024;
const QByteArray tooLarge("Standard input is larger than 64 MiB\n");

} // namespace

class TestInputBounds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pipedInput_data();
    void pipedInput();
};

void TestInputBounds::initTestCase()
{
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
    QVERIFY(!readTestData("help.txt").isEmpty());
}

// The agent listens in every row and knows a text field "note"; requests lists the
// command words it must have received, and none means it was never connected to.
void TestInputBounds::pipedInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("requests");

    const QStringList set{"set", "--stdin", "note"};
    QTest::newRow("set, one byte over")
        << set << capBytes + 1 << QByteArray() << tooLarge << 1 << QStringList();
    QTest::newRow("set with a codec, one byte over")
        << QStringList{"set", "--stdin=UTF-16LE", "note"} << capBytes + 1 << QByteArray()
        << tooLarge << 1 << QStringList();
    QTest::newRow("help, one byte over") << QStringList{"help", "--stdin"} << capBytes + 1
                                         << QByteArray() << tooLarge << 1 << QStringList();
    // Accepted: the value reaches validation, which no field type passes at this size.
    QTest::newRow("set, exactly the cap")
        << set << capBytes << QByteArray()
        << QByteArray("Wrong value format for field 'note': Value length should be less than "
                      "200 characters\n")
        << 1 << QStringList{"getinternal"};
    QTest::newRow("help, exactly the cap")
        << QStringList{"help", "--stdin"} << capBytes << readTestData("help.txt") + '\n'
        << QByteArray() << 0 << QStringList();
}

void TestInputBounds::pipedInput()
{
    QFETCH(QStringList, args);
    QFETCH(int, size);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);
    QFETCH(QStringList, requests);

    FakeAgent agent;
    agent.reply(FakeAgent::answer("getinternal", {FakeAgent::field("note", "old", "TEXT")}));
    QVERIFY2(agent.start(), qPrintable(agent.lastError()));
    const CliRun run = runCli(args, QByteArray(size, 'x'), tokenEnv());
    agent.stop();
    COMPARE_CLI_RUN(run, out, err, exitCode);
    QCOMPARE(commandsOf(agent.requests()), requests);
    QCOMPARE(agent.connections().size(), requests.isEmpty() ? 0 : 1);
}

QTEST_GUILESS_MAIN(TestInputBounds)
#include "tst_inputbounds.moc"
