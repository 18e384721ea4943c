#include "cfoperation.h"
#include "modeltesthelpers.h"

#include <QtTest>

#include <functional>

using namespace CFAdaptor;
using namespace ModelTest;

using Filler = std::function<void(CFOperation&)>;
// Lets a table row carry a function. The message is then built inside the test, after the
// environment is set, and not while the table is filled, when it would pick up whatever token is
// present.
Q_DECLARE_METATYPE(Filler)
Q_DECLARE_METATYPE(CFAdaptor::CFOperation::OperationType)

namespace {

// Must be the name the CFOperation constructor reads; tokenFromEnvironment fails if the two drift
// apart.
const char tokenVariable[] = "DRAVIK_SECURE_CHAIN_TOKEN";
// Replaces the error text of any message whose command is unknown. The expected JSON in
// writeRequest_data spells it out again, so both places change together.
const QString unknownCommand = QStringLiteral("Unable to fill operation type");

// Sets or removes the token variable for one test and puts it back afterwards.
class TokenEnvironment
{
public:
    // A null pointer removes the variable, while a pointer to an empty array sets it to empty. The
    // old state is captured in the initialiser list, before set() overwrites it.
    explicit TokenEnvironment(const QByteArray* value)
        : hadValue(qEnvironmentVariableIsSet(tokenVariable)), saved(qgetenv(tokenVariable))
    {
        set(value);
    }
    // Runs on every way out of the test, also when a failed QCOMPARE returns early, so one failure
    // does not disturb the tests after it.
    ~TokenEnvironment()
    {
        // The flag keeps a variable that was set but empty apart from one that was not set: the
        // first goes back as empty, the second is removed.
        if (hadValue)
            qputenv(tokenVariable, saved);
        else
            qunsetenv(tokenVariable);
    }
    // Static, so a test can change the variable again midway. Call it only while a
    // TokenEnvironment is alive; otherwise nothing puts the old value back.
    static void set(const QByteArray* value)
    {
        if (value)
            qputenv(tokenVariable, *value);
        else
            qunsetenv(tokenVariable);
    }

private:
    bool hadValue;
    QByteArray saved;
};

} // namespace

class TestCfOperation : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void tokenFromEnvironment_data();
    void tokenFromEnvironment();
    void commandWords_data();
    void commandWords();
    void unknownCommandWords_data();
    void unknownCommandWords();
    void valuesWithoutWord();
    void readHeader_data();
    void readHeader();
    void readCmdParams_data();
    void readCmdParams();
    void readLists_data();
    void readLists();
    void readListsKeepOrder();
    void writeRequest_data();
    void writeRequest();
    void writeAllLists_data();
    void writeAllLists();
    void moveAssignment();
    void movedAnswerWrittenBack_data();
    void movedAnswerWrittenBack();
};

// The token is left out here, since it depends on the environment. Note that res is 0 although the
// command is undefined: the failure appears only once toJson writes such a message.
void TestCfOperation::defaults()
{
    const CFOperation operation;
    QCOMPARE(operation.cmd, CFOperation::OperationTypeUndefined);
    QCOMPARE(operation.res, 0);
    QCOMPARE(operation.errorText, QString());
    QVERIFY(operation.fields.isEmpty());
    QVERIFY(operation.cmdParams.isEmpty());
    QVERIFY(operation.templates.isEmpty());
    QVERIFY(operation.instances.isEmpty());
    QVERIFY(operation.cdFields.isEmpty());
    QVERIFY(operation.cfTags.isEmpty());
    QVERIFY(operation.cfUnmanagedDevices.isEmpty());
}

void TestCfOperation::tokenFromEnvironment_data()
{
    QTest::addColumn<bool>("isSet");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("token");

    // An unset variable and an empty one both lead to an empty token, so a message cannot show
    // which it was.
    QTest::newRow("not set") << false << QByteArray() << "";
    QTest::newRow("empty") << true << QByteArray("") << "";
    QTest::newRow("plain") << true << QByteArray("s3cr3t-token") << "s3cr3t-token";
    // The tests run in a UTF-8 locale, so the local 8-bit encoding is UTF-8.
    QTest::newRow("local 8-bit") << true << QByteArray("t\xc3\xb6ken")
                                 << QString::fromUtf8("töken");
}

