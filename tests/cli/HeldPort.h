// Keeps a simulator's pseudo-terminal open in the test, so that its number stays taken after the
// simulator ends. A run whose adapter was pulled opens its port again by name; without this, that
// name could already belong to another test's new simulator, and the run would talk to it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace nalvik::test {

class THeldPort {
public:
    explicit THeldPort(const std::string& port)
        : Fd(open(port.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~THeldPort() {
        if (Fd >= 0) close(Fd);
    }
    THeldPort(const THeldPort&) = delete;
    THeldPort& operator=(const THeldPort&) = delete;

    bool Held() const { return Fd >= 0; }

private:
    int Fd;
};

}  // namespace nalvik::test
