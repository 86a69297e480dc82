/*
 * Carries a shot, throw or kick from the player's command to the grid where the missile comes to
 * rest. cmd_fire() and throw_object() check the request, charge the energy and fill one
 * flight_type, which fly() moves grid by grid, handing the bodies it meets to strike_player() or
 * strike_monster(). Their answer, true for stop, ends the line or lets it go on. A hit or a blast
 * may kill or move the shooter, so his pointer is fetched again through shooter() afterwards. What
 * the flight leaves in flight_type (struck, wall, last grid) then decides breaking, ricochets and
 * the drop.
 */
#include "cmd/missile.h"

#include "cmd/doors.h"
#include "cmd/move.h"
#include "cmd/pickup.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/speed_tables.h"
#include "data/config.h"
#include "magic/effects.h"
#include "magic/project.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "object/drop.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/object_name.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/bonuses.h"
#include "player/combat.h"
#include "player/dm_commands.h"
#include "player/hostility.h"
#include "player/monster_damage.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/skills.h"
#include "player/target.h"
#include "player/timed.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/traps.h"
#include "world/view.h"
#include "world/world_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// How far along a direction the aim point of a shot lies.
constexpr int AIM_STEPS = 99;
// The hit points a shot may drain in one turn, shared among its shots.
constexpr int SHOT_DRAIN_BUDGET = 10;
// Draws of a ricochet's direction before it settles on the shooter.
constexpr int RICOCHET_DRAWS = 20;
// Chance in 100 that each pack item falls from a shooter jailed for murder.
constexpr int JAIL_DROP_CHANCE = 40;
// A brand's explosion and its table row.
struct brand_blast_type {
    // Compared with the player's bow_brand_t; a brand without a row, such as BRAND_SHARP, sets off
    // no blast.
    uint8_t brand;
    int rad, dam, typ;
    uint32_t flg;
};
constexpr uint32_t BLAST_FLAGS = PROJECT_STOP | PROJECT_GRID | PROJECT_ITEM | PROJECT_KILL;
// The confusion row has radius 0 and lacks PROJECT_GRID and PROJECT_ITEM, so unlike the ball
// brands it is aimed at the body on the grid alone.
const brand_blast_type brand_blasts[] = {
    {BRAND_CONF, 0, 1, GF_CONFUSION, PROJECT_JUMP | PROJECT_KILL},
    {BRAND_BALL_FIRE, 2, 30, GF_FIRE, BLAST_FLAGS},
    {BRAND_BALL_COLD, 2, 35, GF_COLD, BLAST_FLAGS},
    {BRAND_BALL_ELEC, 2, 40, GF_ELEC, BLAST_FLAGS},
    {BRAND_BALL_ACID, 2, 45, GF_ACID, BLAST_FLAGS},
    {BRAND_BALL_SOUND, 2, 30, GF_SOUND, BLAST_FLAGS},
};

bool is_ammo(const object_type *o)
{
    return o->tval == TV_SHOT || o->tval == TV_ARROW || o->tval == TV_BOLT;
}

bool is_game_ball(const object_type *o) { return o->tval == TV_CURIOSITY && o->sval == SV_BALL; }

// Magic ammunition is never used up: glowing missiles unless cursed (an
// artifact counts as uncursed).
bool is_magic_ammo(const object_type *o)
{
    return is_ammo(o) && o->sval == SV_AMMO_GLOWING && (!(o->ident & IDENT_CURSED) || o->name1);
}

// Ammunition whose pval is a projection type.
bool is_explosive(const object_type *o) { return is_ammo(o) && o->pval > 0; }

// Clamps instead of letting the cast wrap: 40000 becomes 32767, where a bare cast to 16 bits would
// give a negative damage.
int16_t hold16(int64_t v) { return (int16_t)std::clamp<int64_t>(v, INT16_MIN, INT16_MAX); }

// A beginner's missile loses its level requirement (the curiosities above
// sval 8 keep theirs).
void clear_beginner_level(const player_type *p, object_type *o)
{
    // This changes the object it is given, not a copy. Both callers run it on the source before
    // the missile is copied, so what stays behind in the stack loses the requirement too.
    if (p->lev < cfg.newbies_cannot_drop && !is_admin(p) &&
        !(o->tval == TV_CURIOSITY && o->sval > 8))
        o->level = 0;
}

// bow_brand is the running time of the brand. The kind in bow_brand_t means something only while
// this is above 0, so test this first.
bool brand_running(const player_type *p) { return p->bow_brand > 0; }

bool sharp_brand(const player_type *p) { return brand_running(p) && p->bow_brand_t == BRAND_SHARP; }

// Takes a grid that may lie off the level, since aim points reach 99 steps out. The edge counts as
// a wall.
bool blocks_flight(level_cave cave, int hgt, int wid, int y, int x)
{
    // The bounds must be tested before the cave is indexed below.
    if (y < 0 || x < 0 || y >= hgt || x >= wid)
        return true;
    return !feature_lets_sight_pass(cave[y][x].feature);
}

// The missile's symbol as the viewer knows its kind.
void missile_symbol(const player_type *q, const object_type *o, uint8_t *a, char *c)
{
    // A kind index outside the table gets a plain star, because it could not index the viewer's
    // tables below.
    int k = o->k_idx;
    if (k <= 0 || k >= MAX_K_IDX) {
        *a = 1;
        *c = '*';
        return;
    }
    // A viewer who has identified the kind sees his k_ symbol for it, others the d_ one, so two
    // players may see the same missile differently.
    bool aware = q->obj_aware[k] != 0;
    *a = aware ? q->k_attr[k] : q->d_attr[k];
    *c = aware ? q->k_char[k] : q->d_char[k];
}

