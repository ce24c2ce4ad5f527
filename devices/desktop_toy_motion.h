// The desktop toy's motions as plain arithmetic: a window creeping after
// the cursor one pixel per tick, and a window thrown like a ball, flying
// with a start velocity and a constant acceleration and bouncing off the
// edges of the work area. Positions are screen pixels (y grows downward),
// velocities pixels per second, times milliseconds of one monotonic clock.
// No Win32 here: the rules are tested natively.
#pragma once

#include <cstdint>

namespace kelpo {

struct ToyRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct ToyPoint {
    int x = 0, y = 0;
};

// One tick of following the cursor: the window (its rectangle) steps one
// pixel on each axis toward having its centre under the cursor, kept
// inside the work area. The new top-left corner.
ToyPoint FollowCursorStep(const ToyRect& window, ToyPoint cursor, const ToyRect& workArea);

struct ToyFlight {
    double x = 0, y = 0;     // the window's centre
    double vx = 0, vy = 0;   // pixels per second
    double ax = 0, ay = 0;   // pixels per second squared
    double restitution = 1;  // the share of the speed a bounce keeps
    bool bounce = false;     // false: the flight ends at the first edge
    int64_t lastStep = 0;    // milliseconds
};

// A flight of the window `window` thrown at `speed` toward `direction`
// (degrees, 0 right, 90 down) under `acceleration` toward
// `accelerationDirection`, losing `loss` percent of its energy at each
// bounce (kept to 0..100: other values would make the speed grow without
// bound or not a number).
ToyFlight StartFlight(const ToyRect& window, double speed, double direction, double acceleration,
                      double accelerationDirection, double loss, bool bounce, int64_t now);

// One tick of a flight at time `now` for a window of `width` by `height`
// in `workArea`. True while the flight goes on, false when it has ended.
bool StepFlight(ToyFlight& flight, int width, int height, const ToyRect& workArea, int64_t now);

// Where the window's top-left corner goes for the flight's centre.
ToyPoint FlightCorner(const ToyFlight& flight, int width, int height);

}  // namespace kelpo
