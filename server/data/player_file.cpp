/*
 * Turns a player in memory into the bytes of a save file and back, and decides at login whether a
 * character is loaded, started new or refused. Saving builds the complete file in memory and then
 * writes or queues it. Loading takes the four header bytes first, because the version in
 * save_read_header decides which fields the rest holds. walk_object and walk_player list the
 * fields once for both directions, working through the global save_reader and save_writer, so
 * files are handled one at a time. Two checksums close the file, and both must match before a load
 * succeeds.
 */
#include "data/player_file.h"

#include "core/files.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/message.h"
#include "core/runlevel.h"
#include "data/config.h"
#include "data/save_queue.h"
#include "data/text_files.h"
#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/house.h"
#include "object/object.h"
#include "object/random_artifact.h"
#include "object/tval.h"
#include "player/experience.h"
#include "player/hostility.h"
#include "player/id_table.h"
#include "player/guild.h"
#include "player/party.h"
#include "player/player.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

uint16_t file_revivals;
uint16_t file_save_count;
// Goes into the saved body as a mark; a character read from a file with a nonzero mark gets
// p->panic set.
uint16_t panic_save_in_progress;
// load_player also returns true for a new character and for a dead one who starts again. This
// flag, true for neither, tells those cases from a character really loaded.
bool character_loaded;
// load_player fills this before it calls read_player_file, which takes the format version and the
// reader's chain_start from it.
savefile_header_type save_read_header = {SAVEFILE_VERSION_MAJOR, SAVEFILE_VERSION_MINOR,
                                         SAVEFILE_VERSION_PATCH, 0};

static constexpr uint16_t INVENTORY_END = 0xFFFF;
// More records than the inventory has slots, twice over, is a damaged file.
static constexpr int MAX_INVENTORY_RECORDS = 2 * INVEN_TOTAL + 2;

static uint32_t version_code(int major, int minor, int patch)
{
    return (uint32_t)major << 16 | (uint32_t)minor << 8 | (uint32_t)patch;
}

static uint32_t read_version()
{
    return version_code(save_read_header.major, save_read_header.minor, save_read_header.patch);
}

// Slot 0 holds no player. A bad index and an empty slot both give null, so one test covers them.
static player_type *player_record(int Ind)
{
    if (Ind < 1 || Ind >= MAX_PLAYERS)
        return nullptr;
    return Players_real[Ind];   // also a character still being logged in
}

// One walk over the fields of a record serves both directions, so the writer
// and the reader can never disagree on the order. A field is written from its
// place, or read into it; a field of a newer format than the file being read
// keeps the value the caller gave it.
struct save_io {
    bool writing;
    // Matters for reading alone: has() is true for any field while writing, so saves come out in
    // the newest format and the writers pass 0 here.
    uint32_t version;

    bool has(int major, int minor, int patch) const
    {
        return writing || version >= version_code(major, minor, patch);
    }
    // T may be wider than the stored byte: the value is cut on writing and widened on reading.
    // That lets the party number, two bytes wide in newer files, be read from the single byte of
    // an older one.
    template <class T> void u8(T &f)
    {
        if (writing) {
            write_save_byte((uint8_t)f);
        } else {
            uint8_t v;
            read_save_byte(&v);
            f = (T)v;
        }
    }
    template <class T> void u16(T &f)
    {
        if (writing) {
            write_save_u16((uint16_t)f);
        } else {
            uint16_t v;
            read_save_u16(&v);
            f = (T)v;
        }
    }
    template <class T> void s16(T &f)
    {
        if (writing) {
            write_save_s16((int16_t)f);
        } else {
            int16_t v;
            read_save_s16(&v);
            f = (T)v;
        }
    }
    template <class T> void u32(T &f)
    {
        if (writing) {
            write_save_u32((uint32_t)f);
        } else {
            uint32_t v;
            read_save_u32(&v);
            f = (T)v;
        }
    }
    template <class T> void s32(T &f)
    {
        if (writing) {
            write_save_s32((int32_t)f);
        } else {
            int32_t v;
            read_save_s32(&v);
            f = (T)v;
        }
    }
    // Reading consumes the bytes and drops them, which keeps later fields at their places. A new
    // field that takes over spare bytes must take exactly as many as it removes from a count, or
    // the rest of the file shifts.
    void zeros(int n)
    {
        for (int i = 0; i < n; i++) {
            uint8_t z = 0;
            u8(z);
        }
    }
    // A field this server keeps nowhere: written as 0, read and dropped.
    void none_u8() { zeros(1); }
    void none_s16() { zeros(2); }
    void none_s32() { zeros(4); }
    void pos(worldpos &w)
    {
        s16(w.wx);
        s16(w.wy);
        s16(w.wz);
    }
    // On reading, the smaller of buffer size and format limit applies: the player name, with 80
    // and 32, is read with 32.
    void text(char *buf, size_t size, size_t limit)
    {
        if (writing) {
            write_save_string(buf);
        } else {
            read_save_string(buf, size < limit ? size : limit);
        }
    }
};

// ---------------------------------------------------------------------------
// The object record.

