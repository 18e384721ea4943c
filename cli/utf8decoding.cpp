#include "utf8decoding.h"

#include <QIODevice>
#include <QString>

#include <cstring>

namespace CFAdaptor {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// True when the bytes are whole UTF-8 characters, none of which the decoder would
// touch: no overlong form, no surrogate, nothing past U+10FFFF, no noncharacter
// (which some Qt versions replace) and no unfinished character at the end.
bool decodesToItself(const char* bytes, int size)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = at + size;
    while (at < end) {
        if (*at < 0x80) {
            // Runs of ASCII, a word at a time.
            quint64 word = 0;
            while (end - at >= 8 && (std::memcpy(&word, at, 8), (word & 0x8080808080808080u) == 0))
                at += 8;
            while (at < end && *at < 0x80)
                ++at;
            continue;
        }
        const int length = *at >= 0xf0 ? 4 : *at >= 0xe0 ? 3 : 2;
        if (*at < 0xc2 || *at > 0xf4 || end - at < length)
            return false;
        unsigned int point = *at & (0x7f >> length);
        for (int i = 1; i < length; ++i) {
            if (!isContinuation(at[i]))
                return false;
            point = (point << 6) | (at[i] & 0x3f);
        }
        const unsigned int smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff ||
            (point >= 0xfdd0 && point <= 0xfdef) || (point & 0xfffe) == 0xfffe)
            return false;
        at += length;
    }
    return true;
}

} // namespace

Utf8Decoding::Utf8Decoding() : m_codec(QTextCodec::codecForName("UTF-8")) {}

void Utf8Decoding::readAvailable(QIODevice& device, qint64 room, QByteArray& out)
{
    char block[blockSize];
    while (out.size() <= room) {
        const qint64 read = device.read(block, blockSize);
        if (read <= 0)
            break;
        decode(block, static_cast<int>(read), out);
    }
}

void Utf8Decoding::decode(const char* bytes, int size, QByteArray& out)
{
    // Once the decoder has looked past the start of the text (a byte order mark is
    // dropped only there) and holds no unfinished character, whole valid characters
    // decode to themselves and leave its state as it was.
    const bool settled =
        (m_state.flags & QTextCodec::IgnoreHeader) != 0 && m_state.remainingChars == 0;
    if (settled && decodesToItself(bytes, size)) {
        out.append(bytes, size);
        return;
    }
    out.append(m_codec->toUnicode(bytes, size, &m_state).toUtf8());
}

} // namespace CFAdaptor
