#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>

// Serves the agent's side of the exchange from a script: each request (read until
// it parses as JSON) takes the next step, in order across all connections, and is
// recorded, exact bytes and all, in the log before the step is carried out.
//
// A step is an object:
//   "chunks": [ {"delayMs": n, "base64": "..."}
//             | {"delayMs": n, "huge": size, "form": "get" | "templates"}
//             | {"delayMs": n, "flood": true}, ... ]
//   A chunk with "afterPeerRead": true goes out, after its delay, only once the peer
//   has read every byte sent before it.
//   "close": true   close the connection once the chunks are out
//   "abortAfterMs": n   drop the connection n ms after the step began, unsent bytes
//                       and all
//   "onConnect": true   the step is taken by the next connection as it is accepted,
//                       not by a request; the agent then reads nothing on that
//                       connection, so what the peer writes stays in the kernel's
//                       buffers once they are full
// With no chunks and no close the agent stays silent on that connection. A huge
// chunk is an answer of that size (hugeanswer.h); a flood chunk sends an answer that
// never ends, until the peer goes away, or until it has sent "limit" bytes when given.
class ScriptedAgent : public QObject
{
public:
    ScriptedAgent(const QJsonArray& steps, const QString& logPath);
    bool openLog(QString& error);
    bool listen(const QStringList& paths, QString& error);
    // Records what a connection sent that never became a whole request.
    void recordLeftovers();

private:
    void accept(QLocalServer* server);
    void receive(QLocalSocket* socket);
    void carryOut(QLocalSocket* socket, const QJsonObject& request);
    void perform(QLocalSocket* socket, const QJsonObject& step);
    void flood(QLocalSocket* socket, qint64 limit);
    void record(const QJsonObject& entry);

    QJsonArray m_steps;
    QHash<QString, QByteArray> m_huge;
    int m_nextStep = 0;
    QFile m_log;
    QList<QLocalServer*> m_servers;
    QList<QLocalSocket*> m_connections;
};
