#include "console/window/window_icon.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "console/screen.hpp"

namespace console {
namespace {

// The PC colours the icons use.
constexpr int kBlue = 1, kCyan = 3, kLightGrey = 7, kDarkGrey = 8, kLightGreen = 10, kYellow = 14,
              kWhite = 15;

// Shapes in the icons' 48x48 coordinates, as the SVG files give them; a pixel is taken
// whole by the shape its centre falls in, the last one drawn winning.
class Canvas {
 public:
  Canvas() : pixels_(static_cast<size_t>(kIconSize * kIconSize), 0) {}

  void Fill(int colour, const std::function<bool(double, double)>& inside) {
    for (int y = 0; y < kIconSize; ++y)
      for (int x = 0; x < kIconSize; ++x)
        if (inside(x + 0.5, y + 0.5))
          pixels_[static_cast<size_t>(y * kIconSize + x)] = 0xFF000000u | VgaColour(colour);
  }
  void RoundedRect(double x, double y, double w, double h, double r, int colour) {
    Fill(colour, [=](double px, double py) { return InRoundedRect(px, py, x, y, w, h, r); });
  }
  // The outline of width `width` centred on the rounded rectangle's edge.
  void RoundedRectEdge(double x, double y, double w, double h, double r, double width, int colour) {
    const double d = width / 2;
    Fill(colour, [=](double px, double py) {
      return InRoundedRect(px, py, x - d, y - d, w + 2 * d, h + 2 * d, r + d) &&
             !InRoundedRect(px, py, x + d, y + d, w - 2 * d, h - 2 * d, std::max(0.0, r - d));
    });
  }
  void Ellipse(double cx, double cy, double rx, double ry, int colour) {
    Fill(colour, [=](double px, double py) {
      const double dx = (px - cx) / rx, dy = (py - cy) / ry;
      return dx * dx + dy * dy <= 1;
    });
  }
  // A straight line of width `width`, with round ends or cut square at its ends.
  void Line(double x0, double y0, double x1, double y1, double width, bool round, int colour) {
    Fill(colour, [=](double px, double py) {
      const double vx = x1 - x0, vy = y1 - y0;
      const double t = ((px - x0) * vx + (py - y0) * vy) / (vx * vx + vy * vy);
      if (!round && (t < 0 || t > 1)) return false;
      const double c = std::clamp(t, 0.0, 1.0);
      return std::hypot(px - (x0 + c * vx), py - (y0 + c * vy)) <= width / 2;
    });
  }

  std::vector<uint32_t> Take() { return std::move(pixels_); }

 private:
  static bool InRoundedRect(double px, double py, double x, double y, double w, double h,
                            double r) {
    if (px < x || px > x + w || py < y || py > y + h) return false;
    const double cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
    return std::hypot(px - cx, py - cy) <= r;
  }

  std::vector<uint32_t> pixels_;
};

// varncfg.svg: a stick with its coolie hat, beside a key cap.
std::vector<uint32_t> StickAndKey() {
  Canvas c;
  c.RoundedRect(1, 1, 46, 46, 6, kBlue);
  c.Ellipse(19, 39, 13, 4, kDarkGrey);
  c.RoundedRect(17, 18, 4, 21, 0, kLightGrey);
  c.RoundedRect(11, 6, 16, 16, 5, kWhite);
  c.Line(19, 9, 19, 19, 2.5, true, kYellow);
  c.Line(14, 14, 24, 14, 2.5, true, kYellow);
  c.Ellipse(19, 14, 1.8, 1.8, kBlue);
  c.RoundedRect(31, 27, 13, 13, 2, kCyan);
  c.RoundedRectEdge(31, 27, 13, 13, 2, 1.5, kWhite);
  for (const auto& [y, to] : {std::pair{31.0, 40.0}, {34.0, 40.0}, {37.0, 38.0}})
    c.Line(35, y, to, y, 1.2, false, kWhite);
  return c.Take();
}

// joygauge.svg: two rulers with a letter marker each.
std::vector<uint32_t> Rulers() {
  Canvas c;
  c.RoundedRect(1, 1, 46, 46, 6, kBlue);
  for (const double y : {17.0, 35.0}) {
    c.Line(6, y, 42, y, 1.5, false, kWhite);
    for (const double x : {6.0, 15.0, 24.0, 33.0, 42.0}) {
      const double half = (x == 15 || x == 33) ? 2 : 4;
      c.Line(x, y - half, x, y + half, 1.5, false, kWhite);
    }
  }
  c.RoundedRect(27, 6, 7, 8, 0, kLightGreen);
  c.RoundedRect(11, 24, 7, 8, 0, kYellow);
  return c.Take();
}

}  // namespace

std::vector<uint32_t> ProgramIcon(std::string_view command) {
  return command == "joygauge" ? Rulers() : StickAndKey();
}

}  // namespace console