// Draws the missile on (y, x) for everybody on the level who sees the grid,
// flushing when asked, then puts the grid back as it is.
void draw_missile(const worldpos *wpos, const object_type *o, int y, int x, bool flush)
{
    for (int i = 1; i <= NumPlayers; i++) {
        const player_type *q = Players_real[i];
        if (!q || q->conn < 0 || !(q->wpos == *wpos) || !in_panel(q, y, x) ||
            !player_sees_grid(i, y, x))
            continue;
        uint8_t a;
        char c;
        missile_symbol(q, o, &a, &c);
        if (!draw_grid_glyph(i, y, x, a, c))
            continue;
        // The flush has to come between drawing and redrawing: it pushes the missile out to the
        // client before the grid is restored. Without it the two changes may go out together and
        // the missile is hardly seen.
        if (flush)
            send_flush(i);
        redraw_grid(i, y, x);
    }
}

// One missile in the air.
struct flight_type {
    int Ind = 0;
    // The shooter's id, kept beside Ind because a player index can pass to somebody else while the
    // missile is in the air; shooter() compares both.
    int32_t id = 0;
    worldpos wpos{};
    object_type obj{};
    char name[OBJECT_NAME_LEN] = {};
    // Points to a copy held by cmd_fire(), and stays null for throws and boomerangs, so the damage
    // code tests it before use.
    const object_type *launcher = nullptr;
    bool firing = false, boomerang = false, magic = false;
    // t multiplies the damage of ammunition and must stay at 1 or more, because fly() takes a
    // remainder by it. chance is the hit skill before the distance d is taken off.
    int chance = 0, t = 1, range = 0, lskill = 0;
    int y = 0, x = 0;       // the missile's grid
    int d = 0;              // grids flown since the line started
    int y1 = 0, x1 = 0;     // where the line starts
    int ty = 0, tx = 0;     // where it aims
    // struck allows the missile to break or ricochet, and a shot that missed its target may set it
    // as well. wall makes a thrown fragile object shatter without having struck anybody.
    bool struck = false, wall = false;
    bool over = false;      // the command ends here (a ball caught or missed)
    // Hit points this shot may still drain. It is not refilled between ricochets, so one shot
    // cannot heal beyond its share however many bodies it strikes.
    int budget = 0;
    bool drained = false;
};

// The shooter after something that may have killed or moved him.
player_type *shooter(const flight_type &f)
{
    // Null when the player is gone, has left the level of the shot, or when another player now
    // holds his index.
    player_type *p = player_still_on(f.Ind, f.wpos);
    return (p && p->id == f.id) ? p : nullptr;
}

// Damage is the missile's dice plus its bonus, times m / 3 + 1 in whole numbers: m of 1 or 2
// leaves it as it is, 3 to 5 doubles it. The sval then sets the radius and a further factor. With
// 10 rolled, m 3 and sval 2 the blast does 10 * 2 * 4 = 80 at radius 4. The pval is the projection
// type, so callers must make sure it is above 0.
void explode_missile(int who, const object_type *o, const worldpos *wpos, int y, int x, int m)
{
    int64_t d = ((int64_t)damroll(o->dd, o->ds) + o->to_d) * (m / 3 + 1);
    int rad = 0;
    switch (o->sval) {
    case 0: rad = 2; break;
    case 1:
    case 4: d *= 2; rad = 3; break;
    case 2: d *= 4; rad = 4; break;
    default: d *= 2; rad = 0; break;
    }
    project(who, rad, wpos, y, x, hold16(d), o->pval,
            PROJECT_JUMP | PROJECT_STOP | PROJECT_GRID | PROJECT_ITEM | PROJECT_KILL, "");
}

// The landing effects after a body was struck: a running brand, then
// explosive ammunition. False when the shooter did not live through them.
bool after_strike(flight_type &f)
{
    // A boomerang takes neither the brand's blast nor the ammunition's.
    if (f.boomerang)
        return shooter(f) != nullptr;
    player_type *p = shooter(f);
    if (p && brand_running(p))
        explode_fired_ammo(f.Ind, f.y, f.x);
    // The brand's blast may have killed the shooter or moved him off the level, so he is looked up
    // again before the second explosion is made in his name.
    if (shooter(f) && is_explosive(&f.obj) && !f.magic)
        explode_missile(-f.Ind, &f.obj, &f.wpos, f.y, f.x, f.t);
    return shooter(f) != nullptr;
}

// Whether the flight ends with the body it struck: always for a thrown
// object; a fired one goes on only through the landing effects, when the
// shooter lives, under a sharp brand (never a boomerang).
bool stops_after_hit(flight_type &f)
{
    if (!f.firing)
        return true;
    if (!after_strike(f))
        return true;
    player_type *p = shooter(f);
    return !(p && sharp_brand(p) && !f.boomerang);
}

// A monster's fright after a hit it lived through.
void report_fright(int Ind, int m_idx, const char *desc)
{
    player_type *p = player_at_index(Ind);
    // A monster the shooter cannot see flees without a word or a sound.
    if (!p || !p->mon_vis[m_idx])
        return;
    play_sound(Ind, SOUND_FLEE);
    msg_print_formatted(Ind, monster_list[m_idx].r_idx == R_IDX_MORGOTH ? "%^s retreats!"
                                                                         : "%^s flees in terror!",
                        desc);
}