static void walk_object(save_io &io, object_type *o, int16_t &ac, uint8_t &dd, uint8_t &ds,
                        char *inscription)
{
    // ac, dd and ds travel apart from the object because read_save_object fills the object's own
    // three from the data files, and still needs the stored ones to compare for egos.
    io.s32(o->owner);
    io.s16(o->level);
    if (io.has(4, 1, 7))
        io.u32(o->owner_mode);
    io.s16(o->k_idx);
    io.u8(o->iy);
    io.u8(o->ix);
    io.pos(o->wpos);
    io.u8(o->tval);
    io.u8(o->sval);
    if (io.has(4, 2, 6)) {
        io.u8(o->tval2);
        io.u8(o->sval2);
    }
    io.s32(o->bpval);
    io.s32(o->pval);
    if (io.has(4, 2, 3)) {
        io.s32(o->reserved1);
        io.s32(o->reserved2);
    }
    if (io.has(4, 2, 6)) {
        io.s32(o->reserved3);
        io.s32(o->reserved4);
    }
    io.u8(o->discount);
    io.u8(o->number);
    io.s16(o->weight);
    io.u8(o->name1);
    io.u8(o->name2);
    io.u32(o->name3);
    // Older files hold the timeout in two bytes. Reading four there would swallow the next field
    // and shift all that follow.
    if (io.has(4, 2, 1))
        io.s32(o->timeout);
    else
        io.u16(o->timeout);
    io.s16(o->to_h);
    io.s16(o->to_d);
    io.s16(o->to_a);
    io.s16(ac);
    io.u8(dd);
    io.u8(ds);
    io.u8(o->ident);
    io.u8(o->name2b);
    io.zeros(12);
    io.zeros(2);
    io.u8(o->xtra1);
    io.u8(o->xtra2);
    io.text(inscription, SAVE_MAX_INSCRIPTION, SAVE_MAX_INSCRIPTION);
    io.u16(o->next_object);
    io.u16(o->held_by_monster);
}

void write_save_object(const object_type *o_ptr)
{
    // The walk takes a changeable object for both directions, so writing works on a copy and the
    // caller's object stays const.
    object_type copy = *o_ptr;
    int16_t ac = copy.ac;
    uint8_t dd = copy.dd, ds = copy.ds;
    char inscription[SAVE_MAX_INSCRIPTION] = "";
    // A note is an index into the interned strings, so its text is stored and interned again on
    // load. Text longer than the buffer is cut.
    const char *note = copy.note ? interned_string(copy.note) : nullptr;
    if (note)
        std::snprintf(inscription, sizeof inscription, "%s", note);
    save_io io{true, 0};
    walk_object(io, &copy, ac, dd, ds, inscription);
}

static const object_kind_type *kind_record(int k_idx)
{
    if (!k_info || k_idx <= 0 || k_idx >= max_k_idx)
        return nullptr;
    return &k_info[k_idx];
}

void read_save_object(object_type *o_ptr)
{
    // Fields that an older format lacks are skipped by the walk and keep the 0 set here.
    std::memset(o_ptr, 0, sizeof *o_ptr);
    int16_t ac = 0;
    uint8_t dd = 0, ds = 0;
    char inscription[SAVE_MAX_INSCRIPTION] = "";
    save_io io{false, read_version()};
    walk_object(io, o_ptr, ac, dd, ds, inscription);
    // The file broke off inside this object. Kind 0 marks it as no object, and the caller checks
    // at_end as well.
    if (save_reader.at_end) {
        o_ptr->k_idx = 0;
        return;
    }

    // Bows that are not fixed artifacts are held to +30 in both values: a stored to_h of 45
    // becomes 30.
    if (o_ptr->tval == TV_BOW && (o_ptr->name1 == 0 || o_ptr->name1 == ART_RANDART)) {
        if (o_ptr->to_h > 30)
            o_ptr->to_h = 30;
        if (o_ptr->to_d > 30)
            o_ptr->to_d = 30;
    }
    if (inscription[0])
        o_ptr->note = (uint16_t)intern_string(inscription);

    // The stored kind index is only a hint: data files are edited between
    // runs, so the kind is found again by class and subtype. An object whose
    // kind is gone is sealed rather than lost, and unsealed once its kind is
    // back.
    int16_t found = o_ptr->k_idx ? find_kind_index(o_ptr->tval, o_ptr->sval) : 0;
    if (!found) {
        server_log("SEALING: %d, %d\n", o_ptr->tval, o_ptr->sval);
        // The real class and subtype move to tval2 and sval2, from where a later load can restore
        // them. The note shows the same pair, class 23 and subtype 5 giving "23-5", and replaces
        // the inscription.
        o_ptr->tval2 = o_ptr->tval;
        o_ptr->sval2 = o_ptr->sval;
        char mark[16];
        std::snprintf(mark, sizeof mark, "%d-%d", o_ptr->tval, o_ptr->sval);
        o_ptr->note = (uint16_t)intern_string(mark);
        o_ptr->tval = TV_SEALED;
        o_ptr->sval = 0;
        o_ptr->k_idx = find_kind_index(TV_SEALED, SV_SEALED);
        // Without a kind for sealed objects the index stays 0, and read_inventory drops the
        // object.
        if (!o_ptr->k_idx)
            return;
    } else {
        o_ptr->k_idx = found;
        if (o_ptr->tval == TV_SEALED && o_ptr->sval == SV_SEALED) {
            // The hidden pair is looked up again at each load; as long as its kind is absent the
            // object stays sealed.
            int16_t back = find_kind_index(o_ptr->tval2, o_ptr->sval2);
            if (back) {
                o_ptr->tval = o_ptr->tval2;
                o_ptr->sval = o_ptr->sval2;
                o_ptr->k_idx = back;
                o_ptr->note = 0;
                server_log("UNSEALING: %d, %d\n", o_ptr->tval, o_ptr->sval);
            }
        }
    }

    const object_kind_type *k = kind_record(o_ptr->k_idx);
    if (!k) {
        o_ptr->k_idx = 0;
        return;
    }
    if (k->cost <= 0)
        o_ptr->ident |= IDENT_BROKEN;

    // An artifact or ego index beyond the tables read at start-up names
    // nothing; it is forgotten rather than looked up.
    if (o_ptr->name1 && o_ptr->name1 != ART_RANDART && (!a_info || o_ptr->name1 >= max_a_idx))
        o_ptr->name1 = 0;
    if (o_ptr->name2 && (!e_info || o_ptr->name2 >= max_e_idx))
        o_ptr->name2 = 0;
    if (o_ptr->name2b && (!e_info || o_ptr->name2b >= max_e_idx))
        o_ptr->name2b = 0;

    // Classes other than these take their values straight from the kind; the artifact and ego
    // steps below do not apply to them.
    if (!is_wearable_tval(o_ptr) && o_ptr->tval != TV_TRAPKIT && o_ptr->tval != TV_RUNE1) {
        take_kind_combat_values(o_ptr, k);
        return;
    }

    // A name offset of 0 marks an ego slot that no record of the data file filled, so an index
    // inside the table can still name nothing.
    if (o_ptr->name2 && e_info[o_ptr->name2].name_offset == 0)
        o_ptr->name2 = 0;
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o_ptr, &f1, &f2, &f3, &f4, &f5, &esp);
    // The kind's present values come first, so an edited data file reaches items already saved. An
    // artifact then replaces them, and an ego may raise them.
    o_ptr->ac = k->ac;
    o_ptr->dd = k->dd;
    o_ptr->ds = k->ds;
    o_ptr->weight = k->weight;
    if (o_ptr->name1) {
        artifact_type rec;
        bool randart = o_ptr->name1 == ART_RANDART;
        // A random artifact has no row in a_info; its record is rebuilt from the object itself. If
        // that fails, a is null and the kind's values stand.
        const artifact_type *a = randart ? (build_random_artifact(o_ptr, &rec) ? &rec : nullptr)
                                         : &a_info[o_ptr->name1];
        if (a) {
            o_ptr->ac = a->ac;
            o_ptr->dd = a->dd;
            o_ptr->ds = a->ds;
            o_ptr->weight = a->weight;
            // A random artifact keeps the pval it was saved with: its bonus
            // was settled at creation.
            if (!randart)
                o_ptr->pval = a->pval;
            if (a->cost == 0)
                o_ptr->ident |= IDENT_BROKEN;
        }
    }
    if (o_ptr->name2) {
        // An ego may have been made with more than its kind gives, so the larger value wins: kind
        // 12 and stored 16 give 16, kind 12 and stored 10 give 12.
        if (ac > o_ptr->ac)
            o_ptr->ac = ac;
        if (dd > o_ptr->dd)
            o_ptr->dd = dd;
        if (ds > o_ptr->ds)
            o_ptr->ds = ds;
        if (e_info[o_ptr->name2].cost == 0)
            o_ptr->ident |= IDENT_BROKEN;
    }
}

