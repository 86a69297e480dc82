-- The arcane schools: spells 0 to 59. Keep the order (see spells.lua).

local R = DEFAULT_RADIUS

MANA = add_school{name = "Mana", skill = SKILL_MANA, stat = 1, colour = TERM_L_BLUE}
FIRE = add_school{name = "Fire", skill = SKILL_FIRE, stat = 1, colour = TERM_RED}
AIR = add_school{name = "Air", skill = SKILL_AIR, stat = 1, colour = TERM_BLUE}
WATER = add_school{name = "Water", skill = SKILL_WATER, stat = 1, colour = TERM_L_BLUE}
EARTH = add_school{name = "Earth", skill = SKILL_EARTH, stat = 1, colour = TERM_UMBER}
NATURE = add_school{name = "Nature", skill = SKILL_NATURE, stat = 1, colour = TERM_GREEN}
CONVEYANCE = add_school{name = "Conveyance", skill = SKILL_CONVEYANCE, stat = 1, colour = TERM_L_WHITE}
DIVINATION = add_school{name = "Divination", skill = SKILL_DIVINATION, stat = 1, colour = TERM_YELLOW}
TEMPORAL = add_school{name = "Temporal", skill = SKILL_TEMPORAL, stat = 1, colour = TERM_L_GREEN}
META = add_school{name = "Meta", skill = SKILL_META, stat = 1, colour = TERM_VIOLET}
MIND = add_school{name = "Mind", skill = SKILL_MIND, stat = 1, colour = TERM_ORANGE}
UDUN = add_school{name = "Udun", skill = SKILL_UDUN, stat = 1, colour = TERM_L_DARK}

-- Mana (0-3)
add_spell{number = 0, name = "Arcane Dart", school = MANA, level = 1, mana = 1, mana_max = 8,
    fail = 10, dir = true,
    effect = bolt(GF_MISSILE, 3, 4, 5, "A dart of raw force leaps from your hand.",
                  " casts an arcane dart for")}
add_spell{name = "Sense Enchantment", school = MANA, level = 5, mana = 3, mana_max = 6, fail = 15,
    effect = says("You reach out for the hum of magic.",
                  function(Ind) detect_magic(Ind, R) end)}
add_spell{name = "Disruption Sphere", school = MANA, level = 15, mana = 8, mana_max = 20,
    fail = 25, dir = true,
    effect = ball(GF_MANA, 20, 3, 2, "A sphere of unbound mana bursts.",
                  " casts a disruption sphere for")}
add_spell{name = "Mana Tempest", school = MANA, level = 35, mana = 30, mana_max = 60,
    fail = 40, dir = true,
    effect = ball(GF_MANA, 150, 8, 3, "The air itself tears into raw mana.",
                  " calls a mana tempest for")}

-- Fire (4-8)
add_spell{number = 4, name = "Ember Bolt", school = FIRE, level = 1, mana = 2, mana_max = 9,
    fail = 12, dir = true,
    effect = bolt(GF_FIRE, 3, 5, 5, "A glowing ember streaks away.", " casts an ember bolt for")}
add_spell{name = "Flame Ward", school = FIRE, level = 10, mana = 6, mana_max = 12, fail = 20,
    effect = timed(set_oppose_fire, 10, 10, "Your skin takes on the warmth of a hearth.")}
add_spell{name = "Cinder Burst", school = FIRE, level = 15, mana = 9, mana_max = 22, fail = 25,
    dir = true,
    effect = ball(GF_FIRE, 25, 3, 2, "Cinders burst in a ring of flame.",
                  " casts a cinder burst for")}
add_spell{name = "Sunfall", school = FIRE, level = 30, mana = 25, mana_max = 50, fail = 35,
    dir = true,
    effect = ball(GF_FIRE, 120, 6, 3, "The sky above burns and falls.", " calls down sunfall for")}
add_spell{name = "Rekindled Embers", school = FIRE, level = 32, mana = 22, mana_max = 40,
    fail = 35, dir = true,
    effect = beam(GF_PLASMA, 10, 8, 3, "A line of white-hot embers roars ahead.",
                  " casts rekindled embers for")}

-- Air (9-13)
add_spell{number = 9, name = "Static Touch", school = AIR, level = 1, mana = 1, mana_max = 8,
    fail = 10, dir = true,
    effect = bolt(GF_ELEC, 2, 6, 5, "A crackling spark jumps from your fingers.",
                  " casts a static touch for")}
