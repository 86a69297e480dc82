/*
 * Keeps one copy of each distinct text and hands out its index, found by a linear search from slot
 * 1. Releasing an entry leaves a null hole and does not lower interned_count, so other indices
 * stay valid; a new text fills the first hole before the table grows. fix_interned_strings sets
 * the boundary below which release_unused_strings frees nothing.
 */
#include "core/intern.h"

#include "core/memory.h"

#include <cstring>

char *interned_strings[MAX_INTERNED];
int16_t interned_count = 1;
// Entries below this one are fixed; empty slots lie only at or above it.
static int16_t fixed_count = 1;

int16_t intern_string(const char *text)
{
    if (!text)
        return 0;
    int16_t empty = 0;
    for (int i = 1; i < interned_count; i++) {
        if (!interned_strings[i]) {
            if (!empty)
                empty = (int16_t)i;
        } else if (std::strcmp(interned_strings[i], text) == 0) {
            return (int16_t)i;
        }
    }
    // The hole is used only after the whole search, since the text may sit in a later slot and
    // would otherwise be stored twice.
    if (empty) {
        interned_strings[empty] = string_duplicate(text);
        return empty;
    }
    if (interned_count >= MAX_INTERNED)
        return 0;
    interned_strings[interned_count] = string_duplicate(text);
    return interned_count++;
}

void fix_interned_strings()
{
    fixed_count = interned_count;
}

bool interned_strings_full()
{
    if (interned_count < MAX_INTERNED)
        return false;
    for (int i = fixed_count; i < interned_count; i++)
        if (!interned_strings[i])
            return false;
    return true;
}

int release_unused_strings(const bool *in_use)
{
    if (!in_use)
        return 0;
    int released = 0;
    for (int i = fixed_count; i < interned_count; i++)
        if (interned_strings[i] && !in_use[i]) {
            string_release(interned_strings[i]);
            interned_strings[i] = nullptr;
            released++;
        }
    return released;
}

const char *interned_string(int index)
{
    if (index <= 0 || index >= interned_count)
        return nullptr;
    // A slot let go is held by nothing; should a stale index still name it,
    // it reads as no text rather than as nothing.
    return interned_strings[index] ? interned_strings[index] : "";
}

bool inscription_forbids_command(int index, char command)
{
    const char *s = interned_string(index);
    if (!s)
        return false;
    // Each '!' opens a run of command letters that ends at a space, '@' or '#': "!d@k" forbids d
    // but not k.
    for (const char *p = std::strchr(s, '!'); p; p = std::strchr(p, '!')) {
        for (p++; *p && *p != ' ' && *p != '@' && *p != '#'; p++) {
            if (*p == command)
                return true;
            // strchr also finds the terminating NUL, so the test of command itself keeps a zero
            // command from matching '*'.
            if (*p == '*' && std::strchr("=dhkstvw", command) && command)
                return true;
        }
    }
    return false;
}

void reset_interned_strings()
{
    for (int i = 1; i < interned_count; i++) {
        string_release(interned_strings[i]);
        interned_strings[i] = nullptr;
    }
    interned_count = 1;
    fixed_count = 1;
}
