// Decoding an answer whose JSON is the decoder's own takes that JSON apart entry by
// entry; every value must still come out as it came, and decoding a shared one must
// leave that one as it was.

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
    void sharedAndOwnJson_data();
    void sharedAndOwnJson();
};

void TestAnswerDecoding::sharedAndOwnJson_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QByteArray>("written");

    // A field read from an object that has nothing but its name.
    const auto bareField = [](const char* name) {
        return R"({"advancedSettings":{},"attributeName":")" + QByteArray(name) +
               R"(","attributeScope":"","attributeType":"","entityType":"",)"
               R"("scriptPermission":"","updateTime":0,"valueOptions":[]})";
    };

    QTest::newRow("empty") << QJsonObject()
                           << QByteArray(R"({"cmd":"undefined","cmdParams":[],)"
                                         R"("errorText":"Unable to fill operation type",)"
                                         R"("res":1,"secureChainToken":""})");
    QTest::newRow("values kept as they came")
        << object("{'cmd':'get','fields':[{'attributeName':'a','attributeType':'TEXT',"
                  "'value':{'deep':[1,{'x':'y'}]},'valueId':[3],'attributeId':7},"
                  "{'attributeName':'b','value':'text'},{'attributeName':'c','value':null},"
                  "{'attributeName':'d'},5,'x']}")
        << R"({"cmd":"get","cmdParams":[],"fields":[{"advancedSettings":{},"attributeId":7,)"
           R"("attributeName":"a","attributeScope":"","attributeType":"TEXT",)"
           R"("entityType":"","scriptPermission":"","updateTime":0,)"
           R"("value":{"deep":[1,{"x":"y"}]},"valueId":[3],"valueOptions":[]},)"
           R"({"advancedSettings":{},"attributeName":"b","attributeScope":"",)"
           R"("attributeType":"","entityType":"","scriptPermission":"","updateTime":0,)"
           R"("value":"text","valueOptions":[]},)"
           R"({"advancedSettings":{},"attributeName":"c","attributeScope":"",)"
           R"("attributeType":"","entityType":"","scriptPermission":"","updateTime":0,)"
           R"("value":null,"valueOptions":[]},)" +
               bareField("d") + "," + bareField("") + "," + bareField("") +
               R"(],"res":0,"secureChainToken":""})";
    QTest::newRow("every list")
        << object("{'cmd':'docs-getallbyname','res':0,'secureChainToken':'t','cmdParams':['p',1],"
                  "'templates':[{'id':'1','name':'n'},{'id':2}],"
                  "'instances':[{'id':'9','name':'doc','created':true,'template':{'id':'1'}}],"
                  "'cdFields':[{'attribute':{'attributeName':'A','value':{'k':[1]}},"
                  "'instance':{'id':'9'}}],"
                  "'cfTags':[{'id':5,'name':'x','creatTime':12}],"
                  "'cfUnmanagedDevices':[{'id':4,'name':'dev','customFieldValues':["
                  "{'attributeName':'f','value':['v']}]}]}")
        << QByteArray(
               R"({"cdFields":[{"attribute":{"advancedSettings":{},"attributeName":"a",)"
               R"("attributeScope":"","attributeType":"","entityType":"","scriptPermission":"",)"
               R"("updateTime":0,"value":{"k":[1]},"valueOptions":[]},)"
               R"("instance":{"created":false,"id":"9","name":"","template":{"id":"","name":""}}}],)"
               R"("cfTags":[{"id":5,"name":"x"}],)"
               R"("cfUnmanagedDevices":[{"assetId":"","assetSerialNumber":"","assetStatus":"",)"
               R"("customFieldValues":[{"advancedSettings":{},"attributeName":"f",)"
               R"("attributeScope":"","attributeType":"","entityType":"","scriptPermission":"",)"
               R"("updateTime":0,"value":["v"],"valueOptions":[]}],"endOfLifeDate":"",)"
               R"("expectedLifetime":"","id":4,"name":"dev","purchaseAmount":0,)"
               R"("purchaseDate":"","relation":"","role":"","warrantyEndDate":"",)"
               R"("warrantyStartDate":""}],"cmd":"docs-getallbyname","cmdParams":["p",""],)"
               R"("instances":[{"created":true,"id":"9","name":"doc","template":{"id":"1",)"
               R"("name":""}}],"res":0,"secureChainToken":"t",)"
               R"("templates":[{"id":"1","name":"n"},{"id":"","name":""}]})");
    QTest::newRow("lists of other things")
        << object("{'cmd':'templates','templates':{'id':'1'},'fields':'x','cfTags':[null,[],{}]}")
        << QByteArray(R"({"cfTags":[{"id":0,"name":""},{"id":0,"name":""},{"id":0,"name":""}],)"
                      R"("cmd":"templates","cmdParams":[],"res":0,"secureChainToken":""})");
    QTest::newRow("unknown command")
        << object("{'cmd':'nope','res':0,'templates':[{'id':'1','name':'n'}]}")
        << QByteArray(R"({"cmd":"undefined","cmdParams":[],)"
                      R"("errorText":"Unable to fill operation type","res":1,)"
                      R"("secureChainToken":"","templates":[{"id":"1","name":"n"}]})");
}

void TestAnswerDecoding::sharedAndOwnJson()
{
    QFETCH(QJsonObject, json);
    QFETCH(QByteArray, written);

    const QByteArray before = compact(json);
    const CFOperation fromShared = CFOperation::fromJson(json);
    QCOMPARE(compact(json), before);
    QCOMPARE(compact(fromShared.toJson(false)), written);

    // Parsed afresh and handed over: no other object shares any part of it.
    QJsonObject own = QJsonDocument::fromJson(before).object();
    const CFOperation fromOwn = CFOperation::fromJson(std::move(own));
    own = QJsonObject();
    QCOMPARE(compact(fromOwn.toJson(false)), written);
}

QTEST_APPLESS_MAIN(TestAnswerDecoding)
#include "tst_answerdecoding.moc"
