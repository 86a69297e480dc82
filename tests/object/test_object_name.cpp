/*
 * Builds kinds, egos, artifacts and objects by hand and compares the text describe_object writes
 * for them with exact strings. Reader 0 sees kinds and bonuses in full, while reader 1 is the
 * added player, who sees only what that player knows. Flavour words come from shared tables dealt
 * by init_object_flavours, so the deal comes before a test reads a word from them. The later tests
 * cover bad field values, the dependence of the flavours on the seed, and what mark_object_known
 * changes.
 */
#include "object/object_fixture.h"

#include "core/memory.h"
#include "magic/school.h"
#include "object/flavour.h"
#include "object/object_name.h"
#include "object/tval.h"

// Takes mode before pref, the reverse of describe_object, so that the article can default to on.
// The return copies the text into a string before the buffer goes out of scope.
static std::string name_of(int Ind, const object_type &o, int mode, int pref = 1)
{
    char buf[OBJECT_NAME_LEN];
    describe_object(Ind, buf, &o, pref, mode);
    return buf;
}

TEST_F(ObjectTest, NamesAtEachDetailLevel)
{
    int sword = add_kind("& Long Sword~", 23, 17);
    int arrow = add_kind("& Arrow~", 17, 1);
    int potion = add_kind("Cure Light Wounds", 71, 4);
    int wand = add_kind("Magic Missile", 65, 2);
    int ring = add_kind("Speed", 45, 20);
    int plain = add_kind("Plain Gold", 45, 37);
    int torch = add_kind("& Wooden Torch~", 39, 0);
    k_info[torch].flags4 = 1u << 28; // FUEL_LITE
    k_info[ring].flags1 = 1u << 12;  // SPEED
    add_ego(4, "of Westernesse", false, 100);
    add_ego(5, "Blessed", true, 100);
    add_artifact(9, "'Ringil'", 1000);
    init_object_flavours();

    player_type *p = add_player("Ann", 3);
    object_type s = make(sword);
    // These fields give the row texts their numbers: dice 2d5, bonuses (+3,+4), and level 5 in the
    // braces. The ego, blessed and artifact swords are copied from this one and inherit them.
    s.dd = 2, s.ds = 5, s.to_h = 3, s.to_d = 4, s.level = 5;
    object_type ego = s;
    ego.name2 = 4;
    ego.ident |= IDENT_KNOWN;
    object_type blessed = s;
    // Ego 5 was added with true and goes before the kind's name; ego 4, added with false, follows
    // it.
    blessed.name2 = 5;
    blessed.ident |= IDENT_KNOWN;
    object_type art = s;
    art.name1 = 9;
    art.ident |= IDENT_KNOWN;
    object_type arrows = make(arrow, 12);
    arrows.dd = 1, arrows.ds = 9;
    object_type pot = make(potion, 2);
    object_type w = make(wand);
    w.pval = 1;
    object_type r = make(ring);
    r.pval = 3;
    object_type pg = make(plain);
    object_type none = make(arrow, 0);
    object_type t = make(torch);
    t.timeout = 2500;
    // The words depend on the deal, so the expected strings read them from the tables, indexed by
    // sval: 4 for the potion, 2 for the wand, 20 for the ring.
    const char *potion_flavour = potion_flavours[4].name;
    const char *wand_flavour = wand_flavours[2].name;
    const char *ring_flavour = ring_flavours[20].name;

    struct row {
        int Ind;
        const object_type *o;
        int mode;
        std::string want;
    };
    // Mode 0 gives the count or article, the name and the level braces; mode 1 adds dice and
    // bonuses. The mode 2 rows also show charges, speed or turns of light. Reader 1 gets {?} for
    // the level and no bonuses on a sword not yet known.
    std::vector<row> rows = {
        {0, &s, 0, "a Long Sword {5}"},
        {0, &s, 1, "a Long Sword {5} (2d5) (+3,+4)"},
        {1, &s, 1, "a Long Sword {?} (2d5)"},
        {0, &ego, 1, "a Long Sword of Westernesse {5} (2d5) (+3,+4)"},
        {0, &blessed, 0, "a Blessed Long Sword {5}"},
        {0, &art, 0, "The Long Sword 'Ringil' {5}"},
        {0, &arrows, 1, "12 Arrows {0} (1d9) (+0,+0)"},
        {0, &none, 0, "no more Arrows {0}"},
        {1, &pot, 0, std::string("2 ") + potion_flavour + " Potions {?}"},
        {0, &pot, 0, std::string("2 ") + potion_flavour + " Potions of Cure Light Wounds {0}"},
        {1, &w, 2, std::string(std::strchr("AEIOU", wand_flavour[0]) ? "an " : "a ") +
                       wand_flavour + " Wand {?}"},
        {0, &w, 2, std::string(std::strchr("AEIOU", wand_flavour[0]) ? "an " : "a ") +
                       wand_flavour + " Wand of Magic Missile {0} (1 charge)"},
        {0, &r, 2, std::string(std::strchr("AEIOU", ring_flavour[0]) ? "an " : "a ") +
                       ring_flavour + " Ring of Speed {0} (+3 to speed)"},
        {1, &r, 3, std::string(std::strchr("AEIOU", ring_flavour[0]) ? "an " : "a ") +
                       ring_flavour + " Ring {?}"},
        {1, &pg, 0, "a Plain Gold Ring {?}"},
        {0, &t, 2, "a Wooden Torch {0} (with 2500 turns of light)"},
    };
    for (const row &r : rows)
        EXPECT_EQ(name_of(r.Ind, *r.o, r.mode), r.want);

    // Without the article, and the plural endings after h and s.
    EXPECT_EQ(name_of(0, s, 0, 0), "Long Sword {5}");
    int torches = add_kind("& Torch~", 39, 1);
    int glass = add_kind("& Glass~", 39, 2);
    EXPECT_EQ(name_of(0, make(torches, 3), 0), "3 Torches {0}");
    EXPECT_EQ(name_of(0, make(glass, 2), 0), "2 Glasses {0}");

    // The option drops an aware kind's flavour.
    p->obj_aware[potion] = 1;
    p->hide_aware_flavours = 1;
    EXPECT_EQ(name_of(1, pot, 0), "2 Potions of Cure Light Wounds {0}");
}

