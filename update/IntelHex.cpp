/*
 * Turns Intel HEX text into a flash image, and bytes back into such text. ReadIntelHex cuts the
 * text into lines and hands each non-blank one to THexParser, which decodes it into Bytes, checks
 * it, and then stores its data or moves the base address for later records. Errors travel up as
 * strings, empty meaning success, and gain their line number in ReadIntelHex. The parser writes
 * straight into the result, so bytes stored before an error stay there.
 */
#include "update/IntelHex.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace nalvik {

namespace {

enum RecordType : std::uint8_t {
    Data = 0x00,
    EndOfFile = 0x01,
    SegmentAddress = 0x02,
    StartSegment = 0x03,
    LinearAddress = 0x04,
    StartLinear = 0x05,
};

constexpr std::size_t HeaderSize = 4;                  // byte count, address (2), record type
constexpr std::size_t MinRecordSize = HeaderSize + 1;  // and the checksum

// Upper-case hexadecimal with at least the given number of digits.
std::string Hex(std::uint32_t value, int digits) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    // Runs until the value is used up and the width is reached: 0 with 2 digits gives "00", while
    // 0x12345 with 4 keeps all five digits.
    while (value != 0 || digits > 0) {
        text.insert(text.begin(), Digits[value & 0xF]);
        value >>= 4;
        --digits;
    }
    return text;
}

std::string Address(std::uint32_t address) {
    return "0x" + Hex(address, 4);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string CharacterName(char c) {
    // Where char is signed, a byte above 0x7F would be negative without the cast, and Hex would
    // print it with eight digits.
    const auto code = static_cast<unsigned char>(c);
    if (code > 0x20 && code < 0x7F) return std::string("'") + c + "'";
    return "byte 0x" + Hex(code, 2);
}

std::string_view TrimEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    return line;
}

// Data bytes that each record type other than data must hold.
int FixedDataCount(std::uint8_t type) {
    switch (type) {
        case EndOfFile:
            return 0;
        case SegmentAddress:
        case LinearAddress:
            return 2;
        // Record handles data records and rejects types above 05 before it calls this, so only 03
        // and 05 get here.
        default:
            return 4;  // StartSegment, StartLinear
    }
}

// Reads one record after another; each step returns an error text without its line number.
class THexParser {
public:
    explicit THexParser(THexReadResult& result) : Result(result) { Result.Image.fill(0xFF); }

    std::string Record(std::string_view line) {
        if (SeenEndOfFile) return "record after the end-of-file record";
        if (std::string error = Decode(line); !error.empty()) return error;
        const std::uint8_t count = Bytes[0];
        const std::uint32_t offset = (Bytes[1] << 8) | Bytes[2];
        const std::uint8_t type = Bytes[3];
        if (type > StartLinear) return "unsupported record type " + Hex(type, 2);
        if (type == Data) return StoreData(offset, count);
        if (count != FixedDataCount(type)) {
            return "record type " + Hex(type, 2) + " must hold " +
                   std::to_string(FixedDataCount(type)) + " data bytes, found " +
                   std::to_string(count);
        }
        const std::uint64_t value = (Bytes[HeaderSize] << 8) | Bytes[HeaderSize + 1];
        switch (type) {
            case EndOfFile:
                SeenEndOfFile = true;
                break;
            case SegmentAddress:
                // The base holds until the next address record. A value of 0x1000 gives 0x10000
                // here; a linear record reaches the same base with 0x0001.
                Base = value << 4;
                break;
            case LinearAddress:
                Base = value << 16;
                break;
            default:
                break;  // start addresses mean nothing to a flash image
        }
        return {};
    }

