#include "core/sockbuf.h"

#include "core/format.h"

// Index = colour number; numbers 26 to 30 have no letter.
static const char color_letters[] = "dwsorgbuDWvyRGBUmpfcaenizL";
static const int HIGHLIGHT_COLOR = 31;

int color_letter_to_index(char letter)
{
    if (letter == 'h')
        return HIGHLIGHT_COLOR;
    for (int i = 0; color_letters[i]; i++)
        if (color_letters[i] == letter)
            return i;
    return -1;
}

char color_index_to_letter(int index)
{
    if (index == HIGHLIGHT_COLOR)
        return 'h';
    if (index >= 0 && index < (int)sizeof color_letters - 1)
        return color_letters[index];
    return 'w';
}

int join_path(char *out, size_t capacity, const char *directory, const char *file)
{
    if (file[0] == '~' || file[0] == '/' || !directory[0])
        format_to_buffer(out, capacity, "%s", file);
    else
        format_to_buffer(out, capacity, "%s/%s", directory, file);
    return 0;
}