void TestCfOperation::tokenFromEnvironment()
{
    QFETCH(bool, isSet);
    QFETCH(QByteArray, value);
    QFETCH(QString, token);

    // Must come before the message is built, because the constructor is what reads the variable.
    // It also keeps the test independent of the environment it was started in.
    TokenEnvironment environment(isSet ? &value : nullptr);
    CFOperation request;
    request.cmd = CFOperation::OperationTypeTemplates;
    QCOMPARE(request.secureChainToken, token);
    QCOMPARE(request.toJson(false).value("secureChainToken"), QJsonValue(token));

    // Each construction reads the environment afresh.
    const QByteArray other("other");
    TokenEnvironment::set(&other);
    QCOMPARE(CFOperation().secureChainToken, QString("other"));
    // A message that already exists keeps its token; a change of the variable reaches only
    // messages built afterwards.
    QCOMPARE(request.secureChainToken, token);
}

void TestCfOperation::commandWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<CFOperation::OperationType>("type");
    QTest::addColumn<int>("number");

    using Op = CFOperation;
    // Pins word, enum name and number together, so renaming a word or renumbering the enum fails
    // here. A new operation needs a row of its own, as nothing loops over the enum.
    const struct
    {
        const char* word;
        Op::OperationType type;
        int number;
    } rows[] = {
        {"get", Op::OperationTypeGet, 100},
        {"getinternal", Op::OperationTypeGetInternal, 150},
        {"set", Op::OperationTypeSet, 200},
        {"clear", Op::OperationTypeClear, 250},
        {"options", Op::OperationTypeOptions, 300},
        {"getall", Op::OperationTypeGetAll, 400},
        {"info", Op::OperationTypeInfo, 450},
        {"templates", Op::OperationTypeTemplates, 500},
        {"instances", Op::OperationTypeInstances, 600},
        {"docs-getbyname", Op::OperationTypeDocsGetByName, 700},
        {"docs-getbyname-internal", Op::OperationTypeDocsGetByNameInternal, 750},
        {"docs-getbyid", Op::OperationTypeDocsGetById, 800},
        {"docs-getallbyid", Op::OperationTypeDocsGetAllById, 810},
        {"docs-getallbyname", Op::OperationTypeDocsGetAllByName, 820},
        {"docs-getbytemplatename", Op::OperationTypeDocsGetByTemplateName, 900},
        {"docs-getbytemplatename-internal", Op::OperationTypeDocsGetByTemplateNameInternal, 950},
        {"docs-setbyname", Op::OperationTypeDocsSetByName, 1000},
        {"docs-clearbyname", Op::OperationTypeDocsClearByName, 1050},
        {"docs-optionsbyname", Op::OperationTypeDocsOptionsByName, 1075},
        {"docs-setbytemplatename", Op::OperationTypeDocsSetByTemplateName, 1100},
        {"docs-clearbytemplatename", Op::OperationTypeDocsClearByTemplateName, 1150},
        {"docs-optionsbytemplatename", Op::OperationTypeDocsOptionsByTemplateName, 1175},
        {"tag-getlist-assigned", Op::OperationTypeTagGetListAssigned, 2000},
        {"tag-getlist-assigned-internal", Op::OperationTypeTagGetListAssignedInternal, 2025},
        {"tag-getlist-available", Op::OperationTypeTagGetListAvailable, 2050},
        {"tag-getlist-available-internal", Op::OperationTypeTagGetListAvailableInternal, 2075},
        {"tag-set", Op::OperationTypeTagSet, 2100},
        {"tag-clear", Op::OperationTypeTagClear, 2200},
        {"unmanaged-new", Op::OperationTypeUnmanagedNew, 3000},
        {"unmanaged-set", Op::OperationTypeUnmanagedSet, 3025},
        {"unmanaged-get", Op::OperationTypeUnmanagedGet, 3050},
        {"user-set", Op::OperationTypeUserSet, 3500},
    };
    for (const auto& row : rows)
        QTest::newRow(row.word) << QString(row.word) << row.type << row.number;
}

void TestCfOperation::commandWords()
{
    QFETCH(QString, word);
    QFETCH(CFOperation::OperationType, type);
    QFETCH(int, number);

    // The number is checked apart from the words, because both conversions would still agree with
    // each other after a renumbering.
    QCOMPARE(int(type), number);
    QCOMPARE(CFOperation::strToCmd(word), type);
    QCOMPARE(CFOperation::cmdToStr(type), word);

    // Through the wire both ways; a known word is a success without "res".
    QJsonObject answer;
    // Only the command is given, so the values checked below are the ones fromJson fills in for
    // missing keys.
    answer.insert("cmd", word);
    const CFOperation decoded = CFOperation::fromJson(answer);
    QCOMPARE(decoded.cmd, type);
    QCOMPARE(decoded.res, 0);
    QCOMPARE(decoded.errorText, QString());
    const QJsonObject written = decoded.toJson(false);
    QCOMPARE(written.value("cmd"), QJsonValue(word));
    // res is written even though the answer had none, while a success without error text leaves
    // the errorText key out.
    QCOMPARE(written.value("res"), QJsonValue(0));
    QVERIFY(!written.contains("errorText"));
}

