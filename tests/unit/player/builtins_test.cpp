// Built-ins movies commonly use: array sorting and splicing,
// String.fromCharCode, isFinite, inverse trigonometry, number texts (also
// under a locale with a decimal comma), Key and Mouse fed by the host's key
// input, and Date in local time, before 1970 too. Each case runs a frame's
// actions and compares what they trace.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "tests/unit/player/player_test_support.h"

namespace kelpo::player::testing {
namespace {

// This case has no version, and actions is a std::string, so a case can be joined from helper
// texts such as ArrayInRegister and kDescending.
struct ScriptCase {
    const char* name;
    std::string actions;
    std::vector<std::string> traces;
};

// Each case runs through RunTraces at its default version, labelled by name, and all of its traces
// are compared together.
void RunCases(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.traces, RunTraces(c.actions));
    }
}

// Register 1 holds an array of the elements given last first ("2, 1, 3" is [3, 1, 2]).
std::string ArrayInRegister(const std::string& reversed, int count) {
    // initArray pops the count and then the elements. storeRegister leaves the array on the stack,
    // so pop drops it, and the trailing "; " lets more actions be appended.
    return "push " + reversed + ", " + std::to_string(count) +
           "; initArray; storeRegister 1; pop; ";
}

// A compare function `name` returning b - a (a descending order).
const char kDescending[] =
    "defineFunction 'byDescending', end, 'a', 'b'; push 'b'; getVariable; push 'a'; "
    "getVariable; subtract; return; end: ";

// sort's options are bits. NUMERIC traces 16, so 18 is NUMERIC plus 2, the descending bit, and
// gives 10,2,1. The value 8 returns the sorted indexes: for [b, c, a] it gives 2,0,1 and leaves
// the array as it was. The default sort compares as text, so 10 comes before 2, and it changes the
// array itself. splice's arguments go last first: 'y', 'x', 2, 1, 4 calls splice(1, 2, 'x', 'y')
// on [1, 2, 3, 4, 5] and returns the removed 2,3.
TEST(BuiltinsTest, ArraySortAndSplice) {
    RunCases({
        {"default order compares as text",
         ArrayInRegister("2, 10, 1, 'b', 'a'", 5) +
             "push 0, r:1, 'sort'; callMethod; trace; push r:1; trace",
         {"1,10,2,a,b", "1,10,2,a,b"}},
        {"numeric and descending options",
         ArrayInRegister("2, 10, 1", 3) +
             "push 'Array'; getVariable; push 'NUMERIC'; getMember; trace; "
             "push 18, 1, r:1, 'sort'; callMethod; trace",
         {"16", "10,2,1"}},
        {"case-insensitive option",
         ArrayInRegister("'a', 'B', 'c'", 3) + "push 1, 1, r:1, 'sort'; callMethod; trace",
         {"a,B,c"}},
        {"compare function",
         std::string(kDescending) + ArrayInRegister("5, 3, 9, 1", 4) +
             "push 'byDescending'; getVariable; push 1, r:1, 'sort'; callMethod; trace",
         {"9,5,3,1"}},
        {"sorted indexes leave the array alone",
         ArrayInRegister("'a', 'c', 'b'", 3) +
             "push 8, 1, r:1, 'sort'; callMethod; trace; push r:1; trace",
         {"2,0,1", "b,c,a"}},
        {"splice removes and inserts",
         ArrayInRegister("5, 4, 3, 2, 1", 5) +
             "push 'y', 'x', 2, 1, 4, r:1, 'splice'; callMethod; trace; push r:1; trace",
         {"2,3", "1,x,y,4,5"}},
        {"splice from the end to the end",
         ArrayInRegister("3, 2, 1", 3) + "push -2, 1, r:1, 'splice'; callMethod; trace; "
                                         "push r:1; trace",
         {"2,3", "1"}},
    });
}

// The compare function never returns. The empty trace list shows that the limit ends the whole
// block: the sort yields no result, and the trace after it never runs.
TEST(BuiltinsTest, SortWithAnEndlessCompareFunctionEnds) {
    // The compare function loops forever: the time limit ends the sort.
    PlayerFixture fixture;
    SetScriptTimeLimit(fixture.get(), kShortScriptSeconds);
    fixture.Load(ScriptMovie(
        "defineFunction 'spin', end; loop: jump loop; end: " + ArrayInRegister("1, 2, 3", 3) +
        "push 'spin'; getVariable; push 1, r:1, 'sort'; callMethod; trace"));
    EXPECT_TRUE(fixture.recorded().traces.empty());
}

