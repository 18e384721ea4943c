// The answer collector must end an answer exactly where parsing the whole buffer
// after every arrival would, however the bytes are split into arrivals, and give
// up, holding nothing, as soon as more bytes came than its bound.

#include "answercollector.h"

#include <QJsonDocument>
#include <QtTest>

using CFAdaptor::AnswerCollector;

namespace {

// Both readings of the same arrivals fill one of these, so they can be compared member by member.
// An index of -1 covers input that is still incomplete as well as input given up on, because plain
// parsing cannot tell the two apart.
struct Outcome
{
    int completedAt = -1; // index of the arrival that completed the answer
    QJsonObject answer;
    bool heldTooMuch = false; // past the bound, or anything once decided
};

// Still a finite bound, but far above the few thousand bytes of the longest row, so it never
// decides an outcome here.
const qint64 unbounded = AnswerCollector::defaultMaxBytes;

// The straightforward reading: parse everything so far after each arrival, and give
// up once more than maxBytes came.
Outcome reparseEveryTime(const QList<QByteArray>& arrivals, qint64 maxBytes = unbounded)
{
    Outcome outcome;
    QByteArray buffer;
    for (int i = 0; i < arrivals.size(); ++i) {
        buffer.append(arrivals.at(i));
        // The size is checked before parsing, so an arrival that completes the document but also
        // passes the bound gives no answer. Exactly maxBytes is still accepted.
        if (buffer.size() > maxBytes)
            return outcome;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(buffer, &error);
        // A parse error is not final, since the next arrival may complete the document; the loop
        // just goes on. Bytes after the first complete document are never looked at, because the
        // function returns there.
        if (error.error == QJsonParseError::NoError) {
            outcome.completedAt = i;
            // For a top-level array object() gives an empty object, so an array counts as complete
            // with an empty answer.
            outcome.answer = document.object();
            return outcome;
        }
    }
    return outcome;
}

// Feeds one collector the arrivals in turn and leaves its latest state in last. Only Complete ends
// the loop: after Hopeless the remaining arrivals are still added, so a collector that starts
// holding bytes again, or completes after giving up, shows up in the comparison.
Outcome collect(const QList<QByteArray>& arrivals, AnswerCollector::State& last,
                qint64 maxBytes = unbounded)
{
    Outcome outcome;
    AnswerCollector collector(maxBytes);
    // Without arrivals the loop never sets the state, and a value from an earlier call would
    // remain.
    last = AnswerCollector::Incomplete;
    for (int i = 0; i < arrivals.size(); ++i) {
        last = collector.add(arrivals.at(i));
        // While incomplete, the collector may hold up to maxBytes; once it is complete or hopeless
        // it must hold no bytes at all.
        if (collector.size() > maxBytes ||
            (last != AnswerCollector::Incomplete && collector.size() != 0))
            outcome.heldTooMuch = true;
        if (last == AnswerCollector::Complete) {
            outcome.completedAt = i;
            outcome.answer = collector.takeAnswer();
            // Taking the answer must also empty the collector's own copy.
            outcome.heldTooMuch = outcome.heldTooMuch || !collector.answer().isEmpty();
            return outcome;
        }
    }
    return outcome;
}

// Position 0 or the full length makes one piece empty, so an arrival without bytes is tested as
// well.
QList<QByteArray> splitAt(const QByteArray& bytes, int position)
{
    return {bytes.left(position), bytes.mid(position)};
}

QList<QByteArray> byteByByte(const QByteArray& bytes)
{
    QList<QByteArray> arrivals;
    for (const char byte : bytes)
        arrivals.append(QByteArray(1, byte));
    return arrivals;
}

} // namespace

// Lets the state enum be a column type for addColumn and QFETCH; it has to stand at global scope,
// ahead of the first use.
Q_DECLARE_METATYPE(AnswerCollector::State)

class TestAnswerCollector : public QObject
{
    Q_OBJECT

private slots:
    void matchesReparsing_data();
    void matchesReparsing();
};

