// The 8-bit Windows code pages of RTF text.
#pragma once

namespace nalvik {

// The character that a byte stands for in a Windows code page: 1251 (Cyrillic) and 1252 (Western)
// in full; any other code page is read as 1252, which keeps at least its ASCII half right. Bytes
// that the code page leaves undefined give U+FFFD.
char32_t DecodeCodePageByte(unsigned codePage, unsigned char byte);

}  // namespace nalvik
