#include "data/config.h"

#include "core/memory.h"
#include "core/runlevel.h"
#include "core/sched.h"
#include "core/tick.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <strings.h>

const server_opts default_server_opts = {
    .runlevel = RUNLEVEL_NORMAL,
    .runtime = 0,
    .closetime = 0,
    .meta_address = "localhost",
    .meta_port = 8800,
    .bind_name = "",
    .console_password = "plumtree",
    .admin_wizard = "DungeonWizard",
    .dungeon_master = "DungeonMaster",
    .wserver = "",
    .pass = "",
    .preserve_death_level = 201,
    .unique_respawn_time = 300,
    .unique_max_respawn_time = 50000,
    .level_unstatic_chance = 6,
    .min_unstatic_level = 8,
    .retire_timer = -1,
    .game_port = 18348,
    .console_port = 18349,
    .gw_port = 18400,
    .spell_interfere = 0,
    .spell_stack_limit = 200,
    .fps = 60,
    .newbies_cannot_drop = 5,
    .running_speed = 5,
    .anti_scum = 25,
    .dun_unusual = 150,
    .town_x = 32,
    .town_y = 32,
    .town_base = 0,
    .dun_base = 1,
    .dun_max = 127,
    .store_turns = 200,
    .resting_rate = 3,
    .party_xp_boost = 2,
    .use_pk_rules = 0,
    .quit_ban_mode = 1,
    .vorn_monsters = 33,
    .sarth_monsters = 67,
    .myr_monsters = 33,
    .joke_monsters = 0,
    .vesk_monsters = 67,
    .vanilla_monsters = 100,
    .pet_monsters = 0,
    .report_to_meta = 1,
    .secret_dungeon_master = 1,
    .anti_arts_hoard = 0,
    .anti_arts_house = 1,
    .anti_arts_wild = 1,
    .anti_arts_shop = 0,
    .anti_arts_pickup = 1,
    .anti_arts_send = 1,
    .anti_cheeze_pickup = 0,
    .surface_item_removal = 10,
    .dungeon_item_removal = 30,
    .dungeon_shop_chance = 100,
    .dungeon_shop_type = 999,
    .dungeon_shop_timeout = 5,
    .mage_hp_bonus = 0,
    .door_bump_open = 7,
    .no_ghost = 0,
    .lifes = 0,
    .houses_per_player = 5,
    .maximize = 1,
    .kings_etiquette = 1,
    .fallenkings_etiquette = 1,
    .public_rfe = 0,
    .auto_purge = 0,
    .log_u = 0,
    .replace_hiscore = 2,
    .unikill_format = 0,
    .server_notes = "",
    .arts_disabled = 0,
    .winners_find_randarts = 1,
    .arts_level_req = 1,
    .surface_summoning = 0,
    .clone_summoning = 3,
    .henc_strictness = 3,
    .bonus_calc_type = 1,
    .charmode_trading_restrictions = 2,
    .item_awareness = 0,
    .worldd_pubchat = 1,
    .worldd_privchat = 1,
    .worldd_broadcast = 1,
    .worldd_lvlup = 1,
    .worldd_unideath = 1,
    .worldd_pwin = 1,
    .worldd_pdeath = 1,
    .worldd_pjoin = 1,
    .worldd_pleave = 1,
    .worldd_plist = 1,
    .gift_character_name = "Brannoc",
    .dm_finder_accounts = "",
    .pet_accounts = "",
    .jail_owner_name = "Jailer",
};

server_opts cfg = default_server_opts;

char *config_file_path = nullptr;

enum option_kind { OPT_BOOL, OPT_INT, OPT_STRING };

struct config_key_type {
    const char *key;
    option_kind kind;
    size_t offset; // of the field in server_opts
    size_t width;  // bytes of an integer field
};

#define OPT(key, kind, field) {key, kind, offsetof(server_opts, field), sizeof(server_opts::field)}

