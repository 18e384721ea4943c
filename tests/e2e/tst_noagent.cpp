// Every command that needs the agent, with no agent on either socket path: the
// connection failure alone on standard error, nothing on standard output, exit
// status 1, for every form of every command word, however malformed a device text is
// (the unmanaged-device commands connect before they read it); only the address of
// "user-set" is checked before connecting.
#include "agentfixture.h"

#include <QtTest>

using namespace AgentTest;

class TestNoAgent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
};

void TestNoAgent::initTestCase()
{
    // Every row presumes that nobody listens on the agent's socket paths, so the run is refused
    // unless /tmp is the tests' own.
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    // Stays set for the whole process. The rows compare complete texts, so a token turning up in
    // an error message would fail them.
    qputenv("DRAVIK_SECURE_CHAIN_TOKEN", canary);
}

// The arguments, the piped input, and the whole of standard error.
void TestNoAgent::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("stdinData");
    QTest::addColumn<QByteArray>("err");

    // Ends with a line end, as the tool prints it; handlers() cuts that off again for the
    // in-process text.
    const QByteArray failure = noAgentErr();
    // For the rows that must end in the connection failure. Holding `failure` by reference is fine
    // because the lambda is used only while this function runs.
    auto row = [&failure](const char* name, const QStringList& args,
                          const QByteArray& stdinData = QByteArray()) {
        QTest::newRow(name) << args << stdinData << failure;
    };

    row("get", {"get", "serial"});
    row("get, name in capitals", {"get", "Field"});
    row("get, bare dashes", {"get", "--", "x"});
    row("get, list modifier", {"get", "--IDS", "x"});
    // Here and in the rows below, input that is piped in must not change the outcome: the failure
    // is the same with or without it.
    row("get, stdin", {"get", "--stdin", "x"}, "ignored");
    row("get by template", {"get", "rooms", "wifi"});
    row("get by document", {"get", "rooms", "Office", "wifi"});

    row("set", {"set", "note", "x"});
    // A missing value is not reported as such; the connection failure comes first.
    row("set, no value", {"set", "x"});
    row("set, words", {"set", "x", "a", "B", "c"});
    row("set, compute value", {"set", "note", "__note__"});
    row("set, stdin", {"set", "--stdin", "x", "rest"}, "value\n");
    // These bytes are not valid UTF-8, since 0xcf would need a continuation byte and 0xf0 is none.
    // The text is readable only through the named codec, yet the outcome is still the connection
    // failure.
    row("set, stdin codec", {"set", "--stdin=windows-1251", "x"}, "\xcf\xf0\xe8\xe2\xe5\xf2");
    row("set, pipe", {"set", "--pipe", "x"}, "value");
    // Out of place, "--stdin=..." is the value itself: no codec is looked up.
    row("set, stdin out of place", {"set", "x", "--stdin=nosuch"});
    row("clear", {"clear", "x", "ignored"});

    row("options", {"options", "x", "ignored"});
    row("options, no name", {"options"});
    row("templates", {"templates"});
    row("templates, ids", {"templates", "--ids", "a", "b"});
    row("templates, stdin", {"templates", "--stdin"}, "x");
    row("documents", {"documents", "rooms"});
    row("documents, no template", {"documents"});
    row("documents, names", {"documents", "--names", "T", "x"});

    row("org-set by template", {"org-set", "It-Docs", "Wifi", "x"});
    row("org-set by document", {"org-set", "It-Docs", "Office", "Wifi", "x"});
    // With the value piped, one argument fewer is given: two names instead of two names and a
    // value. The next row has three names, where the unpiped form by document takes four
    // arguments.
    row("org-set, piped, by template", {"org-set", "--stdin", "rooms", "wifi"}, "v\n");
    row("org-set, piped, by document", {"org-set", "--pipe", "t", "d", "f"}, "v");
    row("org-clear by template", {"org-clear", "It-Docs", "Wifi"});
    row("org-clear by document", {"org-clear", "It-Docs", "Office", "Wifi"});
    row("org-options by template", {"org-options", "rooms", "wifi"});
    row("org-options by document", {"org-options", "rooms", "Office", "wifi"});
    // An empty template name is not refused ahead of the connection either.
    row("org-options, empty template", {"org-options", "", "f"});

    row("tag-get", {"tag-get"});
    row("tag-get, arguments ignored", {"tag-get", "ignored"});
    row("tag-options", {"tag-options"});
    row("tag-set", {"tag-set", "finance"});
    row("tag-set, no name", {"tag-set"});
    row("tag-clear", {"tag-clear", "finance"});
    row("tag-clear, rest ignored", {"tag-clear", "t", "ignored"});

    // Connected before the text is read: a malformed or refused one still meets the
    // missing agent first.
    row("unmanaged-new, malformed", {"unmanaged-new", "{"});
    row("unmanaged-new, id given", {"unmanaged-new", "{\"id\":5}"});
    row("unmanaged-new, further ignored", {"unmanaged-new", "{}", "x", "y"});
    row("unmanaged-new, piped", {"unmanaged-new", "--stdin"}, "{}");
    row("unmanaged-new, piped, malformed", {"unmanaged-new", "--stdin"}, "not json");
    // Valid JSON without the id that says which device is meant; this too must surface as the
    // connection failure.
    row("unmanaged-set, no id", {"unmanaged-set", "{}"});
    row("unmanaged-set, malformed", {"unmanaged-set", "{\"id\":"});
    row("unmanaged-set, piped", {"unmanaged-set", "--stdin", "x", "y"}, "{}");
    row("unmanaged-get", {"unmanaged-get"});
    row("unmanaged-get, filter", {"unmanaged-get", "--id=3"});
    row("unmanaged-get, two filters", {"unmanaged-get", "--id=3", "--role=x"});

    // A well-formed address passes the check, so this row goes on to the connection and fails
    // there.
    row("user-set", {"user-set", "john@example.com"});
    // The address is checked first: a refused one never meets the missing agent.
    const QByteArray mandatory = CliText::emailMandatory + '\n';
    // Added without the `row` helper, because the expected text is the address error and not the
    // connection failure.
    QTest::newRow("user-set, no address") << QStringList{"user-set"} << QByteArray() << mandatory;
    QTest::newRow("user-set, empty address")
        << QStringList{"user-set", ""} << QByteArray() << mandatory;
    // Differs from the accepted address above only by the missing ".com".
    QTest::newRow("user-set, malformed address")
        << QStringList{"user-set", "john@example"} << QByteArray() << CliText::emailFormat + '\n';
}

// Both kinds of failure, a refused address and a missing agent, share the same exit status and
// leave standard output empty; only the expected error text tells the rows apart.
void TestNoAgent::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, stdinData);
    QFETCH(QByteArray, err);

    const AgentRun result = runWithoutAgent(args, stdinData);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, "", err, 1);
}

// Creates a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNoAgent)
#include "tst_noagent.moc"
