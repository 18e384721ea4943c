// The unmanaged-device commands from the command line. "unmanaged-new" and
// "unmanaged-set" connect first, refuse a record that fails a check needing no agent
// before they send anything, check every custom field with the agent on the same
// connection, and write; "unmanaged-set" looks the stored device up by id first and
// merges the input into it. "unmanaged-get" sends its filters and prints the devices
// as indented JSON.
#include "agentfixture.h"

#include <QtTest>

using namespace AgentTest;

namespace {

// These constants hold the whole expected standard error of a refusal, so each ends with the
// tool's line break. The years are inclusive: 1975-01-01 and 2075-12-31 pass in newDevice_data,
// while the days just outside them are refused in refusedInput_data.
const QByteArray dateMessage =
    "Date must be in the format \"YYYY-MM-DD\" and between the years 1975 and 2075\n";
// The texts are listed in lower case, but the check ignores case: newDevice_data sends "3 YEARS"
// and it passes. Blanks are not ignored, so "5 years " with its trailing blank gets this message.
const QByteArray lifetimeMessage = "Expected Lifetime must be one of the following: \"1 year\", "
                                   "\"2 years\", \"3 years\", \"4 years\", \"5 years\"\n";
// As with the lifetime, capitals don't matter ("In Use" and "retired" pass) while a hyphen or a
// leading blank does.
const QByteArray statusMessage =
    "Asset Status must be one of the following: \"Procurement\", \"Provisioning\", "
    "\"Inventory\", \"In use\", \"Maintenance\", \"Retired\", \"Archived\"\n";
// The field is named in lower case although the rows write "Rack", because a definition's name is
// lower-cased on reading. The bounds are those of a signed 32-bit integer.
const QByteArray notAnInteger = "Wrong value format for field 'rack': Value should be Integer "
                                "between -2147483648 and 2147483647\n";

// What a new device must have.
const QJsonObject mandatory{{"role", "Printer"}, {"name", "P1"}, {"relation", "Office"}};

// A device as the agent keeps it.
const QJsonObject stored{{"id", 7},
                         {"role", "Printer"},
                         {"relation", "Office"},
                         {"name", "P1"},
                         {"assetId", "A-1"},
                         {"assetStatus", "In use"},
                         {"assetSerialNumber", "S-1"},
                         {"expectedLifetime", "3 years"},
                         {"warrantyStartDate", "2020-01-01"},
                         {"warrantyEndDate", "2023-01-01"},
                         {"purchaseDate", "2019-12-01"},
                         {"endOfLifeDate", "2025-01-01"},
                         {"purchaseAmount", 250},
                         {"assignToDeviceUser", true}};

// Arguments are QString while compact() yields UTF-8 bytes, so the decoding must be named; names
// with characters beyond ASCII depend on it.
QString jsonText(const QJsonObject& json)
{
    return QString::fromUtf8(compact(json));
}

// Returns a plain list, so that a row can append further arguments to it.
QStringList newArgs(const QJsonObject& device)
{
    return {"unmanaged-new", jsonText(device)};
}

QStringList setArgs(const QJsonObject& device)
{
    return {"unmanaged-set", jsonText(device)};
}

// The object is taken by value on purpose: removing the key changes the copy, and shared constants
// such as `stored` and `mandatory` stay whole for the rows after. An absent key leaves the copy
// equal to its source.
QJsonObject without(QJsonObject json, const QString& key)
{
    json.remove(key);
    return json;
}

// A request without the list reads as an empty array, not as an error, so a caller that needs a
// device has to compare the size itself.
QJsonArray devicesOf(const QByteArray& request)
{
    return objectOf(request).value("cfUnmanagedDevices").toArray();
}

// The one device of a request.
QJsonObject deviceOf(const QByteArray& request)
{
    // Further devices would go unnoticed here, and an empty list would give an empty object. That
    // is why newDevice() and merge() check that the size is 1 before they compare the content.
    return devicesOf(request).first().toObject();
}

// A device in the form the tool sends: every common key with its empty value, the
// given members over them.
QJsonObject requestForm(const QJsonObject& members)
{
    // The numbers are empty as 0 and the custom fields as an empty array. "assignToDeviceUser" is
    // left out deliberately: the tool sends that key when the flag is true and omits it otherwise,
    // so a row expecting it must name it in `members`.
    const QJsonObject empty{{"id", 0},
                            {"role", ""},
                            {"relation", ""},
                            {"name", ""},
                            {"assetId", ""},
                            {"assetStatus", ""},
                            {"assetSerialNumber", ""},
                            {"expectedLifetime", ""},
                            {"warrantyStartDate", ""},
                            {"warrantyEndDate", ""},
                            {"purchaseDate", ""},
                            {"endOfLifeDate", ""},
                            {"purchaseAmount", 0},
                            {"customFieldValues", QJsonArray()}};
    // The given members win over the empty ones: {"name": "P2"} yields the full key set with "P2"
    // as the name and "id" still 0.
    return fieldWith(empty, members);
}

// The exact request of one device that is only a filter or a lookup key.
QByteArray keyRequest(const QByteArray& cmd, const QByteArray& role, const QByteArray& relation,
                      const QByteArray& id)
{
    // Spelled out as bytes instead of being built from a QJsonObject, so it pins the order of the
    // keys and the form of the numbers too. `id` goes in unquoted, as a number such as 7 or -5.
    // The texts are inserted without escaping, so role and relation must not contain quotes or
    // backslashes.
    return "{\"cfUnmanagedDevices\":[{\"assetId\":\"\",\"assetSerialNumber\":\"\","
           "\"assetStatus\":\"\",\"customFieldValues\":[],\"endOfLifeDate\":\"\","
           "\"expectedLifetime\":\"\",\"id\":" +
           id + ",\"name\":\"\",\"purchaseAmount\":0,\"purchaseDate\":\"\",\"relation\":\"" +
           relation + "\",\"role\":\"" + role +
           "\",\"warrantyEndDate\":\"\",\"warrantyStartDate\":\"\"}],\"cmd\":\"" + cmd +
           "\",\"cmdParams\":[],\"res\":0," + tokenJson() + "}";
}

// Keeps the JSON type visible in a text comparison: the number 5 gives 5, the text gives "5" with
// its quotes, and null gives null. A missing value gives nothing at all.
QString valueText(const QJsonValue& value)
{
    return QString::fromUtf8(compact(value));
}

// "name=value" per field record, in order, the value as JSON.
QStringList namedValues(const QJsonArray& fields)
{
    // A record whose value is null becomes "note=null" and one that has no value key becomes
    // "note=", so the two cases stay apart in the expected lists.
    QStringList pairs;
    for (const QJsonValue& field : fields) {
        const QJsonObject record = field.toObject();
        pairs.append(record.value("attributeName").toString() + '=' +
                     valueText(record.value("value")));
    }
    return pairs;
}

// The field lookups of a run in order, each as "command name=value".
QStringList fieldLookups(const QList<QByteArray>& requests)
{
    // This gathers the field definition lookups ("getinternal") and the compute lookups ("get")
    // alike, since both carry a top-level "fields" list.
    QStringList lookups;
    for (const QByteArray& request : requests) {
        const QJsonObject json = objectOf(request);
        // Device requests are passed over: their custom fields sit inside the device under
        // "customFieldValues", so the write and the device lookup have no "fields" of their own.
        if (json.contains("fields"))
            lookups.append(commandOf(json) + ' ' +
                           namedValues(json.value("fields").toArray()).join(", "));
    }
    return lookups;
}

// True for an empty list as well, which lets VERIFY_DEVICE_RUN serve the refused runs that send
// nothing.
bool allCarryToken(const QList<QByteArray>& requests)
{
    for (const QByteArray& request : requests) {
        // A request without the token reads as an empty text here and therefore fails the
        // comparison like a wrong token does.
        if (objectOf(request).value("secureChainToken").toString().toUtf8() != canary)
            return false;
    }
    return true;
}

} // namespace

// The run ended, and whatever reached the agent did so on one connection with the
// environment's token.
#define VERIFY_DEVICE_RUN(result)                                                                  \
    do {                                                                                           \
        VERIFY_AGENT_RUN(result);                                                                  \
        QCOMPARE((result).connections, QStringList{FakeAgent::firstPath});                         \
        QVERIFY(allCarryToken((result).requests));                                                 \
    } while (false)