void TestCfOperation::unknownCommandWords_data()
{
    QTest::addColumn<QJsonObject>("json");

    QTest::newRow("empty object") << QJsonObject();
    // Words must match exactly: neither case nor surrounding blanks are adjusted.
    QTest::newRow("upper case") << object("{'cmd':'GET','res':0}");
    QTest::newRow("mixed case") << object("{'cmd':'Get'}");
    QTest::newRow("leading blank") << object("{'cmd':' get'}");
    QTest::newRow("trailing blank") << object("{'cmd':'get '}");
    // This is the word cmdToStr gives for a value without one. Read back, it is treated like any
    // other unknown word, so such a message fails on arrival as well.
    QTest::newRow("undefined") << object("{'cmd':'undefined'}");
    QTest::newRow("empty word") << object("{'cmd':''}");
    QTest::newRow("number") << object("{'cmd':100}");
    // The res 7 and the text sent along are both replaced by 1 and the fixed text. The next row
    // shows the same for a reported success, so an unknown command cannot pass as one.
    QTest::newRow("agent's own failure discarded")
        << object("{'cmd':'nope','res':7,'errorText':'Agent says no'}");
    QTest::newRow("agent's success discarded") << object("{'cmd':null,'res':0}");
}

void TestCfOperation::unknownCommandWords()
{
    QFETCH(QJsonObject, json);

    // A recognisable token in the environment shows that decoding does not fall back on it: the
    // result must be empty.
    const QByteArray environmentToken("from-env");
    TokenEnvironment environment(&environmentToken);
    const CFOperation decoded = CFOperation::fromJson(json);
    QCOMPARE(decoded.cmd, CFOperation::OperationTypeUndefined);
    QCOMPARE(decoded.res, 1);
    QCOMPARE(decoded.errorText, unknownCommand);
    QCOMPARE(decoded.secureChainToken, QString());
    QVERIFY(decoded.cmdParams.isEmpty());
    QVERIFY(decoded.fields.isEmpty());
}

void TestCfOperation::valuesWithoutWord()
{
    // 99 and 3501 lie just outside the lowest and highest numbers of the command table, 100 and
    // 3500, and 123 falls in a gap. A lookup by range or nearest entry would give them a word.
    for (int value : {0, 123, -1, 99, 3501})
        QCOMPARE(CFOperation::cmdToStr(CFOperation::OperationType(value)), QString("undefined"));
    QCOMPARE(CFOperation::strToCmd("undefined"), CFOperation::OperationTypeUndefined);
    // A null string is accepted and counts as unknown.
    QCOMPARE(CFOperation::strToCmd(QString()), CFOperation::OperationTypeUndefined);
}

void TestCfOperation::readHeader_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<int>("res");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("token");

    // A known command without res counts as success, so an answer has to state its failure.
    QTest::newRow("success without res and errorText") << object("{'cmd':'get'}") << 0 << ""
                                                       << "";
    QTest::newRow("failure") << object("{'cmd':'get','res':1,'errorText':'Undefined field',"
                                       "'secureChainToken':'tok'}")
                             << 1 << "Undefined field"
                             << "tok";
    QTest::newRow("res 2") << object("{'cmd':'get','res':2}") << 2 << ""
                           << "";
    QTest::newRow("res -1") << object("{'cmd':'get','res':-1}") << -1 << ""
                            << "";
    // JSON does not separate integers from fractions, and QJsonValue holds numbers read from text
    // such as 1.0 as plain values, so this equals 1.
    QTest::newRow("res 1.0 is whole") << object("{'cmd':'get','res':1.0}") << 1 << ""
                                      << "";
    QTest::newRow("res largest") << object("{'cmd':'get','res':2147483647}") << 2147483647 << ""
                                 << "";
    // Written as a subtraction because 2147483648 does not fit in an int, and negating that
    // literal would give a wider type.
    QTest::newRow("res smallest") << object("{'cmd':'get','res':-2147483648}")
                                  << int(-2147483647 - 1) << ""
                                  << "";
    // A number outside the int range is neither clamped nor wrapped: 2147483648 gives 0, not
    // 2147483647 or a negative value.
    QTest::newRow("res one past largest") << object("{'cmd':'get','res':2147483648}") << 0 << ""
                                          << "";
    QTest::newRow("res one past smallest") << object("{'cmd':'get','res':-2147483649}") << 0 << ""
                                           << "";
    // Together with the three rows after it, this shows that any res that is not a whole number
    // reads as 0, which means success. The string '1' is not parsed and true does not count as 1.
    QTest::newRow("res string") << object("{'cmd':'get','res':'1'}") << 0 << ""
                                << "";
    QTest::newRow("res bool") << object("{'cmd':'get','res':true}") << 0 << ""
                              << "";
    QTest::newRow("res fraction") << object("{'cmd':'get','res':1.5}") << 0 << ""
                                  << "";
    QTest::newRow("res null") << object("{'cmd':'get','res':null}") << 0 << ""
                              << "";
    // A text of the wrong kind reads as empty, but the failure code next to it is kept, so res and
    // not the text decides whether an answer failed.
    QTest::newRow("errorText number") << object("{'cmd':'get','res':1,'errorText':5}") << 1 << ""
                                      << "";
    QTest::newRow("token number") << object("{'cmd':'get','secureChainToken':5}") << 0 << ""
                                  << "";
}

