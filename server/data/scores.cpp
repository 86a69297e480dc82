/*
 * Keeps the high score table, a file of fixed-size records ordered from the highest score down,
 * and turns it into text for players and for a plain dump. A new record is built from the player,
 * find_place chooses its place and what happens to an older record of the same name, and
 * enter_upward or enter_downward shifts the entries around it. The functions that enter or show
 * scores share score_file_fd, which add_death_score and show_scores_around open first and set back
 * to -1 afterwards. Showing goes through a temporary text file, while dump_scores_text opens the
 * table on its own.
 */
#include "data/scores.h"

#include "core/files.h"
#include "core/log.h"
#include "core/message.h"
#include "core/sockbuf.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/paths.h"
#include "data/text_files.h"
#include "player/player.h"
#include "world/worldpos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

// -1 means that no score file is open.
int score_file_fd = -1;

// Records are found by index times this size, so a change to high_score_type changes the file's
// layout and misplaces every record already stored.
static const int RECORD_SIZE = (int)sizeof(high_score_type);

uint32_t compute_score(int Ind)
{
    const player_type *p = Players_real[Ind];
    // The percentage is 100 with neither bit, 125 with either one alone and 150 with both.
    uint32_t m = 100;
    if (p->mode & 0x04)
        m = 125;
    if (p->mode & 0x02)
        m += 25;
    uint32_t c = (uint32_t)((int32_t)p->expfact + 230) / 10;
    uint32_t max_exp = (uint32_t)p->max_exp;
    // Experience is split at ten million to keep the products within 32 bits; unsplit, max_exp *
    // 100 would wrap above about 42.9 million. For max_exp 25000000, expfact 80 and no mode bits,
    // hi is 2, lo is 5000000 and c is 31, so the result is 5000000 + 2 * 10000000 = 25000000. Each
    // division drops its remainder, so reordering the steps can change scores.
    uint32_t hi = max_exp / 10000000u;
    uint32_t lo = max_exp - hi * 10000000u;
    return ((lo * m) / 100 * c) / 31 + hi * (((m * 10000000u) / 100 * c) / 31);
}

static void score_path(char *out, size_t size)
{
    join_path(out, size, lib_dir_data ? lib_dir_data : "", "scores.raw");
}

// A number right-aligned in width places; a value too wide for its slot is
// held at the slot's limit rather than cut into a different number.
static void put_number(char *out, size_t size, int value, int width)
{
    // Three places hold -99 to 999 and two hold -9 to 99, so a level of 1200 is stored as 999
    // instead of losing a digit.
    int high = width >= 3 ? 999 : 99;
    int low = width >= 3 ? -99 : -9;
    if (value > high)
        value = high;
    if (value < low)
        value = low;
    char tmp[16];
    std::snprintf(tmp, sizeof tmp, "%*d", width, value);
    std::snprintf(out, size, "%.*s", (int)size - 1, tmp);
}

// The character's record; date null takes today's date.
static void build_record(int Ind, high_score_type *r, const char *date, int depth,
                         const char *cause)
{
    const player_type *p = Players_real[Ind];
    // Clearing the whole record also gives the bytes behind each short text a fixed value in the
    // file.
    std::memset(r, 0, sizeof *r);
    std::snprintf(r->what, sizeof r->what, "%u.%u.%u", 4u, 4u, 0u);
    // The padding to ten places is what lets find_place compare scores with strcmp: a blank sorts
    // below every digit, so "       950" comes before "      1200". The largest 32-bit value has
    // exactly ten digits, so no score outgrows the width.
    std::snprintf(r->pts, sizeof r->pts, "%10lu", (unsigned long)compute_score(Ind));
    std::snprintf(r->gold, sizeof r->gold, "%10lu", (unsigned long)(p->au > 0 ? p->au : 0));
    std::snprintf(r->turns, sizeof r->turns, "%10lu", (unsigned long)(turn > 0 ? turn : 0));
    if (date) {
        std::snprintf(r->day, sizeof r->day, "%s", date);
    } else {
        time_t now = std::time(nullptr);
        // If the local time cannot be had, the date stays empty from the clearing above.
        struct tm local;
        if (localtime_r(&now, &local))
            std::strftime(r->day, sizeof r->day, "%m/%d/%y", &local);
    }
    // Names are cut to 15 characters, and same_name compares this cut form.
    std::snprintf(r->who, sizeof r->who, "%-.15s", p->name);
    std::snprintf(r->sex, sizeof r->sex, "%c", p->male ? 'm' : 'f');
    put_number(r->p_r, sizeof r->p_r, p->prace, 2);
    put_number(r->p_c, sizeof r->p_c, p->pclass, 2);
    put_number(r->cur_lev, sizeof r->cur_lev, p->lev, 3);
    // The depth comes from the caller: a death uses the depth recorded for it, a preview the
    // player's present position.
    put_number(r->cur_dun, sizeof r->cur_dun, depth, 3);
    put_number(r->max_lev, sizeof r->max_lev, p->max_plv, 3);
    put_number(r->max_dun, sizeof r->max_dun, p->max_dlv, 3);
    std::snprintf(r->how, sizeof r->how, "%-.49s", cause);
    r->mode = p->mode;
}

