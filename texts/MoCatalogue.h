// A compiled translation catalogue (the GNU .mo format that msgfmt writes) read into a table,
// for the system whose C library has no gettext. Pure: bytes in, table out.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace nalvik {

using TCatalogue = std::map<std::string, std::string, std::less<>>;

// Every message with a translation; empty when bytes are not a whole little-endian catalogue
// (nothing is read beyond them).
TCatalogue ReadMoCatalogue(std::string_view bytes);

}  // namespace nalvik
