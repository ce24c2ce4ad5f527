// Array: the constructor and the methods of Array.prototype, sorting among
// them. An array keeps its elements 0..length-1 in `elements`; every
// method keeps it within kMaxArrayLength.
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

// Array(n) makes n empty elements when n is a number; anything else, and
// more than one argument, become the elements.
Value MakeArray(Interpreter& in, const Value&, std::vector<Value>& args) {
    Object* array = NewArray(in.player);
    if (!array) return Undefined();
    if (args.size() == 1 && args[0].type == ValueType::Number) {
        double n = args[0].number;
        if (n >= 0 && n <= kMaxArrayLength) array->elements.resize(static_cast<size_t>(n));
    } else {
        array->elements = args;
        if (array->elements.size() > kMaxArrayLength) array->elements.resize(kMaxArrayLength);
    }
    return ObjectValue(array);
}

Value ArrayPush(Interpreter&, const Value& self, std::vector<Value>& args) {
    Object* a = ArrayOf(self);
    if (!a) return Undefined();
    for (auto& v : args)
        if (a->elements.size() < kMaxArrayLength) a->elements.push_back(v);
    return Number(static_cast<double>(a->elements.size()));
}

Value ArrayPop(Interpreter&, const Value& self, std::vector<Value>&) {
    Object* a = ArrayOf(self);
    if (!a || a->elements.empty()) return Undefined();
    Value last = a->elements.back();
    a->elements.pop_back();
    return last;
}

Value ArrayShift(Interpreter&, const Value& self, std::vector<Value>&) {
    Object* a = ArrayOf(self);
    if (!a || a->elements.empty()) return Undefined();
    Value first = a->elements.front();
    a->elements.erase(a->elements.begin());
    return first;
}

Value ArrayUnshift(Interpreter&, const Value& self, std::vector<Value>& args) {
    Object* a = ArrayOf(self);
    if (!a) return Undefined();
    if (a->elements.size() + args.size() <= kMaxArrayLength)
        a->elements.insert(a->elements.begin(), args.begin(), args.end());
    return Number(static_cast<double>(a->elements.size()));
}

std::string ElementText(Interpreter& in, const Value& e) {
    // Objects give their toString's text; arrays that hold themselves stop
    // joining before the call depth runs out.
    if (e.type == ValueType::Object && in.depth >= kMaxCallDepth - 8) return "";
    return TextOf(in, e);
}

Value ArrayJoin(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* a = ArrayOf(self);
    if (!a) return Undefined();
    std::string separator = Given(args, 0) ? TextArg(in, args, 0) : ",";
    std::string out;
    for (size_t i = 0; i < a->elements.size() && out.size() < kMaxStringLength; ++i) {
        if (i) out += separator;
        out += ElementText(in, a->elements[i]);
    }
    return String(out);
}

Value ArrayToString(Interpreter& in, const Value& self, std::vector<Value>&) {
    std::vector<Value> none;
    if (ArrayOf(self)) return ArrayJoin(in, self, none);
    return String(ToString(self, Version(in)));
}

Value ArrayReverse(Interpreter&, const Value& self, std::vector<Value>&) {
    if (Object* a = ArrayOf(self)) std::reverse(a->elements.begin(), a->elements.end());
    return self;
}

// A position from the end when negative, then kept within [0, size].
double FromEnd(double n, double size) {
    if (std::isnan(n)) return 0;
    n = std::trunc(n);
    return n < 0 ? std::fmax(0, size + n) : std::fmin(size, n);
}

Value ArraySlice(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* a = ArrayOf(self);
    Object* out = NewArray(in.player);
    if (!a || !out) return ObjectValue(out);
    double size = static_cast<double>(a->elements.size());
    double from = FromEnd(NumberArg(in, args, 0), size);
    double to = Given(args, 1) ? FromEnd(NumberArg(in, args, 1), size) : size;
    for (double i = from; i < to; ++i) out->elements.push_back(a->elements[static_cast<size_t>(i)]);
    return ObjectValue(out);
}

Value ArrayConcat(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* a = ArrayOf(self);
    Object* out = NewArray(in.player);
    if (!a || !out) return ObjectValue(out);
    out->elements = a->elements;
    for (auto& v : args) {
        if (Object* more = ArrayOf(v))
            out->elements.insert(out->elements.end(), more->elements.begin(), more->elements.end());
        else
            out->elements.push_back(v);
        if (out->elements.size() > kMaxArrayLength) out->elements.resize(kMaxArrayLength);
    }
    return ObjectValue(out);
}

