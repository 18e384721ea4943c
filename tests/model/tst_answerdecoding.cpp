// Decoding an answer whose JSON is the decoder's own takes that JSON apart entry by
// entry; it must give exactly what decoding a shared one gives, and must leave a
// shared one as it was.

#include "cfoperation.h"
#include "modeltesthelpers.h"

#include <QJsonDocument>
#include <QtTest>

using namespace CFAdaptor;
using ModelTest::compact;
using ModelTest::object;

class TestAnswerDecoding : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs this slot with its namesake by the _data suffix: it fills the table once, then
    // ownJsonDecodesAlike() runs once for each row.
    void ownJsonDecodesAlike_data();
    void ownJsonDecodesAlike();
};

void TestAnswerDecoding::ownJsonDecodesAlike_data()
{
    QTest::addColumn<QJsonObject>("json");

    QTest::newRow("empty") << QJsonObject();
    // Mixes a nested value, a null one and a missing one, an array where valueId stands, and list
    // entries 5 and 'x' that are not objects at all.
    QTest::newRow("values kept as they came")
        << object("{'cmd':'get','fields':[{'attributeName':'a','attributeType':'TEXT',"
                  "'value':{'deep':[1,{'x':'y'}]},'valueId':[3],'attributeId':7},"
                  "{'attributeName':'b','value':'text'},{'attributeName':'c','value':null},"
                  "{'attributeName':'d'},5,'x']}");
    QTest::newRow("every list") << object(
        "{'cmd':'docs-getallbyname','res':0,'secureChainToken':'t','cmdParams':['p',1],"
        "'templates':[{'id':'1','name':'n'},{'id':2}],"
        "'instances':[{'id':'9','name':'doc','created':true,'template':{'id':'1'}}],"
        "'cdFields':[{'attribute':{'attributeName':'A','value':{'k':[1]}},"
        "'instance':{'id':'9'}}],"
        "'cfTags':[{'id':5,'name':'x','creatTime':12}],"
        "'cfUnmanagedDevices':[{'id':4,'name':'dev','customFieldValues':[{'attributeName':"
        "'f','value':['v']}]}]}");
    // Wrong shapes: an object and a string where lists belong, then a list holding null, an array
    // and an empty object.
    QTest::newRow("lists of other things")
        << object("{'cmd':'templates','templates':{'id':'1'},'fields':'x','cfTags':[null,[],{}]}");
    QTest::newRow("unknown command")
        << object("{'cmd':'nope','res':0,'templates':[{'id':'1','name':'n'}]}");
}

void TestAnswerDecoding::ownJsonDecodesAlike()
{
    QFETCH(QJsonObject, json);

    // These bytes serve twice: to show that the shared object was not altered, and as the source
    // of the second, unshared object.
    const QByteArray before = compact(json);
    CFOperation fromShared = CFOperation::fromJson(json);
    QCOMPARE(compact(json), before);

    // Parsed afresh and handed over: no other object shares any part of it.
    QJsonObject own = QJsonDocument::fromJson(before).object();
    CFOperation fromOwn = CFOperation::fromJson(std::move(own));
    // Drops whatever the moved-from object may still hold, so the comparisons below rest on
    // fromOwn alone.
    own = QJsonObject();

    QCOMPARE(compact(fromOwn.toJson(false)), compact(fromShared.toJson(false)));
    QCOMPARE(compact(fromOwn.toJson(true)), compact(fromShared.toJson(true)));
    QCOMPARE(fromOwn.toString(QString()), fromShared.toString(QString()));
    // The raw text of each field is compared on its own, in list order; a row without fields skips
    // the loop.
    for (int i = 0; i < fromOwn.fields.size(); ++i)
        QCOMPARE(fromOwn.fields.at(i).valueToRawString(),
                 fromShared.fields.at(i).valueToRawString());
}

QTEST_APPLESS_MAIN(TestAnswerDecoding)
#include "tst_answerdecoding.moc"