void TestCfOperation::readHeader()
{
    QFETCH(QJsonObject, json);
    QFETCH(int, res);
    QFETCH(QString, errorText);
    QFETCH(QString, token);

    // The answer's token replaces the environment's, even when it is missing.
    const QByteArray environmentToken("from-env");
    TokenEnvironment environment(&environmentToken);
    const CFOperation decoded = CFOperation::fromJson(json);
    // The command in these rows is known, so res and errorText come from the answer; an unknown
    // one would replace both.
    QCOMPARE(decoded.cmd, CFOperation::OperationTypeGet);
    QCOMPARE(decoded.res, res);
    QCOMPARE(decoded.errorText, errorText);
    QCOMPARE(decoded.secureChainToken, token);
}

void TestCfOperation::readCmdParams_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QStringList>("params");

    QTest::newRow("strings") << object("{'cmd':'get','cmdParams':['a','b']}")
                             << QStringList{"a", "b"};
    // Entries that are not strings become empty strings instead of being dropped, because
    // parameters are told apart by position: 'a' stays at 0 and the list keeps three entries.
    QTest::newRow("non-strings keep their place")
        << object("{'cmd':'get','cmdParams':['a',5,null]}") << QStringList{"a", "", ""};
    QTest::newRow("not an array") << object("{'cmd':'get','cmdParams':'a'}") << QStringList();
    QTest::newRow("missing") << object("{'cmd':'get'}") << QStringList();
    // An unknown command marks the message as failed but does not stop the reading of its
    // parameters.
    QTest::newRow("read when cmd is unknown")
        << object("{'cmd':'GET','cmdParams':['x']}") << QStringList{"x"};
}

void TestCfOperation::readCmdParams()
{
    QFETCH(QJsonObject, json);
    QFETCH(QStringList, params);
    QCOMPARE(CFOperation::fromJson(json).cmdParams, params);
}

void TestCfOperation::readLists_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QList<int>>("counts"); // fields, templates, instances, cdFields, tags, devices

    QTest::newRow("none") << object("{'cmd':'get'}") << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("one each")
        << object("{'cmd':'get','fields':[{}],'templates':[{}],'instances':[{}],'cdFields':[{}],"
                  "'cfTags':[{}],'cfUnmanagedDevices':[{}]}")
        << QList<int>{1, 1, 1, 1, 1, 1};
    // Each entry adds one element whatever its kind: 'templates':['x',3] gives two default
    // templates, and the nested [1] in cfTags counts as one tag.
    QTest::newRow("non-object entries still count")
        << object("{'cmd':'get','fields':[5],'templates':['x',3],'instances':[null],"
                  "'cdFields':[true],'cfTags':[[1],'t'],'cfUnmanagedDevices':[0]}")
        << QList<int>{1, 2, 1, 1, 2, 1};
    // A list key that holds anything but an array reads as an empty list; a single object is not
    // taken as a list of one.
    QTest::newRow("objects instead of arrays")
        << object("{'cmd':'get','fields':{},'templates':{'id':'1'},'instances':'x',"
                  "'cdFields':1,'cfTags':null,'cfUnmanagedDevices':{}}")
        << QList<int>{0, 0, 0, 0, 0, 0};
    // The lists are filled even without a command, so a failed message may still carry data.
    QTest::newRow("read when cmd is unknown")
        << object("{'res':0,'fields':[{}],'cfTags':[{},{}]}") << QList<int>{1, 0, 0, 0, 2, 0};
}

