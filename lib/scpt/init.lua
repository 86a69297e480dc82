-- The server's start-up script: run once when the server starts, after the
-- engine has registered its functions. It answers every call the engine
-- makes by name. Numbers here are whole numbers: divide with idiv.

-- Integer division truncating toward zero; a zero divisor gives 0 so that a
-- slip in a script never stops a running game.
function idiv(a, b)
    if b == 0 then
        return 0
    end
    local q = a / b
    if q < 0 then
        return -math.floor(-q)
    end
    return math.floor(q)
end

-- Schools of magic and their spells.
--
-- The school and spell files (script_files below) declare them:
--   add_school{name = "Fire", skill = SKILL_FIRE, stat = A_INT, colour = TERM_RED}
--     gives the school's index; skill is the player's skill that casts its
--     spells, stat the stat of the failure chance (A_INT when left out).
--   add_spell{name = "Recall", school = index, level = 1 to 50, mana = 5,
--             mana_max = 10, fail = 20, spell = function(args) ... end}
--     gives the spell's index; spell is the effect, run for the caster with
--     Ind and player set and args.dir, args.book, args.item, args.aux.
--   add_book(sval, {spell, spell, ...}) lists the spells of the books of
--     that kind in the order of their letters a, b, c ...
-- Start-up copies each into the engine's records (finish_school and
-- finish_spell), which the engine reads through school(i) and spell(i).
__schools_num = 0
__tmp_spells_num = 0
__schools = {}
__tmp_spells = {}
__spell_books = {}

function add_school(t)
    local i = __schools_num
    __schools[i] = t
    __schools_num = i + 1
    return i
end

function add_spell(t)
    local i = __tmp_spells_num
    __tmp_spells[i] = t
    __tmp_spells_num = i + 1
    return i
end

function add_book(sval, list)
    __spell_books[sval] = list
end

function finish_school(i)
    local s = __schools[i]
    new_school(i, s.name, s.skill or 0)
end

function finish_spell(i)
    local s = __tmp_spells[i]
    new_spell(i, s.name)
    local r = spell(i)
    r.skill_level = s.level or 1
    r.mana = s.mana or 0
    r.mana_max = s.mana_max or s.mana or 0
    r.fail = s.fail or 0
end

-- The spell's declaration and school, or nil for an index that names none.
local function spell_and_school(s)
    if type(s) ~= "number" then
        return nil
    end
    local sp = __tmp_spells[s]
    if not sp then
        return nil
    end
    return sp, __schools[sp.school]
end

-- The caster's level in the spell, between min and max: his skill in the
-- spell's school (a skill value counts 1000 a point) against the spell's
-- level. 0 for an unknown spell.
function get_level(index, s, max, min)
    local sp, sc = spell_and_school(s)
    local p = Players_real[index + 1]
    if not sp or not sc or not p then
        return 0
    end
    local value = p.s_info[(sc.skill or 0) + 1].value
    return lua_get_level(index, s, idiv(value, 10), max, min, 0)
end

-- The mana the spell costs the caster: from its mana up to mana_max as his
-- level grows.
function get_mana(index, s)
    if not spell_and_school(s) then
        return 0
    end
    local r = spell(s)
    return get_level(index, s, r.mana_max, r.mana)
end

-- Whether the caster knows the spell well enough to cast it.
function is_ok_spell(index, s)
    if not spell_and_school(s) then
        return 0
    end
    if get_level(index, s, 50, 0) >= 1 then
        return 1
    end
    return 0
end

-- The caster's failure chance in percent.
function spell_chance(index, s)
    local sp, sc = spell_and_school(s)
    local p = Players_real[index + 1]
    if not sp or not p then
        return 95
    end
    local r = spell(s)
    return lua_spell_chance(index, r.fail, get_level(index, s, 50, 1), r.skill_level, get_mana(index, s),
                            p.csp, (sc and sc.stat) or A_INT)
end

-- Which spell a book's inscription letter names: a folio of one spell holds
-- the spell of its pval; other books list theirs.
function spell_x(sval, pval, position)
    if sval == 255 then
        return pval
    end
    local book = __spell_books[sval]
    if book and book[position + 1] then
        return book[position + 1]
    end
    return -1
end

function spell_in_book(sval, s)
    for _, i in ipairs(__spell_books[sval] or {}) do
        if i == s then
            return 1
        end
    end
    return 0
end

function find_spell(name)
    for i = 0, __tmp_spells_num - 1 do
        if __tmp_spells[i].name == name then
            return i
        end
    end
    return -1
end

function get_spellbook_name_colour(s)
    local sp, sc = spell_and_school(s)
    return (sc and sc.colour) or TERM_WHITE
end

-- Casting: the engine has checked the book; the rest is done here. The
-- client's values are checked before anything is spent.
function cast_school_spell(index, s, record, unused, args)
    local sp = spell_and_school(s)
    local p = Players_real[index + 1]
    if not sp or not p or not record or type(args) ~= "table" then
        return
    end
    local dir, item, aux = args.dir, args.item, args.aux
    if type(dir) ~= "number" or dir < -1 or dir > 9 or type(item) ~= "number" or item < -1 or
        item >= INVEN_PACK or type(aux) ~= "number" then
        return
    end
    if get_level(index, s, 50, 0) < 1 then
        msg_print(index, "You cannot cast that spell yet.")
        return
    end
    local mana = get_mana(index, s)
    if mana > p.csp then
        msg_print(index, "You do not have enough mana to cast this spell.")
        return
    end
    p.energy_use = level_speed(p.wpos)
    if type(check_antimagic) == "function" and check_antimagic(index) ~= 0 then
        return
    end
    local chance = spell_chance(index, s)
    p.csp = p.csp - mana
    p.redraw = bor(p.redraw, PR_MANA)
    if rand_int(100) < chance then
        msg_print(index, "You failed to get the spell off!")
        return
    end
    if type(sp.spell) == "function" then
        sp.spell(args)
    end
end

-- The school and spell files, beside this one; a missing one is left out.
script_files = {"schools.lua", "spells.lua"}

-- Times of the server.
function server_startup(stamp)
    server_started_at = stamp
end

function cron_1h(stamp, hour, minute, second)
end

function cron_24h(stamp, hour, minute, second)
end

function second_handler()
end

function chat_handler()
end

function update_client()
end

-- Players coming and going. The name is the character's own text: it is kept
-- as a value and never run.
last_joined_name = nil
last_left_name = nil

function first_player_has_joined(num, id, name, stamp)
    last_joined_name = name
end

function player_has_joined_empty_server(num, id, name, stamp)
    last_joined_name = name
end

function player_has_joined(num, id, name, stamp)
    last_joined_name = name
end

function player_leaves(num, id, name, stamp)
    last_left_name = name
end

function player_leaves_timeout(num, id, name, stamp)
    last_left_name = name
end

function player_has_left(num, id, name, stamp)
    last_left_name = name
end

function last_player_has_left(num, id, name, stamp)
    last_left_name = name
end

local script_dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or ""
for _, name in ipairs(script_files) do
    local f = io.open(script_dir .. name, "r")
    if f then
        f:close()
        sarth_dofile(0, name)
    end
end
