// The battle scene module: two small borderless popups, "攻撃側" (attacker) and "防御側"
// (defender), a draw thread that composes 30 frames per second, and the scene's own sound. The main
// window initialises it once, starts one scene per fight and shuts it down when it is destroyed;
// the defender window posts WM_SCENE_END to the main window when a scene ends.
#pragma once

#include <functional>

#include "battle/skirmex_participant.h"
#include "battle/skirmex_types.h"

// Prepares the module; false leaves it unusable (every startSkirmex then returns false at once).
bool initSkirmex(HINSTANCE instance, HWND owner);
// Starts a scene from the two records (attacker, defender); false when the module is not ready or
// the records are missing. The records are read before the call returns.
bool startSkirmex(const KRVCSkirmexParticipant* participants, bool withSound);
void shutdownSkirmex();
// Ends the running scene and frees what it loaded.
void resetSkirmexScene();

// Where the scene's effect volume comes from (hundredths of a decibel); full volume until set.
void setSkirmexVolumeSource(std::function<long()> volume);

// The scene windows (side 0 attacker, 1 defender), null before initSkirmex.
HWND getSkirmexWindow(int side);
// Which mask list shapes the side's window: -1 none yet, 0 narrow, 1 wide.
int getSkirmexRegionInUse(int side);
// The scene's clock: the current frame (-1 idle) and the length of the scene.
int getSkirmexCurrentFrame();
int getSkirmexFrameCount();
