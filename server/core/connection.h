// The connection table and each connection's life.
#pragma once

// The table of connections and Players_real.
void alloc_player_table();
// Time-outs and pending set-up data of every connection.
void check_connections();
// Ends a connection with the reason its client and the log receive.
void destroy_connection(int ind, const char *reason);
