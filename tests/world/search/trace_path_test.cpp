#include "tests/world/search/search_fixture.h"
