// The unmanaged-device handlers called in-process, for what the command line cannot
// reach: the JSON output form, which "unmanaged-new" and "unmanaged-set" honour and
// "unmanaged-get" ignores, and "unmanaged-get" with all three filters at once.
#include "customfieldsadaptor.h"
#include "inprocessfixture.h"
#include "unmanageddevicecommands.h"

#include <QtTest>

using namespace CFAdaptor;
using namespace AgentTest;
using InProcess::connectionTo;
using InProcess::startAgent;

namespace {

// Calls the three unmanaged-device handlers against a scripted fake agent and checks the returned
// text, the exit code and the traffic. rendered_data() builds every case twice, once for each
// output form, from a shared set of answers, and rendered() runs it through callHandler(), which
// supplies fixed arguments. allFilters() calls the reading handler on its own, because there the
// request matters and not the result. In both tests the agent is stopped before its records are
// read.
enum Handler
{
    New,
    Set,
    Get
};

// The arguments are fixed, so rows differ only in handler, form and answers. The id 7 passed to
// Set must match the stored device and the "not found" message in the rows.
CFResult callHandler(AgentConnection&& agent, Handler handler, OutFormat format)
{
    switch (handler) {
    case New:
        return ipcUnmanagedDeviceNew(
            QStringLiteral(R"({"role":"Printer","name":"P1","relation":"Office"})"), format,
            std::move(agent));
    case Set:
        return ipcUnmanagedDeviceSet(QStringLiteral(R"({"id":7,"name":"P2"})"), format,
                                     std::move(agent));
    case Get:
        return ipcUnmanagedDeviceGet(QString(), QString(), QString(), format, std::move(agent));
    }
    // Not reached for the three enumerators. The code -1 matters because the row "get, no device"
    // expects an empty text as well, so only the code would tell the two apart.
    return CFResult{-1, QString()};
}

// The id 41 differs on purpose from the 7 that Set sends and looks up, so "P1 (id=41)" can only
// come from the write answer. The fields not given here appear in p1Request as empty strings, an
// empty array or 0.
const QJsonObject p1{{"id", 41},
                     {"name", "P1"},
                     {"role", "Printer"},
                     {"relation", "Office"},
                     {"assignToDeviceUser", true}};

// p1 as the tool writes it into a message.
const QString p1Request =
    "{\"assetId\":\"\",\"assetSerialNumber\":\"\",\"assetStatus\":\"\",\"assignToDeviceUser\":"
    "true,\"customFieldValues\":[],\"endOfLifeDate\":\"\",\"expectedLifetime\":\"\",\"id\":41,"
    "\"name\":\"P1\",\"purchaseAmount\":0,\"purchaseDate\":\"\",\"relation\":\"Office\",\"role\":"
    "\"Printer\",\"warrantyEndDate\":\"\",\"warrantyStartDate\":\"\"}";

} // namespace

// Lets the enumeration be stored in a QVariant, as the test table requires. It must stay at global
// scope.
Q_DECLARE_METATYPE(Handler)

class TestInProcessUnmanagedDevices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rendered_data();
    void rendered();
    void allFilters();
};

void TestInProcessUnmanagedDevices::initTestCase()
{
    IN_PROCESS_SET_UP();
}

