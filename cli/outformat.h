#pragma once

namespace CFAdaptor {

// How a handler renders the agent's answer; the command line always passes OutFormatText.
enum OutFormat
{
    OutFormatText = 0,
    OutFormatJson = 1
};

} // namespace CFAdaptor
