#include "cdrecords.h"
#include "modeltesthelpers.h"

#include <QList>
#include <QtTest>

using namespace CFAdaptor;
using namespace ModelTest;

// Lets a CFDeviceTag travel inside a QVariant, which the "wanted" column of tagIndexOf_data and
// its QFETCH depend on. The macro has to stay outside any namespace and ahead of that first use.
Q_DECLARE_METATYPE(CFAdaptor::CFDeviceTag)

namespace {

// Sets only the two fields that tag comparison looks at. Times and user ids keep their defaults,
// so a test that needs them has to set them afterwards, as tagEquality does.
CFDeviceTag tag(int id, const QString& name)
{
    CFDeviceTag result;
    result.id = id;
    result.name = name;
    return result;
}

// Records every message and hands it on, so QTest::ignoreMessage still works
// and a warning nobody expected still shows.
struct MessageRecorder
{
    // Only one recorder may be alive at a time. A second would save record itself as the previous
    // handler, and the first message would then call itself without end.
    MessageRecorder() { previous = qInstallMessageHandler(&MessageRecorder::record); }
    // Restoring in the destructor also covers a failed QCOMPARE, which returns from the test
    // function early.
    ~MessageRecorder() { qInstallMessageHandler(previous); }

    // Static because Qt takes a plain function pointer as a message handler, and for the same
    // reason the saved handler and the list are static too.
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // Debug, info and critical messages all become "other". They are still recorded, so a
        // stray one makes the list comparison in shortForm fail.
        const QString level = type == QtWarningMsg ? "warning" : "other";
        // An uncategorised qWarning("x") is stored as "warning default: x", because Qt names its
        // standard category "default". shortForm builds its expected entry in exactly this form.
        messages.append(level + ' ' + QString::fromLatin1(context.category) + ": " + text);
        previous(type, context, text);
    }

    static QtMessageHandler previous;
    static QStringList messages;
};

QtMessageHandler MessageRecorder::previous = nullptr;
QStringList MessageRecorder::messages;

} // namespace

// QtTest finds the tests through the private slots and pairs each one with its _data slot by name,
// so both have to be renamed together. Slots without such a partner run once.
class TestCdRecords : public QObject
{
    Q_OBJECT

private slots:
    void readTemplate_data();
    void readTemplate();
    void readInstance_data();
    void readInstance();
    void readDocumentationField();
    void writeRecords_data();
    void writeRecords();
    void writeDocumentationField();
    void readTag_data();
    void readTag();
    void writeTagLeavesAgentData();
    void tagEquality_data();
    void tagEquality();
    void tagIndexOf_data();
    void tagIndexOf();
    void shortForm_data();
    void shortForm();
};

// Covers reading a template when a key is absent or holds the wrong JSON type. Both cases give an
// empty string and leave the other field untouched.
void TestCdRecords::readTemplate_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");

    QTest::newRow("both") << object("{'id':'3','name':'Rooms'}") << "3"
                          << "Rooms";
    // The number 7 is not turned into the text "7": ids of templates and instances are strings in
    // JSON, and other types count as absent.
    QTest::newRow("numeric id is not text") << object("{'id':7,'name':'A'}") << ""
                                            << "A";
    QTest::newRow("numeric name") << object("{'id':'3','name':4}") << "3"
                                  << "";
    QTest::newRow("empty object") << QJsonObject() << ""
                                  << "";
}

void TestCdRecords::readTemplate()
{
    QFETCH(QJsonObject, json);
    QFETCH(QString, id);
    QFETCH(QString, name);
    const CDTemplate cdTemplate = templateFromJson(json);
    QCOMPARE(cdTemplate.id, id);
    QCOMPARE(cdTemplate.name, name);
}

