#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace CFAdaptor {

// Collects the bytes of one answer as they arrive. The answer is complete exactly
// when the bytes so far parse as one JSON document. Rather than parse the growing
// buffer on every arrival, the collector follows the nesting outside strings over
// the new bytes only and hands the buffer to the parser once the top-level object
// or array has closed, so an answer costs time in proportion to its length.
// Bytes beyond a bound make the answer hopeless; they are never kept.
class AnswerCollector
{
public:
    // No real answer comes near this: the agent's largest lists (fields, templates,
    // documents, devices) stay within a few megabytes. The bound only keeps a broken or
    // hostile peer from filling memory, and an answer this large still decodes in a
    // few times its size.
    static const qint64 defaultMaxBytes = 256 * 1024 * 1024;

    explicit AnswerCollector(qint64 maxBytes = defaultMaxBytes) : m_maxBytes(maxBytes) {}

    enum State
    {
        Incomplete, // more bytes may complete it
        Complete,   // the bytes parse; answer() holds the object
        Hopeless    // no further bytes can make them parse (garbage, a top-level
                    // scalar, a second document after the first, a broken document,
                    // more bytes than the bound)
    };

    State add(const QByteArray& bytes);
    State state() const { return m_state; }
    // The answer's object once Complete; empty for an array, and while not complete.
    QJsonObject answer() const { return m_answer; }
    // The same, handed over: the collector keeps no share of it.
    QJsonObject takeAnswer();
    // The bytes held: those of an answer still incomplete; none once it is decided.
    qint64 size() const { return m_buffer.size(); }
    qint64 maxBytes() const { return m_maxBytes; }

private:
    enum Position
    {
        BeforeValue, // white space only, after a possible leading byte order mark
        InValue,     // inside the top-level object or array
        AfterValue   // the top-level value has closed; white space only since
    };
    // Follows the top-level value's bytes from `from` on; the offset of the byte that
    // closed it, else `end`.
    qint64 followValue(const char* data, qint64 from, qint64 end);
    // Follows one byte at `offset` before or after the top-level value; false once the
    // bytes can no longer parse.
    bool followOutside(char byte, qint64 offset);
    State decide(State state);

    qint64 m_maxBytes;
    State m_state = Incomplete;
    QByteArray m_buffer;
    QJsonObject m_answer;
    Position m_position = BeforeValue;
    qint64 m_markBytes = 0;
    qint64 m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
};

} // namespace CFAdaptor