// Arguments go last first, so 98, 65 makes 'Ab', and 0, 1 calls atan2(1, 0), a quarter turn that
// traces as pi once doubled. Code 233 traces as two UTF-8 bytes. Both asin(1) doubled and atan(1)
// times 4 give pi, traced to 15 significant digits.
TEST(BuiltinsTest, TextNumbersAndMath) {
    RunCases({
        {"fromCharCode",
         "push 98, 65, 2, 'String'; getVariable; push 'fromCharCode'; "
         "callMethod; trace",
         {"Ab"}},
        {"fromCharCode beyond ASCII",
         "push 233, 1, 'String'; getVariable; "
         "push 'fromCharCode'; callMethod; trace",
         {"\xC3\xA9"}},
        {"isFinite",
         "push 1, 1, 'isFinite'; callFunction; trace; push 1, 0; divide; push 1, 'isFinite'; "
         "callFunction; trace; push 'x', 1, 'isFinite'; callFunction; trace",
         {"true", "false", "false"}},
        {"asin acos atan",
         "push 1, 1, 'Math'; getVariable; push 'asin'; callMethod; push 2; multiply; trace; "
         "push 1, 1, 'Math'; getVariable; push 'acos'; callMethod; trace; "
         "push 1, 1, 'Math'; getVariable; push 'atan'; callMethod; push 4; multiply; trace",
         {"3.14159265358979", "0", "3.14159265358979"}},
        {"atan2",
         "push 0, 1, 2, 'Math'; getVariable; push 'atan2'; callMethod; push 2; "
         "multiply; trace",
         {"3.14159265358979"}},
    });
}

// Mouse.hide returns 1 while the pointer was shown and 0 once it is already hidden. show traces 0
// here because the pointer was hidden before the call.
TEST(BuiltinsTest, KeyConstantsAndMouse) {
    RunCases({
        {"constants",
         "push 'Key'; getVariable; push 'LEFT'; getMember; trace; "
         "push 'Key'; getVariable; push 'RIGHT'; getMember; trace; "
         "push 'Key'; getVariable; push 'UP'; getMember; trace; "
         "push 'Key'; getVariable; push 'DOWN'; getMember; trace; "
         "push 'Key'; getVariable; push 'SPACE'; getMember; trace; "
         "push 'Key'; getVariable; push 'ENTER'; getMember; trace",
         {"37", "39", "38", "40", "32", "13"}},
        {"hide and show tell whether the pointer was shown",
         "push 0, 'Mouse'; getVariable; push 'hide'; callMethod; trace; "
         "push 0, 'Mouse'; getVariable; push 'hide'; callMethod; trace; "
         "push 0, 'Mouse'; getVariable; push 'show'; callMethod; trace",
         {"1", "0", "0"}},
    });
}