// The flag and the nested template are read independently, so each row can damage one part and
// show that the rest survives.
void TestCdRecords::readInstance_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("templateId");
    QTest::addColumn<QString>("templateName");

    QTest::newRow("full") << object("{'id':'12','name':'Server room','created':true,"
                                    "'template':{'id':'3','name':'Rooms'}}")
                          << "12"
                          << "Server room" << true << "3"
                          << "Rooms";
    QTest::newRow("no template") << object("{'id':'12','name':'n','created':false}") << "12"
                                 << "n" << false << ""
                                 << "";
    // A string where an object belongs acts like a missing template: both template fields come out
    // empty, and the outer id "12" is still read.
    QTest::newRow("template not an object") << object("{'id':'12','template':'Rooms'}") << "12"
                                            << "" << false << ""
                                            << "";
    // Only a real JSON boolean sets the flag. Neither the number 1 here nor the string 'true' in
    // the next row is converted.
    QTest::newRow("created as number 1") << object("{'created':1}") << ""
                                         << "" << false << ""
                                         << "";
    QTest::newRow("created as string true") << object("{'created':'true'}") << ""
                                            << "" << false << ""
                                            << "";
    // The flag belongs to the instance alone. One found inside the template is ignored, while the
    // template's id "3" is still picked up.
    QTest::newRow("created only on the template")
        << object("{'template':{'id':'3','created':true}}") << ""
        << "" << false << "3"
        << "";
    // Ids 12 and 3 are dropped for being numbers, yet created and the template name beside them
    // are read. One bad field does not reject the record.
    QTest::newRow("numeric ids are not text")
        << object("{'id':12,'template':{'id':3,'name':'Rooms'},'created':true}") << ""
        << "" << true << ""
        << "Rooms";
}

void TestCdRecords::readInstance()
{
    QFETCH(QJsonObject, json);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(bool, created);
    QFETCH(QString, templateId);
    QFETCH(QString, templateName);

    const CDInstance instance = CDInstance::fromJson(json);
    QCOMPARE(instance.id, id);
    QCOMPARE(instance.name, name);
    QCOMPARE(instance.created, created);
    QCOMPARE(instance.parentTemplate.id, templateId);
    QCOMPARE(instance.parentTemplate.name, templateName);
}

void TestCdRecords::readDocumentationField()
{
    // Without "attribute" the record is what the field reader makes of an
    // empty object, not a freshly constructed one (which has the clock's time).
    const CDCFAttribute onlyInstance =
        cdFieldFromJson(object("{'instance':{'id':'5','created':true}}"));
    // A missing "value" leaves rawValue undefined rather than null, and a missing time gives 0.
    // tst_cfattribute.cpp shows that the writer treats undefined and null differently.
    QCOMPARE(onlyInstance.attribute.attributeName, QString());
    QCOMPARE(onlyInstance.attribute.updateTime, qint64(0));
    QVERIFY(onlyInstance.attribute.rawValue.isUndefined());
    QCOMPARE(onlyInstance.instance.id, QString("5"));
    QVERIFY(onlyInstance.instance.created);
    QCOMPARE(onlyInstance.instance.name, QString());
    QCOMPARE(onlyInstance.instance.parentTemplate.id, QString());
    QCOMPARE(onlyInstance.instance.parentTemplate.name, QString());

    const CDCFAttribute full = cdFieldFromJson(
        object("{'attribute':{'attributeName':'Rack','value':'B2','updateTime':60},"
               "'instance':{'id':'5','name':'Server room','template':{'id':'3'}}}"));
    // 'Rack' comes back as "rack", because the field reader lower-cases attribute names. The
    // instance name further down keeps its capitals.
    QCOMPARE(full.attribute.attributeName, QString("rack"));
    QCOMPARE(full.attribute.rawValue, QJsonValue("B2"));
    QCOMPARE(full.attribute.updateTime, qint64(60));
    QCOMPARE(full.instance.name, QString("Server room"));
    QCOMPARE(full.instance.parentTemplate.id, QString("3"));
    QVERIFY(!full.instance.created);

    // An array and a string stand where objects belong. Each is read as if it were an empty
    // object, so the result matches that of missing keys.
    const CDCFAttribute mistyped = cdFieldFromJson(object("{'attribute':[1],'instance':'x'}"));
    QCOMPARE(mistyped.attribute.updateTime, qint64(0));
    QCOMPARE(mistyped.instance.id, QString());
}

