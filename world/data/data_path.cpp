/*
 * Builds file paths from a base folder, a fixed sub-folder chosen by kind, and a file name. The
 * makeDataPath forms look up the program folder on each call and hand it to makeDataPathIn, which
 * does the joining.
 */
#include "world/data/data_path.h"

#include "framework/app/application.h"
#include "platform/core/paths.h"

namespace {

std::string programFolder() {
  std::string folder;
  if (qkCApplication* app = qkCApplication::get()) {
    app->getModuleDirectory(folder);
    return folder;
  }
  // Before the application object exists (tools, tests) the platform still knows the module.
  folder = platform::moduleFileName();
  std::size_t slash = folder.find_last_of("/\\");
  // The separator is kept in the result; a module name without one gives an empty folder, hence a
  // relative path.
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

}  // namespace

const char* getDataSubFolder(int kind) {
  switch (kind) {
    case KRVCDataFolderBitmap: return "bmp\\";
    case KRVCDataFolderUnit: return "unit\\";
    case KRVCDataFolderWave: return "wave\\";
    case KRVCDataFolderMap: return "map\\";
    case KRVCDataFolderSave: return "save\\";
    case KRVCDataFolderBgm: return "bgm\\";
    case KRVCDataFolderNetSave: return "NetSave\\";
    case KRVCDataFolderMunit: return "munit\\";
    default: return "";
  }
}

void makeDataPathIn(std::string& out, const std::string& folder, const char* fileName, int kind) {
  // out is overwritten first, so fileName must not point into it. Folder "C:\Game", kind
  // KRVCDataFolderMap and "a.map" give "C:\Game\map\a.map".
  out = folder;
  // An empty folder gets no separator, which would otherwise turn a relative path into one from
  // the drive's root.
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
  out += getDataSubFolder(kind);
  out += fileName ? fileName : "";
}

void makeDataPath(std::string& out, const char* fileName, int kind) {
  makeDataPathIn(out, programFolder(), fileName, kind);
}

std::string makeDataPath(const char* fileName, int kind) {
  std::string out;
  makeDataPath(out, fileName, kind);
  return out;
}
