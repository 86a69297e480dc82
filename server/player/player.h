// The characters in play: the record of one character, the table that holds
// them, the inventory slot and stat numbers, the mode bits, and the race and
// class tables that every character points into.
#pragma once

#include "object/object_kind.h"

#include "data/info_terrain.h"
#include "monster/monster.h"
#include "object/object.h"
#include "player/race_class.h"
#include "player/skills.h"
#include "world/cave.h"
#include "world/worldpos.h"
#include "player/timed.h"

#include <cstdint>
#include <ctime>

// Slots of Players_real: index 0 stays empty, so 1,018 characters fit.
constexpr int MAX_PLAYERS = 1019;

// The inventory: pack slots 0..22, then the equipment.
// The state of auto_transport that carries him to the shores level on the
// next game tick.
constexpr uint8_t AUTO_TRANSPORT_SHORES = 3;

constexpr int INVEN_PACK = 23;
constexpr int INVEN_WIELD = 24;
constexpr int INVEN_BOW = 25;
constexpr int INVEN_LEFT = 26;
constexpr int INVEN_RIGHT = 27;
constexpr int INVEN_NECK = 28;
constexpr int INVEN_LITE = 29;
constexpr int INVEN_BODY = 30;
constexpr int INVEN_OUTER = 31;
constexpr int INVEN_ARM = 32;
constexpr int INVEN_HEAD = 33;
constexpr int INVEN_HANDS = 34;
constexpr int INVEN_FEET = 35;
constexpr int INVEN_AMMO = 36;
constexpr int INVEN_TOOL = 37;
constexpr int INVEN_TOTAL = 38;

// Stat indices of every per-stat array.
constexpr int A_STR = 0;
constexpr int A_INT = 1;
constexpr int A_WIS = 2;
constexpr int A_DEX = 3;
constexpr int A_CON = 4;
constexpr int A_CHR = 5;
constexpr int STAT_COUNT = 6;

// The mode byte. Bit 0x01 is the sex choice of the play packet and never
// stored; bits 0x10..0x80 pass through from the client unchanged.
constexpr uint8_t MODE_HARD = 0x02;
constexpr uint8_t MODE_NO_GHOST = 0x04;      // death is final
constexpr uint8_t MODE_EVERLASTING = 0x08;   // trades and parties only with their own kind

constexpr int MAX_RACE = 16;
constexpr int MAX_CLASS = 12;

constexpr int PLAYER_HP_ROLLS = 100;
constexpr int HISTORY_LINES = 4;
constexpr int HISTORY_LINE_SIZE = 60;
constexpr int WILD_MAP_BYTES = MAX_WILD_X * MAX_WILD_Y / 8;
constexpr int MAX_GLOBAL_EVENTS = 16;
constexpr int SCREEN_CACHE_WID = 90;
constexpr int SCREEN_CACHE_HGT = 24;

// One entry of a race's or class's skill list: the operators are '+' adds,
// '-' subtracts, '%' multiplies by the number and divides by 100, '=' sets;
// anything else sets the value (or gain) to 0. Skill 0 marks an empty entry.
struct race_class_skill_type {
    int16_t skill;
    char vmod;
    int32_t value;
    char mmod;
    int16_t mod;
};

struct player_race_type {
    const char *title;               // null ends the table
    int16_t r_adj[STAT_COUNT];       // stat adjustments
    int16_t r_dis, r_dev, r_sav, r_stl, r_srh, r_fos, r_thn, r_thb;
    uint8_t r_mhp;                   // hit die
    int16_t r_exp;                   // experience percentage
    uint8_t b_age, m_age;            // age base and range
    uint8_t m_b_ht, m_m_ht, m_b_wt, m_m_wt;   // male height and weight, base and spread
    uint8_t f_b_ht, f_m_ht, f_b_wt, f_m_wt;   // female
    uint8_t infra;
    uint32_t choice;                 // classes offered for the race, bit n = class n
    race_class_skill_type skills[MAX_SKILLS];
};

