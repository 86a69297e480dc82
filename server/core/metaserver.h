// Reports to the metaserver through the reporter program: the server writes
// a one-line report into "metadata" in its working directory and signals the
// reporter ("./vantlet.rpg"), which sends the file on.
#pragma once

#include <cstdint>
#include <string>

constexpr int REPORT_START = 1;
constexpr int REPORT_CLOSING = 2;
constexpr int REPORT_UPDATE = 4;

// The report never grows past this (the reporter reads at most this much).
constexpr size_t META_REPORT_SIZE = 16384;
constexpr size_t META_URL_SIZE = 1024;

// Process id of the running reporter, 0 when none.
extern int32_t meta_client_pid;
// Set once the metaserver address has been resolved; no report before that.
extern int32_t meta_resolved;
// The address the report gives for this server.
extern char meta_url[META_URL_SIZE];

// The report text of the kind, as it goes into "metadata": every value
// escaped, the whole at most META_REPORT_SIZE bytes.
std::string build_meta_report(int kind);
// 1 when the report was written, else 0.
int report_to_metaserver(int kind);
// Starts the reporter program when reporting is on and none runs. A failed
// fork is logged and tried again at the next report.
void start_meta_client();
