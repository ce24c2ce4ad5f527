// An object's own properties in the order they were made, found by name
// (without letter case before version 7), each with its attributes and,
// for properties made by addProperty, the getter and setter functions.
//
// The interface is a map's (`members[name]`, `find`, `erase`, iteration
// over `first`/`second`), so code reads as with a std::map; entries keep
// their address while the map grows, so a reference to one value stays
// good while another is added.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

namespace kelpo::player {

struct Object;

// Attribute bits as scripts set them with ASSetPropFlags.
enum PropertyFlag : uint16_t {
    kDontEnum = 1,
    kDontDelete = 2,
    kReadOnly = 4,
    // Seen only by movies of these versions (the property is hidden from others).
    kVersion6Up = 1 << 7,
    kNotVersion6 = 1 << 8,
    kVersion7Up = 1 << 10,
    kVersion8Up = 1 << 12,
    kVersion9Up = 1 << 13,
    kVersion10Up = 1 << 14,
};

// True when a property with these flags is hidden from a movie of `version`.
bool HiddenFromVersion(uint16_t flags, int version);

// Folds a name for comparison without letter case (ASCII and the common
// European letters of Unicode, in UTF-8).
std::string FoldName(const std::string& name);
// FoldName(a) == FoldName(b), without making either for plain ASCII names.
bool SameFoldedName(const std::string& a, const std::string& b);
// Equal but for the case of ASCII letters (frame labels compare so).
bool SameAsciiFolded(const std::string& a, const std::string& b);

template <class V>
struct PropertyOf {
    std::string first;  // the name as first made
    V second;           // the value; unused while `getter` or `setter` serve it
    uint16_t flags = 0;
    Object* getter = nullptr;
    Object* setter = nullptr;
    bool erased = false;
    uint8_t nesting = 0;  // its getter or setter calls running now, one inside another
};

template <class V>
class PropertyMapOf {
public:
    using Property = PropertyOf<V>;

    // Entries live in a deque (stable addresses); iteration walks it in order.
    class iterator {
    public:
        using Base = typename std::deque<Property>::iterator;
        iterator(Base at, Base end) : at_(at), end_(end) { Skip(); }
        iterator() = default;
        Property& operator*() const { return *at_; }
        Property* operator->() const { return &*at_; }
        iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }
        bool operator!=(const iterator& o) const { return at_ != o.at_; }

    private:
        void Skip() {
            while (at_ != end_ && at_->erased) ++at_;
        }
        Base at_{}, end_{};
    };
    class const_iterator {
    public:
        using Base = typename std::deque<Property>::const_iterator;
        const_iterator(Base at, Base end) : at_(at), end_(end) { Skip(); }
        const_iterator() = default;
        const Property& operator*() const { return *at_; }
        const Property* operator->() const { return &*at_; }
        const_iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }
        bool operator!=(const const_iterator& o) const { return at_ != o.at_; }

    private:
        void Skip() {
            while (at_ != end_ && at_->erased) ++at_;
        }
        Base at_{}, end_{};
    };

    explicit PropertyMapOf(bool caseSensitive = false) : caseSensitive_(caseSensitive) {}

    bool caseSensitive() const { return caseSensitive_; }
    size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }

    iterator begin() { return iterator(entries_.begin(), entries_.end()); }
    iterator end() { return iterator(entries_.end(), entries_.end()); }
    const_iterator begin() const { return const_iterator(entries_.begin(), entries_.end()); }
    const_iterator end() const { return const_iterator(entries_.end(), entries_.end()); }

    // The live entry of this name, or null.
    Property* Find(const std::string& name) {
        size_t at = IndexOf(name);
        return at == kNone ? nullptr : &entries_[at];
    }
    const Property* Find(const std::string& name) const {
        size_t at = IndexOf(name);
        return at == kNone ? nullptr : &entries_[at];
    }
    iterator find(const std::string& name) {
        size_t at = IndexOf(name);
        if (at == kNone) return end();
        return iterator(entries_.begin() + static_cast<long>(at), entries_.end());
    }
    const_iterator find(const std::string& name) const {
        size_t at = IndexOf(name);
        if (at == kNone) return end();
        return const_iterator(entries_.begin() + static_cast<long>(at), entries_.end());
    }
    size_t count(const std::string& name) const { return IndexOf(name) == kNone ? 0 : 1; }

    // The entry of this name, made (last in order) when missing.
    Property& Insert(const std::string& name) {
        size_t at = IndexOf(name);
        if (at != kNone) return entries_[at];
        entries_.push_back(Property{name, V(), 0});
        ++live_;
        if (entries_.size() > kIndexFrom) {
            if (index_.empty()) Reindex();
            else index_[Key(name)] = entries_.size() - 1;
        }
        return entries_.back();
    }
    V& operator[](const std::string& name) { return Insert(name).second; }

    size_t erase(const std::string& name) {
        size_t at = IndexOf(name);
        if (at == kNone) return 0;
        entries_[at].erased = true;
        entries_[at].second = V();
        --live_;
        if (!index_.empty()) index_.erase(Key(entries_[at].first));
        if (pins_ == 0 && entries_.size() - live_ > 32 && entries_.size() - live_ > live_) Compact();
        return 1;
    }
    // While pinned (a getter or setter of an entry runs), entries stay where
    // they are even when erased ones pile up.
    void Pin() { ++pins_; }
    void Unpin() { --pins_; }
    void clear() {
        entries_.clear();
        index_.clear();
        live_ = 0;
    }

private:
    static constexpr size_t kNone = ~size_t{0};
    // Small objects are searched in order; larger ones through a hash index.
    static constexpr size_t kIndexFrom = 8;

    std::string Key(const std::string& name) const {
        return caseSensitive_ ? name : FoldName(name);
    }
    bool Same(const std::string& a, const std::string& b) const {
        return caseSensitive_ ? a == b : SameFoldedName(a, b);
    }
    size_t IndexOf(const std::string& name) const {
        if (!index_.empty()) {
            auto found = index_.find(Key(name));
            return found == index_.end() ? kNone : found->second;
        }
        for (size_t i = 0; i < entries_.size(); ++i)
            if (!entries_[i].erased && Same(entries_[i].first, name)) return i;
        return kNone;
    }
    void Reindex() {
        index_.clear();
        for (size_t i = 0; i < entries_.size(); ++i)
            if (!entries_[i].erased) index_[Key(entries_[i].first)] = i;
    }
    void Compact() {
        std::deque<Property> kept;
        for (auto& e : entries_)
            if (!e.erased) kept.push_back(std::move(e));
        entries_.swap(kept);
        if (entries_.size() > kIndexFrom) Reindex();
        else index_.clear();
    }

    bool caseSensitive_;
    size_t live_ = 0;
    size_t pins_ = 0;
    std::deque<Property> entries_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace kelpo::player
