// The server's own formatting engine. It cuts its output instead of
// overflowing, knows the capitalising flag '^', %n and the user directive %v
// (its formatter replaced with %r), and keeps one shared growing buffer.
//
// Outside text (names, chat, file contents) must never be passed as the format:
// %n writes through a pointer. Format it with "%s".
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Formats one %v/%V directive: output, its size, the sub-directive, argument list.
typedef size_t (*format_hook_type)(char *out, size_t max, const char *directive, va_list *args);
extern format_hook_type format_user_hook;

size_t format_args(char *out, size_t max, const char *fmt, va_list args);
size_t format_to_buffer(char *out, size_t max, const char *fmt, ...);
char *format_shared(const char *fmt, ...);
// The current size of the shared buffer (0 before first use).
size_t format_shared_size();
