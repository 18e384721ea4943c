// The command-line grammar: command words, the first argument and its modifier, the
// stdin modifier with its codec, and argument counts. Which arguments reach a
// handler is tst_noagent's table: each ends there with the connection failure.
#include "clirunner.h"
#include "clitexts.h"
#include "fakeagent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>
#include <QtTest>

// Runs the command-line binary once per table row and compares standard output, standard error and
// exit code with fixed expectations. QtTest pairs each test slot with the slot of the same name
// ending in _data, and runs initTestCase() before them. undefinedCommands(), countMessages() and
// unknownCodec() expect exit code 1 and nothing on standard output; help() and codecs() expect 0
// and an empty standard error. None of those five starts a fake agent. Only setValue() does,
// because a value that was accepted has to be read from the request sent to the agent.
class TestGrammar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void undefinedCommands_data();
    void undefinedCommands();
    void countMessages_data();
    void countMessages();
    void unknownCodec_data();
    void unknownCodec();
    void help_data();
    void help();
    void codecs();
    void setValue_data();
    void setValue();
};

void TestGrammar::initTestCase()
{
    // QtTest skips the remaining test functions when initTestCase() fails, so these three checks
    // are preconditions for every table below.
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    // help() takes its expected output from this file. An empty read stops the run here instead of
    // turning up as a mismatch in each help row.
    QVERIFY(!readTestData("help.txt").isEmpty());
}

void TestGrammar::undefinedCommands_data()
{
    // Rows must stream their values in the order of the columns, and QFETCH finds them by column
    // name and type. Standard input is a QByteArray because a row may hold bytes that are not
    // valid UTF-8, such as 0xE9 in the last row.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("stdinData");

    // Command words are matched with their case: "get" and "help" are known words, "GET" and
    // "Help" are not. The single argument "get x" is not split at its blank either.
    QTest::newRow("unknown word") << QStringList{"fetch", "x"} << QByteArray();
    QTest::newRow("command in capitals") << QStringList{"GET", "x"} << QByteArray();
    QTest::newRow("help capitalised") << QStringList{"Help"} << QByteArray();
    QTest::newRow("codecs in capitals") << QStringList{"CODECS"} << QByteArray();
    QTest::newRow("word with blank") << QStringList{"get x"} << QByteArray();
    // Words that need a first argument.
    QTest::newRow("get alone") << QStringList{"get"} << QByteArray();
    QTest::newRow("get, empty name") << QStringList{"get", ""} << QByteArray();
    // The modifier is taken out before the first argument is looked for, so nothing is left here
    // to name a field. The next row shows that piped text does not stand in for the name.
    QTest::newRow("get, only modifier") << QStringList{"get", "--ids"} << QByteArray();
    QTest::newRow("get, only stdin") << QStringList{"get", "--stdin"} << QByteArray("x\n");
    // Bare dashes take the place of the modifier and are not read as a field name; the row of the
    // same name in setValue_data() shows them being skipped.
    QTest::newRow("get, bare dashes") << QStringList{"get", "--"} << QByteArray();
    QTest::newRow("set alone") << QStringList{"set"} << QByteArray();
    QTest::newRow("set, only stdin") << QStringList{"set", "--stdin"} << QByteArray("value");
    QTest::newRow("clear alone") << QStringList{"clear"} << QByteArray();
    QTest::newRow("clear, only modifier") << QStringList{"clear", "--names"} << QByteArray();
    QTest::newRow("org-set alone") << QStringList{"org-set"} << QByteArray();
    QTest::newRow("org-set, only stdin") << QStringList{"org-set", "--stdin"} << QByteArray("v");
    QTest::newRow("org-clear alone") << QStringList{"org-clear"} << QByteArray();
    // An empty first argument counts as missing even though another argument follows it. The
    // result is the undefined-command text, not a count message.
    QTest::newRow("org-clear, empty template")
        << QStringList{"org-clear", "", "field"} << QByteArray();
    QTest::newRow("unmanaged in capitals") << QStringList{"Unmanaged-Get"} << QByteArray();
    // Standard input is read whatever the word, and then the word still names nothing.
    QTest::newRow("unknown word, stdin")
        << QStringList{"fetch", "--stdin=ISO-8859-1", "x"} << QByteArray("caf\xe9\n");
}

