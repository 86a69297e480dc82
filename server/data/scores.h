// The high-score file "scores.raw" in the data directory: at most 100 records
// of fixed text fields, best first.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MAX_HISCORES = 100;
// Entries shown to a player at once.
constexpr int SCORES_SHOWN = 28;

// 142 bytes; every field but the last a NUL-terminated text in its slot.
struct high_score_type {
    char what[8];      // program version
    char pts[11];      // points, right-aligned: compared as text they sort as numbers
    char gold[11];
    char turns[11];
    char day[10];      // date of death
    char who[16];      // character name
    char sex[2];
    char p_r[3];       // race index
    char p_c[3];       // class index
    char cur_lev[4];
    char cur_dun[4];   // depth of death
    char max_lev[4];
    char max_dun[4];
    char how[50];      // cause of death
    uint8_t mode;      // the character's mode byte itself
};
static_assert(sizeof(high_score_type) == 142, "the score record is 142 bytes in the file");

// The one descriptor of the score file, -1 while closed.
extern int score_file_fd;

uint32_t compute_score(int Ind);
// Opens the score file, enters the character and closes it again.
void add_death_score(int Ind);
// 0 when nothing was entered (no open file, a death that does not count) or
// after a successful entry; 1 when the lock could not be taken or released.
int enter_score(int Ind);
// Where the record goes in the open score file, or -2 when it is not to be
// entered; drop asks the insertion to drop the older record of the same name
// below the new place, upward says that older record lies above it.
int find_score_slot(const high_score_type *rec, bool *drop, bool *upward);
// The table around the place the character would take now.
void show_scores_around(int Ind, int first_line);
void show_scores_file(int Ind, int first_line, int position, const high_score_type *rec);
// The table as key=value lines ("score=", "who=", ...), whole records only,
// NUL-terminated within size; the bytes written.
size_t dump_scores_text(char *buf, size_t size);