struct player_class_type {
    const char *title;               // null ends the table
    uint8_t color;                   // terminal colour of the character's symbol
    int16_t c_adj[STAT_COUNT];
    int16_t c_dis, c_dev, c_sav, c_stl, c_srh, c_fos, c_thn, c_thb;
    int16_t x_dis, x_dev, x_sav, x_stl, x_srh, x_fos, x_thn, x_thb;   // per level
    uint8_t c_mhp;
    int16_t c_exp;
    race_class_skill_type skills[MAX_SKILLS];
};

// Indexed by prace and pclass; one more row with a null title ends each.
extern const player_race_type race_table[MAX_RACE + 1];
extern const player_class_type class_table[MAX_CLASS + 1];
extern const char *const race_adjectives[MAX_RACE];

struct hostile_type;
struct remote_ignore_type;

// One screen position as last sent to the client.
struct screen_cell_type {
    uint8_t a;
    char c;
};

struct player_type {
    // Identity and connection.
    int32_t conn;                // connection slot, -1 when none
    // What the tick's passes over the players read of every one of them,
    // whatever he does (his turn, his energy, the redraws of his and the
    // others' grids, the flush): together here, so that a pass reads a few
    // lines of memory per player rather than one for each field.
    int32_t id;
    int8_t death;
    int16_t ghost;
    int16_t fruit_bat;
    uint8_t prace, pclass;
    int16_t mhp, chp;
    int16_t py, px;
    worldpos wpos;
    int8_t new_level_flag;
    // Map panel.
    int16_t max_panel_rows, max_panel_cols, panel_row, panel_col, panel_row_min,
        panel_row_max, panel_col_min, panel_col_max, panel_col_prt, panel_row_prt,
        panel_row_old, panel_col_old;
    int16_t running;
    int8_t resting;
    int16_t fast, slow, blind, paralyzed, confused, afraid, image, poisoned, cut, stun;
    int16_t protevil, zeal, zeal_power, martyr, martyr_timeout, res_fear_temp;
    int16_t invuln;              // -1 for a dungeon master from creation
    int16_t tim_meditation, tim_invisibility, tim_invis_power, tim_traps, tim_manashield,
        tim_mimic, tim_mimic_what;
    int16_t body_monster;        // the monster race whose form he wears, 0 none
    int16_t energy;
    int16_t command_rep;         // a repeated command's count: ended by each new command
    uint32_t notice, update, redraw, window;
    int16_t pspeed;              // 110 is normal speed
    int32_t blood_bond;
    int32_t esp_link;
    uint8_t esp_link_type;
    uint16_t esp_link_flags;
    uint16_t esp_link_end;
    int8_t black_breath, item_black_breath;
    int8_t afk;
    uint8_t paging;              // page beeps still to send
    uint8_t auto_transport;      // the transport to the shores level, by state
    int8_t admin_wiz, admin_dm;
    int16_t team;
    int8_t attack_all, no_invuln_retaliation, no_fallback_melee;   // options
    uint8_t auto_retaliating;    // he struck back on his own this turn
    int16_t invis;
    int8_t teleport;
    // Whose health bar he watches: every hit looks for its watchers among
    // all the players.
    int16_t health_who;
    // What the pass over the pairs of players compares of each one, as seen
    // and as viewer, at every tick one of them moves.
    int16_t lev;
    uint16_t party;
    uint32_t view_changes;       // counts the clearings and recomputations of the view
    int16_t see_infra;
    int8_t see_inv;
    int32_t telepathy;
    uint8_t mode;
    // What the monster pass and a monster's turn read of the player they
    // choose, beside his grid and level above: whether he lives, the level
    // that raises a monster's encounter level, his stealth (how loud he is),
    // whether messages about him stay quiet, what tells whether a monster
    // notices him when he hides (his light and aggravation), and the
    // disturbance options a monster's step asks.
    int8_t alive;
    int8_t taciturn_messages;
    int8_t aggravate;
    int8_t disturb_move, disturb_near, disturb_minor;
    int16_t max_lev;
    int16_t skill_stl;
    int16_t cur_lite;
    // The rest of the record.
    char name[80];
    char basename[80];           // the name as it goes into file names
    char realname[80];
    char accountname[80];
    char hostname[80];
    char addr[80];
    int32_t version;
    uint32_t account;
    uint32_t dna;                // class | race << 8 | random << 16, fixed at creation
    int32_t birth_turn;
    // Chat control: the time of the last spam check, the lines since it, the
    // spam strikes, the lines in a row nobody else spoke between, and
    // private_mode: he hears no public chat.
    time_t chat_time;
    uint8_t chat_count;
    uint8_t chat_warnings;
    uint8_t chat_run;
    int8_t private_mode;
    hostile_type *hostile;
    char savefile[128];

