// Effects on players that the game turn calls.
#pragma once

#include <cstdint>

struct worldpos;
struct object_type;

// Every loss of hit points: the immunity amulet, martyrdom, a store,
// invulnerability and the mana shield come first; below 0 hit points the
// death is recorded (the game tick carries it out), unless the blow came from
// the blood-bond partner (Ind_attacker), which ends the duel instead. The
// hit_from text is copied into the death texts, cut to fit.
void take_hit(int Ind, int damage, const char *hit_from, int Ind_attacker);
// Every loss of sanity; below 0 the player dies of insanity.
void take_sanity_hit(int Ind, int damage, const char *hit_from);
// Every loss of experience, in 64 bits and then clamped; permanent lowers the
// maximum too; with may_kill the player dies when nothing is left.
void take_xp_hit(int Ind, int32_t amount, const char *hit_from, bool permanent, bool may_kill);

// While 1, take_hit and hp_player ignore invulnerability and martyrdom.
extern uint8_t bypass_invuln;

// Heals the player by amount (three quarters of it above 3 for a hard
// life), never above mhp; nothing for an amount of 0 or less, at full hit
// points, or during martyrdom unless bypass_invuln is set. True when the hit
// points rose; hp_player tells him how much better he feels.
bool hp_player(int Ind, int amount);
bool hp_player_quiet(int Ind, int amount);

// Modes of dec_stat: a temporary loss comes back by itself after its timer,
// a permanent one lowers the maximum too; any other mode is a normal loss.
constexpr int STAT_LOSS_TEMPORARY = 1;
constexpr int STAT_LOSS_NORMAL = 2;
constexpr int STAT_LOSS_PERMANENT = 3;

// The stat changes. Every one does nothing (false) for a stat outside 0..5.
// Raises the stat (never above 118) and the maximum with it; false at 118.
bool inc_stat(int Ind, int stat);
// Lowers the stat (never below 3) by a loss that grows with amount; true
// when anything changed.
bool dec_stat(int Ind, int stat, int amount, int mode);
// Restores the stat to its maximum and ends any drain; true when it rose.
bool res_stat(int Ind, int stat);
// The same with the sustains and the player's messages: true when the stat
// changed, or a sustain held.
bool do_inc_stat(int Ind, int stat);
bool do_dec_stat(int Ind, int stat, int mode);
bool do_res_stat(int Ind, int stat);
// Cuts the stat by a fraction (0 a loss of amount 10 in the dec_stat mode, 1
// a quarter, 2 a seventh, 3 an eighth); a sustain holds with sustain_chance in
// 100; message tells the player first. True unless the stat was at 3 or less.
bool reduce_stat_by_mode(int Ind, int stat, int mode, int sustain_chance, int fraction,
                         int message);
// Gives back a temporary drain whose timer ran out; true when the stat rose.
bool undo_timed_stat_drain(int Ind, int stat);
// Disenchants a worn item: slot mode 0 a random one of the eight, 1..8
// weapon, launcher, body, cloak, shield, head, hands, feet; true when an item
// was hit (lowered or resisting), false for any other mode.
bool apply_disenchant(int Ind, int mode);
// Effects on the caster and his surroundings. Every one does nothing (false,
// 0) for a player index outside 1 .. NumPlayers.

// Up to r x r + 11 trees on open floor within r grids (r held to 0 .. 198);
// nothing in the start town, on the first floor of the last tower or the
// final arena.
void grow_trees(int Ind, int rad);
// Each replaceable grid of his level becomes a tree with chance - 1 in 100;
// false (nothing) on a town sector or a surface sector of level 2 or less.
bool create_garden(int Ind, int chance);
// The archery focus and the stat boost: a duration of 0 ends them. True when
// the effect started or ended.
bool do_focus_shot(int Ind, int v, int power);
bool do_xtra_stats(int Ind, int v, int power);
// Non-unique animals of his level that may be teleported vanish by their
// level against power; false for a power of 0 or less.
bool do_banish_animals(int Ind, int power);
// A glyph of warding on his own grid when it is open floor.
void warding_glyph(int Ind);
// Everything he carries and wears becomes known.
void identify_pack(int Ind);
// The closed door in direction 0 .. 9 locks one step stronger.
void wizard_lock(int Ind, int dir);
// Curses lifted from what he carries, the equipment first: remove_curse
// leaves heavy curses and may stop after each success, remove_all_curse
// lifts every one; a permanent curse yields only to administrators. The
// number lifted.
int remove_curse(int Ind);
int remove_all_curse(int Ind);
// Experience back to its maximum; true when it was below.
bool restore_level(int Ind);
// The player forgets what he knew of his pack and the map of his level;
// true for a player in play.
bool lose_all_info(int Ind);