// splice(start, [count], items...): removes `count` elements at `start`
// (from the end when negative), puts the items there, returns the removed.
Value ArraySplice(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* a = ArrayOf(self);
    if (!a || args.empty()) return Undefined();
    Object* removed = NewArray(in.player);
    if (!removed) return Undefined();
    double size = static_cast<double>(a->elements.size());
    double start = FromEnd(NumberArg(in, args, 0), size);
    double count = Given(args, 1) ? std::trunc(NumberArg(in, args, 1)) : size - start;
    if (std::isnan(count) || count < 0) count = 0;
    count = std::fmin(count, size - start);
    auto from = a->elements.begin() + static_cast<long>(start);
    auto to = from + static_cast<long>(count);
    removed->elements.assign(from, to);
    a->elements.erase(from, to);
    if (args.size() > 2 && a->elements.size() + args.size() - 2 <= kMaxArrayLength)
        a->elements.insert(a->elements.begin() + static_cast<long>(start), args.begin() + 2,
                           args.end());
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
};

bool CostsStep(Interpreter& in) {
    if (in.aborted || ++in.steps > kStepBudget) {
        in.aborted = true;
        return false;
    }
    return true;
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
        // Only objects have fields to sort on; other elements tie.
        auto field = [&](const Value& v) {
            return v.type == ValueType::Object ? GetMemberValue(in, v, key.field) : Undefined();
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
    if (!CostsStep(order.in)) return 0;
    for (const SortKey& key : order.keys) {
        int result = CompareKey(order, key, a, b);
        if (result != 0 || order.in.aborted) return result;
    }
    return 0;
}

// Sorts the array by `order`: a stable merge sort, so a compare function
// that is not consistent still ends. With the unique option, a tie leaves
// the array alone and gives 0; with the indexes option the array is left
// alone and the sorted indexes are returned. The budget running out leaves
// the array as it was.
Value SortArray(Interpreter& in, const Value& self, Object* a, SortOrder& order) {
    const std::vector<Value> elements = a->elements;
    size_t n = elements.size();
    std::vector<size_t> indexes(n), merged(n);
    for (size_t i = 0; i < n; ++i) indexes[i] = i;
    bool tie = false;
    for (size_t width = 1; width < n && !in.aborted; width *= 2) {
        in.steps += n / 16;
        for (size_t left = 0; left < n; left += 2 * width) {
            size_t mid = std::min(left + width, n), right = std::min(left + 2 * width, n);
            size_t i = left, j = mid, k = left;
            while (i < mid && j < right) {
                int c = Compare(order, elements[indexes[j]], elements[indexes[i]]);
                if (c == 0) tie = true;
                merged[k++] = c < 0 ? indexes[j++] : indexes[i++];
            }
            while (i < mid) merged[k++] = indexes[i++];
            while (j < right) merged[k++] = indexes[j++];
        }
        indexes.swap(merged);
    }
    if (in.aborted) return self;
    if (order.options & kSortUnique) {
        // Neighbours in the sorted order compare equal when any two do.
        for (size_t i = 1; i < n && !tie; ++i)
            tie = Compare(order, elements[indexes[i - 1]], elements[indexes[i]]) == 0;
        if (tie) return Number(0);
    }
    if (order.options & kSortIndexes) {
        Object* out = NewArray(in.player);
        if (!out) return Undefined();
        for (size_t i : indexes) out->elements.push_back(Number(static_cast<double>(i)));
        return ObjectValue(out);
    }
    std::vector<Value> sorted;
    sorted.reserve(n);
    for (size_t i : indexes) sorted.push_back(elements[i]);
    if (a->elements.size() == n) a->elements = std::move(sorted);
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
    Object* a = ArrayOf(self);
    if (!a) return Undefined();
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
    return SortArray(in, self, a, order);
}

// sortOn(field or [fields], [options or [options per field]]). An options
// list of another length than the fields is ignored; the unique and
// indexes bits come from the first field's options.
Value ArraySortOn(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Object* a = ArrayOf(self);
    if (!a || args.empty()) return Undefined();
    SortOrder order{in, {}, 0};
    Object* fieldList = ArrayOf(args[0]);
    if (fieldList) {
        for (const Value& f : fieldList->elements) {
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
            if (list->elements.size() == order.keys.size())
                for (size_t i = 0; i < order.keys.size(); ++i)
                    order.keys[i].options = OptionBits(in, list->elements[i]);
        } else {
            for (SortKey& key : order.keys) key.options = OptionBits(in, *options);
        }
        order.options = order.keys[0].options;
    }
    return SortArray(in, self, a, order);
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
