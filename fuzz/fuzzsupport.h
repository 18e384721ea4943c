#pragma once

// What the fuzz targets share: JSON text in and out, and the check of a property
// that ends the run with its reason, so that libFuzzer keeps the input.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

// The input without a copy; every reader below goes by its size, never a terminator.
inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
}

// True when text parses as one JSON document; object is its object (empty for an array).
inline bool parses(const QByteArray& text, QJsonObject* object = nullptr)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    if (object)
        *object = document.object();
    return true;
}

inline QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Ends the run with the property's name and what was seen.
[[noreturn]] inline void fail(const char* property, const QByteArray& seen = QByteArray(),
                              const QByteArray& expected = QByteArray())
{
    std::fprintf(stderr, "property failed: %s\n", property);
    if (!seen.isEmpty() || !expected.isEmpty())
        std::fprintf(stderr, "seen:     %s\nexpected: %s\n", seen.constData(),
                     expected.constData());
    std::abort();
}

// For a property whose evidence costs nothing to name; write "if (!holds) fail(...)"
// where it must be built first.
inline void require(bool holds, const char* property)
{
    if (!holds)
        fail(property);
}

// Two texts that must be the same, shown when they are not.
inline void requireSame(const QByteArray& seen, const QByteArray& expected, const char* property)
{
    if (seen != expected)
        fail(property, seen, expected);
}

} // namespace Fuzz
