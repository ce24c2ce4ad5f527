// Array: the constructor and the methods of Array.prototype, sorting among
// them. Elements are members named by their index (array_elements.h); the
// methods read and write them as scripts do, through the member access
// (getters, setters and attributes apply), and work on any object with a
// `length`. Those that move elements delete them all and store them anew,
// in the order the original does, which shows in for-in's order and in
// which attributes survive. Every walk over indices stops at kMaxArrayLength.
#include <algorithm>
#include <cmath>

#include "player/core/action_operators.h"
#include "player/core/builtins.h"

namespace kelpo::player {

namespace {

int Version(Interpreter& in) { return in.player.version; }

Object* ArrayOf(const Value& self) {
    return self.type == ValueType::Object && self.object->isArray ? self.object : nullptr;
}

// The object the methods work on: arrays and other objects alike.
Object* ListOf(const Value& self) {
    return self.type == ValueType::Object ? self.object : nullptr;
}

int32_t LengthOf(Interpreter& in, const Value& self) {
    if (Object* a = ArrayOf(self)) return a->arrayLength;
    return ToInt32(NumberOf(in, GetMemberValue(in, self, "length")));
}

// How many indices from 0 a method walks for `length`.
int32_t Walked(int64_t length) {
    return static_cast<int32_t>(std::clamp<int64_t>(length, 0, kMaxArrayLength));
}

Value Get(Interpreter& in, const Value& self, int64_t i) {
    return GetMemberValue(in, self, IndexName(i));
}
void Put(Interpreter& in, const Value& self, int64_t i, const Value& v) {
    SetMemberValue(in, self, IndexName(i), v);
}
void Remove(Interpreter& in, const Value& self, int64_t i) {
    DeleteMember(in, self, IndexName(i));
}
void PutLength(Interpreter& in, const Value& self, int64_t length) {
    SetMemberValue(in, self, "length", Number(static_cast<double>(length)));
}

// The values at 0..length-1 (undefined for holes).
std::vector<Value> Values(Interpreter& in, const Value& self, int32_t length) {
    std::vector<Value> values;
    for (int32_t i = 0; i < Walked(length) && !in.aborted; ++i) values.push_back(Get(in, self, i));
    return values;
}

void RemoveAll(Interpreter& in, const Value& self, int32_t length) {
    for (int32_t i = 0; i < Walked(length); ++i) Remove(in, self, i);
}

// Array(n) makes an array of length n (no elements) when n is a number;
// anything else, and more than one argument, become the elements.
Value MakeArray(Interpreter& in, const Value& self, std::vector<Value>& args) {
    // Constructing a subclass's object (super() in its constructor) makes that object the array.
    Object* array = nullptr;
    if (in.constructing && self.type == ValueType::Object && !self.object->isArray) {
        array = self.object;
        array->isArray = true;
        array->className = "Array";
    } else {
        array = NewArray(in.player);
    }
    if (!array) return Undefined();
    if (args.size() == 1 && args[0].type == ValueType::Number) {
        SetArrayLength(array, ToInt32(args[0].number));
    } else {
        for (const Value& v : args) AppendElement(array, v);
    }
    return ObjectValue(array);
}

Value ArrayPush(Interpreter& in, const Value& self, std::vector<Value>& args) {
    if (!ListOf(self)) return Undefined();
    int64_t length = LengthOf(in, self);
    for (const Value& v : args) {
        if (length >= static_cast<int64_t>(kMaxArrayLength)) break;
        Put(in, self, length++, v);
    }
    PutLength(in, self, length);
    return Number(static_cast<double>(length));
}

Value ArrayPop(Interpreter& in, const Value& self, std::vector<Value>&) {
    if (!ListOf(self)) return Undefined();
    int32_t length = LengthOf(in, self);
    if (length <= 0) return Undefined();
    Value last = Get(in, self, length - 1);
    Remove(in, self, length - 1);
    PutLength(in, self, length - 1);
    return last;
}

// Every element is deleted, then each stored one place lower.
Value ArrayShift(Interpreter& in, const Value& self, std::vector<Value>&) {
    if (!ListOf(self)) return Undefined();
    int32_t length = LengthOf(in, self);
    if (length <= 0 || length > static_cast<int32_t>(kMaxArrayLength)) return Undefined();
    std::vector<Value> values = Values(in, self, length);
    RemoveAll(in, self, length);
    for (int32_t i = 1; i < length; ++i) Put(in, self, i - 1, values[static_cast<size_t>(i)]);
    PutLength(in, self, length - 1);
    return values[0];
}

// Every element is deleted, then stored higher from the last down, then the
// new ones at the front.
Value ArrayUnshift(Interpreter& in, const Value& self, std::vector<Value>& args) {
    if (!ListOf(self)) return Undefined();
    int32_t length = std::max(LengthOf(in, self), 0);
    int64_t total = static_cast<int64_t>(length) + static_cast<int64_t>(args.size());
    if (total > static_cast<int64_t>(kMaxArrayLength)) return Number(length);
    std::vector<Value> values = Values(in, self, length);
    RemoveAll(in, self, length);
    int32_t shift = static_cast<int32_t>(args.size());
    for (int32_t i = length - 1; i >= 0; --i) Put(in, self, i + shift, values[static_cast<size_t>(i)]);
    for (int32_t i = 0; i < shift; ++i) Put(in, self, i, args[static_cast<size_t>(i)]);
    PutLength(in, self, total);
    return Number(static_cast<double>(total));
}

std::string ElementText(Interpreter& in, const Value& e) {
    // Objects give their toString's text; arrays that hold themselves stop
    // joining before the call depth runs out.
    if (e.type == ValueType::Object && in.depth + 8 >= MaxCallDepth(in)) return "";
    return TextOf(in, e);
}

Value ArrayJoin(Interpreter& in, const Value& self, std::vector<Value>& args) {
    if (!ListOf(self)) return Undefined();
    std::string separator = Given(args, 0) ? TextArg(in, args, 0) : ",";
    int32_t length = Walked(LengthOf(in, self));
    std::string out;
    for (int32_t i = 0; i < length && out.size() < kMaxStringLength && !in.aborted; ++i) {
        if (i) out += separator;
        out += ElementText(in, Get(in, self, i));
    }
    return String(out);
}

Value ArrayToString(Interpreter& in, const Value& self, std::vector<Value>&) {
    std::vector<Value> none;
    if (ArrayOf(self)) return ArrayJoin(in, self, none);
    return String(ToString(self, Version(in)));
}

// Each pair from the ends inwards is read, both deleted, then stored
// swapped; a middle element stays as it is.
Value ArrayReverse(Interpreter& in, const Value& self, std::vector<Value>&) {
    if (!ListOf(self)) return Undefined();
    int32_t length = LengthOf(in, self);
    if (length > static_cast<int32_t>(kMaxArrayLength)) return self;
    for (int32_t i = 0, j = length - 1; i < j && !in.aborted; ++i, --j) {
        Value low = Get(in, self, i), high = Get(in, self, j);
        Remove(in, self, i);
        Remove(in, self, j);
        Put(in, self, i, high);
        Put(in, self, j, low);
    }
    return self;
}

// A position from the end when negative, then kept within [0, size].
double FromEnd(double n, double size) {
    if (std::isnan(n)) return 0;
    n = std::trunc(n);
    return n < 0 ? std::fmax(0, size + n) : std::fmin(size, n);
}

Value ArraySlice(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* out = NewArray(in.player);
    if (!ListOf(self) || !out) return ObjectValue(out);
    double size = Walked(LengthOf(in, self));
    double from = FromEnd(NumberArg(in, args, 0), size);
    double to = Given(args, 1) ? FromEnd(NumberArg(in, args, 1), size) : size;
    for (double i = from; i < to; ++i) AppendElement(out, Get(in, self, static_cast<int64_t>(i)));
    return ObjectValue(out);
}

Value ArrayConcat(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* out = NewArray(in.player);
    if (!ListOf(self) || !out) return ObjectValue(out);
    for (const Value& v : Values(in, self, LengthOf(in, self))) AppendElement(out, v);
    for (auto& v : args) {
        if (ArrayOf(v)) {
            for (const Value& e : Values(in, v, LengthOf(in, v))) AppendElement(out, e);
        } else {
            AppendElement(out, v);
        }
    }
    return ObjectValue(out);
}

// splice(start, [count], items...): removes `count` elements at `start`
// (from the end when negative), puts the items there, returns the removed.
Value ArraySplice(Interpreter& in, const Value& self, std::vector<Value>& args) {
    if (!ListOf(self) || args.empty()) return Undefined();
    Object* removed = NewArray(in.player);
    if (!removed) return Undefined();
    int32_t length = Walked(LengthOf(in, self));
    double size = length;
    double start = FromEnd(NumberArg(in, args, 0), size);
    double count = Given(args, 1) ? std::trunc(NumberArg(in, args, 1)) : size - start;
    if (std::isnan(count) || count < 0) count = 0;
    count = std::fmin(count, size - start);
    std::vector<Value> values = Values(in, self, length);
    auto from = values.begin() + static_cast<long>(start);
    auto to = from + static_cast<long>(count);
    for (auto it = from; it != to; ++it) AppendElement(removed, *it);
    std::vector<Value> after(to, values.end());
    size_t items = args.size() > 2 ? args.size() - 2 : 0;
    size_t total = static_cast<size_t>(start) + items + after.size();
    if (total > kMaxArrayLength) return ObjectValue(removed);
    int64_t at = static_cast<int64_t>(start);
    for (size_t i = 0; i < items; ++i) Put(in, self, at++, args[i + 2]);
    for (const Value& v : after) Put(in, self, at++, v);
    for (int64_t i = at; i < length; ++i) Remove(in, self, i);
    PutLength(in, self, at);
    return ObjectValue(removed);
}

// Array.sort's option bits.
enum SortOption {
    kSortCaseInsensitive = 1,
    kSortDescending = 2,
    kSortUnique = 4,
    kSortIndexes = 8,
    kSortNumeric = 16
};

// One key of an ordering: a compare function, or the option bits; for
// sortOn, the field it reads.
struct SortKey {
    Value compare;  // an object: a compare function (one that cannot be called compares equal)
    int options = 0;
    std::string field;
    bool byField = false;
};

struct SortOrder {
    Interpreter& in;
    std::vector<SortKey> keys;
    int options = 0;  // the unique and indexes bits, for the whole sort
    size_t compares = 0;
};

// Compares by the options are cheap: they cost a step in 4.
bool CostsStep(SortOrder& order) {
    Interpreter& in = order.in;
    if (!in.aborted && (++order.compares & 3) == 0) CountStep(in);
    return !in.aborted;
}

// -1, 0 or 1 for `a` against `b` by one key's options.
int CompareByOptions(Interpreter& in, const Value& a, const Value& b, int options) {
    if ((options & kSortNumeric) && a.type == ValueType::Number && b.type == ValueType::Number) {
        // NaN sorts after every number.
        bool an = std::isnan(a.number), bn = std::isnan(b.number);
        if (an || bn) return an == bn ? 0 : an ? 1 : -1;
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    }
    std::string l = TextOf(in, a), r = TextOf(in, b);
    if (options & kSortCaseInsensitive) {
        l = FoldName(l);
        r = FoldName(r);
    }
    return l < r ? -1 : l > r ? 1 : 0;
}

int CompareKey(SortOrder& order, const SortKey& key, const Value& a, const Value& b) {
    Interpreter& in = order.in;
    Value l = a, r = b;
    if (key.byField) {
        // A field is an object's own plain member: neither prototypes nor
        // getters are asked. Other elements compare as themselves.
        auto field = [&](const Value& v) {
            if (v.type != ValueType::Object) return v;
            const Property* p = v.object->members.Find(key.field);
            return p && !p->getter && !p->setter ? p->second : Undefined();
        };
        l = field(a);
        r = field(b);
    }
    int result = 0;
    if (key.compare.type == ValueType::Object) {
        std::vector<Value> args = {l, r};
        double n = ToNumber(CallFunctionValue(in, key.compare, Undefined(), args), 7);
        result = n < 0 ? -1 : n > 0 ? 1 : 0;
    } else {
        result = CompareByOptions(in, l, r, key.options);
    }
    return key.options & kSortDescending ? -result : result;
}

int Compare(SortOrder& order, const Value& a, const Value& b) {
    if (!CostsStep(order)) return 0;
    for (const SortKey& key : order.keys) {
        int result = CompareKey(order, key, a, b);
        if (result != 0 || order.in.aborted) return result;
    }
    return 0;
}

// The original's quicksort: the first element of each range is the pivot,
// the elements less than it are gathered after it in one pass, then it is
// swapped to the end of those. It is not stable, and its tie order shows.
// Ranges wait on a list rather than in nested calls, in the same order.
void QuickSort(SortOrder& order, const std::vector<Value>& values, std::vector<size_t>& indexes,
               bool& tie) {
    std::vector<std::pair<size_t, size_t>> ranges;  // [low, high], inclusive
    if (indexes.size() > 1) ranges.push_back({0, indexes.size() - 1});
    while (!ranges.empty() && !order.in.aborted) {
        auto [low, high] = ranges.back();
        ranges.pop_back();
        const Value& pivot = values[indexes[low]];
        size_t last = low;
        for (size_t j = low + 1; j <= high && !order.in.aborted; ++j) {
            int c = Compare(order, values[indexes[j]], pivot);
            if (c == 0) tie = true;
            if (c < 0) std::swap(indexes[++last], indexes[j]);
        }
        std::swap(indexes[low], indexes[last]);
        if (last + 1 < high) ranges.push_back({last + 1, high});
        if (last > low + 1) ranges.push_back({low, last - 1});
    }
}

// Sorts `self` by `order`. With the unique option, a tie leaves the array
// alone and gives 0; with the indexes option the array is left alone and
// the sorted indexes are returned. The budget running out leaves the array
// as it was.
Value SortArray(Interpreter& in, const Value& self, SortOrder& order) {
    int32_t length = LengthOf(in, self);
    const std::vector<Value> values = Values(in, self, length);
    size_t n = values.size();
    std::vector<size_t> indexes(n);
    for (size_t i = 0; i < n; ++i) indexes[i] = i;
    bool tie = false;
    QuickSort(order, values, indexes, tie);
    if (in.aborted) return self;
    if ((order.options & kSortUnique) && tie) return Number(0);
    if (order.options & kSortIndexes) {
        Object* out = NewArray(in.player);
        if (!out) return Undefined();
        for (size_t i : indexes) AppendElement(out, Number(static_cast<double>(i)));
        return ObjectValue(out);
    }
    for (size_t i = 0; i < n; ++i) Put(in, self, static_cast<int64_t>(i), values[indexes[i]]);
    return self;
}

int OptionBits(Interpreter& in, const Value& v) {
    double options = ToNumber(v, Version(in));
    return std::isfinite(options) ? static_cast<int>(options) & 0x1F : 0;
}

// sort(), sort(options), sort(compare), sort(compare, options). A first
// argument that is neither a number nor an object makes no sort; a number
// before options stands in for a compare function that is not one.
Value ArraySort(Interpreter& in, const Value& self, std::vector<Value>& args) {
    if (!ListOf(self)) return Undefined();
    SortKey key;
    bool callable = true;
    if (!args.empty()) {
        const Value& first = args[0];
        if (first.type != ValueType::Number && first.type != ValueType::Object) return Undefined();
        if (first.type == ValueType::Object) {
            callable = first.object->native || first.object->function;
            key.compare = first;
        }
        if (Given(args, 1))
            key.options = OptionBits(in, args[1]);
        else if (first.type == ValueType::Number)
            key.options = OptionBits(in, first);
    }
    SortOrder order{in, {}, key.options};
    // A compare "function" that cannot be called makes every pair tie.
    if (callable) order.keys.push_back(key);
    return SortArray(in, self, order);
}

// sortOn(field or [fields], [options or [options per field]]). An options
// list of another length than the fields is ignored; the unique and
// indexes bits come from the first field's options.
Value ArraySortOn(Interpreter& in, const Value& self, std::vector<Value>& args) {
    if (!ListOf(self) || args.empty()) return Undefined();
    SortOrder order{in, {}, 0};
    Object* fieldList = ArrayOf(args[0]);
    if (fieldList) {
        for (const Value& f : ElementValues(fieldList)) {
            SortKey key;
            key.byField = true;
            key.field = TextOf(in, f);
            order.keys.push_back(key);
        }
    } else if (Given(args, 0)) {
        SortKey key;
        key.byField = true;
        key.field = TextArg(in, args, 0);
        order.keys.push_back(key);
    }
    const Value* options = nullptr;
    for (size_t i = 1; i < args.size() && !options; ++i)
        if (args[i].type == ValueType::Number || ArrayOf(args[i])) options = &args[i];
    if (options && !order.keys.empty()) {
        if (Object* list = ArrayOf(*options)) {
            std::vector<Value> each = ElementValues(list);
            if (each.size() == order.keys.size())
                for (size_t i = 0; i < order.keys.size(); ++i)
                    order.keys[i].options = OptionBits(in, each[i]);
        } else {
            for (SortKey& key : order.keys) key.options = OptionBits(in, *options);
        }
        order.options = order.keys[0].options;
    }
    return SortArray(in, self, order);
}

}  // namespace

void InstallArrayMethods(Player& player, Object* global) {
    Object* prototype = player.arrayPrototype;
    if (prototype) prototype->proto = player.objectPrototype;
    Object* constructor = Constructor(player, global, "Array", MakeArray, prototype);
    if (constructor) {
        constructor->members["CASEINSENSITIVE"] = Number(kSortCaseInsensitive);
        constructor->members["DESCENDING"] = Number(kSortDescending);
        constructor->members["UNIQUESORT"] = Number(kSortUnique);
        constructor->members["RETURNINDEXEDARRAY"] = Number(kSortIndexes);
        constructor->members["NUMERIC"] = Number(kSortNumeric);
    }
    Method(player, prototype, "push", ArrayPush);
    Method(player, prototype, "pop", ArrayPop);
    Method(player, prototype, "concat", ArrayConcat);
    Method(player, prototype, "shift", ArrayShift);
    Method(player, prototype, "unshift", ArrayUnshift);
    Method(player, prototype, "slice", ArraySlice);
    Method(player, prototype, "join", ArrayJoin);
    Method(player, prototype, "splice", ArraySplice);
    Method(player, prototype, "toString", ArrayToString);
    Method(player, prototype, "sort", ArraySort);
    Method(player, prototype, "reverse", ArrayReverse);
    Method(player, prototype, "sortOn", ArraySortOn);
}

}  // namespace kelpo::player
