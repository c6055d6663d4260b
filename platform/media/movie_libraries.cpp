#include "platform/media/movie_libraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace platform::movie {
namespace {

#define KRV_STRINGIFY(x) KRV_STRINGIFY_TEXT(x)
#define KRV_STRINGIFY_TEXT(x) #x
#define KRV_LIBRARY_FILE(name, major) "lib" #name ".so." KRV_STRINGIFY(major)

// The function table with the libraries it points into, closed with it.
// The libraries keep a few allocations of their own to the end of the process, reachable only from
// their data: once closed, the leak checker of the sanitized builds reports them. Those builds keep
// the libraries loaded instead; the others close them with the last movie.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
#else
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;
#endif

struct OpenedLibraries : MovieLibraries {
  void* avutil = nullptr;
  void* swresample = nullptr;
  void* swscale = nullptr;
  void* avcodec = nullptr;
  void* avformat = nullptr;

  OpenedLibraries() = default;
  OpenedLibraries(const OpenedLibraries&) = delete;
  OpenedLibraries& operator=(const OpenedLibraries&) = delete;
  ~OpenedLibraries() {
    // Each library before the ones it uses.
    for (void* handle : {avformat, avcodec, swscale, swresample, avutil})
      if (handle) dlclose(handle);
  }

  bool open(const MovieLibraryFiles& files, std::string& problem) {
    struct Wanted {
      void*& handle;
      const std::string& file;
    } wanted[] = {
        {avutil, files.avutil},   {swresample, files.swresample}, {swscale, files.swscale},
        {avcodec, files.avcodec}, {avformat, files.avformat},
    };
    for (Wanted& w : wanted) {
      w.handle = dlopen(w.file.c_str(), kOpenFlags);
      if (!w.handle) {
        const char* reason = dlerror();
        problem = "movies cannot be played: " + w.file + " cannot be loaded (" + (reason ? reason : "no reason given") + ")";
        return false;
      }
    }
    return true;
  }

  bool findFunctions(std::string& problem) {
#define KRV_FIND_FUNCTION(library, name)                                                \
  this->name = reinterpret_cast<decltype(&::name)>(dlsym(this->library, #name));        \
  if (!this->name) {                                                                    \
    problem = "movies cannot be played: lib" #library " has no function " #name;        \
    return false;                                                                       \
  }
    KRV_MOVIE_FUNCTIONS(KRV_FIND_FUNCTION)
#undef KRV_FIND_FUNCTION
    return true;
  }
};

std::mutex g_lock;
std::weak_ptr<const MovieLibraries> g_held;
bool g_reported = false;

}  // namespace

MovieLibraryFiles movieLibraryFiles() {
  return MovieLibraryFiles{KRV_LIBRARY_FILE(avutil, LIBAVUTIL_VERSION_MAJOR), KRV_LIBRARY_FILE(avcodec, LIBAVCODEC_VERSION_MAJOR),
                           KRV_LIBRARY_FILE(avformat, LIBAVFORMAT_VERSION_MAJOR), KRV_LIBRARY_FILE(swscale, LIBSWSCALE_VERSION_MAJOR),
                           KRV_LIBRARY_FILE(swresample, LIBSWRESAMPLE_VERSION_MAJOR)};
}

std::shared_ptr<const MovieLibraries> openMovieLibraries(const MovieLibraryFiles& files, std::string& problem) {
  auto opened = std::make_shared<OpenedLibraries>();
  if (!opened->open(files, problem) || !opened->findFunctions(problem)) return nullptr;
  problem.clear();
  return opened;
}

std::shared_ptr<const MovieLibraries> holdMovieLibraries() {
  std::lock_guard<std::mutex> lock(g_lock);
  if (std::shared_ptr<const MovieLibraries> held = g_held.lock()) return held;
  std::string problem;
  std::shared_ptr<const MovieLibraries> opened = openMovieLibraries(movieLibraryFiles(), problem);
  if (!opened && !g_reported) {
    g_reported = true;
    std::fprintf(stderr, "%s\n", problem.c_str());
  }
  g_held = opened;
  return opened;
}

}  // namespace platform::movie
