// Large answers through the built tool: every line of a long "templates" answer
// arrives, the printed text is whole where it is written in slices, and an answer
// that never ends stops at the tool's bound.

#include "agentfixture.h"
#include "answercollector.h"
#include "entry.h"
#include "fakeagent/hugeanswer.h"

#include <QtTest>

using namespace AgentTest;

namespace {

// The slice in which the tool writes a result.
const int slice = resultSliceLength;

QByteArray templatesAnswer(const QByteArray& id, const QByteArray& name)
{
    return "{\"cmd\":\"templates\",\"templates\":[{\"id\":\"" + id + "\",\"name\":\"" + name +
           "\"}]}";
}

} // namespace

class TestLargeAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTemplate();
    void pairAtSliceEnd_data();
    void pairAtSliceEnd();
    void boundOnTheCommandLine();
};

void TestLargeAnswers::initTestCase()
{
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
}

void TestLargeAnswers::everyTemplate()
{
    const qint64 size = 4 * 1024 * 1024;
    const QJsonArray templates = QJsonDocument::fromJson(hugeTemplatesAnswerBytes(size))
                                     .object()
                                     .value("templates")
                                     .toArray();
    QVERIFY(templates.size() > 10000);
    QByteArray expected;
    for (qint64 id = 1; id <= templates.size(); ++id)
        expected += QByteArray::number(id) + '=' + hugeTemplateName(id) + '\n';

    FakeAgent agent;
    agent.replyHugeTemplates(size);
    const AgentRun result = runAgainstAgent(agent, {"templates"});
    VERIFY_AGENT_RUN(result);
    QCOMPARE(result.run.exitCode, 0);
    QCOMPARE(result.run.err, QByteArray());
    QCOMPARE(result.run.out.size(), expected.size());
    QVERIFY(result.run.out == expected);
}

void TestLargeAnswers::pairAtSliceEnd_data()
{
    QTest::addColumn<int>("at");
    // Where the pair's first half stands in the printed text, against a slice's end.
    QTest::newRow("last of a slice") << slice - 1;
    QTest::newRow("just before") << slice - 2;
    QTest::newRow("first of the next") << slice;
}

void TestLargeAnswers::pairAtSliceEnd()
{
    QFETCH(int, at);

    // "1=" and then the name: the pair's first half stands at `at`.
    const QByteArray smiley("\xf0\x9f\x98\x80");
    const QByteArray name = QByteArray(at - 2, 'a') + smiley + QByteArray(10, 'b');
    FakeAgent agent;
    agent.replyRaw(templatesAnswer("1", name));
    const AgentRun result = runAgainstAgent(agent, {"templates"});
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, "1=" + name + "\n", "", 0);
}

void TestLargeAnswers::boundOnTheCommandLine()
{
    // The tool's own bound: the lookup's answer never ends, so the command fails
    // once 256 MiB came, and no write request follows.
    FakeAgent agent;
    agent.flood();
    const AgentRun result = runAgainstAgent(agent, {"set", "note", "x"});
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, "", "Unable to fill operation type\n", 1);
    QCOMPARE(commandsOf(result.requests), QStringList{"getinternal"});
    // The tool read up to its bound and stopped there: beyond it, no more than the
    // socket's buffers and the agent's one queued block went out.
    const QString flood = agent.floodStoppedPast(CFAdaptor::AnswerCollector::defaultMaxBytes);
    QVERIFY2(flood.isEmpty(), qPrintable(flood));
}

QTEST_GUILESS_MAIN(TestLargeAnswers)
#include "tst_largeanswers.moc"