// One dagger serves all steps, so each field is cleared before the next one is tried.
TEST_F(ObjectTest, OwnersInscriptionsAndNotes)
{
    int dagger = add_kind("& Dagger~", 23, 4);
    player_type *p = add_player("Ann", 3);
    (void)p;
    object_type d = make(dagger);
    d.dd = 1, d.ds = 4;
    d.owner = 999; // unknown to the id table
    EXPECT_EQ(name_of(0, d, 0), "a Dagger {-,0}");
    d.owner = 0;

    // The # splits an inscription: the text after it joins the name with no space, and the text
    // before it goes into the closing braces. With nothing before the #, the braces are left out.
    d.note = (uint16_t)intern_string("keep#Sting");
    EXPECT_EQ(name_of(0, d, 3), "a DaggerSting {0} (1d4) (+0,+0) {keep}");
    d.note = (uint16_t)intern_string("#Sting");
    EXPECT_EQ(name_of(0, d, 3), "a DaggerSting {0} (1d4) (+0,+0)");
    d.note = 0;
    // Reader 1 has not identified the dagger, so the (+0,+0) is missing while the sensed curse
    // still shows.
    d.ident |= IDENT_CURSED | IDENT_SENSED;
    EXPECT_EQ(name_of(1, d, 3), "a Dagger {?} (1d4) {cursed}");
    d.ident = 0;
    d.discount = 25;
    EXPECT_EQ(name_of(0, d, 3), "a Dagger {0} (1d4) (+0,+0) {25% off}");
}

// A folio of one spell is named for the school spell its pval names; other
// books by their kind. A pval that names no spell leaves the name's place
// empty.
TEST_F(ObjectTest, AFolioIsNamedForItsSpell)
{
    // The # in the kind's name marks where the spell's name goes. The primer has none, so its pval
    // of 1 changes nothing.
    int folio = add_kind("& Folio~ of #", TV_BOOK, SV_BOOK_ONE_SPELL);
    int primer = add_kind("& Primer~ of Still Waters", TV_BOOK, 2);
    alloc_spells(2);
    spells[1].name = string_duplicate("Frost Needle");
    object_type f = make(folio);
    f.pval = 1;
    EXPECT_EQ(name_of(0, f, 0), "a Folio of Frost Needle {0}");
    f.number = 2;
    EXPECT_EQ(name_of(0, f, 0), "2 Folios of Frost Needle {0}");
    object_type p = make(primer);
    p.pval = 1;
    EXPECT_EQ(name_of(0, p, 0), "a Primer of Still Waters {0}");
    // Spell 0 exists but was given no name, 2 is the first index past the two spells, and -1 lies
    // before the table. The empty place leaves two spaces in the text.
    for (int32_t pval : {0, 2, -1}) {
        f.pval = pval;
        f.number = 1;
        EXPECT_EQ(name_of(0, f, 0), "a Folio of  {0}") << pval;
    }
    // The spell table is global, so it is emptied again before other tests run.
    alloc_spells(0);
}

TEST_F(ObjectTest, LongNamesComeBackShort)
{
    int boots = add_kind("& Pair~ of Extraordinarily Well Made Leather Sandals", 30, 2);
    k_info[boots].flags1 = 1u << 12;
    object_type o = make(boots);
    // In the short form the article goes, the spaces before the brackets go, and the speed bonus
    // shrinks to "+10spd". Armour 2 with bonus 5 still reads [2,+5].
    o.ac = 2, o.to_a = 5, o.pval = 10;
    o.ident |= IDENT_KNOWN;
    std::string full = name_of(0, o, 2);
    EXPECT_EQ(full, "Pair of Extraordinarily Well Made Leather Sandals {0}[2,+5](+10spd)");
}

