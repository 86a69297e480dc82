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

-- Schools of magic and their spells. The spell scripts fill these in; until
-- they do, the server runs with no school and no spell.
__schools_num = 0
__tmp_spells_num = 0
__schools = {}
__tmp_spells = {}

function finish_school(i)
end

function finish_spell(i)
end

-- Which spell a book's inscription letter names, and the questions the
-- automatic retaliation asks about it. With no spells, nothing is castable.
function spell_x(sval, pval, position)
    return -1
end

function get_mana(index, s)
    return 0
end

function is_ok_spell(index, s)
    return 0
end

function spell_in_book(sval, s)
    return 0
end

function find_spell(name)
    return -1
end

function get_spellbook_name_colour(s)
    return TERM_WHITE or 1
end

function cast_school_spell(index, s, record, unused, args)
end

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
