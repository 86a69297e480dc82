// The library directory tree: the base (always ending in '/') and its six
// subdirectories, each without a trailing '/'.
#pragma once

#include <cstddef>

extern char *lib_dir;
extern char *lib_dir_scpt;
extern char *lib_dir_data;
extern char *lib_dir_game;
extern char *lib_dir_save;
extern char *lib_dir_text;
extern char *lib_dir_user;

// The buffer that holds the library directory while the paths are built. The
// subdirectory names add four letters and a NUL behind its '/', so the
// directory with its '/' may be at most LIB_BASE_SIZE - 5 characters long.
constexpr size_t LIB_BASE_SIZE = 128;
constexpr size_t LIB_BASE_MAX_LEN = LIB_BASE_SIZE - 5;

// base holds the library directory ending in '/' with room for five more
// bytes behind its end; its text is changed.
void build_lib_paths(char *base);

// Copies dir into base (LIB_BASE_SIZE bytes) and appends '/' when it does not
// end with one. False, with base empty, when the result would not leave room
// for the subdirectory names.
bool make_lib_base(char *base, const char *dir);

// Builds the seven paths from QUORVEX_PATH, or "./lib" when it is not set.
// A directory name too long for the path buffer stops the server with a
// message naming it.
void build_lib_paths_from_environment();

// Replaces one of the seven paths by a copy of text (the -c, -d and -i
// options: the text is taken unchanged, no '/' is added).
void replace_lib_path(char **path, const char *text);

// Proves the tree usable at start-up: "news.txt" must exist (its lines are
// copied into the server log) and "scores.raw" must exist or be created.
// Returns only when both hold; otherwise stops the server.
void check_news_and_scores();
