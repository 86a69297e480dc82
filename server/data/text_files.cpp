/*
 * Reads the game's text files line by line, cuts definition lines into fields, turns character
 * names into save-file names and ends a character's life on request. The file readers build a path
 * under the text directory, or "." while it is unset, and each closes its stream on every way out.
 * The two wrappers for help and titled text share one pager, which reads a file twice: once to
 * count, once to send. Name building feeds the login check, which stores its results in the player
 * record.
 */
#include "data/text_files.h"

#include "cmd/knowledge.h"
#include "core/files.h"
#include "core/message.h"
#include "core/packets_out.h"
#include "core/rand.h"
#include "data/paths.h"
#include "player/death.h"
#include "player/player.h"
#include "world/worldpos.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Works in one forward pass: find the section header, find its count line, then read as far as the
// line drawn.
int get_random_line(const char *file_name, int section, char *out)
{
    char path[MAX_PATH_LEN];
    std::snprintf(path, sizeof path, "%s/%s", lib_dir_text ? lib_dir_text : ".", file_name);
    FILE *f = open_stream(path, "r");
    if (!f)
        return -1;

    char buf[1024];
    bool taken = false;
    while (!taken && read_text_line(f, buf, sizeof buf, false) == 0) {
        if (buf[0] != 'N' || buf[1] != ':')
            continue;
        // A star section matches whatever number was asked for, so the first one reached wins and
        // sections after it are not looked at.
        if (buf[2] == '*') {
            taken = true;
            break;
        }
        char *end;
        long n = std::strtol(buf + 2, &end, 10);
        // A header with no number after "N:" ends the search as a failure instead of being
        // skipped.
        if (end == buf + 2) {
            close_stream(f);
            return -1;
        }
        if (n == section)
            taken = true;
    }
    if (!taken) {
        close_stream(f);
        return -1;
    }

    int count = 0;
    bool found_count = false;
    while (read_text_line(f, buf, sizeof buf, false) == 0) {
        if (std::isdigit((unsigned char)buf[0])) {
            count = std::atoi(buf);
            found_count = true;
            break;
        }
    }
    // A section without its count line ends early: nothing was found.
    if (!found_count) {
        close_stream(f);
        return -1;
    }
    // A count of none gives an empty line, never what out held before.
    out[0] = '\0';
    if (count > 0) {
        // The draw is a zero-based line number, so r + 1 lines are read and buf ends up holding
        // the last of them: r = 2 reads three lines and keeps the third.
        int r = rand_int(count);
        for (int i = 0; i <= r; i++) {
            if (read_text_line(f, buf, sizeof buf, false) != 0) {
                close_stream(f);
                return -1;
            }
        }
        std::snprintf(out, 1024, "%s", buf);
    }
    close_stream(f);
    return 0;
}

// The fields are pointers into text, so they last only as long as that buffer does. With n = 3 and
// ':' as separator, "a:b:c:d" gives "a", "b" and "c:d": splitting stops after n - 1 cuts and the
// last field keeps its separators. n must be at least 1, as out[0] is written in any case.
int split_fields(char *text, int n, char **out, char d1, char d2)
{
    int done = 0;
    char *start = text;
    char *p = text;
    while (done < n - 1) {
        bool split = false;
        while (*p) {
            // A character between quotes, as in ':', is stepped over together with them, so a
            // separator there does not end the field; a backslash after the opening quote takes
            // one more character along.
            if (*p == '\'') {
                char *q = p + 1;
                if (*q == '\\' && q[1])
                    q++;
                if (!*q)
                    break;
                q++;
                if (*q == '\'') {
                    p = q + 1;
                } else {
                    if (!*q)
                        break;
                    *q = '\'';
                    p = q + 1;
                }
                continue;
            }
            if (*p == '\\') {
                // A lone backslash at the end of the text has nothing to protect; stopping here
                // keeps p from stepping past the terminator.
                if (!p[1])
                    break;
                p += 2;
                continue;
            }
            if (*p == d1 || *p == d2) {
                *p = '\0';
                out[done++] = start;
                start = ++p;
                split = true;
                break;
            }
            p++;
        }
        if (!split)
            break;
    }
    // Whatever is left becomes the last field even when it is empty: "a:" gives "a" and "", and
    // the result is 2.
    out[done] = start;
    return done + 1;
}

void build_save_basename(const char *name, char *out, size_t size)
{
    size_t k = 0;
    // Stopping at k + 1 < size keeps one byte for the terminator, so size must be at least 1.
    // "Al-Bo Ra." becomes "AlBo_Ra_".
    for (const char *p = name; *p && k + 1 < size; p++) {
        unsigned char c = (unsigned char)*p;
        if (std::isalnum(c))
            out[k++] = (char)c;
        else if (c == '.' || c == ' ' || c == '_')
            out[k++] = '_';
    }
    out[k] = '\0';
    if (k == 0)
        std::snprintf(out, size, "%s", "PLAYER");
}

// A tag line marks places in a help file and is never shown.
static bool is_tag_line(const char *line)
{
    return std::strncmp(line, "***** ", 6) == 0;
}

static constexpr int TEXT_PAGE_LINES = 20;