add_spell{name = "Feather Step", school = AIR, level = 5, mana = 3, mana_max = 6, fail = 15,
    effect = timed(set_tim_ffall, 20, 20, "You feel as light as a leaf on the wind.")}
add_spell{name = "Stormcall", school = AIR, level = 10, mana = 6, mana_max = 18, fail = 20,
    dir = true,
    effect = beam(GF_ELEC, 4, 8, 4, "Lightning answers your call.", " calls lightning for")}
add_spell{name = "Thunderhead", school = AIR, level = 25, mana = 18, mana_max = 40, fail = 30,
    dir = true,
    effect = ball(GF_ELEC, 70, 5, 3, "A thunderhead breaks over your foes.",
                  " calls a thunderhead for")}
add_spell{name = "Gale", school = AIR, level = 30, mana = 20, mana_max = 40, fail = 35,
    dir = true,
    effect = ball(GF_FORCE, 60, 4, 2, "A howling gale tears through the air.",
                  " calls a gale for")}

-- Water (14-17)
add_spell{number = 14, name = "Frost Needle", school = WATER, level = 1, mana = 2, mana_max = 9,
    fail = 12, dir = true,
    effect = bolt(GF_COLD, 3, 5, 5, "A needle of ice flies from your hand.",
                  " casts a frost needle for")}
add_spell{name = "Cold Skin", school = WATER, level = 5, mana = 4, mana_max = 8, fail = 15,
    effect = timed(set_oppose_cold, 10, 10, "A cool film of water covers your skin.")}
add_spell{name = "Ice Shards", school = WATER, level = 12, mana = 8, mana_max = 20, fail = 22,
    dir = true,
    effect = ball(GF_ICE, 20, 3, 2, "Shards of ice scatter from the point you chose.",
                  " casts ice shards for")}
add_spell{name = "Tidal Surge", school = WATER, level = 20, mana = 14, mana_max = 32, fail = 28,
    dir = true,
    effect = ball(GF_WATER, 50, 4, 3, "A wall of water surges forth.", " calls a tidal surge for")}

-- Earth (18-21)
add_spell{number = 18, name = "Stone Sling", school = EARTH, level = 1, mana = 2, mana_max = 9,
    fail = 12, dir = true,
    effect = bolt(GF_SHARDS, 3, 5, 5, "A sharp stone flies from your palm.",
                  " slings a stone for")}
add_spell{name = "Soften Stone", school = EARTH, level = 5, mana = 4, mana_max = 8, fail = 15,
    dir = true,
    effect = says("The stone ahead of you softens.",
                  function(Ind, lvl, a) wall_to_mud(Ind, a.dir) end)}
add_spell{name = "Rockfall", school = EARTH, level = 15, mana = 10, mana_max = 24, fail = 25,
    dir = true,
    effect = ball(GF_SHARDS, 30, 3, 2, "Rocks rain down from nowhere.", " calls a rockfall for")}
add_spell{name = "Deep Tremor", school = EARTH, level = 26, mana = 20, mana_max = 30, fail = 35,
    effect = says("The ground heaves beneath you.",
                  function(Ind, lvl, a, p) earthquake(p.wpos, p.py, p.px, 8) end)}

-- Nature (22-25)
add_spell{number = 22, name = "Soothing Leaf", school = NATURE, level = 1, mana = 2, mana_max = 10,
    fail = 12, effect = healing(10, 2, "A cool green leaf soothes your wounds.")}
add_spell{name = "Thorn Dart", school = NATURE, level = 5, mana = 3, mana_max = 10, fail = 15,
    dir = true,
    effect = bolt(GF_POIS, 3, 6, 4, "A poisoned thorn whistles away.", " casts a thorn dart for")}
add_spell{name = "Wild Growth", school = NATURE, level = 22, mana = 15, mana_max = 25, fail = 28,
    effect = says("Trees spring up around you.", function(Ind) grow_trees(Ind, 3) end)}
add_spell{name = "Full Belly", school = NATURE, level = 8, mana = 5, mana_max = 5, fail = 15,
    effect = says("The land feeds you.", function(Ind) set_food(Ind, PY_FOOD_FULL) end)}

-- Conveyance (26-29)
add_spell{number = 26, name = "Phase Step", school = CONVEYANCE, level = 1, mana = 2, mana_max = 6,
    fail = 10, effect = says("The world blurs around you.", function(Ind) teleport_player(Ind, 10) end)}
