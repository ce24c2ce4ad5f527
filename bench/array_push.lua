local function run(n)
    local a = {}
    for i = 0, n - 1 do
        table.insert(a, "k" .. i)
    end
    local check = #a
    for j = 0, n - 1, 7 do
        check = (check + #a[j + 1] * 31 + a[j + 1]:byte(2)) % 1000003
    end
    return check
end
print(run(tonumber(arg[1])))
