/*
 * Declares the options of the simulated module and turns their parsed values into the simulator's
 * own options. The text options go through the same parsers twice: the validators call HexByte,
 * DottedHexBytes and BlockAddress to refuse bad text while the command line is read, and
 * MakeSimOptions calls them again to get the values. The second pass dereferences most results
 * without a test, so a validator must never accept what its parser refuses, and the defaults in
 * TSimArgs must parse too.
 */
#include "cli/SimCommandLine.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <optional>
#include <sstream>

#include "sim/SimWorld.h"
#include "texts/Translation.h"
#include "update/Boards.h"
#include "update/FirmwareImages.h"

namespace nalvik::cli {

namespace {

// Reads one or two hex digits in either case: "5" and "05" both give 5, and "1F" gives 1 * 16 + 15
// = 31. The length limit keeps the value within 255, so the final cast loses nothing. Empty text,
// a third digit, a sign or a "0x" prefix gives nullopt.
std::optional<std::uint8_t> HexByte(const std::string& text) {
    if (text.empty() || text.size() > 2) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        // The cast matters: isdigit is undefined for a negative char, which a byte of non-ASCII
        // text can be.
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                      : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<std::uint8_t>(value);
}

// "05.30" or "23.09.20": hex bytes separated by dots, as the module's version line shows them.
std::optional<std::vector<std::uint8_t>> DottedHexBytes(const std::string& text,
                                                        std::size_t count) {
    std::vector<std::uint8_t> bytes;
    std::stringstream parts(text);
    // An empty part between two dots, as in "05..30", reaches HexByte and is refused there.
    for (std::string part; std::getline(parts, part, '.');) {
        const auto byte = HexByte(part);
        if (!byte) return std::nullopt;
        bytes.push_back(*byte);
    }
    // getline yields no empty part after a final dot, so "05.30." would pass as two bytes without
    // the second test.
    if (bytes.size() != count || text.ends_with('.')) return std::nullopt;
    return bytes;
}

// A block's address: up to four hex digits, a multiple of 8.
std::optional<std::uint16_t> BlockAddress(const std::string& text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        // One digit at a time through HexByte, so that addresses and bytes accept the same
        // characters. "1F8" adds up to 504, a multiple of 8, and passes; "1FC" gives 508, which
        // leaves 4, and is refused. Four digits reach FFFF at most, which fits the 16-bit result.
        const auto digit = HexByte(std::string(1, c));
        if (!digit) return std::nullopt;
        value = value * 16 + *digit;
    }
    if (value % 8 != 0) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Accepts exactly count hex bytes joined by dots. The shape appears both in the error message and
// in the help as the option's value type. The lambda holds copies of both parameters, because the
// validator is used after this call has returned.
CLI::Validator DottedHex(std::size_t count, const std::string& shape) {
    return CLI::Validator(
        [count, shape](std::string& text) -> std::string {
            // To CLI11 an empty string means that the value is accepted; any other string is the
            // error shown.
            return DottedHexBytes(text, count)
                       ? ""
                       : Tr("expected {1} in hex, got '{2}'", {shape, text});
        },
        shape);
}

// A chance from 0 to 0.5; written so that NaN, which compares false both ways, fails too.
CLI::Validator Chance() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double value = 0;
            const bool inRange =
                CLI::detail::lexical_cast(text, value) && value >= 0.0 && value <= 0.5;
            return inRange ? "" : Tr("expected a chance from 0 to 0.5, got '{1}'", {text});
        },
        "0..0.5");
}

// A whole number from first to last, said in the user's language (the parser's own range check
// speaks English).
CLI::Validator WholeNumber(unsigned first, unsigned last) {
    // The lambda copies these texts along with the numeric bounds; they also form the range shown
    // in the help, such as "1..255".
    const std::string from = std::to_string(first);
    const std::string to = std::to_string(last);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            unsigned value = 0;
            // The conversion comes first, so text that is no number fails before value is
            // compared.
            const bool inRange =
                CLI::detail::lexical_cast(text, value) && value >= first && value <= last;
            return inRange
                       ? ""
                       : Tr("expected a whole number from {1} to {2}, got '{3}'", {from, to, text});
        },
        from + ".." + to);
}

