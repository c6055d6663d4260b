/*
 * Reports a fixed version, 8.1 with a zero letter, and always succeeds.
 */
#include "platform/media/directx_version.h"

namespace platform::media {

bool getProvidedDirectXVersion(int& major, int& minor, char& letter) {
  major = 8;
  minor = 1;
  letter = 0;
  return true;
}

}  // namespace platform::media
