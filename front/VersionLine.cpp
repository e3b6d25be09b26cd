#include "front/VersionLine.h"

namespace nalvik::front {

bool ParseVersionLine(const std::string& line, std::string& board, std::string& version) {
    static const std::string Head = "PCB: V";
    // The version follows the first ": " after the board, whatever the language of its label.
    static const std::string VersionHead = ": ";
    const std::size_t boardEnd = line.find(';');
    const std::size_t at =
        boardEnd == std::string::npos ? boardEnd : line.find(VersionHead, boardEnd);
    if (!line.starts_with(Head) || boardEnd == std::string::npos || at == std::string::npos ||
        at + VersionHead.size() + 5 > line.size())
        return false;
    board = line.substr(Head.size() - 1, boardEnd - Head.size() + 1);
    version = line.substr(at + VersionHead.size(), 5);
    return true;
}

}  // namespace nalvik::front
