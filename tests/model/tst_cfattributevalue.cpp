#include "cfattribute.h"
#include "modeltesthelpers.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using CFAdaptor::CFAttribute;
using ModelTest::typeWord;

// The test tables store the enum through Qt's meta-type system, so it is declared here, at global
// scope and ahead of the first addColumn or QFETCH that uses it.
Q_DECLARE_METATYPE(CFAttribute::Type)

namespace {

// Every known type, for checks that must hold across all of them.
QList<CFAttribute::Type> knownTypes()
{
    QList<CFAttribute::Type> types;
    // Relies on the enum running without gaps from TypeCheckbox up to TypeUnknown, which serves as
    // the end mark. A type added after TypeUnknown would be skipped by the tests that loop over
    // this list.
    for (int t = CFAttribute::TypeCheckbox; t < CFAttribute::TypeUnknown; ++t)
        types.append(static_cast<CFAttribute::Type>(t));
    return types;
}

// Types whose undefined value reads as the word "undefined". Plain TypeMultiSelect and
// TypeDropdown are not among them: their value is a string of uids, so they count as text below.
const QList<CFAttribute::Type> selectionTypes = {CFAttribute::TypeNodeMultiSelect,
                                                 CFAttribute::TypeClientMultiSelect,
                                                 CFAttribute::TypeClientLocationMultiSelect,
                                                 CFAttribute::TypeClientDocumentMultiSelect,
                                                 CFAttribute::TypeNodeDropdown,
                                                 CFAttribute::TypeClientDropdown,
                                                 CFAttribute::TypeClientLocationDropdown,
                                                 CFAttribute::TypeClientDocumentDropdown};

// Types whose undefined value has no text. undefinedValueText_data checks its leftover types
// against this list, so a new text type must be entered here too.
const QList<CFAttribute::Type> textTypes = {
    CFAttribute::TypeText,          CFAttribute::TypeTextEncrypted, CFAttribute::TypeEmail,
    CFAttribute::TypeUrl,           CFAttribute::TypeIpAddress,     CFAttribute::TypePhone,
    CFAttribute::TypeTextMultiline, CFAttribute::TypeMultiSelect,   CFAttribute::TypeDropdown,
    CFAttribute::TypeIdentifier};

// Wraps the text in brackets, so that a bare value such as 5 or "a" becomes the array document [5]
// or ["a"], and returns its first element. The size check also stops empty text, which gives no
// element, and "1,2", which gives two. A bad table entry ends the whole run through qFatal, since
// QVERIFY cannot return from a function with a result.
QJsonValue parseValue(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson("[" + text.toUtf8() + "]");
    if (!document.isArray() || document.array().size() != 1)
        qFatal("bad test JSON: %s", qPrintable(text));
    return document.array().at(0);
}

// The word is stored unchecked, which lets tests pass words that belong to no type, such as
// "SIGNATURE" or "Text".
CFAttribute fieldOf(const char* word, const QJsonValue& value)
{
    CFAttribute attribute;
    attribute.attributeType = QString::fromLatin1(word);
    attribute.rawValue = value;
    return attribute;
}

// Held as qint64, so products such as 25 * hourMs are computed in 64 bits and match
// QString::number without a cast.
const qint64 hourMs = 3600 * 1000;

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data: such a slot fills the
// table for the slot of the same name, which then runs once per row. Both names must be changed
// together, or QFETCH finds no data.
class TestCFAttributeValue : public QObject
{
    Q_OBJECT

private slots:
    void textByType_data();
    void textByType();
    void nullHasNoTextForAnyType();
    void unknownTypeHasNoText();
    void undefinedValueText_data();
    void undefinedValueText();
    void rawText_data();
    void rawText();
    void rawTextOfFieldReadWithoutValue();
    void typedValue_data();
    void typedValue();
    void typedDatesAreUtc_data();
    void typedDatesAreUtc();
    void typedValueOfNullOrUnknown();
};

void TestCFAttributeValue::textByType_data()
{
    QTest::addColumn<CFAttribute::Type>("type");
    // This column holds JSON source, not the value itself: true is a JSON bool, while "\"true\""
    // is a JSON string.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // Nothing is coerced for a checkbox: only the JSON bool true gives "1", while the string
    // "true" and the number 1 both give "0".
    QTest::newRow("checkbox true") << CFAttribute::TypeCheckbox << "true"
                                   << "1";
    QTest::newRow("checkbox false") << CFAttribute::TypeCheckbox << "false"
                                    << "0";
    QTest::newRow("checkbox string") << CFAttribute::TypeCheckbox << "\"true\""
                                     << "0";
    QTest::newRow("checkbox number") << CFAttribute::TypeCheckbox << "1"
                                     << "0";

    // 12345678901 does not fit in 32 bits, so its row fails if the value is narrowed to int or
    // printed with an exponent. A numeric string is not parsed and counts as 0.
    QTest::newRow("numeric") << CFAttribute::TypeNumeric << "42"
                             << "42";
    QTest::newRow("numeric rounded") << CFAttribute::TypeNumeric << "2.4"
                                     << "2";
    QTest::newRow("numeric negative") << CFAttribute::TypeNumeric << "-17"
                                      << "-17";
    QTest::newRow("numeric no exponent") << CFAttribute::TypeNumeric << "12345678901"
                                         << "12345678901";
    QTest::newRow("numeric string") << CFAttribute::TypeNumeric << "\"42\""
                                    << "0";

    // The text has at most six decimals, rounded, without trailing zeros in the fraction:
    // 3.1415926 gives 3.141593 and 0.0000004 gives 0. Zeros before the point must survive, so 100
    // may not shrink to 1.
    QTest::newRow("decimal half") << CFAttribute::TypeDecimal << "12.5"
                                  << "12.5";
    QTest::newRow("decimal whole keeps zeros") << CFAttribute::TypeDecimal << "100"
                                               << "100";
    QTest::newRow("decimal zero") << CFAttribute::TypeDecimal << "0"
                                  << "0";
    QTest::newRow("decimal negative") << CFAttribute::TypeDecimal << "-0.25"
                                      << "-0.25";
    QTest::newRow("decimal six places") << CFAttribute::TypeDecimal << "3.1415926"
                                        << "3.141593";
    QTest::newRow("decimal below six places") << CFAttribute::TypeDecimal << "0.0000004"
                                              << "0";
    QTest::newRow("decimal inner zeros") << CFAttribute::TypeDecimal << "10.05"
                                         << "10.05";
    QTest::newRow("decimal string") << CFAttribute::TypeDecimal << "\"1.5\""
                                    << "0";

    // Strings pass through unchanged; a list of uids stays one string with its comma and blank.
    QTest::newRow("text") << CFAttribute::TypeText << "\"a b\""
                          << "a b";
    QTest::newRow("dropdown uid") << CFAttribute::TypeDropdown << "\"u1\""
                                  << "u1";
    QTest::newRow("multi-select uids") << CFAttribute::TypeMultiSelect << "\"u1, u2\""
                                       << "u1, u2";

    // A selection accepts a string, an object or an array. The last two become compact JSON with
    // sorted keys, because QJsonObject orders them, so "id" comes before "name" whatever the input
    // order. Other kinds give the literal word "undefined".
    QTest::newRow("node selection string") << CFAttribute::TypeNodeMultiSelect << "\"a, b\""
                                           << "a, b";
    QTest::newRow("client selection object")
        << CFAttribute::TypeClientDropdown << R"({"name": "Acme", "id": 4})"
        << R"({"id":4,"name":"Acme"})";
    QTest::newRow("document selection array")
        << CFAttribute::TypeClientDocumentMultiSelect << R"([{"id": 1}, {"id": 2}])"
        << R"([{"id":1},{"id":2}])";
    QTest::newRow("location selection number") << CFAttribute::TypeClientLocationDropdown << "5"
                                               << "undefined";
    QTest::newRow("node selection bool") << CFAttribute::TypeNodeDropdown << "true"
                                         << "undefined";

    // Milliseconds become whole seconds by cutting toward zero: 1999 gives 1, and -1500 gives -1
    // where rounding down would give -2.
    QTest::newRow("date one day") << CFAttribute::TypeDate << "86400000"
                                  << "86400";
    QTest::newRow("date truncated") << CFAttribute::TypeDate << "1999"
                                    << "1";
    QTest::newRow("date-time toward zero") << CFAttribute::TypeDateTime << "-1500"
                                           << "-1";
    QTest::newRow("date-time recent") << CFAttribute::TypeDateTime << "1700000000123"
                                      << "1700000000";
    QTest::newRow("date string") << CFAttribute::TypeDate << "\"86400000\""
                                 << "0";

    // A time is the count of seconds since midnight, so 3723 is 01:02:03. Whole days drop out: 25
    // hours leave 3600. Negative values wrap into the day before: one second before midnight is
    // 86400 - 1 = 86399.
    QTest::newRow("time h m s") << CFAttribute::TypeTime << QString::number(3723 * 1000) << "3723";
    QTest::newRow("time whole day") << CFAttribute::TypeTime << "86400000"
                                    << "0";
    QTest::newRow("time past a day")
        << CFAttribute::TypeTime << QString::number(25 * hourMs) << "3600";
    QTest::newRow("time negative") << CFAttribute::TypeTime << "-1000"
                                   << "86399";
    QTest::newRow("time with ms") << CFAttribute::TypeTime << "1999"
                                  << "1";

    // Objects and arrays are both kept for an attachment; anything else falls back to an empty
    // array.
    QTest::newRow("attachment object")
        << CFAttribute::TypeAttachment << R"({"name": "a.pdf", "size": 3})"
        << R"({"name":"a.pdf","size":3})";
    QTest::newRow("attachment array") << CFAttribute::TypeAttachment << R"([{"name": "a"}])"
                                      << R"([{"name":"a"}])";
    QTest::newRow("attachment string") << CFAttribute::TypeAttachment << "\"a.pdf\""
                                       << "[]";

    // Unlike an attachment, this type keeps only an object. An array is replaced by "{}" just as a
    // string is.
    QTest::newRow("wysiwyg object")
        << CFAttribute::TypeWysiwyg << R"({"text": "hi", "html": "<b>hi</b>"})"
        << R"({"html":"<b>hi</b>","text":"hi"})";
    QTest::newRow("wysiwyg string") << CFAttribute::TypeWysiwyg << "\"hi\""
                                    << "{}";
    QTest::newRow("wysiwyg array") << CFAttribute::TypeWysiwyg << "[1]"
                                   << "{}";
    QTest::newRow("wysiwyg non-ascii") << CFAttribute::TypeWysiwyg << R"({"text": "Grüße €"})"
                                       << QString::fromUtf8(R"({"text":"Grüße €"})");
}

void TestCFAttributeValue::textByType()
{
    QFETCH(CFAttribute::Type, type);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    const QJsonValue json = parseValue(value);
    // If this compare fails, the conversion itself is wrong; if only the one below fails, the
    // fault lies in the step from type word to enum.
    QCOMPARE(CFAttribute::convertJsonValueToString(json, type), expected);

    // The member form reads the type from the field's type word.
    QCOMPARE(fieldOf(typeWord(type), json).valueToString(), expected);
}

// JSON null gives a null string even for types that turn other unusable values into "0" or "{}".
// The check is isNull, so an empty but non-null string would fail as well.
void TestCFAttributeValue::nullHasNoTextForAnyType()
{
    for (CFAttribute::Type type : knownTypes()) {
        const QString text =
            CFAttribute::convertJsonValueToString(QJsonValue(QJsonValue::Null), type);
        // The loop has no row names, so the message carries the enum number to show which type
        // failed.
        QVERIFY2(text.isNull(), qPrintable(QString::number(type)));
    }
}

void TestCFAttributeValue::unknownTypeHasNoText()
{
    // Covers each kind of JSON value except null, which has its own test, so that no value slips
    // through as text when the type is unknown.
    for (const QJsonValue& value :
         {QJsonValue(true), QJsonValue(5), QJsonValue("text"), QJsonValue(QJsonObject()),
          QJsonValue(QJsonArray()), QJsonValue(QJsonValue::Undefined)}) {
        QVERIFY(CFAttribute::convertJsonValueToString(value, CFAttribute::TypeUnknown).isNull());
        QVERIFY(fieldOf("SIGNATURE", value).valueToString().isNull());
        QVERIFY(fieldOf("", value).valueToString().isNull());
    }
}

void TestCFAttributeValue::undefinedValueText_data()
{
    QTest::addColumn<CFAttribute::Type>("type");
    QTest::addColumn<QString>("expected");

    for (CFAttribute::Type type : knownTypes()) {
        // Starts as a null string and stays so for the text types, whose result must be null and
        // not merely empty.
        QString expected;
        // These types read an undefined value as zero or false instead of reporting that it is
        // missing.
        if (type == CFAttribute::TypeCheckbox || type == CFAttribute::TypeNumeric ||
            type == CFAttribute::TypeDecimal || type == CFAttribute::TypeDate ||
            type == CFAttribute::TypeDateTime || type == CFAttribute::TypeTime)
            expected = "0";
        else if (selectionTypes.contains(type))
            expected = "undefined";
        else if (type == CFAttribute::TypeAttachment)
            expected = "[]";
        else if (type == CFAttribute::TypeWysiwyg)
            expected = "{}";
        else
            QVERIFY(textTypes.contains(type));
        // Reached only when the type matched a branch. A type with no expectation fails the
        // QVERIFY above, so a new enum entry cannot pass unnoticed.
        QTest::addRow("type %d", int(type)) << type << expected;
    }
}

void TestCFAttributeValue::undefinedValueText()
{
    QFETCH(CFAttribute::Type, type);
    QFETCH(QString, expected);

    const QString text =
        CFAttribute::convertJsonValueToString(QJsonValue(QJsonValue::Undefined), type);
    QCOMPARE(text, expected);
    // QString treats a null and an empty string as equal, so the compare above cannot tell them
    // apart; this one does.
    QCOMPARE(text.isNull(), expected.isNull());
}

void TestCFAttributeValue::rawText_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");