// Rows hold JSON that has already been built, so one test body can serve instances, templates and
// tags. QJsonObject keeps its keys sorted, which is why "created" precedes "id" whatever order the
// writer inserts them in.
void TestCdRecords::writeRecords_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QByteArray>("expected");

    // An untouched instance still writes all its keys, with false and empty strings, and a nested
    // template object rather than null.
    CDInstance empty;
    QTest::newRow("empty document")
        << instanceToJson(empty)
        << QByteArray(R"({"created":false,"id":"","name":"","template":{"id":"","name":""}})");

    CDInstance room;
    room.id = "12";
    room.name = "Server room";
    room.created = true;
    room.parentTemplate.id = "3";
    room.parentTemplate.name = "Rooms";
    QTest::newRow("created document")
        << instanceToJson(room)
        << QByteArray(
               R"({"created":true,"id":"12","name":"Server room","template":{"id":"3","name":"Rooms"}})");

    QTest::newRow("template") << templateToJson(room.parentTemplate)
                              << QByteArray(R"({"id":"3","name":"Rooms"})");
    QTest::newRow("empty template")
        << templateToJson(CDTemplate()) << QByteArray(R"({"id":"","name":""})");
    // A tag's id is a JSON number, so its empty form is 0, where an instance or a template writes
    // an empty string.
    QTest::newRow("empty tag") << tagToJson(CFDeviceTag()) << QByteArray(R"({"id":0,"name":""})");
}

// Comparing text catches an extra or missing key and a changed type, such as "id":"0" in place of
// "id":0.
void TestCdRecords::writeRecords()
{
    QFETCH(QJsonObject, json);
    QFETCH(QByteArray, expected);
    QCOMPARE(compact(json), expected);
}

void TestCdRecords::writeDocumentationField()
{
    CDCFAttribute cdField;
    cdField.attribute.attributeName = "rack";
    cdField.attribute.updateTime = 1700000000;
    cdField.instance.name = "Server room";
    cdField.instance.parentTemplate.id = "3";

    QCOMPARE(compact(cdFieldToJson(cdField)),
             QByteArray(R"({"attribute":{"advancedSettings":{},"attributeId":null,)"
                        R"("attributeName":"rack","attributeScope":"","attributeType":"",)"
                        R"("entityType":"","scriptPermission":"","updateTime":1700000000,)"
                        R"("value":null,"valueId":null,"valueOptions":[]},"instance":)"
                        R"({"created":false,"id":"","name":"Server room",)"
                        R"("template":{"id":"3","name":""}}})"));
}

// Ids and times follow different number rules. Ids must be whole and fit in an int, or they become
// 0, whereas times are rounded to the nearest whole number and held in 64 bits.
void TestCdRecords::readTag_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    // Values streamed into this column need the qint64(...) wrapper. A plain 0 is an int, and
    // QtTest stops on a value whose type differs from its column's.
    QTest::addColumn<qint64>("creatTime");
    QTest::addColumn<qint64>("updateTime");
    QTest::addColumn<int>("createdBy");
    QTest::addColumn<int>("updatedBy");

    QTest::newRow("full") << object("{'id':17,'name':'Prod','creatTime':86400,'updateTime':"
                                    "1700000000000,'createdByUserId':4,'updatedByUserId':5}")
                          << 17 << "Prod" << qint64(86400) << qint64(1700000000000) << 4 << 5;
    QTest::newRow("fraction id") << object("{'id':5.5}") << 0 << "" << qint64(0) << qint64(0) << 0
                                 << 0;
    QTest::newRow("string id") << object("{'id':'5'}") << 0 << "" << qint64(0) << qint64(0) << 0
                               << 0;
    // 2147483648 is 2^31, one more than an int can hold. It gives 0 and does not wrap to a
    // negative id; the next row shows that 2147483647 is still accepted.
    QTest::newRow("id beyond 32 bits")
        << object("{'id':2147483648}") << 0 << "" << qint64(0) << qint64(0) << 0 << 0;
    QTest::newRow("largest id") << object("{'id':2147483647}") << 2147483647 << "" << qint64(0)
                                << qint64(0) << 0 << 0;
    // The JSON key is "creatTime", without the second e. Correcting the spelling in the reader
    // would lose the value.
    QTest::newRow("spelled createTime is not read")
        << object("{'createTime':86400}") << 0 << "" << qint64(0) << qint64(0) << 0 << 0;
    // 12.6 becomes 13 and 12.4 becomes 12, so times are rounded and not cut off. A fraction in an
    // id, like 5.5 above, gives 0 instead.
    QTest::newRow("fraction times round") << object("{'creatTime':12.6,'updateTime':12.4}") << 0
                                          << "" << qint64(13) << qint64(12) << 0 << 0;
    QTest::newRow("string times") << object("{'creatTime':'123','updateTime':true}") << 0 << ""
                                  << qint64(0) << qint64(0) << 0 << 0;
    // 1e20 lies beyond the 64-bit limit of about 9.2e18. Both signs give 0, not the nearest limit.
    QTest::newRow("times beyond 64 bits") << object("{'creatTime':1e20,'updateTime':-1e20}") << 0
                                          << "" << qint64(0) << qint64(0) << 0 << 0;
    QTest::newRow("negative time")
        << object("{'creatTime':-5}") << 0 << "" << qint64(-5) << qint64(0) << 0 << 0;
    QTest::newRow("numeric name and fraction user ids")
        << object("{'name':3,'createdByUserId':1.5,'updatedByUserId':'2'}") << 0 << "" << qint64(0)
        << qint64(0) << 0 << 0;
}

