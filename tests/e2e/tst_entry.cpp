// The process entry: build-information switches, "--direct-out" and how the one
// result of a run reaches the standard streams and the exit status.
#include "agentfixture.h"
#include "versions.h"

#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace AgentTest;

namespace {

QByteArray utf8Line(const std::string& text)
{
    return QByteArray(text.data(), static_cast<int>(text.size())) + '\n';
}

} // namespace

class TestEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buildInfoSwitch_data();
    void buildInfoSwitch();
    void buildInfoValues();
    void noSwitch_data();
    void noSwitch();
    void directOutRemoved_data();
    void directOutRemoved();
    void resultStreams_data();
    void resultStreams();
    void unwritableStream_data();
    void unwritableStream();
    void closedPipe();
};

void TestEntry::initTestCase()
{
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
}

void TestEntry::buildInfoSwitch_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");

    const std::string version = Versions::projectVersion;
    QTest::newRow("app-version") << QStringList{"-app-version"}
                                 << utf8Line(version.substr(0, version.find('-')));
    QTest::newRow("git-version") << QStringList{"-git-version"}
                                 << utf8Line(Versions::gitVersionDescribe);
    QTest::newRow("git-branch") << QStringList{"-git-branch"}
                                << utf8Line(Versions::gitVersionBranch);
    QTest::newRow("git-hash") << QStringList{"-git-hash"} << utf8Line(Versions::gitVersionHash);
    QTest::newRow("qt-version") << QStringList{"-qt-version"} << QByteArray(QT_VERSION_STR "\n");
    QTest::newRow("bits") << QStringList{"-bits"} << QByteArray("8\n");
    // Only the first argument counts; whatever follows is never looked at, not even a
    // command word or a stdin modifier.
    QTest::newRow("bits, then more")
        << QStringList{"-bits", "help", "--stdin=nosuch"} << QByteArray("8\n");
    QTest::newRow("two switches") << QStringList{"-qt-version", "-bits"}
                                  << QByteArray(QT_VERSION_STR "\n");
    QTest::newRow("before direct-out") << QStringList{"-bits", "--direct-out"} << QByteArray("8\n");
}

void TestEntry::buildInfoSwitch()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    const CliRun run = runCli(args);
    COMPARE_CLI_RUN(run, out, "", 0);
}

// The strings the build stamps in: a version without its pre-release part, a hash, a
// UTC timestamp. Without git history the git values read "unknown".
void TestEntry::buildInfoValues()
{
    const CliRun version = runCli({"-app-version"});
    QVERIFY(!version.out.trimmed().isEmpty());
    QVERIFY(!version.out.contains('-'));

    const CliRun hash = runCli({"-git-hash"});
    QVERIFY2(QRegularExpression("^([0-9a-f]{4,40}|unknown)\n$")
                 .match(QString::fromUtf8(hash.out))
                 .hasMatch(),
             hash.out.constData());

    const CliRun stamp = runCli({"-app-buildts"});
    QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\n$")
                 .match(QString::fromUtf8(stamp.out))
                 .hasMatch(),
             stamp.out.constData());
    QCOMPARE(stamp.err, QByteArray());
    QCOMPARE(stamp.exitCode, 0);
}

// Anything that is not exactly a switch in first place reaches the grammar, where it
// names no command.
void TestEntry::noSwitch_data()
{
    QTest::addColumn<QStringList>("args");

    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("capitals") << QStringList{"-BITS"};
    QTest::newRow("one capital") << QStringList{"-Qt-version"};
    QTest::newRow("second dash") << QStringList{"--bits"};
    QTest::newRow("no dash") << QStringList{"bits"};
    QTest::newRow("trailing blank") << QStringList{"-bits "};
    QTest::newRow("after direct-out") << QStringList{"--direct-out", "-bits"};
    QTest::newRow("only direct-out") << QStringList{"--direct-out"};
    QTest::newRow("direct-out twice") << QStringList{"--direct-out", "--direct-out"};
    QTest::newRow("direct-out in capitals") << QStringList{"--DIRECT-OUT", "help"};
    QTest::newRow("empty word") << QStringList{""};
}

void TestEntry::noSwitch()
{
    QFETCH(QStringList, args);
    const CliRun run = runCli(args);
    COMPARE_CLI_RUN(run, "", CliText::undefinedCommand, 1);
}

// Every "--direct-out" is gone before the grammar counts arguments; the same word in
// capitals stays an ordinary argument.
void TestEntry::directOutRemoved_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("none") << QStringList{"get", "x", "a", "b", "c"}
                          << QByteArray("Wrong params count: 3 / a b c\n");
    QTest::newRow("first") << QStringList{"--direct-out", "get", "x", "a", "b", "c"}
                           << QByteArray("Wrong params count: 3 / a b c\n");
    QTest::newRow("everywhere")
        << QStringList{"--direct-out", "get", "--direct-out", "x", "a", "--direct-out", "b", "c",
                       "--direct-out"}
        << QByteArray("Wrong params count: 3 / a b c\n");
    QTest::newRow("capitals kept") << QStringList{"get", "x", "a", "b", "c", "--DIRECT-OUT"}
                                   << QByteArray("Wrong params count: 4 / a b c --DIRECT-OUT\n");
    QTest::newRow("glued kept") << QStringList{"get", "x", "a", "b", "--direct-out=1"}
                                << QByteArray("Wrong params count: 3 / a b --direct-out=1\n");
}

