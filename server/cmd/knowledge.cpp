/*
 * Writes the screens on which a player reads what he and others have met, killed, learnt, wear or
 * own, plus the server's settings, and sends the game time as messages. A screen takes one of two
 * routes, and its writer is handed an open file and does not deal with file errors itself.
 * show_temp_screen writes a new file for each request, shows it and removes it. write_info_screen
 * keeps the player's information file, whose path set_info_file stores so that show_info_file can
 * page through it later. The rules for druid, vampire and shaman forms stand first because the
 * kill list uses them to decide which races it marks as learnt.
 */
#include "cmd/knowledge.h"

#include "cmd/house_door.h"
#include "core/calendar.h"
#include "core/files.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/sockbuf.h"
#include "core/tick.h"
#include "core/world_link.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "data/paths.h"
#include "data/text_files.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "monster/monster_select.h"
#include "object/artifact.h"
#include "object/examine.h"
#include "object/house.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/object_name.h"
#include "object/tval.h"
#include "player/guild.h"
#include "player/hostility.h"
#include "player/id_table.h"
#include "player/party.h"
#include "player/player.h"
#include "player/race_class.h"
#include "player/skills.h"
#include "world/towns.h"
#include "world/traps.h"
#include "world/view.h"
#include "world/worldpos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

// The forms a druid learns: from the level on, the monster races named.
struct druid_form_step {
    // The lowest character level at which the races of this step are known.
    int level;
    // Unused places are 0, which is_druid_form skips, so race 0 can never match.
    int races[4];
    // Sent to the player as it stands. The race numbers are written out again in this text, so a
    // change to races needs the same change here.
    const char *told;
};
// The table is read to its end each time and nothing relies on its order except tell_druid_forms,
// which sends the lines in the order they stand here.
static const druid_form_step druid_forms[] = {
    {5, {160, 198}, "\xffGYou know how to change into a Cave Bear (#160) and Panther (#198)"},
    {10, {191, 154}, "\xffGYou know how to change into a Grizzly Bear (#191) and Yeti (#154)"},
    {15, {279, 343}, "\xffGYou know how to change into a Griffon (#279) and Sasquatch (#343)"},
    {20, {414, 335, 963, 901},
     "\xffGYou know how to change into a Werebear (#414), Great Eagle (#335), Aranea (#963) and "
     "White Shark (#901)"},
    {25, {334, 513}, "\xffGYou know how to change into a Wyvern (#334) and Multi-hued Hound (#513)"},
    {30, {440, 641, 482},
     "\xffGYou know how to change into a 5-h-Hydra (#440), Minotaur (#641) and Giant Squid (#482)"},
    {35, {614, 964, 726},
     "\xffGYou know how to change into a 7-h-Hydra (#614), Elder Aranea (#964) and Plasma Hound "
     "(#726)"},
    {40, {688, 640, 740},
     "\xffGYou know how to change into an 11-h-Hydra (#688), Giant Roc (#640) and Lesser Kraken "
     "(#740)"},
    {45, {723, 704, 716},
     "\xffGYou know how to change into a Maulotaur (#723), Winged Horror (#704) and Behemoth "
     "(#716)"},
    {50, {705, 778, 782},
     "\xffGYou know how to change into a Spectral tyrannosaur (#705), Jabberwock (#778) and "
     "Leviathan (#782)"},
};

// Gives two answers: the result says whether the race is a druid form at any level, *known whether
// lev is high enough for it. At level 7, race 160 (step 5) gives true and known, race 191 (step
// 10) gives true but not known, and a race outside the table gives false for both. *known is
// always written, so the caller need not set it first.
bool is_druid_form(int r_idx, int lev, bool *known)
{
    *known = false;
    bool any = false;
    for (const druid_form_step &f : druid_forms)
        for (int r : f.races)
            if (r && r == r_idx) {
                // The search goes on after a match, so a race entered at two steps would count as
                // known from the lower of the two levels.
                any = true;
                if (lev >= f.level)
                    *known = true;
            }
    return any;
}

void tell_druid_forms(int Ind, int lev)
{
    // Sends the line of each step reached, not just the newest: level 12 gets the lines for 5 and
    // 10, and a level below 5 gets none.
    for (const druid_form_step &f : druid_forms)
        if (lev >= f.level)
            msg_print(Ind, f.told);
}

bool vampire_bat_open_to(const player_type *p, int r_idx)
{
    // Race, level and the one bat race must all agree. The character's class plays no part, so
    // callers that treat classes differently have to test the class themselves.
    return p->prace == RACE_VAMPIRE && p->lev >= VAMPIRE_BAT_LEVEL && r_idx == R_IDX_VAMPIRE_BAT;
}

// The races a shaman may take the form of.
static bool is_shaman_form(int r_idx)
{
    // r_idx is used as an index without a range test, so the caller must pass a valid race number.
    const monster_race_type *r = &r_info[r_idx];
    // Being undead or nonliving rules a race out of this test only. Such a race can still be
    // accepted by its symbol in the two tests below.
    if ((r->flags3 & (RF3_GIANT | RF3_DRAGON | RF3_ANIMAL | RF3_DRAGONRIDER)) &&
        !(r->flags3 & (RF3_UNDEAD | RF3_NONLIVING)))
        return true;
    // Races shown as 'E' are accepted whatever their flags, except for these three numbers.
    if (r->d_char == 'E' && r_idx != 514 && r_idx != 815 && r_idx != 975)
        return true;
    return r->d_char == 'G';
}

// The first matching case decides alone, so the order matters. A vampire who is a druid is judged
// by the druid table and never reaches the bat rule, while a vampire shaman is held to the bat.
// Characters outside these cases get true for any race. Kills and mimic skill are not looked at
// here.
bool form_open_to(const player_type *p, int r_idx)
{
    bool known;
    // Both parts are needed: is_druid_form also returns true for a form whose level has not been
    // reached yet.
    if (p->pclass == CLASS_DRUID)
        return is_druid_form(r_idx, p->lev, &known) && known;
    if (p->prace == RACE_VAMPIRE)
        return vampire_bat_open_to(p, r_idx);
    if (p->pclass == CLASS_SHAMAN)
        return is_shaman_form(r_idx);
    return true;
}

// Drops up to four characters from the end of an object's name, the text
// that the shortest description ends with.
static void drop_name_tail(char *name)
{
    size_t n = std::strlen(name);
    // A name of ten characters is cut at index 6. One of four or fewer becomes empty, since n - 4
    // would otherwise give 0 or wrap around, size_t being unsigned.
    name[n > 4 ? n - 4 : 0] = '\0';
}

