-- The druids' two lores and necromancy: spells 80 on. Keep the order.

ARCANE_LORE = add_school{name = "Arcane Lore", skill = SKILL_DRUID_ARCANE, stat = 2,
    colour = TERM_GREEN}
PHYSICAL_LORE = add_school{name = "Physical Lore", skill = SKILL_DRUID_PHYSICAL, stat = 2,
    colour = TERM_L_GREEN}
NECROMANCY = add_school{name = "Necromancy", skill = SKILL_NECROMANCY, stat = 1,
    colour = TERM_L_DARK}

-- Arcane Lore (80-82)
add_spell{number = 80, name = "Stir the Sap", school = ARCANE_LORE, level = 1, mana = 2,
    mana_max = 10, fail = 10, effect = healing(8, 2, "The hidden sap of life stirs in you.")}
add_spell{name = "Thorn Storm", school = ARCANE_LORE, level = 22, mana = 15, mana_max = 30,
    fail = 30, dir = true,
    effect = ball(GF_SHARDS, 40, 3, 2, "A storm of thorns whirls up.", " calls a thorn storm for")}
add_spell{name = "Moonblade", school = ARCANE_LORE, level = 36, mana = 25, mana_max = 45,
    fail = 38, dir = true,
    effect = beam(GF_LITE, 10, 8, 3, "A blade of moonlight cuts the dark.",
                  " casts a moonblade for")}

-- Physical Lore (83-86)
add_spell{number = 83, name = "Calm Beast", school = PHYSICAL_LORE, level = 1, mana = 1,
    mana_max = 6, fail = 10, dir = true,
    effect = says("You hum the song that calms beasts.",
                  function(Ind, lvl, a) sleep_monster(Ind, a.dir) end)}
add_spell{name = "Swift Paws", school = PHYSICAL_LORE, level = 20, mana = 12, mana_max = 20,
    fail = 28,
    effect = function(Ind, lvl)
        msg_print(Ind, "Your legs grow swift as a hare's.")
        set_fast(Ind, 10 + rand_int(10) + idiv(lvl, 2), 5)
    end}
add_spell{name = "Fleshcraft", school = PHYSICAL_LORE, level = 28, mana = 18, mana_max = 30,
    fail = 32,
    effect = function(Ind, lvl)
        msg_print(Ind, "Your flesh knits itself anew.")
        hp_player(Ind, 100 + lvl * 4)
        set_cut(Ind, 0)
    end}
add_spell{name = "Stormwrath", school = PHYSICAL_LORE, level = 40, mana = 32, mana_max = 50,
    fail = 40, dir = true,
    effect = ball(GF_ELEC, 130, 6, 3, "The storm's wrath answers the wild.",
                  " calls the storm's wrath for")}

-- Necromancy (87-89)
add_spell{number = 87, name = "Chill Touch", school = NECROMANCY, level = 1, mana = 2,
    mana_max = 9, fail = 14, dir = true,
    effect = bolt(GF_NETHER, 2, 6, 5, "The chill of the grave leaves your hand.",
                  " casts a chill touch for")}
add_spell{name = "Bone Storm", school = NECROMANCY, level = 38, mana = 30, mana_max = 50,
    fail = 40, dir = true,
    effect = ball(GF_NETHER, 110, 5, 2, "Splinters of bone howl about your foes.",
                  " calls a bone storm for")}
add_spell{name = "Graveward Whisper", school = NECROMANCY, level = 44, mana = 30, mana_max = 45,
    fail = 42, effect = says("You whisper the dead back to their rest.",
                             function(Ind, lvl) dispel_undead(Ind, 60 + lvl * 4) end)}