// In the record's order; the first key that matches sets its field.
static const config_key_type config_keys[] = {
    OPT("META_ADDRESS", OPT_STRING, meta_address),
    OPT("META_PORT", OPT_INT, meta_port),
    OPT("BIND_NAME", OPT_STRING, bind_name),
    OPT("CONSOLE_PASSWORD", OPT_STRING, console_password),
    OPT("ADMIN_WIZARD_NAME", OPT_STRING, admin_wizard),
    OPT("DUNGEON_MASTER_NAME", OPT_STRING, dungeon_master),
    OPT("WORLDSERVER", OPT_STRING, wserver),
    OPT("WORLDPASS", OPT_STRING, pass),
    OPT("PRESERVE_DEATH_LEVEL", OPT_INT, preserve_death_level),
    OPT("BASE_UNIQUE_RESPAWN_TIME", OPT_INT, unique_respawn_time),
    OPT("MAX_UNIQUE_RESPAWN_TIME", OPT_INT, unique_max_respawn_time),
    OPT("LEVEL_UNSTATIC_CHANCE", OPT_INT, level_unstatic_chance),
    OPT("MIN_UNSTATIC_LEVEL", OPT_INT, min_unstatic_level),
    OPT("RETIRE_TIMER", OPT_INT, retire_timer),
    OPT("GAME_PORT", OPT_INT, game_port),
    OPT("CONSOLE_PORT", OPT_INT, console_port),
    OPT("GW_PORT", OPT_INT, gw_port),
    OPT("SPELL_INTERFERE", OPT_INT, spell_interfere),
    OPT("SPELL_STACK_LIMIT", OPT_INT, spell_stack_limit),
    OPT("FPS", OPT_INT, fps),
    OPT("NEWBIES_CANNOT_DROP", OPT_INT, newbies_cannot_drop),
    OPT("RUNNING_SPEED", OPT_INT, running_speed),
    OPT("ANTI_SCUM", OPT_INT, anti_scum),
    OPT("DUN_UNUSUAL", OPT_INT, dun_unusual),
    OPT("TOWN_X", OPT_INT, town_x),
    OPT("TOWN_Y", OPT_INT, town_y),
    OPT("TOWN_BASE", OPT_INT, town_base),
    OPT("DUNGEON_BASE", OPT_INT, dun_base),
    OPT("DUNGEON_MAX", OPT_INT, dun_max),
    OPT("STORE_TURNS", OPT_INT, store_turns),
    OPT("RESTING_RATE", OPT_INT, resting_rate),
    OPT("PARTY_XP_BOOST", OPT_INT, party_xp_boost),
    OPT("USE_PK_RULES", OPT_INT, use_pk_rules),
    OPT("QUIT_BAN_MODE", OPT_INT, quit_ban_mode),
    OPT("VORN_MONSTERS", OPT_INT, vorn_monsters),
    OPT("SARTH_MONSTERS", OPT_INT, sarth_monsters),
    OPT("MYR_MONSTERS", OPT_INT, myr_monsters),
    OPT("JOKE_MONSTERS", OPT_INT, joke_monsters),
    OPT("VESK_MONSTERS", OPT_INT, vesk_monsters),
    OPT("VANILLA_MONSTERS", OPT_INT, vanilla_monsters),
    OPT("PET_MONSTERS", OPT_INT, pet_monsters),
    OPT("REPORT_TO_METASERVER", OPT_BOOL, report_to_meta),
    OPT("SECRET_DUNGEON_MASTER", OPT_BOOL, secret_dungeon_master),
    OPT("ANTI_ARTS_HOARD", OPT_BOOL, anti_arts_hoard),
    OPT("ANTI_ARTS_HOUSE", OPT_BOOL, anti_arts_house),
    OPT("ANTI_ARTS_WILD", OPT_BOOL, anti_arts_wild),
    OPT("ANTI_ARTS_SHOP", OPT_BOOL, anti_arts_shop),
    OPT("ANTI_ARTS_PICKUP", OPT_BOOL, anti_arts_pickup),
    OPT("ANTI_ARTS_SEND", OPT_BOOL, anti_arts_send),
    OPT("ANTI_CHEEZE_PICKUP", OPT_BOOL, anti_cheeze_pickup),
    OPT("SURFACE_ITEM_REMOVAL", OPT_INT, surface_item_removal),
    OPT("DUNGEON_ITEM_REMOVAL", OPT_INT, dungeon_item_removal),
    OPT("DUNGEON_SHOP_CHANCE", OPT_INT, dungeon_shop_chance),
    OPT("DUNGEON_SHOP_TYPE", OPT_INT, dungeon_shop_type),
    OPT("DUNGEON_SHOP_TIMEOUT", OPT_INT, dungeon_shop_timeout),
    OPT("MAGE_HITPOINT_BONUS", OPT_BOOL, mage_hp_bonus),
    OPT("DOOR_BUMP_OPEN", OPT_INT, door_bump_open),
    OPT("NO_GHOST", OPT_BOOL, no_ghost),
    OPT("MAX_LIFES", OPT_INT, lifes),
    OPT("HOUSES_PER_PLAYER", OPT_INT, houses_per_player),
    OPT("MAXIMIZE", OPT_BOOL, maximize),
    OPT("KINGS_ETIQUETTE", OPT_BOOL, kings_etiquette),
    OPT("FALLENKINGS_ETIQUETTE", OPT_BOOL, fallenkings_etiquette),
    OPT("PUBLIC_RFE", OPT_BOOL, public_rfe),
    OPT("AUTO_PURGE", OPT_BOOL, auto_purge),
    OPT("LOG_U", OPT_BOOL, log_u),
    OPT("REPLACE_HISCORE", OPT_INT, replace_hiscore),
    OPT("UNIKILL_FORMAT", OPT_INT, unikill_format),
    OPT("SERVER_NOTES", OPT_STRING, server_notes),
    OPT("ARTS_DISABLED", OPT_BOOL, arts_disabled),
    OPT("WINNERS_FIND_RANDARTS", OPT_BOOL, winners_find_randarts),
    OPT("ARTS_LEVEL_REQ", OPT_INT, arts_level_req),
    OPT("SURFACE_SUMMONING", OPT_BOOL, surface_summoning),
    OPT("CLONE_SUMMONING", OPT_INT, clone_summoning),
    OPT("HENC_STRICTNESS", OPT_INT, henc_strictness),
    OPT("BONUS_CALC_TYPE", OPT_INT, bonus_calc_type),
    OPT("CHARMODE_TRADING_RESTRICTIONS", OPT_INT, charmode_trading_restrictions),
    OPT("ITEM_AWARENESS", OPT_INT, item_awareness),
    OPT("WORLDD_PUBCHAT", OPT_BOOL, worldd_pubchat),
    OPT("WORLDD_PRIVCHAT", OPT_BOOL, worldd_privchat),
    OPT("WORLDD_BROADCAST", OPT_BOOL, worldd_broadcast),
    OPT("WORLDD_LVLUP", OPT_BOOL, worldd_lvlup),
    OPT("WORLDD_UNIDEATH", OPT_BOOL, worldd_unideath),
    OPT("WORLDD_PWIN", OPT_BOOL, worldd_pwin),
    OPT("WORLDD_PDEATH", OPT_BOOL, worldd_pdeath),
    OPT("WORLDD_PJOIN", OPT_BOOL, worldd_pjoin),
    OPT("WORLDD_PLEAVE", OPT_BOOL, worldd_pleave),
    OPT("WORLDD_PLIST", OPT_BOOL, worldd_plist),
    OPT("GIFT_CHARACTER_NAME", OPT_STRING, gift_character_name),
    OPT("DM_FINDER_ACCOUNTS", OPT_STRING, dm_finder_accounts),
    OPT("PET_ACCOUNTS", OPT_STRING, pet_accounts),
    OPT("JAIL_OWNER_NAME", OPT_STRING, jail_owner_name),
};