// A screen written to a fresh temporary file, shown from line on under the
// title and removed at once. Nothing is shown when no file can be made or
// the screen cannot be written whole.
static void show_temp_screen(int Ind, const char *title, int line,
                             void (*write)(int Ind, player_type *p, FILE *f))
{
    // The screen is built again for every request, so a player who pages on with a higher line may
    // read newer figures than on the page before.
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    char path[1024];
    if (make_temp_filename(path, sizeof path) != 0)
        return;
    // Without O_CREAT the open succeeds only on a file that exists already, so make_temp_filename
    // has to have created it. O_NOFOLLOW refuses a symbolic link in its place, and O_CLOEXEC keeps
    // the descriptor from programs the server starts.
    int fd = open(path, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    FILE *f = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!f) {
        // fdopen takes over the descriptor only when it succeeds. After a failure it is still open
        // here and must be closed by hand.
        if (fd >= 0)
            close(fd);
        remove_file(path);
        return;
    }
    write(Ind, p, f);
    // Output is buffered, so a full disk may not show until the flush. ferror adds any failure
    // from an earlier write inside the writer.
    bool written = std::fflush(f) == 0 && !std::ferror(f);
    // fclose stands on the left of && so that it runs even when the screen has already failed.
    // With the operands swapped, a failed screen would leave its file open.
    written = std::fclose(f) == 0 && written;
    if (written)
        show_text_file_titled(Ind, path, title, line);
    // Reached whether or not the screen was shown, so a failed write leaves no file behind either.
    remove_file(path);
}

// A screen written to the player's information file and offered; one that
// could not be written whole is not offered. sym is the symbol the screen
// keeps to, 0 for all.
static void write_info_screen(int Ind, void (*write)(int Ind, player_type *p, FILE *f, char sym),
                              char sym)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    FILE *f = open_info_file(p);
    if (!f)
        return;
    write(Ind, p, f, sym);
    bool written = std::fflush(f) == 0 && !std::ferror(f);
    written = std::fclose(f) == 0 && written;
    // The file is closed before its path is announced, and it is not removed, because
    // show_info_file opens it by that path on later requests.
    if (written)
        set_info_file(Ind, p->infofile);
}

// Works in two steps: mark the artifacts that may be listed, then strike out those that would give
// away an unidentified find. Only what is still marked is printed, in index order.
static void write_artifacts(int Ind, player_type *p, FILE *f)
{
    bool admin = is_admin(p);
    bool listed[MAX_A_IDX] = {};
    // With no artifact table loaded the count is 0 and the screen says that none are witnessed.
    // The smaller bound keeps the index inside both the table and listed.
    int count = a_info ? std::min<int>(max_a_idx, MAX_A_IDX) : 0;
    // existing must be nonzero for everyone. Administrators are spared only the known test, and
    // such entries get the "(unknown)" mark below.
    for (int i = 0; i < count; i++)
        listed[i] = a_info[i].name_offset && a_info[i].existing && (admin || a_info[i].known);
    // An artifact someone carries unidentified is nobody's news yet.
    for (int n = 1; n <= NumPlayers; n++) {
        const player_type *q = player_at_index(n);
        if (!q)
            continue;
        // Only pack slots are searched, so an unidentified artifact that is being worn does not
        // strike its entry out. The strike holds for administrators as well.
        for (int s = 0; s < INVEN_PACK; s++) {
            const object_type *o = &q->inventory[s];
            if (o->k_idx && o->name1 >= 1 && o->name1 <= 254 && !(o->ident & IDENT_KNOWN))
                listed[o->name1] = false;
        }
    }
    bool any = false;
    for (int i = 0; i < count; i++) {
        if (!listed[i])
            continue;
        any = true;
        char name[OBJECT_NAME_LEN];
        if (describe_artifact_known(Ind, name, i))
            drop_name_tail(name);
        if (admin)
            std::fprintf(f, "(%3d) (%3d)", i, a_info[i].existing);
        std::fprintf(f, "     The %s%s\n", name, admin && !a_info[i].known ? " (unknown)" : "");
    }
    if (!any)
        std::fprintf(f, "No artifacts are witnessed so far.\n");
}

void show_artifacts_seen(int Ind, int line)
{
    show_temp_screen(Ind, "Artifacts Seen", line, write_artifacts);
}

// Collects the races first and prints afterwards, because the list is sorted by level and not by
// race number. Killers are looked up among the players now in the game.
static void write_uniques(int Ind, player_type *p, FILE *f)
{
    bool admin = is_admin(p);
    std::fprintf(f, "\xffU======== Unique Monster List ========\n");
    std::vector<int> races;
    if (r_info)
        for (int i = 1; i <= 1150 && i < MAX_R_IDX; i++) {
            const monster_race_type *r = &r_info[i];
            // A unique appears once it has been seen, killed or not, provided its monster set is
            // in use.
            if ((r->flags1 & RF1_UNIQUE) && r->seen_count && monster_set_enabled(r))
                races.push_back(i);
        }
    std::sort(races.begin(), races.end(), [](int a, int b) {
        // The key puts the level first and the race number second: level 10, race 50 gives 30050,
        // ahead of level 11, race 1 with 33001. This works because race numbers here stay at 1150
        // or below, well under 3000.
        int64_t ka = (int64_t)r_info[a].level * 3000 + a, kb = (int64_t)r_info[b].level * 3000 + b;
        return ka < kb;
    });
    for (int i : races) {
        const monster_race_type *r = &r_info[i];
        std::fprintf(f, "\xffw");
        if (admin)
            std::fprintf(f, "(%4d) ", i);
        const char *colour = r->level < 100 ? "" : r->level == 100 ? "\xffv" : "\xffs";
        std::fprintf(f, "%s%s has been killed by", colour, r_name + r->name);
        int killers = 0;
        // Remembers that the last thing printed was the line break after a full row of four names.
        // With four killers no further break follows; with five, the fifth name still needs one.
        bool broke = false;
        for (int n = 1; n <= NumPlayers; n++) {
            const player_type *q = player_at_index(n);
            // A dungeon master's kills are left out unless the asker is a dungeon master too;
            // being another kind of administrator is not enough.
            if (!q || !q->r_killed[i] || (q->admin_dm && !p->admin_dm))
                continue;
            if (!killers)
                std::fprintf(f, ":\n");
            // Pads or cuts the name to exactly 16 characters so that the four columns line up.
            std::fprintf(f, "\xff%c  %-16.16s", n == Ind ? 'G' : 'B', q->name);
            broke = false;
            if (++killers % 4 == 0) {
                std::fprintf(f, "\n");
                broke = true;
            }
        }
        // Reached when nobody listed has the kill. A nonzero slain_total still proves that someone
        // did it, hence "Somebody".
        if (!killers)
            std::fprintf(f, r->slain_total ? " Somebody." : " Nobody.");
        if (!broke)
            std::fprintf(f, "\n");
    }
    if (races.empty())
        std::fprintf(f, "\xffw" "No uniques are witnessed so far.\n");
}