// ---------------------------------------------------------------------------
// The body of the player record.

enum { BODY_OK = 0, BODY_WRONG_NAME = 1, BODY_TOO_MANY_SKILLS = 2, BODY_TOO_MANY_RACES = 22 };

// A unique the character has killed while the race's kill counters read 0
// (counters of an older world) gets its first-seen, players' kill and total
// kill counters set to 1.
static void mend_unique_kill_counts(const player_type *p, int races)
{
    if (!r_info)
        return;
    // The loop stops at the smallest of three bounds: the races in the file, the rows of r_info
    // and MAX_R_IDX. Without a header, MAX_R_IDX also stands in for the row count.
    int rows = r_head ? (int)r_head->max_records : MAX_R_IDX;
    for (int i = 1; i < races && i < rows && i < MAX_R_IDX; i++) {
        monster_race_type *r = &r_info[i];
        if (p->r_killed[i] <= 0 || !(r->flags1 & RF1_UNIQUE) || r->slain_total)
            continue;
        r->seen_count = r->slain_by_players = r->slain_total = 1;
        server_log("TKILL FIX: Player %s killed unique %d\n", p->name, i);
    }
}

// The order of calls here is the file format. A new field needs an io.has test with the version
// that introduces it; with an older file p then keeps what it held before, so any default must be
// in place before the walk.
static int walk_player(save_io &io, player_type *p, const char *login_name)
{
    char name[80];
    if (io.writing) {
        std::snprintf(name, sizeof name, "%s", p->name);
    }
    // The name goes into a local buffer and is compared before any field of p is filled, so
    // another character's save is turned away with p untouched.
    io.text(name, sizeof name, 32);
    if (!io.writing && std::strcmp(name, login_name) != 0) {
        server_log("$INTRUSION$ - %s tried to use savegame %s\n", name, login_name);
        return BODY_WRONG_NAME;
    }
    io.text(p->died_from, sizeof p->died_from, 80);
    io.text(p->died_from_list, sizeof p->died_from_list, 80);
    io.s16(p->died_from_depth);
    for (int i = 0; i < HISTORY_LINES; i++)
        io.text(p->history[i], sizeof p->history[i], HISTORY_LINE_SIZE);
    if (io.has(4, 2, 7))
        io.u8(p->has_pet);
    io.u8(p->prace);
    io.u8(p->pclass);
    io.u8(p->male);
    if (io.has(4, 2, 4))
        io.u16(p->party);
    else
        io.u8(p->party);
    io.u8(p->mode);
    io.u8(p->hitdie);
    io.s16(p->expfact);
    io.s16(p->age);
    io.s16(p->ht);
    io.s16(p->wt);
    io.none_s16();   // revival limit
    io.none_s16();   // spare limit
    for (int i = 0; i < STAT_COUNT; i++)
        io.s16(p->stat_max[i]);
    for (int i = 0; i < STAT_COUNT; i++)
        io.s16(p->stat_cur[i]);
    for (int i = 0; i < STAT_COUNT; i++)
        io.s16(p->stat_drain[i]);
    for (int i = 0; i < STAT_COUNT; i++)
        io.s16(p->stat_drain_time[i]);

    // When writing, the count starts as this server's and is stored; when reading, the file's
    // count replaces it, so a file with fewer skills fills that many and leaves the rest alone.
    // The bound must come before the loop, which would otherwise run past s_info. The race count
    // below works the same way.
    uint16_t skills = MAX_SKILLS;
    io.u16(skills);
    if (skills > SAVE_MAX_SKILLS) {
        server_log("Too many skills!\n");
        return BODY_TOO_MANY_SKILLS;
    }
    for (int i = 0; i < skills; i++) {
        skill_player &s = p->s_info[i];
        io.s32(s.value);
        io.u16(s.mod);
        io.u8(s.dev);
        io.u8(s.hidden);
        // A skill read from the file goes to the client with the next
        // skill update.
        if (!io.writing)
            s.changed = 1;
    }
    io.s16(p->skill_points);
    io.s32(p->id);
    io.u32(p->dna);
    io.s32(p->birth_turn);
    io.zeros(20);
    io.s32(p->au);
    io.s32(p->max_exp);
    io.s32(p->exp);
    io.u16(p->exp_frac);
    io.s16(p->lev);
    io.s16(p->mhp);
    io.s16(p->chp);
    io.u16(p->chp_frac);
    io.s16(p->msp);
    io.s16(p->csp);
    io.u16(p->csp_frac);
    io.s16(p->max_plv);
    io.s16(p->max_dlv);
    io.s16(p->py);
    io.s16(p->px);
    io.pos(p->wpos);
    io.s16(p->recall_sector_x);
    io.s16(p->recall_sector_y);
    io.s16(p->ghost);
    io.none_s16();   // social rank
    io.s16(p->fruit_bat);
    io.u8(p->lives);
    if (io.has(4, 2, 0)) {
        io.u8(p->houses_owned);
    } else {
        // Files before 4.2.0 have no house count, so it is taken from the house table. This relies
        // on p->id having been read further up. The sum is capped at 255 to fit its byte.
        int owned = 0;
        for (int i = 0; houses && i < num_houses; i++) {
            const house_owner_type *o = houses[i].owner_record;
            if (o && o->owner_type == OT_PLAYER && (int32_t)o->owner == p->id)
                owned++;
        }
        p->houses_owned = (uint8_t)(owned > 255 ? 255 : owned);
    }
    io.zeros(1);
    io.s16(p->blind);
    io.s16(p->paralyzed);
    io.s16(p->confused);
    io.s16(p->food);
    io.zeros(4);
    io.s16(p->energy);
    io.s16(p->fast);
    if (io.has(4, 0, 3))
        io.s16(p->fast_amount);
    io.s16(p->slow);
    io.s16(p->afraid);
    io.s16(p->cut);
    io.s16(p->stun);
    io.s16(p->poisoned);
    io.s16(p->image);
    io.s16(p->protevil);
    io.s16(p->invuln);
    io.s16(p->hero);
    io.s16(p->shero);
    io.s16(p->shield);
    if (io.has(4, 0, 4)) {
        io.s16(p->shield_power);
        io.s16(p->shield_opt);
        io.s16(p->shield_opt2);
        io.s16(p->shield_opt3);
        io.s16(p->tim_thunder);
        io.s16(p->tim_thunder_arg1);
        io.s16(p->tim_thunder_arg2);
        io.s16(p->tim_fly);
        io.s16(p->tim_ffall);
        io.s16(p->tim_regen);
        io.s16(p->tim_regen_arg);
    }
    io.s16(p->blessed);
    io.s16(p->tim_invis);
    io.s16(p->word_recall);
    io.s16(p->see_infra);
    io.s16(p->tim_infra);
    io.s16(p->oppose_fire);
    io.s16(p->oppose_cold);
    io.s16(p->oppose_acid);
    io.s16(p->oppose_elec);
    io.s16(p->oppose_pois);
    io.s16(p->prob_travel);
    io.s16(p->st_anchor);
    io.s16(p->tim_esp);
    io.s16(p->adrenaline);
    io.s16(p->biofeedback);
    io.u8(p->confusing);
    io.s16(p->tim_jail);
    io.s16(p->jail_pending);
    io.s16(p->pkill);
    io.s16(p->tim_pkill);
    io.s16(p->tim_wraith);
    io.u8(p->wraith_in_wall);
    io.u8(p->searching);
    io.none_u8();    // birth flags
    io.none_u8();
    io.u8(p->stunning);
    io.s16(p->body_monster);
    // The value is a race index; one outside the range becomes 0 here instead of reaching a table
    // later.
    if (!io.writing && (p->body_monster >= MAX_R_IDX || p->body_monster < 0))
        p->body_monster = 0;
    io.s16(p->auto_tunnel);
    io.s16(p->tim_meditation);
    io.s16(p->tim_invisibility);
    io.s16(p->tim_invis_power);
    io.s16(p->fury);
    io.s16(p->tim_manashield);
    io.s16(p->tim_traps);
    io.s16(p->tim_mimic);
    io.s16(p->tim_mimic_what);

    uint16_t races = MAX_R_IDX;
    io.u16(races);
    if (races > SAVE_MAX_RACES) {
        server_log("Too many (%u) monster races!\n", races);
        return BODY_TOO_MANY_RACES;
    }
    for (int i = 0; i < races; i++)
        io.s16(p->r_killed[i]);
    // Needs the kill counts just read, and the name for its log line, so it cannot move further
    // up.
    if (!io.writing)
        mend_unique_kill_counts(p, races);
    io.zeros(43);
    io.u8(p->updated_savegame);
    io.zeros(12);
    if (io.has(4, 0, 5))
        io.s32(p->form_seed);
    if (io.has(4, 0, 6))
        io.s16(p->martyr_timeout);
    // A local copy, because reading overwrites it: passing the global itself would let a loaded
    // file switch the server's own panic state.
    uint16_t panic_mark = panic_save_in_progress;
    io.u16(panic_mark);
    if (!io.writing && panic_mark) {
        p->panic = 1;
        server_log("loaded a panic-saved player %s\n", p->name);
    }
    io.s16(p->total_winner);
    if (io.has(4, 3, 0))
        io.s16(p->once_winner);
    io.pos(p->own1);
    io.pos(p->own2);
    io.s16(p->retire_timer);
    io.s16(p->noscore);
    io.u8(p->death);
    io.u8(p->black_breath);
    io.s16(p->msane);
    io.s16(p->csane);
    io.u16(p->csane_frac);
    io.s32(p->balance);
    io.s32(p->tim_blacklist);
    if (io.has(4, 2, 5))
        io.s32(p->tim_watchlist);
    if (io.has(4, 2, 9))
        io.s32(p->pstealing);
    // The file holds no count for these events, nor for the four data values, the history lines or
    // the stats. Changing one of those constants shifts everything behind it, so it needs a
    // version test.
    if (io.has(4, 2, 8)) {
        for (int i = 0; i < MAX_GLOBAL_EVENTS; i++) {
            io.s16(p->global_event_type[i]);
            io.s32(p->global_event_signup[i]);
            io.s32(p->global_event_started[i]);
            for (int k = 0; k < 4; k++)
                io.s32(p->global_event_data[i][k]);
        }
    }
    return BODY_OK;
}

