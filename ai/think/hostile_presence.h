// Whether a side sees a troop it may fight near a hex: one of a side not friendly to it that it sees,
// standing within some rings. The scans that look for such troops to attack list nothing without
// one, so a try can pass over its scan, and the search the scan reads, at the cost of a walk that
// stops at the first troop found.
#pragma once

class KRVCGame;

bool seesHostileTroopWithin(const KRVCGame& world, int country, int col, int row, int rings);
