/*
 * Joins the adapter, main module and peer into one world that a PC can open like a device. What
 * the PC writes enters through FromPc, picks up byte faults and line timing, and reaches the
 * adapter; what the adapter sends comes back through ToPc to the open port or to an external PC.
 * The options decide whether that return is immediate or timed by the line, the USB link or both.
 * One lock covers the PC's calls, the ticker thread and the scheduler's actions.
 */
#include "sim/SimWorld.h"

#include "sim/SimPort.h"
#include "update/Boards.h"

namespace nalvik::sim {

using namespace module;

namespace {
constexpr unsigned StatusChangesEvery = 4;   // ticks: the module's state changes now and then
constexpr unsigned AcknowledgeAskEvery = 3;  // ticks between the peer's requests
}  // namespace

TSimWorld::TSimWorld(TSimOptions options)
    : MainModule(options.Module),
      Adapter(Bus,
              [this](const std::uint8_t* bytes, int count, TimePoint t) { ToPc(bytes, count, t); }),
      Random(options.Seed),
      Options(std::move(options)),
      ByteTime(
          std::chrono::nanoseconds(static_cast<std::int64_t>(BitsPerByte / BaudRate * 1e9 + 0.5))),
      Scheduler([this](const std::function<void(TimePoint)>& action, TimePoint due) {
          // Scheduled actions take the same lock as the PC's calls, so a late answer or delivery
          // cannot run in the middle of a write. They get the due time, not the present one, which
          // keeps simulated time exact.
          std::lock_guard guard(Lock);
          action(due);
      }) {
    if (Options.Firmware) MainModule.HoldFirmware(*Options.Firmware);
    // Comes after HoldFirmware, whose copy of the image would overwrite the changed block.
    if (Options.ChangedBlock) MainModule.ChangeBlock(*Options.ChangedBlock);
    Bus.Attach(&MainModule);
    Bus.Attach(&Peer);
    Bus.SetListener(&Adapter);
    MainModule.Later = [this](TimePoint when, std::function<void(TimePoint)> action) {
        Scheduler.At(when, std::move(action));
    };
    if (Options.Usb)
        Usb.emplace(
            *Options.Usb, Clock::now(),
            [this](TimePoint when, std::function<void(TimePoint)> action) {
                Scheduler.At(when, std::move(action));
            },
            [this](const std::uint8_t* bytes, int count) { Deliver(bytes, count); });
    MainModule.RowSize = Options.RowSize;
    if (Options.ResetRate > 0 || Options.SwapRate > 0)
        MainModule.OnRequest = [this](const TLanMsg& request) { return ModuleFault(request); };
    // Started last, because a tick uses the bus and the nodes attached above. An interval of zero
    // means no thread and no ticks of its own.
    if (Options.NodeInterval.count() > 0) Ticker = std::thread([this] { TickerLoop(); });
}

TSimWorld::~TSimWorld() {
    // The ticker is joined before Lock is taken: a tick needs that lock, so joining while holding
    // it could wait for ever.
    if (Ticker.joinable()) {
        {
            std::lock_guard guard(TickerLock);
            TickerStop = true;
        }
        TickerWake.notify_all();
        Ticker.join();
    }
    std::lock_guard guard(Lock);
    // A device handle may still share the port; after this its writes fail instead of reaching a
    // world that is gone.
    if (Port) Port->Forget();
}

TDeviceOpener TSimWorld::Opener() {
    return [this](const std::string& description) { return Open(description); };
}

TBackend TSimWorld::Backend() {
    return {"sim",
            "in the simulator",
            TOpenBy::Description | TOpenBy::Serial,
            false,
            [this] {
                return std::vector<TDeviceInfo>{{Options.Description, Options.Serial, "sim"}};
            },
            [this](const TDeviceAddress& address) {
                if (address.By != TOpenBy::Serial) return Open(address.Text);
                // A matching serial number is turned into the description, so both ways of opening
                // pass the same checks in Open.
                if (address.Text == Options.Serial) return Open(Options.Description);
                TOpenResult result;
                result.Reason = "the simulated adapter's serial number is \"" + Options.Serial +
                                "\", not \"" + address.Text + "\"";
                return result;
            }};
}

TOpenResult TSimWorld::Open(const std::string& description) {
    std::lock_guard guard(Lock);
    TOpenResult result;
    if (description != Options.Description) {
        result.Reason =
            "the simulated adapter is \"" + Options.Description + "\", not \"" + description + "\"";
        return result;
    }
    if (!Plugged) {
        result.Reason = "the simulated adapter is unplugged";
        return result;
    }
    if (Port) {
        result.Status = FT_DEVICE_NOT_OPENED;
        result.Reason = "the simulated adapter is already open";
        return result;
    }
    Port = std::make_shared<TSimPort>(*this);
    Adapter.ResetLine();
    ++Opens;
    result.Status = FT_OK;
    result.Device = std::make_unique<TSimDeviceHandle>(Port, *this);
    return result;
}

void TSimWorld::Detach(TSimPort* port) {
    std::lock_guard guard(Lock);
    // The comparison leaves an open port alone when some other one is detached.
    if (Port.get() == port) Port.reset();
}

void TSimWorld::Unplug() {
    std::lock_guard guard(Lock);
    DeliverHeld();  // what the adapter sent before the cable went still arrives
    Plugged = false;
    // Bytes still scheduled for delivery are lost, since a port marked gone drops them.
    if (Port) Port->MarkGone();
}

void TSimWorld::Replug() {
    std::lock_guard guard(Lock);
    // The old port stays gone. The PC has to close its handle before Open will give it a new one.
    Plugged = true;
}

// Returns how many bytes were kept; out needs room for count. Each byte may be dropped first, and
// only a survivor may be corrupted. With both rates at zero no random numbers are drawn.
int TSimWorld::ApplyByteFaults(const std::uint8_t* in, int count, std::uint8_t* out) {
    if (Options.DropRate <= 0 && Options.CorruptRate <= 0) {
        std::copy(in, in + count, out);
        return count;
    }
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (chance(Random) < Options.DropRate) {
            ++BytesDropped;
            continue;
        }
        std::uint8_t b = in[i];
        if (chance(Random) < Options.CorruptRate) {
            // Flips exactly one bit, so the byte is sure to differ: bit 3 turns 0x0D into 0x05.
            b ^= static_cast<std::uint8_t>(1u << (Random() % 8));
            ++BytesCorrupted;
        }
        out[n++] = b;
    }
    return n;
}

