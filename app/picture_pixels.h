// The pictures' pixels: a PNG resource decoded with WIC, scaled with WIC's best filter, and put in
// a bitmap that GDI blends over a ground. COM must be initialised on the calling thread. Windows
// builds only.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <functional>
#include <vector>

#include "app/gdi.h"

namespace vorlisk {

// A picture as 32-bit premultiplied BGRA, top row first; empty when it could not be made.
struct Pixels {
    int width = 0, height = 0;
    std::vector<BYTE> bgra;  // width * 4 bytes a row

    bool Empty() const { return bgra.empty(); }
};

// The PNG resource (RCDATA) of this program's module.
Pixels DecodePngResource(int resource);

// The system's scaler with one filter: nothing when it refuses the filter or fails.
Pixels WicScale(const Pixels& source, int width, int height, WICBitmapInterpolationMode mode);
using ScaleWith = std::function<Pixels(const Pixels&, int width, int height, WICBitmapInterpolationMode)>;

// Windows 10's HighQualityCubic (missing from MinGW's wincodec.h): the sharpest of the smooth filters.
inline constexpr auto kHighQualityCubic = static_cast<WICBitmapInterpolationMode>(4);
// `source` at width x height with the best filter the scaler takes: HighQualityCubic, else Fant,
// which every WIC has (Windows 7 and 8 refuse the first).
Pixels ScaleSmooth(const Pixels& source, int width, int height, const ScaleWith& scale = WicScale);

// A top-down 32-bit DIB section holding the pixels, for GdiAlphaBlend; empty for empty pixels.
Bitmap PremultipliedBitmap(const Pixels& pixels);

}  // namespace vorlisk
