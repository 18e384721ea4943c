#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace CFAdaptor {

// Collects the bytes of one answer as they arrive. The answer is complete exactly
// when the bytes so far parse as one JSON document. Rather than parse the growing
// buffer on every arrival, the collector follows the nesting outside strings over
// the new bytes only and hands the buffer to the parser once the top-level object
// or array has closed, so an answer costs time in proportion to its length.
class AnswerCollector
{
public:
    enum State
    {
        Incomplete, // more bytes may complete it
        Complete,   // the bytes parse; answer() holds the object
        Hopeless    // no further bytes can make them parse (garbage, a top-level
                    // scalar, a second document after the first, a broken document)
    };

    State add(const QByteArray& bytes);
    State state() const { return m_state; }
    // The answer's object once Complete; empty for an array, and while not complete.
    QJsonObject answer() const { return m_answer; }

private:
    enum Position
    {
        BeforeValue, // white space only, after a possible leading byte order mark
        InValue,     // inside the top-level object or array
        AfterValue   // the top-level value has closed; white space only since
    };
    // Follows one byte at `offset` in the answer; false once the bytes can no longer parse.
    bool follow(char byte, qint64 offset);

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
