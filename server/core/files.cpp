/*
 * Gives the server its path, file, descriptor and text-escape helpers on top of POSIX and stdio.
 * Functions that take a path from their caller and open, remove or rename it expand a leading '~'
 * through parse_path first and fail when that fails. The temporary-file functions share one static
 * directory: set_temp_directory must succeed before make_temp_filename can make a name or
 * is_own_temp_file can accept one. The descriptor helpers return -1 for a negative descriptor and,
 * where they report a failed system call, 1. text_to_bytes and bytes_to_text convert between raw
 * bytes and a printable escaped form.
 */
#include "core/files.h"
#include "core/coverage.h"

#include <cctype>
#include <initializer_list>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Orders like strcmp but folds case, giving exactly -1, 0 or 1. A string that is a prefix of the
// other sorts first, because its ending zero is below any other byte. Both pointers must be valid.
int compare_nocase(const char *a, const char *b)
{
    for (;; a++, b++) {
        // The cast matters: toupper is undefined for negative values other than EOF, which a plain
        // char above 0x7F can be.
        int ca = std::toupper((unsigned char)*a), cb = std::toupper((unsigned char)*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
}

// Writes the path with a leading "~" or "~user" replaced by a home directory; out must hold
// MAX_PATH_LEN bytes. Returns -1 for a null path and 1 when the user can't be resolved, with out
// left as an empty string in both cases. A longer result is cut to fit.
int parse_path(char *out, const char *in)
{
    out[0] = '\0';
    if (!in)
        return -1;
    if (in[0] != '~') {
        std::snprintf(out, MAX_PATH_LEN, "%s", in);
        return 0;
    }
    const char *user = in + 1;
    const char *slash = std::strchr(user, '/');
    size_t ulen = slash ? (size_t)(slash - user) : std::strlen(user);
    // Keeps the copy and its ending zero inside name[128].
    if (ulen > 127)
        return 1;
    char name[128];
    std::memcpy(name, user, ulen);
    name[ulen] = '\0';

    struct passwd *pw;
    if (ulen == 0) {
        // getlogin can fail, for example without a controlling terminal, so the real user id is
        // the fallback.
        const char *login = getlogin();
        pw = login ? getpwnam(login) : nullptr;
        if (!pw)
            pw = getpwuid(getuid());
    } else {
        pw = getpwnam(name);
    }
    if (!pw)
        return 1;
    // For "~/lib/x" the user part is empty and slash points at "/lib/x", which is appended to the
    // home directory; a bare "~" gives the home directory alone.
    std::snprintf(out, MAX_PATH_LEN, "%s%s", pw->pw_dir, slash ? slash : "");
    return 0;
}

bool is_plain_file_name(const char *name)
{
    if (!name || !*name)
        return false;
    // Refuses two dots in a row anywhere, so "a..b" fails too. With '/' refused below, a name
    // can't lead to another directory.
    if (std::strstr(name, ".."))
        return false;
    for (const char *p = name; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (!(std::isalnum(c) || c == '_' || c == '.' || c == '-'))
            return false;
    }
    return true;
}

// The directory of the server's own for temporary files; empty: none set.
static char temp_dir[MAX_PATH_LEN];
static const char TEMP_FILE_PREFIX[] = "quorxfer.";

bool set_temp_directory(const char *dir)
{
    // Cleared first, so a failed call leaves no directory set, even if an earlier call had
    // succeeded.
    temp_dir[0] = '\0';
    // A finished name needs the directory plus 17 bytes: '/', the 9-letter prefix, 6 random
    // characters and the ending zero. The test asks for 18 (sizeof counts the prefix as 10), so
    // names fit in MAX_PATH_LEN.
    if (!dir || !*dir || std::strlen(dir) + sizeof TEMP_FILE_PREFIX + 8 > sizeof temp_dir)
        return false;
    if (mkdir(dir, 0700) != 0 && errno != EEXIST)
        return false;
    // Only a real directory of this user, never a link put in its place,
    // and nobody else may look in or add files.
    struct stat st;
    if (lstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && chmod(dir, 0700) != 0)
        return false;
    std::snprintf(temp_dir, sizeof temp_dir, "%s", dir);
    return true;
}

const char *temp_directory()
{
    return temp_dir;
}

// Creates an empty file and leaves it in place, so the name stays taken until the caller uses or
// removes it. size must cover the ending zero; if it doesn't, the new file is removed again and -1
// returned.
int make_temp_filename(char *buf, size_t size)
{
    if (!temp_dir[0] || !buf)
        return -1;
    char tmpl[MAX_PATH_LEN + 32];
    std::snprintf(tmpl, sizeof tmpl, "%s/%sXXXXXX", temp_dir, TEMP_FILE_PREFIX);
    int fd = mkstemp(tmpl);
    if (fd < 0 || std::strlen(tmpl) + 1 > size) {
        if (fd >= 0) {
            close(fd);
            unlink(tmpl);
        }
        return -1;
    }
    close(fd);
    std::memcpy(buf, tmpl, std::strlen(tmpl) + 1);
    return 0;
}

bool is_own_temp_file(const char *path)
{
    size_t dir_len = std::strlen(temp_dir);
    // The '/' test stops a sibling such as "/a/tmp2/..." from matching the directory "/a/tmp".
    if (!path || !dir_len || std::strncmp(path, temp_dir, dir_len) != 0 || path[dir_len] != '/')
        return false;
    const char *name = path + dir_len + 1;
    size_t prefix = sizeof TEMP_FILE_PREFIX - 1;
    if (std::strncmp(name, TEMP_FILE_PREFIX, prefix) != 0)
        return false;
    const char *tail = name + prefix;
    // Six characters are what mkstemp puts in place of XXXXXX. Since they must be alphanumeric, no
    // further '/' can follow.
    if (std::strlen(tail) != 6)
        return false;
    for (const char *s = tail; *s; s++)
        if (!std::isalnum((unsigned char)*s))
            return false;
    // Only a plain file of this server's own user: never a link placed there
    // to make the server remove something else.
    struct stat st;
    return lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

FILE *open_stream(const char *path, const char *mode)
{
    char buf[MAX_PATH_LEN];
    if (parse_path(buf, path) != 0)
        return nullptr;
    return std::fopen(buf, mode);
}

int close_stream(FILE *stream)
{
    if (!stream)
        return -1;
    return std::fclose(stream) == 0 ? 0 : 1;
}

// The bytes a line keeps as they are: printable ASCII (what isprint gives
// in the C locale the server keeps), and '{' only where braces are not
// converted. A template with its includes reads thousands of lines, most of
// them such bytes only.
struct plain_line_table {
    bool kept[2][256] = {};   // [convert_braces][byte]
    constexpr plain_line_table()
    {
        for (int c = 0x20; c < 0x7F; c++) {
            kept[0][c] = true;
            kept[1][c] = c != '{';
        }
    }
};
static constexpr plain_line_table plain_line_bytes{};

// The length of the run of kept bytes at s. A table lookup a byte, without
// the fuzz build's coverage counters: the line's bytes are still compared
// one by one, at the run's end.
NO_COVERAGE static size_t plain_run(const char *s, const bool *kept)
{
    // The zero byte is not in the table, so the run stops at the string's end at the latest.
    size_t n = 0;
    while (kept[(unsigned char)s[n]])
        n++;
    return n;
}

// Reads one line into buf without its newline, expanding tabs and dropping bytes that are neither
// printable ASCII nor 0xFF. Returns 0 for a line and 1 for end of file or a line that doesn't fit,
// with buf emptied if it was usable. Plain text may be at most size - 2 bytes: with size 80, 78
// characters pass and 79 fail.
int read_text_line(FILE *stream, char *buf, size_t size, bool convert_braces)
{
    if (!stream || !buf || size == 0)
        return 1;
    char line[1024];
    if (!std::fgets(line, sizeof line, stream)) {
        buf[0] = '\0';
        return 1;
    }
    const bool *plain = plain_line_bytes.kept[convert_braces ? 1 : 0];
    size_t n = 0;
    for (const char *s = line; *s; s++) {
        // A run of bytes kept as they are, as far as the buffer holds them.
        if (size_t run = plain_run(s, plain)) {
            size_t room = size - 1 - n;
            // Equality counts as full too. The break then reaches the failure exit below, so the
            // copied part is never returned as a line.
            if (run >= room) {
                std::memcpy(buf + n, s, room);
                n += room;
                break;
            }
            std::memcpy(buf + n, s, run);
            n += run;
            // s now stands on the byte that ended the run, which the code below handles before the
            // loop steps past it.
            s += run;
            if (!*s)
                break;
        }
        unsigned char c = (unsigned char)*s;
        if (c == '\n') {
            buf[n] = '\0';
            return 0;
        }
        if (c == '\t') {
            // Up to the next multiple of eight columns, at least one blank.
            if (size - 1 - n < 8)
                break;
            do
                buf[n++] = ' ';
            while (n % 8);
            continue;
        }
        if (!((c >= 0x20 && c < 0x7F) || c == 0xFF))
            continue;
        // With conversion on, "{g" becomes 0xFF followed by 'g'; the table leaves '{' out in that
        // mode so that it gets here.
        if (convert_braces && c == '{' && s[1] != '{')
            c = 0xFF;
        buf[n++] = (char)c;
        if (n >= size - 1)
            break;
    }
    // Stopped without a newline: an unterminated or overlong line counts as the end.
    buf[0] = '\0';
    return 1;
}

int write_text_line(FILE *stream, const char *text)
{
    std::fprintf(stream, "%s\n", text);
    return 0;
}

// 0 means only that the path could be expanded; the result of unlink is not reported.
int remove_file(const char *path)
{
    char buf[MAX_PATH_LEN];
    if (parse_path(buf, path) != 0)
        return -1;
    unlink(buf);
    return 0;
}

int rename_file(const char *old_path, const char *new_path)
{
    char a[MAX_PATH_LEN], b[MAX_PATH_LEN];
    if (parse_path(a, old_path) != 0 || parse_path(b, new_path) != 0)
        return -1;
    rename(a, b);
    return 0;
}

// O_EXCL makes the call fail if the name already exists, even as a symbolic link. The caller owns
// the returned descriptor.
int create_file_exclusive(const char *path, mode_t mode)
{
    char buf[MAX_PATH_LEN];
    if (parse_path(buf, path) != 0)
        return -1;
    return open(buf, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

int open_file_descriptor(const char *path, int flags)
{
    char buf[MAX_PATH_LEN];
    if (parse_path(buf, path) != 0)
        return -1;
    return open(buf, flags | O_CLOEXEC, 0644);
}

// Mode 3 releases the lock; any other mode waits for an exclusive one, starting again when a
// signal interrupts the wait.
int lock_file_descriptor(int fd, int mode)
{
    if (fd < 0)
        return -1;
    if (mode == 3)
        return flock(fd, LOCK_UN) == 0 ? 0 : 1;
    int r;
    do
        r = flock(fd, LOCK_EX);
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : 1;
}

int seek_file_descriptor(int fd, off_t offset)
{
    if (fd < 0)
        return -1;
    return lseek(fd, offset, SEEK_SET) == offset ? 0 : 1;
}

// Loops because read may deliver less than asked. Returns 1 on an error or when the file ends
// early; bytes read by then stay in buf and the offset has moved.
int read_exact(int fd, void *buf, size_t count)
{
    if (fd < 0)
        return -1;
    size_t got = 0;
    while (got < count) {
        ssize_t n = read(fd, (char *)buf + got, count - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        got += (size_t)n;
    }
    return 0;
}

int write_exact(int fd, const void *buf, size_t count)
{
    if (fd < 0)
        return -1;
    size_t put = 0;
    while (put < count) {
        ssize_t n = write(fd, (const char *)buf + put, count - put);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure as well, which keeps the loop from spinning without progress.
        if (n <= 0)
            return 1;
        put += (size_t)n;
    }
    return 0;
}

int close_file_descriptor(int fd)
{
    if (fd < 0)
        return -1;
    close(fd);
    return 0;
}

// A character that is not a hex digit counts as 0.
static int hex_value(unsigned char c)
{
    if (std::isdigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// Decodes backslash and '^' escapes. No escape yields more bytes than it takes, so out needs at
// most strlen(text) + 1. Forms such as "\x00" store a zero byte in the middle, where string
// functions will stop.
void text_to_bytes(char *out, const char *text)
{
    const unsigned char *s = (const unsigned char *)text;
    char *o = out;
    while (*s) {
        if (*s == '\\') {
            s++;
            unsigned char c = *s;
            switch (c) {
            case 'e': *o++ = 27; s++; break;
            case 'n': *o++ = '\n'; s++; break;
            case 'r': *o++ = '\r'; s++; break;
            case 's': *o++ = ' '; s++; break;
            case 't': *o++ = '\t'; s++; break;
            case 'b': *o++ = '\b'; s++; break;
            case '\\':
            case '^': *o++ = (char)c; s++; break;
            case 'x': {
                s++;
                int v = 0;
                // Takes up to two characters and stops at the end of the text: "1B" gives 1 * 16 +
                // 11 = 27.
                for (int i = 0; i < 2 && *s; i++, s++)
                    v = v * 16 + hex_value(*s);
                *o++ = (char)v;
                break;
            }
            // A first digit of at most 3 keeps the value within a byte: "\033" is 0 + 3 * 8 + 3 =
            // 27, and "\377" is 255.
            case '0': case '1': case '2': case '3': {
                // Always four bytes; a place without an octal digit counts 0.
                int v = (c - '0') * 64;
                s++;
                for (int mul : {8, 1}) {
                    if (*s >= '0' && *s <= '7')
                        v += (*s - '0') * mul;
                    if (*s)
                        s++;
                }
                *o++ = (char)v;
                break;
            }
            // A lone backslash at the end adds nothing, and s stays on the zero so the outer loop
            // ends.
            case '\0':
                break;
            // An unknown escape is dropped together with its letter.
            default:
                s++;
                break;
            }
        } else if (*s == '^') {
            s++;
            if (*s) {
                *o++ = (char)(*s & 0x1F);
                s++;
            }
        } else {
            *o++ = (char)*s++;
        }
    }
    *o = '\0';
}

// The reverse of text_to_bytes, which turns the result back into the same bytes. One byte can
// become four characters, so out needs up to 4 * strlen(bytes) + 1.
void bytes_to_text(char *out, const char *bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    char *o = out;
    for (const unsigned char *s = (const unsigned char *)bytes; *s; s++) {
        unsigned char c = *s;
        switch (c) {
        case 27: *o++ = '\\'; *o++ = 'e'; continue;
        case ' ': *o++ = '\\'; *o++ = 's'; continue;
        case '\b': *o++ = '\\'; *o++ = 'b'; continue;
        case '\t': *o++ = '\\'; *o++ = 't'; continue;
        case '\n': *o++ = '\\'; *o++ = 'n'; continue;
        case '\r': *o++ = '\\'; *o++ = 'r'; continue;
        case '^':
        case '\\': *o++ = '\\'; *o++ = (char)c; continue;
        default: break;
        }
        // Control bytes without a letter of their own: 1 becomes "^A", as 1 + 64 is 'A', and
        // masking with 0x1F on the way back gives 1 again.
        if (c < 32) {
            *o++ = '^';
            *o++ = (char)(c + 64);
        } else if (c > 126) {
            *o++ = '\\';
            *o++ = 'x';
            *o++ = hex[c >> 4];
            *o++ = hex[c & 15];
        } else {
            *o++ = (char)c;
        }
    }
    *o = '\0';
}

// out must hold 17 bytes: the name is cut to 16 characters and its first letter made upper case. A
// user id without a passwd entry gives "PLAYER".
void user_name_of(char *out, uid_t uid)
{
    struct passwd *pw = getpwuid(uid);
    if (!pw) {
        std::strcpy(out, "PLAYER");
        return;
    }
    std::snprintf(out, 17, "%s", pw->pw_name);
    out[0] = (char)std::toupper((unsigned char)out[0]);
}

int count_bits(uint32_t value)
{
    return __builtin_popcount(value);
}
