// Loading what a scene shows: for each side its pictures and sheets in the order the set-up plans
// them, then the icons. Whatever is missing stays -1 and is simply not drawn.
#pragma once

#include <span>

#include "battle/skirmex_draw.h"

void loadSceneGraphics(KRVCSkirmexScene& scene, std::span<const KRVCSkirmexUnitData> unitTable);
