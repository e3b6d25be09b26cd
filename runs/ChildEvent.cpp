/*
 * Parses a child's event lines and adds the bench's fields to such lines. ParseChildEvent walks
 * the line once with an index that ReadString advances, gathers each value as text in a map, and
 * converts to numbers only at the end. WithBenchFields does not parse: it splices its fields in
 * after the opening brace and leaves the rest of the line as it was.
 */
#include "runs/ChildEvent.h"

#include <charconv>
#include <cstdlib>
#include <map>

#include "runs/JsonEvents.h"

namespace nalvik::cli {

namespace {

// Three bytes are enough here: the code comes from four hex digits, so it is at most 0xFFFF.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A JSON string starting at line[at] (its opening quote); at moves past its closing quote.
std::optional<std::string> ReadString(const std::string& line, std::size_t& at) {
    if (at >= line.size() || line[at] != '"') return std::nullopt;
    std::string out;
    for (++at; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"') {
            ++at;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++at >= line.size()) return std::nullopt;
        switch (line[at]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                // at is on the u, so the last of the four digits is at + 4 and has to lie inside
                // the line.
                if (at + 4 >= line.size()) return std::nullopt;
                char* end = nullptr;
                const std::string digits = line.substr(at + 1, 4);
                const unsigned code = static_cast<unsigned>(std::strtoul(digits.c_str(), &end, 16));
                if (end != digits.c_str() + 4) return std::nullopt;
                AppendUtf8(out, code);
                at += 4;
                break;
            }
            default:
                out += line[at];  // \" \\ \/
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<TChildEvent> ParseChildEvent(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::size_t at = 0;
    if (line.empty() || line[at++] != '{') return std::nullopt;
    while (at < line.size() && line[at] != '}') {
        const auto name = ReadString(line, at);
        if (!name || at >= line.size() || line[at++] != ':') return std::nullopt;
        if (at < line.size() && line[at] == '"') {
            const auto value = ReadString(line, at);
            if (!value) return std::nullopt;
            // A repeated name overwrites the earlier value, so the last one counts.
            fields[*name] = *value;
        } else {
            // Numbers and other unquoted values are kept as raw text up to the comma or brace:
            // "percent":42.5} stores 42.5 and leaves at on the brace. A nested object or array is
            // not understood.
            const std::size_t end = line.find_first_of(",}", at);
            if (end == std::string::npos) return std::nullopt;
            fields[*name] = line.substr(at, end - at);
            at = end;
        }
        if (at < line.size() && line[at] == ',') ++at;
    }
    // at has to be on the closing brace and that brace has to be the last character; an unclosed
    // object leaves at at the line's end and fails here too.
    if (at + 1 != line.size() || !fields.count("event")) return std::nullopt;
    TChildEvent event;
    // Indexing the map yields an empty string for a field the line lacks, so each kind of event
    // leaves the others' fields empty.
    event.Event = fields["event"];
    event.Text = fields["text"];
    event.Pass = fields["pass"];
    const std::string& percent = fields["percent"];  // a point whatever the locale
    // On empty or unreadable text from_chars leaves Percent at its default 0.
    std::from_chars(percent.data(), percent.data() + percent.size(), event.Percent);
    event.Outcome = fields["outcome"];
    event.Exit = std::atoi(fields["exit"].c_str());
    return event;
}

std::string WithBenchFields(const std::string& line, const std::string& adapter,
                            const std::string& run) {
    const std::string fields = "\"adapter\":" + JsonString(adapter) + ",\"run\":" + JsonString(run);
    if (line.size() < 2 || line.front() != '{') return "{" + fields + "}";
    // The comma is left out for an empty object: {} becomes {"adapter":"A","run":"R"}, with no
    // comma before the brace.
    return "{" + fields + (line[1] == '}' ? "" : ",") + line.substr(1);
}

}  // namespace nalvik::cli
