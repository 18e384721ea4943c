// The manual page made from the help text: how help text becomes roff, and the
// page that the build made from the built binary's help.
#include "cfunmanageddevice.h"
#include "clirunner.h"
#include "helptoroff.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The first tests feed short strings to the ManPage functions. The ones whose names begin with
// builtPage look at the finished page that initTestCase loads.
class TestManPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void text_data();
    void text();
    void tag_data();
    void tag();
    void line_data();
    void line();
    void page();
    void pageRefused_data();
    void pageRefused();
    void builtPageHasEveryEntry();
    void builtPageHasEveryDeviceKey();
    void builtPageSwitchesAnswer();

private:
    QString builtPage;
};

// QtTest runs this first and skips the other tests if it fails, so they can count on the page
// having been read. If the variable is unset, the file name is empty and opening it fails here.
void TestManPage::initTestCase()
{
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QFile file(QString::fromLocal8Bit(qgetenv("QUENVAR_MAN_PAGE")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    builtPage = QString::fromUtf8(file.readAll());
}

void TestManPage::text_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("roff");

    QTest::newRow("backslash") << "a \\ b\\n"
                               << "a \\e b\\en";
    // The \% in front keeps roff from hyphenating the word, and \- prints a real minus that can be
    // copied into a shell. Inside a switch each hyphen is changed, even the one in UTF-8.
    QTest::newRow("switch in prose") << "use --stdin=UTF-8 here"
                                     << "use \\%\\-\\-stdin=UTF\\-8 here";
    QTest::newRow("switch in parentheses") << "(--ids)"
                                           << "\\%(\\-\\-ids)";
    QTest::newRow("negative number") << "from -2147483648 to"
                                     << "from \\%\\-2147483648 to";
    QTest::newRow("quoted literal") << "see 'org-set' there"
                                    << "see \\%'org\\-set' there";
    // Ordinary words keep their plain hyphens: they neither begin with one nor stand in quotes.
    QTest::newRow("hyphenated words") << "comma-separated, read-only"
                                      << "comma-separated, read-only";
    QTest::newRow("runs of blanks") << "on error:   exit"
                                    << "on error:   exit";
}

void TestManPage::text()
{
    QFETCH(QString, help);
    QFETCH(QString, roff);
    QCOMPARE(ManPage::roffText(help), roff);
}

void TestManPage::tag_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("roff");

    QTest::newRow("command") << "tag-get"
                             << "\\%\\fBtag\\-get\\fR";
    // The command word is bold and the placeholder's text italic, with its brackets and quotes in
    // the normal font. Each word gets its own \%, also inside the placeholder, so a line can still
    // break between words.
    QTest::newRow("placeholders")
        << "set <attribute name> \"<value / comma-separated list>\""
        << "\\%\\fBset\\fR \\%<\\fIattribute \\%name\\fR> \\%\"<\\fIvalue \\%/ "
           "\\%comma\\-separated \\%list\\fR>\"";
    QTest::newRow("switch with a value") << "--stdin[=<codepage>]"
                                         << "\\%\\fB\\-\\-stdin\\fR[=<\\fIcodepage\\fR>]";
    QTest::newRow("two switches") << "--ids, --names"
                                  << "\\%\\fB\\-\\-ids\\fR, \\%\\fB\\-\\-names\\fR";
    // Without a closing bracket it is not a placeholder, so the word after it is bold like a
    // command and not italic.
    QTest::newRow("unclosed placeholder") << "get <name"
                                          << "\\%\\fBget\\fR \\%<\\fBname\\fR";
    // The bold stops before the backslash and starts again after it, leaving \e in the normal
    // font.
    QTest::newRow("backslash") << "a\\b"
                               << "\\%\\fBa\\fR\\e\\fBb\\fR";
}

void TestManPage::tag()
{
    QFETCH(QString, help);
    QFETCH(QString, roff);
    QCOMPARE(ManPage::roffTag(help), roff);
}

void TestManPage::line_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("roff");

    // Roff takes a line that begins with a dot or an apostrophe as a request and would not print
    // it. The \& has no width and moves the character away from the start of the line.
    QTest::newRow("leading dot") << ".profile is read"
                                 << "\\&.profile is read";
    QTest::newRow("leading quote") << "'secure' fields"
                                   << "\\&'secure' fields";
    QTest::newRow("dot and quote inside") << "a 'b' c."
                                          << "a 'b' c.";
    QTest::newRow("leading escape") << "\\fBx\\fR"
                                    << "\\fBx\\fR";
}

