// Text conversion between the servers' 8-bit code page (taken as Windows-1252) and UTF-8.
// Texts stay Windows-1252 bytes inside the program; they become UTF-8 where they leave it
// (file and folder names, the console, the log file, the XML catalogue).
// Thread-safe: each thread uses its own conversion state. The conversions leave errno as it was.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Returns the UTF-8 form of Windows-1252 bytes. Every byte converts: the five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+0081 .. U+009D, as
// Windows itself maps them, so the conversion back gives the same bytes.
std::string Cp1252ToUtf8(std::string_view text);

// Returns the Windows-1252 form of UTF-8 text. A character Windows-1252 cannot hold, and every
// byte that is not part of a valid UTF-8 sequence, becomes '?'.
std::string Utf8ToCp1252(std::string_view text);

}  // namespace platform
