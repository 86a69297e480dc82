-- The schools of magic and their spells: how they are declared, how a cast
-- goes, and the questions the engine asks about them by name.
--
-- A school file declares its schools with add_school and its spells with
-- add_spell, in a fixed order: a spell's number is its place in that order,
-- counted from 0, and books, saved characters and custom folios know spells
-- by number. Add new spells at the end of the last school file.
--
-- The engine reads the two counts after init.lua has run, makes its records
-- and calls finish_school and finish_spell once for each, which copy the
-- declarations into the records the engine reads.

__schools = {}
__schools_num = 0
__tmp_spells = {}
__tmp_spells_num = 0
__spell_by_name = {}
-- The spells of each book kind, by book sval: a list of spell numbers.
__books = {}

-- Highest spell level of every school spell; a spell is castable from level 1.
SPELL_MAX_LEVEL = 50

-- Declares a school {name, skill, stat, colour}: skill is the school's skill
-- number, stat the stat (1 intelligence, 2 wisdom) that lowers its failure
-- chance, colour that of a custom folio of its spells. Returns its number.
function add_school(s)
    local i = __schools_num
    __schools[i] = s
    __schools_num = i + 1
    return i
end

-- Declares a spell of a school; returns its number. A spell that must keep
-- its number gives it as number: a different place in the order is a fault
-- of the school files, reported when they load.
function add_spell(s)
    local i = __tmp_spells_num
    if s.number and s.number ~= i then
        error("spell " .. s.name .. " must be spell " .. s.number .. " but comes as " .. i)
    end
    if not __schools[s.school] then
        error("spell " .. s.name .. " names no school")
    end
    if not s.effect then
        error("spell " .. s.name .. " has no effect")
    end
    if __spell_by_name[s.name] then
        error("spell " .. s.name .. " is declared twice")
    end
    s.mana_max = s.mana_max or s.mana
    __tmp_spells[i] = s
    __spell_by_name[s.name] = i
    __tmp_spells_num = i + 1
    return i
end

-- The book of sval holds the named spells, in their letter order (a to j).
function add_book(sval, names)
    local list = {}
    for n = 1, #names do
        local i = __spell_by_name[names[n]]
        if not i then
            error("book " .. sval .. " names the unknown spell " .. names[n])
        end
        list[n] = i
    end
    if #list > 10 then
        error("book " .. sval .. " holds more than ten spells")
    end
    __books[sval] = list
end

function finish_school(i)
    local s = __schools[i]
    if s then
        new_school(i, s.name, s.skill)
    end
end

function finish_spell(i)
    local s = __tmp_spells[i]
    if not s then
        return
    end
    new_spell(i, s.name)
    local r = spell(i)
    r.skill_level = s.level
    r.mana = s.mana
    r.mana_max = s.mana_max
    r.fail = s.fail
end

-- The player record of index Ind.
function player_of(Ind)
    return Players_real[Ind + 1]
end

-- The player's level in the spell: 1 when his school skill equals the
-- spell's own level, up to SPELL_MAX_LEVEL; 0 or less when he cannot cast it.
function get_level(Ind, s, max, min)
    local sp = __tmp_spells[s]
    local p = player_of(Ind)
    if not sp or not p then
        return 0
    end
    local skill = __schools[sp.school].skill
    local value = p.s_info[skill + 1].value
    return lua_get_level(Ind, s, idiv(value, 10), max or SPELL_MAX_LEVEL, min or 0, 0)
end

-- The mana a spell costs the player: from its base cost at level 1 up to
-- its highest cost at the highest level.
function get_mana(Ind, s)
    local sp = __tmp_spells[s]
    if not sp then
        return 0
    end
    local lvl = get_level(Ind, s)
    if lvl < 1 then
        lvl = 1
    end
    local cost = sp.mana + idiv((sp.mana_max - sp.mana) * (lvl - 1), SPELL_MAX_LEVEL - 1)
    if cost > sp.mana_max then
        cost = sp.mana_max
    end
    return cost
end

-- The failure chance of a spell for the player, in percent.
function spell_chance(Ind, s)
    local sp = __tmp_spells[s]
    local p = player_of(Ind)
    if not sp or not p then
        return 95
    end
    local lvl = get_level(Ind, s)
    return lua_spell_chance(Ind, sp.fail, lvl, 1, get_mana(Ind, s), p.csp,
                            __schools[sp.school].stat)
end

