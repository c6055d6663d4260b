/*
 * Exercises reading, writing and replacing files on real temporary files, and the message boxes
 * that report their errors. Failures are thrown as pointers that the catcher owns, so many tests
 * run failing calls through one helper that turns the exception into a code and deletes it. Boxes
 * go to a recorder, which lets the tests compare text, caption and owner. The last tests look
 * names up by pattern.
 */
#include "framework/base/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "framework/app/application.h"
#include "framework/base/error.h"
#include "framework/window/window.h"
#include "platform/core/cp932.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs f and returns the code of the qkCFileError it throws, or -1.
template <typename F>
int fileErrorOf(F f) {
  try {
    f();
  } catch (qkCError* error) {
    // The code has to be read before the delete. An error of another class gives -2, so it cannot
    // pass for a file error or for the -1 of no error.
    int code = dynamic_cast<qkCFileError*>(error) ? error->getCode() : -2;
    delete error;
    return code;
  }
  return -1;
}

TEST(File, OpenModesCreateTruncateOrKeep) {
  TempDir dir;
  std::string path = dir.file("data.bin");
  // WriteNew empties an existing file, while the Always modes keep it and overwrite from the
  // start: XY over abcdef leaves XYcdef. Mode 7 opens the existing file without the right to
  // write, so the write fails and the content stays.
  struct Case {
    int mode;
    bool existsBefore;
    int expectedError;      // -1: none
    std::string expected;   // content after writing "XY" at the start
  } cases[] = {
      {qkCFile::ReadExisting, false, qkCFileError::Open, ""},
      {qkCFile::WriteNew, true, -1, "XY"},
      {qkCFile::WriteAlways, true, -1, "XYcdef"},
      {qkCFile::WriteAlways, false, -1, "XY"},
      {qkCFile::ReadWriteAlways, true, -1, "XYcdef"},
      {qkCFile::ReadWriteAlways, false, -1, "XY"},
      {7, true, qkCFileError::Write, "abcdef"},  // unknown modes open read-only
  };
  for (const auto& c : cases) {
    ::unlink(path.c_str());
    if (c.existsBefore) TempDir::writeFile(path, "abcdef");
    int code = fileErrorOf([&] {
      qkCFile file(path.c_str(), c.mode);
      file.write("XY", 2);
    });
    EXPECT_EQ(code, c.expectedError) << "mode " << c.mode;
    if (c.expectedError != qkCFileError::Open) {
      EXPECT_EQ(TempDir::readFile(path), c.expected) << "mode " << c.mode;
    }
  }
}

TEST(File, ReadsSeeksAndSizes) {
  TempDir dir;
  std::string path = dir.file("data.bin");
  TempDir::writeFile(path, std::string(100, 'a'));
  qkCFile file(path.c_str(), qkCFile::ReadExisting);
  EXPECT_EQ(file.getSize(), 100u);
  EXPECT_EQ(file.seek(-10, FILE_END), 90u);
  char buffer[100];
  // From 90 of 100 bytes a request for 100 yields the 10 that remain, and then 0 at the end; read
  // reports a short count and throws nothing, unlike readExact, which fails when it gets 100 of
  // 101.
  EXPECT_EQ(file.read(buffer, 100), 10u);
  EXPECT_EQ(file.read(buffer, 100), 0u);
  EXPECT_EQ(fileErrorOf([&] { file.seek(0, FILE_BEGIN), file.readExact(buffer, 101); }), qkCFileError::Read);
  EXPECT_EQ(fileErrorOf([&] { file.seek(-1000, FILE_BEGIN); }), qkCFileError::Seek);
  // The failures above have closed the file. From here getSize and read throw their own codes,
  // while another close is accepted quietly.
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(fileErrorOf([&] { file.getSize(); }), qkCFileError::Other);
  EXPECT_EQ(fileErrorOf([&] { file.read(buffer, 1); }), qkCFileError::Read);
  EXPECT_NO_THROW(file.close());
}