void TestAnswerCollector::matchesReparsing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The state once all bytes came at once; in pieces, a first document that
    // arrives alone is an answer.
    QTest::addColumn<AnswerCollector::State>("final");

    const auto complete = AnswerCollector::Complete;
    const auto incomplete = AnswerCollector::Incomplete;
    const auto hopeless = AnswerCollector::Hopeless;
    QTest::newRow("object") << QByteArray(R"({"cmd":"get","res":0})") << complete;
    QTest::newRow("array, an empty answer") << QByteArray("[1,{\"a\":2}]") << complete;
    QTest::newRow("brackets and quotes inside strings")
        << QByteArray(R"({"a":"}{[\"]","b":[{}],"c":"\\"})") << complete;
    // In a raw string the four backslashes reach the parser as they stand: two escaped
    // backslashes, after which the quote closes the text.
    QTest::newRow("escaped backslash before a quote") << QByteArray(R"({"a":"x\\\\"})") << complete;
    QTest::newRow("long texts with escapes and brackets")
        << QByteArray(R"({"a":"0123456789abcdef\"0123456789\\","b":"}]{[0123456789abcdef\\\""})")
        << complete;
    QTest::newRow("white space around") << QByteArray(" \r\n\t{\"a\":1} \n\t\r ") << complete;
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{\"a\":1}") << complete;
    QTest::newRow("byte order mark alone") << QByteArray("\xef\xbb\xbf") << incomplete;
    QTest::newRow("broken byte order mark") << QByteArray("\xef\xbb{}") << hopeless;
    QTest::newRow("byte order mark after a blank") << QByteArray(" \xef\xbb\xbf{}") << hopeless;
    // The literal is broken before the "e" because a hex escape takes every hex digit that
    // follows: \x9f and e would be read as one number.
    QTest::newRow("multi-byte text") << QByteArray("{\"v\":\"Gr\xc3\xbc\xc3\x9f"
                                                   "e \xe2\x82\xac\"}")
                                     << complete;
    QTest::newRow("unclosed") << QByteArray(R"({"a":[1,2)") << incomplete;
    QTest::newRow("unclosed string") << QByteArray(R"({"a":"}})") << incomplete;
    QTest::newRow("nothing") << QByteArray() << incomplete;
    QTest::newRow("blanks only") << QByteArray("  \n") << incomplete;
    QTest::newRow("top-level number") << QByteArray("42") << hopeless;
    QTest::newRow("top-level string") << QByteArray(R"("x")") << hopeless;
    QTest::newRow("garbage") << QByteArray("garbage") << hopeless;
    QTest::newRow("two documents") << QByteArray(R"({"a":1}{"b":2})") << hopeless;
    QTest::newRow("two documents with a blank") << QByteArray(R"({"a":1} {"b":2})") << hopeless;
    QTest::newRow("garbage after the document") << QByteArray(R"({"a":1}x)") << hopeless;
    QTest::newRow("form feed is no white space") << QByteArray("\f{}") << hopeless;
    // A length of 3 takes in the literal's terminating NUL as a third byte.
    QTest::newRow("NUL after the document") << QByteArray("{}", 3) << hopeless;
    QTest::newRow("broken inside") << QByteArray(R"({"a":})") << hopeless;
    QTest::newRow("mismatched brackets") << QByteArray(R"({"a":[1}])") << hopeless;
    QTest::newRow("nested too deep for the parser")
        << QByteArray(1100, '[') + QByteArray(1100, ']') << hopeless;
    // Together with the row above, this brackets the parser's nesting limit: 1024 levels parse,
    // 1100 do not.
    QTest::newRow("deep but fine") << QByteArray(1024, '[') + QByteArray(1024, ']') << complete;
}

void TestAnswerCollector::matchesReparsing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(AnswerCollector::State, final);

    AnswerCollector::State last;
    const Outcome whole = collect({bytes}, last);
    QCOMPARE(last, final);
    QCOMPARE(whole.answer, reparseEveryTime({bytes}).answer);
    // At its bound an answer is whole; one byte less and it is hopeless.
    collect({bytes}, last, bytes.size());
    QCOMPARE(last, final);
    // Empty input has no smaller bound to test, since its size less one would be -1. For other
    // rows even an unfinished document must become hopeless, because more bytes came than the
    // bound allows.
    if (!bytes.isEmpty()) {
        collect({bytes}, last, bytes.size() - 1);
        QCOMPARE(last, AnswerCollector::Hopeless);
    }

    QList<QList<QByteArray>> splits{byteByByte(bytes)};
    // Every split of the short rows; a sample of the long ones.
    const int step = qMax(1, bytes.size() / 64);
    // Rows shorter than 128 bytes have a step of 1. The 2200-byte row has 2200 / 64 = 34, which
    // gives 65 splits instead of 2201.
    for (int position = 0; position <= bytes.size(); position += step)
        splits.append(splitAt(bytes, position));
    // For the 21-byte first row the finite bounds are 21, 20 and 10: just enough, one too few, and
    // a bound passed midway. qMax keeps the bound of an empty row at 0.
    const QList<qint64> bounds{unbounded, bytes.size(), qMax(0, bytes.size() - 1),
                               bytes.size() / 2};
    for (const QList<QByteArray>& arrivals : qAsConst(splits)) {
        for (const qint64 maxBytes : bounds) {
            const Outcome expected = reparseEveryTime(arrivals, maxBytes);
            const Outcome actual = collect(arrivals, last, maxBytes);
            // Equal indexes mean that the collector ended at the very arrival where parsing first
            // succeeded, neither earlier nor later; -1 on both sides means that neither gave an
            // answer.
            QCOMPARE(actual.completedAt, expected.completedAt);
            QCOMPARE(actual.answer, expected.answer);
            QVERIFY(!actual.heldTooMuch);
        }
    }
}

QTEST_APPLESS_MAIN(TestAnswerCollector)
#include "tst_answercollector.moc"
