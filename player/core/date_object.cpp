// Date: a time in milliseconds since 1970 (UTC) read back in local time.
// new Date() is now, new Date(ms) that time, new Date(year, month[, date,
// hours, minutes, seconds, ms]) a local time (months count from 0).
//
// Fields come from the platform's calendar and the zone's bias on each
// date (daylight time included), never from the C runtime's time
// conversions, so every year in the time range reads the same everywhere.
#include <cmath>

#include "platform/calendar.h"
#include "platform/local_time.h"
#include "player/core/builtins.h"

namespace kelpo::player {

namespace {

// The local fields of a time; false when it is not a date.
bool LocalFields(double time, DateFields& fields) {
    if (!InTimeRange(time)) return false;
    fields = SplitTime(time - LocalTimeBiasMsAt(time));
    return true;
}

// Local fields to a time; NaN when they are out of range. Fields count
// whole (fractions truncated toward zero), the milliseconds apart from the
// others, and years 0 to 99 are 1900 to 1999.
double FromLocal(double year, double month, double date, double hours, double minutes,
                 double seconds, double milliseconds) {
    for (double v : {year, month, date, hours, minutes, seconds, milliseconds})
        if (!std::isfinite(v) || std::fabs(v) > 1e6) return NAN;
    if (year >= 0 && year <= 99) year += 1900;
    double local = ComposeTime(std::trunc(year), std::trunc(month), std::trunc(date),
                               std::trunc(hours), std::trunc(minutes), std::trunc(seconds), 0);
    double time = UtcOfLocalTime(local) + std::trunc(milliseconds);
    return InTimeRange(time) ? time : NAN;
}

Object* DatePrototype(Player& player) {
    auto found = player.global ? player.global->members.find("Date")
                               : decltype(player.global->members)::iterator();
    if (!player.global || found == player.global->members.end() ||
        found->second.type != ValueType::Object)
        return nullptr;
    auto prototype = found->second.object->members.find("prototype");
    if (prototype == found->second.object->members.end() ||
        prototype->second.type != ValueType::Object)
        return nullptr;
    return prototype->second.object;
}

Value ConstructDate(Interpreter& in, const Value& self, std::vector<Value>& args) {
    // `new Date` fills the object made for it (a subclass's too); a call makes one.
    bool adopt = in.constructing && self.type == ValueType::Object;
    Object* date = adopt ? self.object : NewObject(in.player);
    if (!date) return Undefined();
    date->className = "Date";
    if (!adopt) date->proto = DatePrototype(in.player);
    if (args.empty()) {
        date->time = std::floor(SystemTimeMs());
    } else if (args.size() == 1) {
        double time = std::trunc(NumberArg(in, args, 0));
        date->time = InTimeRange(time) ? time : NAN;
    } else {
        auto field = [&](size_t i, double fallback) {
            return i < args.size() ? NumberArg(in, args, i) : fallback;
        };
        date->time = FromLocal(field(0, 0), field(1, 0), field(2, 1), field(3, 0), field(4, 0),
                               field(5, 0), field(6, 0));
    }
    return ObjectValue(date);
}

double TimeOf(const Value& self) {
    return self.type == ValueType::Object && std::string(self.object->className) == "Date"
               ? self.object->time
               : NAN;
}

Value DateGetTime(Interpreter&, const Value& self, std::vector<Value>&) {
    return Number(TimeOf(self));
}

Value DateSetTime(Interpreter& in, const Value& self, std::vector<Value>& args) {
    if (std::isnan(TimeOf(self))) return Number(NAN);
    double time = std::trunc(NumberArg(in, args, 0));
    self.object->time = InTimeRange(time) ? time : NAN;
    return Number(self.object->time);
}

enum Field { kYear, kMonth, kDate, kDay, kHours, kMinutes, kSeconds, kMilliseconds };

Value LocalField(const Value& self, Field field) {
    DateFields fields{};
    if (!LocalFields(TimeOf(self), fields)) return Number(NAN);
    switch (field) {
        case kYear: return Number(static_cast<double>(fields.year));
        case kMonth: return Number(fields.month);
        case kDate: return Number(fields.date);
        case kDay: return Number(fields.weekDay);
        case kHours: return Number(fields.hours);
        case kMinutes: return Number(fields.minutes);
        case kSeconds: return Number(fields.seconds);
        case kMilliseconds: return Number(fields.ms);
    }
    return Number(NAN);
}

#define DATE_FIELD(name, field)                                        \
    Value name(Interpreter&, const Value& self, std::vector<Value>&) { \
        return LocalField(self, field);                                \
    }
DATE_FIELD(DateGetFullYear, kYear)
DATE_FIELD(DateGetMonth, kMonth)
DATE_FIELD(DateGetDate, kDate)
DATE_FIELD(DateGetDay, kDay)
DATE_FIELD(DateGetHours, kHours)
DATE_FIELD(DateGetMinutes, kMinutes)
DATE_FIELD(DateGetSeconds, kSeconds)
DATE_FIELD(DateGetMilliseconds, kMilliseconds)
#undef DATE_FIELD

Value DateGetYear(Interpreter&, const Value& self, std::vector<Value>&) {
    Value year = LocalField(self, kYear);
    return Number(year.number - 1900);
}

}  // namespace

void InstallDate(Player& player, Object* global) {
    Object* constructor = Method(player, global, "Date", ConstructDate);
    Object* prototype = NewObject(player);
    if (!constructor || !prototype) return;
    prototype->proto = player.objectPrototype;
    constructor->members["prototype"] = ObjectValue(prototype);
    Method(player, prototype, "getTime", DateGetTime);
    Method(player, prototype, "valueOf", DateGetTime);
    Method(player, prototype, "setTime", DateSetTime);
    Method(player, prototype, "getFullYear", DateGetFullYear);
    Method(player, prototype, "getYear", DateGetYear);
    Method(player, prototype, "getMonth", DateGetMonth);
    Method(player, prototype, "getDate", DateGetDate);
    Method(player, prototype, "getDay", DateGetDay);
    Method(player, prototype, "getHours", DateGetHours);
    Method(player, prototype, "getMinutes", DateGetMinutes);
    Method(player, prototype, "getSeconds", DateGetSeconds);
    Method(player, prototype, "getMilliseconds", DateGetMilliseconds);
}

}  // namespace kelpo::player