TEST(File, PlatformFailuresBecomeTheirCodes) {
  TempDir dir;
  std::string path = dir.file("data.bin");
  TempDir::writeFile(path, "abc");
  qkCFile file(path.c_str(), qkCFile::ReadWriteAlways);
  char buffer[4];
  platform::failNextFileOperations(1);
  EXPECT_EQ(fileErrorOf([&] { file.read(buffer, 3); }), qkCFileError::Read);
  platform::failNextFileOperations(1);
  EXPECT_EQ(fileErrorOf([&] { file.write("x", 1); }), qkCFileError::Write);
}

TEST(File, ErrorReportsShowTheCodesTextWithTheMessageAsCaption) {
  // Codes 0 to 4 have texts of their own; 5 is the general error, and an unknown code such as 9
  // gets the same text.
  struct Case {
    int code;
    const char* text;
  } cases[] = {{0, "ファイルのオープンに失敗しました"}, {1, "ファイルの読み込みに失敗しました"},
               {2, "ファイルの書き込みに失敗しました"}, {3, "ファイルのシークに失敗しました"},
               {4, "ファイルのクローズに失敗しました"}, {5, "ファイルエラーが発生しました"},
               {9, "ファイルエラーが発生しました"}};
  for (const auto& c : cases) {
    MessageBoxRecorder boxes;
    qkCFileError error(c.code, "map.krm");
    error.report(nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, c.text);
    EXPECT_EQ(boxes.boxes()[0].caption, "map.krm");
    EXPECT_EQ(boxes.boxes()[0].type, MB_OK);
  }
}

// A file named by a stored path (folders joined with "\\") is named in its box as the player is
// shown every path.
TEST(File, AFileErrorNamesTheFileInTheShownForm) {
  TempDir dir;
  // The folder path ends with a separator, which is cut off here so that the joined path has just
  // one. The box is expected to show the rest as map/missing.krm.
  const std::string stored = platform::storedPath(dir.path().substr(0, dir.path().size() - 1)) + "\\map\\missing.krm";
  MessageBoxRecorder boxes;
  try {
    qkCFile file(stored.c_str(), qkCFile::ReadExisting);
    ADD_FAILURE() << "a missing file opened";
  } catch (qkCError* error) {
    error->report(nullptr, nullptr);
    delete error;
  }
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "ファイルのオープンに失敗しました");
  EXPECT_EQ(boxes.boxes()[0].caption, platform::storedPath(dir.path()) + "map/missing.krm");
}

struct FakeMainWindow : qkCWindow {
  // Wraps a handle it does not create; the 0x1234 used below serves only as a mark to find in the
  // recorded owner.
  explicit FakeMainWindow(HWND handle) : qkCWindow(nullptr, nullptr, 0) { m_hWnd = handle; }
};

TEST(File, ErrorBoxIsOwnedByTheMainWindowOnceItExists) {
  MessageBoxRecorder boxes;
  qkCApplication app;
  qkCFileError withoutMessage(qkCFileError::Open, static_cast<const char*>(nullptr));
  withoutMessage.report(nullptr);
  FakeMainWindow main(reinterpret_cast<HWND>(0x1234));
  app.setMainWindow(&main);
  // The same error again: the owner is looked up at report time, not when the error is made.
  withoutMessage.report(nullptr);
  auto shown = boxes.boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].owner, nullptr);
  EXPECT_EQ(shown[0].caption, "");
  EXPECT_EQ(shown[1].owner, reinterpret_cast<HWND>(0x1234));
}

