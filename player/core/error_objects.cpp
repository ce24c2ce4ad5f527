// Error: name and message on the prototype ("Error" both), a message given
// to the constructor on the instance, and toString giving the message.
#include "player/core/action_operators.h"
#include "player/core/builtins.h"

namespace kelpo::player {

namespace {

Value MakeError(Interpreter& in, const Value& self, std::vector<Value>& args) {
    Value error = self;
    if (!in.constructing || self.type != ValueType::Object) {
        Object* made = NewObject(in.player);
        if (!made) return Undefined();
        Value constructor = GetMemberValue(in, ObjectValue(in.player.global), "Error");
        Value prototype = GetMemberValue(in, constructor, "prototype");
        if (prototype.type == ValueType::Object) made->proto = prototype.object;
        error = ObjectValue(made);
    }
    if (Given(args, 0)) SetMemberValue(in, error, "message", args[0]);
    return error;
}

Value ErrorToString(Interpreter& in, const Value& self, std::vector<Value>&) {
    return String(TextOf(in, GetMemberValue(in, self, "message")));
}

}  // namespace

void InstallErrors(Player& player, Object* global) {
    Object* prototype = NewObject(player);
    if (!prototype) return;
    prototype->proto = player.objectPrototype;
    Constructor(player, global, "Error", MakeError, prototype);
    Hidden(prototype, "name", String("Error"));
    Hidden(prototype, "message", String("Error"));
    Method(player, prototype, "toString", ErrorToString);
}

}  // namespace kelpo::player
