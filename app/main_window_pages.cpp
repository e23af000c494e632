// The main window's pages: the sheets, their scroll boxes, warnings and boxes, the first built
// before the window shows and the others in slices on a timer.
#include "app/main_window.h"

#include <commctrl.h>

#include <algorithm>

#include "app/display_scale.h"
#include "catalogue/language_captions.h"
#include "engine/settings/languages.h"

namespace vorlisk {

namespace {

constexpr int kFirstSheetId = 300;
constexpr int kFirstScrollBoxId = 400;
constexpr int kLabel1Id = 500;
constexpr int kFirstBoxId = 2000;
// A box's click must never reach a command's handler: the commands' ids lie below the boxes'.
static_assert(static_cast<int>(Command::Language1) < kFirstBoxId);
// The most one slice of the build may take: one frame.
constexpr double kSliceMilliseconds = 16;

double NowMilliseconds() {
    static const double perMillisecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / perMillisecond;
}

}  // namespace

void TForm1::CreatePages(HWND pageControl) {
    const auto& tabs = CatalogueTabs();
    for (size_t i = 0; i < tabs.size(); ++i) {
        std::wstring caption = SheetCaption(*tabs[i], kThisBuild);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        SendMessageW(pageControl, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    sheetPlace_ = SheetPlace();
    // Every box is known from the start, made or not: its tick, its state, its place in the order.
    for (const CatalogueTab* tab : tabs)
        for (const Tweak& tweak : tab->tweaks) boxes_.push_back({&tweak, nullptr, tweak.DefaultChecked, std::nullopt, {}});
}

Place TForm1::SheetPlace() const {
    RECT area;
    GetClientRect(controls_.PageControl1, &area);
    SendMessageW(controls_.PageControl1, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

Place TForm1::BoxPlace(const Tweak& tweak) const {
    return Scaled(Place{kBoxX, tweak.Layout.y, tweak.Layout.width, kBoxHeight}, dpi_);
}

bool TForm1::BuildNextPiece() {
    const auto& tabs = CatalogueTabs();
    if (pagesBuilt_ == tabs.size()) return false;
    if (!building_) {  // the page's sheet, scroll box and warning
        const CatalogueTab& tab = *tabs[pagesBuilt_];
        const int page = static_cast<int>(pagesBuilt_);
        // Hidden from the start but the first: nothing is painted while a page out of sight is built.
        auto sheet = std::make_unique<Container>(controls_.PageControl1, kFirstSheetId + page, sheetPlace_,
                                                 GetSysColor(COLOR_BTNFACE), 0, 0, page == 0);
        sheets_.push_back(sheet->Handle());
        auto box = std::make_unique<ScrollBox>(
            sheet->Handle(), kFirstScrollBoxId + page,
            Scaled(Place{kScrollBox.x, kScrollBox.y, kScrollBox.width, kScrollBox.height}, dpi_), dpi_);
        if (tab.label) {
            const WarningLabel& label = *tab.label;
            HWND hwnd = CreateLabel(box->Handle(), kLabel1Id, LabelText(label, kThisBuild), {}, fonts_.Get(FontKind::Normal),
                                    false);
            box->SetTextColour(hwnd, label.colour);
            warnings_.push_back({&label, hwnd});
            const Place place = WarningPlace(warnings_.back());
            SetWindowPos(hwnd, nullptr, place.x, place.y, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
            ShowWarningText(warnings_.back());
        }
        scrollBoxes_.push_back(box.get());
        building_ = box.get();
        pageEnd_ = nextBox_ + tab.tweaks.size();
        owned_.push_back(std::move(sheet));
        owned_.push_back(std::move(box));
    } else if (nextBox_ < pageEnd_) {
        CreateBox(boxes_[nextBox_++], building_->Handle());
    } else {
        building_->UpdateRange();
        building_ = nullptr;
        ++pagesBuilt_;
    }
    return true;
}

void TForm1::CreateBox(Box& box, HWND scrollBox) {
    const Tweak& tweak = *box.tweak;
    box.hwnd = CreateCheckBox(scrollBox, kFirstBoxId + BoxNumber(tweak),
                              BoxCaptionIn(tweak, kThisBuild, InterfaceLanguage()),
                              BoxPlace(tweak), fonts_.Get(FontKind::Normal),
                              box.tickedAtStart);
    // With the targets already read, if the states came before the box.
    AddToolTip(tips_, Handle(), box.hwnd, BoxTip(tweak));
    // The mark is drawn after the box's own drawing; the box stays a plain check box.
    SetWindowSubclass(box.hwnd, BoxProcedure, kBoxSubclass, reinterpret_cast<DWORD_PTR>(this));
    // With its state's description, if the states came before the box.
    DescribeBox(box);
}

void TForm1::BuildSlice() {
    AskFirstStates();
    // Pieces until the next one, were it as long as the longest so far, would overrun the slice.
    const double start = NowMilliseconds();
    double longest = 0;
    for (;;) {
        const double before = NowMilliseconds();
        if (!BuildNextPiece()) {
            KillTimer(Handle(), kBuildTimer);
            return;
        }
        const double now = NowMilliseconds();
        longest = std::max(longest, now - before);
        if (now - start + longest > kSliceMilliseconds) return;
    }
}

void TForm1::FinishPages() {
    AskFirstStates();
    while (BuildNextPiece()) {
    }
    KillTimer(Handle(), kBuildTimer);
}

void TForm1::ShowPage(int index) {
    FinishPages();
    HWND pageControl = controls_.PageControl1;
    if (SendMessageW(pageControl, TCM_GETCURSEL, 0, 0) != index) SendMessageW(pageControl, TCM_SETCURSEL, index, 0);
    for (size_t i = 0; i < sheets_.size(); ++i)
        ShowWindow(sheets_[i], static_cast<int>(i) == index ? SW_SHOW : SW_HIDE);
}

}  // namespace vorlisk
