#pragma once

// What the in-process tests of the handlers share: the canary token in the
// environment, where the handlers' requests pick it up, and a fake agent on a socket
// of its own, which the handler under test is given as its connection, so that no
// such test needs a private /tmp.
//
//     FakeAgent agent;
//     QVERIFY2(InProcess::startAgent(agent, answers), qPrintable(agent.lastError()));
//     const CFResult result = ipcGetCF("note", OutFormatText, InProcess::connectionTo(agent));

#include "agentconnection.h"
#include "agentfixture.h"

#include <QJsonArray>
#include <QString>

namespace InProcess {

// For initTestCase: the empty text when the fake agent can be run, else why not; it
// puts the canary token into the environment.
inline QString setUp()
{
    if (qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"))
        return QStringLiteral("QUENVAR_FAKE_AGENT names no fake agent");
    qputenv("DRAVIK_SECURE_CHAIN_TOKEN", AgentTest::canary);
    return QString();
}

// Scripts agent to answer `answers` in order and starts it on its own socket.
inline bool startAgent(FakeAgent& agent, const QJsonArray& answers)
{
    for (const QJsonValue& answer : answers)
        agent.reply(answer.toObject());
    return agent.start({agent.ownPath()});
}

// A connection, not yet open, to where agent listens.
inline CFAdaptor::AgentConnection connectionTo(const FakeAgent& agent)
{
    return CFAdaptor::AgentConnection(agent.listening());
}

} // namespace InProcess

// For initTestCase.
#define IN_PROCESS_SET_UP()                                                                        \
    do {                                                                                           \
        const QString missing = InProcess::setUp();                                                \
        QVERIFY2(missing.isEmpty(), qPrintable(missing));                                          \
    } while (false)
