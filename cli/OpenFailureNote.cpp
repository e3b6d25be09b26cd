/*
 * Chooses the message for an adapter that did not open, naming the port when the outcome has one
 * and the adapter's description or a general text otherwise.
 */
#include "cli/OpenFailureNote.h"

#include "cli/SystemTexts.h"
#include "link/AdapterDescription.h"
#include "texts/Translation.h"

namespace nalvik::cli {

std::string OpenFailureNote(const front::TOpenOutcome& outcome) {
    // Tested first, so a NotFound outcome gets this text even if DriverMissing is set as well.
    if (outcome.Kind == front::TOpenKind::NotFound)
        return outcome.Port.empty() ? Tr(AdapterNotFoundText, {AdapterDescription})
                                    : Tr(PortNotFoundText, {outcome.Port});
    if (outcome.DriverMissing)
        return Tr(
            "the adapter's driver is not installed: install the FTDI driver (CDM) for "
            "Windows (it comes with the virtual COM port driver), then unplug the adapter, "
            "plug it in again and try again.");
    return outcome.Port.empty() ? Tr(AdapterNotOpenedText) : Tr(PortNotOpenedText, {outcome.Port});
}

}  // namespace nalvik::cli
