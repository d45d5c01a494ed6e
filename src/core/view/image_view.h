#pragma once
// The image view window's arithmetic: a reference picture shown unrotated at a zoom,
// stepped or chosen from its menu, fitted into the window (ImgVFlag bit 0) or the window
// fitted to it (bit 1), scrolled by dragging, and the colour and darkness under the
// pointer for the current layer and brush.
#include <cstdint>
#include <optional>
#include <string>

#include "view/floating_view.h"

namespace nibora {

inline constexpr uint16_t kImageViewFitImage = 0x1;   // ImgVFlag: the picture fits into the window
inline constexpr uint16_t kImageViewFitWindow = 0x2;  // ImgVFlag: the window fits the picture
inline constexpr uint32_t kImageViewBackground = 0xB0B0B0;

// The window's menu (102) and the colour menu (197).
namespace image_view_menu {
inline constexpr int kOpen = 11000;
inline constexpr int kNext = 11001;
inline constexpr int kPrevious = 11002;
inline constexpr int kClear = 11003;
inline constexpr int kZoomIn = 11004;
inline constexpr int kZoomOut = 11005;
inline constexpr int kFitImage = 11006;
inline constexpr int kFitWindow = 11007;
inline constexpr int kZoomFirst = 11050;  // 11050 + k: 20, 40, 60, 80, 100, 200, 400 %
inline constexpr int kZoomCount = 7;
inline constexpr int kZoom100 = 11054;
inline constexpr int kLayerColour = 10000;
inline constexpr int kBrushDensity = 10001;
}  // namespace image_view_menu

// A picked pixel: its colour 0xRRGGBB and darkness 0..255 (0 for white).
struct PickedColour {
    uint32_t colour = 0;
    int darkness = 0;
    bool operator==(const PickedColour&) const = default;
};

// 255 minus the weighted brightness (77 R + 150 G + 29 B) / 256 of 0xRRGGBB.
int ColourDarkness(uint32_t rgb);

// The zoom in percent one step in or out from p (10 % steps up to 100 %, then 100 %
// steps; 10..400).
int32_t ImageViewZoomStep(int32_t p, bool in);
// The scale of zoom menu entry k (0..6).
double ImageViewMenuZoom(int k);

class ImageViewState {
public:
    FloatingView view;
    RgbImage image;    // empty when nothing is shown
    std::string path;  // of the picture shown

    explicit ImageViewState(uint16_t& imgVFlag) : flag_(imgVFlag) {}

    bool HasImage() const { return !image.Empty(); }
    bool FitImage() const { return (flag_ & kImageViewFitImage) != 0; }
    bool FitWindow() const { return (flag_ & kImageViewFitWindow) != 0; }
    // "[100.00%] name", or noImage without a picture.
    std::string Caption(const std::string& noImage) const;

    // A picture was loaded: offset 0, fitted when bit 0 is set, clamped. The window's
    // client size is then FittedClientSize() when bit 1 is set.
    void Show(RgbImage picture, std::string picturePath);
    void Clear();
    // Zoom steps and menu zooms; ignored (false) while the picture fits the window.
    bool ZoomStep(bool in);
    bool SetMenuZoom(int k);
    // Scale that fits the picture into the client area, never enlarging; offset 0.
    void FitIntoWindow();
    // The client size that fits the picture at the current scale (none without one).
    std::optional<ViewPoint> FittedClientSize() const;
    // 11006 / 11007: switches that fit on and the other off, or off when it was on.
    void ToggleFit(int id);
    // A new client size: buffer, refit when fitting, clamp.
    bool Resize(int32_t clientW, int32_t clientH);
    void Render();
    // The picture's pixel under client point (px, py), when inside the picture.
    std::optional<PickedColour> PickAt(int32_t px, int32_t py) const;
    // A drag from prev to cur (only with a picture): true when the offset moved.
    bool ScrollMove(ViewPoint prev, ViewPoint cur);

private:
    void SetScale(double s);
    uint16_t& flag_;
};

}  // namespace nibora
