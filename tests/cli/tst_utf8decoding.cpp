// Reading an answer's bytes without a text stream must give, pass by pass, exactly
// what a UTF-8 text stream's readAll() gives, converted back to UTF-8: the same
// replacement characters, the same characters joined across reads, the same byte
// order marks dropped.

#include "utf8decoding.h"

#include <QIODevice>
#include <QTextCodec>
#include <QTextStream>
#include <QtTest>

#include <cstring>
#include <limits>
#include <random>

using CFAdaptor::Utf8Decoding;

namespace {

// A sequential device that holds what has arrived until it is read, like a socket.
class Arrivals : public QIODevice
{
public:
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so unread bytes stay
    // in m_pending and stopsPastRoom() can count exactly what was left.
    Arrivals() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    void arrive(const QByteArray& bytes) { m_pending.append(bytes); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return m_pending.size() + QIODevice::bytesAvailable();
    }

protected:
    // Hands over at most maxSize bytes and drops them from the front. With nothing pending it
    // returns 0, not -1: no data for now rather than the end, so a later pass can still be read.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const int size = static_cast<int>(qMin<qint64>(maxSize, m_pending.size()));
        std::memcpy(data, m_pending.constData(), static_cast<size_t>(size));
        m_pending.remove(0, size);
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_pending;
};

// What each pass gives: through a UTF-8 text stream, and through the decoding.
QList<QByteArray> throughStream(const QList<QByteArray>& passes)
{
    Arrivals device;
    QTextStream stream(&device);
    // Without a codec set, the stream would use the locale's. Detection of Unicode marks stays on
    // by default, which is what staysUtf8OnUtf16Mark() shows.
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    QList<QByteArray> out;
    for (const QByteArray& pass : passes) {
        device.arrive(pass);
        // The one stream lives through all passes, so the bytes of an unfinished character carry
        // over to the next readAll().
        out.append(stream.readAll().toUtf8());
    }
    return out;
}

// Counterpart of throughStream(): one decoding object keeps its state over the passes, while a
// fresh output array per pass shows what that pass alone gave. The room is the largest possible,
// so it never ends a read.
QList<QByteArray> throughDecoding(const QList<QByteArray>& passes)
{
    Arrivals device;
    Utf8Decoding decoding;
    QList<QByteArray> out;
    for (const QByteArray& pass : passes) {
        device.arrive(pass);
        QByteArray bytes;
        decoding.readAvailable(device, std::numeric_limits<qint64>::max(), bytes);
        out.append(bytes);
    }
    return out;
}

QList<QByteArray> splitAt(const QByteArray& bytes, int position)
{
    return {bytes.left(position), bytes.mid(position)};
}

// Filler of exactly one block. Rows cut or extend it to put a chosen byte on either side of a
// block boundary.
const QByteArray block(Utf8Decoding::blockSize, 'a');

} // namespace

class TestUtf8Decoding : public QObject
{
    Q_OBJECT

private slots:
    void likeTheStream_data();
    void likeTheStream();
    void everySplit_data();
    void everySplit();
    void randomPasses();
    void staysUtf8OnUtf16Mark();
    void stopsPastRoom();
};

void TestUtf8Decoding::likeTheStream_data()
{
    QTest::addColumn<QList<QByteArray>>("passes");

    QTest::newRow("ASCII") << QList<QByteArray>{R"({"cmd":"get"})"};
    QTest::newRow("nothing, then text") << QList<QByteArray>{"", "{}", "", " "};
    QTest::newRow("two, three and four bytes")
        << QList<QByteArray>{"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"};
    // Split because "b" is a hex digit and would otherwise become part of the escape before it.
    QTest::newRow("lone continuation byte") << QList<QByteArray>{"a\x80"
                                                                 "b"};
    QTest::newRow("bytes that never start a character")
        << QList<QByteArray>{"a\xff\xfe\xf5\xc0\xc1"};
    QTest::newRow("overlong forms") << QList<QByteArray>{"\xc0\xaf \xe0\x80\xaf \xf0\x80\x80\xaf"};
    QTest::newRow("surrogate") << QList<QByteArray>{"x\xed\xa0\x80y"};
    QTest::newRow("past U+10FFFF") << QList<QByteArray>{"\xf4\x90\x80\x80"};
    QTest::newRow("noncharacters")
        << QList<QByteArray>{"\xef\xbf\xbe \xef\xb7\x90 \xf0\x9f\xbf\xbf"};
    QTest::newRow("character cut short by ASCII") << QList<QByteArray>{"\xe2\x82x"};
    // The euro sign is e2 82 ac. Its first two bytes end the first pass, so they must be kept
    // until the second pass brings the last one.
    QTest::newRow("unfinished at the end of a pass")
        << QList<QByteArray>{"{\"v\":\"\xe2\x82", "\xac\"}"};
    QTest::newRow("unfinished, then a wrong continuation") << QList<QByteArray>{"a\xe2\x82", "{}"};
    QTest::newRow("unfinished, then nothing more") << QList<QByteArray>{"{}\xc3", "", ""};
    QTest::newRow("byte order mark") << QList<QByteArray>{"\xef\xbb\xbf{}"};
    QTest::newRow("byte order mark alone, then text") << QList<QByteArray>{"\xef\xbb\xbf", "{}"};
    QTest::newRow("byte order mark split") << QList<QByteArray>{"\xef", "\xbb\xbf{}"};
    QTest::newRow("byte order mark after text") << QList<QByteArray>{"{} \xef\xbb\xbf"};
    // The stream's decoder still looks for a mark after sixteen ASCII bytes alone.
    QTest::newRow("byte order mark after sixteen ASCII bytes")
        << QList<QByteArray>{"0123456789abcdef", "\xef\xbb\xbf{}"};
    QTest::newRow("byte order mark after fifteen ASCII bytes")
        << QList<QByteArray>{"0123456789abcde", "\xef\xbb\xbf{}"};
    // With one byte of filler less than a block, c3 is the last byte of the first block and a9 the
    // first of the second; both belong to one character.
    QTest::newRow("character across two blocks of one pass")
        << QList<QByteArray>{block.left(Utf8Decoding::blockSize - 1) + "\xc3\xa9" + "b"};
    QTest::newRow("invalid byte at a block's end")
        << QList<QByteArray>{block.left(Utf8Decoding::blockSize - 1) + "\xff" + block};
    QTest::newRow("byte order mark at a block's start")
        << QList<QByteArray>{block + "\xef\xbb\xbf" + "x"};
}

