// Socket buffers and packet coding. For now only the two helpers that the
// data files and the library paths need: the colour letters and the path
// joiner. The buffers themselves come with the network layer.
#pragma once

#include <cstddef>

// The colour number of a colour letter, -1 for any other character.
int color_letter_to_index(char letter);
// The colour letter of a colour number, 'w' for any other number.
char color_index_to_letter(int index);

// directory + "/" + file, or the file alone when it begins with '~' or '/' or
// the directory is empty; cut to at most capacity - 1 characters. Result 0.
int join_path(char *out, size_t capacity, const char *directory, const char *file);
