#pragma once

// What every command handler does with the agent: open the command's one
// connection, send a request and decode its answer, and render the result.

#include "cfresult.h"
#include "utf8decoding.h"

#include <QLocalSocket>
#include <QString>
#include <QTextStream>

namespace CFAdaptor {

struct CFOperation;

// The command's one connection. It owns the command's one UTF-8 text stream over
// itself, which every request goes through, and the decoding of the answers, so a
// lookup and the write after it share the decoder state. (No Q_OBJECT: exchange()
// finds it back with dynamic_cast.)
class AgentSocket : public QLocalSocket
{
public:
    AgentSocket();
    AgentSocket(const AgentSocket&) = delete;
    AgentSocket& operator=(const AgentSocket&) = delete;

    QTextStream& stream() { return m_stream; }
    Utf8Decoding& decoding() { return m_decoding; }

private:
    QTextStream m_stream;
    Utf8Decoding m_decoding;
};

// Opens the socket on the first agent path that accepts it and whose peer is trusted
// (see createIPCChannel). {0, ""} when open, else
// {1, "Unable to establish IPC to the agent: %1"}; nothing has been written then.
CFResult connectToAgent(QLocalSocket& socket);

// One exchange: writes the compact JSON of request.toJson(false) through the socket's
// text stream (the AgentSocket's own one; a UTF-8 stream of its own for any other
// socket), flushes, reads the answer with readFullSocketResponseSync and decodes it,
// each stage freed once the next holds it. An answer that never came, never parsed
// or passed the bound decodes as res 1, "Unable to fill operation type".
CFOperation exchange(QLocalSocket& socket, const CFOperation& request);

// OutFormatText: answer.toString(mode); OutFormatJson: the compact JSON of
// answer.toJson(false) without "secureChainToken": the tool never shows the token.
QString renderAnswer(CFOperation& answer, OutFormat format, const QString& mode = QString());

// The rendered pattern: code 1 when answer.res != 0, else 0, with the rendered text.
CFResult renderedResult(CFOperation& answer, OutFormat format, const QString& mode = QString());

} // namespace CFAdaptor
