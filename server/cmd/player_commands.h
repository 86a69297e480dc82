// The player commands that the per-turn routines call (only those so far).
#pragma once

#include "cmd/light.h"
#include "cmd/move.h"
#include "cmd/run.h"