void TestGrammar::undefinedCommands()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, stdinData);
    const CliRun run = runCli(args, stdinData);
    // The expected values go in as standard output, standard error and exit code, in that order.
    COMPARE_CLI_RUN(run, "", CliText::undefinedCommand, 1);
}

// "get" with more than two arguments after the field: the count covers what follows
// the first argument (and the modifier), unchanged.
void TestGrammar::countMessages_data()
{
    // The expected message holds the count, then " / " and the counted arguments joined by single
    // blanks.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("stdinData");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("three") << QStringList{"get", "x", "a", "b", "c"} << QByteArray()
                           << QByteArray("Wrong params count: 3 / a b c\n");
    QTest::newRow("four, case kept") << QStringList{"get", "T", "A", "b", "C", "d"} << QByteArray()
                                     << QByteArray("Wrong params count: 4 / A b C d\n");
    // "--ids" is taken out as the modifier and "x" is the first argument, which leaves a, b and c:
    // three.
    QTest::newRow("modifier not counted")
        << QStringList{"get", "--ids", "x", "a", "b", "c"} << QByteArray()
        << QByteArray("Wrong params count: 3 / a b c\n");
    // Piped text adds nothing to the count for "get"; the three arguments are too many with or
    // without it.
    QTest::newRow("after reading stdin")
        << QStringList{"get", "--stdin", "x", "a", "b", "c"} << QByteArray("piped")
        << QByteArray("Wrong params count: 3 / a b c\n");
    // Only one modifier is taken. "--ids" fills that place, so "--names" becomes the first
    // argument and a, b, c are counted.
    QTest::newRow("second modifier is an argument")
        << QStringList{"get", "--ids", "--names", "a", "b", "c"} << QByteArray()
        << QByteArray("Wrong params count: 3 / a b c\n");
    // Arguments are counted, not words: "a b", "c" and "d" make three although the joined text
    // reads as four words.
    QTest::newRow("blanks inside") << QStringList{"get", "x", "a b", "c", "d"} << QByteArray()
                                   << QByteArray("Wrong params count: 3 / a b c d\n");
    // Three empty arguments still count as three. Joined, they give two blanks, which with the
    // blank after the slash make the three blanks expected here.
    QTest::newRow("empty arguments") << QStringList{"get", "x", "", "", ""} << QByteArray()
                                     << QByteArray("Wrong params count: 3 /   \n");
    // "%1" and "%2" are the place markers of QString::arg(). A message built by chained arg()
    // calls could substitute into text inserted earlier, so the row requires them to come out
    // unchanged.
    QTest::newRow("placeholders in values")
        << QStringList{"get", "x", "%2", "%1", "c"} << QByteArray()
        << QByteArray("Wrong params count: 3 / %2 %1 c\n");

    // The documentation-field writes and options: one or two address parts, plus the
    // value of "org-set" unless it is piped.
    QTest::newRow("org-set, template only") << QStringList{"org-set", "t", "f"} << QByteArray()
                                            << QByteArray("Wrong params count: 1 / f\n");
    // After the template "t" come d, f, v and w, which is four. Two address parts and a value make
    // three at most.
    QTest::newRow("org-set, too many")
        << QStringList{"org-set", "t", "d", "f", "v", "w"} << QByteArray()
        << QByteArray("Wrong params count: 4 / d f v w\n");
    // With the value piped, only the address is counted. Nothing follows the template, so the
    // count is 0 and the list after the slash is empty.
    QTest::newRow("org-set, piped, nothing after the template")
        << QStringList{"org-set", "--stdin", "t"} << QByteArray("v")
        << QByteArray("Wrong params count: 0 / \n");
    // Without the modifier, d, f and v would be two address parts and a value. Here the value
    // comes from the pipe, so the third word is one too many.
    QTest::newRow("org-set, piped, three")
        << QStringList{"org-set", "--stdin", "t", "d", "f", "v"} << QByteArray("v")
        << QByteArray("Wrong params count: 3 / d f v\n");
    QTest::newRow("org-clear, template only") << QStringList{"org-clear", "t"} << QByteArray()
                                              << QByteArray("Wrong params count: 0 / \n");
    QTest::newRow("org-clear, too many")
        << QStringList{"org-clear", "t", "d", "f", "x"} << QByteArray()
        << QByteArray("Wrong params count: 3 / d f x\n");
    // Without a template this word still reaches the count check and reports 0, whereas "org-set"
    // and "org-clear" alone give the undefined-command text in the first table.
    QTest::newRow("org-options, nothing")
        << QStringList{"org-options"} << QByteArray() << QByteArray("Wrong params count: 0 / \n");
    QTest::newRow("org-options, too many")
        << QStringList{"org-options", "t", "d", "f", "x"} << QByteArray()
        << QByteArray("Wrong params count: 3 / d f x\n");
    // Unmanaged devices count the raw arguments, the command word included.
    QTest::newRow("unmanaged-new, no text")
        << QStringList{"unmanaged-new"} << QByteArray() << QByteArray("Wrong params count: 1\n");
    QTest::newRow("unmanaged-set, no text")
        << QStringList{"unmanaged-set"} << QByteArray() << QByteArray("Wrong params count: 1\n");
    // The command word and two texts make three. The message for this command ends after the
    // number, while "unmanaged-get" below also lists the arguments.
    QTest::newRow("unmanaged-set, two texts")
        << QStringList{"unmanaged-set", "{}", "{}"} << QByteArray()
        << QByteArray("Wrong params count: 3\n");
    // The command word plus three filters gives four, and the word itself opens the list after the
    // slash.
    QTest::newRow("unmanaged-get, three filters")
        << QStringList{"unmanaged-get", "--role=a", "--relation=b", "--id=1"} << QByteArray()
        << QByteArray("Wrong params count: 4 / unmanaged-get --role=a --relation=b --id=1\n");
    QTest::newRow("unmanaged-get, case kept")
        << QStringList{"unmanaged-get", "X", "Y", "Z"} << QByteArray()
        << QByteArray("Wrong params count: 4 / unmanaged-get X Y Z\n");
}

