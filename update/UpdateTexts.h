// The texts that the update procedures show the user, in the user's language (the Russian ones
// exactly as the module's users know them).
#pragma once

#include "texts/Translation.h"

namespace nalvik::texts {

inline const char* CheckConnection() {
    return Translate("Check the module's connection to the network and press OK");
}
inline const char* UnsupportedVersion() {
    return Translate(
        "This update program does not support the module's firmware version. Get a newer version "
        "of the program");
}
inline const char* CannotReadVersion() {
    return Translate(
        "Could not read the device's version; connect the device and start programming again");
}
inline const char* ConnectSystem() {
    return Translate("Connect the system to the computer and enter programming mode");
}
// Filled with the device opened (a port, a serial number): the adapter did not acknowledge.
inline const char* AdapterSilentFormat() {
    return Translate(
        "The adapter (%s) does not acknowledge what it receives: perhaps the wrong port is chosen. "
        "Check the adapter's connection and the choice of port");
}
inline const char* ThenPressOk() {
    return Translate(", then press OK");
}
inline const char* UpdateNotStarted() {
    return Translate("The firmware update has not begun;");
}
inline const char* UpdateStarted() {
    return Translate("The firmware update has already begun;");
}
inline const char* UpdateAllowed() {
    return Translate("Firmware update allowed");
}
inline const char* VersionNotSupported() {
    return Translate("This update program does not support the module's firmware version");
}
// Filled with the version, as "05.30": the module holds what this program would write.
inline const char* AlreadyCurrentFormat() {
    return Translate(
        "The module already holds version %s, which this program writes: it needs no update");
}
inline const char* ProgrammingStarted() {
    return Translate("Programming started ");
}
inline const char* ProgrammingFailed() {
    return Translate("Programming ended in failure, try again ");
}
inline const char* Verifying() {
    return Translate("Verifying");
}
inline const char* WriteFinished() {
    return Translate("Writing finished. Please wait... ");
}
inline const char* CommitUnanswered() {
    return Translate("Check the module's connection and repeat the programming.");
}
inline const char* ProgrammingDone() {
    return Translate("Programming finished ");
}
// Filled with the board that answered and the board of the run, as two hexadecimal digits.
inline const char* BoardChangedFormat() {
    return Translate(
        "A module with another board answered (V%02X instead of V%02X). Programming stopped: "
        "connect the right module and start programming again");
}
// The unit on the bus reads as committed in the middle of a run (another unit switched in, or
// its marker lost), and blocks of this run may have gone into it. It was marked "update begun",
// or could not be.
inline const char* UnmarkedUnitMarked() {
    return Translate(
        "A module not marked for a firmware update turned up on the bus, and writing into it may "
        "already have begun. Programming stopped: the module is marked as having begun a firmware "
        "update; program it again");
}
inline const char* UnmarkedUnitNotMarked() {
    return Translate(
        "A module not marked for a firmware update turned up on the bus, and writing into it may "
        "already have begun; it could not be marked. Programming stopped: do not use this module "
        "until it has been programmed again");
}

// Answers that cannot be told from another read's kept coming until the walk's bound ran out.
inline const char* BusTooBusy() {
    return Translate(
        "The bus is too busy or too noisy: the module's answers cannot be checked. Disconnect "
        "needless devices from the bus, check the wires and start programming again");
}

}  // namespace nalvik::texts
