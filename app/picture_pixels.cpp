/*
 * Turns pictures into premultiplied BGRA pixels, and those pixels into GDI bitmaps, through WIC.
 * DecodePngResource reads an RCDATA resource of the running module and decodes its first frame.
 * Both it and WicScale end in CopyPremultiplied, so every Pixels they return has the same layout
 * whatever the source format was. ScaleSmooth tries filters in turn through an injectable scaler,
 * and PremultipliedBitmap copies a result into a top-down DIB section. Each step returns empty
 * Pixels or an empty Bitmap on any failure, without saying why.
 */
#include "app/picture_pixels.h"

#include <initializer_list>

#include "engine/windows/base/com_ptr.h"

namespace vorlisk {

namespace {

// Makes a new in-process WIC factory on each call; when CoCreateInstance fails, the pointer stays
// empty, and every caller tests it before use.
ComPtr<IWICImagingFactory> ImagingFactory() {
    ComPtr<IWICImagingFactory> factory;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     factory.ReceiveVoid());
    return factory;
}

// Every pixel of `source` as premultiplied BGRA, whatever format the source has.
Pixels CopyPremultiplied(IWICImagingFactory* factory, IWICBitmapSource* source) {
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Receive())) ||
        FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return {};
    UINT width = 0, height = 0;
    // A zero width or height counts as failure, so a sized Pixels with no bytes is never returned.
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) return {};
    // The byte count is computed in size_t, with a stride of width * 4: a 3 x 2 picture takes 24
    // bytes.
    Pixels pixels{static_cast<int>(width), static_cast<int>(height), std::vector<BYTE>(size_t{width} * height * 4)};
    if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.bgra.size()), pixels.bgra.data())))
        return {};
    return pixels;
}

}  // namespace

Pixels DecodePngResource(int resource) {
    HMODULE module = GetModuleHandleW(nullptr);
    // Looks the resource up by number, as raw data, in the executable's own module.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resource), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, found);
    if (!bytes || size == 0) return {};

    const ComPtr<IWICImagingFactory> factory = ImagingFactory();
    if (!factory) return {};
    ComPtr<IWICStream> stream;
    // InitializeFromMemory takes a non-const pointer, so the resource's read-only bytes need the
    // cast.
    if (FAILED(factory->CreateStream(stream.Receive())) ||
        FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), size)))
        return {};
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                                decoder.Receive())))
        return {};
    ComPtr<IWICBitmapFrameDecode> frame;
    // Only the first frame is decoded; any further frames are ignored.
    if (FAILED(decoder->GetFrame(0, frame.Receive()))) return {};
    return CopyPremultiplied(factory.Get(), frame.Get());
}

Pixels WicScale(const Pixels& source, int width, int height, WICBitmapInterpolationMode mode) {
    if (source.Empty() || width <= 0 || height <= 0) return {};
    const ComPtr<IWICImagingFactory> factory = ImagingFactory();
    if (!factory) return {};
    ComPtr<IWICBitmap> bitmap;
    ComPtr<IWICBitmapScaler> scaler;
    // The bitmap copies the pixels it is made from.
    if (FAILED(factory->CreateBitmapFromMemory(static_cast<UINT>(source.width), static_cast<UINT>(source.height),
                                               GUID_WICPixelFormat32bppPBGRA, static_cast<UINT>(source.width) * 4,
                                               static_cast<UINT>(source.bgra.size()),
                                               const_cast<BYTE*>(source.bgra.data()), bitmap.Receive())) ||
        FAILED(factory->CreateBitmapScaler(scaler.Receive())) ||
        FAILED(scaler->Initialize(bitmap.Get(), static_cast<UINT>(width), static_cast<UINT>(height), mode)))
        return {};
    // The scaler may hand back a format of its own choice; the bitmap takes premultiplied BGRA.
    return CopyPremultiplied(factory.Get(), scaler.Get());
}

Pixels ScaleSmooth(const Pixels& source, int width, int height, const ScaleWith& scale) {
    // Filters are tried in this order and the first non-empty result wins; when both fail, the
    // result is empty.
    for (const WICBitmapInterpolationMode mode : {kHighQualityCubic, WICBitmapInterpolationModeFant}) {
        Pixels scaled = scale(source, width, height, mode);
        if (!scaled.Empty()) return scaled;
    }
    return {};
}

Bitmap PremultipliedBitmap(const Pixels& pixels) {
    if (pixels.Empty()) return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return {};
    // 32-bit rows need no padding, so the DIB's rows match the width * 4 stride of Pixels, and one
    // copy moves the whole picture.
    CopyMemory(bits, pixels.bgra.data(), pixels.bgra.size());
    return bitmap;
}

}  // namespace vorlisk
