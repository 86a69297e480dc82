// Reports to the metaserver through the reporter program.
#pragma once

// Writes the report file; flag 1 at start-up, 4 after a player left.
void report_to_metaserver(int flag);
// Starts the reporter program.
void start_meta_client();
