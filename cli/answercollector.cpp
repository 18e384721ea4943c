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
        if (m_position == InValue) {
            i = followValue(data, i, end);
            if (i == end)
                break;
            continue;
        }
        if (!followOutside(data[i], i))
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

qint64 AnswerCollector::followValue(const char* data, qint64 from, qint64 end)
{
    // Locals, not members, while the bytes run: a char may alias anything, so the
    // compiler would store every member change at once.
    qint64 depth = m_depth;
    bool inString = m_inString;
    bool escaped = m_escaped;
    qint64 i = from;
    for (; i < end; ++i) {
        if (inString) {
            if (escaped) {
                escaped = false;
                continue;
            }
            // Most of an answer is text: run to the next byte that can end or escape it.
            i = nextQuoteOrEscape(data, i, end);
            if (i == end)
                break;
            if (data[i] == '\\')
                escaped = true;
            else
                inString = false;
            continue;
        }
        const char byte = data[i];
        if (byte == '"') {
            inString = true;
        } else if (byte == '{' || byte == '[') {
            ++depth;
        } else if ((byte == '}' || byte == ']') && --depth == 0) {
            m_position = AfterValue;
            break;
        }
    }
    m_depth = depth;
    m_inString = inString;
    m_escaped = escaped;
    return i;
}

bool AnswerCollector::followOutside(char byte, qint64 offset)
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
        break; // followValue's part
    case AfterValue:
        return isJsonSpace(byte); // anything after the document keeps it from parsing
    }
    return false;
}

} // namespace CFAdaptor
