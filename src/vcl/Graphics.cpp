// Bitmaps from the executable's resources.
#include "vcl/Graphics.h"

#include "vcl/Backend.h"
#include "vcl/SysUtils.h"

// Ties the backend's image to the bitmap's life, releasing it on destruction and before a reload.
TBitmap::~TBitmap() {
    if (NativeImage) vcl::CurrentBackend().ReleaseBitmap(*this);
}

void TBitmap::LoadFromResourceName(const std::string& name) {
    if (NativeImage) vcl::CurrentBackend().ReleaseBitmap(*this);
    // Cleared before loading, so a failed load leaves no released image behind.
    NativeImage = nullptr;
    if (!vcl::CurrentBackend().LoadBitmapResource(*this, name))
        throw Exception("リソース " + name + " が見つかりません");
    ResourceName = name;
}