// Qt Test calls initTestCase() first and pairs each slot with the "_data" slot of the same name,
// running it once per row. A run is scripted with the agent's answers in the order the tool will
// ask for them, then checked in three respects: what was printed, which commands reached the
// agent, and what the last request carried.
class TestUnmanagedDevices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedInput_data();
    void refusedInput();
    void newDevice_data();
    void newDevice();
    // Has no data slot: it pins one full exchange byte by byte, while the tables around it compare
    // selected parts of many exchanges.
    void newRequest();
    void customFields_data();
    void customFields();
    void setLookup_data();
    void setLookup();
    void merge_data();
    void merge();
    void writeAnswer_data();
    void writeAnswer();
    void getRequest_data();
    void getRequest();
    void getOutput_data();
    void getOutput();
};

void TestUnmanagedDevices::initTestCase()
{
    // Comes first because the tool uses fixed socket paths under /tmp. Outside a private /tmp the
    // fake agent would have to share those paths with the machine's own. When a check here fails,
    // Qt Test skips the other tests of the class.
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
}

// Every check that needs no agent, in its order, before anything is sent: the agent
// listens and sees a connection, but no request.
void TestUnmanagedDevices::refusedInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("stdinData");
    QTest::addColumn<QByteArray>("err");

    // Takes the record exactly as given and adds nothing, so rows can leave out mandatory members.
    // Rows about a later check start from with(), which supplies them.
    auto refusedNew = [](const char* name, const QJsonObject& device, const QByteArray& err) {
        QTest::newRow(name) << newArgs(device) << QByteArray() << err;
    };
    // Sets no id by itself: a row aimed at a later check must give one, or it would stop at "ID is
    // mandatory field".
    auto refusedSet = [](const char* name, const QJsonObject& device, const QByteArray& err) {
        QTest::newRow(name) << setArgs(device) << QByteArray() << err;
    };
    // Lays the row's members over a record that passes, so the member named in the row is the one
    // thing that can be refused.
    auto with = [](const QJsonObject& extra) { return fieldWith(mandatory, extra); };

    // The parser's own words follow the colon.
    auto unparsed = [](const char* name, const char* command, const QString& text,
                       const QByteArray& reason) {
        // Takes the raw text rather than a QJsonObject, since text that does not parse can't be
        // produced from an object.
        QTest::newRow(name) << QStringList{command, text} << QByteArray()
                            << "Unable to parse JSON: " + reason + "\n";
    };
    unparsed("new, malformed", "unmanaged-new", "{", "unterminated object");
    unparsed("new, empty text", "unmanaged-new", "", "illegal value");
    // The leading object is a complete and acceptable record, so the refusal comes from the
    // trailing text alone.
    unparsed("new, garbage after the object", "unmanaged-new", jsonText(mandatory) + " x",
             "garbage at the end of the document");
    unparsed("new, no name separator", "unmanaged-new", "{\"role\" 1}", "missing name separator");
    // The id has a name but no value. It is a parse failure and not a missing id, so parsing comes
    // before the id check.
    unparsed("set, malformed", "unmanaged-set", "{\"id\":", "unterminated object");
    QTest::newRow("set, piped, malformed")
        << QStringList{"unmanaged-set", "--stdin"} << QByteArray("{\"id\":7,}")
        << QByteArray("Unable to parse JSON: object is missing after a comma\n");
    // The text is the argument after the command word, whatever it is.
    unparsed("new, a modifier as the text", "unmanaged-new", "--names", "illegal value");
    // An array parses, and reads as an empty record.
    QTest::newRow("new, array") << QStringList{"unmanaged-new", "[1]"} << QByteArray()
                                << QByteArray("Role is mandatory field\n");
    // The same empty record stops at a different check than for "unmanaged-new". Its id reads as
    // 0, which "unmanaged-set" refuses at once, while "unmanaged-new" wants exactly that and goes
    // on to the role.
    QTest::newRow("set, array") << QStringList{"unmanaged-set", "[]"} << QByteArray()
                                << QByteArray("ID is mandatory field\n");

    // "unmanaged-new": the id, then role, name and relation (blanks pass), then the
    // dates, the lifetime and the status.
    refusedNew("id given", with({{"id", 5}}), "ID must be empty\n");
    // Role, name and relation are missing too, so this row fixes that the id is looked at before
    // them.
    refusedNew("id given, nothing else", {{"id", 5}}, "ID must be empty\n");
    // Name is missing as well; the message about the role shows which of the two is checked first.
    refusedNew("no role, no name", {{"relation", "Office"}}, "Role is mandatory field\n");
    refusedNew("empty role", with({{"role", ""}}), "Role is mandatory field\n");
    // A null member reads as an absent one, so it gets the same message as the empty text above.
    refusedNew("null role", with({{"role", QJsonValue::Null}}), "Role is mandatory field\n");
    // Two blanks count as a role, so the check moves on and stops at the missing name.
    refusedNew("blank role, no name", {{"role", "  "}, {"relation", "Office"}},
               "Name is mandatory field\n");
    refusedNew("empty name", with({{"name", ""}}), "Name is mandatory field\n");
    refusedNew("no relation", without(mandatory, "relation"), "Relation is mandatory field\n");
    // A number is not converted: 7 reads as an empty relation.
    refusedNew("relation not a text", with({{"relation", 7}}), "Relation is mandatory field\n");
    // 1970 is outside the allowed years, yet the missing relation is reported, so the mandatory
    // members come before the dates.
    refusedNew("no relation, bad date",
               fieldWith(without(mandatory, "relation"), {{"endOfLifeDate", "1970-01-01"}}),
               "Relation is mandatory field\n");
    // Four keys with six values each give 24 rows, so a date member left out of the check would
    // show up under its own name.
    for (const char* key :
         {"endOfLifeDate", "purchaseDate", "warrantyStartDate", "warrantyEndDate"}) {
        // Each value fails for its own reason: the day before the range, the day after it, a day
        // February does not have, digits without padding, a present but empty text, and a number.
        // An absent date is fine, as the bare mandatory record shows in newDevice_data, so "" and
        // 20200101 must not be taken for absence.
        for (const QJsonValue& date :
             {QJsonValue("1974-12-31"), QJsonValue("2076-01-01"), QJsonValue("2020-02-30"),
              QJsonValue("2020-1-5"), QJsonValue(""), QJsonValue(20200101)}) {
            // The value is written as JSON into the row's name, which keeps names distinct, for
            // example: purchaseDate "2020-02-30".
            QTest::addRow("%s %s", key, qPrintable(valueText(date)))
                << newArgs(with({{key, date}})) << QByteArray() << dateMessage;
        }
    }
    // 2020-01-05 in Persian and in Arabic-Indic digits: no date, whatever the locale.
    refusedNew("date in Persian digits", with({{"purchaseDate", "۲۰۲۰-۰۱-۰۵"}}), dateMessage);
    // Another digit set on another date member, as the two scripts use different code points for
    // the same numbers.
    refusedNew("date in Arabic-Indic digits", with({{"warrantyEndDate", "٢٠٢٠-٠١-٠٥"}}),
               dateMessage);
    // All three members are wrong here, and the next row drops the bad date. Together they fix the
    // order of date, lifetime and status.
    refusedNew("date before lifetime and status",
               with({{"warrantyEndDate", "2076-01-01"},
                     {"expectedLifetime", "6 years"},
                     {"assetStatus", "lost"}}),
               dateMessage);
    refusedNew("lifetime before status",
               with({{"expectedLifetime", "6 years"}, {"assetStatus", "lost"}}), lifetimeMessage);
    // The text is compared untrimmed, so one blank at the end is enough to refuse it.
    refusedNew("lifetime with a trailing blank", with({{"expectedLifetime", "5 years "}}),
               lifetimeMessage);
    // As with dates, a present but empty text is refused although the member may be left out
    // altogether.
    refusedNew("empty lifetime", with({{"expectedLifetime", ""}}), lifetimeMessage);
    refusedNew("status with a hyphen", with({{"assetStatus", "in-use"}}), statusMessage);
    refusedNew("status with a leading blank", with({{"assetStatus", " in use"}}), statusMessage);
    refusedNew("empty status", with({{"assetStatus", ""}}), statusMessage);
    // Checking "Serial" would need a request to the agent. The bad status must end the command
    // before that, which the empty request list in refusedInput() confirms.
    refusedNew("custom fields wait for the checks",
               with({{"assetStatus", "lost"}, {"customFieldValues", QJsonObject{{"Serial", "x"}}}}),
               statusMessage);

    // "unmanaged-set": the id, then the dates, the lifetime and the status; no member
    // is mandatory.
    refusedSet("set, no id", {{"name", "P2"}}, "ID is mandatory field\n");
    // Zero stands for no id, so it is refused here, while "unmanaged-new" accepts it.
    refusedSet("set, id zero", {{"id", 0}}, "ID is mandatory field\n");
    // A text is not converted to a number: "7" reads as 0, and so does the fraction in the next
    // row.
    refusedSet("set, id as text", {{"id", "7"}}, "ID is mandatory field\n");
    refusedSet("set, id a fraction", {{"id", 7.5}}, "ID is mandatory field\n");
    // The id comes before the dates: 1900 is out of range as well, but is not reported.
    refusedSet("set, no id, bad date", {{"purchaseDate", "1900-01-01"}}, "ID is mandatory field\n");
    refusedSet("set, bad date", {{"id", 7}, {"warrantyStartDate", "2076-01-01"}}, dateMessage);
    refusedSet("set, date in Persian digits", {{"id", 7}, {"endOfLifeDate", "۲۰۲۵-۰۱-۰۱"}},
               dateMessage);
    // "soon" and "forever" are both refused values; the message must be the one of the date.
    refusedSet("set, date before lifetime",
               {{"id", 7}, {"endOfLifeDate", "soon"}, {"expectedLifetime", "forever"}},
               dateMessage);
    refusedSet("set, lifetime", {{"id", 7}, {"expectedLifetime", "forever"}}, lifetimeMessage);
    refusedSet("set, status", {{"id", 7}, {"assetStatus", "lost"}}, statusMessage);
}