void show_unique_kills(int Ind, int line)
{
    show_temp_screen(Ind, "Known Uniques", line, write_uniques);
}

// Writes the entry without a closing line break, so the caller can add to the last line or end it.
// The title part usually starts a second line, depending on the character's mode.
void player_list_line(FILE *f, const player_type *q, bool admin_titles)
{
    const char *race = q->prace < MAX_RACE ? race_adjectives[q->prace] : "";
    std::fprintf(f, "  %s the ", q->name);
    std::fprintf(f, "%s %s ", race, player_title(q->pclass, q->lev, q->male));
    bool marked = false;
    // The first mark opens the bracket and later ones add a comma, giving for example "   (PK,
    // AFK". The bracket is closed after the last test, and only if something was marked.
    auto mark = [&](const char *text) {
        std::fprintf(f, marked ? ", %s" : "   (%s", text);
        marked = true;
    };
    if (cfg.use_pk_rules == 1) {
        // The order decides: a wish or permission wins over everything, then a character who has
        // not switched is SAFE. One who has switched is shown as Newbie below level 5 or Killable
        // from 5 on, but gets no mark while tim_pkill is still running.
        if (q->pkill & (PKILL_WISH | PKILL_ALLOWED))
            mark("PK");
        else if (!(q->pkill & PKILL_SWITCHED))
            mark("SAFE");
        else if (!q->tim_pkill)
            mark(q->lev < 5 ? "Newbie" : "Killable");
    }
    if (q->silent_mode)
        mark("Silent");
    if (q->afk)
        mark("AFK");
    if (q->private_mode)
        mark("Private mode");
    if (marked)
        std::fprintf(f, ")");
    // The bat symbol needs fruit_bat to be exactly 1, whereas the word "Batty" further down
    // appears for any nonzero value.
    std::fprintf(f, q->fruit_bat == 1 ? "\xff%cb" : "\xff%c@",
                 color_index_to_letter(class_color(q->pclass)));

    const char *title;
    // The string is split after \xff because a hex escape takes in every hex digit that follows,
    // and the b would become part of the number. The same holds for the strings with D and B
    // below.
    if (admin_titles && q->admin_wiz)
        title = "\xff" "bDungeon Wizard\xffU ";
    else if (admin_titles && q->admin_dm)
        title = q->male ? "\xff" "bDungeon Master\xffU " : "\xff" "bDungeon Mistress\xffU ";
    else if (q->total_winner && (q->mode & (MODE_HARD | MODE_NO_GHOST)))
        title = q->male ? "\xffvEmperor\xffU " : "\xffvEmpress\xffU ";
    else if (q->total_winner)
        title = q->male ? "\xffvKing\xffU " : "\xffvQueen\xffU ";
    else
        title = q->male ? "Male " : "Female ";
    // The line break and the mark of the character's mode carry the title.
    switch (q->mode) {
    case 0: std::fprintf(f, "\n\xffW  *%s\xffU ", title); break;
    case 2:
    case 6: std::fprintf(f, "\n\xffr  *%s\xffU ", title); break;
    case 4: std::fprintf(f, "\n\xff" "D  *%s\xffU ", title); break;
    case 8: std::fprintf(f, "\n\xff" "B  *%s\xffU ", title); break;
    // Any other combination of modes prints the title on the same line, with neither line break
    // nor star.
    default: std::fprintf(f, "%s", title); break;
    }
    const char *batty = q->fruit_bat ? "Batty " : "";
    // The range test comes before party_table is indexed. Party 0 means no party, so such a
    // character gets the level alone.
    if (q->party > 0 && q->party < MAX_PARTIES)
        std::fprintf(f, "%sLevel %d, Party: '%s%s\xffU'", batty, q->lev,
                     party_table[q->party].mode == PARTY_IRON_TEAM ? "\xffs" : "",
                     party_table[q->party].name);
    else
        std::fprintf(f, "%sLevel %d", batty, q->lev);
}

// Whether a dungeon master stays off the lists shown to this asker.
static bool hidden_master(const player_type *q, const player_type *asker)
{
    return is_hidden_dm(q) && !is_admin(asker);
}

static bool same_party(const player_type *a, const player_type *b)
{
    // The first test matters: two characters without a party both hold 0 and would otherwise count
    // as companions.
    return a->party && a->party == b->party;
}

// Goes through the players in index order and widens each entry by what the asker may know: place
// for himself, his party and administrators, guild and quest mark for himself, his guild and
// administrators.
static void write_player_list(int Ind, player_type *p, FILE *f)
{
    bool admin = is_admin(p);
    for (int n = 1; n <= NumPlayers; n++) {
        const player_type *q = player_at_index(n);
        if (!q || hidden_master(q, p))
            continue;
        bool own = n == Ind, party = same_party(p, q);
        // The first match wins, so a party member stays 'B' even when he is also hostile.
        char colour = own ? 'G' : party ? 'B' : is_hostile_to(Ind, n) ? 'r' : 'w';
        std::fprintf(f, "\xff%c", colour);
        player_list_line(f, q, true);
        std::fprintf(f, "\n\xffU");
        if (admin)
            std::fprintf(f, "  (%d)", n);
        // Where a character plays from is for the administrators' eyes.
        std::fprintf(f, " %s", q->inval ? "(I)" : "   ");
        if (admin)
            std::fprintf(f, " %s@%s", q->accountname, q->hostname);
        if (own || party || admin)
            std::fprintf(f, "  {[%d,%d] %s}", q->panel_row, q->panel_col,
                         describe_worldpos(admin ? Ind : -Ind, &q->wpos));
        // Guild 0 is no guild, so two characters without one do not count as fellows. The asker's
        // own entry passes the next test regardless, which is why the guild number is checked
        // again before the table is read.
        bool guild = q->guild && q->guild == p->guild;
        if (own || guild || admin) {
            if (q->guild > 0 && q->guild < MAX_GUILDS)
                std::fprintf(f, " [%s]", guild_table[q->guild].name);
            std::fprintf(f, " \xff%c", q->quest_id ? 'Q' : ' ');
        }
        if (q->afk && q->afk_msg[0])
            std::fprintf(f, "\n     \xffU(%s)\n", q->afk_msg);
        else
            std::fprintf(f, "\n\n");
    }
    // Players of other servers come after the local ones, and only when the setting asks for them.
    if (cfg.worldd_plist)
        list_remote_players(f);
}

