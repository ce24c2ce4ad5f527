/*
 * Keeps the two case-blind hash tables of data binding in step. Binding a new name adds it to the
 * variable table and raises the count of each of its dotted prefixes in the clip-path table.
 * Unbinding lowers those counts and drops a prefix when its count reaches zero. Buckets come from
 * a hash over lowered units, so names that differ only in case land in one bucket and compare
 * equal there.
 */
#include "hostobjects/data_binding.h"

#include "corelib/unit_case.h"
#include "runtime/script_api.h"

namespace kelpo {
namespace {

bool SameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerUnit(a[i]) != LowerUnit(b[i])) return false;
    }
    return true;
}

// The proper dotted prefixes of a name: "a.b.c" gives "a" and "a.b".
std::vector<std::u16string> PrefixesOf(const std::u16string& name) {
    std::vector<std::u16string> prefixes;
    for (size_t dot = name.find(u'.'); dot != std::u16string::npos;
         dot = name.find(u'.', dot + 1)) {
        // A dot at position 0 gives no empty prefix, but other dots all count: "a..b" yields "a"
        // and "a.", and "a.b." yields "a" and "a.b".
        if (dot > 0) prefixes.push_back(name.substr(0, dot));
    }
    return prefixes;
}

}  // namespace

size_t BindingTable::BucketOf(const std::u16string& name) {
    uint32_t h = 0;
    // Hashing the lowered unit keeps BucketOf consistent with SameName, which Find relies on to
    // search a single bucket.
    for (char16_t unit : name) h = (h << 5) ^ (h >> 7) ^ (h >> 16) ^ LowerUnit(unit);
    return h % kBuckets;
}

BindingTable::Entry* BindingTable::Find(const std::u16string& name) {
    for (Entry& entry : buckets_[BucketOf(name)]) {
        if (SameName(entry.name, name)) return &entry;
    }
    return nullptr;
}

BindingTable::Entry& BindingTable::Insert(const std::u16string& name, const Value& fresh,
                                          bool& added) {
    added = false;
    if (Entry* entry = Find(name)) return *entry;
    added = true;
    std::vector<Entry>& bucket = buckets_[BucketOf(name)];
    // The returned reference points into the bucket's vector, so the next insert or remove in that
    // bucket invalidates it.
    bucket.push_back(Entry{name, fresh, 0});
    return bucket.back();
}

void BindingTable::Remove(const std::u16string& name) {
    std::vector<Entry>& bucket = buckets_[BucketOf(name)];
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        if (SameName(it->name, name)) {
            bucket.erase(it);
            return;
        }
    }
}

void BindingTable::Clear() {
    for (auto& bucket : buckets_) bucket.clear();
}

void BindName(DataBindings& bindings, const std::u16string& name) {
    if (name.empty()) return;
    bool added = false;
    bindings.variables.Insert(name, MakeUndefined(), added);
    // Prefix counts rise only for a name that is new. Binding a name twice therefore counts it
    // once, and a single UnbindName undoes it.
    if (!added) return;
    for (const std::u16string& prefix : PrefixesOf(name)) {
        // Example: binding "a.b.c" and then "a.b.d" leaves "a" and "a.b" each at count 2.
        ++bindings.clipPaths.Insert(prefix, MakeUndefined(), added).count;
    }
}

void UnbindName(DataBindings& bindings, const std::u16string& name) {
    if (bindings.variables.Find(name) == nullptr) return;
    bindings.variables.Remove(name);
    for (const std::u16string& prefix : PrefixesOf(name)) {
        BindingTable::Entry* path = bindings.clipPaths.Find(prefix);
        // From that state, unbinding "a.b.c" lowers both counts to 1, and unbinding "a.b.d" then
        // removes both prefixes.
        if (path != nullptr && --path->count <= 0) bindings.clipPaths.Remove(prefix);
    }
}

void UnbindAll(DataBindings& bindings) {
    bindings.variables.Clear();
    bindings.clipPaths.Clear();
}

// Only the variables table is visited; clip-path values are not marked here.
void MarkBindings(ScriptContext* context, DataBindings& bindings) {
    bindings.variables.ForEach(
        [context](BindingTable::Entry& entry) { GcMarkValue(context, entry.value); });
}

}  // namespace kelpo
