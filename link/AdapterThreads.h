// The adapter connection's two worker threads. Each sees only the small port it needs of its
// connection: the driver's handle, the event that says bytes wait, and (the receive thread) a
// sink for decoded frames and one for line faults.
#pragma once

#include <cstdint>
#include <functional>

#include "link/FrameCodec.h"
#include "link/driver/DriverCalls.h"
#include "platform/Event.h"
#include "platform/Thread.h"

namespace nalvik {

// What a worker thread may touch of its connection.
struct TLinkPort {
    FT_HANDLE Handle;
    TEvent& DataEvent;                               // set when bytes wait in the driver
    std::function<void(std::uint8_t code)> OnFault;  // a status code for the event log
};

// Waits for the driver's receive event and sets DataEvent when bytes wait; a device that is
// gone is reported once.
class TAdaThread {
public:
    explicit TAdaThread(const TLinkPort& port);
    ~TAdaThread();  // stops the thread and waits for it
    void Stop() { StopEvent.Set(); }

    TEvent NotifyEvent;  // handed to the driver

private:
    void Execute();

    TLinkPort Port;
    TEvent StopEvent;
    DWORD WaitingBytes = 0;
    TThread Thread;  // last: starts once everything above exists
};

// Waits for DataEvent, reads what waits in the driver and decodes it: each accepted frame goes
// to onFrame, each fault of the line to the port's OnFault, both on this thread.
class TRcvThread {
public:
    using FrameSink =
        std::function<void(std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload)>;

    TRcvThread(const TLinkPort& port, FrameSink onFrame);
    ~TRcvThread();  // stops the thread and waits for it
    void Stop() { StopEvent.Set(); }

private:
    void Execute();
    void ReadFrames();

    TLinkPort Port;
    TEvent StopEvent;
    TFrameDecoder Decoder;
    TThread Thread;  // last: starts once everything above exists
};

}  // namespace nalvik