void TestGrammar::countMessages()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, stdinData);
    QFETCH(QByteArray, err);
    const CliRun run = runCli(args, stdinData);
    COMPARE_CLI_RUN(run, "", err, 1);
}

// The codec is looked up before the command word, so nothing else happens: no help
// text, no count check, no agent.
void TestGrammar::unknownCodec_data()
{
    // There is no column for standard input, because unknownCodec() pipes the same text to every
    // row.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("err");

    // An equals sign with nothing after it asks for a codec with an empty name, which is an error.
    // Plain "--stdin" names no codec and is accepted, as the help rows show.
    QTest::newRow("empty name") << QStringList{"help", "--stdin="}
                                << QByteArray("Unknown stdin codec: \n");
    QTest::newRow("shown lower-cased") << QStringList{"help", "--stdin=NoSuch-Codec"}
                                       << QByteArray("Unknown stdin codec: nosuch-codec\n");
    QTest::newRow("modifier in capitals")
        << QStringList{"codecs", "--STDIN=NOSUCH"} << QByteArray("Unknown stdin codec: nosuch\n");
    QTest::newRow("pipe modifier")
        << QStringList{"set", "--pipe=nosuch", "x"} << QByteArray("Unknown stdin codec: nosuch\n");
    // The modifier is split at its equals signs and the last piece is the codec name: "--stdin",
    // "utf-8" and "bogus" give "bogus", although "utf-8" alone would be found.
    QTest::newRow("last piece counts") << QStringList{"get", "--stdin=utf-8=bogus", "x"}
                                       << QByteArray("Unknown stdin codec: bogus\n");
    // The trailing equals sign leaves an empty last piece, and that piece is used rather than the
    // "utf-8" before it.
    QTest::newRow("empty last piece")
        << QStringList{"get", "--stdin=utf-8=", "x"} << QByteArray("Unknown stdin codec: \n");
    // The arguments a, b and c would also fail the count of "get", so the message shows which of
    // the two checks comes first.
    QTest::newRow("before the count") << QStringList{"get", "--stdin=x", "y", "a", "b", "c"}
                                      << QByteArray("Unknown stdin codec: x\n");
    QTest::newRow("before the word")
        << QStringList{"no-such-word", "--stdin=x"} << QByteArray("Unknown stdin codec: x\n");
    // Both the extra dashes before "stdin" and those before the codec name are removed, so the
    // name is reported as "x".
    QTest::newRow("dashes dropped")
        << QStringList{"help", "----stdin=--x"} << QByteArray("Unknown stdin codec: x\n");
    // The name is put into the message as it is, even when it looks like a QString::arg() place
    // marker.
    QTest::newRow("placeholder in name")
        << QStringList{"help", "--stdin=%1"} << QByteArray("Unknown stdin codec: %1\n");
}