    // Account marks and life.
    uint8_t restricted, privileged, pvpexception, mutedchat;
    int8_t inval;
    int8_t death_in_progress;    // set while a death or resurrection is carried out
    int32_t deathblow;
    uint8_t lives;
    uint8_t houses_owned;
    uint8_t male;
    uint8_t oops;

    // Skills.
    skill_player s_info[MAX_SKILLS];
    int16_t skill_points;
    int16_t skill_extra;

    // Race, class and body.
    uint8_t hitdie;
    int16_t expfact;
    int8_t maximize;
    int16_t age, ht, wt, sc;
    uint16_t steal_penalty, town_steal_penalty;
    const player_race_type *race_ptr;
    const player_class_type *class_ptr;
    int32_t au;

    // Experience and vital values.
    int32_t max_exp, exp;
    uint16_t exp_frac;
    uint16_t chp_frac;
    int16_t player_hp[PLAYER_HP_ROLLS];   // entry L-1: the roll total at level L
    int16_t msp, csp;
    uint16_t csp_frac;

    // Inventory: the pack, then the equipment. It lives inside the record,
    // so it exists exactly as long as the record does.
    object_type inventory[INVEN_TOTAL];
    int32_t total_weight;
    int16_t inven_cnt, equip_cnt;

    // Progress and background.
    int16_t max_plv, max_dlv;
    worldpos recall_pos;
    int16_t home_town_x, home_town_y;
    int16_t stat_max[STAT_COUNT], stat_cur[STAT_COUNT];
    char history[HISTORY_LINES][HISTORY_LINE_SIZE];
    uint8_t wild_map[WILD_MAP_BYTES];     // bit wy * 64 + wx: a sector he knows

    // Position and targets.
    int16_t cur_hgt, cur_wid;
    uint8_t new_level_method;
    uint8_t guild;
    int16_t target_who, target_col, target_row;

    // View arrays.
    int16_t view_n;
    uint8_t view_y[1536], view_x[1536];
    int16_t lite_n;
    uint8_t lite_y[529], lite_x[529];
    int16_t temp_n;
    uint8_t temp_y[1536], temp_x[1536];
    int16_t target_n;
    uint8_t target_y[1536], target_x[1536];
    int16_t target_idx[1536];

    // Text screens.
    char infofile[256];
    char shown_file[256];        // the file a request for the information file shows
    uint8_t special_file_type;

    // Knowledge.
    uint8_t cave_flag[MAX_HGT][MAX_WID];  // map memory of the current level
    uint8_t mon_vis[MAX_M_IDX], mon_los[MAX_M_IDX];
    uint8_t obj_vis[MAX_O_IDX];
    // One mark per slot of Players_real, so every index in play has its own.
    uint8_t play_vis[MAX_PLAYERS], play_los[MAX_PLAYERS];
    int8_t obj_aware[MAX_K_IDX], obj_tried[MAX_K_IDX];
    int8_t trap_ident[MAX_T_IDX];
    uint8_t d_attr[MAX_K_IDX];
    char d_char[MAX_K_IDX];
    uint8_t f_attr[MAX_F_IDX];
    char f_char[MAX_F_IDX];
    uint8_t k_attr[MAX_K_IDX];
    char k_char[MAX_K_IDX];
    uint8_t r_attr[MAX_R_IDX];
    char r_char[MAX_R_IDX];
    int8_t custom_monster_visuals;        // the client sent its own monster symbols
    screen_cell_type screen_cache[SCREEN_CACHE_HGT * SCREEN_CACHE_WID];

