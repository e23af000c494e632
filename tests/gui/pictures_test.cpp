// The pictures at 100 %, 125 %, 150 % and 200 %: the 96-dpi PNG exactly as it is at 96 dpi, the
// large PNG as it is at twice the size and scaled down between, never the small one stretched up;
// and the program's icon at the sizes of each dpi, from the icon file's own images. The expected
// pixels come from the PNG and icon files, decoded here with plain WIC. Runs under Wine on a
// display of its own (the pictures are real windows); this program carries the window's images.
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/controls.h"
#include "app/picture_pixels.h"
#include "app/window_icons.h"
#include "engine/windows/base/com_ptr.h"
#include "resources/resource_ids.h"

namespace vorlisk {
namespace {

constexpr COLORREF kGround = RGB(240, 240, 240);

std::wstring ResourceFile(const char* name) {
    std::wstring path;
    for (const char* c = VORLISK_RESOURCES_DIR; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    path += L'\\';
    for (const char* c = name; *c; ++c) path += static_cast<wchar_t>(*c);
    return path;
}

ComPtr<IWICImagingFactory> Factory() {
    ComPtr<IWICImagingFactory> factory;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     factory.ReceiveVoid());
    return factory;
}

Pixels CopyPbgra(IWICImagingFactory* factory, IWICBitmapSource* source) {
    ComPtr<IWICFormatConverter> converter;
    UINT w = 0, h = 0;
    if (FAILED(factory->CreateFormatConverter(converter.Receive())) ||
        FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&w, &h)))
        return {};
    Pixels pixels{static_cast<int>(w), static_cast<int>(h), std::vector<BYTE>(size_t{w} * h * 4)};
    if (FAILED(converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(pixels.bgra.size()), pixels.bgra.data())))
        return {};
    return pixels;
}

// A PNG of resources/ as plain WIC decodes it, premultiplied.
Pixels DecodeFile(const char* name) {
    const ComPtr<IWICImagingFactory> factory = Factory();
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (!factory ||
        FAILED(factory->CreateDecoderFromFilename(ResourceFile(name).c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnLoad, decoder.Receive())) ||
        FAILED(decoder->GetFrame(0, frame.Receive())))
        return {};
    return CopyPbgra(factory.Get(), frame.Get());
}

// The system's scaler with the best filter it takes, as a user of WIC would call it.
Pixels SystemScaled(const Pixels& source, int width, int height) {
    const ComPtr<IWICImagingFactory> factory = Factory();
    ComPtr<IWICBitmap> bitmap;
    if (!factory || FAILED(factory->CreateBitmapFromMemory(
                        source.width, source.height, GUID_WICPixelFormat32bppPBGRA, source.width * 4,
                        static_cast<UINT>(source.bgra.size()), const_cast<BYTE*>(source.bgra.data()),
                        bitmap.Receive())))
        return {};
    for (const auto mode : {kHighQualityCubic, WICBitmapInterpolationModeFant}) {
        ComPtr<IWICBitmapScaler> scaler;
        if (SUCCEEDED(factory->CreateBitmapScaler(scaler.Receive())) &&
            SUCCEEDED(scaler->Initialize(bitmap.Get(), width, height, mode)))
            if (Pixels scaled = CopyPbgra(factory.Get(), scaler.Get()); !scaled.Empty()) return scaled;
    }
    return {};
}

// A client area's colours (the alpha byte, which GDI leaves as it likes, cleared), drawn by `draw`.
template <class Draw>
std::vector<std::uint32_t> Rendered(SIZE size, Draw draw) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, size.cx, -size.cy, 1, 32, BI_RGB};
    void* bits = nullptr;
    const Bitmap target(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const MemoryDc dc(nullptr);
    if (!target || !dc) return {};
    {
        const SelectedObject selected(dc.Get(), target.Get());
        draw(dc.Get());
        GdiFlush();
    }
    std::vector<std::uint32_t> colours(static_cast<const std::uint32_t*>(bits),
                                       static_cast<const std::uint32_t*>(bits) + size.cx * size.cy);
    for (std::uint32_t& colour : colours) colour &= 0xFFFFFF;
    return colours;
}