void TestCdRecords::readTag()
{
    QFETCH(QJsonObject, json);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(qint64, creatTime);
    QFETCH(qint64, updateTime);
    QFETCH(int, createdBy);
    QFETCH(int, updatedBy);

    const CFDeviceTag tag = tagFromJson(json);
    QCOMPARE(tag.id, id);
    QCOMPARE(tag.name, name);
    QCOMPARE(tag.creatTime, creatTime);
    QCOMPARE(tag.updateTime, updateTime);
    QCOMPARE(tag.createdByUserId, createdBy);
    QCOMPARE(tag.updatedByUserId, updatedBy);
}

// Reading takes in six fields but writing gives back two: times and user ids stay out of what is
// sent, even when they are known.
void TestCdRecords::writeTagLeavesAgentData()
{
    const CFDeviceTag read = tagFromJson(
        object("{'id':17,'name':'Prod','creatTime':86400,'updateTime':90000,'createdByUserId':4,"
               "'updatedByUserId':5}"));
    QCOMPARE(compact(tagToJson(read)), QByteArray(R"({"id":17,"name":"Prod"})"));
}

// Two tags are equal when they share a non-zero id or a non-empty name, ignoring case. This is no
// ordinary equality: an empty tag does not equal itself, and (17,"a") equals (17,"b"), which
// equals (18,"b"), yet (17,"a") differs from (18,"b"). Containers or algorithms that need a
// transitive relation cannot rely on it.
void TestCdRecords::tagEquality_data()
{
    QTest::addColumn<int>("idA");
    QTest::addColumn<QString>("nameA");
    QTest::addColumn<int>("idB");
    QTest::addColumn<QString>("nameB");
    QTest::addColumn<bool>("equal");

    QTest::newRow("name ignoring case, one id missing") << 0 << "Prod" << 17 << "PROD" << true;
    QTest::newRow("same id, different names") << 17 << "a" << 17 << "b" << true;
    QTest::newRow("different ids, same name") << 17 << "prod" << 18 << "Prod" << true;
    QTest::newRow("different ids, no names") << 17 << "" << 18 << "" << false;
    QTest::newRow("different ids, different names") << 17 << "a" << 18 << "b" << false;
    // Id 0 and an empty name mean "not known", so two such tags have nothing in common to match
    // on.
    QTest::newRow("nothing to compare") << 0 << "" << 0 << "" << false;
    QTest::newRow("one name empty") << 0 << "prod" << 0 << "" << false;
    QTest::newRow("names are not trimmed") << 0 << "Prod " << 0 << "prod" << false;
    // Ü and ï need Unicode case folding, which an ASCII-only comparison would miss. fromUtf8
    // decodes the literals explicitly.
    QTest::newRow("non-ASCII case")
        << 0 << QString::fromUtf8("Ünïcode") << 0 << QString::fromUtf8("üNÏCODE") << true;
}

void TestCdRecords::tagEquality()
{
    QFETCH(int, idA);
    QFETCH(QString, nameA);
    QFETCH(int, idB);
    QFETCH(QString, nameB);
    QFETCH(bool, equal);

    CFDeviceTag a = tag(idA, nameA);
    CFDeviceTag b = tag(idB, nameB);
    // Times and user ids never take part.
    a.creatTime = 1;
    b.updatedByUserId = 2;
    QCOMPARE(a == b, equal);
    // The operands are swapped to show that the result does not depend on which side lacks an id
    // or a name.
    QCOMPARE(b == a, equal);
}

