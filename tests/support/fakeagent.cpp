/*
 * Drives a scripted agent that runs as a separate process, and reads back what it logged. The
 * reply methods append JSON steps to m_steps and return the object, so calls can be chained;
 * start() writes the steps to a file in a temporary directory, launches the program and waits
 * until it says it is ready. Steps therefore have to be added before start(), and they are kept
 * across starts. The process reports through a log file, which the query methods parse afresh on
 * every call, so call stop() first to see the whole log.
 */
#include "fakeagent.h"

#include "clirunner.h"
#include "jsontext.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

const QString FakeAgent::firstPath = QStringLiteral("/tmp/cfipc0");
const QString FakeAgent::secondPath = QStringLiteral("/tmp/cfipc_nonroot0");

namespace {

// One piece of output in a step. Base64 lets bytes that are not valid JSON or UTF-8 travel inside
// the JSON script: "{}" becomes "e30=".
QJsonObject chunk(const QByteArray& bytes, int delayMs = 0)
{
    return QJsonObject{{QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())},
                       {QStringLiteral("delayMs"), delayMs}};
}

using JsonText::compact;

} // namespace

FakeAgent::FakeAgent() : m_dir(QDir::tempPath() + QStringLiteral("/fakeagent-XXXXXX"))
{
    // The agent's error messages appear on the test's own standard error, while its standard
    // output stays readable for the "ready" line that start() waits for.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

FakeAgent::~FakeAgent()
{
    // Ends the process even when a failed check leaves the test function early.
    stop();
}

QJsonObject FakeAgent::answer(const QString& cmd, const QJsonArray& fields, int res,
                              const QString& errorText)
{
    // Only "cmd" is unconditional: an empty list, a zero res and an empty text leave their keys
    // out, so answer("x") is just {"cmd":"x"}.
    QJsonObject json{{QStringLiteral("cmd"), cmd}};
    if (!fields.isEmpty())
        json.insert(QStringLiteral("fields"), fields);
    if (res != 0)
        json.insert(QStringLiteral("res"), res);
    if (!errorText.isEmpty())
        json.insert(QStringLiteral("errorText"), errorText);
    return json;
}

QJsonObject FakeAgent::failure(const QString& cmd, const QString& errorText, int res)
{
    return answer(cmd, QJsonArray(), res, errorText);
}

QJsonObject FakeAgent::field(const QString& name, const QJsonValue& value, const QString& type,
                             const QString& permission, const QStringList& scopes)
{
    QJsonObject json{
        {QStringLiteral("attributeName"), name},
        {QStringLiteral("attributeType"), type},
        {QStringLiteral("scriptPermission"), permission},
        {QStringLiteral("attributeDefinitionScope"), QJsonArray::fromStringList(scopes)}};
    // A null value is still written, as "value":null; only an undefined one leaves the key out.
    if (!value.isUndefined())
        json.insert(QStringLiteral("value"), value);
    return json;
}

FakeAgent& FakeAgent::addStep(const QJsonArray& chunks, bool close)
{
    m_steps.append(
        QJsonObject{{QStringLiteral("chunks"), chunks}, {QStringLiteral("close"), close}});
    return *this;
}

FakeAgent& FakeAgent::reply(const QJsonObject& answer, int delayMs)
{
    return addStep(QJsonArray{chunk(compact(answer), delayMs)}, false);
}

FakeAgent& FakeAgent::replyArray(const QJsonArray& answer)
{
    return addStep(QJsonArray{chunk(compact(answer))}, false);
}

FakeAgent& FakeAgent::replyRaw(const QByteArray& bytes, bool closeAfter)
{
    return addStep(QJsonArray{chunk(bytes)}, closeAfter);
}

// The delay is attached to each piece, not to the step as a whole: three pieces with a delay of
// 100 carry 100 each.
FakeAgent& FakeAgent::replyPieces(const QList<QByteArray>& pieces, int delayMs, bool closeAfter)
{
    QJsonArray chunks;
    for (const QByteArray& piece : pieces)
        chunks.append(chunk(piece, delayMs));
    return addStep(chunks, closeAfter);
}

FakeAgent& FakeAgent::replyThenEarly(const QJsonObject& answer, const QJsonObject& next)
{
    // The second answer is a chunk of the same step, marked to follow the peer's reading of the
    // first, so it does not take a step of its own.
    QJsonObject early = chunk(compact(next));
    early.insert(QStringLiteral("afterPeerRead"), true);
    return addStep(QJsonArray{chunk(compact(answer)), early}, false);
}

FakeAgent& FakeAgent::replyHuge(qint64 bytes)
{
    // Only the size goes into the script, which stays small however large the answer is. The cast
    // to double is exact up to 2^53.
    return addStep(QJsonArray{QJsonObject{{QStringLiteral("huge"), static_cast<double>(bytes)}}},
                   false);
}

FakeAgent& FakeAgent::replyHugeTemplates(qint64 bytes, bool closeAfter)
{
    return addStep(QJsonArray{QJsonObject{{QStringLiteral("huge"), static_cast<double>(bytes)},
                                          {QStringLiteral("form"), QStringLiteral("templates")}}},
                   closeAfter);
}

FakeAgent& FakeAgent::flood()
{
    return addStep(QJsonArray{QJsonObject{{QStringLiteral("flood"), true}}}, false);
}

FakeAgent& FakeAgent::floodUnread(qint64 limitBytes, int abortAfterMs)
{
    // Built without addStep because this step carries "onConnect" and has no "close" key. A
    // negative abortAfterMs leaves the abort out, while 0 is passed on.
    QJsonObject step{
        {QStringLiteral("onConnect"), true},
        {QStringLiteral("chunks"),
         QJsonArray{QJsonObject{{QStringLiteral("flood"), true},
                                {QStringLiteral("limit"), static_cast<double>(limitBytes)}}}}};
    if (abortAfterMs >= 0)
        step.insert(QStringLiteral("abortAfterMs"), abortAfterMs);
    m_steps.append(step);
    return *this;
}

FakeAgent& FakeAgent::replyGarbage()
{
    return replyRaw("garbage, not JSON");
}

FakeAgent& FakeAgent::closeWithoutAnswer()
{
    return addStep(QJsonArray(), true);
}

FakeAgent& FakeAgent::closeMidAnswer(const QJsonObject& answer)
{
    const QByteArray bytes = compact(answer);
    // The first half, rounded down: the 11 bytes of {"cmd":"x"} are cut to {"cmd, which cannot
    // parse because the closing brace is missing.
    return addStep(QJsonArray{chunk(bytes.left(bytes.size() / 2))}, true);
}

FakeAgent& FakeAgent::silence()
{
    // Differs from closeWithoutAnswer() only in the close flag: nothing is sent and the step does
    // not ask for the connection to be closed.
    return addStep(QJsonArray(), false);
}

QString FakeAgent::ownPath(int n) const
{
    // A path inside the temporary directory passes the check in start(), so it can be used outside
    // isolated.sh too.
    return m_dir.filePath(QStringLiteral("agent%1").arg(n));
}

bool FakeAgent::start(const QStringList& paths, int uid)
{
    m_error.clear();
    m_privilegeDropFailed = false;
    for (const QString& path : paths) {
        // Cleaning the path first makes spellings such as "/tmp//cfipc0" match as well. This check
        // has to stay ahead of the removal of socket files below, which would otherwise delete the
        // socket of a real agent on the machine.
        const QString clean = QDir::cleanPath(path);
        if (!tmpIsIsolated() && (clean == firstPath || clean == secondPath)) {
            m_error = QStringLiteral("refusing to listen on %1 outside isolated.sh").arg(path);
            return false;
        }
    }
    // Checked before the log and the script are touched, since a running agent still uses that
    // directory.
    if (m_process.state() != QProcess::NotRunning) {
        m_error = QStringLiteral("the fake agent is running already");
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a directory for the fake agent");
        return false;
    }
    // An agent of another user must be able to make its socket there.
    if (uid >= 0)
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther);
    // A fresh log for each start.
    QFile::remove(m_dir.filePath(QStringLiteral("log.jsonl")));
    m_paths = paths;
    QFile script(m_dir.filePath(QStringLiteral("script.json")));
    if (!script.open(QIODevice::WriteOnly) || script.write(compact(m_steps)) < 0) {
        m_error = QStringLiteral("cannot write the fake agent's script");
        return false;
    }
    // Flushes the buffered script to disk before the child opens it.
    script.close();
    // A socket file left by an earlier agent of another user could not be replaced.
    for (const QString& path : paths)
        QFile::remove(path);

    QStringList args{QStringLiteral("--script"), script.fileName(), QStringLiteral("--log"),
                     m_dir.filePath(QStringLiteral("log.jsonl"))};
    if (uid >= 0)
        args << QStringLiteral("--uid") << QString::number(uid);
    args << paths;
    m_process.start(QString::fromLocal8Bit(qgetenv("QUENVAR_FAKE_AGENT")), args);
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start the fake agent: %1").arg(m_process.errorString());
        return false;
    }
    QByteArray said;
    // The line may arrive in pieces, such as "rea" and then "dy\n". The loop ends at the line end,
    // after five seconds without output, or when the process closes.
    while (!said.contains('\n') && m_process.waitForReadyRead(5000))
        said += m_process.readAllStandardOutput();
    if (said.trimmed() == "ready")
        return true;
    m_process.waitForFinished(5000);
    // Exit code 3 is taken as a failed change of user. The exit status is checked too, because a
    // process ended by signal 3 would also report 3 as its exit code.
    m_privilegeDropFailed =
        m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 3;
    m_error =
        QStringLiteral("the fake agent did not get ready (exit code %1)").arg(m_process.exitCode());
    return false;
}

