/*
 * Writes formatted lines to three streams held in static pointers, where null means not open. Each
 * log function opens its own default file at its first line if the stream is still null, so a path
 * given to an open call counts only before that. Opening the server log empties the file, while
 * the other two are appended to. Closing nulls the pointers, and the next line opens the default
 * file again.
 */
#include "core/log.h"

#include "core/memory.h"
#include "data/paths.h"

#include <cstdarg>
#include <initializer_list>
#include <cstdio>
#include <ctime>

static FILE *server_log_file = nullptr;
static FILE *rfe_file = nullptr;
static FILE *cheeze_file = nullptr;

int log_open_at(const char *path)
{
    if (server_log_file)
        return 1;
    server_log_file = std::fopen(path, "w+");
    if (!server_log_file)
        quit_program("Cannot Open Log file\n");
    return 1;
}

int log_use_stream(FILE *stream)
{
    if (!server_log_file)
        server_log_file = stream;
    return 1;
}

int open_rfe_file(const char *path)
{
    if (rfe_file)
        return 1;
    rfe_file = std::fopen(path, "a+");
    if (!rfe_file)
        server_log("Cannot Open RFE file\n");
    return 1;
}

static void write_line(FILE *f, const char *fmt, va_list args)
{
    std::vfprintf(f, fmt, args);
    std::fflush(f);
}

int server_log(const char *fmt, ...)
{
    if (!server_log_file)
        server_log_file = std::fopen("quorvex.log", "w+");
    va_list args;
    if (server_log_file) {
        va_start(args, fmt);
        write_line(server_log_file, fmt, args);
        va_end(args);
    }
    // Writing to the file used up the argument list, so it is started afresh for standard output,
    // which gets the line even when the file would not open.
    va_start(args, fmt);
    write_line(stdout, fmt, args);
    va_end(args);
    return 1;
}

int rfe_log(const char *fmt, ...)
{
    if (!rfe_file)
        rfe_file = std::fopen("quorvex.rfe", "a+");
    // The line is dropped, and the next call tries to open the file again.
    if (!rfe_file)
        return 1;
    va_list args;
    va_start(args, fmt);
    write_line(rfe_file, fmt, args);
    va_end(args);
    return 1;
}

int cheeze_log(const char *fmt, ...)
{
    if (!cheeze_file) {
        char path[128];
        std::snprintf(path, sizeof path, "%s/cheeze.log", lib_dir_data ? lib_dir_data : ".");
        cheeze_file = std::fopen(path, "a+");
    }
    if (!cheeze_file)
        return 1;
    va_list args;
    va_start(args, fmt);
    write_line(cheeze_file, fmt, args);
    va_end(args);
    return 1;
}

const char *log_timestamp()
{
    static const char *months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static char stamp[32];
    time_t now = std::time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    // tm_mon counts from 0, so 5 March at 09:07:02 gives "05 Mar 09:07:02".
    std::snprintf(stamp, sizeof stamp, "%02d %s %02d:%02d:%02d", tm.tm_mday, months[tm.tm_mon],
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return stamp;
}

void log_close_all()
{
    for (FILE **f : {&server_log_file, &rfe_file, &cheeze_file}) {
        if (*f)
            std::fclose(*f);
        *f = nullptr;
    }
}
