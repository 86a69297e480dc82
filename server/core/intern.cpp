#include "core/intern.h"

#include "core/memory.h"

#include <cstring>

char *interned_strings[MAX_INTERNED];
int16_t interned_count = 1;

int16_t intern_string(const char *text)
{
    if (!text)
        return 0;
    for (int i = 1; i < interned_count; i++)
        if (interned_strings[i] && std::strcmp(interned_strings[i], text) == 0)
            return (int16_t)i;
    if (interned_count >= MAX_INTERNED)
        return 0;
    interned_strings[interned_count] = string_duplicate(text);
    return interned_count++;
}

const char *interned_string(int index)
{
    if (index < 0 || index >= interned_count)
        index = 0;
    return interned_strings[index];
}

bool inscription_forbids_command(int index, char command)
{
    const char *s = interned_string(index);
    if (!s)
        return false;
    for (const char *p = std::strchr(s, '!'); p; p = std::strchr(p, '!')) {
        for (p++; *p && *p != ' ' && *p != '@' && *p != '#'; p++) {
            if (*p == command)
                return true;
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
}
