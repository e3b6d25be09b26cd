// A pseudo-terminal whose slave side looks like the adapter's serial device to another program.
#pragma once

#include <cstdint>
#include <string>

namespace nalvik::sim {

class TPseudoTerminal {
public:
    // Opens the master side and keeps the slave open in raw mode, so that a program may open and
    // close the slave as often as it likes without the master seeing a hang-up. Throws
    // std::runtime_error with the reason when the system refuses.
    TPseudoTerminal();
    ~TPseudoTerminal();
    TPseudoTerminal(const TPseudoTerminal&) = delete;
    TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

    const std::string& SlavePath() const { return Path; }

    // Waits up to timeoutMs for bytes from the slave's user; the count read (0: none yet).
    int Read(std::uint8_t* buffer, int size, int timeoutMs);
    // Writes without blocking; bytes the slave's user does not take in time are lost, as on a
    // serial line whose receiver is not listening. Returns the count written.
    int Write(const std::uint8_t* bytes, int count);

private:
    int Master = -1;
    int Slave = -1;
    std::string Path;
};

}  // namespace nalvik::sim
