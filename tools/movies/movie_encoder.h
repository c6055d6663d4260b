// Encodes short animated movies of our own: MPEG-1 video with MPEG audio in an MPEG program stream,
// or MPEG-4 part 2 video with PCM audio in AVI. The build makes the program's movies with it and the
// tests make small ones, so both see the same pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace movie_tool {

enum class Container { Mpeg, Avi };

struct MovieSpec {
  Container container = Container::Mpeg;
  int width = 320;
  int height = 240;
  int framesPerSecond = 25;
  int frames = 50;
  bool withSound = true;
};

// The colours of the four bars along the bottom of every frame (0xRRGGBB), left to right; a shown
// frame is recognised by them whatever its moment.
inline constexpr std::uint32_t kBarColours[4] = {0xE01010, 0x10C010, 0x1010E0, 0xF0F0F0};
// Height of the bar strip: the bottom quarter of the frame.
inline int barTop(int height) { return height - height / 4; }

// Frame `index` as top-down RGB triplets (width * height * 3 bytes).
std::vector<std::uint8_t> drawFrame(const MovieSpec& spec, int index);

// Writes the movie to path. False with a reason in error when it cannot.
bool writeMovie(const std::string& path, const MovieSpec& spec, std::string& error);

}  // namespace movie_tool