// Loading runs the frame once, so the traces are cleared before each TCallFrame of the root's
// frame 0. isDown follows every press and release, while getCode keeps the last key pressed: after
// both keys are released it still reads 32.
TEST(BuiltinsTest, KeyIsDownFollowsPressesAndReleases) {
    // The frame traces whether Left and Space are down and the last key code;
    // the host calls it after each key.
    MovieBuilder movie;
    movie
        .Actions(
            "push 37, 1, 'Key'; getVariable; push 'isDown'; callMethod; trace; "
            "push 32, 1, 'Key'; getVariable; push 'isDown'; callMethod; trace; "
            "push 0, 'Key'; getVariable; push 'getCode'; callMethod; trace")
        .ShowFrame();
    PlayerFixture fixture;
    ASSERT_TRUE(fixture.Load(movie.Bytes()));
    const struct {
        const char* step;
        int press, release;
        std::vector<std::string> traces;
    } steps[] = {
        {"left down", 37, 0, {"true", "false", "37"}},
        {"space down too", 32, 0, {"true", "true", "32"}},
        {"left up", 0, 37, {"false", "true", "32"}},
        {"space up", 0, 32, {"false", "false", "32"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (s.press) PressKey(fixture.get(), s.press);
        if (s.release) ReleaseKey(fixture.get(), s.release);
        fixture.recorded().traces.clear();
        ASSERT_TRUE(TCallFrame(fixture.get(), "/", 0));
        EXPECT_EQ(s.traces, fixture.recorded().traces);
    }
}

// Date's arguments are pushed last first, before their count. So 45, 30, 10, 15, 0, 2024, 6 is
// Date(2024, 0, 15, 10, 30, 45), and months count from 0. A single number is a time in
// milliseconds: 86400123 keeps 123 as its millisecond field. 1e20 lies outside the time range, so
// the year reads NaN.
TEST(BuiltinsTest, DateReadsLocalFieldsBack) {
    RunCases({
        {"fields of a local time",
         "push 45, 30, 10, 15, 0, 2024, 6, 'Date'; newObject; storeRegister 1; pop; "
         "push 0, r:1, 'getFullYear'; callMethod; trace; "
         "push 0, r:1, 'getMonth'; callMethod; trace; "
         "push 0, r:1, 'getDate'; callMethod; trace; "
         "push 0, r:1, 'getHours'; callMethod; trace; "
         "push 0, r:1, 'getMinutes'; callMethod; trace; "
         "push 0, r:1, 'getSeconds'; callMethod; trace",
         {"2024", "0", "15", "10", "30", "45"}},
        {"a time in milliseconds",
         "push 86400123, 1, 'Date'; newObject; storeRegister 1; pop; "
         "push 0, r:1, 'getTime'; callMethod; trace; "
         "push 0, r:1, 'getMilliseconds'; callMethod; trace",
         {"86400123", "123"}},
        {"out of range is not a date",
         "push 1e20, 1, 'Date'; newObject; storeRegister 1; pop; "
         "push 0, r:1, 'getFullYear'; callMethod; trace",
         {"NaN"}},
    });
}

// new Date(year, month, date, hours, minutes, seconds, ms) in register 1,
// then every local field traced. Noon stays clear of the hours daylight
// time skips or repeats, so the fields come back in any zone.
std::string LocalDateFields(const std::string& reversedFields, int count) {
    // The fields are pushed last first, followed by their count. Each getter gets the pushed 0 as
    // its argument count. getDay adds the weekday, with Sunday as 0.
    std::string actions = "push " + reversedFields + ", " + std::to_string(count) +
                          ", 'Date'; newObject; storeRegister 1; pop; ";
    for (const char* getter : {"getFullYear", "getMonth", "getDate", "getDay", "getHours",
                               "getMinutes", "getSeconds", "getMilliseconds"})
        actions += std::string("push 0, r:1, '") + getter + "'; callMethod; trace; ";
    return actions;
}

// Worked rollover: month 12 of 1969 becomes January 1970, and date 0 steps back to 31 December
// 1969, a Wednesday (3). Fractions are cut, so 1960.5, 1.9, 29.5, 12.9 gives 29 February 1960 at
// 12. A time of -1 gives millisecond 999, the last millisecond of 1969, not -1. In the last case,
// 300000, 0, 1 with a count of 3 asks for the year 300000, which is beyond the range, so getTime
// is NaN.
TEST(BuiltinsTest, DatesBeforeAndAfter1970) {
    RunCases({
        {"the last millisecond before 1970",
         LocalDateFields("999, 59, 59, 23, 31, 11, 1969", 7),
         {"1969", "11", "31", "3", "23", "59", "59", "999"}},
        {"mid-century", LocalDateFields("7, 30, 12, 15, 5, 1950", 6),
         {"1950", "5", "15", "4", "12", "30", "7", "0"}},
        {"the first year of Windows file times", LocalDateFields("12, 1, 0, 1601", 4),
         {"1601", "0", "1", "1", "12", "0", "0", "0"}},
        {"a proleptic Gregorian date", LocalDateFields("12, 4, 6, 1000", 4),
         {"1000", "6", "4", "5", "12", "0", "0", "0"}},
        {"years before year 1", LocalDateFields("12, 1, 2, -50", 4),
         {"-50", "2", "1", "3", "12", "0", "0", "0"}},
        {"years 0 to 99 are the 1900s", LocalDateFields("12, 1, 0, 5", 4),
         {"1905", "0", "1", "0", "12", "0", "0", "0"}},
        {"months and dates roll over into 1969", LocalDateFields("12, 0, 12, 1969", 4),
         {"1969", "11", "31", "3", "12", "0", "0", "0"}},
        {"fractions are cut", LocalDateFields("12.9, 29.5, 1.9, 1960.5", 4),
         {"1960", "1", "29", "1", "12", "0", "0", "0"}},
        {"after 2038", LocalDateFields("12, 28, 1, 2100", 4),
         {"2100", "1", "28", "0", "12", "0", "0", "0"}},
        {"a time before 1970",
         "push -1, 1, 'Date'; newObject; storeRegister 1; pop; "
         "push 0, r:1, 'getTime'; callMethod; trace; "
         "push 0, r:1, 'getMilliseconds'; callMethod; trace",
         {"-1", "999"}},
        {"the earliest time",
         "push -8.64e15, 1, 'Date'; newObject; storeRegister 1; pop; "
         "push 0, r:1, 'getTime'; callMethod; trace; "
         "push 0, r:1, 'getFullYear'; callMethod; trace; "
         "push 0, r:1, 'getMonth'; callMethod; trace",
         {"-8.64e+15", "-271821", "3"}},
        {"fields beyond the time range are not a date",
         "push 1, 0, 300000, 3, 'Date'; newObject; storeRegister 1; pop; "
         "push 0, r:1, 'getTime'; callMethod; trace",
         {"NaN"}},
    });
}

#if !defined(_WIN32)
// Local times in a zone with daylight time: the bias of each date counts,
// before 1970 too.
TEST(BuiltinsTest, DatesFollowTheZoneOnEachDate) {
    // The expected getTime values are the UTC milliseconds of local noon. Noon on 15 January 2024
    // in Berlin is 11:00 UTC, 1705316400000, and July noon under daylight time is 10:00 UTC. New
    // York's 1950 noons are 16:00 UTC in July and 17:00 UTC in January. -3600000 is 23:00 UTC on
    // 31 December 1969, which is already midnight on 1 January 1970 in Berlin.
    const struct {
        const char* zone;
        ScriptCase script;
    } cases[] = {
        {"Europe/Berlin",
         {"winter", "push 12, 15, 0, 2024, 4, 'Date'; newObject; storeRegister 1; pop; push 0, r:1, 'getTime'; callMethod; trace",
          {"1705316400000"}}},
        {"Europe/Berlin",
         {"summer", "push 12, 15, 6, 2024, 4, 'Date'; newObject; storeRegister 1; pop; push 0, r:1, 'getTime'; callMethod; trace",
          {"1721037600000"}}},
        {"America/New_York",
         {"summer before 1970",
          "push 12, 1, 6, 1950, 4, 'Date'; newObject; storeRegister 1; pop; push 0, r:1, 'getTime'; callMethod; trace",
          {"-615456000000"}}},
        {"America/New_York",
         {"winter before 1970",
          "push 12, 15, 0, 1950, 4, 'Date'; newObject; storeRegister 1; pop; push 0, r:1, 'getTime'; callMethod; trace",
          {"-629881200000"}}},
        {"Europe/Berlin",
         {"an hour before 1970 is 1970 here",
          "push -3600000, 1, 'Date'; newObject; storeRegister 1; pop; "
          "push 0, r:1, 'getFullYear'; callMethod; trace; "
          "push 0, r:1, 'getMonth'; callMethod; trace; "
          "push 0, r:1, 'getDate'; callMethod; trace; "
          "push 0, r:1, 'getHours'; callMethod; trace",
          {"1970", "0", "1", "0"}}},
    };
    // The pointer from getenv may not survive setenv, so the old value is copied into previous
    // before any zone is set. A TZ that was unset is unset again afterwards.
    const char* saved = getenv("TZ");
    const std::string previous = saved != nullptr ? saved : "";
    for (const auto& c : cases) {
        setenv("TZ", c.zone, 1);
        SCOPED_TRACE(c.zone);
        RunCases({c.script});
    }
    if (saved != nullptr) {
        setenv("TZ", previous.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
}
#endif

// Sets LC_NUMERIC to a locale whose decimal point is a comma, when the
// system has one, for as long as it lives.
class CommaLocale {
public:
    // A candidate is kept only if setlocale accepts it and localeconv then reports a comma as the
    // decimal point. When none does, LC_NUMERIC goes back to "C", since an accepted locale with a
    // point may still be in force.
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8",
                                 "fr_FR.utf8", "German_Germany.1252", "French_France.1252"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr &&
                std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                active_ = true;
                return;
            }
        }
        std::setlocale(LC_NUMERIC, "C");
    }
    // The destructor sets "C" rather than any earlier setting. Copying is deleted, so only one
    // object resets it.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, "C"); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
};

// Texts to numbers and back, in the forms movies write them; the same
// under any locale (a decimal comma is no point).
TEST(BuiltinsTest, NumberTexts) {
    struct TextCase {
        const char* text;
        const char* number;  // the number's text
        int version;
    };
    // A leading zero reads as octal ('010' is 8) only when no white space comes first (' 010' is
    // 10). Octal and hex values wrap to 32 bits: 0xFFFFFFFFFFFFFFFF is -1, and -037777777777 is
    // the negation of -1, which is 1. A trailing space makes NaN, and a no-break space is no white
    // space. The empty text is NaN in versions 6 and 7 but 0 in version 5.
    const TextCase kTexts[] = {
        {"12", "12", 7},
        {" \t\n\r12", "12", 7},
        {" 12 ", "NaN", 7},
        {"-1.5e3", "-1500", 7},
        {"+.5", "0.5", 7},
        {"5.", "5", 7},
        {"0.1", "0.1", 7},
        {"123456789012345678", "1.23456789012346e+17", 7},
        {"1e400", "Infinity", 7},
        {"-1e-400", "0", 7},
        {"-Infinity", "NaN", 7},
        {"010", "8", 7},
        {"-037777777777", "1", 7},
        {" 010", "10", 7},
        {"0x1F", "31", 7},
        {"0XfF", "255", 7},
        {"0xFFFFFFFFFFFFFFFF", "-1", 7},
        {"1,5", "NaN", 7},
        {"1e", "NaN", 7},
        {"1d5", "NaN", 7},
        {".", "NaN", 7},
        {"0x", "NaN", 7},
        {"0x1.5", "NaN", 7},
        {"12abc", "NaN", 7},
        {"inf", "NaN", 7},
        {"\xC2\xA0" "12", "NaN", 7},
        {"", "NaN", 7},
        {"", "NaN", 6},
        {"", "0", 5},
    };
    // 36, 'z', 2 calls parseInt('z', 36), which is 35. '12px' parses to 12 and '3,14' to 3. Number
    // texts keep 15 significant digits and write small exponents with two digits, as -1.5e-07.
    const struct {
        const char* name;
        const char* actions;
        std::vector<std::string> traces;
    } kFunctions[] = {
        {"parseInt",
         "push '0x -1A', 1, 'parseInt'; callFunction; trace; "
         "push 36, 'z', 2, 'parseInt'; callFunction; trace; "
         "push '12px', 1, 'parseInt'; callFunction; trace; "
         "push '0x', 1, 'parseInt'; callFunction; trace",
         {"-26", "35", "12", "NaN"}},
        {"parseFloat",
         "push '3.14abc', 1, 'parseFloat'; callFunction; trace; "
         "push '\t-2.5e2x', 1, 'parseFloat'; callFunction; trace; "
         "push '3,14', 1, 'parseFloat'; callFunction; trace",
         {"3.14", "-250", "3"}},
        {"numbers as text",
         "push 1, 3; divide; trace; push 1, 2; divide; push 1; add; trace; "
         "push -1.5e-7; trace; push 'x', 1.25; add2; trace",
         {"0.333333333333333", "1.5", "-1.5e-07", "x1.25"}},
    };
    // Movies are built before the locale changes: the assembler reads
    // its operands with the C library.
    std::vector<std::pair<std::vector<uint8_t>, std::vector<std::string>>> movies;
    // Every movie is assembled here, in the C locale. Text cases use their own versions, and
    // function cases use the default.
    for (const TextCase& c : kTexts)
        movies.push_back({ScriptMovie(std::string("push '") + c.text + "'; toNumber; trace",
                                      c.version),
                          {c.number}});
    for (const auto& f : kFunctions) movies.push_back({ScriptMovie(f.actions), f.traces});
    // Indexes below the size of kTexts are text cases. The rest are function cases, offset by that
    // size. Each movie loads into a new fixture.
    auto runAll = [&](const char* locale) {
        for (size_t i = 0; i < movies.size(); ++i) {
            SCOPED_TRACE(i < std::size(kTexts) ? std::string("text '") + kTexts[i].text + "'"
                                               : kFunctions[i - std::size(kTexts)].name);
            SCOPED_TRACE(locale);
            PlayerFixture fixture;
            ASSERT_TRUE(fixture.Load(movies[i].first));
            EXPECT_EQ(movies[i].second, fixture.recorded().traces);
        }
    };
    // The same movies run first in the C locale and then under a comma locale, but only when the
    // system has one. CommaLocale puts "C" back when the test ends.
    runAll("C locale");
    CommaLocale comma;
    if (comma.active()) runAll("decimal comma");
}

// The clock is read before the script runs. The traced getTime must lie no more than a second
// before that reading and no more than a minute after it.
TEST(BuiltinsTest, NewDateIsNow) {
    double before = std::chrono::duration<double, std::milli>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    std::vector<std::string> traces = RunTraces(
        "push 0, 'Date'; newObject; storeRegister 1; pop; "
        "push 0, r:1, 'getTime'; callMethod; trace");
    ASSERT_EQ(1u, traces.size());
    double now = std::stod(traces[0]);
    EXPECT_GE(now, before - 1000);
    EXPECT_LE(now, before + 60000);
}

}  // namespace
}  // namespace kelpo::player::testing