add_spell{number = 27, name = "Recall", school = CONVEYANCE, level = 15, mana = 15, mana_max = 25,
    fail = 25,
    effect = function(Ind, lvl, a, p)
        if p.word_recall ~= 0 then
            set_recall_timer(Ind, 0)
        else
            set_recall_timer(Ind, 15 + rand_int(20))
        end
    end}
add_spell{name = "Far Leap", school = CONVEYANCE, level = 10, mana = 8, mana_max = 14, fail = 20,
    effect = says("You leap far across the level.", function(Ind) teleport_player(Ind, 100) end)}
add_spell{name = "Fall Between Floors", school = CONVEYANCE, level = 25, mana = 20, mana_max = 30,
    fail = 30,
    effect = says("The floor gives way beneath you.", function(Ind) teleport_player_level(Ind) end)}

-- Divination (30-34)
add_spell{number = 30, name = "Sense Foes", school = DIVINATION, level = 1, mana = 1, mana_max = 5,
    fail = 10, effect = says("You listen for the breath of living things.",
                             function(Ind) detect_creatures(Ind) end)}
add_spell{name = "Find Hidden Ways", school = DIVINATION, level = 5, mana = 4, mana_max = 8,
    fail = 15,
    effect = says("You look for what is hidden.", function(Ind)
        detect_trap(Ind, R)
        detect_sdoor(Ind, R)
    end)}
add_spell{name = "Farsight", school = DIVINATION, level = 18, mana = 12, mana_max = 20, fail = 25,
    effect = says("The shape of the place forms in your mind.", function(Ind) map_area(Ind) end)}
add_spell{name = "Read the Object", school = DIVINATION, level = 20, mana = 12, mana_max = 18,
    fail = 25, effect = says("You open your mind to an object.", function(Ind) ident_spell(Ind) end)}
add_spell{name = "Open Eye", school = DIVINATION, level = 35, mana = 25, mana_max = 40, fail = 35,
    effect = says("Nothing about you stays hidden.", function(Ind) detection(Ind, R) end)}

-- Temporal (35-37)
add_spell{number = 35, name = "Slow Foe", school = TEMPORAL, level = 1, mana = 2, mana_max = 6,
    fail = 12, dir = true,
    effect = says("You drag at the moments of a foe.",
                  function(Ind, lvl, a) slow_monster(Ind, a.dir) end)}
add_spell{name = "Quicken", school = TEMPORAL, level = 15, mana = 12, mana_max = 20, fail = 25,
    effect = function(Ind, lvl)
        msg_print(Ind, "Time runs slower for everyone but you.")
        set_fast(Ind, 10 + rand_int(10) + idiv(lvl, 2), 10)
    end}
add_spell{name = "Borrowed Hour", school = TEMPORAL, level = 40, mana = 35, mana_max = 50,
    fail = 40,
    effect = function(Ind, lvl)
        msg_print(Ind, "You borrow an hour from tomorrow.")
        set_fast(Ind, 20 + rand_int(20) + lvl, 20)
    end}

-- Meta (38-40)
add_spell{number = 38, name = "Lift Curse", school = META, level = 10, mana = 8, mana_max = 12,
    fail = 20, effect = says("You unpick the knots of a curse.", function(Ind) remove_curse(Ind) end)}
add_spell{name = "Null Sphere", school = META, level = 22, mana = 15, mana_max = 30, fail = 30,
    dir = true,
    effect = ball(GF_DISENCHANT, 40, 3, 2, "A sphere of nothing swallows the magic there.",
                  " casts a null sphere for")}
add_spell{name = "Recharge", school = META, level = 15, mana = 12, mana_max = 20, fail = 25,
    effect = function(Ind, lvl)
        msg_print(Ind, "You gather power to pour into a device.")
        recharge(Ind, 30 + lvl * 2)
    end}

-- Mind (41-44)
add_spell{number = 41, name = "Daze", school = MIND, level = 1, mana = 1, mana_max = 6, fail = 10,
    dir = true,
    effect = says("You cloud a foe's thoughts.",
                  function(Ind, lvl, a) confuse_monster(Ind, a.dir, 5 + lvl * 2) end)}
add_spell{name = "Whisper of Dread", school = MIND, level = 5, mana = 3, mana_max = 8, fail = 15,
    dir = true,
    effect = says("You whisper of dreadful things.",
                  function(Ind, lvl, a) fear_monster(Ind, a.dir, 5 + lvl * 2) end)}
add_spell{name = "Mind Lash", school = MIND, level = 30, mana = 18, mana_max = 35, fail = 35,
    dir = true,
    effect = bolt(GF_PSI, 8, 8, 3, "Your will lashes out.", " lashes with his mind for")}
