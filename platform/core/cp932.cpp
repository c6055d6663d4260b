/*
 * Measures, cuts and converts double-byte text. The cutting helpers step through the text from its
 * start with charLength, since a byte's role depends on the bytes before it. Conversions return
 * plain ASCII unchanged; other text goes through one shared iconv descriptor per direction,
 * created at first use and locked for the whole call.
 */
#include "platform/core/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace cp932 {

std::size_t charLength(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  if (isLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()) return 2;
  return 1;
}

std::size_t safeCutLength(std::string_view text, std::size_t maxBytes) {
  // With "A" followed by a two-byte character and maxBytes 2, pos reaches 1, the next step would
  // end at 3, and the result is 1.
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t len = charLength(text, pos);
    if (pos + len > maxBytes) break;
    pos += len;
  }
  return pos;
}

std::string trimTrailingSpaces(std::string_view text) {
  // keep is the end of the last character that was not a space, so spaces between words stay and a
  // text of spaces alone gives an empty string.
  std::size_t keep = 0, pos = 0;
  while (pos < text.size() && text[pos] != 0) {
    const std::size_t len = charLength(text, pos);
    const bool space = (len == 1 && text[pos] == ' ') ||
                       (len == 2 && static_cast<unsigned char>(text[pos]) == 0x81 &&
                        static_cast<unsigned char>(text[pos + 1]) == 0x40);
    pos += len;
    if (!space) keep = pos;
  }
  return std::string(text.substr(0, keep));
}

std::string truncate(std::string_view text, std::size_t maxBytes) {
  return std::string(text.substr(0, safeCutLength(text, maxBytes)));
}

std::size_t previousCharStart(std::string_view text, std::size_t pos) {
  // A pos inside a two-byte character gives that character's own start, and pos 0 gives 0.
  std::size_t start = 0;
  std::size_t p = 0;
  while (p < pos && p < text.size()) {
    start = p;
    p += charLength(text, p);
  }
  return start;
}

namespace {

// One converter per direction; iconv descriptors are not thread-safe, hence the lock.
struct Converter {
  iconv_t cd;
  std::mutex lock;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }

  bool convert(std::string_view in, std::string& out, bool strict) {
    std::lock_guard<std::mutex> guard(lock);
    out.clear();
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Returns the descriptor to its initial state, so nothing left from an earlier call, such as a
    // strict one that stopped midway, affects this text.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    bool clean = true;
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char buffer[256];
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buffer, outPtr - buffer);
      if (result == static_cast<std::size_t>(-1)) {
        // The buffer was full: its content is already in out and inPtr has moved past the
        // converted input, so the loop goes on with an empty buffer.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: one byte that does not convert.
        clean = false;
        if (strict) return false;
        out.push_back('?');
        // Stepping over exactly one byte guarantees progress, and conversion is tried again from
        // the very next byte.
        ++inPtr;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
      }
    }
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, outPtr - buffer);
    return clean;
  }
};

Converter& toUtf8Converter() {
  static Converter c("UTF-8", "CP932");
  return c;
}
Converter& fromUtf8Converter() {
  static Converter c("CP932", "UTF-8");
  return c;
}

bool isAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string toUtf8(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  std::string out;
  toUtf8Converter().convert(text, out, false);
  return out;
}

std::string fromUtf8(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  std::string out;
  fromUtf8Converter().convert(text, out, false);
  return out;
}

bool tryToUtf8(std::string_view text, std::string& out) {
  if (isAscii(text)) {
    out.assign(text);
    return true;
  }
  return toUtf8Converter().convert(text, out, true);
}

bool tryFromUtf8(std::string_view text, std::string& out) {
  if (isAscii(text)) {
    out.assign(text);
    return true;
  }
  return fromUtf8Converter().convert(text, out, true);
}

}  // namespace cp932
