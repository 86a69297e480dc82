#include "player/birth.h"

#include "core/intern.h"
#include "core/memory.h"
#include "core/files.h"
#include "core/log.h"
#include "core/rand.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/player_file.h"
#include "data/text_files.h"
#include "magic/teleport.h"
#include "monster/monster_race.h"
#include "object/flavour.h"
#include "object/ego.h"
#include "object/object.h"
#include "object/object_magic.h"
#include "object/object_kind.h"
#include "object/pack.h"
#include "player/account.h"
#include "player/hitpoints.h"
#include "player/hostility.h"
#include "player/id_table.h"
#include "player/kill_quest.h"
#include "core/format.h"
#include "player/party.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/skills.h"
#include "player/target.h"
#include "script/script_globals.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_gen.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/towns.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cctype>
#include <algorithm>
#include <cstring>
#include <ctime>

// The record in slot Ind, also while it is being logged in (Ind is then one
// above NumPlayers).
static player_type *login_slot(int Ind)
{
    if (Ind < 1 || Ind >= MAX_PLAYERS)
        return nullptr;
    return Players_real[Ind];
}

static void copy_text(char *dest, size_t size, const char *src)
{
    size_t n = src ? strnlen(src, size - 1) : 0;
    if (n)
        std::memcpy(dest, src, n);
    dest[n] = '\0';
}

// Everything zero, the inventory's slots included.
static void reset_player_record(player_type *p_ptr, const char *character_name, int conn)
{
    mem_zero(p_ptr, sizeof(player_type));
    p_ptr->food = 9999;
    int town_bit = cfg.town_x + MAX_WILD_X * cfg.town_y;
    if (town_bit >= 0 && town_bit < WILD_MAP_BYTES * 8)
        p_ptr->wild_map[town_bit / 8] |= (uint8_t)(1u << (town_bit % 8));
    copy_text(p_ptr->name, sizeof p_ptr->name, character_name);
    p_ptr->conn = conn;
}

// The account's marks; tag names the log line ("ACC1" or "ACC2").
static void copy_account_marks(player_type *p_ptr, const char *account_name, const char *tag)
{
    account_record_type *acc = account_open(account_name, nullptr, false);
    if (!acc)
        return;
    uint16_t f = acc->flags;
    p_ptr->noscore = f & ACC_NO_SCORE;
    p_ptr->account = acc->id;
    p_ptr->inval = (f & ACC_NOT_VALIDATED) ? 1 : 0;
    p_ptr->restricted = (f & ACC_VERY_RESTRICTED) ? 2 : (f & ACC_RESTRICTED) ? 1 : 0;
    p_ptr->privileged = (f & ACC_VERY_PRIVILEGED) ? 2 : (f & ACC_PRIVILEGED) ? 1 : 0;
    p_ptr->pvpexception = (f & ACC_PVP_EXCEPTION_1)   ? 1
                          : (f & ACC_PVP_EXCEPTION_2) ? 2
                          : (f & ACC_PVP_EXCEPTION_3) ? 3
                                                      : 0;
    p_ptr->mutedchat = (f & ACC_VERY_MUTED) ? 2 : (f & ACC_MUTED) ? 1 : 0;
    server_log("%s:Player %s has flags %d\n", tag, account_name, (int)f);
    account_release(acc);
}

int apply_admin_account_flag(int Ind)
{
    player_type *p_ptr = login_slot(Ind);
    if (!p_ptr)
        return 0;
    account_record_type *acc = account_find_by_id(p_ptr->account);
    if (!acc)
        return 0;
    int admin = (acc->flags & ACC_ADMIN) ? 1 : 0;
    if (std::strcmp(p_ptr->name, acc->name) == 0)
        p_ptr->admin_dm = (int8_t)admin;
    else
        p_ptr->admin_wiz = (int8_t)admin;
    account_release(acc);
    return admin;
}

int point_buy_cost(const int32_t *stats)
{
    int cost = 0;
    for (int i = 0; i < STAT_COUNT; i++) {
        int v = stats[i];
        if (v <= 12)
            cost += v - 10;
        else if (v <= 14)
            cost += 2 * v - 22;
        else if (v <= 16)
            cost += 3 * v - 36;
        else
            cost += 16;
    }
    return cost;
}

bool apply_point_buy(player_type *p_ptr, int32_t *stats, int16_t *adjusted)
{
    bool seventeen_taken = false;
    int16_t adj_value[STAT_COUNT];
    for (int i = 0; i < STAT_COUNT; i++) {
        int adj = p_ptr->race_ptr->r_adj[i] + p_ptr->class_ptr->c_adj[i];
        int32_t v = stats[i];
        if (v < 8)
            v = 8;
        if (v > 17)
            v = 17;
        if (v == 17) {
            if (seventeen_taken)
                v = 16;
            seventeen_taken = true;
        }
        // A race and class that take a low stat below 3 get the base raised
        // until the adjusted value is 3, at most to 10 (which costs nothing).
        if (v + adj <= 2 && v <= 9) {
            v = 3 - adj;
            if (v > 10)
                v = 10;
        }
        stats[i] = v;
        adj_value[i] = step_stat_value(v, adj);
    }
    if (point_buy_cost(stats) > POINT_BUY_BUDGET)
        return false;
    for (int i = 0; i < STAT_COUNT; i++) {
        p_ptr->stat_max[i] = p_ptr->stat_cur[i] = (int16_t)stats[i];
        if (adjusted)
            adjusted[i] = adj_value[i];
    }
    return true;
}

// Sets of 99 rolls are drawn until the total at level 100 lies in the band;
// the last set stands when none does.
static constexpr int MAX_HP_ROLL_SETS = 299;

