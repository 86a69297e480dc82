-- The spells of the schools and the spells of every book kind.
--
-- A spell's number is its place in this file, counted from 0: books, saved
-- characters and custom folios know spells by number, so add new spells at
-- the end. A spell that must keep its number says so with number = n, and a
-- different place is reported when the file loads.

local R = DEFAULT_RADIUS

SPELL_MAX_LEVEL = 50

-- Effect builders. Each returns the effect function of a spell: it is called
-- with the caster's index, his level in the spell, the cast's arguments and
-- his record, and tells him what happened.

local function bolt(typ, dice, sides, per, message, suffix)
    return function(Ind, lvl, a)
        msg_print(Ind, message)
        fire_bolt(Ind, typ, a.dir, damroll(dice + idiv(lvl, per), sides), suffix)
    end
end

local function beam(typ, dice, sides, per, message, suffix)
    return function(Ind, lvl, a)
        msg_print(Ind, message)
        fire_beam(Ind, typ, a.dir, damroll(dice + idiv(lvl, per), sides), suffix)
    end
end

local function ball(typ, base, per, rad, message, suffix)
    return function(Ind, lvl, a)
        msg_print(Ind, message)
        fire_ball(Ind, typ, a.dir, base + lvl * per, rad, suffix)
    end
end

local function healing(base, per, message)
    return function(Ind, lvl)
        msg_print(Ind, message)
        hp_player(Ind, base + lvl * per)
    end
end

-- A timed effect on the caster: setter (Ind, turns) for base + rand_int(rnd)
-- + lvl turns.
local function timed(setter, base, rnd, message)
    return function(Ind, lvl)
        msg_print(Ind, message)
        setter(Ind, base + rand_int(rnd) + lvl)
    end
end

-- Several effects in a row, the first message from the first.
local function all_of(...)
    local parts = {...}
    return function(Ind, lvl, a, p)
        for n = 1, #parts do
            parts[n](Ind, lvl, a, p)
        end
    end
end

-- A plain call with the caster and a message.
local function says(message, fn)
    return function(Ind, lvl, a, p)
        msg_print(Ind, message)
        fn(Ind, lvl, a, p)
    end
end

-- Declares a spell whose effect is effect(Ind, level, args, player): level
-- is the caster's level in the spell. An aimed spell (dir = true) given no
-- direction of 1 to 9 goes at the target (direction 5).
local function school_spell(t)
    local i = __tmp_spells_num
    if t.number and t.number ~= i then
        error("spell " .. t.name .. " must be spell " .. t.number .. " but comes as " .. i)
    end
    if find_spell(t.name) >= 0 then
        error("spell " .. t.name .. " is declared twice")
    end
    if not __schools[t.school] or type(t.effect) ~= "function" then
        error("spell " .. t.name .. " names no school or has no effect")
    end
    local effect, aimed = t.effect, t.dir
    t.number, t.effect, t.dir = nil, nil, nil
    t.spell = function(args)
        local a = args
        if aimed and (type(a.dir) ~= "number" or a.dir < 1 or a.dir > 9) then
            a = {dir = 5, book = args.book, item = args.item, aux = args.aux}
        end
        effect(Ind, get_level(Ind, i, SPELL_MAX_LEVEL, 1), a, player)
    end
    return add_spell(t)
end

-- The book of sval holds the named spells, in letter order (a to j).
local function book(sval, names)
    local list = {}
    for n, name in ipairs(names) do
        local i = find_spell(name)
        if i < 0 then
            error("book " .. sval .. " names the unknown spell " .. name)
        end
        list[n] = i
    end
    if #list > 10 then
        error("book " .. sval .. " holds more than ten spells")
    end
    add_book(sval, list)
end

-- Mana (0-3)
school_spell{number = 0, name = "Arcane Dart", school = SCHOOL_MANA, level = 1, mana = 1, mana_max = 8,
    fail = 10, dir = true,
    effect = bolt(GF_MISSILE, 3, 4, 5, "A dart of raw force leaps from your hand.",
                  " casts an arcane dart for")}
school_spell{name = "Sense Enchantment", school = SCHOOL_MANA, level = 5, mana = 3, mana_max = 6, fail = 15,
    effect = says("You reach out for the hum of magic.",
                  function(Ind) detect_magic(Ind, R) end)}
