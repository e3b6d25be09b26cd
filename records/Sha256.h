// SHA-256 (FIPS 180-4) of a byte string, in lower-case hex: the image a job wrote, as a record
// keeps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nalvik::records {

std::string Sha256Hex(const std::uint8_t* bytes, std::size_t size);

}  // namespace nalvik::records
