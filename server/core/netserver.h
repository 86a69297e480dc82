// Network start-up: the listening sockets and the input handlers of the game
// (the module itself is core/net_server.h).
#pragma once

#include "core/net_server.h"
