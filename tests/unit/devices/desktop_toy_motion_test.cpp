// The desktop toy's motions: creeping after the cursor within the work
// area, and flights that bounce off its edges, lose energy and come to
// rest, stepped as the 10-millisecond timer steps them.
#include "devices/desktop_toy_motion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelpo {
namespace {

const ToyRect kWorkArea{0, 0, 800, 600};

TEST(DesktopToyFollow, StepsOnePixelTowardTheCursorWithinTheWorkArea) {
    struct Case {
        const char* what;
        ToyRect window;
        ToyPoint cursor;
        ToyRect workArea;
        ToyPoint expected;
    } cases[] = {
        {"down right", {100, 100, 200, 150}, {400, 400}, kWorkArea, {101, 101}},
        {"up left", {100, 100, 200, 150}, {0, 0}, kWorkArea, {99, 99}},
        {"centred (integer half)", {100, 100, 201, 151}, {150, 125}, kWorkArea, {100, 100}},
        {"at the right and bottom edges", {700, 550, 800, 600}, {799, 599}, kWorkArea, {700, 550}},
        {"at the left and top edges", {0, 0, 100, 50}, {0, 0}, kWorkArea, {0, 0}},
        {"a work area beside a taskbar", {40, 0, 140, 50}, {0, 0}, {40, 0, 800, 600}, {40, 0}},
        {"wider than the work area", {0, 0, 900, 50}, {0, 0}, kWorkArea, {0, 0}},
        {"outside is brought in", {900, 700, 1000, 750}, {0, 0}, kWorkArea, {700, 550}},
    };
    for (const Case& c : cases) {
        ToyPoint got = FollowCursorStep(c.window, c.cursor, c.workArea);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
    }
}

// A flight stepped every 10 ms until it ends or `limit` ms have passed.
struct Throwing {
    ToyFlight flight;
    int64_t now = 0;
    bool ended = false;
    int bounces = 0;
};

const int kSize = 100;  // the window is kSize by kSize

ToyFlight Throw(double speed, double direction, double acceleration, double pull, double loss,
                bool bounce, ToyRect window = {350, 250, 450, 350}) {
    return StartFlight(window, speed, direction, acceleration, pull, loss, bounce, 0);
}

bool Step(Throwing& run) {
    run.now += 10;
    const double vx = run.flight.vx, vy = run.flight.vy;
    const bool goesOn = StepFlight(run.flight, kSize, kSize, kWorkArea, run.now);
    // Only an edge turns a fall into a rise, or reverses a sideways
    // motion that nothing pulls on.
    const bool sideways = vx * run.flight.vx < 0 && std::fabs(run.flight.ax) < 1e-6;
    if ((vy > 0 && run.flight.vy < 0) || sideways) ++run.bounces;
    run.ended = !goesOn;
    return goesOn;
}

TEST(DesktopToyFlight, StartsFromTheWindowCentreWithDegreesPointingDown) {
    ToyFlight flight = Throw(300, 90, 800, 180, 20, true);
    EXPECT_DOUBLE_EQ(flight.x, 400);
    EXPECT_DOUBLE_EQ(flight.y, 300);
    EXPECT_NEAR(flight.vx, 0, 1e-9);
    EXPECT_NEAR(flight.vy, 300, 1e-9);
    EXPECT_NEAR(flight.ax, -800, 1e-9);
    EXPECT_NEAR(flight.ay, 0, 1e-9);
    EXPECT_DOUBLE_EQ(flight.restitution, std::sqrt(0.8));
}

// act(300, 0, 0, 0, 0, 1): right at 300 px/s, back from the right edge at
// the same speed, between the side edges until stopped.
TEST(DesktopToyFlight, WithoutLossBouncesBetweenTheSideEdgesForever) {
    Throwing run{Throw(300, 0, 0, 0, 0, true)};
    int rightEdges = 0, leftEdges = 0;
    for (int tick = 0; tick < 2000 && Step(run); ++tick) {
        ToyPoint corner = FlightCorner(run.flight, kSize, kSize);
        if (corner.x == 700) ++rightEdges;
        if (corner.x == 0) ++leftEdges;
        EXPECT_EQ(corner.y, 250);
        EXPECT_NEAR(std::fabs(run.flight.vx), 300, 1e-9);
    }
    EXPECT_FALSE(run.ended);
    EXPECT_GE(run.bounces, 5);
    EXPECT_GT(rightEdges, 0);
    EXPECT_GT(leftEdges, 0);
}

// act(0, 0, 800, 90, 20, 1): dropped; each bounce keeps sqrt(0.8) of the
// speed, and the flight ends resting on the bottom edge.
TEST(DesktopToyFlight, ADroppedWindowBouncesLessEachTimeAndComesToRest) {
    Throwing run{Throw(0, 0, 800, 90, 20, true)};
    double lastRebound = 0;
    int ticks = 0;
    while (ticks++ < 100000) {
        const double before = run.flight.vy;
        const int bounced = run.bounces;
        if (!Step(run)) break;
        if (run.bounces > bounced) {
            // The speed at contact, then what the bounce kept of it.
            const double contact = before + 800 * 0.01;
            EXPECT_NEAR(-run.flight.vy / contact, std::sqrt(0.8), 1e-9);
            if (lastRebound != 0) {
                EXPECT_LT(-run.flight.vy, lastRebound);
            }
            lastRebound = -run.flight.vy;
        }
    }
    ASSERT_TRUE(run.ended);
    EXPECT_GT(run.bounces, 5);
    EXPECT_DOUBLE_EQ(run.flight.y, 550);
    ToyPoint corner = FlightCorner(run.flight, kSize, kSize);
    EXPECT_EQ(corner.x, 350);
    EXPECT_EQ(corner.y, 500);
}

// act(0, 0, 800, 90, 20): without the bounce flag the first contact ends it.
TEST(DesktopToyFlight, WithoutBounceTheFirstContactEndsTheFlight) {
    Throwing run{Throw(0, 0, 800, 90, 20, false)};
    while (Step(run)) ASSERT_LT(run.now, 10000);
    EXPECT_EQ(run.bounces, 0);
    EXPECT_DOUBLE_EQ(run.flight.y, 550);
    EXPECT_GT(run.flight.vy, 0);  // taken unchanged
    EXPECT_EQ(FlightCorner(run.flight, kSize, kSize).y, 500);
}

TEST(DesktopToyFlight, ACornerReflectsBothComponentsAnEdgeOne) {
    // A window already touching the bottom-right corner, thrown into it.
    ToyFlight corner = Throw(1000, 45, 0, 0, 0, true, {700, 500, 800, 600});
    ASSERT_TRUE(StepFlight(corner, kSize, kSize, kWorkArea, 10));
    EXPECT_LT(corner.vx, 0);
    EXPECT_LT(corner.vy, 0);
    // Into the right edge alone, half way down.
    ToyFlight edge = Throw(1000, 45, 0, 0, 0, true, {700, 200, 800, 300});
    ASSERT_TRUE(StepFlight(edge, kSize, kSize, kWorkArea, 10));
    EXPECT_LT(edge.vx, 0);
    EXPECT_GT(edge.vy, 0);
    EXPECT_DOUBLE_EQ(edge.x, 750);
}

TEST(DesktopToyFlight, ALossOutsideZeroToAHundredKeepsTheSpeedANumber) {
    struct Case {
        double loss, restitution;
        bool comesToRest;
    } cases[] = {{150, 0, true}, {100, 0, true}, {75, 0.5, true}, {-50, 1, false}};
    for (const Case& c : cases) {
        ToyFlight flight = Throw(0, 0, 800, 90, c.loss, true);
        EXPECT_DOUBLE_EQ(flight.restitution, c.restitution) << c.loss;
        Throwing run{flight};
        while (run.now < 60000 && Step(run)) {}
        EXPECT_EQ(run.ended, c.comesToRest) << c.loss;
        EXPECT_TRUE(std::isfinite(run.flight.vy)) << c.loss;
        EXPECT_LE(std::fabs(run.flight.vy), 1000) << c.loss;
        if (c.comesToRest) {
            EXPECT_DOUBLE_EQ(run.flight.y, 550) << c.loss;
        }
    }
}

TEST(DesktopToyFlight, ALateTickLandsOnTheEdgeNotBeyondIt) {
    ToyFlight flight = Throw(300, 0, 0, 0, 0, false);
    EXPECT_FALSE(StepFlight(flight, kSize, kSize, kWorkArea, 60000));
    EXPECT_EQ(FlightCorner(flight, kSize, kSize).x, 700);
    // A clock that stands still moves nothing.
    ToyFlight still = Throw(300, 0, 0, 0, 0, false);
    EXPECT_TRUE(StepFlight(still, kSize, kSize, kWorkArea, 0));
    EXPECT_DOUBLE_EQ(still.x, 400);
}

TEST(DesktopToyFlight, AWindowLargerThanTheWorkAreaRestsAtItsTopLeft) {
    ToyFlight flight = Throw(0, 0, 800, 90, 20, true, {0, 0, 1000, 700});
    for (int64_t t = 10; t < 100000 && StepFlight(flight, 1000, 700, kWorkArea, t); t += 10) {}
    ToyPoint corner = FlightCorner(flight, 1000, 700);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
}

}  // namespace
}  // namespace kelpo
