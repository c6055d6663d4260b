// What the several-machine tests compare between machines: a digest of the whole world at every
// minute, and at chosen minutes the world itself as each machine saves it (the network saved game,
// the history beside it and the hex occupancy, which no file keeps), compared record by record.
//
// Left out, being each machine's own: the local side, its viewpoint and the minutes of its own
// alliance procedures in the game status; the view origin; the supply-line marks, drawn for the
// local side; the mark in the history of a party the local viewer did not see; the order queue's
// player list, the local player's own orders kept until applied to show their routes; the host's
// filling minute list, its next batch, which the clients learn only with the batch; and the
// computer players' own notes in the troop and side records, kept only where they think (the host
// for the computer sides, each player's machine for its automatic troops).
#pragma once

#include <string>
#include <vector>

class KRVCGame;

// A digest of everything the lockstep keeps equal, as text.
std::string worldDigest(KRVCGame& world);

// Writes the world as it stands into stem.rkn (the network saved game), stem.hst (the history) and
// stem.occ (the hex occupancy); false, with the reason in error, when a file could not be written.
bool writeFullState(KRVCGame& world, const std::string& stem, std::string& error);

// What differs between the states two machines wrote (stems as given to writeFullState): a line for
// each of the first perKind differing records of a kind, then a count of each kind's; empty when
// they hold the same game.
std::vector<std::string> fullStateDifferences(const std::string& stemA, const std::string& stemB, std::size_t perKind = 3);

// The troops of a side's first list in use in a saved state; -1 when the file cannot be read.
int troopsInUse(const std::string& stem, int side);