// A null title goes straight to the text directory. A file that cannot be opened is reported to
// the player and still counts as handled, hence true.
bool show_text_file(int Ind, const char *name, const char *title, int first_line)
{
    char path[MAX_PATH_LEN];
    char caption[MAX_PATH_LEN + 16];
    FILE *f = nullptr;
    if (title) {
        std::snprintf(path, sizeof path, "%s", name);
        f = open_stream(path, "r");
    }
    if (!f) {
        std::snprintf(caption, sizeof caption, "Help file '%s'", name);
        title = caption;
        std::snprintf(path, sizeof path, "%s/%s", lib_dir_text ? lib_dir_text : ".", name);
        f = open_stream(path, "r");
    }
    if (!f) {
        char msg[MAX_PATH_LEN + 32];
        std::snprintf(msg, sizeof msg, "Cannot open '%s'.", name);
        msg_print(Ind, msg);
        return true;
    }

    char buf[1024];
    char menu[10][80] = {};
    int total = 0;
    // This pass finds the number of shown lines, which has to be known before the first line goes
    // out because each one is sent with the total.
    while (read_text_line(f, buf, sizeof buf, false) == 0) {
        if (is_tag_line(buf)) {
            if (buf[6] == '[' && std::isdigit((unsigned char)buf[7]) && buf[8] == ']' &&
                buf[9] == ' ')
                std::snprintf(menu[buf[7] - '0'], sizeof menu[0], "%.*s",
                              (int)sizeof menu[0] - 1, buf + 10);
            continue;
        }
        total++;
    }
    close_stream(f);

    // A start outside the file falls back to the top: with 50 lines, both -1 and 50 start at 0.
    int start = (first_line >= 0 && first_line < total) ? first_line : 0;
    f = open_stream(path, "r");
    if (!f)
        return false;
    for (int i = 0; i < start && read_text_line(f, buf, sizeof buf, false) == 0; i++) {
    }
    int sent = 0;
    while (sent < TEXT_PAGE_LINES && read_text_line(f, buf, sizeof buf, false) == 0) {
        // Tag lines do not use up the page, since sent advances only for lines that go out.
        if (is_tag_line(buf))
            continue;
        send_special_line(Ind, total, sent, 1, buf);
        sent++;
    }
    close_stream(f);
    return true;
}

void show_help_file(int Ind, int first_line)
{
    show_text_file(Ind, "quorvex.hlp", nullptr, first_line);
}

int show_text_file_titled(int Ind, const char *path, const char *title, int first_line)
{
    show_text_file(Ind, path, title, first_line);
    return 0;
}

void show_cheeze_log(int Ind)
{
    char path[1024];
    std::snprintf(path, sizeof path, "%s/cheeze-pub.log", lib_dir_data ? lib_dir_data : ".");
    set_info_file(Ind, path);
}

// The ranges include both ends, so 24 and 30 pass while 25 to 29 do not.
bool is_wearable_tval(const object_type *o_ptr)
{
    int t = o_ptr->tval;
    return t == 6 || (t >= 15 && t <= 24) || (t >= 30 && t <= 40) || t == 45;
}

// The cause of death and the final level are settled first, because kill_player comes last and
// ends the matter.
void player_retire(int Ind)
{
    player_type *p_ptr = player_at_index(Ind);
    if (!p_ptr)
        return;
    p_ptr->alive = 0;
    int depth = worldpos_depth(&p_ptr->wpos);
    // A ghost keeps the cause and depth already recorded for him.
    if (!p_ptr->ghost) {
        std::snprintf(p_ptr->died_from_list, sizeof p_ptr->died_from_list, "%s",
                      "self-inflicted wounds");
        p_ptr->died_from_depth = (int16_t)depth;
    }
    p_ptr->ghost = 0;
    // For a winner this replaces the cause set above, ghost or not, and lifts level and experience
    // back to their highest values.
    if (p_ptr->total_winner) {
        std::snprintf(p_ptr->died_from_list, sizeof p_ptr->died_from_list, "%s", "winner");
        p_ptr->lev = p_ptr->max_plv;
        p_ptr->exp = p_ptr->max_exp;
        if (depth == 200 && p_ptr->wpos.wz == 1)
            std::snprintf(p_ptr->died_from_list, sizeof p_ptr->died_from_list, "%s",
                          "*winner*");
    }
    p_ptr->deathblow = 0;
    kill_player(Ind);
}

// Each refusal sets *why to a string literal, which the caller must not free.
bool set_player_basename(int Ind, bool make_path, const char **why)
{
    player_type *p_ptr = player_at_index(Ind);
    if (!p_ptr && Ind >= 1 && Ind < MAX_PLAYERS)
        p_ptr = Players_real[Ind];   // a character being logged in, not yet counted
    if (!p_ptr) {
        if (why)
            *why = "No such player";
        return false;
    }
    // The bounded length keeps the scan inside the name field even if it holds no terminator.
    size_t len = strnlen(p_ptr->name, sizeof p_ptr->name);
    if (len > 15) {
        if (why)
            *why = "Your name is too long!";
        return false;
    }
    for (size_t i = 0; i < len; i++)
        if (std::iscntrl((unsigned char)p_ptr->name[i])) {
            if (why)
                *why = "Your name contains control chars!";
            return false;
        }
    build_save_basename(p_ptr->name, p_ptr->basename, sizeof p_ptr->basename);
    if (make_path) {
        const char *dir = lib_dir_save ? lib_dir_save : ".";
        size_t dlen = std::strlen(dir), blen = std::strlen(p_ptr->basename);
        // Room is needed for the directory, a slash, the base name and the terminator: 10 and 5
        // characters take 17 bytes. The base name has already been stored when this refuses.
        if (dlen + 1 + blen + 1 > sizeof p_ptr->savefile) {
            if (why)
                *why = "The save directory's path is too long";
            return false;
        }
        std::memcpy(p_ptr->savefile, dir, dlen);
        p_ptr->savefile[dlen] = '/';
        // Copying blen + 1 bytes brings the terminator along.
        std::memcpy(p_ptr->savefile + dlen + 1, p_ptr->basename, blen + 1);
    }
    return true;
}
