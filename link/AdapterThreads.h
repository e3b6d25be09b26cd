// The adapter connection's two worker threads. Each sees only the small port it needs of its
// connection: the serial channel, the event that says bytes wait, and a sink for line faults
// (and, the receive thread, one for decoded frames).
#pragma once

#include <cstdint>
#include <functional>

#include "link/FrameCodec.h"
#include "link/driver/SerialChannel.h"
#include "platform/Event.h"
#include "platform/Thread.h"

namespace nalvik {

// What a worker thread may touch of its connection.
struct TLinkPort {
    ISerialChannel& Channel;
    TEvent& DataEvent;                               // set when bytes wait in the channel
    std::function<void(std::uint8_t code)> OnFault;  // a status code for the event log
};

// Waits for bytes on the channel and sets DataEvent when some arrived; a device that is gone is
// reported once.
class TAdaThread {
public:
    explicit TAdaThread(const TLinkPort& port);
    ~TAdaThread();  // stops the thread and waits for it
    void Stop() { StopEvent.Set(); }

private:
    void Execute();

    TLinkPort Port;
    TEvent StopEvent;
    TThread Thread;  // last: starts once everything above exists
};

// Waits for DataEvent, reads what waits in the channel and decodes it: each accepted frame goes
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