void roll_player_hit_points(player_type *p_ptr)
{
    int hd = p_ptr->hitdie;
    int low = (300 * hd - 300) / 8 + 100;
    int high = (500 * hd - 500) / 8 + 100;
    p_ptr->player_hp[0] = (int16_t)hd;
    for (int set = 0; set < MAX_HP_ROLL_SETS; set++) {
        for (int i = 1; i < PLAYER_HP_ROLLS; i++)
            p_ptr->player_hp[i] = (int16_t)(p_ptr->player_hp[i - 1] + rand_int(hd - 4) + 3);
        int total = p_ptr->player_hp[PLAYER_HP_ROLLS - 1];
        if (total >= low && total <= high)
            return;
    }
}

// The background charts: text, roll bound (1..100, rising within a chart,
// the last 100), chart, next chart (0 ends), social-class bonus (50 is
// neutral).
struct history_chart_type {
    const char *text;
    uint8_t roll;
    uint8_t chart;
    uint8_t next;
    uint8_t bonus;
};

static const history_chart_type history_charts[] = {
    {"You are the illegitimate and unacknowledged child ", 10, 1, 2, 25},
    {"You are the youngest child ", 40, 1, 2, 45},
    {"You are the middle child ", 70, 1, 2, 50},
    {"You are the first child ", 100, 1, 2, 50},
    {"of a Serf.  ", 40, 2, 3, 65},
    {"of a Farmer.  ", 65, 2, 3, 80},
    {"of a Merchant.  ", 85, 2, 3, 90},
    {"of a Knight.  ", 97, 2, 3, 110},
    {"of a Baron.  ", 100, 2, 3, 130},
    {"Your family is poor and scattered.  ", 20, 3, 50, 40},
    {"Your family is well liked in its village.  ", 70, 3, 50, 55},
    {"Your family is proud of its long name.  ", 100, 3, 50, 60},
    {"You are the half-blooded child ", 60, 4, 2, 45},
    {"You are the cherished half-elven child ", 100, 4, 2, 55},
    {"You are one of several children ", 60, 7, 8, 50},
    {"You are the only child ", 100, 7, 8, 55},
    {"of an Elven wanderer.  ", 50, 8, 9, 60},
    {"of an Elven loremaster.  ", 85, 8, 9, 75},
    {"of an Elven lord.  ", 100, 8, 9, 90},
    {"You have bright eyes, ", 60, 9, 54, 50},
    {"You have deep blue eyes, ", 100, 9, 54, 50},
    {"You are the child of a hill-dwelling family ", 50, 10, 11, 50},
    {"You are the heir of a well-stocked burrow ", 100, 10, 11, 60},
    {"that prizes a full larder.  ", 60, 11, 3, 50},
    {"that is known for its gardens.  ", 100, 11, 3, 55},
    {"You are one of many tinkering cousins ", 70, 13, 14, 50},
    {"You are the apprentice of a famous inventor ", 100, 13, 14, 60},
    {"of a burrow full of gears.  ", 100, 14, 3, 55},
    {"You are a child of the deep halls ", 60, 16, 17, 50},
    {"You are a child of a great forge ", 100, 16, 17, 60},
    {"of a family of miners.  ", 50, 17, 18, 55},
    {"of a family of smiths.  ", 100, 17, 18, 65},
    {"You have a braided beard, ", 60, 18, 56, 50},
    {"You have a thick, forked beard, ", 100, 18, 56, 50},
    {"You were raised on the edge of a war camp ", 60, 19, 20, 35},
    {"You were raised among the traders of the border ", 100, 19, 20, 45},
    {"where nobody asked your name.  ", 50, 20, 3, 40},
    {"where strength earned respect.  ", 100, 20, 3, 50},
    {"You are the clumsy offspring of a cave clan.  ", 70, 22, 23, 35},
    {"You grew up guarding a bridge for your elders.  ", 100, 22, 23, 40},
    {"You have a warty hide, ", 60, 23, 58, 50},
    {"You have a greenish hide, ", 100, 23, 58, 50},
    {"You have dark brown eyes, ", 50, 50, 51, 50},
    {"You have grey eyes, ", 80, 50, 51, 50},
    {"You have pale green eyes, ", 100, 50, 51, 50},
    {"straight black hair, ", 40, 51, 52, 50},
    {"wavy brown hair, ", 75, 51, 52, 50},
    {"short red hair, ", 100, 51, 52, 50},
    {"and weathered skin.", 50, 52, 0, 50},
    {"and a fair complexion.", 100, 52, 0, 50},
    {"long silver hair ", 50, 54, 55, 50},
    {"fine golden hair ", 100, 54, 55, 50},
    {"and a slender build.", 100, 55, 0, 50},
    {"small dark eyes ", 100, 56, 57, 50},
    {"and a stocky frame.", 100, 57, 0, 50},
    {"small red eyes ", 100, 58, 59, 50},
    {"and enormous hands.", 100, 59, 0, 50},
    {"and moss grows along your limbs.", 100, 60, 0, 50},
    {"your eyes slitted ", 100, 61, 62, 50},
    {"and your tail long and strong.", 100, 62, 0, 50},
    {"You hatched in a warm marsh of the south.  ", 60, 89, 91, 50},
    {"You hatched in a cave beneath a river.  ", 100, 89, 91, 55},
    {"Your scales are blue-green, ", 50, 91, 61, 50},
    {"Your scales are deep bronze, ", 100, 91, 61, 50},
    {"You woke beneath a hill of old oaks.  ", 60, 94, 95, 50},
    {"You were planted by the eldest of your kind.  ", 100, 94, 95, 60},
    {"Your bark is grey and cracked, ", 50, 95, 60, 50},
    {"Your bark is smooth and dark, ", 100, 95, 60, 50},
};

