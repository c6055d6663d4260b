#include "platform/media/movie_file.h"
#include "platform/media/movie_libraries.h"
#include "platform/media/movie_playback.h"

#include <gtest/gtest.h>

#include "tests/platform/media/movie_test_support.h"

using movie_tool::Container;
using platform::movie::MovieFile;
using platform::movie::Picture;

namespace {

struct Decoded {
  std::vector<Picture> pictures;
  std::size_t soundSamples = 0;
  MovieFile::Step last = MovieFile::Step::Nothing;
};

Decoded decodeAll(MovieFile& file) {
  Decoded out;
  for (int steps = 0; steps < 100000; ++steps) {
    Picture picture;
    std::vector<float> sound;
    out.last = file.next(picture, sound);
    if (out.last == MovieFile::Step::Picture) out.pictures.push_back(std::move(picture));
    if (out.last == MovieFile::Step::Sound) out.soundSamples += sound.size();
    if (out.last == MovieFile::Step::End || out.last == MovieFile::Step::Failed) break;
  }
  return out;
}

}  // namespace

class MovieFileOfContainer : public ::testing::TestWithParam<Container> {};

TEST_P(MovieFileOfContainer, GivesEveryPictureOnTimeWithItsSound) {
  TempDir dir;
  const int frames = 10;
  std::string path = movie_test::writeSmallMovie(dir, GetParam() == Container::Mpeg ? "a.mpg" : "a.avi", GetParam(), frames);
  MCIERROR error = 1;
  auto file = MovieFile::open(path, error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(file->width(), 64);
  EXPECT_EQ(file->height(), 48);
  EXPECT_TRUE(file->hasSound());
  EXPECT_DOUBLE_EQ(file->pictureLength(), 0.04);

  Decoded decoded = decodeAll(*file);
  EXPECT_EQ(decoded.last, MovieFile::Step::End);
  ASSERT_EQ(decoded.pictures.size(), static_cast<std::size_t>(frames));
  // Times count from the container's start, which the sound may open a little before the pictures.
  const double first = decoded.pictures[0].time;
  EXPECT_LT(first, 0.05);
  for (int i = 0; i < frames; ++i) {
    const Picture& p = decoded.pictures[i];
    EXPECT_NEAR(p.time - first, i * 0.04, 0.001) << "picture " << i;
    ASSERT_EQ(p.pixels.size(), 64u * 48u);
    // The middle of each colour bar keeps its colour through the lossy codec.
    for (int bar = 0; bar < 4; ++bar) {
      std::uint32_t shown = p.pixels[44 * 64 + bar * 16 + 8];
      EXPECT_TRUE(movie_test::closeColour(shown, movie_tool::kBarColours[bar]))
          << "picture " << i << " bar " << bar << std::hex << " shows " << shown;
    }
  }
  // 0.4 s of stereo sound at the mixer's rate, give or take a codec frame of padding.
  EXPECT_NEAR(static_cast<double>(decoded.soundSamples) / 2 / 44100, 0.4, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Containers, MovieFileOfContainer, ::testing::Values(Container::Mpeg, Container::Avi));

TEST(MovieFile, SilentMovieHasNoSound) {
  TempDir dir;
  auto file = [&] {
    MCIERROR error = 0;
    return MovieFile::open(movie_test::writeSmallMovie(dir, "quiet.avi", Container::Avi, 3, false), error);
  }();
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->hasSound());
  Decoded decoded = decodeAll(*file);
  EXPECT_EQ(decoded.pictures.size(), 3u);
  EXPECT_EQ(decoded.soundSamples, 0u);
}

TEST(MovieLibraries, AreFoundWhenPresentSharedWhileHeldAndAMissingOneIsNamed) {
  using platform::movie::MovieLibraries;
  using platform::movie::MovieLibraryFiles;
  std::string problem = "not yet";
  std::shared_ptr<const MovieLibraries> opened = platform::movie::openMovieLibraries(platform::movie::movieLibraryFiles(), problem);
  ASSERT_NE(opened, nullptr) << problem;
  EXPECT_TRUE(problem.empty());
  EXPECT_NE(opened->avformat_open_input, nullptr);
  EXPECT_NE(opened->swr_convert, nullptr);
  EXPECT_NE(opened->av_log_set_level, nullptr);

  // Every open movie holds the same libraries.
  std::shared_ptr<const MovieLibraries> held = platform::movie::holdMovieLibraries();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(platform::movie::holdMovieLibraries(), held);

  // A library that is not installed is named, and nothing is given.
  MovieLibraryFiles files = platform::movie::movieLibraryFiles();
  files.swscale = "libswscale.so.0.not-installed";
  EXPECT_EQ(platform::movie::openMovieLibraries(files, problem), nullptr);
  EXPECT_NE(problem.find("libswscale.so.0.not-installed"), std::string::npos) << problem;
}

// The playing thread decodes each picture into the memory of the one shown before it, which the
// picture store hands back: the pictures and their times are those of fresh decoding, in one buffer.
TEST(MovieFileReuse, AShownPictureHandedBackIsRefilledInPlace) {
  TempDir dir;
  const std::string path = movie_test::writeSmallMovie(dir, "a.avi", Container::Avi, 6);
  MCIERROR error = 1;
  auto fresh = MovieFile::open(path, error);
  auto reused = MovieFile::open(path, error);
  ASSERT_TRUE(fresh && reused) << error;
  const Decoded expected = decodeAll(*fresh);
  ASSERT_EQ(expected.pictures.size(), 6u);

  platform::movie::PictureStore store;
  Picture picture;
  std::vector<float> sound;
  const std::uint32_t* buffer = nullptr;
  std::size_t shown = 0;
  for (int steps = 0; steps < 100000 && shown < expected.pictures.size(); ++steps) {
    const MovieFile::Step step = reused->next(picture, sound);
    ASSERT_NE(step, MovieFile::Step::Failed);
    ASSERT_NE(step, MovieFile::Step::End);
    if (step != MovieFile::Step::Picture) continue;
    if (shown >= 2) { EXPECT_EQ(picture.pixels.data(), buffer) << "picture " << shown; }
    const Picture& want = expected.pictures[shown];
    EXPECT_EQ(picture.time, want.time);
    EXPECT_EQ(picture.pixels, want.pixels) << "picture " << shown;
    store.put(picture);
    ++shown;
    // The store gives back what it held: nothing before the first picture, then the one before.
    EXPECT_EQ(picture.pixels.empty(), shown == 1);
    if (shown >= 2) buffer = picture.pixels.data();
    ASSERT_TRUE(store.read([&](const Picture& now) { EXPECT_EQ(now.pixels, want.pixels); }));
  }
  EXPECT_EQ(shown, expected.pictures.size());
}
