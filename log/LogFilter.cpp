#include "log/LogFilter.h"

#include <algorithm>

namespace nalvik {

bool TLogFilter::Passes(const TLanMsg& message) const {
    const std::uint8_t masked = message.FirstDataByte() & DataMask;
    const bool dataTest = DataClear ? masked == 0 : masked == DataValue;
    if (!AnyData && !dataTest) return true;  // the filter does not concern this message

    if (RuleMode && SkipPairs && SkipCommands) {
        const bool srcMatches = AnySrc || message.Src == RuleSrc;
        const bool dstMatches = AnyDst || message.Dst == RuleDst;
        const bool cmdMatches = AnyCmd || message.Cmd == RuleCmd;
        return !(srcMatches && dstMatches && cmdMatches);
    }

    // List mode: a listed command wins over a listed pair. The counts are kept within the lists'
    // room here as well, though whoever sets up the filter must keep them there.
    if (!SkipCommands) {
        const auto commands = Commands.begin() + std::min<int>(CommandCount, MaxListEntries);
        if (std::find(Commands.begin(), commands, message.Cmd) != commands) return true;
    }
    if (SkipPairs) return true;
    const int pairs = std::min<int>(PairCount, MaxListEntries);
    for (int i = 0; i < pairs; ++i) {
        if (PairSrc[i] == message.Src && PairDst[i] == message.Dst) return false;
    }
    return true;
}

}  // namespace nalvik
