// The scene reads the participant records that the engine's battle step fills.
#pragma once

#include "engine/combat/skirmex_participant.h"