// The missile meets another player. True when the flight stops.
bool strike_player(flight_type &f, int q)
{
    player_type *p = shooter(f);
    player_type *o = player_at_index(q);
    if (!p || !o)
        return true;
    // With player fights off the body is only an obstacle: nothing is rolled or hurt, and a
    // missile under a sharp brand flies on past it.
    if (cfg.use_pk_rules == 2)
        return !(f.firing && sharp_brand(p));
    if (f.firing) {
        // A shot goes through players it has no business with: the shooter has not allowed player
        // fights and is not hostile to this one, they share a party, or he is a dungeon master.
        // Party 0 means no party, hence the test of p->party first. Throws skip this and can hit
        // anybody.
        bool passes = (!(p->pkill & PKILL_ALLOWED) && !is_hostile_to(f.Ind, q)) ||
                      (p->party && p->party == o->party) || p->admin_dm;
        if (passes)
            return false;
    }
    // Set before the hit roll, so a missile that misses from here on can still break when it
    // lands.
    f.struck = true;
    level_cave cave = find_level_cave(&f.wpos);
    // Under rule 1, a shot while either of them stands on a no-fighting grid jails the shooter,
    // provided he can see the target and they are not in one party. The attempt is enough, since
    // the hit roll comes later.
    if (f.firing && cfg.use_pk_rules == 1 && cave &&
        ((cave[p->py][p->px].info & CELL_NO_PK) || (cave[o->py][o->px].info & CELL_NO_PK)) &&
        p->play_vis[q] && !(p->party && p->party == o->party)) {
        p->target_who = 0;
        trap_drop_pack(f.Ind, JAIL_DROP_CHANCE, true);
        imprison(f.Ind, 100, "attempted murder");
        // Prison normally takes him off the level, and shooter() then returns null, which ends the
        // flight before any damage is done.
        if (!(p = shooter(f)))
            return true;
    }
    bool seen = p->play_vis[q] != 0;
    // Each grid flown takes one point off the chance: a chance of 80 is down to 73 after 7 grids.
    // A miss returns false, so the missile flies on to whatever stands behind.
    if (!test_missile_hit(f.chance - f.d, o->ac + o->to_a, seen))
        return false;
    if (f.firing && player_skill_level(o, SKILL_DODGE) > 0) {
        // A percentage, one third of what the target's dodging has over the shooter's level and
        // launcher skill: 90 against level 30 and skill 15 gives (90 - 30 - 15) / 3 = 15. Thrown
        // objects cannot be dodged this way.
        int dodge = (o->dodge_level - p->lev - player_skill_level(p, f.lskill)) / 3;
        if (dodge > 0 && rand_int(100) < dodge) {
            msg_print(q, "You dodge the projectile!");
            if (seen) {
                char who[MONSTER_DESC_SIZE];
                describe_player_for(f.Ind, who, q, 0);
                msg_print_formatted(f.Ind, "The %s dodges %s.", f.name, who);
            }
            return false;
        }
    }
    char text[160];
    int64_t dam = slay_multiplier_player(f.Ind, &f.obj, damroll(f.obj.dd, f.obj.ds), o, text,
                                         sizeof text, !f.firing);
    if (f.firing) {
        if (f.boomerang) {
            // The bow adds nothing to a boomerang, and neither brand nor multiplier applies to it.
            dam += f.obj.to_d + p->to_d_ranged;
        } else {
            if (brand_running(p))
                dam += p->bow_brand_d;
            dam += f.obj.to_d + (f.launcher ? f.launcher->to_d : 0) + p->to_d_ranged;
            // The multiplier comes after the bonuses are added, so brand, missile, launcher and
            // player bonuses are all multiplied along with the dice.
            dam *= f.t;
        }
        dam = missile_critical(f.Ind, f.obj.weight, f.obj.to_h + p->to_h_ranged, hold16(dam));
        // Armour takes off a / 250 of the damage of a shot, at most 150 / 250 or 60 percent. With
        // 100 damage and 100 armour, 40 is taken off and 60 is left. Thrown objects ignore armour
        // here.
        int a = std::min(o->ac + o->to_a, 150);
        dam -= dam * a / 250;
    } else {
        dam += f.obj.to_d;
        dam = missile_critical(f.Ind, f.obj.weight, f.obj.to_h, hold16(dam));
    }
    // Players take a third of the damage, rounded up: 60 becomes 20, 4 becomes 2, and a hit of 1
    // still does 1. Negative damage is raised to 0 first.
    dam = (std::max<int64_t>(dam, 0) + 2) / 3;
    // A wraith's missile cannot hurt a solid player. The hit is still reported and goes through
    // take_hit() with 0.
    if (p->tim_wraith && !o->tim_wraith)
        dam = 0;
    if (seen) {
        char who[MONSTER_DESC_SIZE], by[MONSTER_DESC_SIZE];
        describe_player_for(f.Ind, who, q, 0);
        describe_player_for(q, by, f.Ind, 0);
        msg_print_formatted(f.Ind, "The %s hits %s for \xffy%d \xffwdamage.", f.name, who, (int)dam);
        // strchr() also finds the closing null of its string, so an empty name would count as a
        // vowel without the second test.
        bool vowel = std::strchr("AEIOUaeiou", f.name[0]) && f.name[0];
        msg_print_formatted(q, vowel ? "%^s hits you with an %s for \xffR%d \xffwdamage."
                                     : "%^s hits you with a %s for \xffR%d \xffwdamage.",
                            by, f.name, (int)dam);
        // A negative index means a player on the health bar, a positive one a monster, the same
        // convention as a grid's occupant.
        track_monster_health(f.Ind, -q);
    } else {
        msg_print_formatted(f.Ind, f.firing ? "The %s finds a mark." : "The %s finds a mark!",
                            f.name);
        msg_print_formatted(q, "You are hit by a %s!", f.name);
    }
    if (f.firing) {
        // When only the shooter was hostile, the target now becomes hostile in return. This comes
        // before the damage, while both are sure to be there.
        if (is_hostile_to(f.Ind, q) && !is_hostile_to(q, f.Ind) && o->pvpexception <= 1)
            declare_hostility(q, p->name);
        if (!f.boomerang && brand_running(p) && p->bow_brand_t == BRAND_CONF && !o->resist_conf)
            set_confused(q, o->confused + p->lev);
    }
    take_hit(q, (int)dam, p->name, f.Ind);
    // Called only after the damage is dealt, because the landing blasts may kill the shooter; p
    // must not be used past this point.
    return stops_after_hit(f);
}

