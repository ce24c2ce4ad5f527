#include "devices/desktop_toy_motion.h"

#include <cmath>

namespace kelpo {
namespace {

// Degrees to radians, as twice the argument times this half-degree factor.
constexpr double kHalfDegree = 0.008726646259971648;

// A window coordinate from a centre coordinate, truncated toward zero and
// kept to what an int holds (the centre stays near the work area).
int TruncatedCoordinate(double value) {
    if (!(value > -1e9)) return -1000000000;
    if (value > 1e9) return 1000000000;
    return static_cast<int>(value);
}

// The range the window's centre may take: the work area shrunk by half the
// window on every side. A window larger than the work area has the lower
// bound as its only place on that axis.
struct CentreRange {
    double minX, minY, maxX, maxY;
};

CentreRange RangeFor(int width, int height, const ToyRect& workArea) {
    CentreRange range{workArea.left + width * 0.5, workArea.top + height * 0.5,
                      workArea.right - width * 0.5, workArea.bottom - height * 0.5};
    if (range.maxX < range.minX) range.maxX = range.minX;
    if (range.maxY < range.minY) range.maxY = range.minY;
    return range;
}

double Clamp(double value, double low, double high) {
    return value < low ? low : value > high ? high : value;
}

// One axis of following: a pixel toward the cursor.
int Creep(int position, int size, int cursor) {
    const int centre = position + size / 2;
    if (centre < cursor) return position + 1;
    if (centre > cursor) return position - 1;
    return position;
}

// Kept inside [low, high - size]; when the window is larger than that, its
// top-left corner stays at `low`, where it can be seen.
int KeepInside(int position, int size, int low, int high) {
    if (position > high - size) position = high - size;
    if (position < low) position = low;
    return position;
}

}  // namespace

ToyPoint FollowCursorStep(const ToyRect& window, ToyPoint cursor, const ToyRect& workArea) {
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    ToyPoint next;
    next.x = KeepInside(Creep(window.left, width, cursor.x), width, workArea.left, workArea.right);
    next.y = KeepInside(Creep(window.top, height, cursor.y), height, workArea.top, workArea.bottom);
    return next;
}

ToyFlight StartFlight(const ToyRect& window, double speed, double direction, double acceleration,
                      double accelerationDirection, double loss, bool bounce, int64_t now) {
    ToyFlight flight;
    flight.x = (window.left + window.right) * 0.5;
    flight.y = (window.top + window.bottom) * 0.5;
    const double heading = kHalfDegree * (direction + direction);
    const double pull = kHalfDegree * (accelerationDirection + accelerationDirection);
    flight.vx = std::cos(heading) * speed;
    flight.vy = std::sin(heading) * speed;
    flight.ax = std::cos(pull) * acceleration;
    flight.ay = std::sin(pull) * acceleration;
    flight.restitution = std::sqrt(1 - Clamp(loss, 0, 100) * 0.01);
    flight.bounce = bounce;
    flight.lastStep = now;
    return flight;
}

bool StepFlight(ToyFlight& flight, int width, int height, const ToyRect& workArea, int64_t now) {
    const double dt = now > flight.lastStep ? (now - flight.lastStep) * 0.001 : 0.0;
    flight.lastStep = now;
    const double dx = dt * (flight.vx + flight.ax * dt * 0.5);
    const double dy = dt * (flight.vy + flight.ay * dt * 0.5);
    double vx = flight.vx + flight.ax * dt;
    double vy = flight.vy + flight.ay * dt;
    const double x = flight.x + dx;
    const double y = flight.y + dy;
    const CentreRange range = RangeFor(width, height, workArea);
    if (x >= range.minX && x <= range.maxX && y >= range.minY && y <= range.maxY) {
        flight.x = x, flight.y = y, flight.vx = vx, flight.vy = vy;
        return true;
    }
    flight.x = Clamp(x, range.minX, range.maxX);
    flight.y = Clamp(y, range.minY, range.maxY);
    if (!flight.bounce) {
        flight.vx = vx, flight.vy = vy;
        return false;
    }
    const bool atLeft = flight.x <= range.minX, atRight = flight.x >= range.maxX;
    const bool atTop = flight.y <= range.minY, atBottom = flight.y >= range.maxY;
    vx *= flight.restitution;
    vy *= flight.restitution;
    if (atLeft || atRight) vx = -vx;
    if (atTop || atBottom) vy = -vy;
    flight.vx = vx, flight.vy = vy;
    // A bounce that still covers ground goes on; a small one ends the
    // flight once neither axis has anywhere left to go.
    if (std::fabs(dx) >= 1 || std::fabs(dy) > 1) return true;
    const bool restX =
        (atLeft && flight.ax <= 0) || (atRight && flight.ax >= 0) || std::fabs(vx) <= 0.0001;
    const bool restY =
        (atTop && flight.ay <= 0) || (atBottom && flight.ay >= 0) || std::fabs(vy) <= 0.0001;
    return !(restX && restY);
}

ToyPoint FlightCorner(const ToyFlight& flight, int width, int height) {
    return ToyPoint{TruncatedCoordinate(flight.x) - width / 2,
                    TruncatedCoordinate(flight.y) - height / 2};
}

}  // namespace kelpo