// What a picture of this client size draws itself, asked as a parent asks a child to print.
std::vector<std::uint32_t> Drawn(HWND picture) {
    RECT client;
    GetClientRect(picture, &client);
    return Rendered({client.right, client.bottom}, [&](HDC dc) {
        SendMessageW(picture, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
}

// `image` blended from the top left corner over the ground of a client area of `size`.
std::vector<std::uint32_t> Composed(const Pixels& image, SIZE size) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, image.width, -image.height, 1, 32, BI_RGB};
    void* bits = nullptr;
    const Bitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bits) std::memcpy(bits, image.bgra.data(), image.bgra.size());
    return Rendered(size, [&](HDC dc) {
        const Brush ground(CreateSolidBrush(kGround));
        const RECT all{0, 0, size.cx, size.cy};
        FillRect(dc, &all, ground.Get());
        const MemoryDc source(dc);
        const SelectedObject selected(source.Get(), bitmap.Get());
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(dc, 0, 0, image.width, image.height, source.Get(), 0, 0, image.width, image.height, blend);
    });
}

// Nothing when the two are alike; else how many pixels differ and the first of them.
std::string Difference(const std::vector<std::uint32_t>& drawn, const std::vector<std::uint32_t>& expected,
                       int width) {
    if (drawn.size() != expected.size())
        return "sizes " + std::to_string(drawn.size()) + " and " + std::to_string(expected.size());
    size_t count = 0, first = 0;
    for (size_t i = drawn.size(); i-- > 0;)
        if (drawn[i] != expected[i]) ++count, first = i;
    if (count == 0) return "";
    char text[120];
    std::snprintf(text, sizeof text, "%zu of %zu pixels differ, the first at (%zu, %zu): %06x, not %06x", count,
                  drawn.size(), first % width, first / width, drawn[first], expected[first]);
    return text;
}

// A plain hidden window to hold the pictures.
class Parent {
public:
    Parent()
        : hwnd_(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 800, 1000, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr)) {}
    ~Parent() { DestroyWindow(hwnd_); }
    Parent(const Parent&) = delete;
    Parent& operator=(const Parent&) = delete;
    HWND Get() const { return hwnd_; }

private:
    HWND hwnd_;
};

struct PictureFiles {
    const char* small;
    const char* large;
    PictureSources sources;
    SIZE size96;
};
const PictureFiles kBanner{"banner.png", "banner@2x.png", {IDR_PNG_BANNER, IDR_PNG_BANNER_2X}, {160, 466}};
// 57x20 in a place of 58x21: the margin scales with the picture.
const PictureFiles kShare{"share.png", "share@2x.png", {IDR_PNG_SHARE, IDR_PNG_SHARE_2X}, {58, 21}};

enum class Source { Small, Large, LargeScaled };

struct SizeCase {
    const PictureFiles* picture;
    int dpi;
    SIZE client;  // the place at that dpi, MulDiv(figure, dpi, 96)
    SIZE image;
    Source source;
};

const SizeCase kSizes[] = {
    {&kBanner, 96, {160, 466}, {160, 466}, Source::Small},
    {&kBanner, 120, {200, 583}, {200, 583}, Source::LargeScaled},
    {&kBanner, 144, {240, 699}, {240, 699}, Source::LargeScaled},
    {&kBanner, 192, {320, 932}, {320, 932}, Source::Large},
    {&kShare, 96, {58, 21}, {57, 20}, Source::Small},
    {&kShare, 120, {73, 26}, {72, 25}, Source::LargeScaled},
    {&kShare, 144, {87, 32}, {86, 30}, Source::LargeScaled},
    {&kShare, 192, {116, 42}, {114, 40}, Source::Large},
};