void TestUnmanagedDevices::refusedInput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, stdinData);
    QFETCH(QByteArray, err);

    // The agent gets no answers to give, because no request may arrive. It still has to listen:
    // VERIFY_DEVICE_RUN expects one connection, which proves that the tool connects before it
    // checks the record.
    const AgentRun result = runAgainstAgent({}, args, stdinData);
    VERIFY_DEVICE_RUN(result);
    COMPARE_CLI_RUN(result.run, "", err, 1);
    // The point of the test: a refusal that came after a request would print the same text and
    // pass the comparison above.
    QCOMPARE(result.requests, QList<QByteArray>());
}

// What "unmanaged-new" sends for a record without custom fields: the record as read,
// texts as given (capitals, blanks), in the request form.
void TestUnmanagedDevices::newDevice_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("stdinData");
    QTest::addColumn<QJsonObject>("sent");

    // `sent` names just the members that differ from their empty values; requestForm() fills in
    // the other keys.
    auto accepted = [](const char* name, const QJsonObject& device, const QJsonObject& sent) {
        QTest::newRow(name) << newArgs(device) << QByteArray() << requestForm(sent);
    };
    auto with = [](const QJsonObject& extra) { return fieldWith(mandatory, extra); };

    accepted("mandatory members", mandatory, mandatory);
    // A blank, two blanks and a tab pass the mandatory check and are sent untrimmed.
    const QJsonObject blanks{{"role", "  "}, {"name", " "}, {"relation", "\t"}};
    accepted("blanks are values", blanks, blanks);
    // Here 0 means that no id was given. The expected record is simply the mandatory one, because
    // requestForm() already holds "id": 0.
    accepted("id zero", with({{"id", 0}}), mandatory);
    // The number 5 is refused with "ID must be empty", but the text "5" reads as 0 and passes; the
    // text itself is not sent.
    accepted("id as text reads as zero", with({{"id", "5"}}), mandatory);
    // The checks ignore case but do not rewrite the value: the agent gets "3 YEARS" and "In Use"
    // as typed.
    const QJsonObject capitals = with({{"expectedLifetime", "3 YEARS"}, {"assetStatus", "In Use"}});
    accepted("lifetime and status in capitals", capitals, capitals);
    // The first and the last allowed day. With 1974-12-31 and 2076-01-01 refused in
    // refusedInput_data, both ends are fixed to the day.
    const QJsonObject range = with({{"endOfLifeDate", "2075-12-31"},
                                    {"purchaseDate", "1975-01-01"},
                                    {"warrantyStartDate", "1975-01-01"},
                                    {"warrantyEndDate", "2075-12-31"}});
    accepted("dates at the ends of the range", range, range);
    // The amount keeps its fraction, and the flag appears in the request because it is true.
    const QJsonObject full = with({{"assetId", "A-1"},
                                   {"assetSerialNumber", "S-1"},
                                   {"assetStatus", "retired"},
                                   {"expectedLifetime", "5 years"},
                                   {"purchaseAmount", 1234.5},
                                   {"assignToDeviceUser", true}});
    accepted("every member", full, full);
    // The key is missing from the request rather than present as false, so the expected record has
    // no trace of it.
    accepted("flag false is not sent", with({{"assignToDeviceUser", false}}), mandatory);
    // The null is not passed on: the request carries the empty text that an absent member gets.
    accepted("null members are absent", with({{"assetId", QJsonValue::Null}}), mandatory);
    // A character of two code units across the limit stays out whole.
    accepted("name cut before a character it would split",
             with({{"name", QString(199, 'n') + QStringLiteral("\U0001F600")}}),
             with({{"name", QString(199, 'n')}}));

    // The inner parentheses matter: they append "x" and "y" to the argument list. Without them
    // both would be streamed into the row as columns of their own.
    QTest::newRow("further arguments ignored") << (newArgs(mandatory) << "x"
                                                                      << "y")
                                               << QByteArray() << requestForm(mandatory);
    // The same record is piped twice, here as UTF-8 and below in another encoding, and both must
    // lead to the same request.
    const QJsonObject umlaut = with({{"name", QStringLiteral("Drucker B\u00fcro")}});
    QTest::newRow("piped") << QStringList{"unmanaged-new", "--stdin"} << compact(umlaut) + "\n"
                           << requestForm(umlaut);
    // The byte 0xFC is the u-umlaut in ISO-8859-1 and is not valid UTF-8 on its own, so the row
    // passes only if the named codec is used. It stands between two raw literals because those do
    // not interpret escapes.
    QTest::newRow("piped in ISO-8859-1") << QStringList{"unmanaged-new", "--stdin=ISO-8859-1"}
                                         << QByteArray(R"({"role":"Printer","name":"Drucker B)"
                                                       "\xfc"
                                                       R"(ro","relation":"Office"})")
                                         << requestForm(umlaut);
}

void TestUnmanagedDevices::newDevice()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, stdinData);
    QFETCH(QJsonObject, sent);

    // The id 41 occurs in no input, so the printed "P1 (id=41)" has to come from the agent's
    // answer and not from the record the user gave.
    const QJsonObject created =
        withDevices("unmanaged-new", {QJsonObject{{"id", 41}, {"name", "P1"}}});
    const AgentRun result = runAgainstAgent({echoing(created)}, args, stdinData);
    VERIFY_DEVICE_RUN(result);
    COMPARE_CLI_RUN(result.run, "P1 (id=41)\n", "", 0);
    QCOMPARE(commandsOf(result.requests), QStringList{"unmanaged-new"});
    // Checked before deviceOf() below, which would ignore a second device.
    QCOMPARE(devicesOf(result.requests.first()).size(), 1);
    // Comparing the compact texts covers the whole device: a key too many or too few fails just
    // like a wrong value.
    QCOMPARE(compact(deviceOf(result.requests.first())), compact(sent));
}

