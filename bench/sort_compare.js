function byKey(x, y) {
    if (x.key != y.key) return x.key - y.key;
    return x.id - y.id;
}
function run(n) {
    var a = [];
    var seed = 4321;
    for (var i = 0; i < n; i++) {
        seed = (seed * 1103 + 12849) % 65521;
        a.push({key: seed % 1000, id: i});
    }
    a.sort(byKey);
    var check = 0;
    for (var j = 0; j < n; j += 3) {
        check = (check * 7 + a[j].key + a[j].id) % 1000003;
    }
    return check;
}
print(run(SIZE));