void TestManPage::line()
{
    QFETCH(QString, text);
    QFETCH(QString, roff);
    QCOMPARE(ManPage::roffLine(text), roff);
}

// Headings, entries, the entries under an entry, and prose, as the help text lays
// them out by indentation.
void TestManPage::page()
{
    // Prose that holds " - " must not become an entry: "exit codes: 0 - Success" has a colon
    // before the dash. "Group one:" has no dash and ends in a colon, so it is a subheading.
    const QString help = QStringLiteral("tool - Does things.\n"
                                        "  --flag - a switch\n"
                                        "\n"
                                        "Usage:\n"
                                        "  run - runs\n"
                                        "  Group one:\n"
                                        "    do <thing> - does it\n"
                                        "        hint: .dot and 'quote'\n"
                                        "        --opt[=<x>] - a modifier\n"
                                        "    undo - undoes it\n"
                                        "Output format:\n"
                                        "  exit codes: 0 - Success\n"
                                        "    on error: 1\n"
                                        "  to read: echo $?\n"
                                        "\n");
    const QString pageTemplate = QStringLiteral(".TH T 1 \"@DATE@\" \"tool @VERSION@\"\n"
                                                ".SH NAME\n@NAME@\n.SH OPTIONS\n@OPTIONS@\n"
                                                "@SECTIONS@\n");
    // Entries before the first heading go to OPTIONS, and "Usage:" becomes COMMANDS while the
    // other heading is just put in capitals. Lines indented under an entry or prose line are
    // wrapped in .RS and .RE. The first prose line after a heading needs no .PP.
    const QString expected = QStringLiteral(".TH T 1 \"2026-01-02\" \"tool 1.2.3\"\n"
                                            ".SH NAME\n"
                                            "tool \\- Does things\n"
                                            ".SH OPTIONS\n"
                                            ".TP\n\\%\\fB\\-\\-flag\\fR\na switch\n"
                                            ".SH\nCOMMANDS\n"
                                            ".TP\n\\%\\fBrun\\fR\nruns\n"
                                            ".SS\nGroup one\n"
                                            ".TP\n\\%\\fBdo\\fR \\%<\\fIthing\\fR>\ndoes it\n"
                                            ".RS\n"
                                            ".PP\nhint: .dot and \\%'quote'\n"
                                            ".TP\n\\%\\fB\\-\\-opt\\fR[=<\\fIx\\fR>]\na modifier\n"
                                            ".RE\n"
                                            ".TP\n\\%\\fBundo\\fR\nundoes it\n"
                                            ".SH\nOUTPUT FORMAT\n"
                                            "exit codes: 0 \\%\\- Success\n"
                                            ".RS\n.PP\non error: 1\n.RE\n"
                                            ".PP\nto read: echo $?\n");
    QString page;
    QString error;
    QVERIFY2(ManPage::pageFromHelp(pageTemplate, help, "1.2.3", "2026-01-02", page, error),
             qPrintable(error));
    QCOMPARE(page, expected);
}

void TestManPage::pageRefused_data()
{
    QTest::addColumn<QString>("pageTemplate");
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("error");

    // The two help rows use a template with its markers in place, so the help text alone can cause
    // their refusal.
    const QString allMarkers = QStringLiteral("@NAME@ @OPTIONS@ @SECTIONS@");
    QTest::newRow("empty help") << allMarkers << QString()
                                << "the help text does not begin with a \"name - summary\" line";
    QTest::newRow("no name line") << allMarkers << "Usage:\n  run - runs\n"
                                  << "the help text does not begin with a \"name - summary\" line";
    QTest::newRow("no sections marker") << "@NAME@ @OPTIONS@"
                                        << "tool - does\n"
                                        << "the page template has no @SECTIONS@";
}

void TestManPage::pageRefused()
{
    QFETCH(QString, pageTemplate);
    QFETCH(QString, help);
    QFETCH(QString, error);
    QString page;
    QString reason;
    // The version and date are mere fillers, since the call is expected to fail before a page
    // comes of them.
    QVERIFY(!ManPage::pageFromHelp(pageTemplate, help, "1", "2", page, reason));
    QCOMPARE(reason, error);
}