void TestEntry::directOutRemoved()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, err);
    const CliRun run = runCli(args);
    COMPARE_CLI_RUN(run, "", err, 1);
}

// Code 0 goes to standard output with exit 0; errors to standard error with exit 1.
// The help text ends with the run's empty result line.
void TestEntry::resultStreams_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    const QByteArray help = readTestData("help.txt") + '\n';
    QTest::newRow("success") << QStringList{"help"} << help << QByteArray() << 0;
    QTest::newRow("success, direct-out")
        << QStringList{"--direct-out", "help", "--direct-out"} << help << QByteArray() << 0;
    QTest::newRow("error") << QStringList{"get", "x", "a", "b", "c", "d"} << QByteArray()
                           << QByteArray("Wrong params count: 4 / a b c d\n") << 1;
    QTest::newRow("undefined command")
        << QStringList{"no-such-command"} << QByteArray() << CliText::undefinedCommand << 1;
}

void TestEntry::resultStreams()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);
    QVERIFY(out.size() > 1 || err.size() > 1);
    const CliRun run = runCli(args);
    COMPARE_CLI_RUN(run, out, err, exitCode);
}

// A result that cannot be written is a failure, said on standard error; when standard
// error cannot be written either, only the exit status says it. A write command's
// agent has carried the write out all the same.
void TestEntry::unwritableStream_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QJsonArray>("answers");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QByteArray>("expectedErr");
    QTest::addColumn<QStringList>("requests");

    const QString full = QStringLiteral("/dev/full");
    const QByteArray noSpace("Unable to write the result: No space left on device\n");
    const QJsonObject serial = FakeAgent::answer("get", {FakeAgent::field("serial", "SN-1")});
    const QJsonArray setAnswers{lookup(def("note", "TEXT")), FakeAgent::answer("set")};

    QTest::newRow("help") << QStringList{"help"} << QJsonArray() << full << QString() << noSpace
                          << QStringList();
    QTest::newRow("switch") << QStringList{"-bits"} << QJsonArray() << full << QString() << noSpace
                            << QStringList();
    QTest::newRow("read") << QStringList{"get", "serial"} << QJsonArray{serial} << full << QString()
                          << noSpace << QStringList{"get"};
    QTest::newRow("write") << QStringList{"set", "note", "new"} << setAnswers << full << QString()
                           << noSpace << QStringList{"getinternal", "set"};
    QTest::newRow("help, both unwritable")
        << QStringList{"help"} << QJsonArray() << full << full << QByteArray() << QStringList();
    QTest::newRow("write, both unwritable")
        << QStringList{"set", "note", "new"} << setAnswers << full << full << QByteArray()
        << QStringList{"getinternal", "set"};
    QTest::newRow("error, unwritable") << QStringList{"no-such-command"} << QJsonArray()
                                       << QString() << full << QByteArray() << QStringList();
}

void TestEntry::unwritableStream()
{
    QFETCH(QStringList, args);
    QFETCH(QJsonArray, answers);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QByteArray, expectedErr);
    QFETCH(QStringList, requests);

    FakeAgent agent;
    for (const QJsonValue& answer : answers)
        agent.reply(answer.toObject());
    QVERIFY2(agent.start(), qPrintable(agent.lastError()));
    const CliRun run = runProgram(QString::fromLocal8Bit(qgetenv("QUENVAR_CLI_BINARY")), args,
                                  QByteArray(), tokenEnv(), 60000, CliOutputs{out, err});
    agent.stop();
    COMPARE_CLI_RUN(run, "", expectedErr, 1);
    QCOMPARE(commandsOf(agent.requests()), requests);
}

// A closed pipe on standard output ends the run by SIGPIPE, as it ends any filter,
// even after the exchange with the agent (whose socket code ignores the signal
// while it writes).
void TestEntry::closedPipe()
{
    int pipeEnds[2];
    QVERIFY(pipe2(pipeEnds, O_CLOEXEC) == 0);
    close(pipeEnds[0]);
    FakeAgent agent;
    agent.reply(FakeAgent::answer("get", {FakeAgent::field("serial", "SN-1")}));
    QVERIFY2(agent.start(), qPrintable(agent.lastError()));
    const CliRun run = runProgram(
        QString::fromLocal8Bit(qgetenv("QUENVAR_CLI_BINARY")), {"get", "serial"}, QByteArray(),
        tokenEnv(), 60000, CliOutputs{QStringLiteral("/dev/fd/%1").arg(pipeEnds[1]), QString()});
    close(pipeEnds[1]);
    agent.stop();
    QVERIFY(run.finished);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.signal, int(SIGPIPE));
    QCOMPARE(commandsOf(agent.requests()), QStringList{"get"});
}

QTEST_GUILESS_MAIN(TestEntry)
#include "tst_entry.moc"