add_spell{name = "Iron Will", school = MIND, level = 20, mana = 10, mana_max = 16, fail = 25,
    effect = function(Ind, lvl)
        msg_print(Ind, "Your will hardens like iron.")
        set_afraid(Ind, 0)
        set_hero(Ind, 20 + rand_int(10) + lvl)
    end}

-- Udun (45-47)
add_spell{number = 45, name = "Dark Flame", school = UDUN, level = 1, mana = 2, mana_max = 9,
    fail = 14, dir = true,
    effect = bolt(GF_DARK, 3, 5, 5, "A black flame licks towards your foe.",
                  " casts a dark flame for")}
add_spell{name = "Pit Fire", school = UDUN, level = 35, mana = 30, mana_max = 55, fail = 40,
    dir = true,
    effect = ball(GF_HELL_FIRE, 100, 6, 3, "The fires of the pit rise up.",
                  " calls up the pit fire for")}
add_spell{name = "Drain Life", school = UDUN, level = 20, mana = 14, mana_max = 25, fail = 30,
    dir = true,
    effect = says("You reach for the life of a foe.",
                  function(Ind, lvl, a) drain_life(Ind, a.dir, 40 + lvl * 3) end)}

-- Spells of the single treatises (48-59)
add_spell{number = 48, name = "Kindle Light", school = FIRE, level = 3, mana = 2, mana_max = 6,
    fail = 12,
    effect = says("A warm light fills the place.",
                  function(Ind, lvl) lite_area(Ind, damroll(2, idiv(lvl, 2) + 1), 2) end)}
add_spell{name = "Shadow Veil", school = UDUN, level = 28, mana = 18, mana_max = 28, fail = 32,
    effect = function(Ind, lvl)
        msg_print(Ind, "Shadows fold about you.")
        set_invis(Ind, 15 + rand_int(10) + idiv(lvl, 2), lvl)
    end}
add_spell{name = "Cold Stars", school = WATER, level = 45, mana = 40, mana_max = 60, fail = 42,
    dir = true,
    effect = ball(GF_ICE, 200, 8, 4, "The cold of the stars falls upon your foes.",
                  " calls down the cold stars for")}
add_spell{name = "Singing Edge", school = AIR, level = 20, mana = 12, mana_max = 24, fail = 28,
    dir = true,
    effect = beam(GF_SOUND, 5, 8, 4, "The air sings like a struck blade.",
                  " casts a singing edge for")}
add_spell{name = "Dancing Blades", school = AIR, level = 37, mana = 28, mana_max = 45, fail = 38,
    dir = true,
    effect = ball(GF_SHARDS, 110, 5, 2, "Blades of wind dance about your foes.",
                  " casts dancing blades for")}
add_spell{name = "Seventh Gate", school = CONVEYANCE, level = 45, mana = 30, mana_max = 40,
    fail = 40, effect = says("You step through a gate that was not there.",
                             function(Ind) teleport_player(Ind, 250) end)}
add_spell{name = "Woven Fates", school = DIVINATION, level = 48, mana = 40, mana_max = 50,
    fail = 45, effect = says("You see the threads that make you.",
                             function(Ind) self_knowledge(Ind) end)}
add_spell{name = "Turning Wheel", school = TEMPORAL, level = 48, mana = 45, mana_max = 60,
    fail = 45,
    effect = says("The wheel of time turns back for you.", function(Ind)
        restore_level(Ind)
        for stat = 0, 5 do
            do_res_stat(Ind, stat)
        end
    end)}
add_spell{name = "Final Silence", school = MANA, level = 50, mana = 60, mana_max = 80, fail = 50,
    dir = true,
    effect = ball(GF_MANA, 300, 10, 4, "All sound dies as the world unravels.",
                  " speaks the final silence for")}
add_spell{name = "Long Memory", school = DIVINATION, level = 45, mana = 35, mana_max = 45,
    fail = 42, effect = says("You recall all that was ever known of an object.",
                             function(Ind) identify_fully(Ind) end)}
add_spell{name = "Seal Door", school = META, level = 20, mana = 6, mana_max = 10, fail = 22,
    dir = true,
    effect = says("A door seals itself shut.", function(Ind, lvl, a) wizard_lock(Ind, a.dir) end)}
add_spell{number = 59, name = "See the Unseen", school = MIND, level = 12, mana = 6, mana_max = 10,
    fail = 20, effect = timed(set_tim_invis, 20, 20, "Your eyes pierce every glamour.")}