void TestCfOperation::readLists()
{
    QFETCH(QJsonObject, json);
    QFETCH(QList<int>, counts);

    const CFOperation decoded = CFOperation::fromJson(json);
    // Must follow the order named beside the counts column, since only positions link the two
    // lists.
    const QList<int> actual{decoded.fields.size(),    decoded.templates.size(),
                            decoded.instances.size(), decoded.cdFields.size(),
                            decoded.cfTags.size(),    decoded.cfUnmanagedDevices.size()};
    QCOMPARE(actual, counts);

    // An entry that is no object is read as the empty one.
    for (const CFAttribute& field : decoded.fields) {
        // Fits every row, because the entries in the table are either empty objects or no objects
        // at all, so no name or time can appear.
        QCOMPARE(field.attributeName, QString());
        QCOMPARE(field.updateTime, qint64(0));
    }
    for (const CDTemplate& cdTemplate : decoded.templates)
        QVERIFY(cdTemplate.id.isEmpty() && cdTemplate.name.isEmpty());
    for (const CFDeviceTag& tag : decoded.cfTags)
        QVERIFY(tag.id == 0 && tag.name.isEmpty());
}

// The entries are listed in descending order, 2 before 1 and 9 before 8, so any sorting by id or
// name would show up as a swap.
void TestCfOperation::readListsKeepOrder()
{
    const CFOperation decoded = CFOperation::fromJson(object(
        "{'cmd':'instances','templates':[{'id':'2','name':'b'},{'id':'1','name':'a'}],"
        "'instances':[{'id':'9','created':true},{'id':'8'}],"
        "'cdFields':[{'attribute':{'attributeName':'Z'}},{'attribute':{'attributeName':'A'}}],"
        "'cfTags':[{'id':5,'name':'x'},{'id':3,'name':'y'}],"
        "'fields':[{'attributeName':'Second'},{'attributeName':'First'}]}"));
    QCOMPARE(decoded.templates.size(), 2);
    QCOMPARE(decoded.templates.at(0).id, QString("2"));
    QCOMPARE(decoded.templates.at(1).name, QString("a"));
    QCOMPARE(decoded.instances.size(), 2);
    QCOMPARE(decoded.instances.at(0).id, QString("9"));
    QVERIFY(decoded.instances.at(0).created);
    // The second instance has no 'created' key and must read as not created.
    QVERIFY(!decoded.instances.at(1).created);
    QCOMPARE(decoded.cdFields.size(), 2);
    // Attribute names are turned to lower case when read, 'Z' to "z" and 'Second' to "second". Tag
    // names keep their case, as 'Prod' in twoStepWriteRequest shows.
    QCOMPARE(decoded.cdFields.at(0).attribute.attributeName, QString("z"));
    QCOMPARE(decoded.cdFields.at(1).attribute.attributeName, QString("a"));
    QCOMPARE(decoded.cfTags.size(), 2);
    QCOMPARE(decoded.cfTags.at(0).id, 5);
    QCOMPARE(decoded.cfTags.at(1).name, QString("y"));
    QCOMPARE(decoded.fields.size(), 2);
    QCOMPARE(decoded.fields.at(0).attributeName, QString("second"));
}