// What the picture must show at this size: the one source, at its place, over the ground.
std::vector<std::uint32_t> Expected(const SizeCase& c) {
    const Pixels small = DecodeFile(c.picture->small), large = DecodeFile(c.picture->large);
    switch (c.source) {
    case Source::Small: return Composed(small, c.client);
    case Source::Large: return Composed(large, c.client);
    case Source::LargeScaled: return Composed(SystemScaled(large, c.image.cx, c.image.cy), c.client);
    }
    return {};
}

std::string Name(const SizeCase& c) { return std::string(c.picture->small) + " at " + std::to_string(c.dpi) + " dpi"; }

TEST(Picture, EachSizeDrawsTheSmallPngAt96DpiAndTheLargeOneAsItIsOrScaledDown) {
    const Parent parent;
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(Name(c));
        ASSERT_FALSE(DecodeFile(c.picture->small).Empty());
        ASSERT_FALSE(DecodeFile(c.picture->large).Empty());
        const Picture picture(parent.Get(), 1, {10, 10, c.client.cx, c.client.cy}, c.picture->size96,
                              c.picture->sources, kGround);
        const std::vector<std::uint32_t> drawn = Drawn(picture.Handle());
        ASSERT_EQ(drawn.size(), size_t(c.client.cx * c.client.cy));
        EXPECT_EQ(Difference(drawn, Expected(c), c.client.cx), "");
        if (c.source == Source::LargeScaled) {
            // The small PNG stretched to the same size would look otherwise: the check can tell them apart.
            const Pixels stretched = SystemScaled(DecodeFile(c.picture->small), c.image.cx, c.image.cy);
            EXPECT_NE(Difference(drawn, Composed(stretched, c.client), c.client.cx), "") << "the small PNG stretched up";
        }
    }
}

