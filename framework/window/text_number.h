// Fixed-point numbers as window texts: value / scale with as many decimals as scale has zeros.
#pragma once

#include <string>

// Scale 10, 100 or 1000 gives 1 to 3 decimals; any other scale writes the plain value.
std::string formatTextNumber(int value, int scale);
// Reads text written by formatTextNumber with the same scale back to the same value; decimals
// beyond the scale's are cut; an empty or non-numeric text gives 0.
int parseTextNumber(const std::string& text, int scale);
