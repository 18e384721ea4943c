#pragma once

#include <QByteArray>

// A valid "get" answer of exactly `size` bytes (or of its frame alone when `size` is
// smaller): one text field "big" whose value is a run of 'x' that fills the rest.
// Shared by the fake agent, which sends it, and the tests, which know what to expect.
inline QByteArray hugeAnswerHead()
{
    return "{\"cmd\":\"get\",\"fields\":[{\"attributeName\":\"big\",\"attributeType\":\"TEXT\","
           "\"scriptPermission\":\"READ_WRITE\",\"value\":\"";
}

inline QByteArray hugeAnswerTail()
{
    return "\"}],\"res\":0}";
}

// The length of the field value inside hugeAnswerBytes(size).
inline qint64 hugeAnswerValueLength(qint64 size)
{
    return qMax<qint64>(0, size - hugeAnswerHead().size() - hugeAnswerTail().size());
}

inline QByteArray hugeAnswerBytes(qint64 size)
{
    const qint64 fill = hugeAnswerValueLength(size);
    QByteArray answer;
    answer.reserve(static_cast<int>(hugeAnswerHead().size() + fill + hugeAnswerTail().size()));
    answer.append(hugeAnswerHead());
    answer.append(QByteArray(static_cast<int>(fill), 'x'));
    answer.append(hugeAnswerTail());
    return answer;
}
