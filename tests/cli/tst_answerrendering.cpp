// How a handler renders an answer, in both output forms, and the rendered result
// rule: the token never shows, a refusal gives code 1.

#include "answerrendering.h"
#include "cfoperation.h"
#include "commandsteps_p.h"
#include "fakeagent.h"

#include <QJsonObject>
#include <QtTest>

using namespace CFAdaptor;

namespace {

// A successful answer with a single field, so that text output has just one value to show.
QJsonObject serialAnswer(const QString& value)
{
    return FakeAgent::answer(QStringLiteral("get"),
                             {FakeAgent::field(QStringLiteral("serial"), value)});
}

} // namespace

class TestAnswerRendering : public QObject
{
    Q_OBJECT

private slots:
    void rendering_data();
    void rendering();
};

void TestAnswerRendering::rendering_data()
{
    QTest::addColumn<QJsonObject>("answer");
    // The format travels as a plain int, which needs no metatype declaration; rendering() casts it
    // back.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QJsonObject withToken = FakeAgent::answer(QStringLiteral("templates"));
    // The token is put into the successful, the refused and the text-output answer, so a leak in
    // either form breaks the exact text comparison.
    withToken.insert("secureChainToken", "s3cret");
    QJsonObject refused = FakeAgent::failure(QStringLiteral("templates"), "Denied");
    refused.insert("secureChainToken", "s3cret");
    QJsonObject serial = serialAnswer(QStringLiteral("A1"));
    serial.insert("secureChainToken", "s3cret");

    QTest::newRow("JSON without the token")
        << withToken << int(OutFormatJson) << 0 << R"({"cmd":"templates","cmdParams":[],"res":0})";
    QTest::newRow("JSON of a refusal")
        << refused << int(OutFormatJson) << 1
        << R"({"cmd":"templates","cmdParams":[],"errorText":"Denied","res":1})";
    // An empty object names no command, so decoding it yields an error of its own, which is then
    // rendered like a refusal with code 1.
    QTest::newRow("JSON of an undecodable answer")
        << QJsonObject() << int(OutFormatJson) << 1
        << R"({"cmd":"undefined","cmdParams":[],"errorText":"Unable to fill operation type","res":1})";
    // Text form shows a refusal's message alone, without command or result number.
    QTest::newRow("text of a refusal") << refused << int(OutFormatText) << 1 << "Denied";
    QTest::newRow("text of a value") << serial << int(OutFormatText) << 0 << "A1";
}

void TestAnswerRendering::rendering()
{
    QFETCH(QJsonObject, answer);
    QFETCH(int, format);
    QFETCH(int, code);
    QFETCH(QString, text);

    // One decoded operation serves both calls below, so the test also fails if the first rendering
    // changes what the second one shows.
    CFOperation decoded = CFOperation::fromJson(answer);
    const CFResult result = Steps::renderedResult(decoded, OutFormat(format));
    QCOMPARE(result.code, code);
    QCOMPARE(result.text, text);
    // The text inside the result and the directly rendered text must agree, for refusals too.
    QCOMPARE(renderAnswer(decoded, OutFormat(format)), text);
}

QTEST_APPLESS_MAIN(TestAnswerRendering)
#include "tst_answerrendering.moc"
