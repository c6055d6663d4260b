// Music files as the program loads them: read whole from a file and taken as a segment when they
// are a standard MIDI file (or a WAVE); what is neither is refused with an error and no segment.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/media/direct_music.h"
#include "platform/media/midi_voice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static IDirectMusicLoader8* loader = [] {
    void* created = nullptr;
    CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8, &created);
    return static_cast<IDirectMusicLoader8*>(created);
  }();
  if (loader == nullptr) std::abort();
  const char* dir = std::getenv("TMPDIR");
  static const std::string path =
      std::string(dir && *dir ? dir : "/tmp") + "/fuzzwire-" + std::to_string(::getpid()) + ".mid";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  void* object = nullptr;
  const HRESULT result = loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, path.c_str(), &object);
  if ((result == S_OK) != (object != nullptr)) std::abort();
  if (object) static_cast<IDirectMusicSegment8*>(object)->Release();
  // The sequencer device checks a tune the same way before it opens.
  platform::audio::isStandardMidiFile(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
