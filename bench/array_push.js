function run(n) {
    var a = [];
    for (var i = 0; i < n; i++) {
        a.push("k" + i);
    }
    var check = a.length;
    for (var j = 0; j < n; j += 7) {
        check = (check + a[j].length * 31 + a[j].charCodeAt(1)) % 1000003;
    }
    return check;
}
print(run(SIZE));
