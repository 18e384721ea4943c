#pragma once

#include <QString>

namespace CFAdaptor {

// Whether text, as a whole, is an e-mail address in the basic form that e-mail field
// values and the device's assigned user must have; error says why not.
bool checkEmailAddress(const QString& text, QString& error);

} // namespace CFAdaptor