// A record read from the file may lack its terminators; every text field
// gets one so that nothing reads past its slot.
static void terminate_fields(high_score_type *r)
{
    r->what[sizeof r->what - 1] = '\0';
    r->pts[sizeof r->pts - 1] = '\0';
    r->gold[sizeof r->gold - 1] = '\0';
    r->turns[sizeof r->turns - 1] = '\0';
    r->day[sizeof r->day - 1] = '\0';
    r->who[sizeof r->who - 1] = '\0';
    r->sex[sizeof r->sex - 1] = '\0';
    r->p_r[sizeof r->p_r - 1] = '\0';
    r->p_c[sizeof r->p_c - 1] = '\0';
    r->cur_lev[sizeof r->cur_lev - 1] = '\0';
    r->cur_dun[sizeof r->cur_dun - 1] = '\0';
    r->max_lev[sizeof r->max_lev - 1] = '\0';
    r->max_dun[sizeof r->max_dun - 1] = '\0';
    r->how[sizeof r->how - 1] = '\0';
}

static bool read_record(int fd, int index, high_score_type *r)
{
    // The cast comes before the multiplication so the offset is computed as off_t. Callers take
    // any failure here as the end of the table, so a partial last record is not counted.
    if (seek_file_descriptor(fd, (off_t)index * RECORD_SIZE) != 0)
        return false;
    if (read_exact(fd, r, sizeof *r) != 0)
        return false;
    terminate_fields(r);
    return true;
}

static bool write_record(int fd, int index, const high_score_type *r)
{
    return seek_file_descriptor(fd, (off_t)index * RECORD_SIZE) == 0 &&
           write_exact(fd, r, sizeof *r) == 0;
}

static bool same_name(const high_score_type *a, const high_score_type *b)
{
    return std::strncmp(a->who, b->who, sizeof a->who) == 0;
}

// pos: the place found, or MAX_HISCORES when the table is full and every
// record scores at least as much.
static int find_place(int fd, const high_score_type *rec, bool *drop, bool *upward, int *pos_out)
{
    *drop = false;
    *upward = false;
    // pos becomes the first entry with a lower score, a the first entry of the same name, and i
    // ends as the number of records read.
    int pos = -1, a = -1, i = 0;
    high_score_type old;
    for (; i < MAX_HISCORES && read_record(fd, i, &old); i++) {
        // Strictly lower, so a new score equal to an old one is placed below it.
        if (pos < 0 && std::strcmp(old.pts, rec->pts) < 0)
            pos = i;
        if (a < 0 && same_name(&old, rec))
            a = i;
    }
    // With no lower entry but room left, the record goes right after the last one.
    if (pos < 0 && i < MAX_HISCORES)
        pos = i;
    *pos_out = pos < 0 ? MAX_HISCORES : pos;

    if (a >= 0) {
        // Take 900, 700 and 500 with a new 600 from the holder of 900: pos is 2 and a is 0.
        // Setting 1 moves the holder's record down to the new score (upward), setting 2 refuses
        // the entry with -2, and other settings keep both records. A new 800 from the holder of
        // 500 has pos 1 and a 2, so settings 1 and 2 both drop the old record.
        switch (cfg.replace_hiscore) {
        case 1:
            if (pos >= 0 && a >= pos)
                *drop = true;
            else if (pos >= 0 && a < pos)
                *upward = true;
            else if (pos < 0 && a <= MAX_HISCORES - 2)
                *upward = true;
            break;
        case 2:
            if (pos < 0 || a < pos)
                return -2;
            *drop = true;
            break;
        default:
            break;
        }
    }
    return pos < 0 ? MAX_HISCORES - 1 : pos;
}

