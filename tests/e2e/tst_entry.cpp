// The process entry: build-information switches, "--direct-out" and how the one
// result of a run reaches the standard streams and the exit status.
#include "clirunner.h"
#include "clitexts.h"
#include "versions.h"

#include <QRegularExpression>
#include <QtTest>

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
};

void TestEntry::initTestCase()
{
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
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

QTEST_GUILESS_MAIN(TestEntry)
#include "tst_entry.moc"
