// Every handler with no agent on either of its socket paths, the ones the command
// line cannot reach included: each returns the connection failure.
#include "assignedusercommands.h"
#include "devicefieldcommands.h"
#include "devicetagcommands.h"
#include "documentfieldcommands.h"
#include "inprocessfixture.h"
#include "unmanageddevicecommands.h"

#include <QLocalSocket>
#include <QtTest>

#include <functional>

using namespace CFAdaptor;

namespace {

using HandlerCall = std::function<CFResult(AgentConnection&&)>;

} // namespace

// The table needs a single type for its column, and every lambda has a type of its own; wrapping
// them in one std::function type solves that. The declaration must be at global scope and come
// before the column is added.
Q_DECLARE_METATYPE(HandlerCall)

class TestInProcessNoAgent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void handlers_data();
    void handlers();
};

void TestInProcessNoAgent::initTestCase()
{
    IN_PROCESS_SET_UP();
}

// Each handler in the JSON form, which only an in-process caller asks for; the
// text form is the command line's.
void TestInProcessNoAgent::handlers_data()
{
    QTest::addColumn<HandlerCall>("call");

    // The lambdas below capture this by value. They run in handlers(), after this function has
    // returned, so a capture by reference would dangle.
    const OutFormat json = OutFormatJson;
    // The parameter type turns each lambda into a HandlerCall before it is streamed. Streaming the
    // lambda itself would not match the column's type.
    auto row = [](const char* name, const HandlerCall& call) { QTest::newRow(name) << call; };

    // Inside the lambda the named parameter is an lvalue although declared as &&, so it needs
    // std::move again to reach the handler as an rvalue. The same goes for the rows that follow.
    row("device field: get",
        [=](AgentConnection&& agent) { return ipcGetCF("note", json, std::move(agent)); });
    row("device field: options",
        [=](AgentConnection&& agent) { return ipcOptionsCF("note", json, std::move(agent)); });
    row("device field: info",
        [=](AgentConnection&& agent) { return ipcInfo(" note ", json, std::move(agent)); });
    row("device field: getall",
        [=](AgentConnection&& agent) { return ipcGetAll(json, QString(), std::move(agent)); });
    row("device field: templates",
        [=](AgentConnection&& agent) { return ipcTemplatesCF(json, QString(), std::move(agent)); });
    row("device field: documents", [=](AgentConnection&& agent) {
        return ipcDocumentsCF("rooms", json, QString(), std::move(agent));
    });
    row("device field: set",
        [=](AgentConnection&& agent) { return ipcSetCF("note", "new", json, std::move(agent)); });
    row("device field: clear",
        [=](AgentConnection&& agent) { return ipcClearCF("note", json, std::move(agent)); });

    row("document field: get by document id", [=](AgentConnection&& agent) {
        return ipcIGetByDocumentIdCF(" 31 ", " Wifi ", json, std::move(agent));
    });
    row("document field: whole document by id",
        [=](AgentConnection&& agent) { return ipcIGetAllByIdCF(" 31 ", json, std::move(agent)); });
    row("document field: whole document by name", [=](AgentConnection&& agent) {
        return ipcIGetAllByNameCF(" 12 ", " Office ", json, std::move(agent));
    });
    row("document field: get by document name", [=](AgentConnection&& agent) {
        return ipcIGetByDocumentNameCF("it-docs", "Office", "Wifi", json, std::move(agent));
    });
    row("document field: get by template name", [=](AgentConnection&& agent) {
        return ipcIGetByTemplateNameCF("12", "Wifi", json, std::move(agent));
    });
    row("document field: options by document name", [=](AgentConnection&& agent) {
        return ipcIOptionsByDocumentNameCF("it-docs", "Office", "Level", json, std::move(agent));
    });
    row("document field: options by template name", [=](AgentConnection&& agent) {
        return ipcIOptionsByTemplateNameCF("12", "Level", json, std::move(agent));
    });
    row("document field: set by document name", [=](AgentConnection&& agent) {
        return ipcISetByDocumentNameCF("it-docs", "Office", "Wifi", " new ", json,
                                       std::move(agent));
    });
    row("document field: set by template name", [=](AgentConnection&& agent) {
        return ipcISetByTemplateNameCF("12", "Wifi", "new", json, std::move(agent));
    });
    row("document field: clear by document name", [=](AgentConnection&& agent) {
        return ipcIClearByDocumentNameCF("it-docs", "Office", "Wifi", json, std::move(agent));
    });
    row("document field: clear by template name", [=](AgentConnection&& agent) {
        return ipcIClearByTemplateNameCF("12", "Wifi", json, std::move(agent));
    });

    row("tag: get", [=](AgentConnection&& agent) { return ipcTagGet(json, std::move(agent)); });
    row("tag: get all",
        [=](AgentConnection&& agent) { return ipcTagGetAll(json, std::move(agent)); });
    row("tag: set",
        [=](AgentConnection&& agent) { return ipcTagSet("finance", json, std::move(agent)); });
    row("tag: clear",
        [=](AgentConnection&& agent) { return ipcTagClear("finance", json, std::move(agent)); });

    row("user: set", [=](AgentConnection&& agent) {
        return ipcUserSet("john@example.com", json, std::move(agent));
    });

    row("unmanaged device: new", [=](AgentConnection&& agent) {
        return ipcUnmanagedDeviceNew(R"({"role":"Printer","name":"P1","relation":"Office"})", json,
                                     std::move(agent));
    });
    // The lone brace is not valid JSON, yet the row expects the same connection failure as the
    // well-formed one above: the handler must not answer with a complaint about its input instead.
    // The malformed "set" row checks the same.
    row("unmanaged device: new, malformed", [=](AgentConnection&& agent) {
        return ipcUnmanagedDeviceNew("{", json, std::move(agent));
    });
    row("unmanaged device: set", [=](AgentConnection&& agent) {
        return ipcUnmanagedDeviceSet(R"({"id":7})", json, std::move(agent));
    });
    row("unmanaged device: set, malformed", [=](AgentConnection&& agent) {
        return ipcUnmanagedDeviceSet("{", json, std::move(agent));
    });
    row("unmanaged device: get", [=](AgentConnection&& agent) {
        return ipcUnmanagedDeviceGet("Printer", "Office", "3", json, std::move(agent));
    });
}