void show_player_list(int Ind, int line)
{
    show_temp_screen(Ind, "Player list", line, write_player_list);
}

// Whether the asker makes out the player's equipment.
static bool sees_equipment(const player_type *p, const player_type *q, char colour)
{
    // Settled in stages: first whether the player can be looked at at all, then whether his
    // invisibility hides him. The colour handed in is the one write_equipment picked, so a change
    // of colours there changes who is visible here.
    bool admin = is_admin(p);
    // 'B' is a party member and 'w' a character below level 10 who is neither in the party nor
    // hostile.
    bool friendly = colour == 'B' || colour == 'w';
    // The coordinates are tested before they index cave_flag, so the order of these conditions
    // must stay.
    bool in_view = p->wpos == q->wpos && q->py >= 0 && q->py < MAX_HGT &&
                   q->px >= 0 && q->px < MAX_WID && (p->cave_flag[q->py][q->px] & GRID_IN_VIEW);
    if (!(friendly || admin || in_view))
        return false;
    if (!q->invis || friendly || admin)
        return true;
    const object_type *cloak = &q->inventory[INVEN_OUTER];
    // Seeing invisible settles it unless the target wears the cloak of unseeing. In that case, or
    // without the ability, the level roll below is the last chance.
    if (p->see_inv && !(cloak->k_idx && cloak->tval == TV_CLOAK && cloak->sval == SV_CLOAK_UNSEEING))
        return true;
    // An asker of level 40 looking at a level 20 player needs a roll of 1 to 40 to come out at 10
    // or less, one chance in four. A target above the asker's level is never made out this way.
    // Each request rolls afresh, so an entry may come and go between pages.
    return q->lev <= p->lev && rand_int(p->lev) + 1 <= q->lev / 2;
}

static void write_equipment(int Ind, player_type *p, FILE *f)
{
    bool admin = is_admin(p);
    for (int n = 1; n <= NumPlayers; n++) {
        const player_type *q = player_at_index(n);
        // Stricter than the player list: a hidden dungeon master is shown here only to another
        // dungeon master, not to every administrator. The asker's own equipment is left out.
        if (!q || n == Ind || (is_hidden_dm(q) && !p->admin_dm))
            continue;
        // Picked before the visibility test because sees_equipment depends on it. Party comes
        // before hostility and hostility before low level, so a hostile level 5 character is 'r'
        // and not 'w'.
        char colour = same_party(p, q)          ? 'B'
                      : is_hostile_to(Ind, n) ? 'r'
                      : q->lev < 10            ? 'w'
                                               : 'G';
        if (!sees_equipment(p, q, colour))
            continue;
        std::fprintf(f, "\xff%c", colour);
        player_list_line(f, q, true);
        std::fprintf(f, "\n");
        const object_type *tool = &q->inventory[INVEN_TOOL];
        bool wrapped = !admin && tool->k_idx && tool->tval == TV_TOOL && tool->sval == SV_TOOL_WRAPPING;
        // A wrapping leaves only INVEN_WIELD and the slot after it in view. Administrators see
        // through it.
        int last = wrapped ? INVEN_WIELD + 1 : INVEN_TOTAL - 1;
        // For administrators the loop starts at slot 0 and so takes in the pack, whose lines get
        // the colour 'o' instead of 'w'.
        for (int s = admin ? 0 : INVEN_WIELD; s <= last; s++) {
            const object_type *o = &q->inventory[s];
            if (!o->k_idx)
                continue;
            char name[OBJECT_NAME_LEN];
            describe_object(Ind, name, o, 1, s >= INVEN_WIELD ? 19 : 3);
            std::fprintf(f, "\xff%c %s\n", s >= INVEN_WIELD ? 'w' : 'o', name);
        }
        if (wrapped)
            std::fprintf(f, "\xff%c (Covered by a grubby wrapping)\n", 'D');
        std::fprintf(f, "\xff%c\n", 'w');
    }
}

void show_player_equipment(int Ind, int line)
{
    show_temp_screen(Ind, "Someone's equipments", line, write_equipment);
}

// Makes a finished file the one that show_info_file will show. A later call replaces the path, so
// a player has one such file at a time.
void set_info_file(int Ind, const char *path)
{
    player_type *p = player_at_index(Ind);
    if (!p || !path)
        return;
    std::snprintf(p->shown_file, sizeof p->shown_file, "%s", path);
    // Path and flag are set before the client is told, so that a request coming back at once finds
    // both in place.
    p->special_file_type = 1;
    send_special_other(Ind);
}

void show_info_file(int Ind, int line)
{
    player_type *p = player_at_index(Ind);
    // Until set_info_file has set the flag there is no path to show, and the request is dropped.
    if (!p || !p->special_file_type)
        return;
    show_text_file_titled(Ind, p->shown_file, "Extra Info", line);
}

static bool knows_sector(const player_type *p, int x, int y)
{
    // The map holds one bit per sector, row by row, lowest bit first: x 10, y 0 is bit 10, found
    // in byte 1 as bit 2. Nothing checks the range, so both coordinates must already lie inside
    // the wilderness.
    int bit = y * MAX_WILD_X + x;
    return (p->wild_map[bit / 8] >> (bit % 8)) & 1;
}

static const char *stack_kind_name(const level_stack_type *s)
{
    // A missing stack, missing tables or a kind beyond the table give an empty name rather than
    // null, so callers can compare and print the result directly.
    if (!s || !d_info || !d_name || s->kind >= max_d_idx)
        return "";
    return d_name + d_info[s->kind].name;
}

