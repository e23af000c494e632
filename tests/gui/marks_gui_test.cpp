// The real vorlisk.exe's state marks as they are drawn: each a shape in the mark colour, as large
// as the box's font makes it at the window's dpi, taken from the box's device context pixel by
// pixel. The states are made by hand in the prefix's registry: one box applied, one partly, and one
// left not applied.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/box_marks.h"
#include "app/controls.h"
#include "app/display_scale.h"
#include "app/gdi.h"
#include "app/main_window_layout.h"
#include "catalogue/catalogue.h"
#include "engine/base/text.h"
#include "engine/run/state.h"
#include "tests/gui/gui_driver.h"
#include "tests/gui/value_by_hand.h"

namespace vorlisk::gui {
namespace {

using namespace std::chrono_literals;

// The check box's square and the space before its caption, at 96 dpi: no mark begins in it.
constexpr int kCheckSquare = 17;

std::optional<TweakState> ShownState(HWND box) {
    static const UINT message = RegisterWindowMessageW(L"Vorlisk.BoxMark");
    const LRESULT answer = SendMessageW(box, message, 0, 0);
    if ((answer & 0xF) == 0) return std::nullopt;
    return static_cast<TweakState>((answer & 0xF) - 1);
}

template <typename Condition>
bool Within60s(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    return done();
}

// A box's client area as drawn, copied from the screen: another process's window gives its device
// context, but Wine copies nothing from it.
struct Capture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // top-down, 0x00RRGGBB

    COLORREF At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
        const std::uint32_t p = pixels[static_cast<size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

Capture CaptureClient(HWND box) {
    RECT client{};
    GetClientRect(box, &client);
    Capture capture{client.right, client.bottom, {}};
    POINT origin{0, 0};
    ClientToScreen(box, &origin);
    const WindowDc source(nullptr);
    const MemoryDc memory(source.Get());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = capture.width;
    info.bmiHeader.biHeight = -capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const Bitmap bitmap(CreateDIBSection(memory.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!source || !memory || !bitmap) return {};
    {
        const SelectedObject selected(memory.Get(), bitmap.Get());
        if (!BitBlt(memory.Get(), 0, 0, capture.width, capture.height, source.Get(), origin.x, origin.y, SRCCOPY))
            return {};
    }
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    capture.pixels.assign(first, first + static_cast<size_t>(capture.width) * capture.height);
    return capture;
}

// The pixels of `colour` joined to the first one found from `fromX` on, column by column: the mark's
// shape, which comes before its word. Its bounding rectangle, right and bottom excluded.
std::optional<RECT> FirstShape(const Capture& capture, COLORREF colour, int fromX) {
    std::vector<POINT> todo;
    for (int x = fromX; x < capture.width && todo.empty(); ++x)
        for (int y = 0; y < capture.height && todo.empty(); ++y)
            if (capture.At(x, y) == colour) todo.push_back({x, y});
    if (todo.empty()) return std::nullopt;
    std::vector<bool> seen(capture.pixels.size());
    RECT bounds{todo[0].x, todo[0].y, todo[0].x + 1, todo[0].y + 1};
    seen[static_cast<size_t>(todo[0].y) * capture.width + todo[0].x] = true;
    while (!todo.empty()) {
        const POINT p = todo.back();
        todo.pop_back();
        bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x + 1),
                  std::max(bounds.bottom, p.y + 1)};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = p.x + dx, y = p.y + dy;
                if (capture.At(x, y) != colour) continue;
                const size_t index = static_cast<size_t>(y) * capture.width + x;
                if (!seen[index]) {
                    seen[index] = true;
                    todo.push_back({x, y});
                }
            }
    }
    return bounds;
}

// What is wrong with the mark drawn in `capture` for a state whose shape is `shape`, `side`
// pixels square; empty when nothing is.
std::string ShapeFault(const Capture& capture, MarkShape shape, int side, int fromX) {
    const COLORREF mark = GetSysColor(COLOR_GRAYTEXT);
    const std::optional<RECT> found = FirstShape(capture, mark, fromX);
    if (!found) return "no pixel of the mark colour";
    const RECT r = *found;
    if (r.right - r.left != side || r.bottom - r.top != side)
        return "a shape of " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) +
               " pixels, not " + std::to_string(side);
    // The mark's ground reaches to the box's right end.
    const COLORREF ground = capture.At(capture.width - 1, 0);
    const int middleX = r.left + side / 2, middleY = r.top + side / 2, quarter = side / 4 + 1;
    const struct {
        const char* where;
        int x;
        bool marked;
    } filled[] = {{"middle", middleX, true}, {"left of the middle", middleX - quarter, true},
                  {"right of the middle", middleX + quarter, true}, {"inside the left rim", r.left + 1, true}},
      ring[] = {{"left rim", r.left, true}, {"right rim", r.right - 1, true}, {"middle", middleX, false}},
      half[] = {{"left of the middle", middleX - quarter, true}, {"right of the middle", middleX + quarter, false},
                {"right rim", r.right - 1, true}};
    const auto check = [&](const auto& points) -> std::string {
        for (const auto& point : points) {
            const COLORREF at = capture.At(point.x, middleY);
            if (at != (point.marked ? mark : ground))
                return std::string(point.where) + (point.marked ? " not in the mark colour" : " not the ground");
        }
        return {};
    };
    switch (shape) {
    case MarkShape::Filled: return check(filled);
    case MarkShape::Ring: return check(ring);
    case MarkShape::HalfFilled: return check(half);
    case MarkShape::Question: break;
    }
    return "no shape to look for";
}