// Every row expects the same outcome, so the table carries only the call. A new handler needs just
// one more row.
void TestInProcessNoAgent::handlers()
{
    QFETCH(HandlerCall, call);

    // Nothing listens on the agent's socket paths of its own.
    const FakeAgent nobodyListening;
    // The same two paths serve the handler and the comparison below, so both meet the same
    // condition. The agent object is never started; it only supplies the paths.
    const QStringList paths{nobodyListening.ownPath(0), nobodyListening.ownPath(1)};
    const CFResult result = call(AgentConnection(paths));
    QCOMPARE(result.code, 1);
    // The reason for the failure is worded by Qt and may differ between platforms, so it is not
    // written out here. A second socket fails in the same way and its error text is used. It tries
    // the last path, as the handler's message is expected to carry the error of that one.
    QLocalSocket socket;
    socket.connectToServer(paths.last());
    // Waits at most 100 ms. The result is not looked at, since the error string is all that is
    // wanted from this socket.
    socket.waitForConnected(100);
    // The comparison is exact: the fixed prefix, then the socket's error, with nothing between or
    // after them. A change to how the handlers word this failure shows up in every row at once.
    QCOMPARE(result.text, QString::fromUtf8(CliText::connectFailure) + socket.errorString());
}

// A core application is enough for local sockets, so the test runs without a display.
QTEST_GUILESS_MAIN(TestInProcessNoAgent)
#include "tst_inprocessnoagent.moc"