int find_score_slot(const high_score_type *rec, bool *drop, bool *upward)
{
    // The uncapped place matters only to enter_upward, so it is discarded here. The file is only
    // read.
    int place;
    return find_place(score_file_fd, rec, drop, upward, &place);
}

// The older record of the same name lies above the new place: the entries
// after it move up one place over it and the new record takes the place just
// above the first lower entry, so the table stays in order.
static void enter_upward(int fd, const high_score_type *rec, int place)
{
    high_score_type old;
    // The older record is looked up again, because find_place hands back only the flag and not its
    // index.
    int a = -1;
    for (int i = 0; i < place && read_record(fd, i, &old); i++) {
        if (same_name(&old, rec)) {
            a = i;
            break;
        }
    }
    if (a < 0)
        return;
    // Going from a + 1 towards place reads each entry before the next round overwrites it. With A
    // 900, B 700, C 500 and A now at 600, place is 2: B moves to index 0, A is written at index 1
    // and C stays. The number of records does not change.
    for (int i = a + 1; i < place; i++) {
        if (!read_record(fd, i, &old) || !write_record(fd, i - 1, &old))
            return;
    }
    write_record(fd, place - 1, rec);
}

static void enter_downward(int fd, const high_score_type *rec, int n, bool drop)
{
    // carry holds the record still looking for a slot: first the new one, then each entry it
    // pushes down. If the loop runs to the end of a full table, the last carried entry falls out.
    high_score_type carry = *rec, old;
    for (int i = n; i < MAX_HISCORES; i++) {
        // The entry must be read before the write below replaces it.
        bool got = read_record(fd, i, &old);
        if (!write_record(fd, i, &carry)) {
            server_log("Score file write failed at entry %d\n", i);
            return;
        }
        // Nothing stood here, so the write above has lengthened the table by one record and
        // nothing is left to carry.
        if (!got)
            return;
        // The old record of this name has just been overwritten, which closes the gap. With A 900,
        // B 700, C 500 and C now at 800, C goes to index 1, B to index 2, and the loop stops
        // there.
        if (drop && same_name(&old, rec))
            return;
        carry = old;
    }
}

int enter_score(int Ind)
{
    // Returns 1 only when a lock call fails; an unavailable file or an unregistered score gives 0.
    if (score_file_fd < 0) {
        server_log("Score file unavailable.\n");
        return 0;
    }
    player_type *p = Players_real[Ind];
    // A total winner is entered even when the death was an interruption or a quit.
    if (!p->total_winner) {
        if (!std::strcmp(p->died_from, "Interrupting")) {
            msg_print(Ind, "Score not registered due to interruption.");
            return 0;
        }
        if (!std::strcmp(p->died_from, "Quitting")) {
            msg_print(Ind, "Score not registered due to quitting.");
            return 0;
        }
    }
    high_score_type rec;
    build_record(Ind, &rec, nullptr, p->died_from_depth, p->died_from_list);

    // The place is found and used between the two lock calls, since the indexes from find_place
    // must still hold when the entries are moved.
    if (lock_file_descriptor(score_file_fd, 2) != 0)
        return 1;
    bool drop = false, upward = false;
    int place = 0;
    int n = find_place(score_file_fd, &rec, &drop, &upward, &place);
    // A result of -2 passes both branches, so the table stays as it is and only the second lock
    // call follows.
    if (n >= 0 && upward)
        enter_upward(score_file_fd, &rec, place);
    else if (n >= 0 && n < MAX_HISCORES)
        enter_downward(score_file_fd, &rec, n, drop);
    if (lock_file_descriptor(score_file_fd, 3) != 0)
        return 1;
    return 0;
}

