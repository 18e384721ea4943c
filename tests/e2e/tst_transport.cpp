// The built tool on the agent's own socket paths, inside the tests' private /tmp:
// the second path when the first is missing, and which agent it trusts when it runs
// as another user.

#include "clirunner.h"
#include "clitexts.h"
#include "fakeagent.h"

#include <QFile>
#include <QJsonObject>
#include <QtTest>

#include <unistd.h>

namespace {

const int nobody = 65534;
// Neither root nor nobody: a user whose agent nobody must not trust.
const int stranger = 65533;

// An agent's answer to "get" with the single field "serial". Tests give it different values to
// tell which agent's answer arrived.
QJsonObject serialAnswer(const QString& value)
{
    return FakeAgent::answer(QStringLiteral("get"),
                             {FakeAgent::field(QStringLiteral("serial"), value)});
}

// Whether this user namespace can take on uid; under "unshare -r" only the caller's
// own uid is mapped, so no other user can be taken on.
bool uidIsMapped(int uid)
{
    // Each line of the map holds the first uid inside the namespace, the first uid outside and the
    // length of the range.
    QFile map(QStringLiteral("/proc/self/uid_map"));
    // An unreadable map counts as "not mapped", which makes the caller skip its test and not fail
    // it.
    if (!map.open(QIODevice::ReadOnly))
        return false;
    // simplified() squeezes the padding between the columns so that split() gives exactly three
    // fields. The empty piece after the last line end gives one field and is passed over.
    for (const QByteArray& line : map.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // With the line "0 1000 1", uid 0 is inside the range, while 65534 is not, as it is not
        // below 0 + 1. The 64-bit numbers matter because a full map has a length of 4294967295,
        // which does not fit an int.
        if (fields.size() == 3 && uid >= fields.at(0).toLongLong() &&
            uid < fields.at(0).toLongLong() + fields.at(2).toLongLong())
            return true;
    }
    return false;
}

// The built binary where any user can run it: the build tree may lie under a
// directory that other users cannot enter, the private /tmp never does.
QString binaryForAnyone(QString& error)
{
    const QString copy = QStringLiteral("/tmp/quenvar-cli-for-anyone");
    // The first row to get here makes the copy and later rows reuse it. This relies on /tmp being
    // new for each run; an older copy left there would be run as it is.
    if (QFile::exists(copy))
        return copy;
    QFile built(QString::fromLocal8Bit(qgetenv("QUENVAR_CLI_BINARY")));
    // An empty return value tells the caller that `error` holds the reason.
    if (!built.copy(copy)) {
        error = QStringLiteral("cannot copy %1: %2").arg(built.fileName(), built.errorString());
        return QString();
    }
    // Mode 0755. A copied file takes over the permissions of its source, which need not let other
    // users read or execute it.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    return copy;
}

// Runs the built binary with args as uid (and its group, no others).
CliRun runCliAs(int uid, const QString& binary, const QStringList& args,
                const QStringList& extraEnv)
{
    // The same number serves as uid and gid, so no entry in the user database is needed.
    const QString id = QString::number(uid);
    // setpriv changes the ids and then replaces itself with the tool, so the output and the exit
    // status that come back are the tool's own. Clearing the supplementary groups keeps the tool
    // from holding on to root's.
    return runProgram(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                                  QStringLiteral("--clear-groups"), binary} +
                          args,
                      QByteArray(), extraEnv);
}

} // namespace

class TestTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void peerTrustAsUser_data();
    void peerTrustAsUser();
    void commandLine();
};

void TestTransport::initTestCase()
{
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
}

