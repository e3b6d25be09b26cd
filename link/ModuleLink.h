// What the update procedures need of the bus, and nothing more: a request with its answer, a
// message that wants none, the count of answers that no request took, and opening the connection
// again. TAdapter implements it over the USB adapter; tests play a script through it.
#pragma once

#include <cstdint>
#include <string>

namespace nalvik {

// What one Transact saw of its answer.
struct TExchange {
    bool Answered = false;
    std::uint8_t Sends = 0;         // frames sent: 2 when the first attempt went unanswered
    std::uint8_t AnswerLength = 0;  // DataLen of the answer taken
};

class TModuleLink {
public:
    virtual ~TModuleLink() = default;

    // Opens the connection (closing it first when open); false when it cannot be opened.
    virtual bool Connect() = 0;
    // Closed, or held closed: nothing is sent until Connect succeeds.
    virtual bool IsOffline() const = 0;
    // Sends the request and waits up to replyTimeoutMs for its answer, sending it once more after
    // a silence. The answer's data bytes (14, zeros beyond its length) land in answer.
    virtual TExchange Transact(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd,
                               std::uint8_t dataLen, const std::uint8_t* data, std::uint8_t* answer,
                               std::uint32_t replyTimeoutMs) = 0;
    // A message sent without waiting for anything.
    virtual void SendMessage(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd,
                             std::uint8_t dataLen, const std::uint8_t* data, bool replyWanted,
                             bool isReply) = 0;
    // The device the last frame went to, when the adapter there did not acknowledge it (the port
    // may be another device's); empty when it was acknowledged or nothing was sent.
    virtual std::string UnacknowledgedDevice() const { return {}; }
    // Answers from this node with this command that no request took (late, repeated, or for a
    // request that had given up), counted over the connection's life. Answers carry no address,
    // so a caller that must know an answer belongs to its own request watches this count across
    // it; another node's answers never count for or against it.
    virtual std::uint32_t UnclaimedAnswers(std::uint8_t src, std::uint8_t cmd) const = 0;
};

}  // namespace nalvik