school_spell{name = "Disruption Sphere", school = SCHOOL_MANA, level = 15, mana = 8, mana_max = 20,
    fail = 25, dir = true,
    effect = ball(GF_MANA, 20, 3, 2, "A sphere of unbound mana bursts.",
                  " casts a disruption sphere for")}
school_spell{name = "Mana Tempest", school = SCHOOL_MANA, level = 35, mana = 30, mana_max = 60,
    fail = 40, dir = true,
    effect = ball(GF_MANA, 150, 8, 3, "The air itself tears into raw mana.",
                  " calls a mana tempest for")}

-- Fire (4-8)
school_spell{number = 4, name = "Ember Bolt", school = SCHOOL_FIRE, level = 1, mana = 2, mana_max = 9,
    fail = 12, dir = true,
    effect = bolt(GF_FIRE, 3, 5, 5, "A glowing ember streaks away.", " casts an ember bolt for")}
school_spell{name = "Flame Ward", school = SCHOOL_FIRE, level = 10, mana = 6, mana_max = 12, fail = 20,
    effect = timed(set_oppose_fire, 10, 10, "Your skin takes on the warmth of a hearth.")}
school_spell{name = "Cinder Burst", school = SCHOOL_FIRE, level = 15, mana = 9, mana_max = 22, fail = 25,
    dir = true,
    effect = ball(GF_FIRE, 25, 3, 2, "Cinders burst in a ring of flame.",
                  " casts a cinder burst for")}
school_spell{name = "Sunfall", school = SCHOOL_FIRE, level = 30, mana = 25, mana_max = 50, fail = 35,
    dir = true,
    effect = ball(GF_FIRE, 120, 6, 3, "The sky above burns and falls.", " calls down sunfall for")}
school_spell{name = "Rekindled Embers", school = SCHOOL_FIRE, level = 32, mana = 22, mana_max = 40,
    fail = 35, dir = true,
    effect = beam(GF_PLASMA, 10, 8, 3, "A line of white-hot embers roars ahead.",
                  " casts rekindled embers for")}

-- Air (9-13)
school_spell{number = 9, name = "Static Touch", school = SCHOOL_AIR, level = 1, mana = 1, mana_max = 8,
    fail = 10, dir = true,
    effect = bolt(GF_ELEC, 2, 6, 5, "A crackling spark jumps from your fingers.",
                  " casts a static touch for")}
school_spell{name = "Feather Step", school = SCHOOL_AIR, level = 5, mana = 3, mana_max = 6, fail = 15,
    effect = timed(set_tim_ffall, 20, 20, "You feel as light as a leaf on the wind.")}
school_spell{name = "Stormcall", school = SCHOOL_AIR, level = 10, mana = 6, mana_max = 18, fail = 20,
    dir = true,
    effect = beam(GF_ELEC, 4, 8, 4, "Lightning answers your call.", " calls lightning for")}
school_spell{name = "Thunderhead", school = SCHOOL_AIR, level = 25, mana = 18, mana_max = 40, fail = 30,
    dir = true,
    effect = ball(GF_ELEC, 70, 5, 3, "A thunderhead breaks over your foes.",
                  " calls a thunderhead for")}
school_spell{name = "Gale", school = SCHOOL_AIR, level = 30, mana = 20, mana_max = 40, fail = 35,
    dir = true,
    effect = ball(GF_FORCE, 60, 4, 2, "A howling gale tears through the air.",
                  " calls a gale for")}

-- Water (14-17)
school_spell{number = 14, name = "Frost Needle", school = SCHOOL_WATER, level = 1, mana = 2, mana_max = 9,
    fail = 12, dir = true,
    effect = bolt(GF_COLD, 3, 5, 5, "A needle of ice flies from your hand.",
                  " casts a frost needle for")}
school_spell{name = "Cold Skin", school = SCHOOL_WATER, level = 5, mana = 4, mana_max = 8, fail = 15,
    effect = timed(set_oppose_cold, 10, 10, "A cool film of water covers your skin.")}
school_spell{name = "Ice Shards", school = SCHOOL_WATER, level = 12, mana = 8, mana_max = 20, fail = 22,
    dir = true,
    effect = ball(GF_ICE, 20, 3, 2, "Shards of ice scatter from the point you chose.",
                  " casts ice shards for")}
school_spell{name = "Tidal Surge", school = SCHOOL_WATER, level = 20, mana = 14, mana_max = 32, fail = 28,
    dir = true,
    effect = ball(GF_WATER, 50, 4, 3, "A wall of water surges forth.", " calls a tidal surge for")}

