#include <gtest/gtest.h>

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
      {1024, 768, 1, 0, 0}, {2048, 1536, 2, 0, 0}, {2500, 1600, 2, 226, 32}, {800, 600, 1, 0, 0}, {3072, 1600, 2, 512, 32},
  };
  for (const Case& c : cases) {
    auto p = platform::backend::placeDesktop(c.windowWidth, c.windowHeight, 1024, 768);
    EXPECT_EQ(p.scale, c.scale) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_EQ(p.offsetX, c.offsetX);
    EXPECT_EQ(p.offsetY, c.offsetY);
  }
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