// The exact requests of "unmanaged-new" with one custom field: the lookup carries the
// record as given, the write the agent's definition with the validated value.
void TestUnmanagedDevices::newRequest()
{
    // The definition is given a type in lower case and a name with a capital, and the write must
    // show "TEXT" and "serial". The attribute id and the update time are there to prove that the
    // agent's own record is sent back.
    const QJsonObject serial =
        fieldWith(def("Serial", "text"), {{"attributeId", 12}, {"updateTime", 1700000000}});
    // The blanks around the value must survive in the lookup and be gone in the write.
    const QJsonObject device =
        fieldWith(mandatory, {{"customFieldValues", QJsonObject{{"Serial", " SN-1 "}}}});
    // The answers are used in the order of the requests: the field's definition first, then the
    // created device.
    const AgentRun result = runAgainstAgent(
        {lookup(serial), withDevices("unmanaged-new", {QJsonObject{{"id", 41}, {"name", "P1"}}})},
        newArgs(device));
    VERIFY_DEVICE_RUN(result);
    COMPARE_CLI_RUN(result.run, "P1 (id=41)\n", "", 0);
    QCOMPARE(result.requests.size(), 2);
    const QByteArray token = tokenJson();
    // The lookup's update time is compared as the mark T instead of a number. The record is the
    // user's: its name keeps the capital, its value keeps the blanks, and id, type and scope are
    // still empty.
    QCOMPARE(clockAsT(result.requests.at(0)),
             "{\"cmd\":\"getinternal\",\"cmdParams\":[],\"fields\":[{\"advancedSettings\":{},"
             "\"attributeId\":null,\"attributeName\":\"Serial\",\"attributeScope\":\"\","
             "\"attributeType\":\"\",\"entityType\":\"\",\"scriptPermission\":\"\","
             "\"updateTime\":T,\"value\":\" SN-1 \",\"valueId\":null,\"valueOptions\":[]}],"
             "\"res\":0," +
                 token + "}");
    // The custom field is now the agent's definition, with its attributeId 12 and its update time
    // 1700000000, which is fixed and so compared as it is. The value is the trimmed "SN-1", and
    // the lookup's "valueId" key is gone.
    QCOMPARE(result.requests.at(1),
             "{\"cfUnmanagedDevices\":[{\"assetId\":\"\",\"assetSerialNumber\":\"\","
             "\"assetStatus\":\"\",\"customFieldValues\":[{\"advancedSettings\":{},"
             "\"attributeDefinitionScope\":[\"NODE\"],\"attributeId\":12,\"attributeName\":"
             "\"serial\",\"attributeScope\":\"\",\"attributeType\":\"TEXT\",\"entityType\":\"\","
             "\"scriptPermission\":\"READ_WRITE\",\"updateTime\":1700000000,\"value\":\"SN-1\","
             "\"valueOptions\":[]}],\"endOfLifeDate\":\"\",\"expectedLifetime\":\"\",\"id\":0,"
             "\"name\":\"P1\",\"purchaseAmount\":0,\"purchaseDate\":\"\",\"relation\":"
             "\"Office\",\"role\":\"Printer\",\"warrantyEndDate\":\"\",\"warrantyStartDate\":"
             "\"\"}],\"cmd\":\"unmanaged-new\",\"cmdParams\":[],\"res\":0," +
                 token + "}");
}

// One pre-write check per custom field, in list order, on the command's connection;
// the first refusal ends the command and nothing is written. Each case runs for
// "unmanaged-new" and for "unmanaged-set" (after its lookup of a device without
// custom fields), so the written fields are the checked ones in order.
void TestUnmanagedDevices::customFields_data()
{
    QTest::addColumn<QString>("command");
    // A QJsonValue and not an object, because rows pass an object (the short form), an array of
    // records, or something that is neither.
    QTest::addColumn<QJsonValue>("fields");
    // The answers to the field checks alone. The device lookup and the write are added in
    // customFields(), as they depend on the command and the outcome.
    QTest::addColumn<QJsonArray>("answers");
    QTest::addColumn<QStringList>("lookups");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QStringList>("written");

    auto add = [](const char* name, const QJsonValue& fields, const QJsonArray& answers,
                  const QStringList& lookups, const QByteArray& err, const QStringList& written) {
        // One call adds two rows, so what is expected of the fields is the same for both commands.
        for (const char* command : {"unmanaged-new", "unmanaged-set"}) {
            // Adding 10 skips "unmanaged-", so the rows are named "new, ..." and "set, ...".
            QTest::addRow("%s, %s", command + 10, name)
                << QString(command) << fields << answers << lookups << err << written;
        }
    };
    auto accepted = [&add](const char* name, const QJsonValue& fields, const QJsonArray& answers,
                           const QStringList& lookups, const QStringList& written) {
        add(name, fields, answers, lookups, QByteArray(), written);
    };
    const QJsonObject note = def("Note", "TEXT");
    const QJsonObject rack = def("Rack", "NUMERIC");
    // The answer to a compute lookup: "__Serial__" makes the tool ask for the field "serial", and
    // SN-77 is the value it gets.
    const QJsonObject serialValue = FakeAgent::answer("get", {FakeAgent::field("serial", "SN-77")});

    // The short form: one record per key, in key order, named as written, the value
    // reaching the check as its text.
    accepted("short form, in key order", QJsonObject{{"Serial", "SN-1"}, {"Asset Tag", "T-9"}},
             {lookup(def("Asset Tag", "TEXT")), lookup(def("Serial", "TEXT"))},
             {"getinternal Asset Tag=\"T-9\"", "getinternal Serial=\"SN-1\""},
             {"asset tag=\"T-9\"", "serial=\"SN-1\""});
    // The 5 is looked up as the text "5" and written as the number 5, because the definition says
    // NUMERIC.
    accepted("short form, number", QJsonObject{{"Rack", 5}}, {lookup(rack)},
             {"getinternal Rack=\"5\""}, {"rack=5"});
    // A fraction needs the type DECIMAL to come back as a number; its text form on the way is
    // "2.5".
    accepted("short form, fraction", QJsonObject{{"Weight", 2.5}},
             {lookup(def("Weight", "DECIMAL"))}, {"getinternal Weight=\"2.5\""}, {"weight=2.5"});
    // The same path for a truth value: the text "true" in the lookup, the boolean in the write.
    accepted("short form, boolean", QJsonObject{{"Flag", true}}, {lookup(def("Flag", "CHECKBOX"))},
             {"getinternal Flag=\"true\""}, {"flag=true"});
    // The empty text travels as null.
    accepted("short form, null clears", QJsonObject{{"Note", QJsonValue::Null}}, {lookup(note)},
             {"getinternal Note=null"}, {"note=null"});
    // The lookup shows the value as typed, blanks included; the trimming belongs to the validation
    // and shows in the written 42.
    accepted("short form, value trimmed for validation", QJsonObject{{"Rack", " 42 "}},
             {lookup(rack)}, {"getinternal Rack=\" 42 \""}, {"rack=42"});
    // An empty object is no error: the device is written without any field lookup.
    accepted("short form, empty", QJsonObject(), {}, {}, {});
    // A bare text is neither an object nor an array, so it counts as no custom fields and the
    // command succeeds.
    accepted("neither form", QJsonValue("Serial"), {}, {}, {});

    // The array form: field records, names lower-cased on reading. A number, a null
    // and a missing value reach the check as the short form gives them (their raw
    // text is a diagnostic form no field should store); other values as their raw text.
    accepted("array form, text",
             QJsonArray{QJsonObject{{"attributeName", "Note"}, {"value", "hi"}}}, {lookup(note)},
             {"getinternal note=\"hi\""}, {"note=\"hi\""});
    // Unlike the short form, the lookup carries the raw number 5. The TEXT definition turns it
    // into "5" for the write.
    accepted("array form, number into text",
             QJsonArray{QJsonObject{{"attributeName", "Note"}, {"value", 5}}}, {lookup(note)},
             {"getinternal note=5"}, {"note=\"5\""});
    // The same raw number meets a NUMERIC definition and stays a number.
    accepted("array form, number into numeric",
             QJsonArray{QJsonObject{{"attributeName", "Rack"}, {"value", 5}}}, {lookup(rack)},
             {"getinternal rack=5"}, {"rack=5"});
    accepted("array form, fraction into decimal",
             QJsonArray{QJsonObject{{"attributeName", "Weight"}, {"value", 2.5}}},
             {lookup(def("Weight", "DECIMAL"))}, {"getinternal weight=2.5"}, {"weight=2.5"});
    // Null goes through both requests and clears the field in the write.
    accepted("array form, null clears",
             QJsonArray{QJsonObject{{"attributeName", "Note"}, {"value", QJsonValue::Null}}},
             {lookup(note)}, {"getinternal note=null"}, {"note=null"});
    // The lookup carries the record as given, without a value.
    accepted("array form, no value clears", QJsonArray{QJsonObject{{"attributeName", "Note"}}},
             {lookup(note)}, {"getinternal note="}, {"note=null"});
    accepted("array form, boolean as its raw text",
             QJsonArray{QJsonObject{{"attributeName", "Flag"}, {"value", true}}},
             {lookup(def("Flag", "CHECKBOX"))}, {"getinternal flag=true"}, {"flag=true"});
    // The list reaches the check as the text [1], which is not an integer. The definition has been
    // looked up by then, so one lookup is expected but no write.
    add("array form, list as its raw text",
        QJsonArray{QJsonObject{{"attributeName", "Rack"}, {"value", QJsonArray{1}}}},
        {lookup(rack)}, {"getinternal rack=[1]"}, notAnInteger, {});

    // One field takes two requests: its definition, then a "get" for the named field, lower-cased
    // and with a null value. The answer's SN-77 is what gets written, not the "__Serial__" marker.
    accepted("compute value", QJsonObject{{"Note", "__Serial__"}}, {lookup(note), serialValue},
             {"getinternal Note=\"__Serial__\"", "get serial=null"}, {"note=\"SN-77\""});
    // The compute lookup comes directly after the definition of B and before C is looked at. A
    // tool that gathered the compute values at the end would get these answers in the wrong order.
    accepted(
        "compute value between plain ones",
        QJsonObject{{"A", "1"}, {"B", "__Serial__"}, {"C", "3"}},
        {lookup(def("a", "TEXT")), lookup(def("b", "TEXT")), serialValue, lookup(def("c", "TEXT"))},
        {"getinternal A=\"1\"", "getinternal B=\"__Serial__\"", "get serial=null",
         "getinternal C=\"3\""},
        {"a=\"1\"", "b=\"SN-77\"", "c=\"3\""});

    // Refusals: the check's own result; the fields after it are not looked up.
    add("stops at the first refusal", QJsonObject{{"A", "1"}, {"B", "2"}, {"C", "3"}},
        {lookup(def("a", "TEXT")), lookup(FakeAgent::field("b", "x", "TEXT", "READ_ONLY"))},
        {"getinternal A=\"1\"", "getinternal B=\"2\""}, "Unable to update read-only attribute\n",
        {});
    // The agent's own error text is printed as it came.
    add("field refused by the agent", QJsonObject{{"Secret", "x"}},
        {FakeAgent::failure("getinternal", "No access to secret")}, {"getinternal Secret=\"x\""},
        "No access to secret\n", {});
    // The agent accepts the request but lists no field, which counts as an undefined field.
    add("undefined field", QJsonObject{{"Nothing", "x"}}, {FakeAgent::answer("getinternal")},
        {"getinternal Nothing=\"x\""}, "Undefined field\n", {});
    // The field is writable, but its definition covers ORGANIZATION alone, so it cannot be set on
    // a device.
    add("no device scope", QJsonObject{{"Site", "x"}},
        {lookup(FakeAgent::field("site", "x", "TEXT", "READ_WRITE", {"ORGANIZATION"}))},
        {"getinternal Site=\"x\""},
        "Unable to update attribute without 'Device' definition scope\n", {});
    // The definition is needed to know that "many" is wrong, so the refusal follows the lookup.
    add("value refused", QJsonObject{{"Rack", "many"}}, {lookup(rack)},
        {"getinternal Rack=\"many\""}, notAnInteger, {});
    // The field itself exists; it is the one named inside the underscores that the agent doesn't
    // know, hence a message of its own.
    add("compute field undefined", QJsonObject{{"Note", "__nothing__"}},
        {lookup(note), FakeAgent::answer("get")},
        {"getinternal Note=\"__nothing__\"", "get nothing=null"}, "Undefined compute field\n", {});
    // The computed value is the text SN-77, which does not fit NUMERIC. A plain value in the same
    // place is refused with another message, as in the row "value refused".
    add("computed text into numeric", QJsonObject{{"Rack", "__Serial__"}},
        {lookup(rack), serialValue}, {"getinternal Rack=\"__Serial__\"", "get serial=null"},
        CliText::typeCast, {});
}