TEST(Picture, AResizedPictureMakesTheBitmapOfEachNewSize) {
    const Parent parent;
    const Picture picture(parent.Get(), 1, {0, 0, 58, 21}, kShare.size96, kShare.sources, kGround);
    // 100 %, 200 %, back to 100 %, then 150 % and 125 % and 200 % again, as moves between monitors do.
    for (const size_t index : {4, 7, 4, 6, 5, 7}) {
        const SizeCase& c = kSizes[index];
        SCOPED_TRACE(Name(c));
        SetWindowPos(picture.Handle(), nullptr, 0, 0, c.client.cx, c.client.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(Difference(Drawn(picture.Handle()), Expected(c), c.client.cx), "");
    }
}

TEST(Picture, WithoutItsPngsOnlyTheGroundIsDrawn) {
    const Parent parent;
    const Picture picture(parent.Get(), 1, {0, 0, 73, 26}, kShare.size96, {9998, 9999}, kGround);
    EXPECT_EQ(Difference(Drawn(picture.Handle()), Composed({}, {73, 26}), 73), "");
}

// ---- The scaler's filter ----

TEST(ScaleSmooth, TakesHighQualityCubicElseFantAndGivesNothingWhenBothAreRefused) {
    struct Case {
        std::vector<WICBitmapInterpolationMode> refused;
        std::vector<WICBitmapInterpolationMode> tried;
        bool scaled;
    };
    const auto fant = WICBitmapInterpolationModeFant;
    const Case cases[] = {
        {{}, {kHighQualityCubic}, true},                              // Windows 10
        {{kHighQualityCubic}, {kHighQualityCubic, fant}, true},       // Windows 7 and 8
        {{kHighQualityCubic, fant}, {kHighQualityCubic, fant}, false},
    };
    const Pixels source{2, 1, std::vector<BYTE>(8, 255)};
    for (const Case& c : cases) {
        std::vector<WICBitmapInterpolationMode> tried;
        const Pixels scaled = ScaleSmooth(source, 3, 2, [&](const Pixels& from, int w, int h, auto mode) {
            tried.push_back(mode);
            EXPECT_EQ(from.bgra, source.bgra);
            if (std::find(c.refused.begin(), c.refused.end(), mode) != c.refused.end()) return Pixels{};
            return Pixels{w, h, std::vector<BYTE>(size_t(w * h * 4), static_cast<BYTE>(mode))};
        });
        EXPECT_EQ(tried, c.tried);
        ASSERT_EQ(scaled.Empty(), !c.scaled);
        if (c.scaled) {
            EXPECT_EQ(scaled.width, 3);
            EXPECT_EQ(scaled.height, 2);
            EXPECT_EQ(scaled.bgra.front(), static_cast<BYTE>(c.tried.back())) << "the result of the filter taken";
        }
    }
}

// ---- The icon ----

std::uint32_t Little(const std::vector<BYTE>& b, size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | b.at(at + i);
    return value;
}

// The colour rows (bottom-up BGRA) of the icon file's image of `size` pixels, stored as a DIB.
std::vector<BYTE> IconFileImage(int size) {
    std::ifstream file(VORLISK_RESOURCES_DIR "/vorlisk.ico", std::ios::binary);
    const std::vector<BYTE> ico{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    for (std::uint32_t i = 0; ico.size() > 6 && i < Little(ico, 4, 2); ++i) {
        const size_t entry = 6 + 16 * size_t{i};
        if (ico.at(entry) != size) continue;
        const size_t data = Little(ico, entry + 12, 4), header = Little(ico, data, 4);
        const auto begin = ico.begin() + static_cast<std::ptrdiff_t>(data + header);
        return {begin, begin + size * size * 4};
    }
    return {};
}

// An icon's colour rows, bottom-up BGRA, and its width.
std::vector<BYTE> IconPixels(HICON icon, int& width) {
    ICONINFO info{};
    width = 0;
    if (!icon || !GetIconInfo(icon, &info)) return {};
    const Bitmap colour(info.hbmColor), mask(info.hbmMask);
    BITMAP shape{};
    GetObjectW(colour.Get(), sizeof shape, &shape);
    width = shape.bmWidth;
    BITMAPINFO request{};
    request.bmiHeader = {sizeof request.bmiHeader, shape.bmWidth, shape.bmHeight, 1, 32, BI_RGB};
    std::vector<BYTE> rows(size_t(shape.bmWidth * shape.bmHeight * 4));
    const WindowDc screen(nullptr);
    GetDIBits(screen.Get(), colour.Get(), 0, shape.bmHeight, rows.data(), &request, DIB_RGB_COLORS);
    return rows;
}

TEST(ProgramIcon, EachDpiGetsTheIconFilesOwnImagesOfItsSizes) {
    struct Case {
        int dpi, big, small;
    };
    const Case cases[] = {{96, 32, 16}, {120, 40, 20}, {144, 48, 24}, {192, 64, 32}};
    const Parent window;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi");
        EXPECT_EQ(SystemMetricAt(SM_CXICON, c.dpi), c.big);
        EXPECT_EQ(SystemMetricAt(SM_CXSMICON, c.dpi), c.small);
        SetProgramIcons(window.Get(), GetModuleHandleW(nullptr), c.dpi);
        for (const auto& [which, size] : {std::pair{ICON_BIG, c.big}, std::pair{ICON_SMALL, c.small}}) {
            int width = 0;
            const std::vector<BYTE> pixels =
                IconPixels(reinterpret_cast<HICON>(SendMessageW(window.Get(), WM_GETICON, which, 0)), width);
            EXPECT_EQ(width, size);
            const std::vector<BYTE> own = IconFileImage(size);
            ASSERT_FALSE(own.empty()) << size << " pixels";
            EXPECT_TRUE(pixels == own) << size << " pixels: not the file's own image";
        }
    }
}

}  // namespace
}  // namespace vorlisk

int main(int argc, char** argv) {
    // COM as the window's thread has it: WIC decodes the pictures.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
