// Reports to the metaserver through the reporter program.
#pragma once

constexpr int REPORT_START = 1;
constexpr int REPORT_CLOSING = 2;
constexpr int REPORT_UPDATE = 4;

// 1 when the report was written, else 0.
int report_to_metaserver(int kind);
// Starts the reporter program.
void start_meta_client();
