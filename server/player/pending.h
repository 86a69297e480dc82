// The pending-work words of a character (`notice`, `update`, `redraw`,
// `window`) and the bits that the parts changing a character set. The
// derived-state pipeline carries them out in a fixed order, clears them and
// sends the client what changed; it also holds the sanity maximum, the
// sanity and tracked-health displays and the stat-value arithmetic.
#pragma once

#include <cstdint>

// notice
constexpr uint32_t PN_COMBINE_PACK = 1u << 0;
constexpr uint32_t PN_REORDER_PACK = 1u << 1;

// update, in the order they are carried out
constexpr uint32_t PU_SEND_SKILLS = 1u << 2;
constexpr uint32_t PU_SEND_SKILL_MODS = 1u << 7;
constexpr uint32_t PU_RECALC_BONUS = 1u << 0;
constexpr uint32_t PU_LIGHT_RADIUS = 1u << 1;
constexpr uint32_t PU_RECALC_HP = 1u << 4;
constexpr uint32_t PU_RECALC_SANITY = 1u << 3;
constexpr uint32_t PU_RECALC_MANA = 1u << 5;
constexpr uint32_t PU_FORGET_LIGHT = 1u << 17;
constexpr uint32_t PU_FORGET_VIEW = 1u << 16;
constexpr uint32_t PU_RECALC_VIEW = 1u << 20;
constexpr uint32_t PU_RECALC_LIGHT = 1u << 21;
constexpr uint32_t PU_VIEW_HOOK = 1u << 28;
constexpr uint32_t PU_REFRESH_ALL_MONSTERS = 1u << 25;
constexpr uint32_t PU_REFRESH_MONSTERS = 1u << 24;
constexpr uint32_t PU_CLIENT_SCRIPT = 1u << 31;

// redraw
constexpr uint32_t PR_CHAR_INFO = 1u << 0;
constexpr uint32_t PR_TITLE = 1u << 1;
constexpr uint32_t PR_LEVEL = 1u << 2;
constexpr uint32_t PR_EXP = 1u << 3;
constexpr uint32_t PR_STATS = 1u << 4;
constexpr uint32_t PR_ARMOR = 1u << 5;
constexpr uint32_t PR_HP = 1u << 6;
constexpr uint32_t PR_MANA = 1u << 7;
constexpr uint32_t PR_GOLD = 1u << 8;
constexpr uint32_t PR_DEPTH = 1u << 9;
constexpr uint32_t PR_HISTORY = 1u << 10;
constexpr uint32_t PR_HEALTH = 1u << 11;
constexpr uint32_t PR_CUT = 1u << 12;
constexpr uint32_t PR_STUN = 1u << 13;
constexpr uint32_t PR_HUNGER = 1u << 14;
constexpr uint32_t PR_VARIOUS = 1u << 15;
constexpr uint32_t PR_BLIND = 1u << 16;
constexpr uint32_t PR_CONFUSED = 1u << 17;
constexpr uint32_t PR_AFRAID = 1u << 18;
constexpr uint32_t PR_POISONED = 1u << 19;
constexpr uint32_t PR_STATE = 1u << 20;
constexpr uint32_t PR_SPEED = 1u << 21;
constexpr uint32_t PR_STUDY = 1u << 22;
constexpr uint32_t PR_PLUSSES = 1u << 23;
constexpr uint32_t PR_EXTRA = 1u << 24;
constexpr uint32_t PR_BASIC = 1u << 25;
constexpr uint32_t PR_MESSAGE = 1u << 27;
constexpr uint32_t PR_SKILLS = 1u << 28;
constexpr uint32_t PR_SANITY = 1u << 29;
constexpr uint32_t PR_ENCUMBER = 1u << 30;
constexpr uint32_t PR_MAP = 1u << 26;
// The single bits the basic and status groups send themselves.
constexpr uint32_t PR_BASIC_BITS = PR_CHAR_INFO | PR_TITLE | PR_LEVEL | PR_EXP | PR_STATS |
                                   PR_ARMOR | PR_HP | PR_MANA | PR_GOLD | PR_DEPTH | PR_HEALTH;
constexpr uint32_t PR_EXTRA_BITS = PR_CUT | PR_STUN | PR_HUNGER | PR_BLIND | PR_CONFUSED |
                                   PR_AFRAID | PR_POISONED | PR_STATE | PR_SPEED | PR_STUDY;

// window
constexpr uint32_t PW_INVENTORY = 1u << 0;
constexpr uint32_t PW_EQUIPMENT = 1u << 1;
constexpr uint32_t PW_PLAYER = 1u << 3;
constexpr uint32_t PW_SPARE_6 = 1u << 6;    // set by nothing; cleared like the map panel
constexpr uint32_t PW_MAP = 1u << 7;        // the map panel
constexpr uint32_t PW_SPARE_8 = 1u << 8;
// Bits that only ask for a refresh the client does itself.
constexpr uint32_t PW_CLEARED_ONLY = PW_PLAYER | PW_SPARE_6 | PW_MAP | PW_SPARE_8;

// Carries out the pending updates, redraws and windows of a character not
// between levels; notices wait for the tick or the input handler.
void flush_player_state(int Ind);
// The same passes, in that order, between levels too.
void process_player_passes(int Ind);
void process_player_notices(int Ind);
void process_player_updates(int Ind);
void send_player_redraws(int Ind);
void process_player_windows(int Ind);

// The new maximum sanity from level and WIS; the current value follows.
void recompute_sanity(int Ind);
void send_sanity_display(int Ind);
void send_tracked_health(int Ind);

// The title shown for the character: "**KING**"/"**QUEEN**" for a winner or
// above level 100, "Ghost" for a ghost, otherwise by class, level and sex.
const char *shown_title(int Ind);
// The to-hit and to-dam pairs shown to the player: shooting, then melee.
void shown_plusses(int Ind, int16_t *shoot_h, int16_t *shoot_d, int16_t *melee_h,
                   int16_t *melee_d);

// The word, colour and text of the sanity display for the given values and
// health-skill level.
void sanity_display_text(int csane, int msane, int health_level, char out[16], uint8_t *colour);

// The adjusted stat value: steps above 0 raise it (by 1 below 18, else by
// 10), steps below 0 lower it (by 10 above 27; 19..27 to 18; by 1 at 18 and
// below, never under 3).
int16_t step_stat_value(int value, int steps);
// "    %2d", " 18/%02d", "18/%03d" or "18/***"; at least 8 bytes.
void format_stat_text(int value, char *buffer);

// The sanity adjustment by stat index 0..37.
extern const int16_t sanity_table[38];
