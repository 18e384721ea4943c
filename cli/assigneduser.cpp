/*
 * Checks an email address locally, then sends it in one request and renders the answer.
 */
#include "assignedusercommands.h"
#include "commandsteps_p.h"

namespace CFAdaptor {

using namespace Steps;

CFResult ipcUserSet(const QString& email, OutFormat format, AgentConnection&& agent)
{
    // Only a zero-length address stops here; one made of blanks goes on to checkEmailAddress.
    if (email.isEmpty())
        return {1, QStringLiteral("User email is mandatory parameter")};
    QString error;
    if (!checkEmailAddress(email, error))
        return {1, error};
    return renderedRead(
        agent,
        [&] {
            CFOperation req = request(CFOperation::OperationTypeUserSet);
            req.cmdParams.append(email);
            return req;
        },
        format);
}

} // namespace CFAdaptor
