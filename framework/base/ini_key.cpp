/*
 * Reads and writes single settings through the Windows profile calls. The path is worked out anew
 * from the program's file name on each access, and the typed forms rest on simpler ones: writeBool
 * goes through writeInt to writeString, and readBool through readInt.
 */
#include "framework/base/ini_key.h"

#include <cstdio>

#include "framework/base/char_buffer.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"

std::string iniPathForProgram(const std::string& programPath) {
  std::size_t nameStart = programPath.find_last_of("/\\");
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  // This searches the whole path, so the dot found may belong to a folder. In "C:\v1.2\game" it is
  // at 5, before the name at 8, and the name counts as having no extension.
  std::size_t dot = programPath.rfind('.');
  // A dot that starts the name (a hidden file) is not an extension.
  if (dot == std::string::npos || dot <= nameStart) return programPath + ".ini";
  return programPath.substr(0, dot + 1) + "ini";
}

void qkCIniKey::getIniPath(std::string& out) { out = iniPathForProgram(platform::moduleFileName()); }

bool qkCIniKey::writeString(const char* value) const {
  std::string path;
  getIniPath(path);
  return WritePrivateProfileStringA(section, key, value, path.c_str()) != FALSE;
}

int qkCIniKey::readStringToBuffer(const char* defaultValue, char* buffer, int size) const {
  std::string path;
  getIniPath(path);
  return static_cast<int>(GetPrivateProfileStringA(section, key, defaultValue, buffer, size, path.c_str()));
}

int qkCIniKey::readString(std::string& inOut) const {
  // The size counts the terminator: 1024 keeps 1023 characters.
  char buffer[1024];
  // The old contents serve as the default, so the answer goes to a separate buffer and replaces
  // them afterwards.
  int n = readStringToBuffer(inOut.c_str(), buffer, sizeof buffer);
  inOut.assign(buffer, n);
  return n;
}

void qkCIniKey::writeInt(int value) const {
  qkCCharBuffer text(256);
  // 257 is the 256 characters asked for plus the terminator that resize adds.
  std::snprintf(text.data(), 257, "%d", value);
  writeString(text.getText());
}

int qkCIniKey::readInt(int defaultValue) const {
  std::string path;
  getIniPath(path);
  return static_cast<int>(GetPrivateProfileIntA(section, key, defaultValue, path.c_str()));
}

bool qkCIniKey::readBool(bool defaultValue) const { return readInt(defaultValue ? 1 : 0) == 1; }

void qkCIniKey::writeBool(bool value) const { writeInt(value ? 1 : 0); }

bool qkCIniKey::readSwitch() const {
  char value[256] = {};
  readStringToBuffer("", value, sizeof value);
  return std::string(value) == "OPAL";
}