void TestUnmanagedDevices::customFields()
{
    QFETCH(QString, command);
    QFETCH(QJsonValue, fields);
    QFETCH(QJsonArray, answers);
    QFETCH(QStringList, lookups);
    QFETCH(QByteArray, err);
    QFETCH(QStringList, written);

    const bool isSet = command == "unmanaged-set";
    // "unmanaged-set" needs nothing but the id, whereas "unmanaged-new" would be refused before
    // the custom fields without its mandatory members.
    QJsonObject device = isSet ? QJsonObject{{"id", 7}} : mandatory;
    device.insert("customFieldValues", fields);
    QStringList commands;
    if (isSet) {
        // The device lookup comes before the field checks, so its answer goes to the front. The
        // device has no custom fields, so what is written afterwards can come from the input
        // alone.
        answers.prepend(withDevices("unmanaged-get", {QJsonObject{{"id", 7}, {"name", "P1"}}}));
        commands << "unmanaged-get";
    }
    // The first word of each lookup is its command: "getinternal Asset Tag=..." yields
    // "getinternal". The blank inside the field's name does no harm, as the cut is made at the
    // first one.
    for (const QString& fieldLookup : lookups)
        commands << fieldLookup.section(' ', 0, 0);
    // An answer and an expected command for the write are added for accepted rows alone. After a
    // refusal the command list must end with the last lookup, so a write that slipped through
    // fails the comparison below.
    if (err.isEmpty()) {
        answers.append(withDevices(command, {QJsonObject{{"id", 41}, {"name", "P1"}}}));
        commands << command;
    }

    const AgentRun result = runAgainstAgent(answers, {command, jsonText(device)});
    VERIFY_DEVICE_RUN(result);
    COMPARE_CLI_RUN(result.run, err.isEmpty() ? "P1 (id=41)\n" : "", err, err.isEmpty() ? 0 : 1);
    QCOMPARE(commandsOf(result.requests), commands);
    QCOMPARE(fieldLookups(result.requests), lookups);
    if (err.isEmpty()) {
        // The write is the last request of an accepted run, which the command list compared above
        // has already established.
        const QJsonObject sent = deviceOf(result.requests.last());
        QCOMPARE(namedValues(sent.value("customFieldValues").toArray()), written);
    }
}

// The lookup of "unmanaged-set" names the input's id; a refused or empty answer ends
// the command before a custom field is looked at.
void TestUnmanagedDevices::setLookup_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("refused") << FakeAgent::failure("unmanaged-get", "Device list unavailable")
                             << QByteArray("Device list unavailable\n");
    // The answer holds a usable device along with a result of 3. The result has to win, or the
    // command would go on and write to a device the agent refused to give.
    QJsonObject busy = withDevices("unmanaged-get", {stored});
    busy.insert("res", 3);
    busy.insert("errorText", "Busy");
    QTest::newRow("refused, res 3 with a device") << busy << QByteArray("Busy\n");
    QTest::newRow("no device") << withDevices("unmanaged-get", {})
                               << QByteArray("Unmanaged device with ID 7 not found\n");
    // A missing list is treated like an empty one and gives the same message with the id that was
    // asked for.
    QTest::newRow("no device list") << FakeAgent::answer("unmanaged-get")
                                    << QByteArray("Unmanaged device with ID 7 not found\n");
    // The device alone is not enough: without a "cmd" the answer is not accepted at all.
    QTest::newRow("answer without command")
        << QJsonObject{{"cfUnmanagedDevices", QJsonArray{stored}}}
        << QByteArray("Unable to fill operation type\n");
}

