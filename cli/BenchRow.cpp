/*
 * Turns bench rows into the text of the console table. Each cell is cut or padded to a fixed
 * number of characters, and the state text fills the rest of the line or continues below it.
 * Widths count UTF-8 characters rather than bytes, so translated words keep the columns straight.
 */
#include "cli/BenchRow.h"

#include <algorithm>
#include <cstdio>

#include "texts/Translation.h"

namespace nalvik::cli {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "é" is the two bytes C3 A9
// and counts one.
std::size_t Characters(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// text cut or padded to width characters.
std::string Column(const std::string& text, std::size_t width) {
    const std::string cut = FitWidth(text, width);
    // The cut text has at most width characters, so this unsigned subtraction cannot wrap around.
    return cut + std::string(width - Characters(cut), ' ');
}

}  // namespace

std::string FitWidth(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t characters = 0;
    for (const char c : text) {
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // Stops only where a new character starts, so the remaining bytes of the last one that
        // fits are still copied.
        if (starts && characters == width) break;
        characters += starts;
        out += c;
    }
    return out;
}

namespace {

// With a blank after each column they take 16 + 6 + 8 + 8 + 4 = 42 characters, the indent of the
// state text.
constexpr std::size_t AdapterWidth = 16, BoardWidth = 6, VersionWidth = 8;

}  // namespace

std::string StateText(const TBenchRow& row) {
    const auto withReason = [&](const char* word) {
        return row.Reason.empty() ? std::string(Translate(word))
                                  : std::string(Translate(word)) + ": " + row.Reason;
    };
    switch (row.State) {
        case TRowState::Waiting:
            return Translate("waiting");
        case TRowState::Running: {
            // The command and the pass are words of this program's catalogue.
            const std::string run = Translate(row.Run.c_str());
            // A negative percentage means no progress is known yet.
            if (row.Percent < 0) return run;
            char percent[32];
            std::snprintf(percent, sizeof percent, "%.1f%%", row.Percent);
            return run + " " + Translate(row.Pass.c_str()) + " " + percent;
        }
        case TRowState::Done:
            return withReason("done");
        case TRowState::Stopped:
            return withReason("stopped");
        case TRowState::Failed:
            return withReason("failed");
        case TRowState::Refused:
            return withReason("refused");
    }
    return {};
}

std::string TableHeader() {
    return Column(Translate("adapter"), AdapterWidth) + " " +
           Column(Translate("board"), BoardWidth) + " " +
           Column(Translate("before"), VersionWidth) + " " +
           Column(Translate("after"), VersionWidth) + " " + Translate("state");
}

namespace {
std::string Columns(const TBenchRow& row) {
    return Column(row.Adapter, AdapterWidth) + " " + Column(row.Board, BoardWidth) + " " +
           Column(row.Before, VersionWidth) + " " + Column(row.After, VersionWidth) + " ";
}
}  // namespace

std::string RowLine(const TBenchRow& row) {
    return Columns(row) + StateText(row);
}

std::vector<std::string> RowLines(const TBenchRow& row, std::size_t width) {
    const std::string columns = Columns(row);
    const std::size_t indent = Characters(columns);
    // With ten characters or fewer left for the state, wrapping gives way to one cut line.
    if (width <= indent + 10) return {FitWidth(RowLine(row), width)};
    std::vector<std::string> lines = {columns};
    std::string rest = StateText(row);
    while (!rest.empty()) {
        const std::size_t room = width - indent;
        std::string piece = FitWidth(rest, room);
        if (piece.size() < rest.size()) {  // broken at the last blank that fits, if any
            // With room for 5, "abc def" is first cut to "abc d", then shortened to "abc"; the
            // blank is skipped below and "def" goes on the next line. A word longer than the room
            // is split.
            const std::size_t blank = piece.rfind(' ');
            if (blank != std::string::npos && blank > 0) piece.resize(blank);
        }
        const std::size_t next = rest.find_first_not_of(' ', piece.size());
        rest.erase(0, next == std::string::npos ? rest.size() : next);
        // The first piece joins the columns; later ones are indented beneath the state.
        if (lines.back() == columns)
            lines.back() += piece;
        else
            lines.push_back(std::string(indent, ' ') + piece);
    }
    return lines;
}

}  // namespace nalvik::cli