static void write_save_player(player_type *p)
{
    save_io io{true, 0};
    walk_player(io, p, p->name);
}

// The fix-ups of a freshly read body: what is derived from stored fields and
// what the settings bound.
static int read_save_player(player_type *p)
{
    char login_name[80];
    std::snprintf(login_name, sizeof login_name, "%s", p->name);
    save_io io{false, read_version()};
    int r = walk_player(io, p, login_name);
    if (r != BODY_OK)
        return r;
    // A stored id of 0 means none was given. Houses are matched to their owner by id, so the
    // character gets a free one.
    if (p->id == 0)
        p->id = next_free_character_id();
    // player_exp[lev - 1] is the experience that ends level lev. With thresholds 10, 25 and 45, a
    // max_exp of 30 passes the first two and stops at level 3. The stored lev is left as read;
    // max_lev is what is derived.
    int lev = 1;
    while (lev < PY_MAX_LEVEL && p->max_exp >= player_exp[lev - 1])
        lev++;
    p->max_lev = (int16_t)lev;
    // The recall target is the place where the character was saved, at the greatest depth he has
    // reached.
    p->recall_pos.wx = p->wpos.wx;
    p->recall_pos.wy = p->wpos.wy;
    p->recall_pos.wz = p->max_dlv;
    if (cfg.lifes > 0) {
        // With the setting at 3 the most is 4, and a stored 0 or 9 becomes 4. The cap of 255 keeps
        // a large setting inside the byte, and a setting of 0 leaves the stored lives alone.
        int most = cfg.lifes + 1 > 255 ? 255 : cfg.lifes + 1;
        if (p->lives == 0 || p->lives > most)
            p->lives = (uint8_t)most;
    }
    return BODY_OK;
}

