// The update procedures against the simulated module through the real adapter connection, with
// the pauses and the time of day replaced by recorders.
#pragma once

#include "tests/support/RecordingView.h"
#include "tests/support/SimFixture.h"
#include "update/FirmwareImages.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/ProtectedRanges.h"

namespace nalvik::test {

constexpr const char* TestTime = "12:34:56";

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
                if (!factoryOutputs && IsProtectedAddress(a)) continue;
                if (w.MainModule.Flash[a] != ImageByte(w.MainModule.Identity.Board, a))
                    diff.push_back(a);
            }
            return diff;
        });
    }
    TRecordingView View;
    std::unique_ptr<TFirmwareUpdate> Update;
    std::vector<unsigned> Pauses;
};

}  // namespace nalvik::test
