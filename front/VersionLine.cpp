#include "front/VersionLine.h"

namespace nalvik::front {

bool ParseVersionLine(const std::string& line, std::string& board, std::string& version) {
    static const std::string Head = "PCB: V";
    static const std::string VersionHead = "версия: ";
    const std::size_t boardEnd = line.find(';');
    const std::size_t at = line.find(VersionHead);
    if (!line.starts_with(Head) || boardEnd == std::string::npos || at == std::string::npos ||
        at + VersionHead.size() + 5 > line.size())
        return false;
    board = line.substr(Head.size() - 1, boardEnd - Head.size() + 1);
    version = line.substr(at + VersionHead.size(), 5);
    return true;
}

}  // namespace nalvik::front
