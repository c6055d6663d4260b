#include <gtest/gtest.h>

#include "tests/engine/executor/effects_fixture.h"

namespace {
}  // namespace