static int history_start_chart(int prace)
{
    switch (prace) {
    case 0: case 8: case 10: return 1;
    case 1: return 4;
    case 2: case 9: return 7;
    case 3: return 10;
    case 4: return 13;
    case 5: return 16;
    case 6: case 11: return 19;
    case 7: return 22;
    case 12: return 94;
    case 13: return 89;
    default: return 0;
    }
}

// A history walks at most this many charts, whatever the table holds.
static constexpr int MAX_HISTORY_STEPS = 32;
static constexpr int HISTORY_TEXT_SIZE = 1024;
static constexpr int HISTORY_WIDTH = 59;

void roll_player_history(player_type *p_ptr)
{
    std::memset(p_ptr->history, 0, sizeof p_ptr->history);
    int sc = rand_int(4) + 1;
    char text[HISTORY_TEXT_SIZE] = "";
    size_t len = 0;

    int chart = history_start_chart(p_ptr->prace);
    for (int step = 0; chart != 0 && step < MAX_HISTORY_STEPS; step++) {
        int roll = rand_int(100) + 1;
        const history_chart_type *entry = nullptr;
        for (const history_chart_type &h : history_charts)
            if (h.chart == chart && h.roll >= roll) {
                entry = &h;
                break;
            }
        if (!entry)
            break;
        size_t n = std::strlen(entry->text);
        if (len + n < sizeof text) {
            std::memcpy(text + len, entry->text, n + 1);
            len += n;
        }
        sc += entry->bonus - 50;
        chart = entry->next;
    }
    if (sc < 1)
        sc = 1;
    if (sc > 100)
        sc = 100;
    p_ptr->sc = (int16_t)sc;

    // Trim, then break at the last blank within the first 60 characters.
    const char *s = text;
    while (*s == ' ')
        s++;
    size_t rest = std::strlen(s);
    while (rest > 0 && s[rest - 1] == ' ')
        rest--;
    for (int line = 0; line < HISTORY_LINES && rest > 0; line++) {
        size_t take = rest;
        size_t skip;
        if (rest > HISTORY_WIDTH) {
            size_t cut = 0;
            for (size_t k = HISTORY_WIDTH + 1; k-- > 0;)
                if (s[k] == ' ') {
                    cut = k;
                    break;
                }
            take = cut ? cut : HISTORY_WIDTH;
        }
        skip = take;
        while (take > 0 && s[take - 1] == ' ')
            take--;
        std::memcpy(p_ptr->history[line], s, take);
        p_ptr->history[line][take] = '\0';
        while (skip < rest && s[skip] == ' ')
            skip++;
        s += skip;
        rest -= skip;
    }
    // A text needing a fifth line loses its end: the four lines are full.
}

int32_t roll_starting_gold(const player_type *p_ptr, const int16_t *adjusted)
{
    int32_t g = rand_int(20) + 351;
    for (int i = 0; i < STAT_COUNT; i++) {
        int s = adjusted[i];
        if (s > 67)
            g -= 150;
        else if (s >= 38)
            g -= 100;
        else if (s >= 19)
            g -= 50;
        else
            g += 40 - 5 * s;
    }
    if (g < 100)
        g = 100;
    if (!p_ptr->male)
        g += 50;
    switch (p_ptr->pclass) {
    case 2: case 10: case 11: g += 1000; break;
    case 3: case 6: case 7: case 8: case 9: g += 800; break;
    case 0: case 1: case 4: case 5: g += 600; break;
    default: break;
    }
    if (p_ptr->pclass == CLASS_ARCHER)
        g += 100;
    return g;
}

// What a kit object may get besides its kind's values, before it is made
// known and carried.
typedef void (*kit_magic_type)(int Ind, object_type *o_ptr);

// One kit object of kind (tval, sval) into o: made known and owned by the
// character, with the level requirement given. False when the kind does not
// exist.
static bool make_kit_object_of_kind(int Ind, int k_idx, int number, int32_t pval, bool set_pval,
                                    uint8_t discount, int32_t timeout, kit_magic_type magic,
                                    int16_t level, object_type *o);

static bool make_kit_object(int Ind, int tval, int sval, int number, int32_t pval, bool set_pval,
                            uint8_t discount, int32_t timeout, kit_magic_type magic, int16_t level,
                            object_type *o)
{
    return make_kit_object_of_kind(Ind, find_kind_index(tval, sval), number, pval, set_pval,
                                   discount, timeout, magic, level, o);
}

// As make_kit_object, for the kind of index k_idx (none when 1 or less).
static bool make_kit_object_of_kind(int Ind, int k_idx, int number, int32_t pval, bool set_pval,
                                    uint8_t discount, int32_t timeout, kit_magic_type magic,
                                    int16_t level, object_type *o)
{
    player_type *p_ptr = login_slot(Ind);
    if (!p_ptr || k_idx <= 1)
        return false;
    prepare_object(o, k_idx);
    if (number > 0)
        o->number = (uint8_t)number;
    if (set_pval)
        o->pval = pval;
    o->discount = discount;
    if (timeout)
        o->timeout = timeout;
    if (magic)
        magic(Ind, o);
    mark_kind_aware(Ind, o);
    mark_object_known(o);
    o->ident |= 0x20;
    o->owner = p_ptr->id;
    o->owner_mode = p_ptr->mode;
    o->level = level;
    return true;
}

// One kit object of kind (tval, sval), made as make_kit_object does and
// carried into the pack. False when the kind does not exist.
static bool carry_kit_object(int Ind, int tval, int sval, int number, int32_t pval,
                             bool set_pval, uint8_t discount, int32_t timeout,
                             kit_magic_type magic = nullptr, int16_t level = 0)
{
    object_type o;
    if (!make_kit_object(Ind, tval, sval, number, pval, set_pval, discount, timeout, magic, level,
                         &o))
        return false;
    if (carry_into_pack(Ind, &o) < 0)
        server_log("The starting kit of %s does not fit into the pack\n", login_slot(Ind)->name);
    return true;
}