void TestUnmanagedDevices::setLookup()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QByteArray, err);

    // The custom field is there to be left alone: had the tool gone on after the failed lookup, a
    // request for "A" would appear in the list below.
    const QJsonObject input{
        {"id", 7}, {"name", "P2"}, {"customFieldValues", QJsonObject{{"A", "1"}}}};
    const AgentRun result = runAgainstAgent({echoing(answer)}, setArgs(input));
    VERIFY_DEVICE_RUN(result);
    COMPARE_CLI_RUN(result.run, "", err, 1);
    // One request and its exact bytes. It carries the id alone, without the new name "P2" from the
    // input.
    QCOMPARE(result.requests, QList<QByteArray>{keyRequest("unmanaged-get", "", "", "7")});
}

// The write of "unmanaged-set" is the stored record with the input merged into it:
// present members replace, absent ones keep, the stored id stays, and the
// assign-to-user flag changes only when the input holds it as a boolean. Custom
// fields replace the stored one of their name, ignoring case, or are appended.
void TestUnmanagedDevices::merge_data()
{
    QTest::addColumn<QJsonArray>("listed");
    QTest::addColumn<QJsonObject>("input");
    QTest::addColumn<QJsonArray>("fieldAnswers");
    QTest::addColumn<QJsonObject>("sent");
    QTest::addColumn<QStringList>("fields");
    // True sends the input through standard input instead of an argument.
    QTest::addColumn<bool>("piped");

    // For the common case of `stored` as the listed device and no custom fields. The id 7 is
    // supplied here, so rows name just the members they change.
    auto merged = [](const char* name, const QJsonObject& input, const QJsonObject& sent) {
        QTest::newRow(name) << QJsonArray{stored} << fieldWith({{"id", 7}}, input) << QJsonArray()
                            << sent << QStringList() << false;
    };
    // A cleared flag shows as a missing key, since the tool does not send it as false.
    const QJsonObject unassigned = without(stored, "assignToDeviceUser");

    merged("a name only: the rest and the flag kept", {{"name", "P2"}},
           fieldWith(stored, {{"name", "P2"}}));
    // The expected record lacks the key, and the input holds a real boolean; the text "false"
    // further down must not have this effect.
    merged("flag false clears", {{"assignToDeviceUser", false}}, unassigned);
    // Starts from the device without the flag, which merged() cannot do because it lists `stored`.
    QTest::newRow("flag true sets")
        << QJsonArray{unassigned} << QJsonObject{{"id", 7}, {"assignToDeviceUser", true}}
        << QJsonArray() << stored << QStringList() << false;
    QTest::newRow("absent flag keeps it cleared")
        << QJsonArray{unassigned} << QJsonObject{{"id", 7}, {"name", "P2"}} << QJsonArray()
        << fieldWith(unassigned, {{"name", "P2"}}) << QStringList() << false;
    // "false" as a text and 0 as a number are not booleans, so the stored true stays.
    merged("flag as text keeps", {{"assignToDeviceUser", "false"}}, stored);
    merged("flag as number keeps", {{"assignToDeviceUser", 0}}, stored);
    merged("flag null keeps", {{"assignToDeviceUser", QJsonValue::Null}}, stored);
    // Null means absent and keeps "P1", while the empty text in the next row is a value and
    // replaces it. Role and name may be emptied this way, because no member is mandatory for
    // "unmanaged-set".
    merged("null name keeps", {{"name", QJsonValue::Null}}, stored);
    merged("empty texts replace", {{"name", ""}, {"role", ""}, {"assetId", ""}},
           fieldWith(stored, {{"name", ""}, {"role", ""}, {"assetId", ""}}));
    // Each value differs from the one in `stored`, so a member the merge forgot would show its old
    // value. The lifetime's capitals must be sent as given.
    const QJsonObject every{{"role", "Scanner"},
                            {"relation", "Lab"},
                            {"name", "S1"},
                            {"assetId", "A-2"},
                            {"assetStatus", "Maintenance"},
                            {"assetSerialNumber", "S-2"},
                            {"expectedLifetime", "1 YEAR"},
                            {"warrantyStartDate", "2021-02-03"},
                            {"warrantyEndDate", "2024-02-03"},
                            {"purchaseDate", "2021-01-31"},
                            {"endOfLifeDate", "2030-12-31"},
                            {"purchaseAmount", 99.5}};
    merged("every member replaced", every, fieldWith(stored, every));
    // The text "100" is not read as a number, so the stored 250 stays.
    merged("amount as text keeps", {{"purchaseAmount", "100"}}, stored);
    // Too large an amount is not refused but held at the upper limit: 2e15 is sent as 1e15.
    merged("amount held within range", {{"purchaseAmount", 2e15}},
           fieldWith(stored, {{"purchaseAmount", 1e15}}));
    // The lookup asks for 7 and the agent lists 70. The write must carry 70, the id of the record
    // that was found.
    QTest::newRow("stored id kept")
        << QJsonArray{fieldWith(stored, {{"id", 70}})} << QJsonObject{{"id", 7}} << QJsonArray()
        << fieldWith(stored, {{"id", 70}}) << QStringList() << false;
    // The second device must not reach the write, neither merged nor as it is.
    QTest::newRow("only the first device listed")
        << QJsonArray{stored, QJsonObject{{"id", 8}, {"name", "P8"}}} << QJsonObject{{"id", 7}}
        << QJsonArray() << stored << QStringList() << false;
    const QJsonObject umlaut{{"id", 7}, {"name", QStringLiteral("Drucker B\u00fcro")}};
    QTest::newRow("piped, rest ignored") << QJsonArray{stored} << umlaut << QJsonArray()
                                         << fieldWith(stored, umlaut) << QStringList() << true;

    // The stored names are mixed on purpose: "Serial" has a capital and is still sent back as
    // "serial".
    const QJsonObject withFields =
        fieldWith(stored, {{"customFieldValues", QJsonArray{FakeAgent::field("Serial", "SN-1"),
                                                            FakeAgent::field("note", "old")}}});
    // The expected device is `stored` without custom fields, because merge() compares the fields
    // separately through `sentFields`.
    auto fieldsMerged = [&withFields](const char* name, const QJsonObject& fields,
                                      const QJsonArray& answers, const QStringList& sentFields) {
        QTest::newRow(name) << QJsonArray{withFields}
                            << QJsonObject{{"id", 7}, {"customFieldValues", fields}} << answers
                            << stored << sentFields << false;
    };
    // There are no answers for field checks here: kept fields travel back without being looked up
    // again, which the request count in merge() verifies.
    fieldsMerged("stored fields kept", QJsonObject(), {}, {"serial=\"SN-1\"", "note=\"old\""});
    // "SERIAL" finds the stored "serial" and takes its place at the front of the list; the note
    // behind it does not move.
    fieldsMerged("field in other capitals replaces", QJsonObject{{"SERIAL", "SN-2"}},
                 {lookup(def("Serial", "TEXT"))}, {"serial=\"SN-2\"", "note=\"old\""});
    fieldsMerged("new field appended", QJsonObject{{"Owner", "me"}}, {lookup(def("Owner", "TEXT"))},
                 {"serial=\"SN-1\"", "note=\"old\"", "owner=\"me\""});
    // The note is replaced in the second position and the rack is added as the third. Its input
    // "4" is a text, and the definition makes it a number.
    fieldsMerged("replaced in place, new at the end", QJsonObject{{"Note", "new"}, {"Rack", "4"}},
                 {lookup(def("Note", "TEXT")), lookup(def("Rack", "NUMERIC"))},
                 {"serial=\"SN-1\"", "note=\"new\"", "rack=4"});
    QTest::newRow("only the first of one name replaced")
        << QJsonArray{fieldWith(stored,
                                {{"customFieldValues", QJsonArray{FakeAgent::field("note", "a"),
                                                                  FakeAgent::field("note", "b")}}})}
        << QJsonObject{{"id", 7}, {"customFieldValues", QJsonObject{{"Note", "c"}}}}
        << QJsonArray{lookup(def("note", "TEXT"))} << stored
        << QStringList{"note=\"c\"", "note=\"b\""} << false;
}