// Lists dungeons by walking the whole wilderness row by row, then towns from their own list.
// Players see the sectors they know; administrators see all of them along with the level figures.
static void write_dungeons_towns(int, player_type *p, FILE *f, char)
{
    bool admin = is_admin(p);
    static const char *const SHORES = "The Shores of Valinor";
    std::fprintf(f, "======== Dungeon(s) ========\n\n");
    // A level counts as 50 feet, so level 20 is printed as 1000 ft.
    std::fprintf(f, "The deepest/highest point you've ever reached: %d ft (Lv %d)\n",
                 p->max_dlv * 50, p->max_dlv);
    std::fprintf(f, "\n");
    for (int y = 0; y < MAX_WILD_Y; y++)
        for (int x = 0; x < MAX_WILD_X; x++) {
            if (!admin && !knows_sector(p, x, y))
                continue;
            const wild_sector_type *w = &wild_grid[y][x];
            // For players this tower hides its whole sector, including a dungeon at the same
            // place. The second test inside the loop catches a dungeon that bears the name itself.
            if (!admin && w->tower && std::strcmp(stack_kind_name(w->tower), SHORES) == 0)
                continue;
            // Tower first, then dungeon; either may be null, and a sector with both gets two
            // lines.
            for (const level_stack_type *s : {w->tower, w->dungeon}) {
                if (!s)
                    continue;
                const char *name = stack_kind_name(s);
                if (!admin && std::strcmp(name, SHORES) == 0)
                    continue;
                std::fprintf(f, " (%3d, %3d) %-30s", x, y, name);
                if (admin) {
                    int req = d_info && s->kind < max_d_idx ? d_info[s->kind].min_player_level : 0;
                    std::fprintf(f, "  Lev: %3d~%3d  Req: %3d  type: %3d", s->base_level,
                                 s->base_level + s->floor_count - 1, req, s->kind);
                }
                std::fprintf(f, "\n");
            }
        }
    std::fprintf(f, "\n");
    std::fprintf(f, "\n\n======== Town(s) ========\n\n");
    for (int i = 0; i < town_count; i++) {
        const town_site_type *t = &town_list[i];
        // Must come before knows_sector, which does not check its coordinates. A town placed
        // outside the map is left out for administrators too.
        if (t->x < 0 || t->x >= MAX_WILD_X || t->y < 0 || t->y >= MAX_WILD_Y)
            continue;
        if (!admin && !knows_sector(p, t->x, t->y))
            continue;
        const char *kind = t->type >= 0 && t->type < TOWN_KINDS ? town_kind_table[t->type].name : "";
        std::fprintf(f, " (%3d, %3d) : %-15s", t->x, t->y, kind ? kind : "");
        if (admin)
            std::fprintf(f, "  Lev: %d", t->baselevel);
        if (t->x == p->home_town_x && t->y == p->home_town_y)
            std::fprintf(f, "  (default recall point)");
        std::fprintf(f, "\n");
    }
}

void show_dungeons_towns(int Ind)
{
    write_info_screen(Ind, write_dungeons_towns, '\0');
}

