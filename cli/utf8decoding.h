#pragma once

#include <QByteArray>
#include <QTextCodec>

class QIODevice;

namespace CFAdaptor {

// Reads a connection's bytes exactly as a UTF-8 text stream over it would hand them
// on, re-encoded as UTF-8, but without holding their UTF-16 copy: a character split
// between two reads arrives whole, bytes that are not UTF-8 arrive as replacement
// characters, a leading byte order mark is dropped. Like the stream it reads the
// device in blocks of 16 KiB and keeps its decoder's state from one read to the
// next, across answers. Unlike the stream it never switches to UTF-16 or UTF-32 on
// a byte order mark: the agent speaks UTF-8, and the stream's switch would also
// have turned the next request into UTF-16.
class Utf8Decoding
{
public:
    Utf8Decoding();
    Utf8Decoding(const Utf8Decoding&) = delete;
    Utf8Decoding& operator=(const Utf8Decoding&) = delete;

    // Appends what one readAll() of the stream would give now, as UTF-8, to `out`;
    // stops early once `out` holds more than `room` bytes (the rest stays in the device).
    void readAvailable(QIODevice& device, qint64 room, QByteArray& out);
    // Appends the decoding of one block read from the device to `out`.
    void decode(const char* bytes, int size, QByteArray& out);

    // The text stream's read block.
    static const int blockSize = 16384;

private:
    QTextCodec* m_codec;
    QTextCodec::ConverterState m_state;
};

} // namespace CFAdaptor
