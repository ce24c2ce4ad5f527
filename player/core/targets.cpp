// Target path resolution; see targets.h.
#include "player/core/targets.h"

#include <cctype>
#include <vector>

namespace kelpo::player {

// A removed clip is cut off its parent: it is the root of what it still holds.
Instance* LevelRoot(Instance& clip) {
    Instance* at = &clip;
    while (at->parent && !at->removed) at = at->parent;
    return at;
}

Instance* FindChild(Player& player, Instance& clip, const std::string& name) {
    for (auto& [depth, child] : clip.children)
        if (SameName(child->name, name, player.caseSensitive)) return child.get();
    return nullptr;
}

Value InstanceValue(const Instance& instance) {
    if (instance.kind == InstanceKind::Shape && instance.parent)
        return ClipReference(*instance.parent);
    return ClipReference(instance);
}

bool ParseLevelName(const std::string& name, int& level) {
    if (name.size() <= 6 || name.size() > 12 || !SameName(name.substr(0, 6), "_level", false))
        return false;
    int value = 0;
    for (size_t i = 6; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
        value = value * 10 + (name[i] - '0');
    }
    level = value;
    return true;
}

namespace {

Instance* Step(Player& player, Instance* at, const std::string& piece) {
    if (piece == "." || SameName(piece, "this", false)) return at;
    if (piece == ".." || SameName(piece, "_parent", false)) return at->removed ? nullptr : at->parent;
    if (SameName(piece, "_root", false)) return LevelRoot(*at);
    int level = 0;
    if (ParseLevelName(piece, level)) return RootOf(player, level);
    Instance* child = FindChild(player, *at, piece);
    // A shape has no script object of its own: a path through it stays on its clip.
    return child && child->kind == InstanceKind::Shape ? at : child;
}

}  // namespace

// Names are separated by '/', ':' and, until the first '/', by '.' (after
// it a dot belongs to the name: "a.b/c" is c in a.b, "a/b.c" names a clip
// "b.c"). A leading '/' starts at the root, a trailing separator is
// allowed, an empty name between two is not.
Instance* ResolveTarget(Player& player, Instance* base, const std::string& path) {
    if (!base) base = RootOf(player, 0);
    // Without a level 0, paths naming their level ("_level1.clip") still resolve.
    if (!base && !player.levels.empty()) base = player.levels.begin()->second.get();
    if (!base) return nullptr;
    Instance* at = base;
    size_t i = 0, size = path.size();
    bool slashes = false;
    if (size > 0 && path[0] == '/') {
        at = LevelRoot(*base);
        i = 1;
        slashes = true;
    }
    while (at && i < size) {
        size_t end = i;
        if (path.compare(i, 2, "..") == 0) {
            end = i + 2;
        } else {
            while (end < size && path[end] != '/' && path[end] != ':' &&
                   (slashes || path[end] != '.'))
                ++end;
        }
        if (end == i) return nullptr;
        at = Step(player, at, path.substr(i, end - i));
        if (end < size && path[end] == '/') slashes = true;
        i = end + 1;
    }
    return at;
}

std::string DotPath(const Instance& clip) {
    if (!clip.parent) return clip.level >= 0 ? "_level" + std::to_string(clip.level) : clip.name;
    return DotPath(*clip.parent) + "." + clip.name;
}

Value ClipReference(const Instance& clip) {
    Value v = ClipValue(DotPath(clip));
    v.number = static_cast<double>(clip.serial);
    return v;
}

std::string SlashPath(const Instance& clip) {
    if (!clip.parent) return clip.level == 0 ? "/" : "_level" + std::to_string(clip.level);
    std::string parent = SlashPath(*clip.parent);
    return (parent == "/" ? "" : parent) + "/" + clip.name;
}

}  // namespace kelpo::player