void TestCfOperation::writeRequest_data()
{
    QTest::addColumn<Filler>("fill");
    // Compared byte for byte. QJsonObject sorts its keys, so the expected text must list them
    // alphabetically, whatever order toJson inserts them in.
    QTest::addColumn<QByteArray>("expected");

    using Op = CFOperation;
    // The message holds res 0 and no error text, yet is written as a failure, because its command
    // was never set.
    QTest::newRow("default message")
        << Filler([](Op&) {})
        << QByteArray(
               R"({"cmd":"undefined","cmdParams":[],"errorText":"Unable to fill operation type",)"
               R"("res":1,"secureChainToken":""})");
    // Empty lists are left out of the JSON, but cmdParams is written even when it is empty.
    QTest::newRow("templates") << Filler([](Op& op) {
        op.cmd = Op::OperationTypeTemplates;
    }) << QByteArray(R"({"cmd":"templates","cmdParams":[],"res":0,"secureChainToken":""})");
    // Shows the full form of a field with little set: the missing ids and value are written as
    // null, unset strings as "". The keys stay in place instead of being dropped.
    QTest::newRow("get one field")
        << Filler([](Op& op) {
               op.cmd = Op::OperationTypeGet;
               op.secureChainToken = "tok";
               CFAttribute field;
               field.attributeName = "serial";
               field.updateTime = 1700000000;
               op.fields.append(field);
           })
        << QByteArray(R"({"cmd":"get","cmdParams":[],"fields":[{"advancedSettings":{},)"
                      R"("attributeId":null,"attributeName":"serial","attributeScope":"",)"
                      R"("attributeType":"","entityType":"","scriptPermission":"",)"
                      R"("updateTime":1700000000,"value":null,"valueId":null,"valueOptions":[]}],)"
                      R"("res":0,"secureChainToken":"tok"})");
    // The template name keeps its outer blanks: writing does not trim it.
    QTest::newRow("instances of a template")
        << Filler([](Op& op) {
               op.cmd = Op::OperationTypeInstances;
               CDTemplate cdTemplate;
               cdTemplate.name = " Rooms ";
               op.templates.append(cdTemplate);
           })
        << QByteArray(R"({"cmd":"instances","cmdParams":[],"res":0,"secureChainToken":"",)"
                      R"("templates":[{"id":"","name":" Rooms "}]})");
    // The times and the user id are filled in to prove that they do not reach the request; only id
    // and name are written.
    QTest::newRow("tag-set leaves agent data out")
        << Filler([](Op& op) {
               op.cmd = Op::OperationTypeTagSet;
               CFDeviceTag tag;
               tag.id = 17;
               tag.name = "Prod";
               tag.creatTime = 5;
               tag.updateTime = 6;
               tag.createdByUserId = 7;
               op.cfTags.append(tag);
           })
        << QByteArray(R"({"cfTags":[{"id":17,"name":"Prod"}],"cmd":"tag-set","cmdParams":[],)"
                      R"("res":0,"secureChainToken":""})");
    // With a known command, res and errorText go out exactly as held, also when they describe a
    // failure. The empty parameter is kept, so the list still has two entries.
    QTest::newRow("params, res and errorText as held")
        << Filler([](Op& op) {
               op.cmd = Op::OperationTypeUserSet;
               op.cmdParams = QStringList{"a@example.com", ""};
               op.res = 3;
               op.errorText = "kept";
           })
        << QByteArray(R"({"cmd":"user-set","cmdParams":["a@example.com",""],"errorText":"kept",)"
                      R"("res":3,"secureChainToken":""})");
    // The cast gives a number that no command has. Both res 0 and the text "mine" are replaced in
    // the output, while the parameters still go through.
    QTest::newRow("value without word overrides res and errorText")
        << Filler([](Op& op) {
               op.cmd = Op::OperationType(123);
               op.res = 0;
               op.errorText = "mine";
               op.cmdParams = QStringList{"p"};
           })
        << QByteArray(
               R"({"cmd":"undefined","cmdParams":["p"],"errorText":"Unable to fill operation type",)"
               R"("res":1,"secureChainToken":""})");
}

void TestCfOperation::writeRequest()
{
    QFETCH(Filler, fill);
    QFETCH(QByteArray, expected);

    // With the variable removed, rows that set no token expect "" on any machine. It has to happen
    // before the next line builds the message.
    TokenEnvironment environment(nullptr);
    CFOperation request;
    fill(request);
    // Copied before the write: for a command without a word, toJson puts other values into the
    // JSON, and these copies show whether the message was changed along the way.
    const CFOperation::OperationType cmd = request.cmd;
    const int res = request.res;
    const QString errorText = request.errorText;

    QCOMPARE(compact(request.toJson(false)), expected);
    // Writing changes only the JSON, never the message.
    QCOMPARE(request.cmd, cmd);
    QCOMPARE(request.res, res);
    QCOMPARE(request.errorText, errorText);
}

void TestCfOperation::writeAllLists_data()
{
    QTest::addColumn<bool>("displayForm");
    QTest::addColumn<QByteArray>("device");

    // Only the device elements have two forms.
    QTest::newRow("request form")
        << false
        << QByteArray(R"({"assetId":"","assetSerialNumber":"","assetStatus":"",)"
                      R"("assignToDeviceUser":true,"customFieldValues":[],"endOfLifeDate":"",)"
                      R"("expectedLifetime":"","id":5,"name":"printer","purchaseAmount":0,)"
                      R"("purchaseDate":"","relation":"","role":"","warrantyEndDate":"",)"
                      R"("warrantyStartDate":""})");
    QTest::newRow("display form")
        << true
        << QByteArray(R"({"assetId":"","assetSerialNumber":"","assetStatus":"",)"
                      R"("endOfLifeDate":"","expectedLifetime":"","id":5,"name":"printer",)"
                      R"("purchaseAmount":0,"purchaseDate":"","relation":"","role":"",)"
                      R"("warrantyEndDate":"","warrantyStartDate":""})");
}