TEST_F(ObjectTest, BadFieldsNeverIndexPastTheirTables)
{
    int chest = add_kind("& Small wooden chest~", 7, 1);
    int ring = add_kind("Energy", 45, 60);
    int rods = add_kind("& Rod Tip~#", 67, 1);
    int odd = add_kind("Strange", 71, 200); // beyond the potion table
    init_object_flavours();
    object_type c = make(chest);
    // A pval this large matches no particular trap, so the chest falls back to the plain word
    // "trapped".
    c.pval = 30000;
    c.ident |= IDENT_KNOWN;
    EXPECT_EQ(name_of(0, c, 1), "a Small wooden chest {0} (trapped)");
    object_type r = make(ring);
    r.pval = -7;
    r.ident |= IDENT_KNOWN;
    // The ring's text is not compared; a negative pval only has to get through the most detailed
    // mode.
    EXPECT_NO_FATAL_FAILURE(name_of(0, r, 3));
    object_type t = make(rods);
    t.pval = 99999;
    // The rod's # has nothing to name for this pval and is left empty, hence the two spaces.
    EXPECT_EQ(name_of(0, t, 0), "a Rod Tip  {0}");
    EXPECT_EQ(name_of(0, make(odd), 0), "a Potion of Strange {0}");
    EXPECT_NE(log_text().find("has no flavour of its class"), std::string::npos);
    // The tval decides here: k_idx 1 does not rescue an object whose tval has no naming rule, and
    // the log records it.
    object_type junk{};
    junk.tval = 200;
    junk.k_idx = 1;
    EXPECT_EQ(name_of(0, junk, 0), "(nothing)");
    EXPECT_NE(log_text().find("NOTHING_NOTICED: tval 200, sval 0"), std::string::npos);
    // A flavour not dealt out yet reads as none.
    const char *dealt = ring_flavours[0].name;
    // The table outlives the test, so the dealt name is put back afterwards.
    ring_flavours[0].name = nullptr;
    EXPECT_STREQ(flavour_name(45, 0), "");
    ring_flavours[0].name = dealt;
}

TEST_F(ObjectTest, FlavoursFollowTheSeed)
{
    // Joins every potion, ring and scroll word in table order, so two deals can be compared as
    // single strings.
    auto snapshot = [] {
        std::string s;
        for (const flavour_type &f : potion_flavours)
            s += std::string(f.name) + ",";
        for (const flavour_type &f : ring_flavours)
            s += std::string(f.name) + ",";
        for (const char *t : scroll_titles)
            s += std::string(t) + ",";
        return s;
    };
    // The tables shuffle in place, so each world starts from a saved copy.
    flavour_type potions[POTION_FLAVOURS], rings[RING_FLAVOURS];
    std::memcpy(potions, potion_flavours, sizeof potions);
    std::memcpy(rings, ring_flavours, sizeof rings);
    auto world = [&](uint32_t seed) {
        std::memcpy(potion_flavours, potions, sizeof potions);
        std::memcpy(ring_flavours, rings, sizeof rings);
        // The seed has to be in place before the deal that reads it.
        flavour_seed = seed;
        init_object_flavours();
        return snapshot();
    };
    std::string a = world(1234), b = world(1234), c = world(99);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // These two potions keep their words even after the deal with seed 99, so they stand outside
    // the shuffle.
    EXPECT_STREQ(potion_flavours[0].name, "Clear");
    EXPECT_STREQ(potion_flavours[3].name, "Phosphorescent");
    for (int i = 0; i < SCROLL_TITLES; i++) {
        EXPECT_LE(std::strlen(scroll_titles[i]), 15u);
        // With j below i each pair of titles is compared once, and the first four characters must
        // already differ.
        for (int j = 0; j < i; j++)
            EXPECT_NE(std::strncmp(scroll_titles[i], scroll_titles[j], 4), 0) << i << " " << j;
    }
}

TEST_F(ObjectTest, KnowingAnObjectDropsSensingWordsAndCountsArtifacts)
{
    int k = add_kind("& Dagger~", 23, 4);
    object_type sensed = make(k), inscribed = make(k);
    sensed.note = inscribed.note = (uint16_t)intern_string("average");
    // Both daggers carry the same word, but only this one is marked as sensed. Its note goes as a
    // sensing word, while the other's stays as an inscription. The exact comparison below also
    // shows that the sensed and empty bits are cleared.
    sensed.ident = IDENT_SENSED | IDENT_EMPTY;
    mark_object_known(&sensed);
    mark_object_known(&inscribed);
    EXPECT_EQ(sensed.note, 0);
    EXPECT_EQ(sensed.ident, IDENT_KNOWN);
    EXPECT_NE(inscribed.note, 0);

    add_artifact(2, "of Ages", 5);
    object_type art = make(k);
    art.name1 = 2;
    mark_object_known(&art);
    EXPECT_EQ(a_info[2].existing, 1);
    EXPECT_EQ(a_info[2].known, 1);
}