void add_death_score(int Ind)
{
    if (Ind < 1 || Ind >= MAX_PLAYERS || !Players_real[Ind])
        return;
    char path[MAX_PATH_LEN];
    score_path(path, sizeof path);
    // A failed open needs no test here: enter_score sees the negative descriptor and logs it.
    score_file_fd = open_file_descriptor(path, O_RDWR);
    enter_score(Ind);
    if (score_file_fd >= 0)
        close_file_descriptor(score_file_fd);
    score_file_fd = -1;
}

void show_scores_around(int Ind, int first_line)
{
    if (Ind < 1 || Ind >= MAX_PLAYERS || !Players_real[Ind])
        return;
    char path[MAX_PATH_LEN];
    score_path(path, sizeof path);
    score_file_fd = open_file_descriptor(path, O_RDONLY);
    if (score_file_fd < 0) {
        server_log("Score file unavailable.\n");
        return;
    }
    player_type *p = Players_real[Ind];
    high_score_type rec;
    // This record is only shown, never stored: it tells where the living character would stand
    // now.
    build_record(Ind, &rec, "TODAY", worldpos_depth(&p->wpos), "nobody (yet!)");
    bool drop, upward;
    int pos = find_score_slot(&rec, &drop, &upward);
    // A place below the part shown is moved to its last line. A -2 from find_score_slot matches no
    // line, so the table then appears without the player's own record.
    show_scores_file(Ind, first_line, pos < SCORES_SHOWN - 1 ? pos : SCORES_SHOWN - 1, &rec);
    close_file_descriptor(score_file_fd);
    score_file_fd = -1;
}

static const char *race_name(const high_score_type *r)
{
    // The race is stored as text such as " 3"; atoi skips the blank, and text without a number
    // gives 0 and so selects entry 0.
    int i = std::atoi(r->p_r);
    return i >= 0 && i <= MAX_RACE && race_table[i].title ? race_table[i].title : "";
}

static const char *class_name(const high_score_type *r)
{
    int i = std::atoi(r->p_c);
    return i >= 0 && i <= MAX_CLASS && class_table[i].title ? class_table[i].title : "";
}

static const char *skip_blanks(const char *s)
{
    while (*s == ' ')
        s++;
    return s;
}

static void write_entry(FILE *fp, int place, const high_score_type *r, bool own)
{
    const char *colour = own ? "\xffG" : "\xffw";
    // The literal is split because D is a hexadecimal digit and would otherwise be read as part of
    // the \xff escape; G, w and v are not.
    const char *mode_colour = (r->mode == 4 || r->mode == 6) ? "\xff" "D" : "";
    // The whole value is compared here, unlike the bit tests in compute_score: 6 is both bits
    // together, and a value other than 2, 4 or 6 gets no word.
    const char *mode_word = r->mode == 2   ? "purgatorial "
                            : r->mode == 4 ? "unworldly "
                            : r->mode == 6 ? "hellish "
                                           : "";
    int lev = std::atoi(r->cur_lev), max_lev = std::atoi(r->max_lev);
    int depth = std::atoi(r->cur_dun), max_depth = std::atoi(r->max_dun);

    char line[512];
    std::snprintf(line, sizeof line, "%2s%3d.%10s %s%s the %s%s %s, Level %d", colour, place,
                  r->pts, mode_colour, r->who, mode_word, race_name(r), class_name(r), lev);
    std::fputs(line, fp);
    if (lev < max_lev)
        std::fprintf(fp, " (Max %d)", max_lev);
    std::fputs("\n", fp);

    // A copy, because a trailing \x01 is cut off and the record is const. The cut must come before
    // the comparisons below, so that "winner" followed by the mark still counts as a winner.
    char cause[sizeof r->how + 1];
    std::snprintf(cause, sizeof cause, "%s", r->how);
    const char *suffix = ".";
    size_t n = std::strlen(cause);
    if (n > 0 && cause[n - 1] == '\x01') {
        cause[n - 1] = '\0';
        suffix = ". (Defeated Morgoth)";
    }
    bool winner = !std::strcmp(cause, "winner");
    bool valinor = !std::strcmp(cause, "*winner*");
    char max_text[32] = "";
    if (depth == 0) {
        if (max_depth > 0)
            std::snprintf(max_text, sizeof max_text, " (max %d)", max_depth);
        if (winner)
            std::fprintf(fp, "               \xffvRetired after a legendary career\n"
                             "               in town%s",
                         max_text);
        else
            std::fprintf(fp, "               Killed by %s\n               in town%s", cause,
                         max_text);
    } else {
        if (depth < max_depth)
            std::snprintf(max_text, sizeof max_text, " (max %d)", max_depth);
        if (winner)
            std::fprintf(fp, "               \xffvRetired after a legendary career\n"
                             "               on %s %d%s%s",
                         "dungeon level", depth, max_text, suffix);
        else if (valinor)
            std::fprintf(fp, "               \xffvRetired on the shores of Valinor\n"
                             "               on %s %d%s%s",
                         "dungeon level", depth, max_text, suffix);
        else
            std::fprintf(fp, "               Killed by %s\n               on %s %d%s%s", cause,
                         "dungeon level", depth, max_text, suffix);
    }
    std::fputs("\n", fp);
    std::fprintf(fp, "               (Date %s, Gold %s, Turn %s).\n", skip_blanks(r->day),
                 skip_blanks(r->gold), skip_blanks(r->turns));
}