-- Earth (18-21)
school_spell{number = 18, name = "Stone Sling", school = SCHOOL_EARTH, level = 1, mana = 2, mana_max = 9,
    fail = 12, dir = true,
    effect = bolt(GF_SHARDS, 3, 5, 5, "A sharp stone flies from your palm.",
                  " slings a stone for")}
school_spell{name = "Soften Stone", school = SCHOOL_EARTH, level = 5, mana = 4, mana_max = 8, fail = 15,
    dir = true,
    effect = says("The stone ahead of you softens.",
                  function(Ind, lvl, a) wall_to_mud(Ind, a.dir) end)}
school_spell{name = "Rockfall", school = SCHOOL_EARTH, level = 15, mana = 10, mana_max = 24, fail = 25,
    dir = true,
    effect = ball(GF_SHARDS, 30, 3, 2, "Rocks rain down from nowhere.", " calls a rockfall for")}
school_spell{name = "Deep Tremor", school = SCHOOL_EARTH, level = 26, mana = 20, mana_max = 30, fail = 35,
    effect = says("The ground heaves beneath you.",
                  function(Ind, lvl, a, p) earthquake(p.wpos, p.py, p.px, 8) end)}

-- Nature (22-25)
school_spell{number = 22, name = "Soothing Leaf", school = SCHOOL_NATURE, level = 1, mana = 2, mana_max = 10,
    fail = 12, effect = healing(10, 2, "A cool green leaf soothes your wounds.")}
school_spell{name = "Thorn Dart", school = SCHOOL_NATURE, level = 5, mana = 3, mana_max = 10, fail = 15,
    dir = true,
    effect = bolt(GF_POIS, 3, 6, 4, "A poisoned thorn whistles away.", " casts a thorn dart for")}
school_spell{name = "Wild Growth", school = SCHOOL_NATURE, level = 22, mana = 15, mana_max = 25, fail = 28,
    effect = says("Trees spring up around you.", function(Ind) grow_trees(Ind, 3) end)}
school_spell{name = "Full Belly", school = SCHOOL_NATURE, level = 8, mana = 5, mana_max = 5, fail = 15,
    effect = says("The land feeds you.", function(Ind) set_food(Ind, PY_FOOD_FULL) end)}

-- Conveyance (26-29)
school_spell{number = 26, name = "Phase Step", school = SCHOOL_CONVEYANCE, level = 1, mana = 2, mana_max = 6,
    fail = 10, effect = says("The world blurs around you.", function(Ind) teleport_player(Ind, 10) end)}
school_spell{number = 27, name = "Recall", school = SCHOOL_CONVEYANCE, level = 15, mana = 15, mana_max = 25,
    fail = 25,
    effect = function(Ind, lvl, a, p)
        if p.word_recall ~= 0 then
            set_recall_timer(Ind, 0)
        else
            set_recall_timer(Ind, 15 + rand_int(20))
        end
    end}
school_spell{name = "Far Leap", school = SCHOOL_CONVEYANCE, level = 10, mana = 8, mana_max = 14, fail = 20,
    effect = says("You leap far across the level.", function(Ind) teleport_player(Ind, 100) end)}
school_spell{name = "Fall Between Floors", school = SCHOOL_CONVEYANCE, level = 25, mana = 20, mana_max = 30,
    fail = 30,
    effect = says("The floor gives way beneath you.", function(Ind) teleport_player_level(Ind) end)}

-- Divination (30-34)
school_spell{number = 30, name = "Sense Foes", school = SCHOOL_DIVINATION, level = 1, mana = 1, mana_max = 5,
    fail = 10, effect = says("You listen for the breath of living things.",
                             function(Ind) detect_creatures(Ind) end)}
school_spell{name = "Find Hidden Ways", school = SCHOOL_DIVINATION, level = 5, mana = 4, mana_max = 8,
    fail = 15,
    effect = says("You look for what is hidden.", function(Ind)
        detect_trap(Ind, R)
        detect_sdoor(Ind, R)
    end)}
school_spell{name = "Farsight", school = SCHOOL_DIVINATION, level = 18, mana = 12, mana_max = 20, fail = 25,
    effect = says("The shape of the place forms in your mind.", function(Ind) map_area(Ind) end)}
school_spell{name = "Read the Object", school = SCHOOL_DIVINATION, level = 20, mana = 12, mana_max = 18,
    fail = 25, effect = says("You open your mind to an object.", function(Ind) ident_spell(Ind) end)}