    // The long form cuts toward zero, 2.75 to 2 and -2.75 to -2, unlike the rounding used for
    // NUMERIC values.
    QTest::newRow("whole number") << QJsonValue(5) << "as double: 5 / as long: 5";
    QTest::newRow("fraction") << QJsonValue(2.75) << "as double: 2.75 / as long: 2";
    QTest::newRow("negative fraction") << QJsonValue(-2.75) << "as double: -2.75 / as long: -2";
    // The double form keeps six significant digits, so 1234567 loses its last digit there; the
    // long form still shows it in full.
    QTest::newRow("six significant digits")
        << QJsonValue(1234567) << "as double: 1.23457e+06 / as long: 1234567";
    // 1e19 lies above the 64-bit maximum of about 9.22e18, so the long form stops at the limit.
    // Casting such a double directly would be undefined behaviour in C++.
    QTest::newRow("beyond 64 bits saturates")
        << QJsonValue(1e19) << "as double: 1e+19 / as long: 9223372036854775807";
    QTest::newRow("below 64 bits saturates")
        << QJsonValue(-1e19) << "as double: -1e+19 / as long: -9223372036854775808";
    QTest::newRow("true") << QJsonValue(true) << "1";
    QTest::newRow("false") << QJsonValue(false) << "0";
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "QJsonValue::Null";
    QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << "QJsonValue::Undefined";
    QTest::newRow("string") << QJsonValue("7") << "7";
    // Text from the value must not be taken as a placeholder, as would happen if a later
    // QString::arg call ran over it. The object row below checks the same inside JSON.
    QTest::newRow("string with placeholder") << QJsonValue("%1 %2") << "%1 %2";
    QTest::newRow("empty object") << QJsonValue(QJsonObject()) << "QJsonValue::Object: {}";
    QTest::newRow("object") << QJsonValue(QJsonObject({{"b", 1}, {"a", "%1"}}))
                            << R"(QJsonValue::Object: {"a":"%1","b":1})";
    QTest::newRow("array") << QJsonValue(QJsonArray({1, "x"})) << R"(QJsonValue::Array: [1,"x"])";
}

