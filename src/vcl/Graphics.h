// Pictures: a bitmap loaded from the executable's resources.
#pragma once

#include <string>

#include "vcl/System.h"

class TBitmap : public TObject {
public:
    TBitmap() = default;
    ~TBitmap() override;

    // Loads the bitmap resource `name` (a BITMAP resource of the executable);
    // raises an Exception when there is none.
    void LoadFromResourceName(const std::string& name);

    int Width = 0;
    int Height = 0;
    // The resource the picture came from; the backend draws it by this name.
    std::string ResourceName;
    // The backend's loaded image, if it keeps one (never interpreted here).
    void* NativeImage = nullptr;
};

class TPicture : public TObject {
public:
    TBitmap* Bitmap() { return &bitmap_; }
    int Width() const { return bitmap_.Width; }
    int Height() const { return bitmap_.Height; }

private:
    TBitmap bitmap_;
};
