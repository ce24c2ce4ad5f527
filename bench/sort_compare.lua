local function byKey(x, y)
    if x.key ~= y.key then return x.key < y.key end
    return x.id < y.id
end
local function run(n)
    local a = {}
    local seed = 4321
    for i = 0, n - 1 do
        seed = (seed * 1103 + 12849) % 65521
        table.insert(a, {key = seed % 1000, id = i})
    end
    table.sort(a, byKey)
    local check = 0
    for j = 0, n - 1, 3 do
        check = (check * 7 + a[j + 1].key + a[j + 1].id) % 1000003
    end
    return check
end
print(run(tonumber(arg[1])))