void TestUnmanagedDevices::merge()
{
    QFETCH(QJsonArray, listed);
    QFETCH(QJsonObject, input);
    QFETCH(QJsonArray, fieldAnswers);
    QFETCH(QJsonObject, sent);
    QFETCH(QStringList, fields);
    QFETCH(bool, piped);

    // Nothing of this answer but its first device may travel back.
    QJsonObject found = withDevices("unmanaged-get", listed);
    // The agent's token would replace the user's if the answer were reused as the request. This
    // member and the three below are looked for when the write is compared without its devices.
    found.insert("secureChainToken", "agent-token");
    found.insert("cmdParams", QJsonArray{"p1"});
    found.insert("errorText", "agent note");
    found.insert("fields", QJsonArray{FakeAgent::field("leak", "x")});
    QJsonArray answers{found};
    // The order follows the requests: the device lookup, the field checks, then the write.
    for (const QJsonValue& answer : fieldAnswers)
        answers.append(answer);
    answers.append(withDevices("unmanaged-set", {QJsonObject{{"id", 7}, {"name", "P2"}}}));

    // Both ways give the tool the same text; the piped one also has an argument that must have no
    // influence.
    const AgentRun result =
        piped ? runAgainstAgent(answers, {"unmanaged-set", "--stdin", "ignored"}, compact(input))
              : runAgainstAgent(answers, setArgs(input));
    VERIFY_DEVICE_RUN(result);
    COMPARE_CLI_RUN(result.run, "P2 (id=7)\n", "", 0);
    // The two beyond the field checks are the lookup and the write, so an extra check of a stored
    // field would be noticed.
    QCOMPARE(result.requests.size(), fieldAnswers.size() + 2);
    QCOMPARE(result.requests.first(), keyRequest("unmanaged-get", "", "", "7"));

    const QByteArray write = result.requests.last();
    // Everything outside the device list: an empty parameter list, a result of 0 and the token
    // from the environment, with nothing else beside them.
    QCOMPARE(compact(without(objectOf(write), "cfUnmanagedDevices")),
             compact(QJsonObject{{"cmd", "unmanaged-set"},
                                 {"cmdParams", QJsonArray()},
                                 {"res", 0},
                                 {"secureChainToken", QString::fromLatin1(canary)}}));
    QCOMPARE(devicesOf(write).size(), 1);
    // The custom fields are removed from both sides, as requestForm() has an empty array where the
    // write may hold full records. The next line compares those by name and value, in order.
    QCOMPARE(compact(without(deviceOf(write), "customFieldValues")),
             compact(without(requestForm(sent), "customFieldValues")));
    QCOMPARE(namedValues(deviceOf(write).value("customFieldValues").toArray()), fields);
}

// The write's answer: one "%1 (id=%2)" line per device, or the agent's error text.
void TestUnmanagedDevices::writeAnswer_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    for (const char* command : {"unmanaged-new", "unmanaged-set"}) {
        const QJsonObject p1{{"id", 41}, {"name", "P1"}};
        // Returns the row itself, so that the columns can be streamed into it where it is called.
        // The command is captured by value because it changes with the loop.
        auto row = [command](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", command + 10, name);
        };
        row("one device") << QString(command) << withDevices(command, {p1})
                          << QByteArray("P1 (id=41)\n") << QByteArray();
        row("two devices") << QString(command)
                           << withDevices(command, {p1, QJsonObject{{"id", 42}, {"name", "P2"}}})
                           << QByteArray("P1 (id=41)\nP2 (id=42)\n") << QByteArray();
        // The printed text is empty and just the tool's line break remains. The exit status is
        // still 0, as the agent did not refuse.
        row("no device") << QString(command) << FakeAgent::answer(command) << QByteArray("\n")
                         << QByteArray();
        // The whole text is trimmed: only a nameless device after another keeps its blank.
        row("device without name")
            << QString(command) << withDevices(command, {QJsonObject{{"id", 42}}})
            << QByteArray("(id=42)\n") << QByteArray();
        row("second device without name")
            << QString(command) << withDevices(command, {p1, QJsonObject{{"id", 42}}})
            << QByteArray("P1 (id=41)\n (id=42)\n") << QByteArray();
        row("refused") << QString(command) << FakeAgent::failure(command, "Duplicate name")
                       << QByteArray() << QByteArray("Duplicate name\n");
        // A device in the answer does not make it a success: with a result other than 0 the error
        // text is printed, and "P1 (id=41)" must not appear.
        QJsonObject partly = withDevices(command, {p1});
        partly.insert("res", 2);
        partly.insert("errorText", "Partly stored");
        row("refused, res 2 with a device")
            << QString(command) << partly << QByteArray() << QByteArray("Partly stored\n");
        // An empty object has no "cmd", so it cannot be read as an answer to the write.
        row("no answer") << QString(command) << QJsonObject() << QByteArray()
                         << QByteArray("Unable to fill operation type\n");
    }
}

void TestUnmanagedDevices::writeAnswer()
{
    QFETCH(QString, command);
    QFETCH(QJsonObject, answer);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    const bool isSet = command == "unmanaged-set";
    // The answer under test belongs to the write. For "unmanaged-set" a good lookup answer is put
    // before it, since the command would otherwise end at the lookup.
    QJsonArray answers{echoing(answer)};
    if (isSet)
        answers.prepend(withDevices("unmanaged-get", {stored}));
    const AgentRun result =
        runAgainstAgent(answers, isSet ? setArgs({{"id", 7}}) : newArgs(mandatory));
    VERIFY_DEVICE_RUN(result);
    COMPARE_CLI_RUN(result.run, out, err, err.isEmpty() ? 0 : 1);
    // Confirms that the run got as far as the write, so that the error texts above can't stem from
    // the lookup.
    QCOMPARE(commandsOf(result.requests).last(), command);
}

// The filters of "unmanaged-get", from anywhere among the arguments: quotes removed,
// role and relation trimmed, the id as the low 32 bits of a number; no filter record
// when all three are empty.
void TestUnmanagedDevices::getRequest_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("request");

    // The expected values come in the order role, relation, id, whatever the order of the
    // arguments; the id is given as the digits that stand in the request.
    auto filtered = [](const char* name, const QStringList& filters, const QByteArray& role,
                       const QByteArray& relation, const QByteArray& id) {
        QTest::newRow(name) << QStringList{"unmanaged-get"} + filters
                            << keyRequest("unmanaged-get", role, relation, id);
    };
    // The expected request has no "cfUnmanagedDevices" key at all, which differs from a record
    // with empty values.
    auto unfiltered = [](const char* name, const QStringList& filters) {
        QTest::newRow(name) << QStringList{"unmanaged-get"} + filters
                            << "{\"cmd\":\"unmanaged-get\",\"cmdParams\":[],\"res\":0," +
                                   tokenJson() + "}";
    };

    unfiltered("no filter", {});
    unfiltered("empty role", {"--role="});
    unfiltered("empty role and id", {"--role=", "--id="});
    // The quotes are removed before the test for emptiness, so two of them alone leave no filter.
    unfiltered("only quotes", {"--relation=\"\""});
    // The prefix is matched with its case, so this is an unknown argument and is ignored without
    // an error.
    unfiltered("prefix in capitals", {"--ROLE=Printer"});
    // The value must follow "=" in the same argument; a separate one is not taken up.
    unfiltered("prefix without its sign", {"--role", "Printer"});
    // The first argument keeps its capitals here.
    filtered("role", {"--role=Printer"}, "Printer", "", "0");
    filtered("role after another argument", {"junk", "--role=Printer"}, "Printer", "", "0");
    // Both filters go into one record, and the order on the command line does not matter.
    filtered("relation and role", {"--relation=Office", "--role=Printer"}, "Printer", "Office",
             "0");
    filtered("later replaces earlier", {"--role=Scanner", "--role=Printer"}, "Printer", "", "0");
    // With the quotes gone, the outer blanks are trimmed; the one between the words stays.
    filtered("quotes removed, then trimmed", {"--role=\" Big Printer \""}, "Big Printer", "", "0");
    filtered("quotes inside removed", {"--relation=Off\"i\"ce"}, "", "Office", "0");
    filtered("blanks trimmed", {"--relation=  Office  "}, "", "Office", "0");
    // Tested before trimming: a blank role is a filter.
    filtered("blank role", {"--role= "}, "", "", "0");
    filtered("id", {"--id=12"}, "", "", "12");
    filtered("id and role", {"--id=3", "--role=Printer"}, "Printer", "", "3");
    filtered("id quoted", {"--id=\"12\""}, "", "", "12");
    // The value reads as 0, but the filter record is sent all the same: what counts is that the
    // text after "--id=" is not empty. Compare "--id=" above, which sends no record.
    filtered("id of letters", {"--id=abc"}, "", "", "0");
    // A number followed by letters is not read in part: the result is 0 and not 12.
    filtered("id with letters after its digits", {"--id=12abc"}, "", "", "0");
    filtered("negative id", {"--id=-5"}, "", "", "-5");
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1.
    filtered("id beyond 32 bits", {"--id=4294967297"}, "", "", "1");
    // 2147483648 is 2^31. Its low 32 bits, read as a signed number, give -2147483648.
    filtered("id beyond the int range", {"--id=2147483648"}, "", "", "-2147483648");
}