school_spell{name = "Open Eye", school = SCHOOL_DIVINATION, level = 35, mana = 25, mana_max = 40, fail = 35,
    effect = says("Nothing about you stays hidden.", function(Ind) detection(Ind, R) end)}

-- Temporal (35-37)
school_spell{number = 35, name = "Slow Foe", school = SCHOOL_TEMPORAL, level = 1, mana = 2, mana_max = 6,
    fail = 12, dir = true,
    effect = says("You drag at the moments of a foe.",
                  function(Ind, lvl, a) slow_monster(Ind, a.dir) end)}
school_spell{name = "Quicken", school = SCHOOL_TEMPORAL, level = 15, mana = 12, mana_max = 20, fail = 25,
    effect = function(Ind, lvl)
        msg_print(Ind, "Time runs slower for everyone but you.")
        set_fast(Ind, 10 + rand_int(10) + idiv(lvl, 2), 10)
    end}
school_spell{name = "Borrowed Hour", school = SCHOOL_TEMPORAL, level = 40, mana = 35, mana_max = 50,
    fail = 40,
    effect = function(Ind, lvl)
        msg_print(Ind, "You borrow an hour from tomorrow.")
        set_fast(Ind, 20 + rand_int(20) + lvl, 20)
    end}

-- Meta (38-40)
school_spell{number = 38, name = "Lift Curse", school = SCHOOL_META, level = 10, mana = 8, mana_max = 12,
    fail = 20, effect = says("You unpick the knots of a curse.", function(Ind) remove_curse(Ind) end)}
school_spell{name = "Null Sphere", school = SCHOOL_META, level = 22, mana = 15, mana_max = 30, fail = 30,
    dir = true,
    effect = ball(GF_DISENCHANT, 40, 3, 2, "A sphere of nothing swallows the magic there.",
                  " casts a null sphere for")}
school_spell{name = "Recharge", school = SCHOOL_META, level = 15, mana = 12, mana_max = 20, fail = 25,
    effect = function(Ind, lvl)
        msg_print(Ind, "You gather power to pour into a device.")
        recharge(Ind, 30 + lvl * 2)
    end}

-- Mind (41-44)
school_spell{number = 41, name = "Daze", school = SCHOOL_MIND, level = 1, mana = 1, mana_max = 6, fail = 10,
    dir = true,
    effect = says("You cloud a foe's thoughts.",
                  function(Ind, lvl, a) confuse_monster(Ind, a.dir, 5 + lvl * 2) end)}
school_spell{name = "Whisper of Dread", school = SCHOOL_MIND, level = 5, mana = 3, mana_max = 8, fail = 15,
    dir = true,
    effect = says("You whisper of dreadful things.",
                  function(Ind, lvl, a) fear_monster(Ind, a.dir, 5 + lvl * 2) end)}
school_spell{name = "Mind Lash", school = SCHOOL_MIND, level = 30, mana = 18, mana_max = 35, fail = 35,
    dir = true,
    effect = bolt(GF_PSI, 8, 8, 3, "Your will lashes out.", " lashes with his mind for")}
school_spell{name = "Iron Will", school = SCHOOL_MIND, level = 20, mana = 10, mana_max = 16, fail = 25,
    effect = function(Ind, lvl)
        msg_print(Ind, "Your will hardens like iron.")
        set_afraid(Ind, 0)
        set_hero(Ind, 20 + rand_int(10) + lvl)
    end}

-- Udun (45-47)
school_spell{number = 45, name = "Dark Flame", school = SCHOOL_UDUN, level = 1, mana = 2, mana_max = 9,
    fail = 14, dir = true,
    effect = bolt(GF_DARK, 3, 5, 5, "A black flame licks towards your foe.",
                  " casts a dark flame for")}
school_spell{name = "Pit Fire", school = SCHOOL_UDUN, level = 35, mana = 30, mana_max = 55, fail = 40,
    dir = true,
    effect = ball(GF_HELL_FIRE, 100, 6, 3, "The fires of the pit rise up.",
                  " calls up the pit fire for")}
school_spell{name = "Drain Life", school = SCHOOL_UDUN, level = 20, mana = 14, mana_max = 25, fail = 30,
    dir = true,
    effect = says("You reach for the life of a foe.",
                  function(Ind, lvl, a) drain_life(Ind, a.dir, 40 + lvl * 3) end)}

