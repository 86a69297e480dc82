-- The holy schools of priests, paladins and shamans: spells 60 to 79.
-- Spell 60 is the prayer of the priest's first folio; keep the order.

HOFFENSE = add_school{name = "Holy Offense", skill = SKILL_HOFFENSE, stat = 2, colour = TERM_YELLOW}
HDEFENSE = add_school{name = "Holy Defense", skill = SKILL_HDEFENSE, stat = 2, colour = TERM_L_BLUE}
HCURING = add_school{name = "Holy Curing", skill = SKILL_HCURING, stat = 2, colour = TERM_L_GREEN}
HSUPPORT = add_school{name = "Holy Support", skill = SKILL_HSUPPORT, stat = 2, colour = TERM_WHITE}

-- Holy Curing (60-64)
add_spell{number = 60, name = "Mend the Flesh", school = HCURING, level = 1, mana = 2,
    mana_max = 12, fail = 10,
    effect = function(Ind, lvl, a, p)
        msg_print(Ind, "A gentle warmth closes your wounds.")
        hp_player(Ind, 15 + lvl * 3)
        if p.cut > 0 then
            set_cut(Ind, 0)
        end
    end}
add_spell{name = "Cleansing Prayer", school = HCURING, level = 8, mana = 5, mana_max = 10,
    fail = 18,
    effect = function(Ind)
        msg_print(Ind, "A clean light washes through your blood.")
        set_poisoned(Ind, 0)
        set_stun(Ind, 0)
    end}
add_spell{name = "Restoration", school = HCURING, level = 25, mana = 20, mana_max = 30, fail = 30,
    effect = says("What was taken from you comes back.", function(Ind)
        restore_level(Ind)
        for stat = 0, 5 do
            do_res_stat(Ind, stat)
        end
    end)}
add_spell{name = "Great Mending", school = HCURING, level = 35, mana = 30, mana_max = 45,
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
add_spell{name = "Soothe the Mind", school = HCURING, level = 30, mana = 20, mana_max = 30,
    fail = 32,
    effect = says("Peace settles on your troubled mind.",
                  function(Ind, lvl) heal_insanity(Ind, 20 + lvl * 2) end)}

-- Holy Defense (65-68)
add_spell{number = 65, name = "Shield of Faith", school = HDEFENSE, level = 1, mana = 2,
    mana_max = 8, fail = 10,
    effect = timed(set_blessed, 12, 12, "Your faith becomes a shield about you.")}
add_spell{name = "Quiet Watch", school = HDEFENSE, level = 15, mana = 10, mana_max = 18,
    fail = 25,
    effect = function(Ind, lvl)
        msg_print(Ind, "You feel watched over against evil.")
        set_protevil(Ind, 25 + rand_int(25) + lvl * 2)
    end}
add_spell{name = "Elemental Ward", school = HDEFENSE, level = 10, mana = 8, mana_max = 16,
    fail = 22,
    effect = function(Ind, lvl)
        local t = 10 + rand_int(10) + lvl
        msg_print(Ind, "The elements turn aside from you.")
        set_oppose_fire(Ind, t)
        set_oppose_cold(Ind, t)
        set_oppose_elec(Ind, t)
        set_oppose_acid(Ind, t)
    end}
add_spell{name = "Glyph of Warding", school = HDEFENSE, level = 40, mana = 35, mana_max = 45,
    fail = 40, effect = says("You inscribe a holy glyph beneath you.",
                             function(Ind) warding_glyph(Ind) end)}

-- Holy Offense (69-72)
add_spell{number = 69, name = "Smite", school = HOFFENSE, level = 1, mana = 2, mana_max = 9,
    fail = 12, dir = true,
    effect = bolt(GF_HOLY_ORB, 3, 4, 5, "Holy wrath strikes at your foe.", " smites for")}
add_spell{name = "Orb of Dawn", school = HOFFENSE, level = 10, mana = 7, mana_max = 18, fail = 22,
    dir = true,
    effect = ball(GF_HOLY_ORB, 15, 3, 2, "An orb of dawn light bursts.",
                  " casts an orb of dawn for")}
add_spell{name = "Rebuke Evil", school = HOFFENSE, level = 25, mana = 20, mana_max = 35,
    fail = 30, effect = says("You rebuke the evil about you.",
                             function(Ind, lvl) dispel_evil(Ind, 30 + lvl * 3) end)}
add_spell{name = "Holy Fire", school = HOFFENSE, level = 40, mana = 35, mana_max = 55, fail = 40,
    dir = true,
    effect = ball(GF_HOLY_FIRE, 120, 6, 3, "Holy fire falls from above.",
                  " calls down holy fire for")}

-- Holy Support (73-77)
add_spell{number = 73, name = "Courage", school = HSUPPORT, level = 1, mana = 1, mana_max = 5,
    fail = 10,
    effect = function(Ind)
        msg_print(Ind, "Courage fills your heart.")
        set_afraid(Ind, 0)
        hp_player(Ind, 5)
    end}
add_spell{name = "Daily Bread", school = HSUPPORT, level = 5, mana = 4, mana_max = 6, fail = 15,
    effect = says("You are fed as by a feast.",
                  function(Ind) set_food(Ind, PY_FOOD_MAX - 1) end)}
add_spell{name = "Heroism", school = HSUPPORT, level = 15, mana = 10, mana_max = 18, fail = 25,
    effect = function(Ind, lvl)
        msg_print(Ind, "You feel like a hero of old.")
        set_afraid(Ind, 0)
        hp_player(Ind, 10)
        set_hero(Ind, 25 + rand_int(25) + lvl)
    end}
add_spell{name = "Sunlit Path", school = HSUPPORT, level = 24, mana = 14, mana_max = 20,
    fail = 28, effect = says("Sunlight spreads along your path.", function(Ind, lvl)
        lite_area(Ind, damroll(4, 6), 4)
        detect_evil(Ind)
    end)}
add_spell{name = "Last Rite", school = HSUPPORT, level = 30, mana = 25, mana_max = 35, fail = 35,
    effect = says("You speak the last rite over the wicked.",
                  function(Ind, lvl) banish_evil(Ind, 100) end)}

-- Two more of the arcane schools (78-79)
add_spell{number = 78, name = "Null Storm", school = META, level = 42, mana = 35, mana_max = 50,
    fail = 42, dir = true,
    effect = ball(GF_DISENCHANT, 120, 5, 3, "A storm of nothing scours the magic away.",
                  " calls a null storm for")}
add_spell{number = 79, name = "Unbreakable Word", school = META, level = 40, mana = 30,
    mana_max = 40, fail = 40,
    effect = says("You speak a word no curse can stand against.",
                  function(Ind) remove_all_curse(Ind) end)}