// The missile meets a monster. True when the flight stops.
bool strike_monster(flight_type &f, int m_idx)
{
    player_type *p = shooter(f);
    if (!p)
        return true;
    monster_type *m = &monster_list[m_idx];
    // A shot stops at a pet without harming it and before struck is set, so it neither breaks nor
    // ricochets there. A throw does hit pets.
    if (f.firing && m->pet)
        return true;
    // A shot at a monster counts as striking a body, hit or miss (the game
    // ball bounces off unbroken).
    f.struck = f.firing ? !is_game_ball(&f.obj) : true;
    bool seen = p->mon_vis[m_idx] != 0;
    if (!test_missile_hit(f.chance - f.d, m->ac, seen))
        return false;
    const monster_race_type *r = monster_race_of(m);
    char sym = r ? (char)r->d_char : 0;
    // Picks the word for the death message: demons, undead, mindless monsters and those with one
    // of these symbols are destroyed rather than die.
    bool destroyed_word = r && ((r->flags3 & (RF3_DEMON | RF3_UNDEAD)) ||
                                (r->flags2 & RF2_STUPID) || std::strchr("Evg", sym));
    const char *note = destroyed_word ? " is destroyed" : " dies";
    // Half the shots that would hit a reflecting monster are turned away. struck is already set,
    // so the deflected missile may still break or ricochet.
    if (f.firing && r && (r->flags2 & RF2_REFLECTING) && rand_int(100) < 50) {
        msg_print_formatted(f.Ind, "The %s was deflected.", f.name);
        return true;
    }
    char desc[MONSTER_DESC_SIZE];
    // The description is made before the damage, since a dead monster can no longer be described
    // for the messages below.
    describe_monster(f.Ind, desc, m_idx, 0);
    if (seen) {
        msg_print_formatted(f.Ind, "The %s hits %s.", f.name, desc);
        track_monster_health(f.Ind, m_idx);
    } else {
        msg_print_formatted(f.Ind, "The %s finds a mark.", f.name);
    }
    char text[160];
    int64_t dam = slay_multiplier_monster(f.Ind, &f.obj, damroll(f.obj.dd, f.obj.ds), m_idx, text,
                                          sizeof text, !f.firing);
    if (f.firing && !f.boomerang) {
        if (brand_running(p))
            dam += p->bow_brand_d;
        dam += f.obj.to_d + (f.launcher ? f.launcher->to_d : 0) + p->to_d_ranged;
        dam *= f.t;
    } else if (f.firing) {
        dam += f.obj.to_d + p->to_d_ranged;
    } else {
        dam += f.obj.to_d;
    }
    dam = missile_critical(f.Ind, f.obj.weight, f.obj.to_h + (f.firing ? p->to_h_ranged : 0),
                           hold16(dam));
    dam = std::max<int64_t>(dam, 0);
    // A wraith's missile does no damage unless the monster itself passes through walls without
    // tearing them down.
    if (p->tim_wraith && r && !((r->flags2 & RF2_PASS_WALL) && !(r->flags2 & RF2_KILL_WALL)))
        dam = 0;

    // The monster's hit points before the blow, or -1 when this shot cannot drain; the later test
    // of noted >= 0 rests on that.
    int32_t noted = -1;
    if (f.firing && r) {
        uint32_t f1 = 0, f2, f3, f4, f5, esp, g1 = 0;
        get_object_flags(&f.obj, &f1, &f2, &f3, &f4, &f5, &esp);
        // Missile and launcher both count for the vampiric flag, so g1 is kept apart from f1. The
        // other words are scratch and may be overwritten.
        if (f.launcher)
            get_object_flags(f.launcher, &g1, &f2, &f3, &f4, &f5, &esp);
        bool vampiric = ((f1 | g1) & TR1_VAMPIRIC) || (p->vampiric_melee == -1 && rand_int(100) < 33);
        if (vampiric && !(r->flags3 & (RF3_UNDEAD | RF3_NONLIVING)) && !std::strchr("Egv", sym))
            noted = m->hp;
    }
    bool fear = false;
    bool died = hurt_monster_by_player(f.Ind, m_idx, (int)dam, &fear, note);
    // Killing or hurting the monster may have cost the shooter his place on the level, so p is
    // renewed before it is used again.
    if (!(p = shooter(f)))
        return true;
    if (!died && monster_list[m_idx].r_idx) {
        message_pain(f.Ind, m_idx, (int)dam);
        if (noted >= 0 && f.budget > 0) {
            int32_t lost = noted - monster_list[m_idx].hp;
            if (lost > 0) {
                // Healing grows with the hit points really lost, not with the damage rolled. A
                // loss of 48 gives 2d3 plus 1 or 2, so 3 to 8, and the cap below then cuts it to
                // what the shot's budget still holds.
                int heal = rand_int(2) + damroll(2, lost / 16) + 1;
                heal = std::min(heal, f.budget);
                f.budget -= heal;
                // The message appears once per shot, even when ricochets drain more monsters.
                if (!f.drained)
                    msg_print_formatted(f.Ind, "Your shot drains life from %s!", desc);
                f.drained = true;
                hp_player_quiet(f.Ind, heal);
            }
        }
        if (fear)
            report_fright(f.Ind, m_idx, desc);
    }
    return stops_after_hit(f);
}