-- Spells of the single treatises (48-59)
school_spell{number = 48, name = "Kindle Light", school = SCHOOL_FIRE, level = 3, mana = 2, mana_max = 6,
    fail = 12,
    effect = says("A warm light fills the place.",
                  function(Ind, lvl) lite_area(Ind, damroll(2, idiv(lvl, 2) + 1), 2) end)}
school_spell{name = "Shadow Veil", school = SCHOOL_UDUN, level = 28, mana = 18, mana_max = 28, fail = 32,
    effect = function(Ind, lvl)
        msg_print(Ind, "Shadows fold about you.")
        set_invis(Ind, 15 + rand_int(10) + idiv(lvl, 2), lvl)
    end}
school_spell{name = "Cold Stars", school = SCHOOL_WATER, level = 45, mana = 40, mana_max = 60, fail = 42,
    dir = true,
    effect = ball(GF_ICE, 200, 8, 4, "The cold of the stars falls upon your foes.",
                  " calls down the cold stars for")}
school_spell{name = "Singing Edge", school = SCHOOL_AIR, level = 20, mana = 12, mana_max = 24, fail = 28,
    dir = true,
    effect = beam(GF_SOUND, 5, 8, 4, "The air sings like a struck blade.",
                  " casts a singing edge for")}
school_spell{name = "Dancing Blades", school = SCHOOL_AIR, level = 37, mana = 28, mana_max = 45, fail = 38,
    dir = true,
    effect = ball(GF_SHARDS, 110, 5, 2, "Blades of wind dance about your foes.",
                  " casts dancing blades for")}
school_spell{name = "Seventh Gate", school = SCHOOL_CONVEYANCE, level = 45, mana = 30, mana_max = 40,
    fail = 40, effect = says("You step through a gate that was not there.",
                             function(Ind) teleport_player(Ind, 250) end)}
school_spell{name = "Woven Fates", school = SCHOOL_DIVINATION, level = 48, mana = 40, mana_max = 50,
    fail = 45, effect = says("You see the threads that make you.",
                             function(Ind) self_knowledge(Ind) end)}
school_spell{name = "Turning Wheel", school = SCHOOL_TEMPORAL, level = 48, mana = 45, mana_max = 60,
    fail = 45,
    effect = says("The wheel of time turns back for you.", function(Ind)
        restore_level(Ind)
        for stat = 0, 5 do
            do_res_stat(Ind, stat)
        end
    end)}
school_spell{name = "Final Silence", school = SCHOOL_MANA, level = 50, mana = 60, mana_max = 80, fail = 50,
    dir = true,
    effect = ball(GF_MANA, 300, 10, 4, "All sound dies as the world unravels.",
                  " speaks the final silence for")}
school_spell{name = "Long Memory", school = SCHOOL_DIVINATION, level = 45, mana = 35, mana_max = 45,
    fail = 42, effect = says("You recall all that was ever known of an object.",
                             function(Ind) identify_fully(Ind) end)}
school_spell{name = "Seal Door", school = SCHOOL_META, level = 20, mana = 6, mana_max = 10, fail = 22,
    dir = true,
    effect = says("A door seals itself shut.", function(Ind, lvl, a) wizard_lock(Ind, a.dir) end)}
school_spell{number = 59, name = "See the Unseen", school = SCHOOL_MIND, level = 12, mana = 6, mana_max = 10,
    fail = 20, effect = timed(set_tim_invis, 20, 20, "Your eyes pierce every glamour.")}

-- Holy Curing (60-64); spell 60 is the prayer of the priest's first folio
school_spell{number = 60, name = "Mend the Flesh", school = SCHOOL_HCURING, level = 1, mana = 1,
    mana_max = 12, fail = 10,
    effect = function(Ind, lvl, a, p)
        msg_print(Ind, "A gentle warmth closes your wounds.")
        hp_player(Ind, 15 + lvl * 3)
        if p.cut > 0 then
            set_cut(Ind, 0)
        end
    end}
school_spell{name = "Cleansing Prayer", school = SCHOOL_HCURING, level = 8, mana = 5, mana_max = 10,
    fail = 18,
    effect = function(Ind)
        msg_print(Ind, "A clean light washes through your blood.")
        set_poisoned(Ind, 0)
        set_stun(Ind, 0)
    end}
school_spell{name = "Restoration", school = SCHOOL_HCURING, level = 25, mana = 20, mana_max = 30, fail = 30,
    effect = says("What was taken from you comes back.", function(Ind)
        restore_level(Ind)
        for stat = 0, 5 do
            do_res_stat(Ind, stat)
        end
    end)}
