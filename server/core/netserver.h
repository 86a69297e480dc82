// Network start-up: the listening sockets and the input handlers of the game.
#pragma once

void open_server_sockets();
// -1 when the server cannot take connections.
int setup_net_server();