// Turns the configuration into sentences. Most lines appear only when their setting is switched
// on, so a missing line also tells the reader something; the last block is for administrators.
static void write_server_settings(int, player_type *p, FILE *f, char)
{
    bool admin = is_admin(p);
    const server_opts &o = cfg;
    std::fprintf(f, "%s\n", version_text ? version_text : "");
    std::fprintf(f, "======== Server Settings ========\n\n");
    std::fprintf(f, "Server notes: %s\n", o.server_notes ? o.server_notes : "");
    // The percentage is measured against 60 frames per second: 75 gives (7500 - 6000) / 60 = +25%.
    std::fprintf(f, "Game speed(FPS): %d (%+d%%)\n", o.fps, (o.fps * 100 - 6000) / 60);
    // A factor of 5 is the zero point here, so 7 is shown as +40%.
    std::fprintf(f, "Players' running speed is boosted (x%d, ie. %+d%%).\n", o.running_speed,
                 o.running_speed * 20 - 100);
    // A rate of 3 is the zero point: 5 gives 200 / 3, cut to +66%.
    std::fprintf(f, "While 'resting', HP/SP recovers %d times quicker (%+d%%)\n", o.resting_rate,
                 (o.resting_rate * 100 - 300) / 3);
    if (o.party_xp_boost)
        std::fprintf(f, "Party members get boosted exp(factor %d).\n", o.party_xp_boost);
    switch (o.replace_hiscore) {
    case 0: std::fprintf(f, "High-score entries are added to the high-score table.\n"); break;
    case 1: std::fprintf(f, "Newer high-score entries replace old entries.\n"); break;
    case 2:
        std::fprintf(f, "Only higher & newer high-score entries replace old entries.\n"
                        "(Otherwise the new entry is ignored).\n");
        break;
    default: break;
    }
    if (!o.maximize)
        std::fprintf(f, "This server is *NOT* maximized!\n");
    std::fprintf(f, "\n");

    if (o.newbies_cannot_drop)
        std::fprintf(f, "Players under exp.level %d are not allowed to drop items/gold.\n",
                     o.newbies_cannot_drop);
    if (o.spell_interfere)
        std::fprintf(f, "Monsters adjacent to you have %d%% chance of interfering your spellcasting.\n",
                     o.spell_interfere);
    if (o.spell_stack_limit)
        std::fprintf(f, "Duration of assistance spells is limited to %d turns.\n", o.spell_stack_limit);
    // 999 stands for no limit, so the line is left out.
    if (o.clone_summoning != 999)
        std::fprintf(f, "Monsters may summon up to %d times until the summons start to become clones.\n",
                     o.clone_summoning);
    if (o.use_pk_rules == 1)
        std::fprintf(f, "You should use /pk first to attack other players.\n");
    else if (o.use_pk_rules == 2)
        std::fprintf(f, "You are not allowed to attack/rob other players.\n");
    else
        std::fprintf(f, "You can attack/rob other players(but not recommended).\n");
    if (o.no_ghost)
        std::fprintf(f, "You disappear the moment you die, without becoming a ghost.\n");
    if (o.lifes)
        std::fprintf(f, "Players with ghosts can be resurrected up to %d times until their soul\n"
                        " will escape and their bodies will be permanently destroyed.\n",
                     o.lifes);
    // 0 means no limit here, so it must not reach the other sentence, which would read level/0.
    if (o.houses_per_player == 0)
        std::fprintf(f, "Players may own as many houses at once as they like.\n");
    else
        std::fprintf(f, "Players may own up to level/%d houses (caps at level 50) at once.\n",
                     o.houses_per_player);
    std::fprintf(f, "\n");

    if (o.henc_strictness) {
        std::fprintf(f, "Monster exp for non-kings is affected in the following way:\n");
        // The levels build on one another: 1 prints the last of these sentences, 2 the last two, 3
        // the last three and 4 all four. A value outside 1 to 4 leaves the heading with nothing
        // under it.
        int h = o.henc_strictness;
        if (h == 4)
            std::fprintf(f, "Monster exp value adjusts towards highest player on the same dungeon level.\n");
        if (h == 3 || h == 4)
            std::fprintf(f, "Non-sleeping monsters adjust to highest player within their awareness area.\n");
        // Without a limit on support spells the sentence falls back to 200 turns.
        if (h >= 2 && h <= 4)
            std::fprintf(f, "Level of a player casting support spells on you affects exp for %ld turns.\n",
                         (long)(o.spell_stack_limit ? o.spell_stack_limit : 200));
        if (h >= 1 && h <= 4)
            std::fprintf(f, "Monsters' exp value is affected by highest attacking or targetted player.\n");
        std::fprintf(f, "\n");
    }

    std::fprintf(f, "The floor will be erased about %d~%d seconds after you left.\n", o.anti_scum,
                 o.anti_scum + 10);
    if (o.level_unstatic_chance)
        std::fprintf(f, "When saving in dungeon, the floor is kept for %dx(level) minutes.\n",
                     o.level_unstatic_chance);
    if (o.min_unstatic_level > 0)
        std::fprintf(f, "Shallow dungeon(till %d) will never be saved. Save in town!\n",
                     o.min_unstatic_level);
    // 201 or more switches the rule off, and the line goes with it.
    if (o.preserve_death_level < 201)
        std::fprintf(f, "Site of death under level %d will be static, allowing others to loot it.\n",
                     o.preserve_death_level);
    std::fprintf(f, "\n");

    if (o.anti_cheeze_pickup)
        std::fprintf(f, "Items cannot be transferred to a character of too low a level.\n");
    if (o.surface_item_removal)
        std::fprintf(f, "Items on the world surface will be removed after %d minutes.\n",
                     o.surface_item_removal);
    if (o.dungeon_item_removal)
        std::fprintf(f, "Items on a dungeon/tower floor will be removed after %d minutes.\n",
                     o.dungeon_item_removal);
    std::fprintf(f, "\n");

    // The general rule already covers houses and the wild, so the two narrower sentences are
    // printed only when it is off.
    if (o.anti_arts_hoard) {
        std::fprintf(f, "True artifacts will disappear if you drop/leave them.\n");
    } else {
        if (o.anti_arts_house)
            std::fprintf(f, "True artifacts will disappear if you drop/leave them inside a house.\n");
        if (o.anti_arts_wild)
            std::fprintf(f, "True artifacts will disappear if they are left behind in the wild.\n");
    }
    if (o.anti_arts_pickup)
        std::fprintf(f, "Artifacts cannot be transferred to a character of too low a level.\n");
    if (o.anti_arts_send)
        std::fprintf(f, "Artifacts cannot be sent via telekinesis.\n");

    if (o.retire_timer == 0)
        std::fprintf(f, "The game ends the moment you beat the final foe, Morgoth.\n");
    else if (o.retire_timer > 0)
        std::fprintf(f, "The winner will automatically retire after %d minutes.\n", o.retire_timer);
    // A negative timer prints neither sentence above, since the game neither ends at once nor
    // retires the winner, but the rules for winners still apply and are listed.
    if (o.retire_timer != 0) {
        if (o.kings_etiquette)
            std::fprintf(f, "The winner is not allowed to carry/use static artifacts(save Grond/Crown).\n");
        if (o.fallenkings_etiquette)
            std::fprintf(f, "Fallen winners are not allowed to carry/use static artifacts.\n");
        if (o.unique_respawn_time)
            std::fprintf(f, "After winning the game, unique monsters will resurrect randomly.(%d)\n",
                         o.unique_respawn_time);
    }
    std::fprintf(f, "\n");

    struct monster_set_line {
        int share;
        const char *name;
    };
    // The position matters: the last entry is held back from ordinary players by the loop below. A
    // set added after it would take over that treatment and reveal the pet line.
    const monster_set_line sets[] = {
        {o.vanilla_monsters, "  Vanilla-ostgard(default) monsters"},
        {o.vorn_monsters, "  Orlith Ostgard additions"},
        {o.sarth_monsters, "  Vodazevaziv additions"},
        {o.myr_monsters, "  Mirefold additions"},
        {o.vesk_monsters, "  Vesk-monsters"},
        {o.joke_monsters, "  Joke-monsters"},
        {o.pet_monsters, "  Pet/neutral monsters"},
    };
    std::fprintf(f, "Monsters:\n");
    for (size_t i = 0; i < sizeof sets / sizeof sets[0]; i++) {
        const monster_set_line &s = sets[i];
        // Administrators see every nonzero share with its figure. Others see only the name, and
        // only from 16 percent up.
        if (admin && s.share)
            std::fprintf(f, "%s (%d%%)\n", s.name, s.share);
        else if (!admin && s.share > 15 && i + 1 < sizeof sets / sizeof sets[0])
            std::fprintf(f, "%s\n", s.name);
    }
    std::fprintf(f, "\n");

    if (o.public_rfe)
        std::fprintf(f, "You can see RFE files via '~e' command.\n");
    if (o.door_bump_open & BUMP_OPENS_DOORS)
        std::fprintf(f, "easy_open is allowed.\n");
    else
        std::fprintf(f, "You should use 'o' command explicitly to open a door.\n");
    if (o.door_bump_open & BUMP_DISARMS_TRAPS)
        std::fprintf(f, "easy_disarm is allowed.\n");
    if (o.door_bump_open & BUMP_WALKS_HOUSE_DOORS)
        std::fprintf(f, "You can 'walk through' your house door.\n");

    if (admin) {
        std::fprintf(f, "\n");
        std::fprintf(f, "==== Administrative or hidden settings ====\n");
        std::fprintf(f, "dun_unusual: %d (default = 200)\n", o.dun_unusual);
        // Ten times store_turns over the frame rate gives seconds: 600 at 60 frames is 100. The
        // test for 0 avoids a division by zero.
        std::fprintf(f, "Stores change their inventory every %d seconds(store_turns=%d).\n",
                     o.fps ? o.store_turns * 10 / o.fps : 0, o.store_turns);
        std::fprintf(f, "starting town: location [%d, %d], baselevel(%d)\n", o.town_x, o.town_y,
                     o.town_base);
        std::fprintf(f, "Bree dungeon: baselevel(%d) depth(%d)\n", o.dun_base, o.dun_max);
        if (o.auto_purge)
            std::fprintf(f, "Non-used monsters/objects are purged every 24H.\n");
        if (o.report_to_meta)
            std::fprintf(f, "Reporting to the meta-server.\n");
        std::fprintf(f, o.secret_dungeon_master ? "Dungeon Master is hidden.\n"
                                                : "Dungeon Master is *SHOWN*!!\n");
    }
}

