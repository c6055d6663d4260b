// The DirectX version this layer stands in for, as a program's version check asks it.
#pragma once

namespace platform::media {

// The layer provides the DirectDraw, DirectSound, DirectMusic 8 and DirectPlay services of
// DirectX 8.1; false would mean none is provided.
bool getProvidedDirectXVersion(int& major, int& minor, char& letter);

}  // namespace platform::media
