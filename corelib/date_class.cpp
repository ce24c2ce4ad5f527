// The Date class: instances hold one time value (milliseconds since
// 1970-01-01 UTC, a double within the time range), and the members read,
// set and print its UTC or local components.
//
// Local time is UTC minus one process-wide offset taken from the system
// when the class is registered; there is no per-date daylight adjustment.
// The calendar is computed by platform/calendar.cpp, never by the system, so
// every year in the time range works the same on every platform.
#include "corelib/classes.h"
#include "corelib/date_class.h"

#include <cmath>
#include <cstdio>

#include "corelib/date_parse.h"
#include "platform/calendar.h"
#include "platform/local_time.h"
#include "runtime/class_kit.h"
#include "runtime/convert.h"
#include "runtime/strings.h"

namespace kelpo {
namespace {

// Milliseconds to add to local time to get UTC.
double gLocalOffsetMs = 0.0;

// Components in composition order; setters replace a run of them.
enum Field { kYear, kMonth, kDate, kHours, kMinutes, kSeconds, kMs, kFieldCount, kWeekDay };

// Selects DateMethod's branch: only Get uses field, only Set uses field and count, and the other
// kinds read neither.
enum class Kind {
    ToString,
    ValueOf,
    Parse,
    Utc,
    Get,
    Set,
    GetTime,
    TimezoneOffset,
    GetYear,
    SetTime,
    SetYear,
    GmtText,
    LocalText
};

// When local is true, a Get or Set works on the time value minus gLocalOffsetMs, and a Set adds
// the offset back. A UTC member works on the stored value itself.
struct DateMember {
    const char* name;
    Kind kind;
    bool local;
    int field;  // Get: the component; Set: the first component replaced
    int count;  // Set: how many components the arguments give
    const char* text;
};

// DateMethod reads kMembers[member], so a member's number is its place in this table. For a Set,
// field + count must stay within kFieldCount. For example, setHours starts at kHours (3) and
// covers 4 fields, ending at kMs (6). setFullYear starts at kYear and covers year, month and date.
const DateMember kMembers[] = {
    {"toString", Kind::ToString, true, 0, 0,
     "toString() -> String: the local time as \"Thu Jan 01 01:00:00 GMT+0100 1970\" (\"B.C.\" "
     "after years <= 0); \"[object Date]\" on the class"},
    {"valueOf", Kind::ValueOf, false, 0, 0,
     "valueOf() -> Integer: the time value; the class's global on the class"},
    {"parse", Kind::Parse, false, 0, 0,
     "parse(text) -> Integer: the time value of text, or of a number (the current time when text "
     "does not parse; 0 without it); also on the class"},
    {"getDate", Kind::Get, true, kDate, 0,
     "getDate() -> Integer: the day of the month, local time"},
    {"getDay", Kind::Get, true, kWeekDay, 0,
     "getDay() -> Integer: the day of the week, 0 = Sunday, local time"},
    {"getFullYear", Kind::Get, true, kYear, 0, "getFullYear() -> Integer: the year, local time"},
    {"getHours", Kind::Get, true, kHours, 0, "getHours() -> Integer: the hour, local time"},
    // The millisecond is the same in every zone: offsets are whole minutes.
    {"getMilliseconds", Kind::Get, false, kMs, 0,
     "getMilliseconds() -> Integer: the millisecond (the same in every zone)"},
    {"getMinutes", Kind::Get, true, kMinutes, 0, "getMinutes() -> Integer: the minute, local time"},
    {"getMonth", Kind::Get, true, kMonth, 0,
     "getMonth() -> Integer: the month, 0 = January, local time"},
    {"getSeconds", Kind::Get, true, kSeconds, 0, "getSeconds() -> Integer: the second, local time"},
    {"getTime", Kind::GetTime, false, 0, 0,
     "getTime() -> Integer: the time value, milliseconds since 1970-01-01 00:00 UTC"},
    {"getTimezoneOffset", Kind::TimezoneOffset, false, 0, 0,
     "getTimezoneOffset() -> Integer: minutes to add to local time for UTC, one value for every "
     "date"},
    {"getUTCDate", Kind::Get, false, kDate, 0,
     "getUTCDate() -> Integer: the day of the month, UTC"},
    {"getUTCDay", Kind::Get, false, kWeekDay, 0,
     "getUTCDay() -> Integer: the day of the week, 0 = Sunday, UTC"},
    {"getUTCFullYear", Kind::Get, false, kYear, 0, "getUTCFullYear() -> Integer: the year, UTC"},
    {"getUTCHours", Kind::Get, false, kHours, 0, "getUTCHours() -> Integer: the hour, UTC"},
    {"getUTCMilliseconds", Kind::Get, false, kMs, 0,
     "getUTCMilliseconds() -> Integer: the millisecond, UTC"},
    {"getUTCMinutes", Kind::Get, false, kMinutes, 0, "getUTCMinutes() -> Integer: the minute, UTC"},
    {"getUTCMonth", Kind::Get, false, kMonth, 0,
     "getUTCMonth() -> Integer: the month, 0 = January, UTC"},
    {"getUTCSeconds", Kind::Get, false, kSeconds, 0, "getUTCSeconds() -> Integer: the second, UTC"},
    {"getYear", Kind::GetYear, true, 0, 0,
     "getYear() -> Integer: the local year, less 1900 for 1900-1999"},
    {"setDate", Kind::Set, true, kDate, 1,
     "setDate(date) -> Integer: replaces these local fields (Integers, Floats floored); the time "
     "value"},
    {"setFullYear", Kind::Set, true, kYear, 3,
     "setFullYear(year [, month [, date]]) -> Integer: replaces these local fields (Integers, "
     "Floats floored); the time value"},
    {"setHours", Kind::Set, true, kHours, 4,
     "setHours(hours [, minutes [, seconds [, ms]]]) -> Integer: replaces these local fields "
     "(Integers, Floats floored); the time value"},
    {"setMinutes", Kind::Set, true, kMinutes, 3,
     "setMinutes(minutes [, seconds [, ms]]) -> Integer: replaces these local fields (Integers, "
     "Floats floored); the time value"},
    {"setMilliseconds", Kind::Set, true, kMs, 1,
     "setMilliseconds(ms) -> Integer: replaces these local fields (Integers, Floats floored); the "
     "time value"},
    {"setMonth", Kind::Set, true, kMonth, 2,
     "setMonth(month [, date]) -> Integer: replaces these local fields (Integers, Floats floored); "
     "the time value"},
    {"setSeconds", Kind::Set, true, kSeconds, 2,
     "setSeconds(seconds [, ms]) -> Integer: replaces these local fields (Integers, Floats "
     "floored); the time value"},
    {"setTime", Kind::SetTime, false, 0, 0,
     "setTime(t) -> Integer: t becomes the time value when within range; the time value"},
    {"setUTCDate", Kind::Set, false, kDate, 1,
     "setUTCDate(date) -> Integer: replaces these UTC fields; the time value"},
    {"setUTCFullYear", Kind::Set, false, kYear, 3,
     "setUTCFullYear(year [, month [, date]]) -> Integer: replaces these UTC fields; the time "
     "value"},
    {"setUTCHours", Kind::Set, false, kHours, 4,
     "setUTCHours(hours [, minutes [, seconds [, ms]]]) -> Integer: replaces these UTC fields; the "
     "time value"},
    {"setUTCMilliseconds", Kind::Set, false, kMs, 1,
     "setUTCMilliseconds(ms) -> Integer: replaces these UTC fields; the time value"},
    {"setUTCMinutes", Kind::Set, false, kMinutes, 3,
     "setUTCMinutes(minutes [, seconds [, ms]]) -> Integer: replaces these UTC fields; the time "
     "value"},
    {"setUTCMonth", Kind::Set, false, kMonth, 2,
     "setUTCMonth(month [, date]) -> Integer: replaces these UTC fields; the time value"},
    {"setUTCSeconds", Kind::Set, false, kSeconds, 2,
     "setUTCSeconds(seconds [, ms]) -> Integer: replaces these UTC fields; the time value"},
    {"setYear", Kind::SetYear, true, 0, 0,
     "setYear(year) -> Integer: replaces the local year (0-99 mean 1900-1999); the time value"},
    {"toGMTString", Kind::GmtText, false, 0, 0,
     "toGMTString() -> String: UTC as \"Thu, 01 Jan 1970 00:00:00 GMT\""},
    {"toLocaleString", Kind::LocalText, true, 0, 0,
     "toLocaleString() -> String: the local time, as toString"},
    {"UTC", Kind::Utc, false, 0, 0,
     "UTC(year, month [, date [, hours [, minutes [, seconds [, ms]]]]]) -> Integer: the time "
     "value of the UTC fields (0 when out of range); also on the class"},
};

// Indexed by SplitTime's weekDay (0 = Sunday) and month (0 = January).
const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Floored so that a new or defaulted time value is a whole number of milliseconds, like every
// value a setter stores.
double Now() { return std::floor(SystemTimeMs()); }

// An Integer as it is, a Float floored; false for every other value.
bool WholeNumberArg(const Value& v, double* out) {
    if (v.tag == ValueTag::Integer) {
        *out = static_cast<double>(v.integer);
        return true;
    }
    if (v.tag == ValueTag::Float) {
        *out = std::floor(v.number);
        return true;
    }
    return false;
}

// The time value as an Integer (stored values are always in range).
Value TimeInteger(double t) { return MakeInteger(InTimeRange(t) ? static_cast<int64_t>(t) : 0); }

// The one-argument form: a number is the time value (0 when out of range),
// a String is parsed (the current time when it is no date), anything else
// is the current time.
double TimeOfValue(ScriptContext* context, const Value& v) {
    // A number is truncated toward zero here, unlike WholeNumberArg, which floors. For example,
    // -1.5 becomes -1 here but -2 there.
    double t;
    if (v.tag == ValueTag::Integer || v.tag == ValueTag::Float) {
        t = v.tag == ValueTag::Integer ? static_cast<double>(v.integer) : std::trunc(v.number);
        return InTimeRange(t) ? t : 0.0;
    }
    // Text without its own zone is read as local time through gLocalOffsetMs. A date that parses
    // but falls out of range gives 0, while text that does not parse at all falls through to the
    // current time.
    if (v.tag == ValueTag::String) {
        char* text = StringToAnsi(context, v);
        bool parsed = ParseDateText(text, gLocalOffsetMs, &t);
        ContextFree(text);
        if (parsed) return InTimeRange(t) ? t : 0.0;
    }
    return Now();
}

// Components from the arguments over the defaults 1970, 0, 1, 0, 0, 0, 0;
// an argument that is not a number keeps its default. NaN when the
// composed value is out of range.
double TimeOfFields(Value* args) {
    // The loop stops at the first missing argument. For example, UTC(2000, 1) composes 2000, month
    // 1 (February), day 1, midnight.
    double f[kFieldCount] = {1970, 0, 1, 0, 0, 0, 0};
    for (int k = 0; k < kFieldCount && HasArg(args, k + 1); ++k) WholeNumberArg(args[k + 1], &f[k]);
    double t =
        ComposeTime(f[kYear], f[kMonth], f[kDate], f[kHours], f[kMinutes], f[kSeconds], f[kMs]);
    // NaN is how callers learn the result is out of range; they test it with t == t.
    return InTimeRange(t) ? t : NAN;
}

// Only the seven composition fields are written; the weekday is left out because ComposeTime does
// not take it.
void FieldsOf(double t, double* f) {
    DateFields d = SplitTime(t);
    f[kYear] = static_cast<double>(d.year);
    f[kMonth] = d.month;
    f[kDate] = d.date;
    f[kHours] = d.hours;
    f[kMinutes] = d.minutes;
    f[kSeconds] = d.seconds;
    f[kMs] = d.ms;
}

// The default case covers kMs.
int64_t FieldValue(double t, int field) {
    DateFields d = SplitTime(t);
    switch (field) {
        case kYear: return d.year;
        case kMonth: return d.month;
        case kDate: return d.date;
        case kWeekDay: return d.weekDay;
        case kHours: return d.hours;
        case kMinutes: return d.minutes;
        case kSeconds: return d.seconds;
        default: return d.ms;
    }
}

// Replaces components and keeps the result when it is in range.
void SetFields(double* time, const DateMember& m, Value* args) {
    // Nothing changes unless the first argument is a number. A later argument that is not a number
    // keeps its old field, as does a missing one.
    double first;
    if (!HasArg(args, 1) || !WholeNumberArg(args[1], &first)) return;
    const double offset = m.local ? gLocalOffsetMs : 0.0;
    double f[kFieldCount];
    // The split uses local time for local setters; adding the offset back after ComposeTime turns
    // the result into UTC again.
    FieldsOf(*time - offset, f);
    // For example, setMinutes(5, "x") replaces only the minutes, because "x" is not a number and
    // leaves the seconds as they were.
    for (int k = 0; k < m.count && HasArg(args, k + 1); ++k)
        WholeNumberArg(args[k + 1], &f[m.field + k]);
    double t =
        ComposeTime(f[kYear], f[kMonth], f[kDate], f[kHours], f[kMinutes], f[kSeconds], f[kMs]) +
        offset;
    // A result out of range leaves the stored time as it was, and the caller still reports that
    // time.
    if (InTimeRange(t)) *time = t;
}

// The year is truncated rather than floored, and the other fields are kept from local time.
void SetYear(double* time, Value* args) {
    if (!HasArg(args, 1)) return;
    double year;
    const Value& v = args[1];
    if (v.tag == ValueTag::Integer) {
        year = static_cast<double>(v.integer);
    } else if (v.tag == ValueTag::Float) {
        year = std::trunc(v.number);
    } else {
        return;
    }
    // For example, 95 becomes 1995, while 100 and -5 are kept as they are.
    if (year >= 0 && year < 100) year += 1900;
    double f[kFieldCount];
    FieldsOf(*time - gLocalOffsetMs, f);
    double t = ComposeTime(year, f[kMonth], f[kDate], f[kHours], f[kMinutes], f[kSeconds], f[kMs]) +
               gLocalOffsetMs;
    if (InTimeRange(t)) *time = t;
}

// snprintf returns a negative count on failure, and that count becomes an empty string here.
Value AsciiText(ScriptContext* context, const char* text, int length) {
    if (length < 0) length = 0;
    return NewStringFromAnsi(context, text, static_cast<size_t>(length));
}

// "Thu Jan 01 00:00:00 GMT+0000 1970" in local time; the zone is the offset
// as a signed hhmm number, east positive. Years up to 0 count B.C.
Value LocalText(ScriptContext* context, double t) {
    DateFields d = SplitTime(t - gLocalOffsetMs);
    // gLocalOffsetMs is UTC minus local time, so its negation in minutes is the offset east. For
    // example, an offset of -3600000 ms gives east = 60 and zone = 100, printed as "GMT+0100". A
    // west offset of 330 minutes gives -530, printed as "GMT-0530".
    const int east = -static_cast<int>(gLocalOffsetMs / kMsPerMinute);
    const int magnitude = east < 0 ? -east : east;
    const int zone = (east < 0 ? -1 : 1) * (magnitude / 60 * 100 + magnitude % 60);
    // Year 0 prints as 0001 B.C. and year -1 as 0002 B.C.
    const bool bc = d.year <= 0;
    char text[128];
    int n =
        snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d GMT%+05d %s%s%04lld%s",
                 kDayNames[d.weekDay], kMonthNames[d.month], d.date, d.hours, d.minutes, d.seconds,
                 zone, "", "", static_cast<long long>(bc ? 1 - d.year : d.year), bc ? " B.C." : "");
    return AsciiText(context, text, n);
}

// "Thu, 01 Jan 1970 00:00:00 GMT".
Value GmtText(ScriptContext* context, double t) {
    // Uses the stored value directly, so the fields are UTC whatever the local offset.
    DateFields d = SplitTime(t);
    const bool bc = d.year <= 0;
    char text[128];
    int n =
        snprintf(text, sizeof text, "%s, %02d %s %04lld %02d:%02d:%02d GMT%s", kDayNames[d.weekDay],
                 d.date, kMonthNames[d.month], static_cast<long long>(bc ? 1 - d.year : d.year),
                 d.hours, d.minutes, d.seconds, bc ? " B.C." : "");
    return AsciiText(context, text, n);
}

void ConstructDate(ScriptContext* context, NativeClass* klass, Value* args, Value* out) {
    double t;
    int64_t count = ArgCount(args);
    // No arguments means the current time. One argument goes through TimeOfValue, and two or more
    // are local fields.
    if (count == 0) {
        t = Now();
    } else if (count == 1) {
        t = TimeOfValue(context, args[1]);
    } else {
        // Local fields; an out-of-range composition counts as 0.
        t = TimeOfFields(args);
        // NaN is the only value unequal to itself, so an out-of-range composition becomes 0 before
        // the offset is added.
        if (t != t) t = 0.0;
        t += gLocalOffsetMs;
    }
    // The instance owns this one heap double; kDateClass frees it through FreeNativeData.
    auto* data = static_cast<double*>(ContextCalloc(context, 1, sizeof(double)));
    *data = t;
    *out = BindNative(context, klass, data);
}

// Calling Date without new ignores every argument and returns the current local time as text.
void CallDate(ScriptContext* context, NativeClass*, void*, Value* out, Value*) {
    *out = LocalText(context, Now());
}

// Members every target answers: the class object and instances alike.
bool ClassMember(ScriptContext* context, const DateMember& m, Value* out, Value* args) {
    // Without an argument parse gives 0; otherwise the argument is read exactly as by the
    // one-argument constructor.
    if (m.kind == Kind::Parse) {
        *out = HasArg(args, 1) ? TimeInteger(TimeOfValue(context, args[1])) : MakeInteger(0);
        return true;
    }
    if (m.kind == Kind::Utc) {
        double t = TimeOfFields(args);
        *out = MakeInteger(t == t ? static_cast<int64_t>(t) : 0);
        return true;
    }
    return false;
}

// `data` is the instance's time value, or null for the class object.
int DateMethod(ScriptContext* context, NativeClass*, void* data, int member, Value* out,
               Value* args) {
    auto* time = static_cast<double*>(data);
    const DateMember& m = kMembers[member];
    // toString and valueOf give different answers on the class object, where time is null.
    if (m.kind == Kind::ToString) {
        *out = time != nullptr ? LocalText(context, *time) : StaticText(context, u"[object Date]");
        return 1;
    }
    if (m.kind == Kind::ValueOf) {
        *out = time != nullptr ? TimeInteger(*time) : GetGlobal(context, "Date");
        return 1;
    }
    if (ClassMember(context, m, out, args)) return 1;
    // The class object answers only the members handled above, so every other member reports 0
    // here, the same result as the default case.
    if (time == nullptr) return 0;
    // Computed once and used by every local Get and by getYear.
    const double local = *time - gLocalOffsetMs;
    switch (m.kind) {
        case Kind::Get: *out = MakeInteger(FieldValue(m.local ? local : *time, m.field)); break;
        case Kind::GetTime: *out = TimeInteger(*time); break;
        // For example, a zone one hour east of UTC has an offset of -3600000 ms, which gives -60.
        case Kind::TimezoneOffset:
            *out = MakeInteger(static_cast<int64_t>(gLocalOffsetMs / kMsPerMinute));
            break;
        case Kind::GetYear: {
            int64_t year = FieldValue(local, kYear);
            *out = MakeInteger(year >= 1900 && year <= 1999 ? year - 1900 : year);
            break;
        }
        case Kind::Set:
            SetFields(time, m, args);
            *out = TimeInteger(*time);
            break;
        // A non-number argument or an out-of-range value leaves the time unchanged. A Float is
        // truncated toward zero.
        case Kind::SetTime: {
            double t;
            if (HasArg(args, 1) &&
                (args[1].tag == ValueTag::Integer || args[1].tag == ValueTag::Float)) {
                t = args[1].tag == ValueTag::Integer ? static_cast<double>(args[1].integer)
                                                     : std::trunc(args[1].number);
                if (InTimeRange(t)) *time = t;
            }
            *out = TimeInteger(*time);
            break;
        }
        case Kind::SetYear:
            SetYear(time, args);
            *out = TimeInteger(*time);
            break;
        case Kind::GmtText: *out = GmtText(context, *time); break;
        case Kind::LocalText: *out = LocalText(context, *time); break;
        default: return 0;
    }
    return 1;
}

// DateTimeOf compares a native's spec against this object's address, so this object is what marks
// a value as a Date.
const ClassSpec kDateClass = {
    .name = "Date",
    .about =
        "Points in time, in milliseconds since 1970-01-01 00:00 UTC: new Date() now, new "
        "Date(ms or text), new Date(year, month [, date, hours, minutes, seconds, ms]) in "
        "local time; Date() without new gives the current time as text",
    .methods = kMembers,
    .method = DateMethod,
    .otherProperties = NoOwnProperties,
    .call = CallDate,
    .construct = ConstructDate,
    .finalize = FreeNativeData,
};

}  // namespace

bool DateTimeOf(const Value& value, double* time) {
    // The class is recognised by its spec, so a script that rebinds the
    // global Date cannot pass off another class's instance.
    if (value.tag != ValueTag::Native || value.native == nullptr) return false;
    // The class object carries no time value, so its null data makes this return false as well.
    if (ClassSpecOf(value.native->klass) != &kDateClass || value.native->data == nullptr)
        return false;
    *time = *static_cast<const double*>(value.native->data);
    return true;
}

void RegisterDateClass(ScriptContext* context) {
    // The offset is read from the system once, here. Every date made or formatted afterwards uses
    // it, so registration must come before any Date is built.
    gLocalOffsetMs = static_cast<double>(LocalTimeBiasMinutes()) * kMsPerMinute;
    DefineClass(context, kDateClass);
}

}  // namespace kelpo