// Flies the missile from (f.y, f.x) along the line to (f.ty, f.tx). The flush
// rule: firing flushes where d is not a multiple of t (a boomerang on odd
// steps), throwing on odd steps.
void fly(flight_type &f)
{
    level_cave cave = find_level_cave(&f.wpos);
    if (!cave)
        return;
    int hgt, wid;
    level_bounds(&f.wpos, &hgt, &wid);
    // The line is always drawn from the grid where this leg began. A ricochet calls fly() again
    // from the last grid, with a fresh count in d, so it gets the whole range and loses no
    // accuracy for the grids already flown.
    f.y1 = f.y;
    f.x1 = f.x;
    for (f.d = 0; f.d <= f.range;) {
        if (f.y == f.ty && f.x == f.tx)
            break;
        int ny = f.y, nx = f.x;
        step_along_line(&ny, &nx, f.y1, f.x1, f.ty, f.tx);
        // The step is tested before it is taken, so f.y and f.x stay on the last open grid and the
        // missile can drop there.
        if (blocks_flight(cave, hgt, wid, ny, nx)) {
            f.wall = true;
            break;
        }
        f.y = ny;
        f.x = nx;
        f.d++;
        // With t = 3 the steps 1, 2, 4 and 5 are flushed, but 3 and 6 are not. With t = 1 the
        // remainder is 0 each time and nothing is flushed.
        bool flush = (f.firing && !f.boomerang) ? (f.d % f.t) != 0 : (f.d % 2) != 0;
        draw_missile(&f.wpos, &f.obj, f.y, f.x, flush);
        int occ = cave[f.y][f.x].occupant;
        bool stop = false;
        // Negative occupants are players and positive ones monsters. The shooter's own grid is
        // skipped, since a ricochet may fly back over him.
        if (occ < 0 && -occ != f.Ind && player_at_index(-occ)) {
            if (!f.firing && is_game_ball(&f.obj)) {
                f.over = true;
                int q = -occ;
                player_type *o = player_at_index(q);
                // A catch the pack cannot take is a miss.
                object_type ball = f.obj;
                // Four draws in eleven (7 to 10) catch the ball. The pack is given a copy, so that
                // f.obj is still whole for the drop if the catch fails.
                if (rand_int(11) > 6 && can_carry_object(q, &ball) && carry_into_pack(q, &ball) >= 0) {
                    msg_print_formatted_near(q, "\xffy%s catches the ball", o->name);
                    msg_print(q, "\xffyYou catch the ball");
                    return;
                }
                msg_print_formatted_near(q, "\xffr%s misses the ball", o->name);
                msg_print(q, "\xffrYou miss the ball");
                f.obj.keep_on_floor = 1;
                drop_object_near(&f.obj, -1, &f.wpos, f.y, f.x);
                return;
            }
            stop = strike_player(f, -occ);
        } else if (occ > 0 && occ < MAX_M_IDX && monster_list[occ].r_idx) {
            stop = strike_monster(f, occ);
        }
        // A strike can end in the shooter's death, jail or departure, or in the loss of the level,
        // so both are checked before the loop reads the grid again.
        if (!shooter(f) || !find_level_cave(&f.wpos)) {
            // The shooter died or left; the missile falls where it is.
            f.struck = f.struck || stop;
            return;
        }
        cave = find_level_cave(&f.wpos);
        if (stop)
            break;
    }
}

// Keypad directions 1 to 9 without 5, plus 0. Direction 5 is barred because it means the target,
// not a way to fly.
int random_ricochet_direction()
{
    for (int i = 0; i < RICOCHET_DRAWS; i++) {
        int dir = rand_int(10);
        if (dir != 5)
            return dir;
    }
    server_log("Ricochet: no direction drawn in %d tries; back at the shooter.\n", RICOCHET_DRAWS);
    return 0;
}

void aim(const player_type *p, int dir, int *ty, int *tx)
{
    // Direction 5 uses the stored target, so callers must have refreshed it first. For the others
    // the point is far beyond the range and may lie off the level; it only gives the line its
    // slope.
    if (dir == 5) {
        *ty = p->target_row;
        *tx = p->target_col;
    } else {
        *ty = p->py + AIM_STEPS * ddy[dir];
        *tx = p->px + AIM_STEPS * ddx[dir];
    }
}

void spend(player_type *p, int cost)
{
    // At least 1 is charged, so a small share of a turn never makes an action free. The floor
    // keeps the 16-bit energy from wrapping round.
    cost = std::max(cost, 1);
    p->energy = (int16_t)std::max<int>(INT16_MIN, p->energy - cost);
}

// The object a throw takes: a pack slot, or minus a floor object lying on the
// player's grid (any grid of his level when from_anywhere).
object_type *throw_source(player_type *p, int item, bool from_anywhere)
{
    // Only pack slots can be thrown, not worn equipment. Slot 0 takes the value 0, so floor object
    // 0 cannot be named here.
    if (item >= 0)
        return item < INVEN_PACK ? &p->inventory[item] : nullptr;
    if (item <= -MAX_O_IDX)
        return nullptr;
    object_type *o = &o_list[-item];
    if (!o->k_idx)
        return nullptr;
    if (from_anywhere ? !(o->wpos == p->wpos) : object_not_at(o, &p->wpos, p->px, p->py))
        return nullptr;
    return o;
}

