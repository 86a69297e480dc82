-- Adjusts the binding generator's output for this server. The generator
-- writes its code in small pieces; they are gathered into whole lines, and
-- each line is rewritten before it goes out:
--  * script arrays count from 1, the engine's from 0, so an array index read
--    from a script is lowered by one before the range check;
--  * every number read from a script goes through the engine's one converter
--    (truncation toward zero, wrapping to 32 bits, NaN and infinities as 0),
--    whose integer result then narrows to the field's width without
--    undefined conversions;
--  * a field accessor's self, an array field's owner and every record handed
--    to the engine must be a live record of its class (the generator only
--    tests for null, and lets nil pass as a record argument); a record
--    parameter whose name ends in "_opt" may be nil;
--  * a text written into a field is copied, never kept as the script's own
--    string: records that own their texts release the old one;
--  * a number written into a field that indexes an engine table must lie in
--    the table (script_check_field);
--  * a number parameter whose name stands for an index (Ind a player in
--    play, m_idx a monster slot, slot an inventory slot ...) is checked, and
--    a grid given as wpos, gy, gx must lie on a level in memory.
-- The generator writes through the file handle _OUTPUT that its writeto
-- opens; the handle is wrapped by one that rewrites each line. (Its file
-- loader refuses "return f(...)", so arguments are gathered into a table and
-- passed on with unpack.)

local generator_writeto = writeto

-- Classes whose records own their texts.
local owns_texts = { hash_entry = true, spell_type = true, school_type = true }

local current_function = ""
local current_class = ""

-- Number parameters whose name stands for an index the engine checks
-- (script_check_index); "gx" after "wpos" and "gy" names a grid.
local checked_names = { Ind = true, m_idx = true, spell_idx = true, school_idx = true, r_idx = true,
                        slot = true, entry = true, stat = true, dir = true, feat = true }

local function adjust(text)
    text = string.gsub(text, "tolua_index = %(int%)tolua_tonumber%(tolua_S,2,0%);",
                       "tolua_index = script_array_index(tolua_S,2);")
    text = string.gsub(text, "tolua_tonumber", "script_tonumber")

    local name = string.match(text, "^static int (tolua_[%w_]+)%(lua_State%* tolua_S%)")
    if name then
        current_function = name
    end

    local class = string.match(text, "([%w_]+)%* self = %(([%w_]+)%*%)%s*tolua_tousertype%(tolua_S,1,0%);")
    if class then
        current_class = class
    end
    local owner_class = string.match(text, "self = %(([%w_]+)%*%)%s*lua_touserdata%(tolua_S,%-1%);")
    if owner_class then
        current_class = owner_class
    end
    text = string.gsub(text, "^(%s*)self%->([%w_]+) = (.*script_tonumber%(tolua_S,2,0%).*)$",
                       function(indent, field, rest)
                           return indent .. 'script_check_field(tolua_S,"' .. current_class .. "." .. field ..
                                  '",script_value_to_int(tolua_S,2),self); self->' .. field .. " = " .. rest
                       end)
    text = string.gsub(text, "^(%s*)self%->([%w_]+)%[tolua_index%] = (.*script_tonumber%(tolua_S,3,0%).*)$",
                       function(indent, field, rest)
                           return indent .. 'script_check_field(tolua_S,"' .. current_class .. "." .. field ..
                                  '",script_value_to_int(tolua_S,3),self); self->' .. field ..
                                  "[tolua_index] = " .. rest
                       end)
    text = string.gsub(text, "([%w_]+)%* self = %(([%w_]+)%*%)%s*tolua_tousertype%(tolua_S,1,0%);",
                       '%1* self = (%1*) script_self_record(tolua_S,1,"%1");')
    text = string.gsub(text, "self = %(([%w_]+)%*%)%s*lua_touserdata%(tolua_S,%-1%);",
                       'self = (%1*) script_array_owner(tolua_S,-1,"%1");')
    text = string.gsub(text, "([%w_]+)%* ([%w_]+) = %(%(([%w_]+)%*%)%s*tolua_tousertype%(tolua_S,(%d+),0%)%);",
        function(t, var, cast, index)
            local getter = "script_record_arg"
            if string.find(var, "_opt$") then
                getter = "script_record_arg_or_nil"
            end
            return t .. "* " .. var .. " = ((" .. cast .. "*) " .. getter .. "(tolua_S," .. index ..
                   ',"' .. cast .. '"));'
        end)
    text = string.gsub(text, "%(%(([%w_]+)%*%)%s*tolua_tousertype%(tolua_S,(%d+),0%)%)",
                       '((%1*) script_record_arg(tolua_S,%2,"%1"))')

    local owner = string.match(current_function, "^tolua_set_(.+)$") or ""
    local owned = false
    for class in pairs(owns_texts) do
        if string.sub(owner, 1, string.len(class) + 1) == class .. "_" then
            owned = true
        end
    end
    if owned then
        text = string.gsub(text, "^(%s*)([%w_>%-%.]+) = %(%(char%*%)%s*tolua_tostring%(tolua_S,(%d+),0%)%)",
                           "%1script_set_owned_text(&%2,tolua_tostring(tolua_S,%3,0))")
    else
        text = string.gsub(text, "^(%s*)([%w_>%-%.]+) = %(%(char%*%)%s*tolua_tostring%(tolua_S,(%d+),0%)%)",
                           "%1script_set_shared_text((const char **)&%2,tolua_tostring(tolua_S,%3,0))")
    end

    text = string.gsub(text, "(int ([%w_]+) = %(%(int%)%s*script_tonumber%(tolua_S,%d+,0%)%);)",
        function(line, name)
            if checked_names[name] then
                line = line .. ' script_check_index(tolua_S,"' .. name .. '",' .. name .. ');'
            end
            if name == "gx" then
                line = line .. " script_check_grid(tolua_S,wpos,gy,gx);"
            end
            return line
        end)
    return text
end

-- A handle that gathers what is written into lines and writes each line,
-- rewritten, to the real file.
local function line_writer(file)
    local writer = { file = file, pending = "" }
    function writer.write(self, ...)
        local args = {...}
        local n = select("#", ...)
        for i = 1, n do
            self.pending = self.pending .. tostring(args[i])
        end
        while true do
            local at = string.find(self.pending, "\n", 1, true)
            if not at then
                break
            end
            self.file:write(adjust(string.sub(self.pending, 1, at)))
            self.pending = string.sub(self.pending, at + 1)
        end
        return self
    end
    function writer.flush_all(self)
        if self.pending ~= "" then
            self.file:write(adjust(self.pending))
            self.pending = ""
        end
    end
    return writer
end

function writeto(...)
    local args = {...}
    local n = select("#", ...)
    if type(_OUTPUT) == "table" and _OUTPUT.flush_all then
        _OUTPUT:flush_all()
        _OUTPUT = _OUTPUT.file
    end
    local results = {generator_writeto(unpack(args, 1, n))}
    if n > 0 and args[1] ~= nil and _OUTPUT ~= io.stdout then
        _OUTPUT = line_writer(_OUTPUT)
    end
    return unpack(results)
end
