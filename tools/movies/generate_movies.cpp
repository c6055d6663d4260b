// Writes the program's movies, "Opening.mpg" and "Logo.avi", into the program folder given on the
// command line. The output is the same on every run.
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "tools/movies/movie_encoder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_movies <program folder>\n");
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);
  std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  struct Output {
    const char* name;
    movie_tool::MovieSpec spec;
  };
  // The opening fills the 640 x 480 window the game centres for it; the logo is a small picture.
  const Output outputs[] = {
      {"Opening.mpg", {movie_tool::Container::Mpeg, 640, 480, 25, 100, true}},
      {"Logo.avi", {movie_tool::Container::Avi, 320, 240, 25, 50, true}},
  };
  for (const Output& output : outputs) {
    std::string error;
    if (!movie_tool::writeMovie((folder / output.name).string(), output.spec, error)) {
      std::fprintf(stderr, "generate_movies: %s: %s\n", output.name, error.c_str());
      return 1;
    }
  }
  return 0;
}
