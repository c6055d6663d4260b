/*
 * Turns integers into decimal text and back without floating point. Both directions take their
 * number of decimals from the same scale table, which is what lets a formatted value read back
 * unchanged. Formatting splits the magnitude into whole part and remainder; parsing adds the
 * digits up again and limits the result to the range of int.
 */
#include "framework/window/text_number.h"

#include <cstdio>
#include <cstdlib>

namespace {
int decimalsOf(int scale) {
  switch (scale) {
    case 10: return 1;
    case 100: return 2;
    case 1000: return 3;
    default: return 0;
  }
}
}  // namespace

std::string formatTextNumber(int value, int scale) {
  int decimals = decimalsOf(scale);
  char buffer[32];
  if (decimals == 0) {
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
  }
  // Widened before the negation, since the lowest int has no positive counterpart in int.
  long long v = value;
  long long magnitude = v < 0 ? -v : v;
  // The sign is written for every negative value, also those between -scale and 0.
  std::snprintf(buffer, sizeof buffer, "%s%lld.%0*lld", v < 0 ? "-" : "", magnitude / scale, decimals, magnitude % scale);
  return buffer;
}

int parseTextNumber(const std::string& text, int scale) {
  int decimals = decimalsOf(scale);
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  long long whole = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') whole = whole * 10 + (text[pos++] - '0');
  long long result = whole * (decimals ? scale : 1);
  if (decimals && pos < text.size() && text[pos] == '.') {
    ++pos;
    // Each decimal digit is weighted by its place, so "12.25" at scale 10 reads 122.
    long long place = scale / 10;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      result += (text[pos++] - '0') * place;
      // At 0 the loop still consumes digits but adds nothing, so extra decimals are cut, not
      // rounded.
      place /= 10;
    }
  }
  // Applied after the fraction, so that "-0.05" at scale 100 gives -5 although its whole part is
  // 0.
  if (negative) result = -result;
  if (result > 0x7FFFFFFF) result = 0x7FFFFFFF;
  if (result < -0x7FFFFFFFLL - 1) result = -0x7FFFFFFFLL - 1;
  return static_cast<int>(result);
}