    // Options set by the client.
    int8_t carry_query_flag, use_old_target, always_pickup, stack_force_notes,
        stack_force_costs, hide_aware_flavours, find_ignore_stairs, find_ignore_doors,
        find_cut, find_examine, disturb_panel, disturb_state,
        disturb_other, option_spare1, option_spare2, stack_allow_items,
        stack_allow_wands, view_perma_grids, view_torch_grids, view_reduce_lite,
        view_reduce_view, view_yellow_lite, view_bright_lite, view_granite_lite,
        view_special_lite, easy_open, easy_disarm, easy_tunnel, auto_destroy,
        auto_inscribe, last_words;
    // local_chat (client option 67): he hears and is heard only on his level.
    int8_t local_chat, option_spare4, auto_target, option_spare5, panel_wide_margin,
        option_spare7;
    // silent_mode (client option 77): his wish for silence, which the
    // player list shows beside his name.
    int8_t silent_mode;
    // A failed lock pick, bash, dig or disarm repeats by itself.
    int8_t auto_repeat;


    uint32_t form_seed;

    // Death and winning.
    char died_from[80], really_died_from[80], died_from_list[80];
    int16_t died_from_depth;
    uint16_t total_winner, once_winner;
    worldpos own1, own2;
    uint16_t retire_timer;
    uint16_t noscore;

    // Commands in progress (the repeat count lies at the head).
    uint8_t last_dir;
    uint8_t find_current, find_prevdir;
    int8_t find_openarea, find_breakright, find_breakleft;
    int16_t energy_use;
    int32_t look_index;
    int32_t current_char;
    int16_t current_spell;
    int16_t current_spare1;
    int16_t current_mind, current_rod, current_activation, current_enchant_h,
        current_enchant_d, current_enchant_a;
    int16_t current_spare2;
    int16_t current_identify, current_star_identify, current_recharge;
    // The rune spell waiting for its direction: the pack slots of its kind
    // and element runes, -1 when none.
    int16_t current_rune_kind, current_rune_element;
    int16_t current_innate;      // 200 while the pending power is an innate power
    int16_t current_artifact;
    int32_t current_telekinesis; // the pack slot + 1 of the object naming the receiver; 0 none
    int16_t telekinesis_kind;    // that object's kind and inscription, checked at the answer
    uint16_t telekinesis_note;
    int16_t current_enchant_spoil; // percent chance that the pending enchantment spoils a plain item's looks
    int16_t current_curse, current_selling, current_sell_amt;
    int32_t current_sell_price;
    int32_t store_num;           // -1 when in no store

    // Timed effects.
    int16_t fast_amount;         // speed the running haste gives
    int16_t xtrastat;
    int8_t xtrastat_bonus[STAT_COUNT];   // added to each stat while xtrastat runs
    int16_t focus_time, focus_val;
    int16_t hero, shero, fury;
    int16_t shield, shield_power, shield_opt, shield_opt2;
    int16_t blessed, blessed_power;
    int16_t tim_invis, tim_infra, tim_wraith;
    int16_t tim_ffall, tim_fly, tim_regen, tim_thunder;
    uint16_t pkill;              // PKILL_* bits below
    int8_t wraith_in_wall;
    int16_t bow_brand;
    uint8_t bow_brand_t;
    int16_t bow_brand_d;
    int16_t brand, brand_t, brand_d;
    int16_t prob_travel, st_anchor, tim_esp, adrenaline, biofeedback, auto_tunnel;
    int16_t oppose_acid, oppose_elec, oppose_fire, oppose_cold, oppose_pois;
    int16_t word_recall;
    int16_t food;
    int16_t confusing, stunning;
    uint8_t searching;
    int16_t tim_pkill;           // turns until the wish to kill (pkill) takes effect
    int16_t tim_jail;
    int16_t jail_pending;        // jail time earned off the surface, served at the next jailing

