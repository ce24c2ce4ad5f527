// Date: a time in milliseconds since 1970 (UTC) read back in local time.
// new Date() is now, new Date(ms) that time, new Date(year, month[, date,
// hours, minutes, seconds, ms]) a local time (months count from 0).
#include <chrono>
#include <cmath>
#include <ctime>

#include "player/core/builtins.h"

namespace kelpo::player {

namespace {

// Times further than this from 1970 are not dates.
constexpr double kMaxTime = 8.64e15;

bool LocalFields(double time, std::tm& fields) {
    if (!std::isfinite(time) || std::fabs(time) > kMaxTime) return false;
    std::time_t seconds = static_cast<std::time_t>(std::floor(time / 1000));
#ifdef _WIN32
    return localtime_s(&fields, &seconds) == 0;
#else
    return localtime_r(&seconds, &fields) != nullptr;
#endif
}

double NowMilliseconds() {
    return std::floor(std::chrono::duration<double, std::milli>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count());
}

// Local fields to a time; NaN when they are out of range.
double FromLocal(double year, double month, double date, double hours, double minutes,
                 double seconds, double milliseconds) {
    for (double v : {year, month, date, hours, minutes, seconds, milliseconds})
        if (!std::isfinite(v) || std::fabs(v) > 1e6) return NAN;
    if (year >= 0 && year <= 99) year += 1900;
    std::tm fields{};
    fields.tm_year = static_cast<int>(year) - 1900;
    fields.tm_mon = static_cast<int>(month);
    fields.tm_mday = static_cast<int>(date);
    fields.tm_hour = static_cast<int>(hours);
    fields.tm_min = static_cast<int>(minutes);
    fields.tm_sec = static_cast<int>(seconds);
    fields.tm_isdst = -1;
    std::time_t made = std::mktime(&fields);
    if (made == static_cast<std::time_t>(-1)) return NAN;
    return static_cast<double>(made) * 1000 + std::trunc(milliseconds);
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

Value MakeDate(Interpreter& in, const Value&, std::vector<Value>& args) {
    Object* date = NewObject(in.player);
    if (!date) return Undefined();
    date->className = "Date";
    date->proto = DatePrototype(in.player);
    if (args.empty()) {
        date->time = NowMilliseconds();
    } else if (args.size() == 1) {
        double time = std::trunc(NumberArg(in, args, 0));
        date->time = std::fabs(time) <= kMaxTime ? time : NAN;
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
    self.object->time = std::fabs(time) <= kMaxTime ? time : NAN;
    return Number(self.object->time);
}

enum Field { kYear, kMonth, kDate, kDay, kHours, kMinutes, kSeconds, kMilliseconds };

Value LocalField(const Value& self, Field field) {
    double time = TimeOf(self);
    std::tm fields{};
    if (!LocalFields(time, fields)) return Number(NAN);
    switch (field) {
        case kYear: return Number(fields.tm_year + 1900);
        case kMonth: return Number(fields.tm_mon);
        case kDate: return Number(fields.tm_mday);
        case kDay: return Number(fields.tm_wday);
        case kHours: return Number(fields.tm_hour);
        case kMinutes: return Number(fields.tm_min);
        case kSeconds: return Number(fields.tm_sec);
        case kMilliseconds: return Number(time - std::floor(time / 1000) * 1000);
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
    Object* constructor = Method(player, global, "Date", MakeDate);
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
