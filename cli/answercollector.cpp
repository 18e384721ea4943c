#include "answercollector.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cstring>

namespace CFAdaptor {

namespace {

// The white space the JSON parser skips around a document.
bool isJsonSpace(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

const char byteOrderMark[] = {'\xef', '\xbb', '\xbf'};

// True when one of the eight bytes of word equals byte.
bool holds(quint64 word, char byte)
{
    const quint64 ones = 0x0101010101010101u;
    const quint64 match = word ^ (ones * static_cast<unsigned char>(byte));
    return ((match - ones) & ~match & (ones << 7)) != 0;
}

// The offset of the first quote or backslash in data from `from` on, else `end`;
// eight bytes at a time while there is neither.
qint64 nextQuoteOrEscape(const char* data, qint64 from, qint64 end)
{
    quint64 word = 0;
    while (end - from >= 8 && (std::memcpy(&word, data + from, 8), !holds(word, '"')) &&
           !holds(word, '\\'))
        from += 8;
    while (from < end && data[from] != '"' && data[from] != '\\')
        ++from;
    return from;
}

} // namespace

AnswerCollector::State AnswerCollector::add(const QByteArray& bytes)
{
    if (m_state != Incomplete)
        return m_state;
    if (bytes.size() > m_maxBytes - m_buffer.size())
        return decide(Hopeless);
    const qint64 start = m_buffer.size();
    // A copy, never a share: the caller may reuse its buffer.
    m_buffer.append(bytes.constData(), bytes.size());
    const char* data = m_buffer.constData();
    const qint64 end = m_buffer.size();
    for (qint64 i = start; i < end; ++i) {
        // Most of an answer is text: run to the next byte that can end or escape it.
        if (m_inString && !m_escaped) {
            i = nextQuoteOrEscape(data, i, end);
            if (i == end)
                break;
        }
        if (!follow(data[i], i))
            return decide(Hopeless);
    }
    if (m_position != AfterValue)
        return m_state;
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(m_buffer, &error);
    // The document holds all it needs: the bytes go before anything else is built.
    m_buffer = QByteArray();
    if (error.error != QJsonParseError::NoError) {
        // The fault lies inside the closed value: no later byte can mend it.
        return decide(Hopeless);
    }
    m_answer = document.object();
    return decide(Complete);
}

QJsonObject AnswerCollector::takeAnswer()
{
    QJsonObject answer;
    answer.swap(m_answer);
    return answer;
}

AnswerCollector::State AnswerCollector::decide(State state)
{
    m_buffer = QByteArray();
    m_state = state;
    return m_state;
}

bool AnswerCollector::follow(char byte, qint64 offset)
{
    switch (m_position) {
    case BeforeValue:
        // The parser skips a byte order mark at the very start of the text.
        if (offset < 3 && offset == m_markBytes) {
            if (byte == byteOrderMark[offset]) {
                ++m_markBytes;
                return true;
            }
            if (m_markBytes > 0)
                return false; // a broken mark
        }
        if (isJsonSpace(byte))
            return true;
        if (byte != '{' && byte != '[')
            return false; // a document is an object or an array, nothing else
        m_position = InValue;
        m_depth = 1;
        return true;
    case InValue:
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (byte == '\\')
                m_escaped = true;
            else if (byte == '"')
                m_inString = false;
        } else if (byte == '"') {
            m_inString = true;
        } else if (byte == '{' || byte == '[') {
            ++m_depth;
        } else if ((byte == '}' || byte == ']') && --m_depth == 0) {
            m_position = AfterValue;
        }
        return true;
    case AfterValue:
        return isJsonSpace(byte); // anything after the document keeps it from parsing
    }
    return false;
}

} // namespace CFAdaptor