void FakeAgent::stop()
{
    // Makes a second call harmless, as when the destructor follows an explicit stop().
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The end of its standard input is the agent's cue to finish by itself; it is killed only if
    // it has not done so within five seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QList<QJsonObject> FakeAgent::logEntries() const
{
    QList<QJsonObject> entries;
    QFile log(m_dir.filePath(QStringLiteral("log.jsonl")));
    // Without a log, as before the first start(), the list is empty, so the query methods report
    // nothing instead of failing.
    if (!log.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& line : log.readAll().split('\n')) {
        // Splitting after the last line end yields an empty piece, which would otherwise become an
        // empty entry.
        if (!line.isEmpty())
            entries.append(QJsonDocument::fromJson(line).object());
    }
    return entries;
}

namespace {

// Picks the entries of one event and decodes their bytes, in log order.
QList<QByteArray> bytesOf(const QList<QJsonObject>& entries, const QString& event)
{
    QList<QByteArray> result;
    for (const QJsonObject& entry : entries) {
        if (entry.value(QStringLiteral("event")).toString() == event)
            result.append(QByteArray::fromBase64(
                entry.value(QStringLiteral("base64")).toString().toLatin1()));
    }
    return result;
}

} // namespace

QList<QByteArray> FakeAgent::requests() const
{
    return bytesOf(logEntries(), QStringLiteral("request"));
}

QList<QJsonObject> FakeAgent::requestObjects() const
{
    QList<QJsonObject> objects;
    for (const QByteArray& request : requests())
        objects.append(QJsonDocument::fromJson(request).object());
    return objects;
}

QList<QByteArray> FakeAgent::leftovers() const
{
    return bytesOf(logEntries(), QStringLiteral("leftover"));
}

QList<qint64> FakeAgent::flooded() const
{
    QList<qint64> sizes;
    for (const QJsonObject& entry : logEntries()) {
        if (entry.value(QStringLiteral("event")).toString() == QLatin1String("flooded"))
            sizes.append(static_cast<qint64>(entry.value(QStringLiteral("bytes")).toDouble()));
    }
    return sizes;
}

// Returns an empty string when the check holds and a message for the test to show otherwise.
QString FakeAgent::floodStoppedPast(qint64 bound) const
{
    const QList<qint64> sizes = flooded();
    // With no flood or several, there is no single size to compare with the bound.
    if (sizes.size() != 1)
        return QStringLiteral("%1 floods ended, not one").arg(sizes.size());
    // Both limits are exclusive: with a bound of 1048576, sizes from 1048577 to 9437183 pass.
    if (sizes.first() <= bound || sizes.first() >= bound + 8 * 1024 * 1024)
        return QStringLiteral("the flood sent %1 bytes against a bound of %2")
            .arg(sizes.first())
            .arg(bound);
    return QString();
}

QStringList FakeAgent::connections() const
{
    // A path is listed once per connection, so two connections to the same socket give it twice.
    QStringList paths;
    for (const QJsonObject& entry : logEntries()) {
        if (entry.value(QStringLiteral("event")).toString() == QLatin1String("connect"))
            paths.append(entry.value(QStringLiteral("path")).toString());
    }
    return paths;
}