void TestCfOperation::writeAllLists()
{
    QFETCH(bool, displayForm);
    QFETCH(QByteArray, device);

    CFOperation message;
    message.cmd = CFOperation::OperationTypeUnmanagedNew;
    message.secureChainToken = "tok";
    CFAttribute field;
    field.attributeName = "serial";
    field.updateTime = 1700000000;
    message.fields = {field, field};
    CDTemplate cdTemplate;
    cdTemplate.id = "3";
    message.templates = {cdTemplate};
    CDInstance instance;
    instance.id = "12";
    instance.created = true;
    message.instances = {instance};
    CDCFAttribute cdField;
    cdField.attribute.attributeName = "rack";
    cdField.attribute.updateTime = 1700000000;
    cdField.instance = instance;
    message.cdFields = {cdField};
    CFDeviceTag tag;
    tag.name = "prod";
    message.cfTags = {tag};
    CFUnmanagedDevice unmanaged;
    unmanaged.name = QString("printer");
    unmanaged.id = 5;
    unmanaged.assignToDeviceUser = true;
    message.cfUnmanagedDevices = {unmanaged};

    const QByteArray serial =
        R"({"advancedSettings":{},"attributeId":null,"attributeName":"serial",)"
        R"("attributeScope":"","attributeType":"","entityType":"","scriptPermission":"",)"
        R"("updateTime":1700000000,"value":null,"valueId":null,"valueOptions":[]})";
    const QByteArray document =
        R"({"created":true,"id":"12","name":"","template":{"id":"","name":""}})";
    const QByteArray expected =
        R"({"cdFields":[{"attribute":{"advancedSettings":{},"attributeId":null,)"
        R"("attributeName":"rack","attributeScope":"","attributeType":"","entityType":"",)"
        R"("scriptPermission":"","updateTime":1700000000,"value":null,"valueId":null,)"
        R"("valueOptions":[]},"instance":)" +
        document + R"(}],"cfTags":[{"id":0,"name":"prod"}],"cfUnmanagedDevices":[)" + device +
        R"(],"cmd":"unmanaged-new","cmdParams":[],"fields":[)" + serial + "," + serial +
        R"(],"instances":[)" + document +
        R"(],"res":0,"secureChainToken":"tok","templates":[{"id":"3","name":""}]})";
    QCOMPARE(compact(message.toJson(displayForm)), expected);
}

void TestCfOperation::moveAssignment()
{
    // Every member gets a value that differs from the one in target, so a member forgotten in the
    // assignment operator keeps its old or default value and fails a compare below.
    CFOperation source;
    source.cmd = CFOperation::OperationTypeDocsGetByNameInternal;
    source.res = 4;
    source.errorText = "text";
    source.secureChainToken = "answer-token";
    source.fields = {CFAttribute()};
    source.cmdParams = QStringList{"p1", "p2"};
    source.templates = {CDTemplate()};
    source.instances = {CDInstance(), CDInstance()};
    source.cdFields = {CDCFAttribute()};
    source.cfTags = {CFDeviceTag(), CFDeviceTag(), CFDeviceTag()};
    source.cfUnmanagedDevices = {CFUnmanagedDevice()};

    // Holds data of its own, to show that the assignment replaces old contents: the three tags
    // must take the place of the single one and not be added to it.
    CFOperation target;
    target.cmd = CFOperation::OperationTypeGet;
    target.res = 9;
    target.secureChainToken = "mine";
    target.cmdParams = QStringList{"old"};
    target.cfTags = {CFDeviceTag()};

    // source is not looked at again, since nothing is promised about a message after it has been
    // moved from.
    CFOperation& result = (target = std::move(source));
    QCOMPARE(&result, &target);
    QCOMPARE(target.cmd, CFOperation::OperationTypeDocsGetByNameInternal);
    QCOMPARE(target.res, 4);
    QCOMPARE(target.errorText, QString("text"));
    QCOMPARE(target.secureChainToken, QString("answer-token"));
    QCOMPARE(target.fields.size(), 1);
    QCOMPARE(target.cmdParams, QStringList({"p1", "p2"}));
    QCOMPARE(target.templates.size(), 1);
    QCOMPARE(target.instances.size(), 2);
    QCOMPARE(target.cdFields.size(), 1);
    QCOMPARE(target.cfTags.size(), 3);
    QCOMPARE(target.cfUnmanagedDevices.size(), 1);

    // Moving a message onto itself must leave it intact. An operator that cleared the source after
    // taking its members would empty the token and the tags here.
    CFOperation& self = target;
    target = std::move(self);
    QCOMPARE(target.secureChainToken, QString("answer-token"));
    QCOMPARE(target.cfTags.size(), 3);
}