school_spell{name = "Great Mending", school = SCHOOL_HCURING, level = 35, mana = 30, mana_max = 45,
    fail = 35,
    effect = function(Ind)
        msg_print(Ind, "You are made whole.")
        hp_player(Ind, 300)
        set_cut(Ind, 0)
        set_stun(Ind, 0)
        set_poisoned(Ind, 0)
        set_confused(Ind, 0)
        set_blind(Ind, 0)
    end}
school_spell{name = "Soothe the Mind", school = SCHOOL_HCURING, level = 30, mana = 20, mana_max = 30,
    fail = 32,
    effect = says("Peace settles on your troubled mind.",
                  function(Ind, lvl) heal_insanity(Ind, 20 + lvl * 2) end)}

-- Holy Defense (65-68)
school_spell{number = 65, name = "Shield of Faith", school = SCHOOL_HDEFENSE, level = 1, mana = 2,
    mana_max = 8, fail = 10,
    effect = timed(set_blessed, 12, 12, "Your faith becomes a shield about you.")}
school_spell{name = "Quiet Watch", school = SCHOOL_HDEFENSE, level = 15, mana = 10, mana_max = 18,
    fail = 25,
    effect = function(Ind, lvl)
        msg_print(Ind, "You feel watched over against evil.")
        set_protevil(Ind, 25 + rand_int(25) + lvl * 2)
    end}
school_spell{name = "Elemental Ward", school = SCHOOL_HDEFENSE, level = 10, mana = 8, mana_max = 16,
    fail = 22,
    effect = function(Ind, lvl)
        local t = 10 + rand_int(10) + lvl
        msg_print(Ind, "The elements turn aside from you.")
        set_oppose_fire(Ind, t)
        set_oppose_cold(Ind, t)
        set_oppose_elec(Ind, t)
        set_oppose_acid(Ind, t)
    end}
school_spell{name = "Glyph of Warding", school = SCHOOL_HDEFENSE, level = 40, mana = 35, mana_max = 45,
    fail = 40, effect = says("You inscribe a holy glyph beneath you.",
                             function(Ind) warding_glyph(Ind) end)}

-- Holy Offense (69-72)
school_spell{number = 69, name = "Smite", school = SCHOOL_HOFFENSE, level = 1, mana = 2, mana_max = 9,
    fail = 12, dir = true,
    effect = bolt(GF_HOLY_ORB, 3, 4, 5, "Holy wrath strikes at your foe.", " smites for")}
school_spell{name = "Orb of Dawn", school = SCHOOL_HOFFENSE, level = 10, mana = 7, mana_max = 18, fail = 22,
    dir = true,
    effect = ball(GF_HOLY_ORB, 15, 3, 2, "An orb of dawn light bursts.",
                  " casts an orb of dawn for")}
school_spell{name = "Rebuke Evil", school = SCHOOL_HOFFENSE, level = 25, mana = 20, mana_max = 35,
    fail = 30, effect = says("You rebuke the evil about you.",
                             function(Ind, lvl) dispel_evil(Ind, 30 + lvl * 3) end)}
school_spell{name = "Holy Fire", school = SCHOOL_HOFFENSE, level = 40, mana = 35, mana_max = 55, fail = 40,
    dir = true,
    effect = ball(GF_HOLY_FIRE, 120, 6, 3, "Holy fire falls from above.",
                  " calls down holy fire for")}

-- Holy Support (73-77)
school_spell{number = 73, name = "Courage", school = SCHOOL_HSUPPORT, level = 1, mana = 1, mana_max = 5,
    fail = 10,
    effect = function(Ind)
        msg_print(Ind, "Courage fills your heart.")
        set_afraid(Ind, 0)
        hp_player(Ind, 5)
    end}
school_spell{name = "Daily Bread", school = SCHOOL_HSUPPORT, level = 5, mana = 4, mana_max = 6, fail = 15,
    effect = says("You are fed as by a feast.",
                  function(Ind) set_food(Ind, PY_FOOD_MAX - 1) end)}
school_spell{name = "Heroism", school = SCHOOL_HSUPPORT, level = 15, mana = 10, mana_max = 18, fail = 25,
    effect = function(Ind, lvl)
        msg_print(Ind, "You feel like a hero of old.")
        set_afraid(Ind, 0)
        hp_player(Ind, 10)
        set_hero(Ind, 25 + rand_int(25) + lvl)
    end}