// Each command word and each switch that heads an entry of the help text heads an
// entry of the page.
void TestManPage::builtPageHasEveryEntry()
{
    const QStringList help = QString::fromUtf8(readTestData("help.txt")).split('\n');
    // A line counts when it is indented, begins with a word or a -- switch, and has " - " with no
    // colon before it. The colon rule leaves out prose such as "exit codes: 0 - Success".
    const QRegularExpression entry(QStringLiteral("^ +((?:--)?[a-z][a-z-]*)[^:]*? - "));
    QStringList words;
    for (const QString& line : help) {
        const QRegularExpressionMatch match = entry.match(line);
        // Several entries can begin with the same word, so each word is kept once and the count
        // below is of different words.
        if (match.hasMatch() && !words.contains(match.captured(1)))
            words << match.captured(1);
    }
    // The nineteen command words and the modifiers --direct-out, --stdin and --ids.
    QCOMPARE(words.size(), 22);
    for (const QString& word : words) {
        QString typed = word;
        typed.replace(QLatin1Char('-'), QLatin1String("\\-"));
        // The closing \fR makes the match exact: the page's entry for a longer word such as
        // tag-get does not pass for one called tag. The \% is left alone by arg because no digit
        // follows it.
        const QString tag = QStringLiteral(".TP\n\\%\\fB%1\\fR").arg(typed);
        QVERIFY2(builtPage.contains(tag), qPrintable(word));
    }
}

// The unmanaged-device section describes the record's keys by hand: each key of the
// record heads an entry there (a name in bold in a tag line, not one of the examples),
// and no entry there names a key the record does not have.
void TestManPage::builtPageHasEveryDeviceKey()
{
    CFAdaptor::CFUnmanagedDevice device;
    // Written only when set: the request form then holds every key.
    device.assignToDeviceUser = true;
    const QStringList keys = device.toJson(false).keys();
    QCOMPARE(keys.size(), 15);

    const QString heading = QStringLiteral(".SH UNMANAGED DEVICES\n");
    const int start = builtPage.indexOf(heading);
    QVERIFY2(start >= 0, qPrintable(heading));
    // The search starts after this section's own heading. If no other follows, indexOf gives -1
    // and the section runs to the end of the page. The blank after .SH means that only a heading
    // with its title on the same line ends the section.
    const int end = builtPage.indexOf(QLatin1String("\n.SH "), start + heading.size());
    const QString section = builtPage.mid(start, end < 0 ? -1 : end - start);

    // MultilineOption lets the anchors match at line breaks, and a dot does not cross one, so this
    // captures just the line after .TP.
    const QRegularExpression tagLine(QStringLiteral("^\\.TP\\n(.*)$"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpression boldName(QStringLiteral("\\\\fB([A-Za-z]+)\\\\fR"));
    QStringList named;
    QRegularExpressionMatchIterator tags = tagLine.globalMatch(section);
    while (tags.hasNext()) {
        // One tag line may name several keys, so each bold name in it is collected.
        QRegularExpressionMatchIterator names = boldName.globalMatch(tags.next().captured(1));
        while (names.hasNext())
            named << names.next().captured(1);
    }
    named.removeDuplicates();
    named.sort();
    // QJsonObject lists its keys sorted.
    QCOMPARE(named, keys);
}

// The build-information switches are listed by hand: each must be one that the binary
// answers.
void TestManPage::builtPageSwitchesAnswer()
{
    // These entries use the .B request, whereas entries made from the help text use \fB, so the
    // pattern does not pick up the generated ones.
    const QRegularExpression entry(QStringLiteral("^\\.TP\\n\\.B (\\\\-[a-z\\\\-]+)$"),
                                   QRegularExpression::MultilineOption);
    QStringList switches;
    QRegularExpressionMatchIterator matches = entry.globalMatch(builtPage);
    while (matches.hasNext())
        switches << matches.next().captured(1).replace(QLatin1String("\\-"), QLatin1String("-"));
    // Without a fixed count, a pattern that matched nothing would leave the loop below empty and
    // the test would pass.
    QCOMPARE(switches.size(), 7);
    for (const QString& name : switches) {
        const CliRun run = runCli({name});
        // An unknown switch could also end the run normally, so the answer must come on standard
        // output, with exit code 0 and nothing on standard error.
        QVERIFY2(run.finished && run.exitCode == 0 && !run.out.isEmpty() && run.err.isEmpty(),
                 qPrintable(name));
    }
}

// This main creates a QCoreApplication but nothing graphical, so the tests run without a display.
QTEST_GUILESS_MAIN(TestManPage)
#include "tst_manpage.moc"
