// A simulated world behind the driver layer and a TAdapter that opens it, for tests that run
// the real threads.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/Adapter.h"
#include "link/AdapterDescription.h"
#include "link/StatusTexts.h"
#include "log/Logger.h"
#include "platform/NotifyWindow.h"
#include "sim/SimWorld.h"
#include "tests/support/AdapterTestPeer.h"

namespace nalvik::test {

// Polls a condition until it holds or a generous bound passes.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

struct TStatusRecord {
    int Code;
    std::string Text;
    bool operator==(const TStatusRecord&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TStatusRecord& r) {
    return os << "{" << r.Code << ", \"" << r.Text << "\"}";
}

// The report of a frame or message that does not decode, as the link's tests expect it.
inline const TStatusRecord BadFormatReport{Status::BadFormat, "неверный формат сообщения"};

class SimFixture : public ::testing::Test {
protected:
    explicit SimFixture(sim::TSimOptions options = {})
        : World(std::make_unique<sim::TSimWorld>(std::move(options))), Opener(World->Opener()) {}
    ~SimFixture() override {
        Adapter.reset();  // closes the device before the world goes
        World.reset();
    }

    // Creates the adapter connection and opens it as the main window does at start.
    void StartAdapter(bool connect = true) {
        Adapter = std::make_unique<TAdapter>(Opener);
        Adapter->EventLog()->OnRecord = [this](const TLogData& r) {
            std::lock_guard guard(ReportsLock);
            if (!r.Text.empty()) Reports.push_back({r.Message.Cmd, r.Text});
        };
        if (connect) {
            Adapter->SetDeviceDescription(AdapterDescription);
            Adapter->Connect();
        }
    }

    // Every status report so far, in order, folded ones included (a fold keeps the code of the
    // record it refreshed).
    std::vector<TStatusRecord> Statuses() {
        std::lock_guard guard(ReportsLock);
        return Reports;
    }
    void ClearStatuses() {
        std::lock_guard guard(ReportsLock);
        Reports.clear();
    }

    std::size_t PostedNotifications() { return Peer().NotifyWindow().Pending(); }
    // The adapter's workings that tests reach.
    TAdapterTestPeer Peer() { return TAdapterTestPeer(*Adapter); }

    std::unique_ptr<sim::TSimWorld> World;
    // What StartAdapter's connection opens: the world's adapter, unless a test puts itself between.
    TDeviceOpener Opener;
    std::unique_ptr<TAdapter> Adapter;

private:
    std::mutex ReportsLock;
    std::vector<TStatusRecord> Reports;
};

}  // namespace nalvik::test