void show_server_settings(int Ind)
{
    write_info_screen(Ind, write_server_settings, '\0');
}

// Lists the races killed together with the forms the character has by class or race, and tells for
// each whether it can be taken as a form yet. Uniques are left out, as they have a screen of their
// own.
static void write_kill_counts(int, player_type *p, FILE *f, char sym)
{
    std::fprintf(f, "\xffG");
    if (sym)
        std::fprintf(f, "======== Killed List for Monster Group '%c' ========\n", sym);
    else
        std::fprintf(f, "======== Killed List ========\n");
    bool druid = p->pclass == CLASS_DRUID, vampire = p->prace == RACE_VAMPIRE;
    // Mimic skill on a scale up to 100, so that it can be compared directly with a race's level.
    int mimic = player_skill_scaled(p, SKILL_MIMIC, 100);
    int64_t total = 0;
    int listed = 0;
    for (int i = 1; r_info && i < MAX_R_IDX; i++) {
        const monster_race_type *r = &r_info[i];
        // The symbol is cast because plain char may be signed: a symbol above 127 would otherwise
        // be negative and never equal the unsigned d_char.
        if (!r->name || (sym && r->d_char != (uint8_t)sym) || (r->flags1 & RF1_UNIQUE))
            continue;
        int k = p->r_killed[i];
        bool known = false;
        bool druid_form = druid && is_druid_form(i, p->lev, &known) && known;
        bool bat = vampire_bat_open_to(p, i);
        // A druid's known forms and the vampire's bat are listed even without a single kill, since
        // they do not have to be earned by killing.
        if (k <= 0 && !druid_form && !bat)
            continue;
        listed++;
        total += k;
        const char *name = r_name + r->name;
        std::fprintf(f, "(%4d) ", i);
        // Plain lines carry no word about learning. A race is plain when the mimic skill is 0 or
        // below its level, unless it is a known druid form, or when the character's class or race
        // does not admit it as a form, however high the skill.
        bool plain = ((mimic == 0 || mimic < r->level) && !druid_form) || (druid && !druid_form) ||
                     (vampire && !bat) || (p->pclass == CLASS_SHAMAN && !is_shaman_form(i));
        if (plain)
            std::fprintf(f, "%-30s : %d\n", name, k);
        else if (r->level - k > 0 && !druid_form && !bat)
            std::fprintf(f, "%-30s : %d (%d more to go)\n", name, k, r->level - k);
        else if (i == p->body_monster)
            std::fprintf(f, "\xffG%-30s : %d  ** Your current form **\n", name, k);
        else
            std::fprintf(f, "\xffU%-30s : %d (learnt)\n", name, k);
    }
    if (listed)
        std::fprintf(f, "\nTotal : %lld\n", (long long)total);
    else
        std::fprintf(f, "Nothing so far.\n");
}

void show_kill_counts(int Ind, const char *symbol)
{
    // Only the first character of symbol counts. A null symbol becomes 0, which lists all groups.
    write_info_screen(Ind, write_kill_counts, symbol ? symbol[0] : '\0');
}

// The flavoured kinds of the symbol (any without one) that pass the test, by
// tval and then sval.
static std::vector<int> flavoured_kinds(char sym, bool (*wanted)(const player_type *, int),
                                        const player_type *p)
{
    // wanted is a plain function pointer, so a test passed in cannot capture anything. That is why
    // the player is handed through as an argument.
    std::vector<int> kinds;
    if (!k_info)
        return kinds;
    // Starts at 1 because kind 0 marks an empty slot.
    for (int k = 1; k < max_k_idx; k++) {
        const object_kind_type *kind = &k_info[k];
        if (!kind->name_offset || !kind->flavoured || (sym && kind->symbol != (uint8_t)sym))
            continue;
        if (wanted(p, k))
            kinds.push_back(k);
    }
    std::sort(kinds.begin(), kinds.end(), [](int a, int b) {
        if (k_info[a].tval != k_info[b].tval)
            return k_info[a].tval < k_info[b].tval;
        return k_info[a].sval < k_info[b].sval;
    });
    return kinds;
}

// Runs the same listing twice, with a heading and a total for each: first the kinds the player is
// aware of, then those he has tried without learning what they are. The second test excludes the
// first, so no kind appears in both.
static void write_objects_known(int Ind, player_type *p, FILE *f, char sym)
{
    bool admin = is_admin(p);
    for (int part = 0; part < 2; part++) {
        const char *heading = part == 0 ? "Objects known" : "Objects tried";
        if (part == 1)
            std::fprintf(f, "\n");
        if (sym)
            std::fprintf(f, "======== %s (%c) ========\n", heading, sym);
        else
            std::fprintf(f, "======== %s ========\n", heading);
        std::vector<int> kinds =
            part == 0 ? flavoured_kinds(sym, [](const player_type *q, int k) { return q->obj_aware[k] != 0; }, p)
                      : flavoured_kinds(sym, [](const player_type *q, int k) {
                            return q->obj_tried[k] && !q->obj_aware[k];
                        }, p);
        for (int k : kinds) {
            // The list has only kind numbers, while the describers want an object, so a sample of
            // the kind is made for each line.
            object_type sample;
            prepare_object(&sample, k);
            char name[OBJECT_NAME_LEN];
            // Only kinds the player is aware of go to the describer for known objects. Tried kinds
            // take the ordinary one, which is given the player's index.
            if (part == 0)
                describe_object_known(Ind, name, &sample, 0, 0);
            else
                describe_object(Ind, name, &sample, 0, 0);
            drop_name_tail(name);
            if (admin)
                std::fprintf(f, "(%3d, %3d) ", k_info[k].tval, k_info[k].sval);
            std::fprintf(f, "%s\n", name);
        }
        if (kinds.empty())
            std::fprintf(f, "Nothing so far.\n");
        else
            std::fprintf(f, "\nTotal : %d\n", (int)kinds.size());
    }
}

void show_objects_known(int Ind, const char *symbol)
{
    write_info_screen(Ind, write_objects_known, symbol ? symbol[0] : '\0');
}