void TestCFAttributeValue::rawText()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);

    // The raw text ignores the type.
    for (const char* word : {"NUMERIC", "TEXT", "NOT_A_TYPE"})
        QCOMPARE(fieldOf(word, value).valueToRawString(), expected);
}

// A field read from JSON without a value stays undefined and does not turn into null, so the raw
// text can tell the two apart.
void TestCFAttributeValue::rawTextOfFieldReadWithoutValue()
{
    QJsonObject json;
    json.insert("attributeType", "TEXT");
    QCOMPARE(CFAttribute::fromJson(json).valueToRawString(), QString("QJsonValue::Undefined"));
}

void TestCFAttributeValue::typedValue_data()
{
    QTest::addColumn<QString>("typeWord");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("checkbox") << "CHECKBOX" << QJsonValue(true) << QVariant(true);
    QTest::newRow("checkbox string") << "CHECKBOX" << QJsonValue("true") << QVariant(false);
    // 2.6 tells rounding from cutting, which would give 2. The expected number is spelled as
    // qlonglong because the test compares the variant's type too.
    QTest::newRow("numeric rounded") << "NUMERIC" << QJsonValue(2.6) << QVariant(qlonglong(3));
    QTest::newRow("numeric string") << "NUMERIC" << QJsonValue("4") << QVariant(qlonglong(0));
    QTest::newRow("decimal") << "DECIMAL" << QJsonValue(2.5) << QVariant(2.5);
    QTest::newRow("text") << "EMAIL" << QJsonValue("a@b.c") << QVariant(QString("a@b.c"));
    QTest::newRow("text not a string") << "TEXT" << QJsonValue(5) << QVariant(QString());
    // A selection comes back as a string of compact JSON, not as a QJsonObject, so its typed value
    // matches its display text.
    QTest::newRow("selection object") << "NODE_DROPDOWN" << QJsonValue(QJsonObject({{"id", 1}}))
                                      << QVariant(QString(R"({"id":1})"));
    QTest::newRow("selection number")
        << "CLIENT_MULTI_SELECT" << QJsonValue(1) << QVariant(QString("undefined"));
    // The variant holds a QJsonObject or a QJsonArray depending on the input, so callers must look
    // at its type before reading it.
    QTest::newRow("attachment object")
        << "ATTACHMENT" << QJsonValue(QJsonObject({{"a", 1}})) << QVariant(QJsonObject({{"a", 1}}));
    QTest::newRow("attachment array")
        << "ATTACHMENT" << QJsonValue(QJsonArray({1})) << QVariant(QJsonArray({1}));
    // The typed fallback is an empty array, although the display text for the same input is "{}".
    QTest::newRow("wysiwyg string") << "WYSIWYG" << QJsonValue("x") << QVariant(QJsonArray());
    QTest::newRow("wysiwyg undefined")
        << "WYSIWYG" << QJsonValue(QJsonValue::Undefined) << QVariant(QJsonArray());
    QTest::newRow("checkbox undefined")
        << "CHECKBOX" << QJsonValue(QJsonValue::Undefined) << QVariant(false);
}

