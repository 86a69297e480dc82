/*
 * Turns the turn counter into clock and calendar parts, words days as ordinals and period names,
 * and adds a few small text helpers. The two functions that build text return static buffers which
 * their next call overwrites, so a caller must use or copy the result first.
 */
#include "core/calendar.h"

#include "core/format.h"
#include "object/object_kind.h"

#include <strings.h>

#include <cstdio>

int32_t game_time_part(int32_t unit, int32_t turn)
{
    // 64 bits, as a turn near the top of int32_t plus the offset would overflow. Turn 0 gives
    // 57600 / 9600 = hour 6.
    int64_t t = (int64_t)turn + CLOCK_OFFSET_TURNS;
    switch (unit) {
    case 16: return (int32_t)(t / TURNS_PER_MINUTE % 60);
    case 960: return (int32_t)(t / TURNS_PER_HOUR % 24);
    case 23040: return (int32_t)(t / TURNS_PER_DAY % 365);
    case 8409600: return (int32_t)(t / TURNS_PER_YEAR);
    default: return 0;
    }
}

const char *ordinal_text(int32_t n)
{
    static char buf[20];
    const char *suffix = "th";
    if (n / 10 != 1) {
        switch (n % 10) {
        case 1: suffix = "st"; break;
        case 2: suffix = "nd"; break;
        case 3: suffix = "rd"; break;
        default: break;
        }
    }
    std::snprintf(buf, sizeof buf, "%d%s", (int)n, suffix);
    return buf;
}

struct calendar_period {
    const char *name;
    int first_day;
};

static const calendar_period periods[] = {
    {"Yestare", 0}, {"Tuile", 1}, {"Laire", 55}, {"Yavie", 127}, {"Enderi", 181},
    {"Quelle", 184}, {"Hrive", 238}, {"Coire", 310}, {"Mettare", 364},
};

const char *calendar_day_text(int day, bool full, bool day_of)
{
    static char buf[40];
    if (day < 0)
        day = 0;
    if (day > 364)
        day = 364;
    // periods is sorted by first_day, so the last match wins: day 60 passes 0, 1 and 55 and stays
    // at Laire, as its 6th day and the 61st of the year.
    const calendar_period *p = &periods[0];
    for (const calendar_period &q : periods)
        if (q.first_day <= day)
            p = &q;
    char whole[20];
    // Copied because the second ordinal_text call below reuses the same buffer.
    std::snprintf(whole, sizeof whole, "%s", ordinal_text(day + 1));
    if (p->first_day == 0 || p->first_day == 364) {
        if (full)
            format_to_buffer(buf, sizeof buf, "%s (%s day)", p->name, whole);
        else
            std::snprintf(buf, sizeof buf, "%s", p->name);
        return buf;
    }
    char within[20];
    std::snprintf(within, sizeof within, "%s", ordinal_text(day - p->first_day + 1));
    if (full)
        format_to_buffer(buf, sizeof buf, "%s day of %s (%s day)", within, p->name, whole);
    else if (day_of)
        format_to_buffer(buf, sizeof buf, "%s day of %s", within, p->name);
    else
        format_to_buffer(buf, sizeof buf, "%s %s", within, p->name);
    return buf;
}

bool is_vowel(char c)
{
    switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u':
    case 'A': case 'E': case 'I': case 'O': case 'U':
        return true;
    default:
        return false;
    }
}

void convert_color_braces(char *text)
{
    // Each brace becomes the colour escape byte in place, so the length stays the same.
    for (char *p = text; *p; p++)
        if (*p == '{')
            *p = (char)0xFF;
}

int16_t lookup_kind_by_name(const char *name)
{
    if (!k_info || !k_name)
        return 0;
    // A kind with name offset 0 has no name and is passed over.
    for (int k = 1; k < max_k_idx && k < MAX_K_IDX; k++)
        if (k_info[k].name_offset && strcasecmp(k_name + k_info[k].name_offset, name) == 0)
            return (int16_t)k;
    return 0;
}
