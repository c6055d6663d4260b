#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/backend/program.h"
#include "platform/backend/sdl_backend.h"
#include "platform/backend/sdl_keys.h"
#include "platform/core/messages.h"

namespace {

using platform::backend::BackendChoice;

TEST(BackendChoice, HeadlessByArgumentOrSettingOtherwiseSdlOnlyWithADisplay) {
  char program[] = "game", headless[] = "--headless", other[] = "-x";
  char* withFlag[] = {program, other, headless};
  char* plain[] = {program, other};
  struct Case {
    char** argv;
    int argc;
    const char* variable;
    const char* x11;
    const char* wayland;
    BackendChoice expected;
  } cases[] = {
      {withFlag, 3, nullptr, ":0", nullptr, BackendChoice::Headless},
      {plain, 2, "headless", ":0", nullptr, BackendChoice::Headless},
      {plain, 2, nullptr, ":0", nullptr, BackendChoice::Sdl},
      {plain, 2, "sdl", nullptr, "wayland-0", BackendChoice::Sdl},
      {plain, 2, nullptr, "", nullptr, BackendChoice::NoDisplay},
      {plain, 2, nullptr, nullptr, nullptr, BackendChoice::NoDisplay},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::backend::chooseBackend(c.argc, c.argv, c.variable, c.x11, c.wayland), c.expected);
}

TEST(BackendChoice, WithoutADisplayTheProgramSaysSoAndDoesNotRun) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("KRV_BACKEND");
  char program[] = "game";
  char* argv[] = {program, nullptr};
  static bool ran = false;
  testing::internal::CaptureStderr();
  int code = platform::backend::runProgram(1, argv, [](int, char**) {
    ran = true;
    return 0;
  });
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(ran);
  EXPECT_NE(said.find("No display"), std::string::npos);
}

TEST(BackendChoice, HeadlessRunsTheProgramWithoutTheBackendArgument) {
  char program[] = "game", headless[] = "--headless", map[] = "map.dat";
  char* argv[] = {program, headless, map, nullptr};
  static int seenArgc = 0;
  static std::string seenArgument;
  int code = platform::backend::runProgram(3, argv, [](int argc, char** args) {
    seenArgc = argc;
    seenArgument = args[1];
    return 7;
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(seenArgc, 2);
  EXPECT_EQ(seenArgument, "map.dat");
}

TEST(SdlBackend, DesktopScalesByWholeNumbersAndCentres) {
  struct Case {
    int windowWidth, windowHeight, scale, offsetX, offsetY;
  } cases[] = {
      {1024, 768, 1, 0, 0}, {2048, 1536, 2, 0, 0}, {2500, 1600, 2, 226, 32}, {3072, 1600, 2, 512, 32},
  };
  for (const Case& c : cases) {
    auto p = platform::backend::placeDesktop(c.windowWidth, c.windowHeight, 1024, 768);
    EXPECT_EQ(p.scale, c.scale) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_EQ(p.offsetX, c.offsetX);
    EXPECT_EQ(p.offsetY, c.offsetY);
    EXPECT_EQ(p.width, 1024 * c.scale);
    EXPECT_EQ(p.height, 768 * c.scale);
  }
}

// A window system may make the real window smaller than the desktop (the minimum size is only a
// hint): the whole desktop is then shown shrunk, so the right edge with a maximised window's caption
// boxes stays on screen, and points of the window still reach the desktop point shown under them.
TEST(SdlBackend, AWindowSmallerThanTheDesktopShowsAllOfItShrunk) {
  struct Case {
    int windowWidth, windowHeight, desktopWidth, desktopHeight;
  } cases[] = {{700, 500, 800, 600}, {800, 600, 1024, 768}, {640, 600, 800, 600}, {1000, 300, 800, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
    auto p = platform::backend::placeDesktop(c.windowWidth, c.windowHeight, c.desktopWidth, c.desktopHeight);
    EXPECT_GE(p.offsetX, 0);
    EXPECT_GE(p.offsetY, 0);
    EXPECT_LE(p.offsetX + p.width, c.windowWidth);
    EXPECT_LE(p.offsetY + p.height, c.windowHeight);
    // Shrunk alike both ways, and centred along the roomier one.
    EXPECT_NEAR(double(p.width) / p.height, double(c.desktopWidth) / c.desktopHeight, 0.01);
    EXPECT_TRUE(p.width == c.windowWidth || p.height == c.windowHeight);
    EXPECT_LE(std::abs((c.windowWidth - p.width) - 2 * p.offsetX), 1);
    EXPECT_LE(std::abs((c.windowHeight - p.height) - 2 * p.offsetY), 1);
    POINT topLeft = platform::backend::windowToDesktop(p, p.offsetX, p.offsetY, c.desktopWidth, c.desktopHeight);
    POINT bottomRight = platform::backend::windowToDesktop(p, p.offsetX + p.width - 1, p.offsetY + p.height - 1,
                                                           c.desktopWidth, c.desktopHeight);
    // The picture's corner pixels show the desktop's corners (a window pixel covers up to two).
    EXPECT_TRUE(topLeft.x >= 0 && topLeft.x <= 1 && topLeft.y >= 0 && topLeft.y <= 1);
    EXPECT_TRUE(bottomRight.x >= c.desktopWidth - 2 && bottomRight.x <= c.desktopWidth - 1);
    EXPECT_TRUE(bottomRight.y >= c.desktopHeight - 2 && bottomRight.y <= c.desktopHeight - 1);
    // Left of and above the picture is off the desktop.
    POINT outside = platform::backend::windowToDesktop(p, p.offsetX - 1, p.offsetY - 1, c.desktopWidth, c.desktopHeight);
    EXPECT_TRUE(outside.x < 0 && outside.y < 0);
  }
  // At whole-number scales a window point maps back as before.
  auto p = platform::backend::placeDesktop(2500, 1600, 1024, 768);
  POINT at = platform::backend::windowToDesktop(p, 226 + 2 * 100 + 1, 32 + 2 * 50, 1024, 768);
  EXPECT_EQ(at.x, 100);
  EXPECT_EQ(at.y, 50);
}

TEST(SdlBackend, KeysAndCommittedText) {
  EXPECT_EQ(platform::backend::virtualKeyOf(SDLK_a), 'A');
  EXPECT_EQ(platform::backend::virtualKeyOf(SDLK_7), '7');
  EXPECT_EQ(platform::backend::virtualKeyOf(SDLK_F12), VK_F12);
  EXPECT_EQ(platform::backend::virtualKeyOf(SDLK_RETURN), VK_RETURN);
  EXPECT_EQ(platform::backend::virtualKeyOf(SDLK_LALT), VK_MENU);
  EXPECT_EQ(platform::backend::virtualKeyOf(SDLK_KP_5), VK_NUMPAD0 + 5);
  EXPECT_EQ(platform::backend::virtualKeyOf(SDLK_APPLICATION), 0);
  // Letters come through the key messages; what the keys cannot make comes as text, in CP932.
  EXPECT_EQ(platform::backend::textToInject("a"), "");
  EXPECT_EQ(platform::backend::textToInject(";"), ";");
  const auto* utf8 = reinterpret_cast<const char*>(u8"日本");
  EXPECT_EQ(platform::backend::textToInject(utf8), "日本");
}

}  // namespace
