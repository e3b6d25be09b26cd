// Reads an RTF document into paragraphs of formatted runs (rtf/RtfModel.h).
//
// What it understands: groups with their formatting state, the font table (\fonttbl, \fN,
// \fcharsetN, \cpgN, \deffN), the code page of 8-bit text (\ansicpgN; 1251 in full, 1252 for the
// rest), paragraphs (\par, \pard, \ql \qr \qc \qj, \liN, \fiN), character formatting (\plain,
// \b, \i, \ul and its kinds, \ulnone, \fsN, \fN), \'hh, \uN with the \ucN fallback, \tab, \line,
// the escaped \\ \{ \} and the usual special characters (\~, \emdash, \bullet, ...). Destinations
// it does not show (\*..., \colortbl, \stylesheet, \info, \pict, headers, ...) are passed over,
// \binN data included.
//
// Any input is safe: nesting deeper than 256 groups is passed over, unbalanced braces and
// malformed escapes are tolerated, and memory stays proportional to the input.
#pragma once

#include <optional>
#include <string_view>

#include "rtf/RtfModel.h"

namespace nalvik {

// The document, or nothing when the bytes do not begin with "{\rtf" (leading blanks allowed).
std::optional<TRtfDocument> ReadRtf(std::string_view bytes);

}  // namespace nalvik