static void write_house_list(int Ind, player_type *p, FILE *f, char)
{
    bool admin = is_admin(p);
    std::fprintf(f, "======== House List ========\n");
    int n = 0;
    for (int i = 0; houses && i < num_houses; i++) {
        const house_type *h = &houses[i];
        const house_owner_type *r = h->owner_record;
        // A player sees the houses whose door he may use, so shared ones are listed besides his
        // own. A house without an owner record is shown to administrators only, and r must be
        // tested again wherever it is used below.
        if (!admin && (!r || !may_use_house_door(Ind, r)))
            continue;
        // Numbers the printed lines, not the houses, so the number is no index into the house
        // table.
        n++;
        // Multiplied before dividing so that whole-number division loses less: y 40 gives 200 / 66
        // = 3, while 40 / 66 * 5 would give 0.
        std::fprintf(f, "%3d)   [%d,%d] in %s", n, h->y * 5 / 66, h->x * 5 / 198,
                     describe_worldpos(Ind, &h->wpos));
        // Shown to the character who created the ownership, whoever else may use the door. The
        // amount is half the price, which counts as at least 100: 1000 gives 500 and 60 gives 50.
        if (r && r->creator == p->dna)
            std::fprintf(f, "  %ldau", (long)(std::max<int64_t>(100, house_price_for_player(Ind, r)) / 2));
        if (admin && r) {
            // owner is a player's number only for this owner type. For the others it indexes a
            // different table, so just the number is printed here and the name follows below.
            const char *owner = r->owner_type == OT_PLAYER ? player_id_name((int32_t)r->owner) : nullptr;
            if (owner)
                std::fprintf(f, "  ID: %ld  Owner: %s", (long)r->owner, owner);
            else
                std::fprintf(f, "  ID: %ld", (long)r->owner);
        }
        if (r) {
            const char *name = nullptr, *as = nullptr;
            switch (r->owner_type) {
            case OT_CLASS:
                as = "class";
                // Each case checks owner against the size of its own table before reading it. A
                // number beyond the end leaves the name null, and the "as" part is dropped.
                name = r->owner < MAX_CLASS ? class_table[r->owner].title : nullptr;
                break;
            case OT_RACE:
                as = "race";
                name = r->owner < MAX_RACE ? race_table[r->owner].title : nullptr;
                break;
            case OT_PARTY:
                as = "party";
                name = r->owner < MAX_PARTIES ? party_table[r->owner].name : nullptr;
                break;
            case OT_GUILD:
                as = "guild";
                name = r->owner < MAX_GUILDS ? guild_table[r->owner].name : nullptr;
                break;
            default: break;
            }
            if (as && name && name[0])
                std::fprintf(f, "  as %s %s", as, name);
        }
        std::fprintf(f, "\n");
    }
    if (!n)
        std::fprintf(f, "You're homeless for now.\n");
}

void show_house_list(int Ind)
{
    write_info_screen(Ind, write_house_list, '\0');
}

static void write_traps_known(int, player_type *p, FILE *f, char)
{
    bool admin = is_admin(p);
    std::fprintf(f, "======== known traps ========\n");
    int n = 0;
    for (int i = 0; i < MAX_T_IDX; i++) {
        const trap_type *t = trap_kind_record(i);
        // Administrators too see only the traps they have identified themselves; all they gain is
        // the number in front.
        if (!t || !p->trap_ident[i])
            continue;
        n++;
        if (admin)
            std::fprintf(f, "%3d)", i);
        std::fprintf(f, "     %s\n", tr_name + t->name);
    }
    std::fprintf(f, "\n");
    if (n)
        std::fprintf(f, "\nTotal : %d\n", n);
    else
        std::fprintf(f, "Nothing so far.\n");
}

void show_traps_known(int Ind)
{
    write_info_screen(Ind, write_traps_known, '\0');
}

// The line for the time of day now from one of the time files: its "D:"
// lines offered within the window of the last "S:" (and "E:") line, one of
// them chosen with equal chance; false when the file does not open.
static bool time_of_day_line(const char *name, int now, char *out, size_t size)
{
    char path[1024];
    std::snprintf(path, sizeof path, "%s/%s", lib_dir_text ? lib_dir_text : ".", name);
    FILE *f = std::fopen(path, "r");
    if (!f)
        return false;
    // The window starts out empty, with its start after its end, so a "D:" line ahead of the first
    // "S:" is never offered.
    int start = 9999, end = -9999, offered = 0;
    // Set before reading, so this text remains when no line fits the time.
    std::snprintf(out, size, "%s", "It is a strange time.");
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        if (!line[0] || line[0] == '#' || line[1] != ':')
            continue;
        if (line[0] == 'S') {
            start = std::atoi(line + 2);
            // A start alone covers its hour: 1300 runs to 1359. An "E:" line must come after its
            // "S:", because each "S:" sets the end anew. The window does not wrap past midnight,
            // so a span across it needs two.
            end = start + 59;
        } else if (line[0] == 'E') {
            end = std::atoi(line + 2);
        } else if (line[0] == 'D' && start <= now && now <= end) {
            offered++;
            // Picks evenly without storing the lines. The first is always taken, the second
            // replaces it with chance 1/2, the third with chance 1/3, so after three each stands
            // at 1/3.
            if (rand_int(offered) == 0)
                std::snprintf(out, size, "%s", line + 2);
        }
    }
    std::fclose(f);
    return true;
}

void tell_game_time(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // The lengths build on each other: 16 to the minute, 960 to the hour, 23040 to the day and
    // 8409600 to a year of 365 days. Changing one means changing the others, including those for
    // hour and minute below.
    int day = game_time_part(23040, turn);
    int year = game_time_part(8409600, turn) + 2890;
    char day_text[64];
    std::snprintf(day_text, sizeof day_text, "%s", calendar_day_text(day, is_admin(p), true));
    msg_print_formatted(Ind, "This is %s of the %s year of the third age.", day_text,
                        ordinal_text(year));
    int hour = game_time_part(960, turn), minute = game_time_part(16, turn);
    // Hours 0 and 12 both leave the remainder 0 and are shown as 12: hour 0 reads 12 AM, hour 12
    // reads 12 PM and hour 13 reads 1 PM.
    msg_print_formatted(Ind, "The time is %d:%02d %s.", hour % 12 ? hour % 12 : 12, minute,
                        hour < 12 ? "AM" : "PM");
    char text[1024];
    // A character with image set always gets the fun file, others one time in ten.
    const char *file = p->image || rand_int(10) == 0 ? "timefun.txt" : "timenorm.txt";
    // The time is passed as hours times 100 plus minutes, 14:05 as 1405, to match the figures in
    // the file. If the file does not open, text is never filled and must not be sent.
    if (time_of_day_line(file, hour * 100 + minute, text, sizeof text))
        msg_print(Ind, text);
}
