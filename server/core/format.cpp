/*
 * Walks a format once, copying plain characters and cutting each directive out into a small format
 * of its own, which is filled from the argument list and appended as far as it fits. format_args
 * does this work; format_to_buffer and format_shared wrap it for variable arguments, the latter
 * trying again with a larger buffer while the text fills the current one. The %v formatter is a
 * global pointer, so a %r also affects later calls. The shared buffer is reused, so a result of
 * format_shared lasts only until the next call.
 */
#include "core/format.h"

#include "core/memory.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static size_t default_user_hook(char *out, size_t max, const char *directive, va_list *args)
{
    (void)directive;
    void *arg = va_arg(*args, void *);
    int n = std::snprintf(out, max, "<<%p>>", arg);
    if (n < 0)
        return 0;
    // snprintf returns the length it wanted to write, so a cut result counts as max - 1, the
    // characters really stored.
    return (size_t)n < max ? (size_t)n : (max ? max - 1 : 0);
}

format_hook_type format_user_hook = default_user_hook;

// Longest sub-directive handed to the system formatter.
static const size_t MAX_SUB_DIRECTIVE = 100;
// One directive yields at most this many characters minus the NUL.
static const size_t SCRATCH_SIZE = 1024;

// The system formatter, called with a format that is always one of ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T> static size_t format_one(char *out, const char *sub, T value)
{
    int n = std::snprintf(out, SCRATCH_SIZE, sub, value);
    if (n < 0) {
        out[0] = '\0';
        return 0;
    }
    return (size_t)n < SCRATCH_SIZE ? (size_t)n : SCRATCH_SIZE - 1;
}
#pragma GCC diagnostic pop

