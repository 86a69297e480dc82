// The lowest layer: allocation that never returns null, owned string copies,
// the plain error line on standard error and the two orderly ways out of the
// process (quit_program and core).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The first word of the command line; null until main sets it.
extern const char *program_name;

// Called by quit_program with its message (may be null) just before the process
// exits; null when nothing is installed.
typedef void (*quit_hook_type)(const char *message);
extern quit_hook_type quit_hook;

// Replaceable allocation hooks; null means the system allocator.
typedef void *(*alloc_hook_type)(size_t size);
typedef void (*free_hook_type)(void *block);
extern alloc_hook_type mem_alloc_hook;
extern free_hook_type mem_free_hook;

void *mem_allocate(int32_t size);
// The same, all zero. From the system allocator a large block comes as
// fresh zero pages, so the parts of it never written take no memory.
void *mem_allocate_zeroed(int32_t size);
// Makes every block of 32 KiB or more a mapping of its own (fresh zero pages,
// returned whole when freed), at server start. Left to itself the allocator
// raises that limit to the largest block freed so far (a save's bytes), and
// then cuts player records and socket buffers from reused memory that it must
// clear in full, so that their never-written parts take memory too.
void use_fresh_pages_for_large_blocks();
int mem_release(void *block, int32_t size);
// Sets size bytes at block to zero. The whole pages inside a large block are
// handed back to the system instead of written, so that they read as zero
// and take memory again only when written.
void mem_zero(void *block, size_t size);
char *string_duplicate(const char *text);
void string_release(const char *text);
bool strings_equal(const char *a, const char *b);
bool string_has_prefix(const char *text, const char *prefix);
bool string_has_suffix(const char *text, const char *suffix);

void write_plain_log(const char *text);
// The plain error lines go to standard error, or to the stream named here
// (a fuzz run's, which keeps no bytes and makes no system call; null:
// standard error again). The last lines of quit_program and core go to
// standard error whatever is named.
void plain_log_use_stream(FILE *stream);
// write_plain_log of a formatted line (the server's own formatter, cut at 511
// characters). Outside text goes in through "%s", never as the format.
void write_plain_logf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void quit_program(const char *message);
[[noreturn]] void core(const char *message);