// The gift of the named character: the brewer's ale, as made at the start
// town's own depth.
static void gift_magic(int Ind, object_type *o_ptr)
{
    (void)Ind;
    o_ptr->name2 = EGO_MASTER_BREWER;
    apply_magic_at_depth(0, o_ptr, -1, true, true, true, false, true);
}

// The archer's lantern of the night watch, made again until it does not
// resist darkness; each make draws the ego's random part afresh.
static void night_watch_magic(int Ind, object_type *o_ptr)
{
    player_type *p_ptr = login_slot(Ind);
    if (!p_ptr)
        return;
    object_type fresh = *o_ptr;
    constexpr int MOST_MAKES = 100;
    for (int make = 0; make < MOST_MAKES; make++) {
        *o_ptr = fresh;
        o_ptr->name2 = EGO_NIGHT_WATCH;
        o_ptr->name3 = draw_object_seed();
        apply_magic(&p_ptr->wpos, o_ptr, -1, false, false, false, false, false);
        uint32_t f1, f2, f3, f4, f5, esp;
        get_object_flags(o_ptr, &f1, &f2, &f3, &f4, &f5, &esp);
        if (!(f2 & TR2_RES_DARK))
            return;
    }
    server_log("The lantern of %s resisted darkness %d times; it is given as it is.\n",
               p_ptr->name, MOST_MAKES);
}

struct kit_entry_type {
    uint8_t tval, sval;
    int16_t pval;
};

static const kit_entry_type class_kit[12][3] = {
    {{23, 10, 0}, {36, 6, 0}, {70, 25, 0}},    {{23, 16, 0}, {37, 4, 0}, {71, 33, 0}},
    {{23, 4, 0}, {36, 2, 0}, {111, 50, 0}},    {{21, 5, 0}, {71, 38, 0}, {111, 255, 60}},
    {{23, 5, 0}, {36, 4, 0}, {255, 255, 0}},   {{23, 15, 0}, {37, 4, 0}, {71, 35, 0}},
    {{17, 3, 0}, {16, 3, 0}, {18, 3, 0}},      {{21, 10, 0}, {36, 11, 0}, {70, 37, 0}},
    {{23, 17, 0}, {36, 11, 0}, {111, 50, 0}},  {{71, 36, 0}, {71, 8, 0}, {40, 3, 0}},
    {{111, 50, 0}, {36, 2, 0}, {40, 26, 3}},   {{104, 1, 0}, {105, 1, 0}, {105, 2, 0}},
};

static const uint8_t kit_substitutes[15][2] = {
    {45, 22}, {111, 50}, {19, 13}, {46, 1}, {71, 33}, {37, 4}, {70, 11}, {21, 5},
    {71, 38}, {70, 37}, {23, 17}, {17, 3},  {21, 2},  {39, 1}, {12, 6},
};

// What every new character carries into the game: food by race, light, the
// class's weapons and tools, and the common scrolls and potions.
void give_starting_kit(int Ind)
{
    player_type *p_ptr = login_slot(Ind);
    if (!p_ptr)
        return;
    int race = p_ptr->prace, pclass = p_ptr->pclass;

    if (race == 12)
        carry_kit_object(Ind, 70, 32, rand_int(5) + 3, 0, false, 0, 0);
    else if (race == 1 || race == 2 || race == 9)
        carry_kit_object(Ind, 80, 37, rand_int(2) + 2, 0, false, 0, 0);
    else if (race == 15)
        carry_kit_object(Ind, 12, 7, 1, 0, false, 0, 0);
    else
        carry_kit_object(Ind, 80, 35, rand_int(5) + 3, 0, false, 0, 0);

    if (p_ptr->admin_wiz || p_ptr->admin_dm) {
        grant_admin_kit(Ind);
        return;
    }
    if (race != 15)
        carry_kit_object(Ind, 39, 0, rand_int(5) + 3, 0, false, 0, rand_int(5) * 500 + 1500);
    if (cfg.gift_character_name && cfg.gift_character_name[0] &&
        std::strcmp(p_ptr->name, cfg.gift_character_name) == 0)
        carry_kit_object(Ind, TV_FOOD, SV_FOOD_DARK_ALE, 9, 0, false, 72, 0, gift_magic, 1);

    if (pclass >= 0 && pclass < 12) {
        for (int e = 0; e < 3; e++) {
            kit_entry_type k = class_kit[pclass][e];
            if (pclass == CLASS_WARRIOR && e == 0) {
                if (race == 5)
                    k = {24, 11, 0};
                else if (race == 7 || race == 12)
                    k = {21, 5, 0};
                else if (race == 13)
                    k = {22, 5, 0};
            }
            if (k.tval == 255 && k.sval == 255)
                continue;
            if (find_kind_index(k.tval, k.sval) <= 1) {
                const uint8_t *sub = kit_substitutes[rand_int(15)];
                k = {sub[0], sub[1], k.pval};
            }
            carry_kit_object(Ind, k.tval, k.sval, 0, k.pval, true, 0, 0);
        }
    }
    if (pclass == CLASS_RANGER)
        carry_kit_object(Ind, 46, 1, 1, 0, false, 0, 0);
    if (pclass == CLASS_ROGUE)
        carry_kit_object(Ind, 46, rand_int(2) == 1 ? 1 : 4, 1, 0, false, 0, 0);
    if (race == 13)
        carry_kit_object(Ind, 3, 6, rand_int(3) + 3, 0, false, 0, 0);
    if (pclass == CLASS_MIMIC)
        carry_kit_object(Ind, 71, 58, rand_int(1) + 1, 0, false, 100, 0);
    if (pclass == CLASS_ARCHER)
        carry_kit_object(Ind, TV_LITE, SV_LITE_LANTERN, 1, 0, false, 100, 0, night_watch_magic);
    carry_kit_object(Ind, 71, 35, 5, 0, false, 100, 0);
    carry_kit_object(Ind, 70, 8, pclass == CLASS_ARCHER ? 10 : 5, 0, false, 100, 0);
    carry_kit_object(Ind, 8, 50, 0, 0, false, 0, 0);
}