school_spell{name = "Sunlit Path", school = SCHOOL_HSUPPORT, level = 24, mana = 14, mana_max = 20,
    fail = 28, effect = says("Sunlight spreads along your path.", function(Ind, lvl)
        lite_area(Ind, damroll(4, 6), 4)
        detect_evil(Ind)
    end)}
school_spell{name = "Last Rite", school = SCHOOL_HSUPPORT, level = 30, mana = 25, mana_max = 35, fail = 35,
    effect = says("You speak the last rite over the wicked.",
                  function(Ind, lvl) banish_evil(Ind, 100) end)}

-- Two more of the arcane schools (78-79)
school_spell{number = 78, name = "Null Storm", school = SCHOOL_META, level = 42, mana = 35, mana_max = 50,
    fail = 42, dir = true,
    effect = ball(GF_DISENCHANT, 120, 5, 3, "A storm of nothing scours the magic away.",
                  " calls a null storm for")}
school_spell{number = 79, name = "Unbreakable Word", school = SCHOOL_META, level = 40, mana = 30,
    mana_max = 40, fail = 40,
    effect = says("You speak a word no curse can stand against.",
                  function(Ind) remove_all_curse(Ind) end)}

-- Arcane Lore (80-82)
school_spell{number = 80, name = "Stir the Sap", school = SCHOOL_ARCANE_LORE, level = 1, mana = 2,
    mana_max = 10, fail = 10, effect = healing(8, 2, "The hidden sap of life stirs in you.")}
school_spell{name = "Thorn Storm", school = SCHOOL_ARCANE_LORE, level = 22, mana = 15, mana_max = 30,
    fail = 30, dir = true,
    effect = ball(GF_SHARDS, 40, 3, 2, "A storm of thorns whirls up.", " calls a thorn storm for")}
school_spell{name = "Moonblade", school = SCHOOL_ARCANE_LORE, level = 36, mana = 25, mana_max = 45,
    fail = 38, dir = true,
    effect = beam(GF_LITE, 10, 8, 3, "A blade of moonlight cuts the dark.",
                  " casts a moonblade for")}

-- Physical Lore (83-86)
school_spell{number = 83, name = "Calm Beast", school = SCHOOL_PHYSICAL_LORE, level = 1, mana = 1,
    mana_max = 6, fail = 10, dir = true,
    effect = says("You hum the song that calms beasts.",
                  function(Ind, lvl, a) sleep_monster(Ind, a.dir) end)}
school_spell{name = "Swift Paws", school = SCHOOL_PHYSICAL_LORE, level = 20, mana = 12, mana_max = 20,
    fail = 28,
    effect = function(Ind, lvl)
        msg_print(Ind, "Your legs grow swift as a hare's.")
        set_fast(Ind, 10 + rand_int(10) + idiv(lvl, 2), 5)
    end}
school_spell{name = "Fleshcraft", school = SCHOOL_PHYSICAL_LORE, level = 28, mana = 18, mana_max = 30,
    fail = 32,
    effect = function(Ind, lvl)
        msg_print(Ind, "Your flesh knits itself anew.")
        hp_player(Ind, 100 + lvl * 4)
        set_cut(Ind, 0)
    end}
school_spell{name = "Stormwrath", school = SCHOOL_PHYSICAL_LORE, level = 40, mana = 32, mana_max = 50,
    fail = 40, dir = true,
    effect = ball(GF_ELEC, 130, 6, 3, "The storm's wrath answers the wild.",
                  " calls the storm's wrath for")}

-- Necromancy (87-89)
school_spell{number = 87, name = "Chill Touch", school = SCHOOL_NECROMANCY, level = 1, mana = 2,
    mana_max = 9, fail = 14, dir = true,
    effect = bolt(GF_NETHER, 2, 6, 5, "The chill of the grave leaves your hand.",
                  " casts a chill touch for")}
school_spell{name = "Bone Storm", school = SCHOOL_NECROMANCY, level = 38, mana = 30, mana_max = 50,
    fail = 40, dir = true,
    effect = ball(GF_NETHER, 110, 5, 2, "Splinters of bone howl about your foes.",
                  " calls a bone storm for")}
school_spell{name = "Graveward Whisper", school = SCHOOL_NECROMANCY, level = 44, mana = 30, mana_max = 45,
    fail = 42, effect = says("You whisper the dead back to their rest.",
                             function(Ind, lvl) dispel_undead(Ind, 60 + lvl * 4) end)}

