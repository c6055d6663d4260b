// One key of the program's INI file ("<program>.ini" beside the program). No cache: every read and
// write goes to the file at once.
#pragma once

#include <string>

struct qkCIniKey {
  const char* section;
  const char* key;

  static void getIniPath(std::string& out);

  bool writeString(const char* value) const;
  int readStringToBuffer(const char* defaultValue, char* buffer, int size) const;
  // Uses the string's contents as the default and stores the result in it.
  int readString(std::string& inOut) const;
  void writeInt(int value) const;
  int readInt(int defaultValue) const;
  // True only when the stored integer is exactly 1.
  bool readBool(bool defaultValue) const;
  void writeBool(bool value) const;
  // True only when the stored string is exactly "OPAL" (the developer switch).
  bool readSwitch() const;
};

// The INI path for a program file name: the extension of the file name (not of a folder) becomes
// "ini"; a name without extension gets ".ini" added.
std::string iniPathForProgram(const std::string& programPath);