// Shared by throwing and kicking. Until the energy is spent a refusal costs the player nothing;
// after that the object has left its stack and must be caught, dropped or shattered.
void throw_object(int Ind, int dir, int item, bool from_anywhere)
{
    player_type *p = player_at_index(Ind);
    if (!p || !find_level_cave(&p->wpos) || !valid_direction(dir))
        return;
    object_type *src = throw_source(p, item, from_anywhere);
    if (!src || !src->k_idx) {
        msg_print(Ind, "\xffrYou cannot throw that.");
        return;
    }
    if (inscription_forbids_command(src->note, 'v')) {
        msg_print(Ind, "The item's inscription prevents it.");
        return;
    }
    // Only an object in the pack can cling to the player; one lying on the floor is not held back
    // by its curse.
    if (item >= 0 && (src->ident & IDENT_CURSED)) {
        uint32_t f1, f2, f3, f4, f5, esp;
        get_object_flags(src, &f1, &f2, &f3, &f4, &f5, &esp);
        if (f4 & TR4_CURSE_NO_DROP) {
            msg_print(Ind, "Hmmm, you seem to be unable to throw it.");
            return;
        }
    }
    if (dir == 5 && !refresh_target(Ind))
        return;
    clear_beginner_level(p, src);
    leave_afk(Ind, p);
    bool ball = is_game_ball(src);
    if (ball) {
        msg_print(Ind, "\xffyYou pass the ball");
        msg_print_formatted_near(Ind, "\xffy%s passes the ball", p->name);
    }

    flight_type f;
    f.Ind = Ind;
    f.id = p->id;
    f.wpos = p->wpos;
    f.obj = *src;
    f.obj.number = 1;
    // The thrown wand takes its share of the stack's charges. This must come before
    // take_from_item(), while the stack still counts the wand that leaves.
    if (src->tval == TV_WAND)
        f.obj.pval = (int16_t)split_wand_charges(src, 1);
    take_from_item(Ind, item, 1);
    describe_object(Ind, f.name, &f.obj, 0, 3);

    int str = std::clamp<int>(p->stat_ind[A_STR], 0, STAT_TABLE_SIZE - 1);
    // Strength against weight, with anything lighter than 10 counted as 10. A table value of 40
    // and a weight of 100 give (40 + 20) * 10 / 100 = 6 grids. The result is capped at 10, and a
    // game ball gets at least 5.
    f.range = ((strength_throw_table[str] + 20) * 10) / std::max<int>(f.obj.weight, 10);
    f.range = std::min(f.range, 10);
    if (ball)
        f.range = std::max(f.range, 5);
    f.chance = p->skill_tht + 3 * p->to_h;
    spend(p, level_action_cost(&p->wpos));
    aim(p, dir, &f.ty, &f.tx);
    flush_player_state(Ind);
    f.y = p->py;
    f.x = p->px;

    message_quiet quiet(p->taciturn_messages != 0);
    fly(f);
    // The ball was caught or has already been dropped by fly(); dropping it here would make a
    // second one.
    if (f.over)
        return;

    int kind_tval = (k_info && f.obj.k_idx > 0 && f.obj.k_idx < MAX_K_IDX)
                        ? k_info[f.obj.k_idx].tval : f.obj.tval;
    bool fragile = kind_tval == TV_POTION || kind_tval == TV_POTION2 || kind_tval == TV_FLASK ||
                   kind_tval == TV_BOTTLE;
    // Fragile things shatter only on a body or a wall. One that merely ran out of range lands
    // whole, with a break chance of 0.
    if (fragile) {
        if (f.struck || f.wall) {
            msg_format_grid_viewers(f.y, f.x, &f.wpos, "The %s shatters!", f.name);
            // Only TV_POTION releases its effect; the other fragile kinds are simply lost.
            if (kind_tval == TV_POTION)
                project_shattered_potion(-Ind, &f.wpos, f.y, f.x, f.obj.sval);
            return;
        }
        drop_player_object(Ind, &f.obj, 0, &f.wpos, f.y, f.x);
        return;
    }
    drop_player_object(Ind, &f.obj, f.struck ? object_break_percent(&f.obj) : 0, &f.wpos, f.y, f.x);
}

} // namespace

