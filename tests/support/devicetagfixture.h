#pragma once

// Device tags as the agent lists them, for the tag tests in- and out of process.

#include "agentfixture.h"

namespace AgentTest {

// The internal lists a tag write looks its tag up in.
const QString available = QStringLiteral("tag-getlist-available-internal");
const QString assigned = QStringLiteral("tag-getlist-assigned-internal");

// A tag with the times and users the agent keeps; only "id" and "name" ever travel
// back or show.
inline QJsonObject listedTag(int id, const QString& name)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("creatTime"), 1700000000000.0},
                       {QStringLiteral("updateTime"), 1700000100000.0},
                       {QStringLiteral("createdByUserId"), 3},
                       {QStringLiteral("updatedByUserId"), 4}};
}

// An answer to cmd listing tags; "cfTags" is left out when there are none.
inline QJsonObject tagAnswer(const QString& cmd, const QJsonArray& tags, int res = 0,
                             const QString& errorText = QString())
{
    QJsonObject json = FakeAgent::answer(cmd, QJsonArray(), res, errorText);
    if (!tags.isEmpty())
        json.insert(QStringLiteral("cfTags"), tags);
    return json;
}

} // namespace AgentTest