// The pack slots the administrators' kit leaves free.
static constexpr int ADMIN_KIT_FREE_SLOTS = 4;

// The administrators' books, made as at level 1 where they stand.
static void admin_book_magic(int Ind, object_type *o_ptr)
{
    apply_magic(&login_slot(Ind)->wpos, o_ptr, 1, true, false, false, false, false);
}

// The administrators' lamp, made as the start town's own.
static void admin_light_magic(int Ind, object_type *o_ptr)
{
    (void)Ind;
    apply_magic_at_depth(0, o_ptr, -1, true, true, true, false, false);
}

void grant_admin_kit(int Ind)
{
    player_type *p_ptr = login_slot(Ind);
    if (!p_ptr || !(p_ptr->admin_wiz || p_ptr->admin_dm))
        return;
    std::memset(p_ptr->wild_map, 0xFF, sizeof p_ptr->wild_map);
    // One of every spell book while the pack keeps room for the lamp and
    // ADMIN_KIT_FREE_SLOTS more: there are more book kinds than the pack
    // holds, and a full pack would refuse what the game hands over later
    // (a guild's key, a bought item).
    object_type lamp;
    bool has_lamp = make_kit_object(Ind, TV_LITE, SV_LITE_EVERBURNING, 1, 0, false, 100, 0,
                                    admin_light_magic, 1, &lamp);
    // The book kinds by subtype, found in one pass over the kinds (the first
    // of a subtype, as a lookup of each would find).
    int16_t book_kind[255] = {};
    int end = k_info ? std::min<int>(max_k_idx, MAX_K_IDX) : 0;
    for (int k = 1; k < end; k++)
        if (k_info[k].tval == TV_BOOK && k_info[k].sval < 255 && !book_kind[k_info[k].sval])
            book_kind[k_info[k].sval] = (int16_t)k;
    int left_out = 0;
    for (int sval = 0; sval <= 254; sval++) {
        object_type book;
        if (!make_kit_object_of_kind(Ind, book_kind[sval], 1, 0, false, 100, 0, admin_book_magic, 1,
                                     &book))
            continue;
        int kept = ADMIN_KIT_FREE_SLOTS + (has_lamp ? 1 : 0);
        if (p_ptr->inven_cnt >= INVEN_PACK - kept || !can_carry_object(Ind, &book)) {
            left_out++;
            continue;
        }
        carry_into_pack(Ind, &book);
    }
    if (has_lamp && carry_into_pack(Ind, &lamp) < 0)
        left_out++;
    if (left_out)
        server_log("%d objects of the administrators' kit do not fit into the pack of %s\n",
                   left_out, p_ptr->name);
}

static constexpr int MAX_PLACEMENT_TRIES = 3000;
// The farthest the scatter around an occupied arrival spot reaches (after
// 100 tries). Beyond it a spot walled in (where only grids that are no free
// floor lie in sight) would cost each scatter up to (2d + 1)^2 draws, each
// with a line of sight, some 10^8 for a login in all: the search of the
// whole level is cheaper.
static constexpr int PLACEMENT_SCATTER_REACH = 10;

// A position that names no level of the world is replaced by the surface
// centre, with a log line.
static void fix_player_position(player_type *p_ptr)
{
    worldpos &w = p_ptr->wpos;
    if (w.wx < 0 || w.wx >= MAX_WILD_X || w.wy < 0 || w.wy >= MAX_WILD_Y || w.wz < -255 ||
        w.wz > 255) {
        server_log("Ultra-hack executed for %s. wx %d wy %d wz %d\n", p_ptr->name, w.wx, w.wy,
                   w.wz);
        w = {WILD_CENTRE_X, WILD_CENTRE_Y, 0};
        return;
    }
    // A floor of a tower or dungeon that is gone, or that the stack no longer
    // reaches, cannot be entered.
    if (w.wz != 0 && !find_stack_floor(&w)) {
        server_log("Ultra-hack #2 executed for %s. wx %d wy %d wz %d\n", p_ptr->name, w.wx, w.wy,
                   w.wz);
        w = {WILD_CENTRE_X, WILD_CENTRE_Y, 0};
    }
}

static void remember_town_grids(player_type *p_ptr, level_cave cave)
{
    bool day = surface_daytime();
    if (day) {
        // By day every grid of the town is remembered.
        for (auto &row : p_ptr->cave_flag)
            for (auto &cell : row)
                cell |= CELL_MARK;
    } else {
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++) {
                const grid_cell_type &c = cave[y][x];
                if (!feature_has_flag(c.feature, FF_FLOOR) || feature_has_flag(c.feature, FF_REMEMBER) ||
                    (c.info & CELL_ROOM))
                    p_ptr->cave_flag[y][x] |= CELL_MARK;
            }
    }
    if (day)
        light_level(&p_ptr->wpos);
    else
        darken_level(&p_ptr->wpos);
}

static bool free_floor(level_cave cave, int y, int x)
{
    return y > 0 && y <= 64 && x > 0 && x <= 196 && feature_has_flag(cave[y][x].feature, FF_FLOOR) &&
           cave[y][x].occupant == 0;
}

