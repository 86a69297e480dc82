// The three text logs: the server log "quorvex.log" (echoed to standard
// output), the request log "quorvex.rfe" and the trade log "cheeze.log".
// Every line is flushed at once so nothing is lost when the process dies.
#pragma once

#include <cstdio>

int log_open_at(const char *path);
// The log goes to this stream, which stays the caller's (a fuzz run's, which
// throws its lines away without a system call); nothing when a log is open
// already. 1, as log_open_at.
int log_use_stream(FILE *stream);
int open_rfe_file(const char *path);
int server_log(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
int rfe_log(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
int cheeze_log(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// The local time as "%02d %s %02d:%02d:%02d" (day, "Jan".."Dec", h, m, s) in one
// static text, valid until the next call.
const char *log_timestamp();
// Closes every log (tests reopen them elsewhere).
void log_close_all();