// The codes of the boards as --board takes them: "14 or 17".
std::string BoardCodes() {
    std::string codes;
    for (std::size_t i = 0; i < std::size(Boards); ++i) {
        // substr drops the leading letter of a name such as "V14", leaving the digits that --board
        // takes.
        const std::string code = BoardName(Boards[i].Code).substr(1);
        // The first code stands alone, middle ones follow a comma, and the last is joined by the
        // translated "or": two boards give "14 or 17", and a third would give the form "a, b or
        // c". The first test must come first, so that a single board is not joined to an empty
        // text.
        if (i == 0)
            codes = code;
        else if (i + 1 < std::size(Boards))
            codes += ", " + code;
        else
            codes = Tr("{1} or {2}", {codes, code});
    }
    return codes;
}

// The boards that identification confirms with the board check: "V14".
std::string CheckedBoards() {
    std::string names;
    // The comma goes before each name except the first; if no board asks for the check, the text
    // stays empty.
    for (const TBoard& board : Boards)
        if (board.AsksBoardCheck) names += (names.empty() ? "" : ", ") + BoardName(board.Code);
    return names;
}

}  // namespace

// The options are bound to the fields of args by reference, so args must outlive the parsing. It
// must also hold its defaults at this point, since capture_default_str copies the current values
// into the help.
std::vector<CLI::Option*> AddSimulatorOptions(CLI::App& app, TSimArgs& args) {
    auto* group = app.add_option_group("Simulated module", "The simulated world (with --simulate)");
    // Checks only the form, so --board also takes codes that are not in Boards.
    const auto hexByte = DottedHex(1, "HH");
    std::vector<CLI::Option*> options{
        group
            ->add_option("--board", args.Board,
                         Tr("Board code the module reports, hex ({1})", {BoardCodes()}))
            ->check(hexByte)
            ->capture_default_str(),
        group->add_option("--version", args.Version, "Firmware version MAJOR.MINOR, hex")
            ->check(DottedHex(2, "MM.mm"))
            ->capture_default_str(),
        group->add_option("--date", args.Date, "Firmware date DD.MM.YY, hex digits as shown")
            ->check(DottedHex(3, "DD.MM.YY"))
            ->capture_default_str(),
        group
            ->add_option("--marker", args.Marker,
                         "Update marker at start, hex: 00 committed, FF an update was begun")
            ->check(hexByte)
            ->capture_default_str(),
        group
            ->add_option(
                "--board-check", args.BoardCheck,
                Tr("Answer to the {1} board check, hex: 02 accepts, 01 refuses", {CheckedBoards()}))
            ->check(hexByte)
            ->capture_default_str(),
        group->add_flag("--line-model", args.LineModel,
                        "Time the line like a real one: 115200 baud, 11 bits a byte"),
    };
    // Created ahead of the list below because the three USB parameters name it in needs: giving
    // one of them without --usb-model is a parse error.
    auto* usbModel =
        group->add_flag("--usb-model", args.UsbModel,
                        "Time the adapter's USB side like a real chip's (frames, latency timer "
                        "and buffer below)");
    options.insert(
        options.end(),
        {
            usbModel,
            group->add_option("--usb-frame-us", args.UsbFrameUs, "USB frame time in microseconds")
                ->check(WholeNumber(1, 1'000'000))
                ->needs(usbModel)
                ->capture_default_str(),
            group
                ->add_option("--usb-latency-ms", args.UsbLatencyMs,
                             "The chip's latency timer in ms, as the connection would set it")
                ->check(WholeNumber(1, 255))
                ->needs(usbModel)
                ->capture_default_str(),
            group
                ->add_option("--usb-buffer", args.UsbBuffer,
                             "Bytes the chip gathers before it hands them over unasked")
                ->check(WholeNumber(1, 4096))
                ->needs(usbModel)
                ->capture_default_str(),
            group
                ->add_option("--drop-rate", args.DropRate, "Chance that a byte on the line is lost")
                ->check(Chance())
                ->capture_default_str(),
            group
                ->add_option("--corrupt-rate", args.CorruptRate,
                             "Chance that a byte on the line is changed")
                ->check(Chance())
                ->capture_default_str(),
            group->add_option("--row-size", args.RowSize, "The module's flash erase unit in bytes")
                ->check(CLI::IsMember({64u, 128u, 512u}))
                ->capture_default_str(),
            group
                ->add_option("--reset-rate", args.ResetRate,
                             "Chance that a block write is cut off by a restart of the module "
                             "in its row's erase (silent 30-70 ms)")
                ->check(Chance())
                ->capture_default_str(),
            group
                ->add_option("--swap-rate", args.SwapRate,
                             "Chance that another unit, of either board, takes the bus at a block "
                             "write after a silence of 0.2-1.2 s")
                ->check(Chance())
                ->capture_default_str(),
            group->add_option("--seed", args.Seed, "Seed of the fault injection")
                ->capture_default_str(),
            group
                ->add_option("--traffic-ms", args.TrafficMs,
                             "Other units speak every this many ms (0: never)")
                ->check(WholeNumber(0, 3'600'000))
                ->capture_default_str(),
            group->add_flag("--programmed", args.Programmed,
                            "The module starts with the image of its board, committed"),
            group
                ->add_option("--change-block", args.ChangeBlock,
                             "Change the 8 bytes of the flash block at this address (hex)")
                ->check(CLI::Validator(
                    [](std::string& text) -> std::string {
                        // Only checks; the text itself is stored and parsed again in
                        // MakeSimOptions. Empty text is refused here, which leaves the empty
                        // default free to mean that no block is changed.
                        return BlockAddress(text)
                                   ? ""
                                   : Tr("expected a block address in hex, a multiple of 8 up to "
                                        "FFF8, got '{1}'",
                                        {text});
                    },
                    "ADDR")),
        });
    return options;
}