static void set_panels(player_type *p_ptr)
{
    const stack_floor_type *floor = p_ptr->wpos.wz ? find_stack_floor(&p_ptr->wpos) : nullptr;
    if (floor) {
        int h = floor->height, w = floor->width;
        p_ptr->max_panel_rows = (int16_t)(((h + 11) / 22) * 2 - 2);
        p_ptr->max_panel_cols = (int16_t)(((w + 33) / 66) * 2 - 2);
        p_ptr->cur_hgt = (int16_t)h;
        p_ptr->cur_wid = (int16_t)w;
    } else {
        p_ptr->max_panel_rows = 4;
        p_ptr->max_panel_cols = 4;
        p_ptr->cur_hgt = MAX_HGT;
        p_ptr->cur_wid = MAX_WID;
    }
    int row = (p_ptr->py - 5) / 11, col = (p_ptr->px - 16) / 33;
    if (row > p_ptr->max_panel_rows)
        row = p_ptr->max_panel_rows;
    if (row < 0)
        row = 0;
    if (col > p_ptr->max_panel_cols)
        col = p_ptr->max_panel_cols;
    if (col < 0)
        col = 0;
    p_ptr->panel_row = (int16_t)row;
    p_ptr->panel_col = (int16_t)col;
}

void place_player_in_world(int Ind, bool is_new)
{
    player_type *p_ptr = login_slot(Ind);
    if (!p_ptr)
        return;

    fix_player_position(p_ptr);

    if (sector00separation && p_ptr->wpos.wx == 0 && p_ptr->wpos.wy == 0) {
        static const int16_t away[3][2] = {{1, 1}, {0, 1}, {1, 0}};
        int pick = rand_int(3);
        p_ptr->wpos = {away[pick][0], away[pick][1], 0};
        for (int e = 0; e < MAX_GLOBAL_EVENTS; e++) {
            if (p_ptr->global_event_type[e] != 1)
                continue;
            p_ptr->global_event_type[e] = 0;
            std::memset(p_ptr->global_event_data[e], 0, sizeof p_ptr->global_event_data[e]);
            // The event's tokens (tval 40 sval 32) go with the object list.
            if (cfg.use_pk_rules == 1 && (p_ptr->pkill & PKILL_ALLOWED) && (p_ptr->pkill & PKILL_WISH))
                toggle_pkill(Ind, 1);
        }
    }

    if (p_ptr->panic) {
        if (p_ptr->px < 2)
            p_ptr->px = 2;
        if (p_ptr->px > 196)
            p_ptr->px = 196;
        if (p_ptr->py < 2)
            p_ptr->py = 2;
        if (p_ptr->py > 64)
            p_ptr->py = 64;
        p_ptr->panic = 0;
    }

    p_ptr->chat_count = 0;
    p_ptr->chat_warnings = 0;
    // The first spam check measures from the arrival.
    p_ptr->chat_time = time(nullptr);
    p_ptr->chat_run = 0;
    p_ptr->word_recall = 0;

    if (is_new) {
        p_ptr->wpos = {cfg.town_x, cfg.town_y, 0};
        p_ptr->home_town_x = cfg.town_x;
        p_ptr->home_town_y = cfg.town_y;
        fix_player_position(p_ptr);
    }
    const worldpos *wpos = &p_ptr->wpos;

    int others = 0;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *q = Players_real[i];
        if (i != Ind && q && q->conn != -1 && q->wpos == *wpos)
            others++;
    }
    if (level_player_count(wpos) <= others) {
        std::memset(p_ptr->cave_flag, 0, sizeof p_ptr->cave_flag);
        adjust_level_players(wpos, 1, true);
    }

    if (!find_level_cave(wpos)) {
        alloc_level_cave(wpos);
        generate_cave(wpos, Ind);
        if (wpos->wz != 0) {
            const stack_floor_type *floor = find_stack_floor(wpos);
            if (floor && (floor->width < p_ptr->px || floor->height < p_ptr->py)) {
                p_ptr->px = floor->width / 2;
                p_ptr->py = floor->height / 2;
                teleport_player_force(Ind, 1);
                if (p_ptr->lev <= 5)
                    teleport_player_force(Ind, 5);
            }
        } else if (level_player_count(wpos) == 0) {
            adjust_level_players(wpos, 1, false);
        }
    }
    level_cave cave = find_level_cave(wpos);

    if (cave && wpos->wz == 0 && wild_grid[wpos->wy][wpos->wx].terrain == TERRAIN_TOWN)
        remember_town_grids(p_ptr, cave);

    if (is_new) {
        p_ptr->py = level_arrive_y(wpos);
        p_ptr->px = level_arrive_x(wpos);
    }
    if (p_ptr->px < 1)
        p_ptr->px = 1;
    if (p_ptr->px > 197)
        p_ptr->px = 197;
    if (p_ptr->py < 1)
        p_ptr->py = 1;
    if (p_ptr->py > 65)
        p_ptr->py = 65;

    if (cave) {
        // The spot must be free floor: a level without an arrival spot
        // gives the corner, which is wall, and another player may stand
        // on it.
        if (!free_floor(cave, p_ptr->py, p_ptr->px)) {
            int y = p_ptr->py, x = p_ptr->px;
            bool placed = false;
            for (int tries = 0; tries < MAX_PLACEMENT_TRIES && !placed; tries++) {
                int reach = (tries + 4) / 10;
                if (reach > PLACEMENT_SCATTER_REACH)
                    break;
                scatter(wpos, &y, &x, p_ptr->py, p_ptr->px, reach, 0);
                placed = free_floor(cave, y, x);
            }
            if (!placed) {
                server_log("No free grid near %d %d for %s; searching the whole level.\n",
                           p_ptr->py, p_ptr->px, p_ptr->name);
                bool found = false;
                for (int yy = 1; yy <= 64 && !found; yy++)
                    for (int xx = 1; xx <= 196 && !found; xx++)
                        if (free_floor(cave, yy, xx)) {
                            y = yy;
                            x = xx;
                            found = true;
                        }
                if (!found) {
                    y = p_ptr->py;
                    x = p_ptr->px;
                }
            }
            p_ptr->py = (int16_t)y;
            p_ptr->px = (int16_t)x;
        }
        cave[p_ptr->py][p_ptr->px].occupant = (int16_t)-Ind;
        redraw_grid_for_level(wpos, p_ptr->py, p_ptr->px);
    } else {
        server_log("No level in memory at %d %d %d for %s.\n", wpos->wx, wpos->wy, wpos->wz,
                   p_ptr->name);
    }

    // A kind without a flavour shows what it is at first sight.
    if (k_info)
        for (int k = 1; k < max_k_idx && k < MAX_K_IDX; k++)
            if (k_info[k].name_offset && !k_info[k].flavoured)
                p_ptr->obj_aware[k] = 1;

    // The id table is told of every change of party and guild, also while
    // the character is away (a disbanded party clears its absent members'
    // entries): a party or guild that differs from the entry is no longer
    // his, and a slot founded anew in the meantime takes in no stale member.
    if (const hash_entry *known = lookup_player(p_ptr->id)) {
        if (p_ptr->party != known->party)
            p_ptr->party = 0;
        if (p_ptr->guild != known->guild)
            p_ptr->guild = 0;
    }
    if (lookup_player(p_ptr->id))
        fix_player_id_mode(p_ptr->name, p_ptr->id, p_ptr->account, p_ptr->prace, p_ptr->pclass,
                           p_ptr->mode, p_ptr->lev, p_ptr->party, p_ptr->guild, p_ptr->quest_id,
                           std::time(nullptr));
    else
        add_player_id_entry(p_ptr->name, p_ptr->id, p_ptr->account, p_ptr->prace, p_ptr->pclass,
                            p_ptr->mode, 1, 0, 0, 0, std::time(nullptr));

    p_ptr->current_spell = p_ptr->current_mind = p_ptr->current_rod = -1;
    p_ptr->current_activation = p_ptr->current_selling = -1;
    p_ptr->store_num = -1;
    p_ptr->current_rune_kind = p_ptr->current_rune_element = p_ptr->current_innate = -1;
    p_ptr->rune_num_buffs = p_ptr->rune_speed = p_ptr->rune_stealth = p_ptr->rune_infra = 0;
    p_ptr->current_char = 0;
    for (int e = 0; e < MAX_GLOBAL_EVENTS; e++)
        std::memset(p_ptr->global_event_data[e], 0, sizeof p_ptr->global_event_data[e]);

    set_panels(p_ptr);
    // The character is not counted in play yet, so the record is passed.
    set_player_panel_bounds(p_ptr);

    if (p_ptr->party != 0 && !party_has_members(p_ptr->party))
        p_ptr->party = 0;

    p_ptr->alive = 1;
    p_ptr->building_mode = 0;
    p_ptr->redraw |= PR_HISTORY | PR_VARIOUS | PR_PLUSSES | PR_EXTRA | PR_BASIC | PR_MAP;
    p_ptr->update |= PU_RECALC_BONUS | PU_LIGHT_RADIUS | PU_SEND_SKILLS | PU_SEND_SKILL_MODS |
                     PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_ALL_MONSTERS | PU_CLIENT_SCRIPT;
    p_ptr->window |= PW_INVENTORY | PW_EQUIPMENT;

    char tmp[128];
    if (make_temp_filename(tmp, sizeof tmp) == 0)
        copy_text(p_ptr->infofile, sizeof p_ptr->infofile, tmp);
    else
        server_log("failed to generate tmpfile for %s!\n", p_ptr->name);
}

