-- Adjusts the binding generator's output for this server:
--  * script arrays count from 1, the engine's from 0, so an array index read
--    from a script is lowered by one before the range check;
--  * every number read from a script goes through the engine's one converter
--    (truncation toward zero, wrapping to 32 bits, NaN and infinities as 0),
--    whose integer result then narrows to the field's width without
--    undefined conversions.
-- The generator's file loader refuses "return f(...)", so the arguments are
-- gathered into a table and passed on with unpack.

local generator_output = output

local function adjust(text)
    text = string.gsub(text, "tolua_index = %(int%)tolua_tonumber%(tolua_S,2,0%);",
                       "tolua_index = script_array_index(tolua_S,2);")
    text = string.gsub(text, "tolua_tonumber", "script_tonumber")
    return text
end

function output(...)
    local args = {...}
    local n = select("#", ...)
    for i = 1, n do
        if type(args[i]) == "string" then
            args[i] = adjust(args[i])
        end
    end
    generator_output(unpack(args, 1, n))
end
