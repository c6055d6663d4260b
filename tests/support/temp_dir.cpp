/*
 * Owns a scratch folder from creation to recursive removal; the static helpers read and write
 * whole files as raw bytes at any host path, inside the folder or not.
 */
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/scratch_dir.h"

TempDir::TempDir() {
  const std::string made = makeScratchDir("krvtest");
  if (made.empty()) {
    // Falling back to a shared folder would have the destructor empty it: stop here instead.
    std::perror("TempDir: mkdtemp");
    std::abort();
  }
  m_path = made + "/";
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ignored);
}

void TempDir::writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
std::string TempDir::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}