static void refuse(const char **why, const char *reason)
{
    if (why)
        *why = reason;
}

// A new character of the chosen race, class and stats.
static bool create_character(int Ind, player_type *p_ptr, const char *account_name,
                             const char *character_name, int conn, int race, int pclass, int mode,
                             int32_t *stats, const char **why)
{
    reset_player_record(p_ptr, character_name, conn);
    copy_text(p_ptr->accountname, sizeof p_ptr->accountname, account_name);
    copy_account_marks(p_ptr, account_name, "ACC2");
    p_ptr->birth_turn = turn;
    if (!set_player_basename(Ind, true, why))
        return false;
    apply_admin_account_flag(Ind);

    p_ptr->team = 0;
    if (mode > 511) {
        mode -= 512;
        p_ptr->fruit_bat = 1;
    }
    p_ptr->male = (uint8_t)(mode & 1);
    p_ptr->mode = (uint8_t)((mode & 0xF2) | MODE_NO_GHOST);

    p_ptr->dna = (uint32_t)pclass | (uint32_t)race << 8 | (uint32_t)(rand_int(65535) + 1) << 16;
    p_ptr->steal_penalty = p_ptr->town_steal_penalty = 0x7FFF;
    p_ptr->pkill = 2;
    p_ptr->pclass = (uint8_t)pclass;
    p_ptr->prace = (uint8_t)race;
    p_ptr->race_ptr = &race_table[race];
    p_ptr->class_ptr = &class_table[pclass];
    p_ptr->id = next_free_character_id();
    if (p_ptr->id == 0) {
        server_log("No free character id for %s.\n", p_ptr->name);
        refuse(why, "No free character id is left");
        return false;
    }
    p_ptr->maximize = cfg.maximize != 0;

    int16_t adjusted[STAT_COUNT];
    if (!apply_point_buy(p_ptr, stats, adjusted)) {
        refuse(why, "not login");
        return false;
    }

    p_ptr->lev = 1;
    p_ptr->expfact = (int16_t)(p_ptr->race_ptr->r_exp + p_ptr->class_ptr->c_exp);
    p_ptr->hitdie = (uint8_t)(p_ptr->race_ptr->r_mhp + p_ptr->class_ptr->c_mhp);
    p_ptr->mhp = p_ptr->chp = p_ptr->hitdie;
    p_ptr->msane = p_ptr->csane = (int16_t)((sanity_table[p_ptr->stat_ind[A_WIS]] - 128) / 2 + 10);

    roll_player_hit_points(p_ptr);

    p_ptr->updated_savegame = 0;
    const player_race_type *rp = p_ptr->race_ptr;
    p_ptr->age = (int16_t)(rp->b_age + rand_int(rp->m_age) + 1);
    if (p_ptr->male) {
        p_ptr->ht = rand_normal(rp->m_b_ht, rp->m_m_ht);
        p_ptr->wt = rand_normal(rp->m_b_wt, rp->m_m_wt);
    } else {
        p_ptr->ht = rand_normal(rp->f_b_ht, rp->f_m_ht);
        p_ptr->wt = rand_normal(rp->f_b_wt, rp->f_m_wt);
    }

    roll_player_history(p_ptr);

    p_ptr->au = roll_starting_gold(p_ptr, adjusted);
    p_ptr->balance = p_ptr->tim_blacklist = p_ptr->tim_watchlist = p_ptr->pstealing = 0;
    p_ptr->own1 = {0, 0, 0};
    p_ptr->own2 = p_ptr->own1;

    if (p_ptr->admin_wiz) {
        p_ptr->au = 50000000;
        p_ptr->lev = 100;
        p_ptr->exp = 999999999;
        p_ptr->total_winner = 1;
        p_ptr->max_dlv = 200;
        p_ptr->max_plv = 99;
    } else if (p_ptr->admin_dm) {
        p_ptr->au = 50000000;
        p_ptr->lev = 100;
        p_ptr->exp = 999999999;
        p_ptr->invuln = -1;
        p_ptr->ghost = 1;
        p_ptr->max_dlv = 200;
        p_ptr->max_plv = 99;
    }

    give_starting_kit(Ind);
    place_player_in_world(Ind, true);
    init_player_skills(p_ptr);

    int32_t lives = cfg.lifes + 1;
    p_ptr->lives = (uint8_t)(lives < 0 ? 0 : lives > 255 ? 255 : lives);
    // The new character is not counted among the players yet, so his mana is
    // worked out on his record: he starts with all of it, and the first pass
    // of his derived state carries it over to his stats' value in full.
    recompute_mana_of(Ind, p_ptr);
    p_ptr->csp = p_ptr->msp;
    server_log("Logged in with character %s.\n", p_ptr->name);
    return true;
}

