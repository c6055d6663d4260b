// The software synthesiser's library, opened when the first tune is played rather than at start-up:
// linked in, it and the many libraries it pulls in (sound file formats, glib, the sound servers'
// clients) cost every run of the programs memory and start time, while a run without music (a
// headless one, a machine without a soundfont) never uses it.
#pragma once

#include <fluidsynth.h>

#include <memory>
#include <string>

namespace platform::audio {

// Every function of the library the MIDI voices use, by its own name.
#define KRV_SYNTH_FUNCTIONS(X)               \
  X(fluid_set_log_function)                  \
  X(new_fluid_settings)                      \
  X(delete_fluid_settings)                   \
  X(fluid_settings_setnum)                   \
  X(fluid_settings_setstr)                   \
  X(fluid_settings_setint)                   \
  X(new_fluid_synth)                         \
  X(delete_fluid_synth)                      \
  X(fluid_synth_sfload)                      \
  X(fluid_synth_write_float)                 \
  X(fluid_synth_all_sounds_off)              \
  X(fluid_synth_get_active_voice_count)      \
  X(new_fluid_player)                        \
  X(delete_fluid_player)                     \
  X(fluid_player_add_mem)                    \
  X(fluid_player_play)                       \
  X(fluid_player_seek)                       \
  X(fluid_player_get_status)                 \
  X(fluid_player_get_current_tick)           \
  X(fluid_player_get_total_ticks)

struct SynthLibrary {
#define KRV_SYNTH_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
  KRV_SYNTH_FUNCTIONS(KRV_SYNTH_FUNCTION_POINTER)
#undef KRV_SYNTH_FUNCTION_POINTER
};

// The file of the library the build was made against (its binary interface).
std::string synthLibraryFile();
// Opens file and finds every function in it. The library stays loaded for the rest of the run,
// whatever the answer: a tune is played again and again, and the synthesiser keeps allocations
// of its own that only its data reaches. Null with the reason in problem when the file or a
// function is missing.
std::unique_ptr<const SynthLibrary> openSynthLibrary(const std::string& file, std::string& problem);

// The library of synthLibraryFile(), opened by the first caller and shared by all; its log is
// silenced. Null when it cannot be opened: the reason is then written to the error output, once
// a run, and no tune sounds.
const SynthLibrary* synthLibrary();

}  // namespace platform::audio
