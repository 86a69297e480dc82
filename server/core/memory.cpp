/*
 * Funnels allocation failures and fatal errors into one way out: a failed allocation calls core,
 * which writes its line and passes to quit_program, which runs the hook, flushes and exits.
 * Allocation and release each look for their own hook before using the system allocator, so the
 * two hooks must be a matching pair and must not change while blocks are held. The string copies
 * rest on the same pair.
 */
#include "core/memory.h"

#include "core/format.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>

const char *program_name = nullptr;
quit_hook_type quit_hook = nullptr;
alloc_hook_type mem_alloc_hook = nullptr;
free_hook_type mem_free_hook = nullptr;

void *mem_allocate(int32_t size)
{
    // A size of zero or less gives null without counting as a failure, so callers must expect null
    // there.
    if (size <= 0)
        return nullptr;
    void *block = mem_alloc_hook ? mem_alloc_hook((size_t)size) : std::malloc((size_t)size);
    if (!block)
        core("Out of Memory!");
    return block;
}

void *mem_allocate_zeroed(int32_t size)
{
    if (size <= 0)
        return nullptr;
    // Memory from a hook may hold old bytes and is cleared by hand.
    if (mem_alloc_hook) {
        void *block = mem_allocate(size);
        std::memset(block, 0, (size_t)size);
        return block;
    }
    void *block = std::calloc(1, (size_t)size);
    if (!block)
        core("Out of Memory!");
    return block;
}

void use_fresh_pages_for_large_blocks()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024);
}

void mem_zero(void *block, size_t size)
{
    const size_t page = 4096;
    uintptr_t start = (uintptr_t)block, end = start + size;
    // Start is rounded up and end down to whole pages. A block at 0x1100 of 0x9000 bytes hands
    // back 0x2000 to 0xA000 and clears 0xF00 bytes before and 0x100 after. The block must be
    // private anonymous memory, as pages mapped from a file would read as the file again.
    uintptr_t first = (start + page - 1) & ~(uintptr_t)(page - 1), last = end & ~(uintptr_t)(page - 1);
    if (size < 8 * page || last <= first ||
        madvise((void *)first, last - first, MADV_DONTNEED) != 0) {
        std::memset(block, 0, size);
        return;
    }
    std::memset(block, 0, first - start);
    std::memset((void *)last, 0, end - last);
}

int mem_release(void *block, int32_t size)
{
    if (size == 0 || !block)
        return 0;
    if (mem_free_hook)
        mem_free_hook(block);
    else
        std::free(block);
    return 0;
}

char *string_duplicate(const char *text)
{
    if (!text)
        return nullptr;
    size_t len = std::strlen(text);
    char *copy = (char *)mem_allocate((int32_t)(len + 1));
    std::memcpy(copy, text, len + 1);
    return copy;
}

void string_release(const char *text)
{
    if (!text)
        return;
    // The length plus one is at least 1, so even an empty string passes the zero-size test in
    // mem_release.
    mem_release((void *)text, (int32_t)(std::strlen(text) + 1));
}

bool strings_equal(const char *a, const char *b)
{
    return std::strcmp(a, b) == 0;
}

bool string_has_prefix(const char *text, const char *prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool string_has_suffix(const char *text, const char *suffix)
{
    size_t tlen = std::strlen(text), slen = std::strlen(suffix);
    // Keeps the unsigned subtraction below from wrapping when the suffix is longer than the text.
    if (slen > tlen)
        return false;
    return std::strcmp(text + tlen - slen, suffix) == 0;
}

static FILE *plain_log_stream = nullptr;

static void write_plain_line(FILE *stream, const char *text)
{
    std::fprintf(stream, "%s: %s\n", program_name ? program_name : "???", text);
    std::fflush(stream);
}

void write_plain_log(const char *text)
{
    write_plain_line(plain_log_stream ? plain_log_stream : stderr, text);
}

void plain_log_use_stream(FILE *stream)
{
    plain_log_stream = stream;
}

void write_plain_logf(const char *fmt, ...)
{
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    format_args(line, sizeof line, fmt, ap);
    va_end(ap);
    write_plain_log(line);
}

void quit_program(const char *message)
{
    // The hook gets a copy, so the text outlives whatever the hook tears down.
    char buf[1024];
    if (message) {
        std::strncpy(buf, message, sizeof buf - 1);
        buf[sizeof buf - 1] = '\0';
    }
    if (quit_hook)
        quit_hook(message ? buf : nullptr);
    std::fflush(stdout);
    if (!message)
        std::exit(0);
    // A message starting with a sign is an exit status: "+3" exits with 3 and prints no line.
    if (buf[0] == '+' || buf[0] == '-')
        std::exit(std::atoi(buf));
    // A local buffer, not the shared one: this path also ends an out-of-memory stop.
    char line[1100];
    format_to_buffer(line, sizeof line, "Quitting: %s", buf);
    write_plain_line(stderr, line);
    std::exit(-1);
}

void core(const char *message)
{
    if (message)
        write_plain_line(stderr, message);
    quit_program("core() failed");
}
