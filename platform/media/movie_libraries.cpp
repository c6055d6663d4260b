#include "platform/media/movie_libraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace platform::movie {
namespace {

#define KRV_STRINGIFY(x) KRV_STRINGIFY_TEXT(x)
#define KRV_STRINGIFY_TEXT(x) #x
#define KRV_LIBRARY_FILE(name, major) "lib" #name ".so." KRV_STRINGIFY(major)

struct OpenedLibraries {
  void* avutil = nullptr;
  void* avcodec = nullptr;
  void* avformat = nullptr;
  void* swscale = nullptr;
  void* swresample = nullptr;
};

bool openAll(const MovieLibraryFiles& files, OpenedLibraries& opened, std::string& problem) {
  struct Wanted {
    void*& handle;
    const std::string& file;
  } wanted[] = {
      {opened.avutil, files.avutil},   {opened.swresample, files.swresample}, {opened.swscale, files.swscale},
      {opened.avcodec, files.avcodec}, {opened.avformat, files.avformat},
  };
  for (Wanted& w : wanted) {
    w.handle = dlopen(w.file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!w.handle) {
      const char* reason = dlerror();
      problem = "movies cannot be played: " + w.file + " cannot be loaded (" + (reason ? reason : "no reason given") + ")";
      return false;
    }
  }
  return true;
}

bool findAll(const OpenedLibraries& opened, MovieLibraries& functions, std::string& problem) {
#define KRV_FIND_FUNCTION(library, name)                                              \
  functions.name = reinterpret_cast<decltype(&::name)>(dlsym(opened.library, #name)); \
  if (!functions.name) {                                                              \
    problem = "movies cannot be played: lib" #library " has no function " #name;      \
    return false;                                                                     \
  }
  KRV_MOVIE_FUNCTIONS(KRV_FIND_FUNCTION)
#undef KRV_FIND_FUNCTION
  return true;
}

std::once_flag g_once;
MovieLibraries g_functions;
bool g_ready = false;
std::string g_problem;

void openOnce() {
  g_ready = openMovieLibraries(movieLibraryFiles(), g_functions, g_problem);
  if (!g_ready) std::fprintf(stderr, "%s\n", g_problem.c_str());
}

}  // namespace

MovieLibraryFiles movieLibraryFiles() {
  return MovieLibraryFiles{KRV_LIBRARY_FILE(avutil, LIBAVUTIL_VERSION_MAJOR), KRV_LIBRARY_FILE(avcodec, LIBAVCODEC_VERSION_MAJOR),
                           KRV_LIBRARY_FILE(avformat, LIBAVFORMAT_VERSION_MAJOR), KRV_LIBRARY_FILE(swscale, LIBSWSCALE_VERSION_MAJOR),
                           KRV_LIBRARY_FILE(swresample, LIBSWRESAMPLE_VERSION_MAJOR)};
}

bool openMovieLibraries(const MovieLibraryFiles& files, MovieLibraries& functions, std::string& problem) {
  OpenedLibraries opened;
  MovieLibraries found;
  if (!openAll(files, opened, problem) || !findAll(opened, found, problem)) return false;
  functions = found;
  problem.clear();
  return true;
}

const MovieLibraries* movieLibraries() {
  std::call_once(g_once, openOnce);
  return g_ready ? &g_functions : nullptr;
}

const std::string& movieLibrariesProblem() {
  std::call_once(g_once, openOnce);
  return g_problem;
}

}  // namespace platform::movie
