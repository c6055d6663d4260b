// The developer switch: on exactly when Environment/WINTER_GATE reads "OPAL".
#pragma once

bool isDeveloperMode();
// Shift is held now.
bool isShiftDown();
