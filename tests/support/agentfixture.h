#pragma once

// What the end-to-end tests of the commands share: an agent scripted per case, the
// tool run against it with a known token, and the checks every run must pass (it
// ended, and the token never reached the user).

#include "clirunner.h"
#include "clitexts.h"
#include "fakeagent.h"
#include "jsontext.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

namespace AgentTest {

// Travels in DRAVIK_SECURE_CHAIN_TOKEN on every run.
const QByteArray canary = QByteArrayLiteral("canary-5e1f0c-secure-chain");

inline QStringList tokenEnv()
{
    return {QStringLiteral("DRAVIK_SECURE_CHAIN_TOKEN=") + QString::fromLatin1(canary)};
}

// The token as it stands in a request the tool sends.
inline QByteArray tokenJson()
{
    return "\"secureChainToken\":\"" + canary + "\"";
}

// An answer that hands the token back, to show that the output never does.
inline QJsonObject echoing(QJsonObject answer)
{
    answer.insert(QStringLiteral("secureChainToken"), QString::fromLatin1(canary));
    return answer;
}

using JsonText::compact;

// A request record built by the tool carries the moment it was made; tests compare
// requests with that moment as T.
inline QByteArray clockAsT(QByteArray request)
{
    return QString::fromUtf8(request)
        .replace(QRegularExpression(QStringLiteral("\"updateTime\":\\d+")),
                 QStringLiteral("\"updateTime\":T"))
        .toUtf8();
}

// The JSON of a record the tool makes to name a field, its clock as T.
inline QByteArray namedRecord(const QByteArray& name)
{
    return "{\"advancedSettings\":{},\"attributeId\":null,\"attributeName\":\"" + name +
           "\",\"attributeScope\":\"\",\"attributeType\":\"\",\"entityType\":\"\","
           "\"scriptPermission\":\"\",\"updateTime\":T,\"value\":null,\"valueId\":null,"
           "\"valueOptions\":[]}";
}

// A field as the agent sends it, with the extra keys added.
inline QJsonObject fieldWith(const QJsonObject& base, const QJsonObject& extra)
{
    QJsonObject json = base;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

// A device field's definition as a lookup answers it, holding the value "old".
inline QJsonObject def(const QString& name, const QString& type,
                       const QJsonObject& extra = QJsonObject())
{
    return fieldWith(FakeAgent::field(name, QStringLiteral("old"), type), extra);
}

// The answer to the "getinternal" lookup of a device field.
inline QJsonObject lookup(const QJsonObject& field)
{
    return FakeAgent::answer(QStringLiteral("getinternal"), {field});
}

// How a value the field's type refuses is reported, the field named as the agent
// spells it, lower-cased.
inline QByteArray refusal(const QByteArray& fieldName, const QByteArray& message)
{
    return "Wrong value format for field '" + fieldName + "': " + message + "\n";
}

// An answer listing unmanaged devices.
inline QJsonObject withDevices(const QString& cmd, const QJsonArray& devices)
{
    QJsonObject answer = FakeAgent::answer(cmd);
    answer.insert(QStringLiteral("cfUnmanagedDevices"), devices);
    return answer;
}

inline QJsonArray options(const QStringList& uidNamePairs)
{
    QJsonArray array;
    for (int i = 0; i + 1 < uidNamePairs.size(); i += 2)
        array.append(QJsonObject{{QStringLiteral("uid"), uidNamePairs.at(i)},
                                 {QStringLiteral("name"), uidNamePairs.at(i + 1)}});
    return array;
}

inline QString commandOf(const QJsonObject& request)
{
    return request.value(QStringLiteral("cmd")).toString();
}

inline QStringList commandsOf(const QList<QByteArray>& requests)
{
    QStringList words;
    for (const QByteArray& request : requests)
        words.append(commandOf(QJsonDocument::fromJson(request).object()));
    return words;
}

inline QJsonObject objectOf(const QByteArray& request)
{
    return QJsonDocument::fromJson(request).object();
}

inline QJsonObject firstField(const QByteArray& request)
{
    return objectOf(request).value(QStringLiteral("fields")).toArray().first().toObject();
}

// One run of the tool against an agent that answers `answers` in order.
struct AgentRun
{
    CliRun run;
    QList<QByteArray> requests;
    QString setupError;
    // The socket path of each connection the agent accepted, in order.
    QStringList connections;
};

// The same against an agent the caller has scripted; it is stopped afterwards.
inline AgentRun runAgainstAgent(FakeAgent& agent, const QStringList& args,
                                const QByteArray& stdinData = QByteArray(),
                                const QStringList& extraEnv = QStringList())
{
    AgentRun result;
    if (!agent.start()) {
        result.setupError = agent.lastError();
        return result;
    }
    result.run = runCli(args, stdinData, tokenEnv() + extraEnv);
    agent.stop();
    result.requests = agent.requests();
    result.connections = agent.connections();
    return result;
}

inline AgentRun runAgainstAgent(const QJsonArray& answers, const QStringList& args,
                                const QByteArray& stdinData = QByteArray(),
                                const QStringList& extraEnv = QStringList())
{
    FakeAgent agent;
    for (const QJsonValue& answer : answers)
        agent.reply(answer.toObject());
    return runAgainstAgent(agent, args, stdinData, extraEnv);
}

inline AgentRun runWithoutAgent(const QStringList& args, const QByteArray& stdinData = QByteArray())
{
    AgentRun result;
    result.run = runCli(args, stdinData, tokenEnv());
    return result;
}

// The whole of standard error of a run that finds no agent on either socket path:
// the connection failure, with the reason the socket itself gives, as a socket of
// this process meets it. A handler returns the same text without the line end.
inline QByteArray noAgentErr()
{
    QLocalSocket socket;
    socket.connectToServer(FakeAgent::secondPath);
    socket.waitForConnected(100);
    return CliText::connectFailure + socket.errorString().toUtf8() + '\n';
}

} // namespace AgentTest

// The agent came up, the tool ended, and neither of its streams shows the token.
#define VERIFY_AGENT_RUN(agentRun)                                                                 \
    do {                                                                                           \
        QVERIFY2((agentRun).setupError.isEmpty(), qPrintable((agentRun).setupError));              \
        QVERIFY2((agentRun).run.finished, (agentRun).run.err.constData());                         \
        QVERIFY2(!(agentRun).run.out.contains(AgentTest::canary), "token on stdout");              \
        QVERIFY2(!(agentRun).run.err.contains(AgentTest::canary), "token on stderr");              \
    } while (false)