// The game shows an error without message under an empty caption, the editor under the system's
// default one; an error with a message shows it as the caption in both.
TEST(File, TheCaptionOfAnErrorWithoutMessageFollowsTheProgramsForm) {
  struct Case {
    bool systemCaption;
    const char* message;
    const char* caption;
  } cases[] = {
      {false, nullptr, ""},
      {true, nullptr, "エラー"},
      {false, "map.krm", "map.krm"},
      {true, "map.krm", "map.krm"},
  };
  for (const Case& c : cases) {
    MessageBoxRecorder boxes;
    qkCError::useSystemCaptionWithoutMessage(c.systemCaption);
    qkCFileError(qkCFileError::Read, c.message).report(nullptr);
    // The setting is shared by all errors, and it is reset before the ASSERT, which would leave
    // the test on failure and carry it into later tests.
    qkCError::useSystemCaptionWithoutMessage(false);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "ファイルの読み込みに失敗しました");
    EXPECT_EQ(boxes.boxes()[0].caption, c.caption) << c.systemCaption << " " << (c.message ? c.message : "-");
  }
}

TEST(File, ReplacingFileKeepsTheOldFileUntilCommitted) {
  TempDir dir;
  std::string path = dir.file("save.rkd");
  TempDir::writeFile(path, "old");
  {
    qkCReplacingFile file(path.c_str());
    file.write("new data", 8);
    EXPECT_EQ(TempDir::readFile(path), "old");
  }
  // Leaving the block without commit drops the new data; in the block below, commit puts it in
  // place of the old file.
  EXPECT_EQ(TempDir::readFile(path), "old");
  {
    qkCReplacingFile file(path.c_str());
    file.write("new data", 8);
    file.commit();
  }
  EXPECT_EQ(TempDir::readFile(path), "new data");
}

TEST(File, AReplacingFileThatCannotBeMadeNamesItsTarget) {
  // The box's caption is the file the player chose, not the temporary name beside it.
  TempDir dir;
  std::string path = dir.file("missing/save.rkd");
  std::string message;
  int code = fileErrorOf([&] {
    try {
      qkCReplacingFile file(path.c_str());
    } catch (qkCError* error) {
      // The text is copied here because fileErrorOf deletes the error once it is rethrown; a bare
      // throw passes on the same pointer.
      message = error->getMessage();
      throw;
    }
  });
  EXPECT_EQ(code, qkCFileError::Open);
  EXPECT_EQ(message, path);
}

TEST(File, FileExistsIsFalseForFoldersAndTrueForFilesAndPatterns) {
  TempDir dir;
  TempDir::writeFile(dir.file("class0.rul"), "x");
  ::mkdir(dir.file("save").c_str(), 0755);
  EXPECT_TRUE(fileExists(dir.file("class0.rul").c_str()));
  EXPECT_TRUE(fileExists(dir.file("CLASS0.RUL").c_str()));
  EXPECT_TRUE(fileExists(dir.file("class*.rul").c_str()));
  EXPECT_FALSE(fileExists(dir.file("save").c_str()));
  EXPECT_FALSE(fileExists(dir.file("class9.rul").c_str()));
}

TEST(File, OnlyStarAndQuestionMarkAreWildcardsInFileNames) {
  // Players name their saves freely: brackets are plain characters, and '?' stands for one whole
  // character of a Japanese name.
  TempDir dir;
  // Names go to disk as UTF-8, while fileExists below is given the CP932 form.
  for (const char* name : {"save[1].rkd", "a[!b].rkd", "日本.rkd"}) TempDir::writeFile(dir.file(cp932::toUtf8(name)), "x");
  struct Case {
    const char* name;
    bool exists;
  } cases[] = {{"save[1].rkd", true}, {"SAVE[1].RKD", true}, {"save1.rkd", false}, {"a[!b].rkd", true},
               {"a*b].rkd", true},    {"save[?].rkd", true}, {"??.rkd", true},     {"???.rkd", false},
               {"*.rkd", true},       {"日本.rkd", true},    {"日*", true},         {"日?", false},
               {"*", false}};  // the folder itself, ".", is the first entry found
  for (const Case& c : cases) EXPECT_EQ(fileExists(dir.file(c.name).c_str()), c.exists) << cp932::toUtf8(c.name);
}

}  // namespace