void TestGrammar::unknownCodec()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, err);
    const CliRun run = runCli(args, "piped text\n");
    COMPARE_CLI_RUN(run, "", err, 1);
}

// "help" prints the same text whatever follows it; a stdin modifier only makes the run
// read (and find the codec of) standard input first.
void TestGrammar::help_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("stdinData");

    QTest::newRow("alone") << QStringList{"help"} << QByteArray();
    QTest::newRow("further arguments") << QStringList{"help", "get", "x", "y", "z"} << QByteArray();
    QTest::newRow("stdin") << QStringList{"help", "--stdin"} << QByteArray("piped\ntext\n");
    // These are 4194304 bytes, far more than the 64 KiB a Linux pipe holds by default, so the
    // input cannot be handed over in a single write before the binary starts reading.
    QTest::newRow("long stdin") << QStringList{"help", "--stdin"}
                                << QByteArray(4 * 1024 * 1024, 'x');
    QTest::newRow("pipe") << QStringList{"help", "--pipe"} << QByteArray("piped");
    // Only the stdin and pipe modifiers name a codec. "--ids" may carry a text after the equals
    // sign without any codec being looked up.
    QTest::newRow("not a stdin modifier") << QStringList{"help", "--ids=nosuch"} << QByteArray();
    // A modifier is recognised only directly after the command word. Here "x" stands in between,
    // so the unknown codec goes unnoticed and the help text is printed.
    QTest::newRow("modifier out of place")
        << QStringList{"help", "x", "--stdin=nosuch"} << QByteArray();
    // Codec names as the codecs text lists them, in either case; the grammar hands
    // them on lower-cased. The registry's own lookup misses "tscii" in small letters,
    // and takes "CP949", "Apple Roman" and "ISO 8859-11" (which it does not list) in
    // that spelling only.
    const QStringList codecNames = {"UTF-8",        "utf-8",    "ISO-8859-1",  "windows-1251",
                                    "WINDOWS-1251", "CP437",    "IBM866",      "KOI8-R",
                                    "Shift_JIS",    "UTF-16LE", "TSCII",       "tscii",
                                    "CP949",        "cp949",    "Apple Roman", "ISO 8859-11"};
    // Each name reaches the binary as part of one argument, blanks included, since no shell splits
    // the list. The input "piped" is five bytes, which leaves an incomplete last unit in UTF-16LE;
    // that row still expects exit code 0.
    for (const QString& name : codecNames) {
        QTest::addRow("codec %s", qPrintable(name))
            << QStringList{"help", "--stdin=" + name} << QByteArray("piped");
    }
}

void TestGrammar::help()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, stdinData);
    const CliRun run = runCli(args, stdinData);
    // The expected output is the stored text plus one line end, so help.txt must not carry that
    // last line end itself.
    COMPARE_CLI_RUN(run, readTestData("help.txt") + '\n', "", 0);
}

// The codec list is the registry's, in its order; the text ends in two empty lines.
void TestGrammar::codecs()
{
    // The expected list is built at run time because the set of codecs differs between Qt builds.
    // The test therefore needs the binary to see the same codec registry as this process.
    QByteArray names;
    const QList<QByteArray> available = QTextCodec::availableCodecs();
    for (const QByteArray& name : available)
        names += (names.isEmpty() ? "" : ", ") + name;
    // Guards the expectation itself: an empty or broken list here could otherwise match equally
    // broken output.
    QVERIFY(names.contains("UTF-8"));

    // Extra arguments after "codecs" are ignored; there is no count check for this word.
    const CliRun run = runCli({"codecs", "further", "arguments"});
    // The first of the three line ends closes the line of names, the other two are the empty
    // lines.
    COMPARE_CLI_RUN(run, readTestData("codecs-intro.txt") + names + "\n\n\n", "", 0);
}

