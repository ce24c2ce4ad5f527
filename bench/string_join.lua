local function run(n)
    local check = 0
    for round = 0, 9 do
        local parts = {}
        for i = 0, n - 1 do
            parts[i + 1] = "item" .. (i * 7 + round) .. "=" .. (i % 11)
        end
        local text = table.concat(parts, ";")
        check = (check + #text + text:byte(round * 3 + 1)) % 1000003
    end
    return check
end
print(run(tonumber(arg[1])))