void TestCFAttributeValue::typedValue()
{
    QFETCH(QString, typeWord);
    QFETCH(QJsonValue, value);
    QFETCH(QVariant, expected);

    // The local typeWord hides the helper function of that name. The temporary byte array lives to
    // the end of the statement, long enough for fieldOf to copy the word.
    const QVariant typed = fieldOf(typeWord.toLatin1().constData(), value).value();
    // Types are compared first because QVariant can treat numbers of different types as equal,
    // such as int 3 and qlonglong 3.
    QCOMPARE(typed.userType(), expected.userType());
    QCOMPARE(typed, expected);
}

void TestCFAttributeValue::typedDatesAreUtc_data()
{
    QTest::addColumn<QString>("typeWord");
    QTest::addColumn<qint64>("ms");
    // Written without the final "Z", since the test uses it twice: whole for the date-time and cut
    // down for the time of day.
    QTest::addColumn<QString>("isoUtc");

    QTest::newRow("date epoch") << "DATE" << qint64(0) << "1970-01-01T00:00:00.000";
    QTest::newRow("date-time late evening")
        << "DATE_TIME" << qint64(1700000000123) << "2023-11-14T22:13:20.123";
    // 1.5 seconds before the epoch is 23:59:58.500 on the previous day; the milliseconds survive
    // here, unlike in the display text.
    QTest::newRow("date-time before epoch")
        << "DATE_TIME" << qint64(-1500) << "1969-12-31T23:59:58.500";
}