// ---------------------------------------------------------------------------
// Map memory in runs of equal bytes; one run continues across row ends.

// How many of the first `limit` bytes at `at` equal `value`: eight at a
// time, most of a level's memory being long runs.
static size_t equal_bytes(const uint8_t *at, size_t limit, uint8_t value)
{
    // Repeats the byte eight times: 0x07 becomes 0x0707070707070707, to be compared with eight
    // grids at once.
    const uint64_t pattern = 0x0101010101010101ull * value;
    size_t n = 0;
    for (; n + 8 <= limit; n += 8) {
        uint64_t word;
        std::memcpy(&word, at + n, sizeof word);
        // Equal bytes cancel to zero, so the lowest set bit lies in the first differing byte. If
        // that is the third, the bit number is 16 to 23 and the division gives 2 equal bytes. This
        // counts on the first byte in memory being the lowest of the word. The test also keeps
        // zero away from ctz, which is undefined for it.
        if (uint64_t differ = word ^ pattern)
            return n + (size_t)__builtin_ctzll(differ) / 8;
    }
    // Finishes the last bytes, fewer than eight, one at a time.
    while (n < limit && at[n] == value)
        n++;
    return n;
}

static void write_map_memory(const player_type *p)
{
    write_save_u16(MAX_HGT);
    write_save_u16(MAX_WID);
    // The grids row after row, as one array.
    const uint8_t *cells = &p->cave_flag[0][0];
    constexpr size_t total = (size_t)MAX_HGT * MAX_WID;
    for (size_t i = 0; i < total;) {
        uint8_t value = cells[i];
        // The first grid plus at most 254 more keeps the count within one byte, and the other
        // bound keeps the scan inside the array. A stretch of 600 equal grids is written as runs
        // of 255, 255 and 90.
        size_t count = 1 + equal_bytes(cells + i + 1, std::min<size_t>(total - i - 1, 254), value);
        write_save_byte((uint8_t)count);
        write_save_byte(value);
        i += count;
    }
}

