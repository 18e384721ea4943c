// Agent answer bytes through the answer reader, the message decoder and every
// rendering the tool has.
//
// Input: the first byte, modulo 9, is how many of the next bytes are piece sizes;
// those sizes, taken in turn, cut the rest (the answer) into the arrivals the reader
// gets. A size 0 is an arrival with no bytes, as a wait that brought nothing gives.
// Without sizes the whole answer arrives at once.
//
// Properties:
// - the collector ends an answer exactly where parsing everything so far after each
//   arrival would, with the same object, and stays as it is once it has ended;
// - a decoded answer, written in the request form and decoded again, writes the same
//   text; so does its JSON rendering, which never shows the token;
// - for every command word, the text rendering of a failed answer is its error text,
//   and "keys" and "values" leave no "=" in what they keep; rendering never changes
//   the answer.

#include "answercollector.h"
#include "answerrendering.h"
#include "cfoperation.h"
#include "fuzzsupport.h"

#include <QJsonArray>
#include <QList>

using CFAdaptor::AnswerCollector;
using CFAdaptor::CFOperation;

namespace {

QList<QByteArray> arrivalsOf(const QByteArray& answer, const QByteArray& sizes)
{
    if (sizes.isEmpty())
        return {answer};
    QList<QByteArray> arrivals;
    int at = 0;
    int emptyInARow = 0;
    for (int turn = 0; at < answer.size(); ++turn) {
        const int size = static_cast<unsigned char>(sizes.at(turn % sizes.size()));
        if (size == 0) {
            // Sizes that are all 0 would never end: the rest comes at once after a round.
            if (++emptyInARow > sizes.size()) {
                arrivals.append(answer.mid(at));
                break;
            }
            arrivals.append(QByteArray());
            continue;
        }
        emptyInARow = 0;
        arrivals.append(answer.mid(at, size));
        at += size;
    }
    return arrivals;
}

bool isJsonSpace(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

// Parsing everything so far after each arrival: the bytes parse from the end of the
// document's value up to the first byte after it that is no white space. One parse
// of the whole answer tells where that stretch lies; -1 when no prefix parses.
int parsingStretch(const QByteArray& answer, int& stretchEnd)
{
    QJsonParseError error;
    QJsonDocument::fromJson(answer, &error);
    if (error.error == QJsonParseError::NoError)
        stretchEnd = answer.size();
    else if (error.error == QJsonParseError::GarbageAtEnd)
        stretchEnd = error.offset;
    else
        return -1;
    int valueEnd = stretchEnd;
    while (valueEnd > 0 && isJsonSpace(answer.at(valueEnd - 1)))
        --valueEnd;
    return valueEnd;
}

// Feeds the arrivals to a collector and checks it against the straightforward reading.
QJsonObject collect(const QByteArray& answer, const QList<QByteArray>& arrivals)
{
    int stretchEnd = -1;
    const int valueEnd = parsingStretch(answer, stretchEnd);

    AnswerCollector collector;
    AnswerCollector::State state = AnswerCollector::Incomplete;
    QJsonObject collected;
    int received = 0;
    bool expectedComplete = false;
    for (const QByteArray& arrival : arrivals) {
        const AnswerCollector::State before = state;
        state = collector.add(arrival);
        if (before != AnswerCollector::Incomplete) {
            Fuzz::require(state == before, "an ended answer stays ended");
            Fuzz::require(collector.answer() == collected, "an ended answer keeps its object");
            continue;
        }
        received += arrival.size();
        // The first arrival that brings the bytes so far into the parsing stretch.
        expectedComplete = valueEnd >= 0 && received >= valueEnd && received <= stretchEnd;
        if ((state == AnswerCollector::Complete) != expectedComplete)
            Fuzz::fail("complete exactly when the bytes so far parse", answer.left(received));
        if (state == AnswerCollector::Complete) {
            QJsonObject expected;
            Fuzz::parses(answer.left(received), &expected);
            collected = collector.answer();
            if (collected != expected)
                Fuzz::fail("the collected object is the parsed one", Fuzz::compact(collected),
                           Fuzz::compact(expected));
        }
    }
    if (state == AnswerCollector::Incomplete) {
        // Every byte has come: garbage after the value has been seen.
        if (stretchEnd >= 0 && stretchEnd != answer.size())
            Fuzz::fail("bytes after the document make the answer hopeless", answer);
        Fuzz::require(collector.answer().isEmpty(), "no object before the answer is complete");
    }
    return collected;
}

QList<CFOperation::OperationType> everyCommand()
{
    // Every value the enumeration can hold that has a word, and the undefined one.
    QList<CFOperation::OperationType> types{CFOperation::OperationTypeUndefined};
    for (int value = 1; value < 4096; ++value) {
        const auto type = static_cast<CFOperation::OperationType>(value);
        if (CFOperation::strToCmd(CFOperation::cmdToStr(type)) == type)
            types.append(type);
    }
    return types;
}

QByteArray requestForm(const CFOperation& operation)
{
    return Fuzz::compact(operation.toJson(false));
}

// The request form as it must read back. Short-form custom field values of unmanaged
// devices keep their names as written, and a name read in the full form is lower-cased,
// so those names are lower-cased here; everything else must match as it is.
QJsonObject rereadForm(const CFOperation& operation)
{
    QJsonObject json = operation.toJson(false);
    QJsonArray devices = json.value(QStringLiteral("cfUnmanagedDevices")).toArray();
    for (int i = 0; i < devices.size(); ++i) {
        QJsonObject device = devices.at(i).toObject();
        QJsonArray fields = device.value(QStringLiteral("customFieldValues")).toArray();
        for (int j = 0; j < fields.size(); ++j) {
            QJsonObject field = fields.at(j).toObject();
            const QString key = QStringLiteral("attributeName");
            field.insert(key, field.value(key).toString().toLower());
            fields.replace(j, field);
        }
        device.insert(QStringLiteral("customFieldValues"), fields);
        devices.replace(i, device);
    }
    if (!devices.isEmpty())
        json.insert(QStringLiteral("cfUnmanagedDevices"), devices);
    return json;
}

QJsonObject withoutToken(QJsonObject json)
{
    json.remove(QStringLiteral("secureChainToken"));
    return json;
}

// Written in the request form and decoded again, the answer writes what it must.
void checkRequestRoundTrip(const QByteArray& written, const QByteArray& reread)
{
    QJsonObject sent;
    if (!Fuzz::parses(written, &sent))
        Fuzz::fail("the request form parses", written);
    Fuzz::requireSame(requestForm(CFOperation::fromJson(sent)), reread,
                      "decoded again, the request form writes the same text");
}

void checkTextRendering(CFOperation& answer)
{
    for (const QString& mode : {QString(), QStringLiteral("keys"), QStringLiteral("values")}) {
        const QString text = CFAdaptor::renderAnswer(answer, CFAdaptor::OutFormatText, mode);
        if (answer.res == 1 && text != answer.errorText)
            Fuzz::fail("a failed answer renders its error text", text.toUtf8(),
                       answer.errorText.toUtf8());
        if (answer.res != 1 && !mode.isEmpty() && text.contains(QLatin1Char('=')))
            Fuzz::fail("keys and values keep no \"=\"", text.toUtf8());
    }
}

QJsonObject jsonRendering(CFOperation& answer)
{
    const QByteArray json =
        CFAdaptor::renderAnswer(answer, CFAdaptor::OutFormatJson, QStringLiteral("keys")).toUtf8();
    QJsonObject rendered;
    if (!Fuzz::parses(json, &rendered))
        Fuzz::fail("the JSON rendering parses", json);
    if (rendered.contains(QStringLiteral("secureChainToken")))
        Fuzz::fail("the JSON rendering never shows the token", json);
    if (rendered.value(QStringLiteral("cmd")).toString() != CFOperation::cmdToStr(answer.cmd))
        Fuzz::fail("the JSON rendering names the command", json);
    return rendered;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int sizeCount = qMin(int(data[0] % 9), int(size) - 1);
    const QByteArray sizes = Fuzz::bytes(data + 1, std::size_t(sizeCount));
    const QByteArray answer = Fuzz::bytes(data + 1 + sizeCount, size - 1 - std::size_t(sizeCount));

    CFOperation decoded = CFOperation::fromJson(collect(answer, arrivalsOf(answer, sizes)));
    const QByteArray written = requestForm(decoded);
    const QJsonObject reread = rereadForm(decoded);
    checkRequestRoundTrip(written, Fuzz::compact(reread));
    Fuzz::requireSame(
        Fuzz::compact(withoutToken(CFOperation::fromJson(jsonRendering(decoded)).toJson(false))),
        Fuzz::compact(withoutToken(reread)), "the JSON rendering decodes to the same message");

    // The text rendering takes a path of its own for many command words; the JSON
    // rendering only tells an undefined word from a defined one.
    const CFOperation::OperationType own = decoded.cmd;
    static const QList<CFOperation::OperationType> commands = everyCommand();
    for (const CFOperation::OperationType command : commands) {
        decoded.cmd = command;
        checkTextRendering(decoded);
    }
    decoded.cmd = own == CFOperation::OperationTypeUndefined ? CFOperation::OperationTypeGet
                                                             : CFOperation::OperationTypeUndefined;
    jsonRendering(decoded);
    decoded.cmd = own;
    Fuzz::requireSame(requestForm(decoded), written, "rendering leaves the answer unchanged");
    return 0;
}