// A plain %d or %i, written as the system formatter writes it.
static size_t format_decimal(char *out, int value)
{
    char digits[16];
    size_t n = 0;
    // Widening first lets the lowest int be negated without overflow. Digits come out last first:
    // -120 gathers 0, 2, 1, which are then copied backwards after the sign.
    long long v = value;
    unsigned long long u = v < 0 ? (unsigned long long)-v : (unsigned long long)v;
    do {
        digits[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    size_t len = 0;
    if (v < 0)
        out[len++] = '-';
    while (n)
        out[len++] = digits[--n];
    out[len] = '\0';
    return len;
}

size_t format_args(char *out, size_t max, const char *fmt, va_list args_in)
{
    // Zero stands for a buffer of 32767 bytes, which the caller must then really have.
    if (max == 0)
        max = 32767;
    if (!fmt)
        fmt = "";

    // The copy leaves the caller's list where it was. It is also a true va_list whose address can
    // go to the hook, while a va_list parameter may have decayed to a pointer.
    va_list args;
    va_copy(args, args_in);

    size_t len = 0;
    char scratch[SCRATCH_SIZE];
    char sub[MAX_SUB_DIRECTIVE + 8];
    bool invalid = false;

    // Text past max - 1 is dropped, which keeps a byte for the NUL. Parsing goes on, so later
    // directives still take their arguments and %n stores the cut length.
    auto append = [&](const char *text, size_t n) {
        for (size_t i = 0; i < n && len < max - 1; i++)
            out[len++] = text[i];
    };

    const char *p = fmt;
    while (*p && !invalid) {
        if (*p != '%') {
            append(p, 1);
            p++;
            continue;
        }
        p++;
        if (*p == '%') {
            append("%", 1);
            p++;
            continue;
        }
        if (*p == 'n') {
            int *where = va_arg(args, int *);
            *where = (int)len;
            p++;
            continue;
        }
        if (*p == 'r') {
            format_user_hook = va_arg(args, format_hook_type);
            p++;
            continue;
        }

        // Collect the sub-directive up to the letter that ends it.
        size_t q = 0;
        bool capitalise = false;
        sub[q++] = '%';
        while (true) {
            char c = *p;
            if (c == '\0') {
                invalid = true;
                break;
            }
            // Any letter but l ends the directive, so %hd stops at h, which the switch below
            // rejects.
            if (std::isalpha((unsigned char)c) && c != 'l')
                break;
            p++;
            // The flag is not copied into sub, as the system formatter does not know it; %^s
            // therefore still counts as plain below.
            if (c == '^') {
                capitalise = true;
                continue;
            }
            if (c == '*') {
                char digits[16];
                // The star is replaced by its argument's digits: %*d with 6 becomes %6d, so
                // format_one needs just one value.
                int n = std::snprintf(digits, sizeof digits, "%d", va_arg(args, int));
                for (int i = 0; i < n; i++) {
                    if (q >= MAX_SUB_DIRECTIVE) {
                        invalid = true;
                        break;
                    }
                    sub[q++] = digits[i];
                }
                if (invalid)
                    break;
                continue;
            }
            if (q >= MAX_SUB_DIRECTIVE) {
                invalid = true;
                break;
            }
            sub[q++] = c;
        }
        if (invalid)
            break;

        char letter = *p++;
        sub[q++] = letter;
        sub[q] = '\0';

        size_t n = 0;
        bool has_l = std::strchr(sub, 'l') != nullptr;
        // A directive with no flags, width or precision (nearly every one a
        // message holds) is written here, as the system formatter would
        // write it into the scratch buffer, without its parsing.
        bool plain = q == 2;
        if (plain && letter == 's') {
            const char *s = va_arg(args, const char *);
            if (!s)
                s = "";
            n = strnlen(s, SCRATCH_SIZE - 1);
            if (!capitalise) {
                append(s, n);
                continue;
            }
            std::memcpy(scratch, s, n);
            scratch[n] = '\0';
            // Zero tells the switch that the argument is read and scratch already filled.
            letter = 0;
        } else if (plain && (letter == 'd' || letter == 'i')) {
            n = format_decimal(scratch, va_arg(args, int));
            letter = 0;
        }
        switch (letter) {
        case 0:
            break;
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'c':
            if (has_l)
                n = format_one(scratch, sub, va_arg(args, long));
            else
                n = format_one(scratch, sub, va_arg(args, int));
            break;
        case 'p':
            n = format_one(scratch, sub, va_arg(args, void *));
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
            n = format_one(scratch, sub, va_arg(args, double));
            break;
        case 's': {
            const char *s = va_arg(args, const char *);
            n = format_one(scratch, sub, s ? s : "");
            break;
        }
        case 'v':
        case 'V':
            // The hook is told of 1000 bytes, fewer than scratch holds, and its count is capped so
            // that the NUL lands inside.
            n = format_user_hook(scratch, 1000, sub, &args);
            if (n >= SCRATCH_SIZE)
                n = SCRATCH_SIZE - 1;
            scratch[n] = '\0';
            break;
        default:
            invalid = true;
            break;
        }
        if (invalid)
            break;

        if (capitalise) {
            // Only the first character that is not a space matters: "orc" becomes "Orc", while "3
            // orcs" stays as it is.
            for (size_t i = 0; i < n; i++) {
                if (std::isspace((unsigned char)scratch[i]))
                    continue;
                if (std::islower((unsigned char)scratch[i]))
                    scratch[i] = (char)std::toupper((unsigned char)scratch[i]);
                break;
            }
        }
        append(scratch, n);
    }
    va_end(args);

    // A bad directive empties the whole result, the text before it included.
    if (invalid)
        len = 0;
    out[len] = '\0';
    return len;
}

size_t format_to_buffer(char *out, size_t max, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    size_t n = format_args(out, max, fmt, args);
    va_end(args);
    return n;
}

static char *shared_buf = nullptr;
static size_t shared_size = 0;

size_t format_shared_size()
{
    return shared_size;
}

char *format_shared(const char *fmt, ...)
{
    if (!shared_buf) {
        shared_size = 1024;
        shared_buf = (char *)mem_allocate((int32_t)shared_size);
        std::memset(shared_buf, 0, shared_size);
    }
    if (!fmt)
        return shared_buf;
    while (true) {
        va_list args;
        va_start(args, fmt);
        size_t n = format_args(shared_buf, shared_size, fmt, args);
        va_end(args);
        // format_args returns the stored length, so a full buffer may mean cut text: 1023
        // characters in 1024 bytes lead to another pass at 2048, even for an exact fit. An invalid
        // format gives 0 and ends the loop.
        if (n < shared_size - 1)
            return shared_buf;
        mem_release(shared_buf, (int32_t)shared_size);
        shared_size *= 2;
        shared_buf = (char *)mem_allocate((int32_t)shared_size);
        std::memset(shared_buf, 0, shared_size);
    }
}