// The tool run as nobody: an agent run by root or by nobody is trusted, one run by
// any other user is refused before it receives a byte. "none" runs no agent.
void TestTransport::peerTrustAsUser_data()
{
    // Rows with no trusted paths still need a value for "trustedUid"; they pass root, and it goes
    // unused because that agent is not started.
    QTest::addColumn<QStringList>("strangerPaths");
    QTest::addColumn<int>("trustedUid");
    QTest::addColumn<QStringList>("trustedPaths");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QStringList none;
    const QStringList first{FakeAgent::firstPath};
    const QStringList second{FakeAgent::secondPath};
    const int root = 0;
    // The digits are those of the `stranger` constant. The line end is there because this is the
    // tool's printed output, not the text of a CFResult.
    const QByteArray refused = CliText::connectFailure +
                               QByteArray("the agent socket's owner (uid 65533) is not trusted\n");

    QTest::newRow("root's agent") << none << root << first << QByteArray("A1\n") << QByteArray();
    QTest::newRow("root's agent on the second path")
        << none << root << second << QByteArray("A1\n") << QByteArray();
    QTest::newRow("own agent") << none << nobody << first << QByteArray("A1\n") << QByteArray();
    QTest::newRow("another user's agent") << first << root << none << QByteArray() << refused;
    QTest::newRow("another user's agent on the second path")
        << second << root << none << QByteArray() << refused;
    // When the second path works, the refusal on the first is not mentioned: standard error stays
    // empty and the exit status is 0.
    QTest::newRow("another user's agent, root's on the second path")
        << first << root << second << QByteArray("A1\n") << QByteArray();
}

// Runs the built tool as a separate process, because the verdict depends on the user who connects
// and the test itself has to stay root to start agents under other uids.
void TestTransport::peerTrustAsUser()
{
    QFETCH(QStringList, strangerPaths);
    QFETCH(int, trustedUid);
    QFETCH(QStringList, trustedPaths);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    if (geteuid() != 0)
        QSKIP("running the tool and the agent as other users needs root");
    // The check above is not enough: under "unshare -r" geteuid() is 0 as well, although no other
    // uid can be taken on.
    if (!uidIsMapped(nobody) || !uidIsMapped(stranger))
        QSKIP("needs real root: this user namespace (isolated.sh run without root) maps no other "
              "users");
    QString error;
    // Has to happen while still root and before the tool is run, since `nobody` may be unable to
    // enter the build tree.
    const QString binary = binaryForAnyone(error);
    QVERIFY2(!binary.isEmpty(), qPrintable(error));

    FakeAgent untrusted;
    untrusted.reply(serialAnswer(QStringLiteral("stolen")));
    if (!strangerPaths.isEmpty())
        QVERIFY2(untrusted.start(strangerPaths, stranger), qPrintable(untrusted.lastError()));
    FakeAgent trusted;
    trusted.reply(serialAnswer(QStringLiteral("A1")));
    if (!trustedPaths.isEmpty())
        QVERIFY2(trusted.start(trustedPaths, trustedUid), qPrintable(trusted.lastError()));

    // The token is handed over in the child's environment; init() has removed it from this
    // process.
    const CliRun run = runCliAs(nobody, binary, {QStringLiteral("get"), QStringLiteral("serial")},
                                {QStringLiteral("DRAVIK_SECURE_CHAIN_TOKEN=tok-as-user")});
    // The exit status follows from the expected error: rows without one end with 0, refusals with
    // 1.
    COMPARE_CLI_RUN(run, out, err, err.isEmpty() ? 0 : 1);
    untrusted.stop();
    trusted.stop();

    // Each stranger path must have been contacted exactly once, and where none is listed the
    // record must be empty.
    QCOMPARE(untrusted.connections(), strangerPaths);
    QCOMPARE(untrusted.requests(), QList<QByteArray>());
    QCOMPARE(untrusted.leftovers(), QList<QByteArray>());
    // A successful row means exactly one request at the trusted agent; a refused row has no
    // trusted agent running and so none. The token must arrive there, which shows that the tool
    // sends it once the peer is accepted.
    const QList<QJsonObject> requests = trusted.requestObjects();
    QCOMPARE(requests.size(), err.isEmpty() ? 1 : 0);
    if (!requests.isEmpty())
        QCOMPARE(requests.first().value("secureChainToken").toString(),
                 QStringLiteral("tok-as-user"));
}

void TestTransport::commandLine()
{
    // The built tool, end to end, on the fallback path.
    FakeAgent agent;
    agent.reply(serialAnswer(QStringLiteral("A1")));
    // Listens on the second path alone, so the tool has to get past the missing first one without
    // printing anything about it.
    QVERIFY2(agent.start({FakeAgent::secondPath}), qPrintable(agent.lastError()));
    const CliRun run = runCli({QStringLiteral("get"), QStringLiteral("serial")}, QByteArray(),
                              {QStringLiteral("DRAVIK_SECURE_CHAIN_TOKEN=tok-cli")});
    COMPARE_CLI_RUN(run, "A1\n", "", 0);
    agent.stop();
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source
// file; without it the class would have no meta-object and the slots would not be found.
QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