#undef OPT

static_assert(sizeof config_keys / sizeof config_keys[0] == 92, "one key per option");

constexpr int STRING_OPTIONS = 12;

// The texts this reader stored, one slot per string field. Only these are
// ever released: the defaults are constant texts, and a field that a script
// or the console pointed elsewhere is not ours to free.
struct owned_text_type {
    size_t offset;
    char *text;
};
static owned_text_type owned_texts[STRING_OPTIONS];
static int owned_text_count = 0;

static const char *&string_field(size_t offset)
{
    return *reinterpret_cast<const char **>(reinterpret_cast<char *>(&cfg) + offset);
}

static owned_text_type &owned_slot(size_t offset)
{
    for (int i = 0; i < owned_text_count; i++)
        if (owned_texts[i].offset == offset)
            return owned_texts[i];
    // One slot per string field, so the table never fills.
    owned_texts[owned_text_count] = {offset, nullptr};
    return owned_texts[owned_text_count++];
}

// Stores a copy of value (or none for null) into the string field.
static void set_string_option(size_t offset, const char *value)
{
    const char *&field = string_field(offset);
    owned_text_type &slot = owned_slot(offset);
    string_release(slot.text);
    slot.text = value ? string_duplicate(value) : nullptr;
    field = slot.text;
}

// The value's leading decimal number, truncated to `width` bytes in two's
// complement. Digits past the 64-bit range wrap, which keeps every bit the
// truncation looks at.
static void set_integer_option(size_t offset, size_t width, const char *value)
{
    const char *s = value;
    while (std::isspace((unsigned char)*s))
        s++;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    uint64_t n = 0;
    while (*s >= '0' && *s <= '9')
        n = n * 10 + (uint64_t)(*s++ - '0');
    if (negative)
        n = ~n + 1;

    char *field = reinterpret_cast<char *>(&cfg) + offset;
    switch (width) {
    case 1: { int8_t v = (int8_t)(uint8_t)n; std::memcpy(field, &v, 1); break; }
    case 2: { int16_t v = (int16_t)(uint16_t)n; std::memcpy(field, &v, 2); break; }
    default: { int32_t v = (int32_t)(uint32_t)n; std::memcpy(field, &v, 4); break; }
    }
}