-- Non-zero when the player knows enough to cast the spell.
function is_ok_spell(Ind, s)
    if not __tmp_spells[s] or get_level(Ind, s) < 1 then
        return 0
    end
    return 1
end

-- Non-zero when books of that sval hold the spell.
function spell_in_book(sval, s)
    local list = __books[sval]
    if not list then
        return 0
    end
    for n = 1, #list do
        if list[n] == s then
            return 1
        end
    end
    return 0
end

-- The spell that the letter at position names in a book; -1 for none.
function spell_x(sval, pval, position)
    if sval == 255 then
        return pval
    end
    local list = __books[sval]
    if not list or not list[position + 1] then
        return -1
    end
    return list[position + 1]
end

-- The number of the spell of that name; -1 when there is none.
function find_spell(name)
    return __spell_by_name[name] or -1
end

-- The colour of a custom folio that holds spell s: its school's.
function get_spellbook_name_colour(s)
    local sp = __tmp_spells[s]
    if not sp then
        return TERM_WHITE
    end
    return __schools[sp.school].colour or TERM_L_BLUE
end

-- Spends one action of the player's energy.
function use_action(p)
    p.energy = p.energy - level_speed(p.wpos)
end

-- Casts spell s for the player. The engine has checked the book, the spell's
-- place in it and the caster's own anti-magic; the rest is done here.
function cast_school_spell(Ind, s, record, unused, args)
    local p = player_of(Ind)
    local sp = __tmp_spells[s]
    if not p or not sp then
        return
    end
    args = args or {}
    local lvl = get_level(Ind, s)
    if lvl < 1 then
        msg_print(Ind, "\255oYou are not skilled enough to cast that spell.")
        return
    end
    local mana = get_mana(Ind, s)
    if mana > p.csp then
        msg_print(Ind, "\255oYou do not have enough mana to cast " .. sp.name .. ".")
        return
    end
    if p.blind ~= 0 or no_lite(Ind) ~= 0 then
        msg_print(Ind, "\255oYou cannot see the words.")
        return
    end
    if p.confused ~= 0 then
        msg_print(Ind, "\255oYou are too confused.")
        return
    end
    if sp.dir and (not args.dir or args.dir < 0 or args.dir > 9) then
        msg_print(Ind, "\255o" .. sp.name .. " needs a direction.")
        return
    end
    use_action(p)
    if check_antimagic(Ind) ~= 0 then
        return
    end
    p.csp = p.csp - mana
    p.redraw = bor(p.redraw, PR_MANA)
    if rand_int(100) < spell_chance(Ind, s) then
        msg_print(Ind, "\255yYou failed to get the spell off!")
        return
    end
    sp.effect(Ind, lvl, args, p)
end

-- Effect builders. Each returns the effect function of a spell: it is called
-- with the caster's index, his level in the spell, the cast's arguments and
-- his record, and tells him what happened.

function bolt(typ, dice, sides, per, message, suffix)
    return function(Ind, lvl, a)
        msg_print(Ind, message)
        fire_bolt(Ind, typ, a.dir, damroll(dice + idiv(lvl, per), sides), suffix)
    end
end

function beam(typ, dice, sides, per, message, suffix)
    return function(Ind, lvl, a)
        msg_print(Ind, message)
        fire_beam(Ind, typ, a.dir, damroll(dice + idiv(lvl, per), sides), suffix)
    end
end

function ball(typ, base, per, rad, message, suffix)
    return function(Ind, lvl, a)
        msg_print(Ind, message)
        fire_ball(Ind, typ, a.dir, base + lvl * per, rad, suffix)
    end
end

function healing(base, per, message)
    return function(Ind, lvl)
        msg_print(Ind, message)
        hp_player(Ind, base + lvl * per)
    end
end

-- A timed effect on the caster: setter (Ind, turns) for base + rand_int(rnd)
-- + lvl turns.
function timed(setter, base, rnd, message)
    return function(Ind, lvl)
        msg_print(Ind, message)
        setter(Ind, base + rand_int(rnd) + lvl)
    end
end

-- Several effects in a row, the first message from the first.
function all_of(...)
    local parts = {...}
    return function(Ind, lvl, a, p)
        for n = 1, #parts do
            parts[n](Ind, lvl, a, p)
        end
    end
end

-- A plain call with the caster and a message.
function says(message, fn)
    return function(Ind, lvl, a, p)
        msg_print(Ind, message)
        fn(Ind, lvl, a, p)
    end
end