static bool read_map_memory(player_type *p)
{
    uint16_t rows, cols;
    read_save_u16(&rows);
    read_save_u16(&cols);
    // Rows without columns must be refused: x would step to 1 and beyond without ever equalling 0
    // columns, and writes would leave the row. A map of no rows is accepted and reads nothing.
    if (rows > MAX_HGT || cols > MAX_WID || (rows && !cols)) {
        server_log("Map memory of %u by %u is larger than the map\n", rows, cols);
        return false;
    }
    int y = 0, x = 0;
    while (y < rows) {
        uint8_t count, value;
        read_save_byte(&count);
        read_save_byte(&value);
        // A run of length 0 advances nothing, so the end of input has to be tested here for the
        // loop to stop on a file that breaks off.
        if (save_reader.at_end)
            return false;
        // The position carries over from run to run, which lets a run cross row ends. The test on
        // y cuts a last run that is longer than the grids left.
        for (int i = 0; i < count && y < rows; i++) {
            p->cave_flag[y][x] = value;
            if (++x == cols) {
                x = 0;
                y++;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Writing.

static void write_player_file(player_type *p)
{
    write_save_u32(0);
    write_save_u32((uint32_t)std::time(nullptr));
    write_save_u16(file_revivals);
    write_save_u16(file_save_count);
    write_save_u32(0);
    write_save_u32(0);
    write_save_u16(MAX_K_IDX);
    // Two flags share a byte, aware as bit 0 and tried as bit 1, so a kind that is both is stored
    // as 3.
    for (int i = 0; i < MAX_K_IDX; i++)
        write_save_byte((uint8_t)((p->obj_aware[i] ? 1 : 0) | (p->obj_tried[i] ? 2 : 0)));
    write_save_u16(MAX_T_IDX);
    for (int i = 0; i < MAX_T_IDX; i++)
        write_save_byte(p->trap_ident[i] ? 1 : 0);

    write_save_player(p);

    write_save_u16(PLAYER_HP_ROLLS);
    for (int i = 0; i < PLAYER_HP_ROLLS; i++)
        write_save_s16(p->player_hp[i]);
    // Empty slots are left out. The slot number stands before its object, and the end mark closes
    // the list in place of a count.
    for (int i = 0; i < INVEN_TOTAL; i++)
        if (p->inventory[i].k_idx) {
            write_save_u16((uint16_t)i);
            write_save_object(&p->inventory[i]);
        }
    write_save_u16(INVENTORY_END);

    // The number stands before the ids, so the list is walked twice. The cap keeps it within 16
    // bits, and the second walk writes exactly as many ids as were counted.
    int hostiles = 0;
    for (hostile_type *h = p->hostile; h && hostiles < 0xFFFF; h = h->next)
        hostiles++;
    write_save_u16((uint16_t)hostiles);
    hostile_type *h = p->hostile;
    for (int i = 0; i < hostiles; i++, h = h->next)
        write_save_s32(h->id);

    write_map_memory(p);
    write_save_u32(WILD_MAP_BYTES);
    for (int i = 0; i < WILD_MAP_BYTES; i++)
        write_save_byte(p->wild_map[i]);
    write_save_byte(p->guild);
    write_save_u16(p->quest_id);
    write_save_u16((uint16_t)p->quest_num);
    write_save_byte(p->spell_project);
    for (int i = 0; i < 51; i++)
        write_save_u16(0);   // the extra list is kept by no module of this server

    // The points at which the sums are taken matter: the plain one before either is written, the
    // stored one after the first has gone out. The reader takes its own at the same two points;
    // another order would compare different stretches of the file.
    uint32_t plain = save_writer.plain_sum;
    write_save_u32(plain);
    uint32_t stored = save_writer.stored_sum;
    write_save_u32(stored);
}

// The whole file of the player into file; false when he has none.
static bool player_file_in_memory(int Ind, save_file_type *file)
{
    player_type *p = player_record(Ind);
    if (!p || !p->savefile[0])
        return false;
    file->path = p->savefile;
    file->bytes.reserve(16384);
    // Raised before the writing, so the file carries the number of the save that made it.
    file_save_count++;
    // The global writer points at file->bytes until the stop call, so no other save may start in
    // between and file must stay alive.
    start_save_writer_in_memory(&file->bytes);
    write_player_file(p);
    stop_save_writer_in_memory();
    return true;
}

bool save_player(int Ind)
{
    save_file_type file;
    if (!player_file_in_memory(Ind, &file))
        return false;
    return write_save_file_after_queue(std::move(file));
}

// True means the file was handed to the queue; unlike save_player, it says nothing about the write
// itself.
bool queue_player_save(int Ind)
{
    save_file_type file;
    if (!player_file_in_memory(Ind, &file))
        return false;
    queue_save_file(std::move(file));
    return true;
}

// ---------------------------------------------------------------------------
// Reading.

static int read_inventory(player_type *p)
{
    // Counts and weight are not in the file; they are rebuilt from the records as these arrive.
    p->inven_cnt = 0;
    p->equip_cnt = 0;
    p->total_weight = 0;
    for (int records = 0;; records++) {
        uint16_t slot;
        read_save_u16(&slot);
        if (save_reader.at_end)
            return LOAD_BAD_SUM;
        // The end mark has to be tested before the range check below, which is meant for real
        // slots.
        if (slot == INVENTORY_END)
            return LOAD_OK;
        if (slot > SAVE_MAX_SLOT || records >= MAX_INVENTORY_RECORDS) {
            server_log("Inventory slot %u is not a slot\n", slot);
            return LOAD_DAMAGED;
        }
        object_type o;
        read_save_object(&o);
        if (save_reader.at_end)
            return LOAD_BAD_SUM;
        // An object without a kind is dropped and the load goes on. It adds neither weight nor a
        // place in the pack.
        if (!o.k_idx) {
            server_log("Warning! Non-existing item detected(erased).\n");
            continue;
        }
        // Worn items return to their own slot. Pack items are placed in order of arrival, so
        // records for slots 0 and 2 end up in 0 and 1 and a gap left by a dropped item closes.
        if (slot >= INVEN_WIELD) {
            if (!p->inventory[slot].k_idx)
                p->equip_cnt++;
            else
                p->total_weight -= p->inventory[slot].number * p->inventory[slot].weight;
            p->inventory[slot] = o;
        } else {
            // One more than the pack holds is the overflow slot: an item the
            // pack check could not drop is saved there, and drops at the next
            // check after the load.
            if (p->inven_cnt > INVEN_PACK) {
                server_log("Too many items in the inventory!\n");
                server_log("Unable to read inventory\n");
                return LOAD_TOO_MANY_ITEMS;
            }
            p->inventory[p->inven_cnt++] = o;
        }
        p->total_weight += o.number * o.weight;
    }
}

static void read_hostile_list(player_type *p)
{
    free_hostile_list(&p->hostile);
    uint16_t count;
    read_save_u16(&count);
    for (int i = 0; i < count && !save_reader.at_end; i++) {
        int32_t id;
        read_save_s32(&id);
        if (save_reader.at_end)
            break;
        // A node 0 names nobody: no party has that number.
        if (id == 0 || (id > 0 && !player_id_name(id)))
            continue;
        // A negative id names a party, -7 being party_table[7]. The bound is tested before the
        // table is read, and a party without a name no longer exists.
        if (id < 0 && (id <= -MAX_PARTIES || !party_table[-id].name[0]))
            continue;
        // Nodes go in at the head, so the list ends up in the reverse of the file's order.
        hostile_type *h = new hostile_type{id, p->hostile};
        p->hostile = h;
    }
}

// Fields land in p as they are read, long before the checksums are compared, so p is usable after
// LOAD_OK alone. Any other result leaves it partly filled.
static int read_player_body_and_tail(player_type *p)
{
    uint32_t dropped;
    read_save_u32(&dropped);
    read_save_u32(&dropped);
    read_save_u16(&file_revivals);
    read_save_u16(&file_save_count);
    read_save_u32(&dropped);
    read_save_u32(&dropped);

    uint16_t kinds;
    read_save_u16(&kinds);
    // The count comes from the file and drives the loop that fills the arrays, so it is bounded
    // before the first write.
    if (kinds > SAVE_MAX_OBJECT_KINDS) {
        server_log("Too many (%u) object kinds!\n", kinds);
        return LOAD_TOO_MANY_KINDS;
    }
    for (int i = 0; i < kinds; i++) {
        uint8_t v;
        read_save_byte(&v);
        p->obj_aware[i] = v & 1;
        p->obj_tried[i] = (v >> 1) & 1;
    }
    uint16_t traps;
    read_save_u16(&traps);
    if (traps > SAVE_MAX_TRAP_KINDS) {
        server_log("Too many (%u) trap kinds!\n", traps);
        return LOAD_TOO_MANY_KINDS;
    }
    for (int i = 0; i < traps; i++) {
        uint8_t v;
        read_save_byte(&v);
        p->trap_ident[i] = v & 1;
    }
    // Tested before the body, so a file that broke off is reported as damaged and not as one with
    // a wrong name.
    if (save_reader.at_end)
        return LOAD_BAD_SUM;

    int body = read_save_player(p);
    if (body == BODY_WRONG_NAME)
        return LOAD_WRONG_NAME;
    if (body == BODY_TOO_MANY_SKILLS)
        return LOAD_DAMAGED;
    if (body != BODY_OK)
        return LOAD_BAD_BODY;
    if (save_reader.at_end)
        return LOAD_BAD_SUM;

    uint16_t rolls;
    read_save_u16(&rolls);
    if (rolls > SAVE_MAX_HP_ROLLS) {
        server_log("Too many (%u) hit point rolls!\n", rolls);
        return LOAD_DAMAGED;
    }
    for (int i = 0; i < rolls; i++)
        read_save_s16(&p->player_hp[i]);

    // Both numbers become table indices in the next two lines, so they are checked first.
    if (p->prace >= MAX_RACE || p->pclass >= MAX_CLASS) {
        server_log("Race %u or class %u does not exist\n", p->prace, p->pclass);
        return LOAD_DAMAGED;
    }
    p->race_ptr = &race_table[p->prace];
    p->class_ptr = &class_table[p->pclass];

    int inv = read_inventory(p);
    if (inv != LOAD_OK)
        return inv;
    read_hostile_list(p);
    // False covers a file that broke off and a map of impossible size; at_end tells them apart.
    if (!read_map_memory(p))
        return save_reader.at_end ? LOAD_BAD_SUM : LOAD_DAMAGED;

    uint32_t wild;
    read_save_u32(&wild);
    if (wild > SAVE_MAX_WILD_MAP) {
        server_log("Wilderness map of %u bytes is longer than the map\n", wild);
        return LOAD_WILD_MAP_TOO_LONG;
    }
    for (uint32_t i = 0; i < wild; i++)
        read_save_byte(&p->wild_map[i]);
    read_save_byte(&p->guild);
    read_save_u16(&p->quest_id);
    uint16_t quest_num;
    read_save_u16(&quest_num);
    p->quest_num = (int16_t)quest_num;
    // Older files go straight on to the checksums here, so the byte, and the 51 values after it,
    // may be read from newer ones alone.
    if (read_version() >= version_code(4, 0, 1))
        read_save_byte(&p->spell_project);
    else
        p->spell_project = 0;
    if (read_version() >= version_code(4, 0, 2))
        for (int i = 0; i < 51; i++) {
            uint16_t v;
            read_save_u16(&v);
        }

    uint32_t sum = save_reader.plain_sum, stored;
    read_save_u32(&stored);
    if (save_reader.at_end || stored != sum) {
        server_log("Invalid checksum\n");
        return LOAD_BAD_SUM;
    }
    sum = save_reader.stored_sum;
    read_save_u32(&stored);
    if (save_reader.at_end || stored != sum) {
        server_log("Invalid encoded checksum\n");
        return LOAD_BAD_SUM;
    }
    // Both are indices into their tables wherever the character goes.
    if (p->party >= MAX_PARTIES || p->guild >= MAX_GUILDS) {
        server_log("Party %u or guild %u does not exist\n", (unsigned)p->party, (unsigned)p->guild);
        return LOAD_DAMAGED;
    }

    // Neither list is in the file, so the character starts with both empty.
    free_hostile_list(&p->ignore_list);
    free_remote_ignore_list(&p->remote_ignore_list);
    p->afk = 0;
    // The ghosts of players are no race that may be generated.
    if (r_info && (r_head ? (int)r_head->max_records : MAX_R_IDX) > GHOST_RACE)
        r_info[GHOST_RACE].max_num = 0;
    return LOAD_OK;
}

int read_player_file(int Ind)
{
    player_type *p = player_record(Ind);
    if (!p)
        return LOAD_OPEN_FAILED;
    FILE *f = open_stream(p->savefile, "rb");
    if (!f)
        return LOAD_OPEN_FAILED;
    int r = LOAD_BAD_SUM;
    uint8_t header[4];
    // load_player has already interpreted these bytes; they are read again to bring the stream
    // behind them. A file shorter than that keeps LOAD_BAD_SUM.
    if (std::fread(header, 1, sizeof header, f) == sizeof header) {
        start_save_reader_after_header(f, save_read_header.chain_start);
        r = read_player_body_and_tail(p);
    }
    // A disk error looks like an early end to the reader, so it overrides whatever the body
    // returned. It must be asked for before the stream is closed.
    if (std::ferror(f))
        r = LOAD_OPEN_FAILED;
    if (close_stream(f) != 0)
        r = LOAD_OPEN_FAILED;
    return r;
}

// The reason given to the player when his login is refused.
static char refusal[160];

// Returns false in all cases, so callers can return it directly. *why points into one static
// buffer that the next refusal overwrites, so the text must be used before then.
static bool refuse(const char **why, const char *text)
{
    std::snprintf(refusal, sizeof refusal, "Error (%s) reading %d.%d.%d savefile.", text,
                  save_read_header.major, save_read_header.minor, save_read_header.patch);
    server_log("%s\n", refusal);
    if (why)
        *why = refusal;
    return false;
}

// Different names can give one base name ("Mr.X", "Mr X", "Mr_X"), and the
// base name is the save file: a second character of such a name would write
// over the first one's save. The name of the other character, or null.
static const char *base_name_taken(const player_type *p)
{
    char other[80];
    for (int b = 0; b < PLAYER_ID_BUCKETS; b++)
        for (const hash_entry *e = player_id_buckets[b]; e; e = e->next) {
            if (!e->name || std::strcmp(e->name, p->name) == 0)
                continue;
            build_save_basename(e->name, other, sizeof other);
            if (std::strcmp(other, p->basename) == 0)
                return e->name;
        }
    // The second walk covers characters who hold a player record but may not be in the id table
    // yet, such as one still logging in. An equal name is skipped in both walks, since it is the
    // character himself.
    for (int i = 1; i < MAX_PLAYERS; i++) {
        const player_type *q = Players_real[i];
        if (!q || q == p || std::strcmp(q->name, p->name) == 0)
            continue;
        build_save_basename(q->name, other, sizeof other);
        if (std::strcmp(other, p->basename) == 0)
            return q->name;
    }
    return nullptr;
}

static bool new_character_may_start(const player_type *p, bool closed, const char **why)
{
    if (closed)
        return refuse(why, "Server is closed for login now");
    const char *other = base_name_taken(p);
    if (other) {
        server_log("Name %s refused: its save file is that of %s\n", p->name, other);
        return refuse(why, "Name too similar to an existing character");
    }
    return true;
}

// True lets the login go on for a loaded character, a new one or a dead one starting again;
// character_loaded tells which. On false, *why holds the reason, if the caller passed a place for
// it.
bool load_player(int Ind, const char **why)
{
    character_loaded = false;
    if (why)
        *why = nullptr;
    player_type *p = player_record(Ind);
    if (!p) {
        if (why)
            *why = "No such player";
        return false;
    }
    p->death = 0;
    // Closing bars new characters; one with a readable save is still loaded.
    bool closed = cfg.runlevel == RUNLEVEL_EDIT;

    if (!p->savefile[0])
        return new_character_may_start(p, closed, why);

    // A leave's save may still be with the save writer: it lands first.
    (void)write_queued_save_now(p->savefile);
    int fd = open(p->savefile, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, since the log calls below may change errno before it is examined.
        int err = errno;
        server_log("Savefile does not exist for player %s.\n", p->name);
        server_log("(%s) %d\n", p->savefile, err);
        if (err == ENOENT)
            return new_character_may_start(p, closed, why);
        // Any other failure (a failing disk among them) may hide a save that
        // exists: the character is never made anew over it, and the server
        // goes down before more saves are lost.
        if (cfg.runlevel > 1) {
            server_log("Automatic shutdown\n");
            msg_broadcast(0, "\xffr* SERVER EMERGENCY SHUTDOWN *");
            set_runlevel(1);
        }
        return refuse(why, "Cannot open savefile");
    }
    uint8_t header[4];
    ssize_t got = read(fd, header, sizeof header);
    close(fd);
    if (got != (ssize_t)sizeof header)
        return refuse(why, "Cannot read savefile");
    // Must be set before read_player_file, which picks fields by this version. The fourth byte is
    // the chain start and takes no part in the version comparison below.
    save_read_header = {header[0], header[1], header[2], header[3]};
    if (version_code(header[0], header[1], header[2]) >
        version_code(SAVEFILE_VERSION_MAJOR, SAVEFILE_VERSION_MINOR, SAVEFILE_VERSION_PATCH)) {
        server_log("Savefile of %s is of a newer format\n", p->name);
        return refuse(why, "Savefile is of a newer version");
    }

    int r = read_player_file(Ind);
    if (r == LOAD_BAD_BODY)
        return refuse(why, closed ? "Server is closed for login now" : "Incorrect password");
    if (r == LOAD_WRONG_NAME)
        return refuse(why, "Name in use/exploit");
    if (r != LOAD_OK)
        return refuse(why, "Cannot parse savefile error");

    if (header[0] != SAVEFILE_VERSION_MAJOR || header[1] != SAVEFILE_VERSION_MINOR ||
        header[2] != SAVEFILE_VERSION_PATCH)
        std::printf("Converted a %d.%d.%d savefile.\n", header[0], header[1], header[2]);
    // A dead character passes the login but is not reported as loaded: character_loaded stays
    // false, and the revival is counted for the next save.
    if (p->death) {
        p->death = 0;
        file_revivals++;
        return true;
    }
    character_loaded = true;
    // With hit points of 0 or more he is alive, so an old cause of death is replaced.
    if (p->chp >= 0)
        std::snprintf(p->died_from, sizeof p->died_from, "%s", "(alive and well)");
    p->body_changed = 1;
    return true;
}
