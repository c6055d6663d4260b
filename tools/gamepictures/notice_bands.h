// The building each band of the building notices' sheets names (occupation.bmp, destruction.bmp and
// repair.bmp, 224 x 168 a band), in band order. A terrain's picture kind in land.dat chooses the
// band: the two sheets read it through tables of their own, which differ at kind 12 (band 11 of the
// destruction sheets, band 12 of the occupation sheet), and every kind outside 0..12 shows the
// band of a building in general. Band 13 is the pillbox's.
#pragma once

inline constexpr int kNoticeBandCount = 14;
inline constexpr const char* kDestructionBandNames[kNoticeBandCount] = {
    "首都", "建物", "大都市", "中都市", "小都市", "空港", "港", "工場", "基地", "橋", "油田", "原発", "", "トーチカ"};
inline constexpr const char* kOccupationBandNames[kNoticeBandCount] = {
    "首都", "建物", "大都市", "中都市", "小都市", "空港", "港", "工場", "基地", "橋", "油田", "", "原発", "トーチカ"};