// Checks come first, then the energy, then the chances to fail, so being disturbed or fumbling a
// cursed missile costs energy but no ammunition. The flight loop runs once, plus once for each
// ricochet.
void cmd_fire(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p || !find_level_cave(&p->wpos) || !valid_direction(dir))
        return;
    object_type *bow = &p->inventory[INVEN_BOW];
    if (!bow->k_idx) {
        msg_print(Ind, "You have nothing to fire with.");
        return;
    }
    bool boomerang = bow->tval == TV_BOOMERANG;
    // A boomerang is worn in the bow slot and is itself the missile; the quiver is not looked at.
    int slot = boomerang ? INVEN_BOW : INVEN_AMMO;
    object_type *o = &p->inventory[slot];
    if (inscription_forbids_command(o->note, 'f')) {
        msg_print(Ind, "The item's inscription prevents it.");
        return;
    }
    if (!o->k_idx) {
        msg_print(Ind, "Your quiver is empty!");
        return;
    }
    if (!can_use_verbose(Ind, o))
        return;
    if (!boomerang && o->tval != p->tval_ammo) {
        msg_print(Ind, "You cannot fire that!");
        return;
    }
    clear_beginner_level(p, o);
    if (dir == 5 && !refresh_target(Ind))
        return;

    // A shot fired by automatic retaliation does not end the player's AFK state. The mark is
    // cleared at once, so it covers this one shot.
    if (!p->retaliating_shot)
        leave_afk(Ind, p);
    p->retaliating_shot = 0;
    // A count below 1 would divide by nothing: one shot a turn.
    int shots = std::max<int>(p->num_fire, 1);
    // A player with 3 shots pays a third of a turn for each.
    spend(p, level_action_cost(&p->wpos) / shots);
    if (interfere(Ind, boomerang ? 25 : 50))
        return;
    if (!boomerang && (o->ident & IDENT_CURSED) && rand_int(100) < 50) {
        msg_print(Ind, "You somehow failed to fire!");
        return;
    }
    message_quiet quiet(p->taciturn_messages != 0);

    flight_type f;
    f.Ind = Ind;
    f.id = p->id;
    f.wpos = p->wpos;
    f.firing = true;
    f.boomerang = boomerang;
    f.magic = boomerang || is_magic_ammo(o);
    // The drain is shared among the turn's shots: with 3 shots each may heal 10 / 3 = 3.
    f.budget = SHOT_DRAIN_BUDGET / shots;
    f.lskill = launcher_skill(p);
    int ricochets = 0, ricochet_chance = 0;
    // Only slings ricochet: up to 6 times as the skill grows, with a chance of 45 plus up to 50
    // percent each time.
    if (f.lskill == SKILL_SLING && !f.magic) {
        ricochets = std::max<int>(0, player_skill_scaled(p, SKILL_SLING, 6));
        ricochet_chance = player_skill_scaled(p, SKILL_SLING, 50) + 45;
    }

    // The copy must be taken before the stack is touched below, so that the missile in flight
    // keeps its own bonuses.
    f.obj = *o;
    f.obj.number = 1;
    if (!boomerang) {
        if (o->name1) {
            // An artifact stays in the quiver as it is.
        } else if (f.magic) {
            // Magic ammunition is not counted down. Instead, the stack that stays in the quiver
            // loses its ego type, pval and bonuses.
            o->name2 = 0;
            o->pval = 0;
            o->to_d = 0;
            o->to_h = 0;
        } else {
            change_inventory_count(Ind, slot, -1);
        }
        report_inventory_item(Ind, slot);
        remove_empty_inventory_item(Ind, slot);
    }
    describe_object(Ind, f.name, &f.obj, 0, 3);
    // The launcher is copied so that the flight's damage does not depend on what happens to the
    // bow slot in the meantime.
    object_type launcher_copy = *bow;
    if (!boomerang)
        f.launcher = &launcher_copy;

    if (boomerang) {
        f.chance = p->skill_thb + 3 * (p->to_h_ranged + p->to_h + f.obj.to_h);
        f.t = 1;
    } else {
        f.chance = p->skill_thb + 3 * (p->to_h + p->to_h_ranged + f.obj.to_h + bow->to_h);
        // Negative might would make the flush rule divide by nothing.
        f.t = std::max(1, launcher_multiplier(bow) + p->xtra_might);
    }
    // A long bow (3) with 1 extra might gives t = 4 and a range of 30; a boomerang, with t = 1,
    // gets 15.
    f.range = 10 + 5 * f.t;
    aim(p, dir, &f.ty, &f.tx);
    flush_player_state(Ind);
    f.y = p->py;
    f.x = p->px;

    bool broken = false;
    for (;;) {
        fly(f);
        level_cave cave = find_level_cave(&f.wpos);
        // fly() halts on the last open grid, so one more step along the same line tells whether a
        // wall lies next. If so, the explosive missile goes off in front of it.
        if (cave && shooter(f) && is_explosive(&f.obj) && !f.magic) {
            int hgt, wid, ny = f.y, nx = f.x;
            level_bounds(&f.wpos, &hgt, &wid);
            step_along_line(&ny, &nx, f.y1, f.x1, f.ty, f.tx);
            if (blocks_flight(cave, hgt, wid, ny, nx))
                explode_missile(-Ind, &f.obj, &f.wpos, f.y, f.x, f.t);
        }
        p = shooter(f);
        // Chances are in hundredths of a percent, to match rand_int(10000). A bolt's 25 becomes
        // 2500, and a launcher skill scaled to its full 80 leaves 2500 * 20 / 100 = 500, or 5
        // percent. A flight that struck nothing gives 0.
        int64_t j = f.struck ? (int64_t)object_break_percent(&f.obj) * 100 : 0;
        // An unskilled thrower halves the boomerang's 2 percent to 100 in 10000; full skill leaves
        // 200 * 50 / 5000 = 2 in 10000.
        if (boomerang)
            j = j * (2500 - (p ? player_skill_scaled(p, SKILL_BOOMERANG, 2450) : 0)) / 5000;
        else
            j = j * (100 - (p && f.lskill >= 0 ? player_skill_scaled(p, f.lskill, 80) : 0)) / 100;
        // Explosive ammunition is spent whatever it met. Artifacts and magic ammunition are
        // exempted by the next test.
        bool test = (!boomerang && is_explosive(&f.obj)) || rand_int(10000) < j;
        if (test && !f.obj.name1 && (boomerang || !f.magic)) {
            broken = true;
            if (boomerang && p) {
                msg_print_formatted(Ind, "Your %s is destroyed.", f.name);
                change_inventory_count(Ind, INVEN_BOW, -1);
                remove_empty_inventory_item(Ind, INVEN_BOW);
                p->update |= PU_RECALC_BONUS;
                p->window |= PW_PACK_WINDOWS;
            }
        }
        // A ricochet needs a whole missile, a struck body and a shooter still there. An 'R'
        // inscription on the ammunition or the launcher switches it off.
        if (broken || !f.struck || !p || ricochets <= 0 || rand_int(100) >= ricochet_chance ||
            inscription_forbids_command(p->inventory[INVEN_AMMO].note, 'R') ||
            inscription_forbids_command(p->inventory[INVEN_BOW].note, 'R'))
            break;
        ricochets--;
        // Both marks are cleared so that the next leg is judged by its own hits. A leg that
        // strikes nothing ends the chain and cannot break the missile.
        f.struck = false;
        f.wall = false;
        int rdir = random_ricochet_direction();
        // The point is measured from the shooter's grid, while the line starts at the missile's.
        // Direction 0 therefore sends it back towards him.
        f.ty = p->py + AIM_STEPS * ddy[rdir];
        f.tx = p->px + AIM_STEPS * ddx[rdir];
        msg_print_formatted(Ind, "The %s ricochets!", f.name);
    }

    // The way back is only drawn: it strikes nobody, and nothing is picked up at the end, because
    // the boomerang never left the bow slot.
    if (boomerang && !broken && (p = shooter(f))) {
        level_cave cave = find_level_cave(&f.wpos);
        int hgt, wid;
        level_bounds(&f.wpos, &hgt, &wid);
        int sy = f.y, sx = f.x, py = p->py, px = p->px;
        for (int d = 0; d < f.range && cave && !(f.y == py && f.x == px);) {
            int ny = f.y, nx = f.x;
            step_along_line(&ny, &nx, sy, sx, py, px);
            if (blocks_flight(cave, hgt, wid, ny, nx))
                break;
            f.y = ny;
            f.x = nx;
            d++;
            draw_missile(&f.wpos, &f.obj, f.y, f.x, d % 2 != 0);
        }
    }

    int breakage = broken ? 100 : 0;
    // A 'g' inscription sets the breakage to 101 even for a missile that did not break.
    if (inscription_forbids_command(f.obj.note, 'g'))
        breakage = 101;
    // Magic ammunition, artifacts and boomerangs were never taken from their slot, so dropping
    // them would make a second one.
    if (!f.magic && !f.obj.name1 && !boomerang)
        drop_object_near(&f.obj, breakage, &f.wpos, f.y, f.x);
}

