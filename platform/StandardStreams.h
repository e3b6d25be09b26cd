// Standard streams that cannot hurt a run: a reader that goes away or a descriptor closed by
// whoever started the program never stops a run half-way or lets output into the adapter's line.
#pragma once

namespace nalvik {

// Call first in main, before anything opens a file. Opens /dev/null on any of descriptors 0, 1
// and 2 that are closed, so that no device opened later lands on them and receives the log, and
// ignores SIGPIPE, so that writing to a pipe nobody reads fails instead of ending the process.
void SecureStandardStreams();

}  // namespace nalvik