// What "set" writes is made of the words after the field name, or of the piped text;
// the field name is lower-cased, the value keeps its case.
void TestGrammar::setValue_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("stdinData");
    QTest::addColumn<QString>("value");

    // QtTest stores a plain string literal in a row as a QString, which fits the value column. The
    // QByteArray column before it needs its type spelled out.
    QTest::newRow("one word") << QStringList{"set", "Note", "Hello"} << QByteArray() << "Hello";
    QTest::newRow("words joined") << QStringList{"set", "NOTE", "Hello", "big", "World"}
                                  << QByteArray() << "Hello big World";
    // The arguments "a  b" and "C" are joined by one blank, while the two blanks inside the first
    // are left alone.
    QTest::newRow("quoted blanks kept")
        << QStringList{"set", "note", "a  b", "C"} << QByteArray() << "a  b C";
    // After the field name "--stdin" is an ordinary word and becomes the value; the piped text is
    // not used.
    QTest::newRow("stdin out of place")
        << QStringList{"set", "note", "--stdin"} << QByteArray("piped") << "--stdin";
    QTest::newRow("bare dashes") << QStringList{"set", "--", "note", "Value"} << QByteArray()
                                 << "Value";
    // The modifier is recognised in capitals too and is not taken for the field name. It has no
    // effect on the value written.
    QTest::newRow("list modifier")
        << QStringList{"set", "--IDS", "note", "Value"} << QByteArray() << "Value";
    QTest::newRow("piped, words ignored") << QStringList{"set", "--stdin", "Note", "ignored"}
                                          << QByteArray("From Pipe") << "From Pipe";
    // The bytes C3 A9 are one character in UTF-8, so the value ends in U+00E9. Decoded as Latin-1
    // they would give two characters.
    QTest::newRow("piped, capitals modifier")
        << QStringList{"set", "--PIPE=UTF-8", "note"} << QByteArray("caf\xc3\xa9") << "caf\u00e9";
}

void TestGrammar::setValue()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, stdinData);
    QFETCH(QString, value);

    FakeAgent agent;
    // One "set" on the command line makes two requests: a lookup of the field's definition, then
    // the write. The answers are queued in that order before the agent starts.
    agent.reply(FakeAgent::answer("getinternal", {FakeAgent::field("note")}));
    agent.reply(FakeAgent::answer("set", {FakeAgent::field("note")}));
    QVERIFY2(agent.start(), qPrintable(agent.lastError()));
    const CliRun run = runCli(args, stdinData);
    // The agent is stopped before the first check on the run, because a failed check returns from
    // the slot at once.
    agent.stop();
    // The exit code means nothing for a run that did not finish, so this comes first and shows the
    // error output. Standard error is compared before the exit code for the same reason: its text
    // says more.
    QVERIFY2(run.finished, run.err.constData());
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);

    const QList<QJsonObject> requests = agent.requestObjects();
    // Also guards the two at() calls below, which need both entries to exist.
    QCOMPARE(requests.size(), 2);
    // A missing or empty "fields" array gives an empty object here, so the comparisons below fail
    // with an empty text and do not crash.
    const auto firstField = [](const QJsonObject& request) {
        return request.value("fields").toArray().first().toObject();
    };
    QCOMPARE(requests.at(0).value("cmd").toString(), QString("getinternal"));
    // Rows pass "Note" and "NOTE" as well, so this is the check that the field name is lower-cased
    // before the lookup.
    QCOMPARE(firstField(requests.at(0)).value("attributeName").toString(), QString("note"));
    QCOMPARE(requests.at(1).value("cmd").toString(), QString("set"));
    QCOMPARE(firstField(requests.at(1)).value("value").toString(), value);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestGrammar)
#include "tst_grammar.moc"
