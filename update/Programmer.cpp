// The programming run: mark the update as started in the module, write the image block by
// block, read every block back and mend what differs, identify the module again, and only then
// commit by writing the information block, whose first byte clears the update marker.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/uAdapter.h"
#include "platform/LocalTime.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/ProtectedRanges.h"
#include "update/UpdateTexts.h"

namespace nalvik {

using namespace module;

namespace {

constexpr unsigned PauseBeforeAttempt(int attempt) { return attempt == 2 ? 70 : 150; }

}  // namespace

void TFirmwareUpdate::ProgramModule() {
    if (Running) return;  // a start from inside a run's event handling
    Running = true;
    struct EndRun {
        bool& Flag;
        ~EndRun() { Flag = false; }
    } endRun{Running};

    View.ClearLog();
    View.SetPercentText("");
    View.StopRequested = false;
    if (!Adapter.Connect()) return;
    if (!IdentifyModule()) return;
    if (!MarkUpdateStarted()) return;
    Send(AllNodes, CmdControl, 17);
    Send(MainModuleNode, CmdControl119, 1);
    if (View.StopRequested) return;

    View.AddLogLine(Stamped(texts::ProgrammingStarted));
    View.RefreshLog();
    View.SetModeQueryEnabled(false);
    if (!WritePass()) return;
    View.AddLogLine(texts::Verifying);
    if (!VerifyPass()) return;
    View.AddLogLine(texts::WriteFinished);
    View.RefreshLog();
    if (!IdentifyModule()) return;
    if (!Commit()) return;

    View.AddLogLine(Stamped(texts::ProgrammingDone));
    View.RefreshLog();
    FinishUpdate();
    View.Beep(2000, 100);
    Pause(10);
    View.Beep(2500, 100);
    Pause(10);
    View.Beep(3000, 100);
    View.SetModeQueryEnabled(true);
}

bool TFirmwareUpdate::MarkUpdateStarted() {
    static constexpr std::uint8_t StartMarker[] = {0xC0, 0xFF, 0xFF};
    while (!Request(CmdMemoryWrite, StartMarker, sizeof StartMarker, LongTimeoutMs))
        if (!AskConnection()) return false;
    return true;
}

bool TFirmwareUpdate::WriteBlock(std::uint32_t address, std::uint32_t timeoutMs) {
    std::uint8_t block[2 + BlockSize];
    block[0] = static_cast<std::uint8_t>(address & 0xFF);
    block[1] = static_cast<std::uint8_t>(address >> 8);
    for (std::uint32_t i = 0; i < BlockSize; ++i) block[2 + i] = ImageByte(address + i);
    return Request(CmdMemoryWrite, block, sizeof block, timeoutMs);
}

void TFirmwareUpdate::RunFailed() {
    View.AddLogLine(Stamped(texts::ProgrammingFailed));
    View.RefreshLog();
    View.SetModeQueryEnabled(true);
}

bool TFirmwareUpdate::WritePass() {
    std::uint32_t address = FirstAddress;
    ShowProgress(TPass::Write, address);
    while (address < EndAddress) {
        if (View.StopRequested) return false;
        if (SkipProtected(TPass::Write, address)) continue;
        const std::uint32_t blockAddress = address;
        address += BlockSize;
        for (int attempt = 1;; ++attempt) {
            if (WriteBlock(blockAddress, ShortTimeoutMs)) {
                // Not written (the module answers something other than 8): the same block
                // again as the next step, with a fresh attempt count.
                if (Answer[0] != WriteAcknowledged) address -= BlockSize;
                break;
            }
            if (attempt >= WriteAttempts) {
                RunFailed();
                return false;
            }
            Pause(PauseBeforeAttempt(attempt + 1));
        }
        ShowProgress(TPass::Write, address);
        View.ProcessEvents();
    }
    return true;
}

bool TFirmwareUpdate::BlockMatches(std::uint32_t address) const {
    for (std::uint32_t i = 0; i < BlockSize; ++i)
        if (Answer[i] != ImageByte(address + i)) return false;
    return true;
}

bool TFirmwareUpdate::VerifyPass() {
    std::uint32_t address = FirstAddress;
    int rewrites = 0;  // of the block at address
    ShowProgress(TPass::Verify, address);
    while (address < EndAddress) {
        if (View.StopRequested) return false;
        if (SkipProtected(TPass::Verify, address)) continue;
        const std::uint8_t read[] = {BlockSize, static_cast<std::uint8_t>(address & 0xFF),
                                     static_cast<std::uint8_t>(address >> 8)};
        if (!Request(CmdMemoryRead, read, sizeof read, ShortTimeoutMs)) {
            // Every block must be compared before the commit: after the user's OK and a good
            // identification, the same block is read again.
            if (!ResumeAfterSilence()) return false;
            continue;
        }
        if (!BlockMatches(address)) {
            // Mend the block, then read and compare it again; a block that will not take the
            // image fails the run before anything is committed.
            if (rewrites == RewritesPerBlock) {
                RunFailed();
                return false;
            }
            ++rewrites;
            const bool answered = WriteBlock(address, ShortTimeoutMs);
            Pause(50);
            if (!answered && !ResumeAfterSilence()) return false;
            continue;
        }
        rewrites = 0;
        address += BlockSize;
        ShowProgress(TPass::Verify, address);
        View.ProcessEvents();
    }
    return true;
}

bool TFirmwareUpdate::SkipProtected(TPass pass, std::uint32_t& address) {
    if (!IsProtectedAddress(address) || View.FactoryOutputs) return false;
    address += ProtectedStep;
    ShowProgress(pass, address);
    View.ProcessEvents();
    return true;
}

bool TFirmwareUpdate::ResumeAfterSilence() {
    if (!AskConnection()) {
        View.SetModeQueryEnabled(true);
        return false;
    }
    return IdentifyModule();
}

bool TFirmwareUpdate::Commit() {
    std::uint8_t info[2 + BlockSize] = {0xC0, 0xFF, 0x00};
    for (std::uint32_t i = 1; i < BlockSize; ++i) info[2 + i] = ImageByte(InfoBlockAddress + i);
    if (Request(CmdMemoryWrite, info, sizeof info, LongTimeoutMs)) return true;
    View.AskOkCancel(texts::CommitUnanswered);
    return false;
}

void TFirmwareUpdate::FinishUpdate() {
    if (!Adapter.Connect()) return;
    Send(MainModuleNode, CmdControl119, 2);
    Send(AllNodes, CmdControl, 16);
    Send(MainModuleNode, CmdControl0, 128);
    Pause(200);
    static constexpr std::uint8_t Closing[] = {18, 61, 0, 64};
    Request(CmdQuery, Closing, sizeof Closing, ShortTimeoutMs);
    View.SetModeQueryEnabled(true);
}

void TFirmwareUpdate::ShowProgress(TPass pass, std::uint32_t address) {
    const int position = static_cast<int>(address - FirstAddress) +
                         (pass == TPass::Verify ? ProgressMaximum / 2 : 0);
    View.SetProgress(position, ProgressMaximum);
    View.SetPercentText(FormatPercent(position, ProgressMaximum, DecimalSeparator()));
}

std::string FormatPercent(int position, int maximum, const std::string& decimalSeparator) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", maximum > 0 ? 100.0 * position / maximum : 0.0);
    std::string result(text);
    if (const auto dot = result.find_first_of(".,"); dot != std::string::npos)
        result.replace(dot, 1, decimalSeparator);
    return result + "%";
}

}  // namespace nalvik