void show_scores_file(int Ind, int first_line, int position, const high_score_type *rec)
{
    char name[MAX_PATH_LEN];
    if (make_temp_filename(name, sizeof name) != 0)
        return;
    // The name is taken afresh and created exclusively: a file someone else
    // put there in between is refused, never written through.
    remove_file(name);
    int fd = create_file_exclusive(name, 0600);
    if (fd < 0)
        return;
    // Once fdopen succeeds the stream owns fd, and fclose closes both; only the failure path
    // closes fd itself.
    FILE *fp = fdopen(fd, "w");
    if (!fp) {
        close(fd);
        remove_file(name);
        return;
    }

    std::vector<high_score_type> table;
    high_score_type r;
    for (int i = 0; i < MAX_HISCORES && read_record(score_file_fd, i, &r); i++)
        table.push_back(r);
    int count = (int)table.size();
    // A record placed after the last entry needs a line of its own: with three entries and
    // position 3, four lines are written.
    if (rec && position == count)
        count++;
    if (count > SCORES_SHOWN)
        count = SCORES_SHOWN;

    // next counts table entries apart from the line number, so the player's own line uses up none
    // of them.
    size_t next = 0;
    for (int place = 0; place < count; place++) {
        if (place > 0)
            std::fputs("\n", fp);
        if (rec && place == position) {
            write_entry(fp, place + 1, rec, true);
        } else if (next < table.size()) {
            write_entry(fp, place + 1, &table[next++], false);
        }
    }
    // Closing flushes the buffered text, which must be in the file before show_text_file opens it
    // by name.
    std::fclose(fp);
    show_text_file(Ind, name, "High Scores", first_line);
    remove_file(name);
}

size_t dump_scores_text(char *buf, size_t size)
{
    if (!buf || size == 0)
        return 0;
    buf[0] = '\0';
    char path[MAX_PATH_LEN];
    score_path(path, sizeof path);
    FILE *fp = open_stream(path, "r");
    if (!fp)
        return 0;
    size_t len = 0;
    high_score_type r;
    // The records are read in sequence through a stream of their own, so score_file_fd is neither
    // needed nor disturbed.
    for (int i = 0; i < MAX_HISCORES && std::fread(&r, sizeof r, 1, fp) == 1; i++) {
        terminate_fields(&r);
        // The mode is a byte, not text: it goes out as its number.
        int n = std::snprintf(buf + len, size - len,
                              "score=%s\nwho=%s\nhow=%s\nsrace=%s\nslevel=%s\nmode=%d\n",
                              r.pts, r.who, r.how, race_name(&r), r.cur_lev, (int)r.mode);
        // snprintf returns the length it needed without the terminator. With 30 bytes left, 29
        // characters fit and 30 do not. A record that does not fit is cut off at its start, so the
        // text ends with a whole record.
        if (n < 0 || (size_t)n >= size - len) {
            buf[len] = '\0';
            break;
        }
        len += (size_t)n;
    }
    close_stream(fp);
    return len;
}