    // Derived values, rebuilt from zero by the bonus calculation.
    // The flag values the last encumbrance messages told the player.
    uint8_t old_heavy_wield, old_heavy_shoot, old_icky_wield, old_awkward_wield, old_easy_wield,
        old_cumber_weight, old_cumber_martial, old_awkward_shoot;
    uint8_t old_cumber_armor, old_awkward_armor, old_cumber_glove;
    int16_t old_lite, old_lite2, old_view, old_food_aux;
    int8_t cumber_armor, awkward_armor, cumber_glove, heavy_wield, heavy_shoot, icky_wield,
        awkward_wield, easy_wield, cumber_weight, cumber_martial, awkward_shoot;
    int16_t cur_lite2;
    // The game turn of the last surface light or darken pass that a redraw
    // request (packet 108) ran: at most one such pass per turn.
    int32_t redraw_light_turn;
    int16_t stat_use[STAT_COUNT], stat_top[STAT_COUNT], stat_add[STAT_COUNT],
        stat_ind[STAT_COUNT];
    // A temporary drain: turns until it is given back, and how much it took;
    // both saved, both at most 32,767.
    int32_t stat_drain_time[STAT_COUNT];
    int16_t stat_drain[STAT_COUNT];
    int8_t immune_acid, immune_elec, immune_fire, immune_cold;
    int16_t reduc_fire, reduc_elec, reduc_acid, reduc_cold;
    int8_t resist_acid, resist_elec, resist_fire, resist_cold, resist_pois, resist_conf,
        resist_sound, resist_lite, resist_dark, resist_chaos, resist_disen, resist_shard,
        resist_nexus, resist_blind, resist_neth, resist_fear, sustain_str, sustain_int,
        sustain_wis, sustain_dex, sustain_con, sustain_chr,
        feather_fall, lite, free_act, regenerate, resist_time, resist_mana,
        immune_poison, immune_water, resist_water, resist_plasma, regen_mana;
    int8_t hold_life;
    int8_t slow_digest, bless_blade;
    uint8_t xtra_might;
    int8_t impact, auto_id, reduce_insanity;
    int16_t dis_to_h, dis_to_d;
    int32_t dis_spare;
    int16_t dis_to_a, dis_ac;
    int16_t to_h_ranged, to_d_ranged, to_h_melee, to_d_melee, to_h, to_d, to_a, ac;
    int16_t skill_dis, skill_dev, skill_sav, skill_srh, skill_fos, skill_thn,
        skill_thb, skill_tht, skill_dig;
    int16_t num_blow, num_fire, num_spell;
    uint8_t tval_xtra, tval_ammo;
    int16_t r_killed[MAX_R_IDX]; // kills by monster race

    // Further state of other subsystems.
    int32_t innate_spells[3];
    int8_t body_changed, anti_magic;
    int32_t building_mode;
    int16_t msane, csane;
    uint16_t csane_frac;
    hostile_type *ignore_list;
    remote_ignore_type *remote_ignore_list;
    char afk_msg[80];
    uint8_t hunger_warning;
    int8_t depth_in_feet;        // client option 7
    uint8_t drain_exp, drain_hp, drain_mana;
    int8_t sensible_fire, sensible_cold, sensible_acid, sensible_elec, sensible_pois,
        sensible_lite, sensible_good, sensible_life, reflect, no_cut, sh_fire, sh_elec,
        sh_cold;
    int8_t immune_neth;
    int8_t climb, fly, can_swim, pass_trees;
    int32_t luck_cur;
    uint8_t antimagic, antimagic_dis;
    // no_tele: he cannot be teleported; anti_tele: he holds a space-time
    // anchor, which holds the grids around him.
    int8_t no_tele, res_tele, anti_tele;
    int32_t vampiric_melee;
    int8_t hostile_to_all;
    int8_t ty_curse, dg_curse;
    uint16_t quest_id;
    int16_t quest_num;
    int16_t xtra_crit, extra_blows, life_bonus, xtra_hp, mana_bonus, dodge_level;
    int32_t balance;
    // The runemaster's self-buffs: how many are on, and 7 in each one that is
    // on; the bonus calculation adds them to speed, stealth and infravision.
    int32_t rune_num_buffs, rune_speed, rune_stealth, rune_infra;
    int32_t tim_blacklist, tim_watchlist, pstealing, ret_dam;
    // How his projections name him to the players they strike: his name and
    // a suffix ending in "for" (at most 79 characters).
    char attacker[80];
    uint8_t spell_project;
    int8_t panic;                // the next placement clamps the position
    int16_t supported_by, support_timer;
    // The stamp of the last projection that struck him (projection_stamp).
    uint32_t hit_by_projection;
    uint8_t updated_savegame;
    int8_t done_lua_updating;
    int16_t corner_turn;
    int8_t muted, has_pet;
    int32_t global_event_type[MAX_GLOBAL_EVENTS];
    int32_t global_event_signup[MAX_GLOBAL_EVENTS];
    int32_t global_event_started[MAX_GLOBAL_EVENTS];
    int32_t global_event_data[MAX_GLOBAL_EVENTS][4];
    int32_t event_flags;         // EVENT_ bits below
    int32_t global_event_progress; // TOURNEY_ bits below; not saved