// The steps of a tweak's apply list that set a value not there now.
std::vector<const TweakAction*> AbsentValues(const Tweak& tweak) {
    std::vector<const TweakAction*> values;
    for (const TweakAction& step : tweak.ApplyList)
        if (step.kind == ActionKind::SetDword && ValueAbsent(step)) values.push_back(&step);
    return values;
}

// Whether the whole box shows within its scroll box.
bool InSight(HWND box) {
    const HWND scrollBox = GetParent(box);
    RECT area{}, place = RectIn(box, scrollBox);
    GetClientRect(scrollBox, &area);
    return place.top >= 0 && place.bottom <= area.bottom && place.left >= 0 && place.right <= area.right;
}

// The marks of the first page at the window's `dpi`: the shapes' size is the one its font makes.
void ExpectShapesDrawnAt(Program& program, int dpi) {
    FontSet fonts(dpi);
    const WindowDc screen(nullptr);
    TEXTMETRICW metrics{};
    {
        const SelectedObject font(screen.Get(), fonts.Get(FontKind::Normal));
        ASSERT_TRUE(GetTextMetricsW(screen.Get(), &metrics));
    }
    const int side = ShapeSizeFor(metrics.tmHeight - metrics.tmInternalLeading).side;
    const int fromX = Scaled(kCheckSquare, dpi);

    // Which box shows which state once the values are set: all of one tweak's values, one of
    // another's, none of a third's.
    struct Wanted {
        TweakState state;
        HWND box = nullptr;
        const Tweak* tweak = nullptr;
    } wanted[] = {{TweakState::Applied}, {TweakState::Partly}, {TweakState::NotApplied}};
    std::vector<std::unique_ptr<ValueSetByHand>> byHand;
    SetCursorPos(0, 0);  // away from the window: no box's tooltip over a mark
    program.SelectPage(0);
    for (const Tweak* tweak : TweaksInComponentOrder()) {
        const HWND box = program.CheckBox(tweak->Control);
        if (tweak->Tab != TabPage::Tracking || !InSight(box) || ShownState(box) != TweakState::NotApplied) continue;
        const std::vector<const TweakAction*> values = AbsentValues(*tweak);
        const bool onlyValues = values.size() == tweak->ApplyList.size() && tweak->TailList.empty();
        for (Wanted& w : wanted) {
            if (w.box) continue;
            const bool fits = w.state == TweakState::Applied  ? onlyValues && !values.empty()
                              : w.state == TweakState::Partly ? values.size() >= 2
                                                              : true;
            if (!fits) continue;
            w.box = box;
            w.tweak = tweak;
            const size_t set = w.state == TweakState::Applied ? values.size() : w.state == TweakState::Partly ? 1 : 0;
            for (size_t i = 0; i < set; ++i) {
                byHand.push_back(std::make_unique<ValueSetByHand>(*values[i]));
                ASSERT_TRUE(byHand.back()->Set()) << ToUtf8(tweak->Control);
            }
            break;
        }
    }
    for (const Wanted& w : wanted)
        ASSERT_NE(w.box, nullptr) << "no box in sight to show " << ToUtf8(StateName(w.state));

    PostMessageW(program.Window(), WM_COMMAND, static_cast<WPARAM>(Command::RefreshState1), 0);
    for (const Wanted& w : wanted)
        ASSERT_TRUE(Within60s([&] { return ShownState(w.box) == w.state; }))
            << ToUtf8(w.tweak->Control) << " never read " << ToUtf8(StateName(w.state));

    for (const Wanted& w : wanted) {
        const MarkShape shape = MarkOf(w.state)->shape;
        // Drawn once the box has painted again and its pixels have reached the screen.
        Within60s([&] { return ShapeFault(CaptureClient(w.box), shape, side, fromX).empty(); });
        EXPECT_EQ(ShapeFault(CaptureClient(w.box), shape, side, fromX), "")
            << ToUtf8(w.tweak->Control) << " " << ToUtf8(StateName(w.state)) << " at " << dpi << " dpi";
    }
}

TEST(MarkShapes, EachStateIsItsShapeAsLargeAsTheFontMakesIt) {
    Program program(L"mark-shapes");
    program.Start();
    ASSERT_TRUE(Within60s([&] {
        for (const Tweak* tweak : TweaksInComponentOrder())
            if (!ShownState(program.CheckBox(tweak->Control))) return false;
        return true;
    })) << "the states were never read";
    ExpectShapesDrawnAt(program, DpiOfWindow(program.Window()));
}

}  // namespace
}  // namespace vorlisk::gui
