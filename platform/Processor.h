// Keeps a program's threads on one processor.
//
// Every answer of a programming run passes from the thread that receives the bytes to the
// notification thread and on to the thread that runs the procedure, which writes the next
// request. A thread woken on another, idle processor starts tens of microseconds later than one
// woken on the processor of the thread that wakes it; over the 15,000 answers of a run that is
// seconds of a silent line. The threads take turns rather than run side by side, so one
// processor serves them all.
#pragma once

namespace nalvik {

// Confines the calling thread, and every thread it starts from now on, to the processor it is
// running on (or, where it may not stay there, the first one it may use). Front ends call it
// first thing in main(), before any thread exists. Returns the processor, or -1 where the
// system refused and nothing changed.
int KeepToOneProcessor();

}  // namespace nalvik