void TSimWorld::FromPc(const std::uint8_t* bytes, int count) {
    std::lock_guard guard(Lock);
    std::uint8_t line[FrameBufferSize];
    const int n = ApplyByteFaults(bytes, std::min(count, FrameBufferSize), line);
    BytesToAdapter += static_cast<std::uint64_t>(count);
    TimePoint arrival = Clock::now();
    if (Usb) arrival = Usb->WriteLeaves(arrival);
    if (Options.LineDelay) {
        // The frame is decoded at the moment its last byte would reach the adapter; what the
        // adapter sends back is timed from there.
        TxBusyUntil = std::max(arrival, TxBusyUntil) + ByteTime * count;
        arrival = TxBusyUntil;
    }
    // With neither line delay nor USB timing, replies come back within the call below. They are
    // collected in Held and reach the PC as one delivery after it.
    HoldingReplies = !Options.LineDelay && !Usb;
    Adapter.FromPc(line, n, arrival);
    HoldingReplies = false;
    DeliverHeld();
}

void TSimWorld::ToPc(const std::uint8_t* bytes, int count, TimePoint t) {
    std::uint8_t line[FrameBufferSize];
    const int n = ApplyByteFaults(bytes, std::min(count, FrameBufferSize), line);
    BytesToPc += static_cast<std::uint64_t>(count);
    // Tested after the faults and the count, so these advance in the same way whether or not a PC
    // is connected.
    if (!Port && !ExternalPc) return;  // nobody listens: the bytes are lost, as on a real line
    if (!Options.LineDelay) {
        if (Usb)
            Usb->FromLine(line, n, t);
        else if (HoldingReplies)
            Held.insert(Held.end(), line, line + n);
        else
            Deliver(line, n);
        return;
    }
    // The receive direction has a busy time of its own, so traffic both ways can overlap.
    RxBusyUntil = std::max(t, RxBusyUntil) + ByteTime * count;
    if (Usb) {
        Usb->FromLine(line, n, RxBusyUntil);
        return;
    }
    // The action runs after this method returns, when the local line buffer no longer exists, so
    // it needs its own copy.
    std::vector<std::uint8_t> chunk(line, line + n);
    Scheduler.At(RxBusyUntil, [this, chunk = std::move(chunk)](TimePoint) {
        Deliver(chunk.data(), static_cast<int>(chunk.size()));
    });
}