bool login_character(int Ind, const char *account_name, const char *character_name, int conn,
                     int race, int pclass, int mode, int32_t *stats, const char **why)
{
    refuse(why, "not login");
    if (!account_name || !character_name || !stats) {
        server_log("Login without names or stats refused.\n");
        return false;
    }
    server_log("Trying to log in with character %s...\n", character_name);
    if (Ind < 1 || Ind >= MAX_PLAYERS || Ind != NumPlayers + 1) {
        server_log("No free player slot for %s (slot %d).\n", character_name, Ind);
        refuse(why, "The server is full");
        return false;
    }

    // The choices come from the client as signed numbers.
    if (race < 0 || race >= MAX_RACE)
        race = 0;
    if (pclass < 0 || pclass >= MAX_CLASS)
        pclass = 0;

    // A record left in the slot by a refused login before is not in play.
    free_player_record(Players_real[Ind]);
    player_type *p_ptr = alloc_player_record();
    set_player_slot(Ind, p_ptr);

    reset_player_record(p_ptr, character_name, conn);
    copy_text(p_ptr->accountname, sizeof p_ptr->accountname, account_name);
    copy_account_marks(p_ptr, account_name, "ACC1");
    if (!set_player_basename(Ind, true, why))
        return false;
    apply_admin_account_flag(Ind);

    // A save's inscriptions need slots: those no object holds any more are
    // let go first when the table is full.
    if (interned_strings_full())
        release_unused_inscriptions();
    if (!load_player(Ind, why))
        return false;

    if (character_loaded) {
        server_log("Loaded character %s on %d %d %d\n", p_ptr->name, p_ptr->wpos.wx,
                   p_ptr->wpos.wy, p_ptr->wpos.wz);
        place_player_in_world(Ind, false);
        refresh_player_id_entry(p_ptr->id, PLAYER_ID_LASTON, 0);
        refresh_player_id_entry(p_ptr->id, PLAYER_ID_LEVEL, p_ptr->lev);
        refresh_player_id_entry(p_ptr->id, PLAYER_ID_PARTY, p_ptr->party);
        // A quest that ended while the character was away is forgotten.
        if (p_ptr->quest_id && !find_kill_quest(p_ptr->quest_id)) {
            p_ptr->quest_id = 0;
            p_ptr->quest_num = 0;
            refresh_player_id_entry(p_ptr->id, PLAYER_ID_QUEST, 0);
        }
        return true;
    }

    return create_character(Ind, p_ptr, account_name, character_name, conn, race, pclass, mode,
                            stats, why);
}

void init_fresh_server_state()
{
    // A unique lives once at a time, and has never been slain yet.
    if (r_info)
        for (int i = 0; i < MAX_R_IDX; i++)
            if (r_info[i].flags1 & RF1_UNIQUE) {
                r_info[i].max_num = 1;
                r_info[i].respawn_value = -1;
            }
    format_to_buffer(party_table[0].name, sizeof party_table[0].name, "%s", NEUTRAL_PARTY_NAME);
    next_account_id = 1;
    next_character_id = 1;
}