static void set_bool_option(size_t offset, const char *value)
{
    int8_t v = strcasecmp(value, "true") == 0 ? 1 : 0;
    std::memcpy(reinterpret_cast<char *>(&cfg) + offset, &v, 1);
}

// One line without its line end: KEY, then any words beginning with '=', then
// the value. Everything after the value is ignored.
// The entry of the option named key (the first of the table's entries of
// that name), or null: a search of the names in order instead of a
// comparison with every one.
static const config_key_type *find_config_key(const char *key)
{
    constexpr size_t count = sizeof config_keys / sizeof config_keys[0];
    static const std::array<const config_key_type *, count> by_name = [] {
        std::array<const config_key_type *, count> order;
        for (size_t i = 0; i < count; i++)
            order[i] = &config_keys[i];
        std::stable_sort(order.begin(), order.end(), [](const config_key_type *a, const config_key_type *b) {
            return std::strcmp(a->key, b->key) < 0;
        });
        return order;
    }();
    auto it = std::lower_bound(by_name.begin(), by_name.end(), key,
                               [](const config_key_type *k, const char *name) { return std::strcmp(k->key, name) < 0; });
    return it != by_name.end() && std::strcmp((*it)->key, key) == 0 ? *it : nullptr;
}

static void apply_config_line(char *line)
{
    char *save = nullptr;
    char *key = strtok_r(line, " ", &save);
    if (!key)
        return;
    char *value = nullptr;
    for (char *word = strtok_r(nullptr, " ", &save); word; word = strtok_r(nullptr, " ", &save)) {
        if (word[0] != '=') {
            value = word;
            break;
        }
    }
    if (!value)
        return;
    if (value[0] == '"')
        value++;
    size_t len = std::strlen(value);
    if (len > 0 && value[len - 1] == '"')
        value[len - 1] = '\0';

    if (const config_key_type *found = find_config_key(key)) {
        const config_key_type &k = *found;
        switch (k.kind) {
        case OPT_BOOL:
            set_bool_option(k.offset, value);
            break;
        case OPT_INT:
            set_integer_option(k.offset, k.width, value);
            break;
        case OPT_STRING:
            set_string_option(k.offset, value);
            break;
        }
        if (k.offset == offsetof(server_opts, fps)) {
            // The tick interval is a second divided by this rate.
            if (cfg.fps < 1) {
                std::printf("Error : quorvex.cfg option FPS %d is below 1, using 1\n", (int)cfg.fps);
                cfg.fps = 1;
            }
            install_timer_tick(game_tick, cfg.fps);
        }
        return;
    }
    std::printf("Error : unrecognized quorvex.cfg option %s\n", key);
}

void set_config_file_path(const char *path)
{
    string_release(config_file_path);
    config_file_path = string_duplicate(path);
}

bool read_config_file()
{
    const char *path = config_file_path ? config_file_path : "quorvex.cfg";
    FILE *fp = std::fopen(path, "r");
    if (!fp) {
        std::printf("Error : cannot open file '%s'\n", path);
        return false;
    }

    set_string_option(offsetof(server_opts, bind_name), nullptr);

    // Lines longer than the buffer are taken in pieces, each piece a line.
    char line[256];
    while (std::fgets(line, sizeof line, fp)) {
        size_t len = std::strlen(line);
        // Only a real line end is dropped: a last line without one, or a
        // piece of a long line, keeps all its characters.
        if (len > 0 && line[len - 1] == '\n') {
            line[--len] = '\0';
            if (len > 0 && line[len - 1] == '\r')
                line[--len] = '\0';
        }
        if (len == 0 || line[0] == '#')
            continue;
        apply_config_line(line);
    }
    std::fclose(fp);
    return true;
}

void read_config_at_startup(const char *named_path)
{
    set_config_file_path(named_path ? named_path : "quorvex.cfg");
    if (!read_config_file() && named_path)
        quit_program(nullptr);
}

void reset_server_opts()
{
    for (int i = 0; i < owned_text_count; i++) {
        string_release(owned_texts[i].text);
        owned_texts[i].text = nullptr;
    }
    owned_text_count = 0;
    // Byte for byte, so that whole records compare equal.
    std::memcpy(&cfg, &default_server_opts, sizeof cfg);
}

bool config_list_holds(const char *list, const char *name)
{
    if (!list || !name || !name[0])
        return false;
    size_t len = std::strlen(name);
    const char *s = list;
    while (*s) {
        while (*s == ' ' || *s == ',')
            s++;
        const char *end = s;
        while (*end && *end != ' ' && *end != ',')
            end++;
        if ((size_t)(end - s) == len && strncasecmp(s, name, len) == 0)
            return true;
        s = end;
    }
    return false;
}
