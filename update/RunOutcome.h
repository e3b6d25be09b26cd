// How an update procedure ended, for the front ends that report it (the command line's exit
// status, for one) without reading the log's text.
#pragma once

namespace nalvik {

enum class TRunOutcome {
    None,       // nothing has run yet
    Completed,  // programmed and committed; for the mode query: the module's version was read
    NoAdapter,  // the adapter could not be opened
    Cancelled,  // the user chose Cancel at a question
    Refused,    // the module's firmware version or board is not one this program updates
    Stopped,    // the user stopped the run
    NoAnswer,   // the module stopped answering
    Failed,     // the module answered, but the image could not be written, verified or committed
};

const char* RunOutcomeName(TRunOutcome outcome);

}  // namespace nalvik