void TestCFAttributeValue::typedDatesAreUtc()
{
    QFETCH(QString, typeWord);
    QFETCH(qint64, ms);
    QFETCH(QString, isoUtc);

    const QVariant typed = fieldOf(typeWord.toLatin1().constData(), QJsonValue(double(ms))).value();
    QCOMPARE(typed.userType(), int(QMetaType::QDateTime));
    const QDateTime moment = typed.toDateTime();
    QCOMPARE(moment.toMSecsSinceEpoch(), ms);
    // The trailing "Z" shows the moment is held in UTC, not in the local zone.
    QCOMPARE(moment.toString(Qt::ISODateWithMs), isoUtc + "Z");

    // A time field holding the same instant gives its UTC time of day.
    const QVariant time = fieldOf("TIME", QJsonValue(double(ms))).value();
    QCOMPARE(time.userType(), int(QMetaType::QTime));
    QCOMPARE(time.toTime().toString(Qt::ISODateWithMs), isoUtc.mid(11));
}

// Both cases give a null variant of type int. Its toInt() would return 0, so callers must test
// isNull() to tell it from a real zero.
void TestCFAttributeValue::typedValueOfNullOrUnknown()
{
    const QVariant nullValue = fieldOf("TEXT", QJsonValue(QJsonValue::Null)).value();
    QVERIFY(nullValue.isNull());
    QCOMPARE(nullValue.userType(), int(QMetaType::Int));

    // "Text" differs from the known word "TEXT" only in case, which is enough to make the type
    // unknown.
    const QVariant unknown = fieldOf("Text", QJsonValue("x")).value();
    QVERIFY(unknown.isNull());
    QCOMPARE(unknown.userType(), int(QMetaType::Int));
}

// Runs the tests without an application object. The .moc include that follows is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestCFAttributeValue)
#include "tst_cfattributevalue.moc"
