function run(n) {
    var check = 0;
    for (var round = 0; round < 10; round++) {
        var parts = [];
        for (var i = 0; i < n; i++) {
            parts[i] = "item" + (i * 7 + round) + "=" + (i % 11);
        }
        var text = parts.join(";");
        check = (check + text.length + text.charCodeAt(round * 3)) % 1000003;
    }
    return check;
}
print(run(SIZE));
