/*
 * Gives a test process its own mirror of a program folder, and runs programs with a time limit.
 * The first request for a folder builds the mirror in a scratch folder and remembers it; later
 * requests get the same one, and the static owner removes them all at normal exit. Running a
 * program is independent of the mirrors and works with whatever path it is given.
 */
#include "tests/support/process_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <map>
#include <string>
#include <system_error>
#include <thread>

#include "tests/support/scratch_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The folders a program writes into: here they start without the files of earlier runs.
bool isWrittenFolder(const fs::path& name) { return name == "save" || name == "NetSave" || name == "mail"; }

bool isProgram(const fs::directory_entry& entry) {
  std::error_code error;
  const fs::file_status status = entry.status(error);
  return !error && fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// Other processes' files come and go in the folder meanwhile: an entry that cannot be linked is
// passed over, as it would be missing from the folder a moment later anyway.
void mirror(const fs::path& from, const fs::path& to, bool filesToo) {
  std::error_code error;
  // The error-code forms keep the walk from throwing; a folder that cannot be read further ends it
  // with what was linked so far.
  for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
    const fs::path name = it->path().filename();
    std::error_code entryError;
    if (it->is_directory(entryError)) {
      fs::create_directory(to / name, entryError);
      // Once false, filesToo stays false all the way down: save/a/b.dat leaves an empty save/a in
      // the mirror.
      mirror(it->path(), to / name, filesToo && !isWrittenFolder(name));
      continue;
    }
    if (!filesToo || name.extension() == ".ini") continue;
    if (isProgram(*it)) {
      // A running program's own path leads through a symbolic link to the real file, but a hard
      // link is a name in its own right. Where none can be made, the symbolic link below serves.
      fs::create_hard_link(it->path(), to / name, entryError);
      if (!entryError) continue;
      entryError.clear();
    }
    fs::create_symlink(it->path(), to / name, entryError);
  }
}

class ProcessProgramFolders {
 public:
  ~ProcessProgramFolders() {
    std::error_code ignored;
    // Removing a link leaves the file it stands for in place.
    for (const auto& [from, to] : m_folders) fs::remove_all(to, ignored);
  }
  std::string folderFor(const std::string& from) {
    // Held while the mirror is built, so a second thread asking for the same folder waits for the
    // finished one.
    const std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_folders.find(from);
    if (found != m_folders.end()) return found->second;
    std::string made = makeScratchDir("krv-program-");
    if (made.empty()) return from;  // the shared folder, as before there were folders of one's own
    if (!from.empty()) mirror(from, made, true);
    return m_folders.emplace(from, made).first->second;
  }

 private:
  std::mutex m_mutex;
  std::map<std::string, std::string> m_folders;
};

ProcessProgramFolders& programFolders() {
  static ProcessProgramFolders folders;
  return folders;
}

}  // namespace

std::string processProgramFolder(const std::string& folder) { return programFolders().folderFor(folder); }

std::string processProgramPath(const std::string& folder, const std::string& name) {
  return processProgramFolder(folder) + "/" + name + "_" + std::to_string(getpid());
}

int runProcessWithin(const std::vector<std::string>& arguments, std::chrono::seconds allowed) {
  if (arguments.empty()) return -2;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  // The path is used as given, with no search through PATH.
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -2;
  const auto deadline = std::chrono::steady_clock::now() + allowed;
  int status = 0;
  // Zero means the child still runs; its pid or an error ends the loop.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Waits without a limit so that the killed child is reaped.
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Exit statuses end at 255, so a signal cannot be mistaken for one: signal 11 gives 1011.
  if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