void TestCfOperation::movedAnswerWrittenBack_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("answer without token")
        << object("{'cmd':'tag-getlist-available-internal','cmdParams':['p'],'res':0,"
                  "'cfTags':[{'id':17,'name':'Prod','creatTime':1},{'id':18,'name':'Test'}],"
                  "'templates':[{'id':'1','name':'t'}]}")
        << QByteArray(R"({"cfTags":[{"id":17,"name":"Prod"},{"id":18,"name":"Test"}],)"
                      R"("cmd":"tag-getlist-available-internal","cmdParams":["p"],"res":0,)"
                      R"("secureChainToken":"","templates":[{"id":"1","name":"t"}]})");
    QTest::newRow("token, res and errorText")
        << object("{'cmd':'docs-getbyname-internal','res':2,'errorText':'agent note',"
                  "'secureChainToken':'agent-token','cmdParams':['a',''],"
                  "'instances':[{'id':'31','name':'Main hall','created':true,"
                  "'template':{'id':'7'}}],"
                  "'cdFields':[{'attribute':{'attributeName':'Rack','value':'B2',"
                  "'updateTime':60,'attributeId':4},'instance':{'id':'31','created':true}}]}")
        << QByteArray(R"({"cdFields":[{"attribute":{"advancedSettings":{},"attributeId":4,)"
                      R"("attributeName":"rack","attributeScope":"","attributeType":"",)"
                      R"("entityType":"","scriptPermission":"","updateTime":60,"value":"B2",)"
                      R"("valueOptions":[]},"instance":{"created":true,"id":"31","name":"",)"
                      R"("template":{"id":"","name":""}}}],"cmd":"docs-getbyname-internal",)"
                      R"("cmdParams":["a",""],"errorText":"agent note","instances":[)"
                      R"({"created":true,"id":"31","name":"Main hall","template":{"id":"7",)"
                      R"("name":""}}],"res":2,"secureChainToken":"agent-token"})");
    QTest::newRow("fields and devices")
        << object("{'cmd':'unmanaged-get','secureChainToken':'t',"
                  "'fields':[{'attributeName':'Flag','attributeType':'checkbox','value':true,"
                  "'valueId':9}],'cfUnmanagedDevices':[{'id':4,'name':'dev'}]}")
        << QByteArray(R"({"cfUnmanagedDevices":[{"assetId":"","assetSerialNumber":"",)"
                      R"("assetStatus":"","customFieldValues":[],"endOfLifeDate":"",)"
                      R"("expectedLifetime":"","id":4,"name":"dev","purchaseAmount":0,)"
                      R"("purchaseDate":"","relation":"","role":"","warrantyEndDate":"",)"
                      R"("warrantyStartDate":""}],"cmd":"unmanaged-get","cmdParams":[],)"
                      R"("fields":[{"advancedSettings":{},"attributeName":"flag",)"
                      R"("attributeScope":"","attributeType":"CHECKBOX","entityType":"",)"
                      R"("scriptPermission":"","updateTime":0,"value":true,"valueId":9,)"
                      R"("valueOptions":[]}],"res":0,"secureChainToken":"t"})");
}

void TestCfOperation::movedAnswerWrittenBack()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QByteArray, expected);

    // A request that takes over a decoded answer writes what the answer brought,
    // its missing token included, and nothing of its own.
    const QByteArray environmentToken("from-env");
    TokenEnvironment environment(&environmentToken);
    CFOperation request;
    request.cmd = CFOperation::OperationTypeGet;
    request.res = 9;
    request.errorText = "mine";
    request.cmdParams = QStringList{"old"};
    request.fields = {CFAttribute()};
    request.templates = {CDTemplate()};
    request.instances = {CDInstance()};
    request.cdFields = {CDCFAttribute()};
    request.cfTags = {CFDeviceTag()};
    request.cfUnmanagedDevices = {CFUnmanagedDevice()};
    QCOMPARE(request.secureChainToken, QString("from-env"));

    request = CFOperation::fromJson(answer);
    QCOMPARE(compact(request.toJson(false)), expected);
}

// No application object is created, as these tests need no event loop. The .moc include must stay
// in this file, where the Q_OBJECT class is defined.
QTEST_APPLESS_MAIN(TestCfOperation)

#include "tst_cfoperation.moc"
