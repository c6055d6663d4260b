// The battle step: resolves the fight in the world's combat record (volleys, misfire, critical hits,
// return fire, area effect, losses, experience, history, the end of broken alliances) and shows it.
#pragma once

#include <vector>

#include "engine/combat/battle_display.h"

class KRVCGame;

// Runs on the game clock thread. Throws KRVCThinkProcActionExp when the game stops while the step
// waits for the display; the fight's results are then already applied in full.
void runBattle(KRVCGame& world, KRVCBattleDisplay& display);
inline void runBattleStep(KRVCGame& world, KRVCBattleDisplay& display) { runBattle(world, display); }

// The participant records of the fight in the world's combat record as the battle scene takes
// them; hits per side as the step counted them.
void fillSkirmexParticipants(const KRVCGame& world, const int hits[2], KRVCSkirmexParticipant out[2]);