-- The books

-- The primers, ledgers, hymnals and grimoires
book(0, {"Static Touch", "Feather Step", "Stormcall", "Thunderhead", "Gale"})
book(1, {"Ember Bolt", "Kindle Light", "Flame Ward", "Cinder Burst", "Sunfall"})
book(2, {"Frost Needle", "Cold Skin", "Ice Shards", "Tidal Surge"})
book(3, {"Stone Sling", "Soothing Leaf", "Soften Stone", "Thorn Dart", "Full Belly",
             "Rockfall", "Deep Tremor"})
book(4, {"Phase Step", "Far Leap", "Recall", "Fall Between Floors"})
book(5, {"Sense Foes", "Find Hidden Ways", "Farsight", "Read the Object", "Open Eye"})
book(6, {"Arcane Dart", "Sense Enchantment", "Disruption Sphere", "Mana Tempest"})
book(7, {"Slow Foe", "Quicken", "Borrowed Hour"})
book(8, {"Daze", "See the Unseen", "Shadow Veil"})
book(9, {"Lift Curse", "Recharge", "Seal Door", "Null Sphere"})
book(10, {"Daze", "Whisper of Dread", "Iron Will", "Mind Lash"})
book(11, {"Dark Flame", "Drain Life", "Shadow Veil", "Pit Fire"})
book(12, {"Mend the Flesh", "Cleansing Prayer", "Restoration", "Soothe the Mind",
              "Great Mending"})
book(13, {"Courage", "Daily Bread", "Heroism", "Sunlit Path", "Last Rite"})
book(14, {"Smite", "Orb of Dawn", "Rebuke Evil", "Holy Fire"})
book(15, {"Shield of Faith", "Elemental Ward", "Quiet Watch", "Glyph of Warding"})
book(16, {"Stir the Sap", "Calm Beast", "Swift Paws", "Wild Growth", "Thorn Storm",
              "Fleshcraft"})
book(17, {"Chill Touch", "Drain Life", "Bone Storm", "Graveward Whisper"})

-- The apprentice's folio of first words: a first spell of most arcane
-- schools, and the recall its reader will want one day
book(50, {"Arcane Dart", "Ember Bolt", "Static Touch", "Frost Needle", "Stone Sling",
          "Soothing Leaf", "Phase Step", "Sense Foes", "Daze", "Recall"})

-- The treatises: one spell each
book(51, {"Arcane Dart"})
book(52, {"Ember Bolt"})
book(53, {"Frost Needle"})
book(54, {"Stormcall"})
book(55, {"Sunfall"})
book(56, {"Phase Step"})
book(57, {"Far Leap"})
book(58, {"Recall"})
book(59, {"Find Hidden Ways"})
book(60, {"Farsight"})
book(61, {"Open Eye"})
book(62, {"Elemental Ward"})
book(63, {"Seal Door"})
book(64, {"Unbreakable Word"})
book(65, {"Quicken"})
book(66, {"Borrowed Hour"})
book(67, {"See the Unseen"})
book(68, {"Shadow Veil"})
book(69, {"Null Sphere"})
book(70, {"Null Storm"})
book(71, {"Whisper of Dread"})
book(72, {"Mind Lash"})
book(73, {"Iron Will"})
book(74, {"Deep Tremor"})
book(75, {"Tidal Surge"})
book(76, {"Rekindled Embers"})
book(77, {"Gale"})
book(78, {"Soothing Leaf"})
book(79, {"Thorn Storm"})
book(80, {"Calm Beast"})
book(81, {"Moonblade"})
book(82, {"Stormwrath"})
book(83, {"Quiet Watch"})
book(84, {"Sunlit Path"})
book(85, {"Last Rite"})
book(86, {"Bone Storm"})
book(87, {"Graveward Whisper"})
book(88, {"Fleshcraft"})
book(89, {"Long Memory"})
book(90, {"Kindle Light"})
book(91, {"Pit Fire"})
book(92, {"Cold Stars"})
book(93, {"Singing Edge"})
book(94, {"Dancing Blades"})
book(95, {"Glyph of Warding"})
book(96, {"Seventh Gate"})
book(97, {"Woven Fates"})
book(98, {"Turning Wheel"})
book(99, {"Final Silence"})

-- The server log shows that every school and spell has loaded.
lua_s_print("Schools of magic: " .. __schools_num .. " schools and " .. __tmp_spells_num ..
            " spells.\n")
