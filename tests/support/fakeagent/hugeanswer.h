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

// The name of template `id` in hugeTemplatesAnswerBytes, UTF-8: non-ASCII on purpose.
inline QByteArray hugeTemplateName(qint64 id)
{
    return "Template " + QByteArray::number(id) +
           " \xe2\x80\x93 Kabelf\xc3\xbchrung, Rack und Stromversorgung";
}

// A valid "templates" answer of exactly `size` bytes (or of its frame alone when
// `size` is smaller): templates with ids 1, 2, ... named by hugeTemplateName, then
// blanks inside the list up to the size.
inline QByteArray hugeTemplatesAnswerBytes(qint64 size)
{
    const QByteArray head = "{\"cmd\":\"templates\",\"res\":0,\"templates\":[";
    const QByteArray tail = "]}";
    QByteArray answer;
    answer.reserve(static_cast<int>(qMax<qint64>(size, head.size() + tail.size())));
    answer.append(head);
    for (qint64 id = 1;; ++id) {
        const QByteArray entry = (id > 1 ? ",{\"id\":\"" : "{\"id\":\"") + QByteArray::number(id) +
                                 "\",\"name\":\"" + hugeTemplateName(id) + "\"}";
        if (answer.size() + entry.size() + tail.size() > size)
            break;
        answer.append(entry);
    }
    answer.append(
        QByteArray(static_cast<int>(qMax<qint64>(0, size - answer.size() - tail.size())), ' '));
    answer.append(tail);
    return answer;
}
