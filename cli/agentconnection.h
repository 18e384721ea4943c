#pragma once

// The command's one connection to the agent: opening it on the agent's socket, and
// the exchanges of requests and answers on it. A handler opens one per command and
// hands it to each of its steps; nothing outlives the command.

#include "answercollector.h"
#include "cfresult.h"
#include "utf8decoding.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QLocalSocket>
#include <QString>
#include <QStringList>

namespace CFAdaptor {

struct CFOperation;

// How long one exchange may take and how many bytes its answer may have.
struct AnswerLimits
{
    // Sixty passes of half a second: what the command line waits.
    qint64 deadlineMs = 30000;
    qint64 maxBytes = AnswerCollector::defaultMaxBytes;
};

class AgentConnection
{
public:
    // The agent's socket paths, in the order they are tried.
    static QStringList agentPaths();

    // Not yet open. The paths are the agent's own; tests give others.
    explicit AgentConnection(const QStringList& paths = agentPaths(),
                             const AnswerLimits& limits = AnswerLimits());
    AgentConnection(const AgentConnection&) = delete;
    AgentConnection& operator=(const AgentConnection&) = delete;

    // Connects to the first path that accepts within 100 ms and whose peer is trusted
    // (peercredentials.h). {0, ""} when open, else {1, "Unable to establish IPC to the
    // agent: %1"} with the reason; nothing has been written then.
    CFResult open();

    // One exchange: writes the compact JSON of request.toJson(false), wholly, then
    // reads its answer and decodes it, each stage freed once the next holds it; all
    // within the deadline. What the agent sends while the request goes out is the
    // answer's start and held within the same bound. A request the connection cannot
    // take decodes as res 1 with the socket's reason; an answer that never came, never
    // parsed or passed the bound (also before the request was wholly out) as res 1,
    // "Unable to fill operation type".
    CFOperation exchange(const CFOperation& request);

    QLocalSocket& socket() { return m_socket; }

private:
    // Connects to path; true only when open with a trusted peer, else refusal may say
    // why the peer was refused.
    bool connectTrusted(const QString& path, QString& refusal);
    // Writes bytes and waits until all have left for the peer, taking what the agent
    // sends meanwhile into collector; false with error when the connection fails or
    // the deadline passes first. Ends early, true, once collector has decided that the
    // answer cannot parse: the exchange fails whatever is still to go out.
    bool sendWhole(QByteArray bytes, const QDeadlineTimer& deadline, AnswerCollector& collector,
                   QByteArray& pass, QString& error);

    QStringList m_paths;
    AnswerLimits m_limits;
    QLocalSocket m_socket;
    Utf8Decoding m_decoding;
};

// Collects one answer from socket, as AgentConnection::exchange does. The read stops
// as soon as the answer is decided: once it parses, once no further byte can make it
// parse, once it passes limits.maxBytes, once the connection is gone or the deadline
// has passed.
QJsonObject readFullSocketResponseSync(QLocalSocket& socket, Utf8Decoding& decoding,
                                       const AnswerLimits& limits = AnswerLimits());

// The first of the agent's socket paths.
QString ipcServerName();

} // namespace CFAdaptor
