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

-- Schools of magic and their spells: the framework first, then the schools
-- in their fixed order (spell numbers follow it), then the books. A file that
-- fails to load is named in the server log; its spells are then missing.
spell_files_failed = 0
for _, name in ipairs({"spells.lua", "s_arcane.lua", "s_holy.lua", "s_lore.lua", "books.lua"}) do
    if sarth_dofile(0, name) ~= 0 then
        spell_files_failed = spell_files_failed + 1
        lua_s_print("Script file " .. name .. " did not load.\n")
    end
end
lua_s_print("Schools of magic: " .. (__schools_num or 0) .. " schools, " ..
            (__tmp_spells_num or 0) .. " spells.\n")
