// Small services of the world that have no better home: the difficulty stars of a map.
#pragma once

// "☆☆☆☆☆" for 0 up to "★★★★★" for 5; a level below 0 reads as 0, above 5 as 5.
const char* getDifficultyStars(int level);
