// Packet dispatch and flushing.
#pragma once

// The end-of-frame packet and a flush for every connection with output.
void flush_all_players();