    bool Finished() const { return SeenEndOfFile; }

private:
    // Fills Bytes from the hex digits after the colon and checks length and checksum.
    std::string Decode(std::string_view line) {
        if (line.front() != ':') return "record does not start with ':'";
        const std::string_view digits = line.substr(1);
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (HexDigit(digits[i]) < 0) {
                return "invalid character " + CharacterName(digits[i]) + " at column " +
                       std::to_string(i + 2) + " (a record holds hex digits only)";
            }
        }
        // Checked before the digits are paired, since the loop below reads digits[i + 1].
        if (digits.size() % 2 != 0) {
            return "odd number of hex digits (" + std::to_string(digits.size()) + ")";
        }
        Bytes.clear();
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            Bytes.push_back(
                static_cast<std::uint8_t>((HexDigit(digits[i]) << 4) | HexDigit(digits[i + 1])));
        }
        // Also keeps the subtraction below from wrapping around, as the sizes are unsigned.
        if (Bytes.size() < MinRecordSize) {
            return "record too short (" + std::to_string(Bytes.size()) +
                   " bytes; a record has at least " + std::to_string(MinRecordSize) + ")";
        }
        const std::size_t dataCount = Bytes.size() - MinRecordSize;
        if (Bytes[0] != dataCount) {
            return "byte count says " + std::to_string(Bytes[0]) +
                   " data bytes, the record holds " + std::to_string(dataCount);
        }
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i + 1 < Bytes.size(); ++i) sum += Bytes[i];
        // All bytes of a record add up to 0 modulo 256. For :00000001FF the sum before the
        // checksum is 1, so 0xFF is expected; a sum of 0 gives 0x100, which the cast turns into 0.
        const std::uint8_t expected = static_cast<std::uint8_t>(0x100 - sum);
        if (Bytes.back() != expected) {
            return "checksum mismatch (expected " + Hex(expected, 2) + ", found " +
                   Hex(Bytes.back(), 2) + ")";
        }
        return {};
    }

    std::string StoreData(std::uint32_t offset, std::uint8_t count) {
        // Needs 64 bits: the highest base 0xFFFF0000 plus offset 0xFFFF plus the count passes 32
        // bits, and a wrapped end would stop the loop before its first byte.
        const std::uint64_t start = Base + offset;
        for (std::uint64_t address = start; address < start + count; ++address) {
            // Decided for each byte, so a record may straddle the end of the flash: 16 bytes at
            // 0xFFF8 put 8 into the image and set 0x10000 to 0x10007 aside.
            if (address >= FlashSize) {
                SetAside(address);
                continue;
            }
            // Defined tells a byte given as 0xFF from one never given, and a second record for an
            // address fails even when both values agree.
            if (Result.Defined[address]) {
                return "data at " + Address(static_cast<std::uint32_t>(address)) +
                       " was already given by an earlier record";
            }
            Result.Defined[address] = true;
            Result.Image[address] = Bytes[HeaderSize + (address - start)];
        }
        return {};
    }

    // Adds an address beyond the flash to the last range set aside when it follows on.
    void SetAside(std::uint64_t address) {
        auto& outside = Result.Outside;
        // Only the last range is looked at, which keeps the file's order: 0x10001 after 0x10000
        // extends the range, but 0x10000 after 0x10001 starts a new one.
        if (!outside.empty() && outside.back().Last + 1 == address)
            outside.back().Last = address;
        else
            outside.push_back({address, address});
    }

    THexReadResult& Result;
    std::vector<std::uint8_t> Bytes;  // the record being read, checksum included
    std::uint64_t Base = 0;           // from the last extended address record
    bool SeenEndOfFile = false;
};

}  // namespace

THexReadResult ReadIntelHex(std::string_view text) {
    THexReadResult result;
    THexParser parser(result);
    std::size_t lineNumber = 0;
    bool anyRecord = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t newline = text.find('\n', pos);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view line = TrimEnd(text.substr(pos, end - pos));
        // On a last line without a newline this passes text.size(), which ends the loop.
        pos = end + 1;
        ++lineNumber;
        if (line.empty()) continue;
        anyRecord = true;
        if (std::string error = parser.Record(line); !error.empty()) {
            result.Error = "line " + std::to_string(lineNumber) + ": " + error;
            return result;
        }
    }
    if (!parser.Finished()) {
        result.Error = "line " + std::to_string(lineNumber + 1) + ": end-of-file record missing";
        if (!anyRecord) result.Error += " (the input holds no records)";
    }
    return result;
}

std::string WriteIntelHex(std::uint32_t first, const std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t RecordBytes = 16;
    std::string text;
    for (std::size_t offset = 0; offset < bytes.size(); offset += RecordBytes) {
        const std::size_t count = std::min(RecordBytes, bytes.size() - offset);
        const auto address = static_cast<std::uint32_t>(first + offset);
        std::uint32_t sum =
            static_cast<std::uint32_t>(count) + (address >> 8) + (address & 0xFF) + Data;
        text += ":" + Hex(static_cast<std::uint32_t>(count), 2) + Hex(address, 4) + Hex(Data, 2);
        for (std::size_t i = 0; i < count; ++i) {
            text += Hex(bytes[offset + i], 2);
            sum += bytes[offset + i];
        }
        // Sixteen 0xFF bytes at 0x1100 add up to 0x1011, so the checksum is 0xEF. The outer mask
        // matters when the low byte of the sum is 0: it turns 0x100 into 0, where Hex would
        // otherwise print three digits.
        text += Hex((0x100 - (sum & 0xFF)) & 0xFF, 2) + "\n";
    }
    return text + ":00000001FF\n";
}

}  // namespace nalvik
