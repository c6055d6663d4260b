// The system's sizing message and its edges: the resizable tool windows snap their height to whole
// rows with it. The platform layer names them.
#pragma once

#include "platform/core/messages.h"