void cmd_throw(int Ind, int dir, int item)
{
    throw_object(Ind, dir, item, false);
}

void kick_object(int Ind, int dir, int o_idx)
{
    // Index 0 has to be refused, because its negative is still 0 and would name the first pack
    // slot in throw_object().
    if (o_idx <= 0 || o_idx >= MAX_O_IDX)
        return;
    throw_object(Ind, dir, -o_idx, true);
}

// Percent, used both for throws and, times 100, for shots. The callers apply it only when the
// missile struck something.
int object_break_percent(const object_type *o)
{
    if (o->name1)
        return 0;
    switch (o->tval) {
    case TV_CURIOSITY:
    case TV_LITE:
    case TV_SCROLL:
        return 50;
    case TV_BOTTLE:
    case TV_ORB:
    case TV_POTION:
    case TV_POTION2:
    case TV_FLASK:
    case TV_FOOD:
        return 100;
    case TV_SPIKE:
    case TV_SHOT:
    case TV_BOLT:
    case TV_WAND:
        return 25;
    case TV_BOOMERANG:
        return 2;
    case TV_ARROW:
        return (o->sval == SV_AMMO_GLOWING && !(o->ident & IDENT_CURSED)) ? 0 : 50;
    default:
        return 10;
    }
}

// cmd_fire() adds the player's extra might to this. A launcher not listed multiplies by 1, so the
// damage stays unchanged.
int launcher_multiplier(const object_type *launcher)
{
    switch (launcher->sval) {
    case SV_SLING:
    case SV_SHORT_BOW:
        return 2;
    case SV_LONG_BOW:
    case SV_LIGHT_XBOW:
        return 3;
    case SV_HEAVY_XBOW:
        return 4;
    default:
        return 1;
    }
}

// Does not ask whether the brand is still running; after_strike() checks that before calling. The
// blast happens on the shooter's level, in his name through the negative index.
void explode_fired_ammo(int Ind, int y, int x)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    for (const brand_blast_type &b : brand_blasts) {
        if (b.brand == p->bow_brand_t) {
            project(-Ind, b.rad, &p->wpos, y, x, b.dam, b.typ, b.flg, "");
            return;
        }
    }
}

// Each awake, able enemy next to the player gets its own roll, so a crowd disturbs more often: two
// at 50 percent succeed 75 times in 100. The first success ends the search.
bool interfere(int Ind, int chance)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return false;
    // Full calmness takes off 80 percent of the chance. A scaled skill of 40 turns 50 into (100 -
    // 40) * 50 / 100 = 30.
    int eff = (100 - player_skill_scaled(p, SKILL_CALMNESS, 80)) * chance / 100;
    static const int dirs[8] = {1, 2, 3, 4, 6, 7, 8, 9};
    for (int dir : dirs) {
        int y = p->py + ddy[dir], x = p->px + ddx[dir];
        if (y < 1 || y > 64 || x < 1 || x > 196)
            continue;
        int occ = cave[y][x].occupant;
        char desc[MONSTER_DESC_SIZE];
        if (occ > 0 && occ < MAX_M_IDX && monster_list[occ].r_idx) {
            const monster_type *m = &monster_list[occ];
            const monster_race_type *r = monster_race_of(m);
            if ((r && (r->flags1 & RF1_NEVER_MOVE)) || m->sleep || m->stun || m->confusion ||
                m->fear || m->pet)
                continue;
            if (rand_int(100) >= eff)
                continue;
            describe_monster(Ind, desc, occ, 0);
        } else if (occ < 0 && player_at_index(-occ)) {
            const player_type *q = player_at_index(-occ);
            // Only players this one is hostile to can disturb him; paralysed ones cannot, nor
            // those in the form of a monster that never moves.
            if (!is_hostile_to(Ind, -occ) || q->paralyzed)
                continue;
            if (r_info && q->body_monster > 0 && q->body_monster < MAX_R_IDX &&
                (r_info[q->body_monster].flags1 & RF1_NEVER_MOVE))
                continue;
            if (rand_int(100) >= eff)
                continue;
            describe_player_for(Ind, desc, -occ, 0);
        } else {
            continue;
        }
        msg_print_formatted(Ind, "\xffo%^s interferes with your attempt!", desc);
        return true;
    }
    return false;
}

void explode_trap_missile(int who, const object_type *o_ptr, const worldpos *wpos, int y, int x,
                          int power)
{
    // The pval is the projection type, so a missile without one has nothing to explode with. power
    // takes the place of the launcher's multiplier in the damage.
    if (!o_ptr || !wpos || o_ptr->pval <= 0)
        return;
    explode_missile(who, o_ptr, wpos, y, x, power);
}
