#include "answercollector.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace CFAdaptor {

namespace {

// The white space the JSON parser skips around a document.
bool isJsonSpace(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

const char byteOrderMark[] = {'\xef', '\xbb', '\xbf'};

} // namespace

AnswerCollector::State AnswerCollector::add(const QByteArray& bytes)
{
    if (m_state != Incomplete)
        return m_state;
    const qint64 start = m_buffer.size();
    m_buffer.append(bytes);
    for (qint64 i = start; i < m_buffer.size(); ++i) {
        if (!follow(m_buffer.at(static_cast<int>(i)), i)) {
            m_state = Hopeless;
            return m_state;
        }
    }
    if (m_position != AfterValue)
        return m_state;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_buffer, &error);
    if (error.error != QJsonParseError::NoError) {
        // The fault lies inside the closed value: no later byte can mend it.
        m_state = Hopeless;
        return m_state;
    }
    m_answer = document.object();
    m_state = Complete;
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
