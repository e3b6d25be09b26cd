// The update procedures against the simulated module through the real adapter connection, with
// the pauses and the time of day replaced by recorders.
#pragma once

#include "tests/support/BoardCodes.h"
#include "tests/support/RecordingView.h"
#include "tests/support/SimFixture.h"
#include "update/FirmwareImages.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/ProtectedRanges.h"
#include "update/UpdateTexts.h"

namespace nalvik::test {

constexpr const char* TestTime = "12:34:56";

inline std::uint32_t AddressOf(const TLanMsg& request) {
    return static_cast<std::uint32_t>(request.Data[0] | (request.Data[1] << 8));
}
inline bool IsBlockWrite(const TLanMsg& m, std::uint32_t address) {
    return m.Cmd == module::CmdMemoryWrite && m.DataLen == 10 && AddressOf(m) == address;
}
inline bool IsBlockRead(const TLanMsg& m, std::uint32_t address) {
    return m.Cmd == module::CmdMemoryRead && m.DataLen == 3 && m.Data[0] == module::BlockSize &&
           static_cast<std::uint32_t>(m.Data[1] | (m.Data[2] << 8)) == address;
}
inline bool IsMarkerWrite(const TLanMsg& m, std::uint8_t marker) {
    return m.Cmd == module::CmdMemoryWrite && m.DataLen == (marker == 0xFF ? 3 : 10) &&
           m.Data[0] == 0xC0 && m.Data[1] == 0xFF && m.Data[2] == marker;
}
inline bool IsStartMarker(const TLanMsg& m) {
    return IsMarkerWrite(m, 0xFF);
}
inline bool IsCommit(const TLanMsg& m) {
    return IsMarkerWrite(m, 0x00);
}
inline std::string Stamp(const char* text) {
    return std::string(text) + TestTime;
}

// Just before the module's next answer, an answer carrying the 8 bytes at from goes on the bus,
// as a late answer to an earlier read of that block would.
inline void PrecedeNextAnswerWithBlock(sim::TSimWorld& w, std::uint32_t from) {
    w.MainModule.OnAnswer = [&w, from](const TLanMsg& answer, sim::TSimBus& bus, sim::TimePoint t) {
        TLanMsg late = answer;
        for (std::uint32_t i = 0; i < module::BlockSize; ++i)
            late.Data[i] = w.MainModule.Flash[from + i];
        bus.Send(late, t, &w.MainModule);
        w.MainModule.OnAnswer = nullptr;
    };
}

class UpdateFixture : public SimFixture {
protected:
    explicit UpdateFixture(sim::TSimOptions options = {}) : SimFixture(std::move(options)) {
        StartAdapter();
        Update = std::make_unique<TFirmwareUpdate>(*Adapter, View);
        Update->Pause = [this](unsigned ms) { Pauses.push_back(ms); };
        Update->TimeText = [] { return std::string(TestTime); };
    }
    ~UpdateFixture() override { Update.reset(); }

    void SetModule(const sim::TModuleIdentity& identity) {
        World->Locked([&](auto& w) { w.MainModule.Identity = identity; });
    }
    template <class F>
    void OnRequest(F reaction) {
        World->Locked([&](auto& w) { w.MainModule.OnRequest = reaction; });
    }
    std::vector<TLanMsg> Requests(std::uint8_t cmd) {
        std::vector<TLanMsg> out;
        for (const auto& m : World->Locked([](auto& w) { return w.MainModule.Requests; }))
            if (m.Cmd == cmd) out.push_back(m);
        return out;
    }
    std::uint8_t FlashAt(std::uint32_t address) {
        return World->Locked([&](auto& w) { return w.MainModule.Flash[address]; });
    }
    // Addresses in the passes where the module's flash differs from the image of its board.
    std::vector<std::uint32_t> FlashDifferences(bool factoryOutputs) {
        return World->Locked([&](auto& w) {
            std::vector<std::uint32_t> diff;
            for (std::uint32_t a = module::FirstAddress; a < module::EndAddress; ++a) {
                if (!factoryOutputs && IsProtectedAddress(w.MainModule.Identity.Board, a)) continue;
                if (w.MainModule.Flash[a] != ImageByte(w.MainModule.Identity.Board, a))
                    diff.push_back(a);
            }
            return diff;
        });
    }
    // Requests of a command that satisfy the test.
    template <class F>
    int Count(std::uint8_t cmd, F test) {
        int n = 0;
        for (const auto& m : Requests(cmd)) n += test(m);
        return n;
    }
    bool Done() const {
        return !View.Log.empty() && View.Log.back() == Stamp(texts::ProgrammingDone());
    }

    // The procedures run with Options and Stop; each keeps its outcome in Outcome and what it
    // found for the checks.
    void Program() {
        Outcome = (Programmed = Update->ProgramModule(Options, Stop.get_token())).Outcome;
    }
    void Verify() {
        Outcome = (Verified = Update->VerifyModule(Options, Stop.get_token())).Outcome;
    }
    void Read(std::uint32_t first, std::uint32_t last) {
        Outcome = (ReadBack = Update->ReadMemory(first, last, Stop.get_token())).Outcome;
    }

    TRecordingView View;
    std::unique_ptr<TFirmwareUpdate> Update;
    TRunOptions Options;
    std::stop_source Stop;
    TRunOutcome Outcome = TRunOutcome::None;
    TProgramResult Programmed;
    TVerifyResult Verified;
    TReadResult ReadBack;
    std::vector<unsigned> Pauses;
};

}  // namespace nalvik::test
