// CP932 (Shift-JIS) text helpers. Every narrow string of the system is CP932; this is the one place
// that knows where a character starts and ends, and that converts to UTF-8 at the layer's edges.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cp932 {

// True for a byte that starts a double-byte character.
constexpr bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Length in bytes (1 or 2) of the character that starts at text[pos]; a lead byte at the very end
// of the text counts as a single byte.
std::size_t charLength(std::string_view text, std::size_t pos);

// The largest byte count <= maxBytes that does not split a double-byte character.
std::size_t safeCutLength(std::string_view text, std::size_t maxBytes);

// text cut to at most maxBytes without splitting a double-byte character.
std::string truncate(std::string_view text, std::size_t maxBytes);

// The text up to its first NUL, without its trailing half-width and full-width (0x81 0x40) spaces.
// Walks from the start, so that a trail byte 0x40 is never taken for a space.
std::string trimTrailingSpaces(std::string_view text);

// Start of the character just before pos (pos > 0). Walks from the start, since a trail byte can
// look like a lead byte.
std::size_t previousCharStart(std::string_view text, std::size_t pos);

// Conversions. Bytes that do not convert become '?' so that a bad name never stops a program.
std::string toUtf8(std::string_view cp932Text);
std::string fromUtf8(std::string_view utf8Text);
// Strict forms: false when any byte does not convert.
bool tryToUtf8(std::string_view cp932Text, std::string& out);
bool tryFromUtf8(std::string_view utf8Text, std::string& out);

}  // namespace cp932