void TSimWorld::Deliver(const std::uint8_t* bytes, int count) {
    // An open port takes precedence over the external PC. Bytes that come due after the port has
    // closed go to the external PC if there is one, and are otherwise lost.
    if (Port)
        Port->Deliver(bytes, count);
    else if (ExternalPc)
        ExternalPc(bytes, count);
}

void TSimWorld::DeliverHeld() {
    if (Held.empty()) return;
    Deliver(Held.data(), static_cast<int>(Held.size()));
    Held.clear();  // keeps its room: no allocation once it has grown
}

void TSimWorld::ConnectExternalPc(std::function<void(const std::uint8_t*, int)> send) {
    std::lock_guard guard(Lock);
    ExternalPc = std::move(send);
}

void TSimWorld::ReceiveFromPc(const std::uint8_t* bytes, int count) {
    while (count > 0) {
        // FromPc takes no more than FrameBufferSize bytes from one call. The lock is taken afresh
        // for each piece, so other actions may run in between.
        const int piece = std::min(count, FrameBufferSize);
        FromPc(bytes, piece);
        bytes += piece;
        count -= piece;
    }
}

void TSimWorld::TickNodes() {
    std::lock_guard guard(Lock);
    const TimePoint now = Clock::now();
    ++Ticks;
    // Ticks 1 to 3 send status 0, 4 to 7 send 1, 8 to 11 send 2, and tick 12 starts again at 0.
    MainModule.BroadcastStatus(static_cast<std::uint8_t>(Ticks / StatusChangesEvery % 3), now, Bus);
    if (Ticks % AcknowledgeAskEvery == 0) Peer.AskForAcknowledgement(now, Bus);
}

void TSimWorld::SendLineStatus(std::uint8_t a, std::uint8_t b) {
    std::lock_guard guard(Lock);
    Adapter.SendLineStatus(a, b, Clock::now());
}

void TSimWorld::InjectFrame(std::uint8_t kind, const std::vector<std::uint8_t>& payload) {
    std::lock_guard guard(Lock);
    Adapter.SendFrame(kind, static_cast<std::uint8_t>(payload.size()), payload.data(),
                      Clock::now());
}

void TSimWorld::InjectBusMessage(const TLanMsg& message) {
    std::lock_guard guard(Lock);
    // Handed straight to the adapter rather than sent over the bus.
    Adapter.OnBusMessage(message, Clock::now(), Bus);
}

void TSimWorld::SetByteFaults(double dropRate, double corruptRate) {
    std::lock_guard guard(Lock);
    Options.DropRate = dropRate;
    Options.CorruptRate = corruptRate;
}

TReaction TSimWorld::ModuleFault(const TLanMsg& request) {
    TReaction reaction;
    // Only a write of two address bytes and a whole block can fail; other requests get the default
    // reaction.
    if (request.Cmd != CmdMemoryWrite || request.DataLen != 2 + BlockSize) return reaction;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    auto between = [this](int low, int high) {
        return std::chrono::milliseconds(std::uniform_int_distribution<int>(low, high)(Random));
    };
    // The swap is drawn only if the reset did not happen: with both rates at 0.1, a swap comes in
    // about 0.09 of the writes.
    if (chance(Random) < Options.ResetRate) {
        reaction.PowerUp = between(30, 70);
        if (chance(Random) < 0.5) reaction.What = TReaction::Silent;  // else answered, then cut
    } else if (chance(Random) < Options.SwapRate) {
        // Any board of the table, each as likely.
        reaction.SwapTo = Boards[static_cast<std::size_t>(chance(Random) * std::size(Boards))].Code;
        reaction.PowerUp = between(200, 1200);
    }
    return reaction;
}

void TSimWorld::TickerLoop() {
    std::unique_lock lock(TickerLock);
    // The wait returns false when the interval runs out, which means a tick, and true when asked
    // to stop. The lock is let go during the tick, so the destructor can set TickerStop meanwhile.
    while (!TickerWake.wait_for(lock, Options.NodeInterval, [&] { return TickerStop; })) {
        lock.unlock();
        TickNodes();
        lock.lock();
    }
}

}  // namespace nalvik::sim