// Searches go through QList::indexOf, which uses the tag's own ==. A negative start counts from
// the end and is raised to 0 if still negative: with three tags, -1 starts at index 2, and -10
// gives -7, hence 0.
void TestCdRecords::tagIndexOf_data()
{
    QTest::addColumn<CFDeviceTag>("wanted");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("index");

    QTest::newRow("first of two matching names") << tag(0, "PROD") << 0 << 0;
    QTest::newRow("start -1 looks at the last only") << tag(0, "prod") << -1 << 2;
    // "test" sits at index 1, before the start at index 2, and the search does not wrap round.
    QTest::newRow("start -1 misses earlier tags") << tag(0, "test") << -1 << -1;
    QTest::newRow("start far below raised to 0") << tag(0, "prod") << -10 << 0;
    QTest::newRow("start past the end") << tag(0, "prod") << 3 << -1;
    QTest::newRow("by id") << tag(9, "") << 0 << 1;
    QTest::newRow("unknown name") << tag(0, "stage") << 0 << -1;
    QTest::newRow("empty tag finds nothing") << CFDeviceTag() << 0 << -1;
}

void TestCdRecords::tagIndexOf()
{
    QFETCH(CFDeviceTag, wanted);
    QFETCH(int, from);
    QFETCH(int, index);

    // Indexes in the table refer to this order. "prod" and "Prod" match each other by name despite
    // ids 0 and 4, which is how a different start can give index 0 or 2.
    const QList<CFDeviceTag> listed = {tag(0, "prod"), tag(9, "test"), tag(4, "Prod")};
    QCOMPARE(listed.indexOf(wanted, from), index);
}

void TestCdRecords::shortForm_data()
{
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("documentId");
    QTest::addColumn<QString>("templateId");
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<QString>("warning");

    // The field's own short form, then what addresses the document.
    QTest::newRow("instantiated document")
        << true << "12"
        << "3"
        << object("{'attributeId':44,'documentId':12,'entityType':'','templateId':3,"
                  "'value':'B2','valueId':null}")
        << "";
    QTest::newRow("instantiated, id not a number")
        << true << "x"
        << "3"
        << object("{'attributeId':44,'documentId':0,'entityType':'','templateId':3,"
                  "'value':'B2','valueId':null}")
        << "";
    QTest::newRow("instantiated, no ids")
        << true << ""
        << ""
        << object("{'attributeId':44,'documentId':0,'entityType':'','templateId':0,"
                  "'value':'B2','valueId':null}")
        << "";
    QTest::newRow("new document of a template")
        << false << ""
        << "3"
        << object("{'attributeId':44,'documentName':'Server room','entityType':'',"
                  "'templateId':3,'value':'B2','valueId':null}")
        << "";
    QTest::newRow("no ids at all")
        << false << ""
        << "" << object("{'attributeId':44,'entityType':'','value':'B2','valueId':null}")
        << "CDCFAttribute: Unable to retrieve correct template/document ID";
    QTest::newRow("id of a document not instantiated")
        << false << "12"
        << "3" << object("{'attributeId':44,'entityType':'','value':'B2','valueId':null}")
        << "CDCFAttribute: detected not null docId for not instantiated doc";
    QTest::newRow("id of a document not instantiated, no template")
        << false << "12"
        << "" << object("{'attributeId':44,'entityType':'','value':'B2','valueId':null}")
        << "CDCFAttribute: detected not null docId for not instantiated doc";
}

void TestCdRecords::shortForm()
{
    QFETCH(bool, created);
    QFETCH(QString, documentId);
    QFETCH(QString, templateId);
    QFETCH(QJsonObject, expected);
    QFETCH(QString, warning);

    CDCFAttribute cdField;
    cdField.attribute.attributeName = "rack";
    cdField.attribute.rawValue = "B2";
    cdField.attribute.attributeId = 44;
    cdField.instance.created = created;
    cdField.instance.id = documentId;
    cdField.instance.name = "Server room";
    cdField.instance.parentTemplate.id = templateId;

    MessageRecorder recorder;
    MessageRecorder::messages.clear();
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    const QJsonObject json = cdField.toJsonShortFormat();

    QCOMPARE(json, expected);
    const QStringList messages =
        warning.isEmpty() ? QStringList() : QStringList{"warning default: " + warning};
    QCOMPARE(MessageRecorder::messages, messages);
}

// Runs the tests without an application object, so code that needs an event loop cannot be tested
// here. The .moc include below is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_APPLESS_MAIN(TestCdRecords)

#include "tst_cdrecords.moc"
