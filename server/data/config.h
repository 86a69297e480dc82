// The server's options: one record with every tunable value, its one
// instance `cfg`, and the reader of the configuration file ("quorvex.cfg"
// in the working directory unless -m names another).
#pragma once

#include <cstdint>
#include <ctime>

// Bits of server_opts::door_bump_open: what walking into a door or trap does.
constexpr int BUMP_OPENS_DOORS = 0x1;
constexpr int BUMP_WALKS_HOUSE_DOORS = 0x2;
constexpr int BUMP_DISARMS_TRAPS = 0x4;

struct server_opts {
    // Run-time state kept beside the options; no key sets these.
    int16_t runlevel;
    time_t runtime;
    time_t closetime;

    const char *meta_address;
    int16_t meta_port;
    const char *bind_name;        // null: the machine's own host name
    const char *console_password; // never logged or shown
    const char *admin_wizard;
    const char *dungeon_master;
    const char *wserver;
    const char *pass;             // the world-server password; never logged or shown

    int32_t preserve_death_level;
    int32_t unique_respawn_time;
    int32_t unique_max_respawn_time;
    int32_t level_unstatic_chance;
    int32_t min_unstatic_level;
    int32_t retire_timer;
    int32_t game_port;
    int32_t console_port;
    int32_t gw_port;
    int32_t spell_interfere;
    int32_t spell_stack_limit;

    int16_t fps;
    int16_t newbies_cannot_drop;
    int16_t running_speed;
    int16_t anti_scum;
    int16_t dun_unusual;
    int16_t town_x;
    int16_t town_y;
    int16_t town_base;
    int16_t dun_base;
    int16_t dun_max;
    int16_t store_turns;

    int8_t resting_rate;
    int8_t party_xp_boost;
    int8_t use_pk_rules;
    int8_t quit_ban_mode;
    int8_t vorn_monsters;
    int8_t sarth_monsters;
    int8_t myr_monsters;
    int8_t joke_monsters;
    int8_t vesk_monsters;
    int8_t vanilla_monsters;
    int8_t pet_monsters;
    int8_t report_to_meta;
    int8_t secret_dungeon_master;
    int8_t anti_arts_hoard;
    int8_t anti_arts_house;
    int8_t anti_arts_wild;
    int8_t anti_arts_shop;
    int8_t anti_arts_pickup;
    int8_t anti_arts_send;
    int8_t anti_cheeze_pickup;

    int16_t surface_item_removal;
    int16_t dungeon_item_removal;
    int16_t dungeon_shop_chance;
    int16_t dungeon_shop_type;
    int16_t dungeon_shop_timeout;

    int8_t mage_hp_bonus;
    int8_t door_bump_open;   // BUMP_ bits below
    int8_t no_ghost;
    int32_t lifes;
    int32_t houses_per_player;
    int8_t maximize;
    int8_t kings_etiquette;
    int8_t fallenkings_etiquette;
    int8_t public_rfe;
    int8_t auto_purge;
    int8_t log_u;
    int16_t replace_hiscore;
    int16_t unikill_format;
    const char *server_notes;
    int8_t arts_disabled;
    int8_t winners_find_randarts;
    int16_t arts_level_req;
    int8_t surface_summoning;
    int16_t clone_summoning;
    int16_t henc_strictness;
    int16_t bonus_calc_type;
    int16_t charmode_trading_restrictions;
    int16_t item_awareness;
    int8_t worldd_pubchat;
    int8_t worldd_privchat;
    int8_t worldd_broadcast;
    int8_t worldd_lvlup;
    int8_t worldd_unideath;
    int8_t worldd_pwin;
    int8_t worldd_pdeath;
    int8_t worldd_pjoin;
    int8_t worldd_pleave;
    int8_t worldd_plist;
    // The character name that receives the special starting gift.
    const char *gift_character_name;
    // Account names, separated by blanks or commas, whose characters may
    // find hidden dungeon masters by name; empty: none.
    const char *dm_finder_accounts;
    // Account names, separated by blanks or commas, whose characters may
    // summon a pet; empty: none.
    const char *pet_accounts;
    // The character whose houses are the jails; no such character: no jail.
    const char *jail_owner_name;
};

extern server_opts cfg;

// The compiled-in defaults (what `cfg` holds at program start).
extern const server_opts default_server_opts;

// The path of the configuration file, relative to the working directory;
// null reads "quorvex.cfg".
extern char *config_file_path;

// Replaces config_file_path by a copy of path (main with -m, the reload
// command with an argument).
void set_config_file_path(const char *path);

// Reads the configuration file into `cfg`. False, with `cfg` unchanged, when
// the file cannot be opened; true otherwise. Bad lines are reported on
// standard output and skipped. Setting FPS re-installs the game tick at the
// new rate.
bool read_config_file();

// The start-up read: the file named by -m (named_path), or "quorvex.cfg"
// when named_path is null. A named file that cannot be opened stops the
// server (exit status 0, after the open message); a missing default file
// leaves the defaults.
void read_config_at_startup(const char *named_path);

// Puts `cfg` back to its defaults, releasing the texts a read stored (tests
// and a fresh start).
void reset_server_opts();

// Whether name is one of the names of a list setting (names separated by
// blanks or commas), compared without regard to case; never for an empty name.
bool config_list_holds(const char *list, const char *name);