void TestUnmanagedDevices::getRequest()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);

    // The answer lists no device, so the output is a lone line break for every row and the request
    // is what the rows tell apart.
    const AgentRun result = runAgainstAgent({FakeAgent::answer("unmanaged-get")}, args);
    VERIFY_DEVICE_RUN(result);
    COMPARE_CLI_RUN(result.run, "\n", "", 0);
    QCOMPARE(result.requests, QList<QByteArray>{request});
}

// The devices as indented JSON in their display form, after the reader has cut and
// held them: nothing for no device, one object, or an array; the JSON's own line
// break, then the tool's.
void TestUnmanagedDevices::getOutput_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QJsonObject p1{{"id", 41},
                         {"name", "P1"},
                         {"role", "Printer"},
                         {"relation", "Office"},
                         {"assignToDeviceUser", true}};
    // The object's own line break, then the tool's.
    const QByteArray p1Text = readTestData("unmanaged-get-one.txt") + "\n";
    // Checks that the test data holds an object before the rows rely on it. A failure returns from
    // here, and no row is added.
    QVERIFY(p1Text.startsWith("{\n"));
    QTest::newRow("no device") << withDevices("unmanaged-get", {}) << QByteArray("\n")
                               << QByteArray();
    QTest::newRow("no device list")
        << FakeAgent::answer("unmanaged-get") << QByteArray("\n") << QByteArray();
    QTest::newRow("one device") << withDevices("unmanaged-get", {p1}) << p1Text << QByteArray();
    // This file already ends as the output does, so no line break is added to it, unlike for the
    // single device.
    QTest::newRow("two devices") << withDevices("unmanaged-get", {p1, stored})
                                 << readTestData("unmanaged-get-two.txt") << QByteArray();

    // Dates are stored as milliseconds since 1970 in UTC: 86400000 is one day, thus 1970-01-02,
    // and 60000 is one minute, thus 00:01:00Z. The last record has no name, so its attribute id 12
    // serves as the key.
    const QJsonObject withFields{
        {"id", 5},
        {"customFieldValues",
         QJsonArray{
             FakeAgent::field("Serial", "SN-1"), FakeAgent::field("bought", 86400000, "DATE"),
             FakeAgent::field("seen", 60000, "DATE_TIME"), FakeAgent::field("rack", 42, "NUMERIC"),
             QJsonObject{{"attributeId", 12}, {"attributeType", "TEXT"}, {"value", "x"}}}}};
    // In this form the fields are an object of texts, so the number 42 appears as "42". The keys
    // are sorted, which puts "12" before the names. The key "customFieldValues" appears here
    // because there are fields; the row below has none and lacks it.
    QTest::newRow("custom fields as texts")
        << withDevices("unmanaged-get", {withFields})
        << QByteArray("{\n"
                      "    \"assetId\": \"\",\n"
                      "    \"assetSerialNumber\": \"\",\n"
                      "    \"assetStatus\": \"\",\n"
                      "    \"customFieldValues\": {\n"
                      "        \"12\": \"x\",\n"
                      "        \"bought\": \"1970-01-02\",\n"
                      "        \"rack\": \"42\",\n"
                      "        \"seen\": \"1970-01-01T00:01:00Z\",\n"
                      "        \"serial\": \"SN-1\"\n"
                      "    },\n"
                      "    \"endOfLifeDate\": \"\",\n"
                      "    \"expectedLifetime\": \"\",\n"
                      "    \"id\": 5,\n"
                      "    \"name\": \"\",\n"
                      "    \"purchaseAmount\": 0,\n"
                      "    \"purchaseDate\": \"\",\n"
                      "    \"relation\": \"\",\n"
                      "    \"role\": \"\",\n"
                      "    \"warrantyEndDate\": \"\",\n"
                      "    \"warrantyStartDate\": \"\"\n"
                      "}\n\n")
        << QByteArray();

    // Each member breaks its own limit. The name is cut to 200 characters, the asset id to 100,
    // the amount is held at 1e15, and the date without padding becomes an empty text instead of an
    // error.
    const QJsonObject oversized{{"id", 6},
                                {"name", QString(300, 'n') + QStringLiteral("\u00fc")},
                                {"assetId", QString(120, 'a')},
                                {"relation", QStringLiteral("B\u00fcro")},
                                {"purchaseAmount", 2e15},
                                {"warrantyEndDate", "2020-1-5"}};
    QTest::newRow("texts cut, amount held") << withDevices("unmanaged-get", {oversized})
                                            << "{\n    \"assetId\": \"" + QByteArray(100, 'a') +
                                                   "\",\n"
                                                   "    \"assetSerialNumber\": \"\",\n"
                                                   "    \"assetStatus\": \"\",\n"
                                                   "    \"endOfLifeDate\": \"\",\n"
                                                   "    \"expectedLifetime\": \"\",\n"
                                                   "    \"id\": 6,\n"
                                                   "    \"name\": \"" +
                                                   QByteArray(200, 'n') +
                                                   "\",\n"
                                                   "    \"purchaseAmount\": 1000000000000000,\n"
                                                   "    \"purchaseDate\": \"\",\n"
                                                   "    \"relation\": \"B\xc3\xbcro\",\n"
                                                   "    \"role\": \"\",\n"
                                                   "    \"warrantyEndDate\": \"\",\n"
                                                   "    \"warrantyStartDate\": \"\"\n"
                                                   "}\n\n"
                                            << QByteArray();
    // The lower limit is 0: the -5 prints just like the device without an amount, so the same
    // expected text serves both.
    QTest::newRow("negative amount held")
        << withDevices("unmanaged-get", {fieldWith(p1, {{"purchaseAmount", -5}})}) << p1Text
        << QByteArray();

    QTest::newRow("refused") << FakeAgent::failure("unmanaged-get", "Not allowed") << QByteArray()
                             << QByteArray("Not allowed\n");
    // With a result other than 0 nothing of the list is printed, even though a device came along.
    QJsonObject partly = withDevices("unmanaged-get", {p1});
    partly.insert("res", 2);
    partly.insert("errorText", "Partly listed");
    QTest::newRow("refused, res 2 with a device")
        << partly << QByteArray() << QByteArray("Partly listed\n");
    // As in setLookup_data, a device without the "cmd" beside it is not accepted as an answer.
    QTest::newRow("answer without command")
        << QJsonObject{{"cfUnmanagedDevices", QJsonArray{p1}}} << QByteArray()
        << QByteArray("Unable to fill operation type\n");
}

void TestUnmanagedDevices::getOutput()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    // The tool prints what the agent lists and does not apply the filter again: the device with
    // the custom fields has no role and is still printed.
    const AgentRun result = runAgainstAgent({echoing(answer)}, {"unmanaged-get", "--role=Printer"});
    VERIFY_DEVICE_RUN(result);
    COMPARE_CLI_RUN(result.run, out, err, err.isEmpty() ? 0 : 1);
    // Listing takes a single request, so no field definitions are fetched to turn the custom
    // values into texts.
    QCOMPARE(result.requests.size(), 1);
}

// The main function for a test without a GUI, so it runs where there is no display.
QTEST_GUILESS_MAIN(TestUnmanagedDevices)
#include "tst_unmanageddevices.moc"