// What each handler returns for the same answers in both output forms.
void TestInProcessUnmanagedDevices::rendered_data()
{
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<int>("format");
    QTest::addColumn<QJsonArray>("answers");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // The device that the lookup inside "unmanaged-set" finds; its id is the one callHandler()
    // sends.
    const QJsonObject stored{{"id", 7}, {"name", "P1"}};
    const QString p1Display = QString::fromUtf8(readTestData("unmanaged-get-one.txt"));
    // Stops before any row is added if the expected text was not loaded, so that an empty string
    // never serves as the expectation.
    QVERIFY(p1Display.startsWith("{\n"));
    const QJsonObject created = echoing(withDevices("unmanaged-new", {p1}));
    const QJsonObject updated = echoing(withDevices("unmanaged-set", {p1}));
    const QJsonObject listed = echoing(withDevices("unmanaged-get", {p1}));
    // Named "unmanaged-get" because Set reads the device with that command before it writes.
    const QJsonObject found = echoing(withDevices("unmanaged-get", {stored}));
    // Both values are converted to int to match the column type, and rendered() casts them back.
    for (const int format : {int(OutFormatText), int(OutFormatJson)}) {
        const bool json = format == OutFormatJson;
        const char* form = json ? "json" : "text";
        // The form is part of the row name, giving "new, text" and "new, json". The return type is
        // spelled out because plain deduction would drop the reference, and the values must be
        // streamed into the row that Qt Test holds.
        auto row = [form](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", name, form);
        };
        // The JSON form: the whole answer as the tool reads it, without the token.
        row("new") << New << format << QJsonArray{created} << 0
                   << (json ? "{\"cfUnmanagedDevices\":[" + p1Request +
                                  "],\"cmd\":\"unmanaged-new\",\"cmdParams\":[],\"res\":0}"
                            : QString("P1 (id=41)"));
        // The answers are used in order: the lookup takes the first, the update the second.
        row("set") << Set << format << QJsonArray{found, updated} << 0
                   << (json ? "{\"cfUnmanagedDevices\":[" + p1Request +
                                  "],\"cmd\":\"unmanaged-set\",\"cmdParams\":[],\"res\":0}"
                            : QString("P1 (id=41)"));
        // Refusals give their text in either form.
        row("new, refused") << New << format
                            << QJsonArray{echoing(FakeAgent::failure("unmanaged-new", "Denied"))}
                            << 1 << QString("Denied");
        // An empty lookup ends the command before the write, so one answer is scripted. The 7 in
        // the message comes from the argument, as the answer holds no device.
        row("set, not found") << Set << format
                              << QJsonArray{echoing(withDevices("unmanaged-get", {}))} << 1
                              << QString("Unmanaged device with ID 7 not found");
        // The lookup has to succeed for the refused write to be reached.
        row("set, refused") << Set << format
                            << QJsonArray{found,
                                          echoing(FakeAgent::failure("unmanaged-set", "Locked"))}
                            << 1 << QString("Locked");
        // "unmanaged-get" shows indented JSON whatever the form.
        row("get") << Get << format << QJsonArray{listed} << 0 << p1Display;
        // Finding nothing is a success: code 0 and an empty text, not an empty JSON object.
        row("get, no device") << Get << format
                              << QJsonArray{echoing(FakeAgent::answer("unmanaged-get"))} << 0
                              << QString();
        row("get, refused") << Get << format
                            << QJsonArray{echoing(FakeAgent::failure("unmanaged-get", "Denied"))}
                            << 1 << QString("Denied");
    }
}

void TestInProcessUnmanagedDevices::rendered()
{
    QFETCH(Handler, handler);
    QFETCH(int, format);
    QFETCH(QJsonArray, answers);
    QFETCH(int, code);
    QFETCH(QString, text);

    FakeAgent agent;
    QVERIFY2(startAgent(agent, answers), qPrintable(agent.lastError()));
    const CFResult result = callHandler(connectionTo(agent), handler, OutFormat(format));
    // Stopped before the comparisons, since each of them may leave the function early.
    agent.stop();
    QCOMPARE(result.text, text);
    QCOMPARE(result.code, code);
    // Every scripted answer must have been asked for, which proves that Set sends two requests
    // when the lookup succeeds and one when it does not.
    QCOMPARE(agent.requests().size(), answers.size());
    // The lookup and the write share a single connection.
    QCOMPARE(agent.connections().size(), 1);
}

// The command line passes at most two filters; the handler takes all three.
void TestInProcessUnmanagedDevices::allFilters()
{
    FakeAgent agent;
    // The answer lists no device, so the result stays empty and the test can concentrate on what
    // was sent.
    QVERIFY2(startAgent(agent, {FakeAgent::answer("unmanaged-get")}),
             qPrintable(agent.lastError()));
    // The blanks around role and relation are there to be trimmed. The id is 4294967296 + 2, and
    // only its low 32 bits reach the request, as "id":2.
    const CFResult result =
        ipcUnmanagedDeviceGet(QStringLiteral(" Printer "), QStringLiteral("Office "),
                              QStringLiteral("4294967298"), OutFormatJson, connectionTo(agent));
    agent.stop();
    QCOMPARE(result.code, 0);
    QCOMPARE(result.text, QString());
    // The filters travel as one device whose other fields keep their empty values. Unlike
    // p1Request, it has no "assignToDeviceUser" key, so that field does not take part in the
    // filter.
    QCOMPARE(agent.requests(),
             QList<QByteArray>{
                 "{\"cfUnmanagedDevices\":[{\"assetId\":\"\",\"assetSerialNumber\":\"\","
                 "\"assetStatus\":\"\",\"customFieldValues\":[],\"endOfLifeDate\":\"\","
                 "\"expectedLifetime\":\"\",\"id\":2,\"name\":\"\",\"purchaseAmount\":0,"
                 "\"purchaseDate\":\"\",\"relation\":\"Office\",\"role\":\"Printer\","
                 "\"warrantyEndDate\":\"\",\"warrantyStartDate\":\"\"}],\"cmd\":\"unmanaged-get\","
                 "\"cmdParams\":[],\"res\":0," +
                 tokenJson() + "}"});
}

// A QCoreApplication without GUI is enough here. The generated moc code is included because the
// test class lives in this .cpp file.
QTEST_GUILESS_MAIN(TestInProcessUnmanagedDevices)
#include "tst_inprocessunmanageddevices.moc"
