#pragma once

namespace CFAdaptor {

void printHelp();
void printCodecs();

} // namespace CFAdaptor
