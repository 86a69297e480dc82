// The library directory tree: the base (always ending in '/') and its six
// subdirectories, each without a trailing '/'.
#pragma once

extern char *lib_dir;
extern char *lib_dir_scpt;
extern char *lib_dir_data;
extern char *lib_dir_game;
extern char *lib_dir_save;
extern char *lib_dir_text;
extern char *lib_dir_user;

// base holds the library directory ending in '/' with room for five more
// bytes behind its end; its text is changed.
void build_lib_paths(char *base);