// Call it only with the defaults or after the validators have passed: dereferencing an empty
// optional here would be undefined behaviour.
sim::TSimOptions MakeSimOptions(const TSimArgs& args) {
    sim::TSimOptions options;
    // Every part is read as hex, dates included: "05.30" gives 0x05 and 0x30 (48 in decimal), and
    // "23.09.20" gives the day 0x23, not 23.
    const auto version = *DottedHexBytes(args.Version, 2);
    const auto date = *DottedHexBytes(args.Date, 3);
    options.Module.Board = *HexByte(args.Board);
    options.Module.Major = version[0];
    options.Module.Minor = version[1];
    options.Module.Day = date[0];
    options.Module.Month = date[1];
    options.Module.Year = date[2];
    options.Module.Marker = *HexByte(args.Marker);
    options.Module.BoardCheck = *HexByte(args.BoardCheck);
    options.LineDelay = args.LineModel;
    // Without the flag, Usb keeps the default of TSimOptions and the three parameters go unused.
    if (args.UsbModel)
        options.Usb = sim::TUsbTiming{std::chrono::microseconds(args.UsbFrameUs),
                                      std::chrono::milliseconds(args.UsbLatencyMs),
                                      static_cast<int>(args.UsbBuffer)};
    options.DropRate = args.DropRate;
    options.CorruptRate = args.CorruptRate;
    options.RowSize = args.RowSize;
    options.ResetRate = args.ResetRate;
    options.SwapRate = args.SwapRate;
    options.Seed = args.Seed;
    options.NodeInterval = std::chrono::milliseconds(args.TrafficMs);
    // Must follow the assignment of Module.Board, which selects the image.
    if (args.Programmed) options.Firmware = BoardImage(options.Module.Board);
    if (!args.ChangeBlock.empty()) options.ChangedBlock = BlockAddress(args.ChangeBlock);
    return options;
}

}  // namespace nalvik::cli