// The table holds no expected texts: the text stream itself is the reference, and each pass is
// compared separately, so a character given one pass too early or too late fails too.
void TestUtf8Decoding::likeTheStream()
{
    QFETCH(QList<QByteArray>, passes);
    QCOMPARE(throughDecoding(passes), throughStream(passes));
    // The same bytes once the decoder has settled, past the start of the text.
    const QList<QByteArray> later = QList<QByteArray>{"x"} + passes;
    QCOMPARE(throughDecoding(later), throughStream(later));
}

void TestUtf8Decoding::everySplit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("valid text") << QByteArray("{\"v\":\"Gr\xc3\xbc\xc3\x9f"
                                              "e \xe2\x82\xac \xf0\x9f\x98\x80\"}");
    // Twelve bytes: a mark, a three-byte and a four-byte character each cut short, a surrogate,
    // and a lead byte with nothing after it. That gives 13 split positions, many of them inside a
    // sequence.
    QTest::newRow("invalid text") << QByteArray("\xef\xbb\xbf\xe2\x82\xf0\x9f\x98\xed\xa0\x80\xc3");
}

void TestUtf8Decoding::everySplit()
{
    QFETCH(QByteArray, bytes);
    // Both ends are included, so an empty first pass and an empty last pass are tested as well.
    for (int position = 0; position <= bytes.size(); ++position) {
        const QList<QByteArray> passes = splitAt(bytes, position);
        QCOMPARE(throughDecoding(passes), throughStream(passes));
        const QList<QByteArray> later = QList<QByteArray>{"x"} + passes;
        QCOMPARE(throughDecoding(later), throughStream(later));
    }
}

void TestUtf8Decoding::randomPasses()
{
    // Pieces that make every kind of character, whole, cut short or broken.
    const QList<QByteArray> pieces{"a",    "{",        "\"",       "\xc3",         "\xa9",
                                   "\x80", "\xbf",     "\xe2\x82", "\xac",         "\xef",
                                   "\xbb", "\xf0\x9f", "\x98",     "\xed",         "\xa0",
                                   "\xff", "\xf4\x90", "\xc3\xa9", "\xe2\x82\xac", "\xef\xbb\xbf"};
    // A fixed seed makes a failure come back on the next run with the same standard library; the
    // distributions may draw differently with another one.
    std::mt19937 random(20261226);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        const int count = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < count; ++i)
            bytes += pieces.at(std::uniform_int_distribution<int>(0, pieces.size() - 1)(random));
        QList<QByteArray> passes;
        while (!bytes.isEmpty()) {
            // A size of 0 adds an empty pass and removes nothing, so the loop simply draws again.
            // A size beyond the remaining bytes takes just what is left.
            const int size = std::uniform_int_distribution<int>(0, 12)(random);
            passes.append(bytes.left(size));
            bytes.remove(0, size);
        }
        const QList<QByteArray> expected = throughStream(passes);
        const QList<QByteArray> actual = throughDecoding(passes);
        // Compared by hand instead of with QCOMPARE so that the failure shows the input: the
        // passes in hex, joined by bars, ready to become a row of likeTheStream_data().
        if (actual != expected) {
            QByteArrayList hex;
            for (const QByteArray& pass : qAsConst(passes))
                hex.append(pass.toHex());
            QFAIL(qPrintable(QStringLiteral("passes %1").arg(QString::fromLatin1(hex.join('|')))));
        }
    }
}

void TestUtf8Decoding::staysUtf8OnUtf16Mark()
{
    // A text stream switches to UTF-16 on this mark, for what it reads and for every
    // request it writes afterwards; the agent speaks UTF-8, so the decoding does not.
    const QByteArray utf16("\xff\xfe{\0}\0", 6);
    // Expected is a plain one-shot UTF-8 conversion of the same bytes, in which the two mark bytes
    // are invalid and the NULs are ordinary characters.
    QCOMPARE(throughDecoding({utf16}),
             QList<QByteArray>{QString::fromUtf8(utf16.constData(), utf16.size()).toUtf8()});
    // Confirms that the stream really does differ here, so likeTheStream_data() cannot hold this
    // input as a row.
    QVERIFY(throughStream({utf16}) != throughDecoding({utf16}));
}

void TestUtf8Decoding::stopsPastRoom()
{
    // Reading ends with the block that passes the room; the rest stays unread.
    Arrivals device;
    device.arrive(block + block + block);
    Utf8Decoding decoding;
    QByteArray bytes;
    // The room is one block. After the first block the output is exactly at the room, not past it,
    // so a second is read; that one passes it and the third stays in the device.
    decoding.readAvailable(device, Utf8Decoding::blockSize, bytes);
    QCOMPARE(bytes.size(), 2 * Utf8Decoding::blockSize);
    QCOMPARE(device.bytesAvailable(), qint64(Utf8Decoding::blockSize));
}

QTEST_APPLESS_MAIN(TestUtf8Decoding)
#include "tst_utf8decoding.moc"