    // The further words of the timed effects and of the per-turn routines.
    int16_t tim_thunder_arg1, tim_thunder_arg2;   // the lightning dice
    int16_t tim_regen_arg;                         // the regeneration power
    int16_t shield_opt3;         // the shield's second argument (shield_opt2 is the first)
    int16_t store_timeout;       // turns left in a store before a crowded level takes him out
    uint8_t retaliating_shot;    // the next shot is an automatic retaliation (stays away)
    int16_t recall_sector_x, recall_sector_y;      // the sector a sideways recall aims at
    // Called at each of his steps while he builds a house; null otherwise.
    int (*move_hook)(int Ind, const char *args);
};


// Bits of player_type::pkill, the player-killing rules.
constexpr uint16_t PKILL_WISH = 0x1;       // he wishes to kill other players
constexpr uint16_t PKILL_SWITCHED = 0x2;   // set whenever the wish is switched on
constexpr uint16_t PKILL_ALLOWED = 0x4;    // he may now kill other players

// Bits of player_type::event_flags, set by the global events.
constexpr int32_t EVENT_RECALL_PASS = 0x01;      // one recall to or from sector (0, 0) passes
constexpr int32_t EVENT_BARS_LEAVING_UP = 0x02;  // no way up from the first dungeon floor

// Bits of player_type::global_event_progress, the tournament's hold on him.
constexpr int32_t TOURNEY_IN_ARENA = 0x1;     // fighting in the arena
constexpr int32_t TOURNEY_FINAL_DEATH = 0x2;  // taking part: no ghost, and hostile to all
constexpr int32_t TOURNEY_IN_DUNGEON = 0x4;   // in the tournament's dungeon: a death revives

// Index 1 to NumPlayers; index 0 stays empty. A slot is written only
// through set_player_slot.
extern player_type *Players_real[MAX_PLAYERS];
extern int NumPlayers;

// Moves on with every write of a slot of Players_real, so that what is kept
// per player index can tell that the slots are as it found them.
extern uint64_t player_slot_writes;

// Puts p (or nullptr) in slot Ind of Players_real.
inline void set_player_slot(int Ind, player_type *p)
{
    Players_real[Ind] = p;
    player_slot_writes++;
}

// The colour of the player's class on the map.
uint8_t class_color(int pclass);

// The title of a class at a level, by sex.
const char *player_title(int pclass, int lev, int male);

// The character routines the game turn and the maintenance call (the
// pending-work steps are in player/pending.h, the bonus pass in
// player/bonuses.h).
void process_global_events();
void write_liveness_stamp();

// The character at Ind, or null when Ind is not an index in play. Defined
// here: the monster pass and the redraws ask for it in their inner loops.
inline player_type *player_at_index(int Ind)
{
    if (Ind < 1 || Ind > NumPlayers || Ind >= MAX_PLAYERS)
        return nullptr;
    return Players_real[Ind];
}

// Whether the character wears, in the neck slot, the amulet that hides him
// from monsters: no monster but his own chooses him or steps against him.
bool wears_hiding_amulet(const player_type *p_ptr);
// Whether the character is an administrator: a wizard or a dungeon master
// (false for none).
bool is_admin(const player_type *p);
// Whether the character is a dungeon master whom the server keeps hidden from
// the other players.
bool is_hidden_dm(const player_type *p);

// A zero-filled record, inventory included; released with
// free_player_record.
player_type *alloc_player_record();
// Releases the record and removes the information file made for it at login.
void free_player_record(player_type *p_ptr);

// Takes the character at Ind out of the table: frees its record with the
// inventory, moves the record of the last index into Ind so the table stays
// dense, and points that character's grid and the others' marks at its new
// index. False, with nothing changed, for an index not in play.
bool remove_player_from_table(int Ind);
