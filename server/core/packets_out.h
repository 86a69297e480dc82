// Packets from the server to a client.
#pragma once

// The page beep; -1 failed, 0 nothing done now, above 0 sent.
int send_beep(int Ind);
