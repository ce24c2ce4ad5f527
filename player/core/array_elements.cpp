// Array elements as members named by their index, and the length kept
// apart from them (see array_elements.h).
#include "player/core/array_elements.h"

namespace kelpo::player {

// Leading zeros are accepted, so "007" gives 7. A lone "-" or an empty name gives false, and "-3"
// gives -3.
bool ElementIndex(const std::string& name, int32_t& index) {
    size_t at = !name.empty() && name[0] == '-' ? 1 : 0;
    if (at == name.size()) return false;
    uint32_t n = 0;
    for (size_t i = at; i < name.size(); ++i) {
        char c = name[i];
        if (c < '0' || c > '9') return false;
        n = n * 10u + static_cast<uint32_t>(c - '0');  // wraps as the original's does
    }
    // The negation is done in unsigned arithmetic so that no signed overflow occurs.
    if (at) n = 0u - n;
    index = static_cast<int32_t>(n);
    return true;
}

std::string IndexName(int64_t index) { return std::to_string(index); }

namespace {

void DeleteElement(Object* array, const std::string& name) {
    Property* p = array->members.Find(name);
    if (p && !(p->flags & kDontDelete)) array->members.erase(name);
}

}  // namespace

void SetArrayLength(Object* array, int32_t length) {
    // A negative length clears from index 0. When the length grows, from >= to and nothing is
    // deleted.
    int64_t from = length < 0 ? 0 : length, to = array->arrayLength;
    array->arrayLength = length;
    if (from >= to) return;
    // The cheaper walk is chosen: lowering from 1000 to 0 with three members scans the members,
    // not 1000 names.
    if (static_cast<uint64_t>(to - from) <= array->members.size()) {
        for (int64_t i = from; i < to; ++i) DeleteElement(array, IndexName(i));
        return;
    }
    // Far fewer members than indices to clear: look at the members instead.
    std::vector<std::string> doomed;
    for (const Property& p : array->members) {
        int32_t index = 0;
        if (ElementIndex(p.first, index) && index >= from && index < to &&
            IndexName(index) == p.first)
            doomed.push_back(p.first);
    }
    for (const std::string& name : doomed) DeleteElement(array, name);
}

void NoteElementStored(Object* array, const std::string& name) {
    int32_t index = 0;
    // Storing "5" into an array of length 3 sets the length to 6. The increment is done in
    // unsigned arithmetic.
    if (!ElementIndex(name, index) || index < array->arrayLength) return;
    SetArrayLength(array, static_cast<int32_t>(static_cast<uint32_t>(index) + 1u));
}

void AppendElement(Object* array, const Value& value) {
    // At a negative length or the cap, nothing is stored.
    if (array->arrayLength < 0 || static_cast<size_t>(array->arrayLength) >= kMaxArrayLength)
        return;
    array->members[IndexName(array->arrayLength)] = value;
    ++array->arrayLength;
}

Value OwnElement(const Object* array, int64_t index) {
    const Property* p = array->members.Find(IndexName(index));
    return p ? p->second : Value();
}

std::vector<Value> ElementValues(const Object* array) {
    std::vector<Value> values;
    int64_t length = array->arrayLength;
    if (length > static_cast<int64_t>(kMaxArrayLength)) length = kMaxArrayLength;
    for (int64_t i = 0; i < length; ++i) values.push_back(OwnElement(array, i));
    return values;
}

void RemoveElementAt(Object* array, int32_t index) {
    int32_t length = array->arrayLength;
    if (index < 0 || index >= length) return;
    // Each slot takes the value above it, and a hole above becomes a hole here. For example,
    // removing index 1 from length 4 copies 2 into 1 and 3 into 2.
    for (int32_t i = index; i + 1 < length && static_cast<size_t>(i) < kMaxArrayLength; ++i) {
        const Property* next = array->members.Find(IndexName(i + 1));
        if (next) array->members[IndexName(i)] = next->second;
        else DeleteElement(array, IndexName(i));
    }
    // Lowering the length deletes the last index, whose value now also sits one slot below.
    SetArrayLength(array, length - 1);
}

}  // namespace kelpo::player
