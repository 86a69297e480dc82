// Thin wrappers over files and descriptors with one error convention
// (0 done, 1 failed, -1 a bad argument), path expansion, the cleaning line
// reader and the escape conversions between readable text and raw bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sys/types.h>

constexpr int MAX_PATH_LEN = 1024;

int compare_nocase(const char *a, const char *b);

// Expands a leading "~" or "~user". For paths the server builds itself only:
// names that come from clients, chat or scripts go through is_plain_file_name.
int parse_path(char *out, const char *in);

// True for a plain file name: [A-Za-z0-9_.-], not empty, no "..", no leading
// '.'-only name, no '/' or '~'. Such a name stays inside the directory it is
// joined to.
bool is_plain_file_name(const char *name);

// Temporary files live in a directory of the server's own, mode 0700, out of
// the shared namespace of /tmp: set_temp_directory makes it when missing and
// fails (leaving none in use) when the path is not a directory of this user
// or cannot be made private. Until one is set no temporary file is made.
bool set_temp_directory(const char *dir);
const char *temp_directory();
// A fresh, empty file "quorxfer.XXXXXX" (mode 0600) in that directory, its
// path in buf: 0, or -1 when none could be made or the path does not fit.
int make_temp_filename(char *buf, size_t size);
// True when path names such a file: in the directory, "quorxfer." and six
// letters or digits, a plain file of this user (a link in its place is not).
bool is_own_temp_file(const char *path);
FILE *open_stream(const char *path, const char *mode);
int close_stream(FILE *stream);
int read_text_line(FILE *stream, char *buf, size_t size, bool convert_braces);
int write_text_line(FILE *stream, const char *text);
int remove_file(const char *path);
int rename_file(const char *old_path, const char *new_path);
int create_file_exclusive(const char *path, mode_t mode);
int open_file_descriptor(const char *path, int flags);
int lock_file_descriptor(int fd, int mode);
int seek_file_descriptor(int fd, off_t offset);
int read_exact(int fd, void *buf, size_t count);
int write_exact(int fd, const void *buf, size_t count);
int close_file_descriptor(int fd);

void text_to_bytes(char *out, const char *text);
void bytes_to_text(char *out, const char *bytes);

void user_name_of(char *out, uid_t uid);
int count_bits(uint32_t value);
