// Resources that the build puts inside the program (Qt's resource system, at the root of the
// resource tree), found by name without regard to case: "Changes" finds CHANGES.
#pragma once

#include <QByteArray>
#include <QStringView>
#include <optional>

namespace nalvik {

// The bytes of the resource with that name in any case, or nothing when the program has none.
std::optional<QByteArray> OpenProgramResource(QStringView name);

}  // namespace nalvik
