/*
 * Keeps one reference picture with its path, scale and offset, and answers zoom, drag and colour
 * queries about it. Show, Resize and the zoom calls set the scale first and clamp the offset last,
 * because the allowed offset depends on the scale. While the fit-image bit is set, FitIntoWindow
 * alone decides the scale and both zoom calls refuse. The flag word is a reference to the caller's
 * setting, so ToggleFit changes it there directly.
 */
#include "view/image_view.h"

#include <algorithm>

namespace nibora {

namespace {

// The zoom in whole percent of a scale; a hair of tolerance keeps 0.29 at 29 %.
int32_t ZoomPercent(double scale) { return TruncToInt32(scale * 100 + 1e-9); }

}  // namespace

int ColourDarkness(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    // The weights add up to 256, so white gives 65280 >> 8 = 255 and darkness 0, and the result
    // stays within 0..255.
    return 255 - static_cast<int>((r * 77 + g * 150 + b * 29) >> 8);
}

int32_t ImageViewZoomStep(int32_t p, bool in) {
    // At exactly 100 a step in goes to 200 and a step out to 90. Percentages off the grid stay off
    // it: 29 steps in to 39.
    if (in) return std::min(p < 100 ? p + 10 : p + 100, 400);
    return std::max(p <= 100 ? p - 10 : p - 100, 10);
}

double ImageViewMenuZoom(int k) { return k < 5 ? (k + 1) * 0.2 : (k - 4) * 2.0; }

std::string ImageViewState::Caption(const std::string& noImage) const {
    if (!HasImage()) return noImage;
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The small addend keeps a product just below a whole number from losing a hundredth when
    // truncated.
    return "[" + ScalePercentText(TruncToInt32(view.scale * 10000 + 1e-7)) + "] " + name;
}

void ImageViewState::SetScale(double s) { view.SetScale(s); }

void ImageViewState::Show(RgbImage picture, std::string picturePath) {
    image = std::move(picture);
    path = std::move(picturePath);
    view.offset = {};
    // Without fitting, the new picture takes over the scale of the previous one.
    if (FitImage()) FitIntoWindow();
    view.ClampOffset(image.Width(), image.Height());
}

void ImageViewState::Clear() {
    image.Free();
    path.clear();
    view.offset = {};
}

bool ImageViewState::ZoomStep(bool in) {
    if (FitImage()) return false;
    // The step starts from the whole percent, so a scale of 0.337 left over from fitting counts as
    // 33 and steps in to 0.43.
    SetScale(ImageViewZoomStep(ZoomPercent(view.scale), in) * 0.01);
    if (HasImage()) view.ClampOffset(image.Width(), image.Height());
    return true;
}

bool ImageViewState::SetMenuZoom(int k) {
    if (FitImage() || k < 0 || k >= image_view_menu::kZoomCount) return false;
    SetScale(ImageViewMenuZoom(k));
    if (HasImage()) view.ClampOffset(image.Width(), image.Height());
    return true;
}

void ImageViewState::FitIntoWindow() {
    view.offset = {};
    // An empty client would give scale 0, whose reciprocal SetScale could not form.
    if (!HasImage() || view.clientW <= 0 || view.clientH <= 0) return;
    // An 800 x 600 picture in a 400 x 450 client takes min(0.5, 0.75, 1.0) = 0.5.
    const double s = std::min({static_cast<double>(view.clientW) / image.Width(),
                               static_cast<double>(view.clientH) / image.Height(), 1.0});
    SetScale(s);
}

std::optional<ViewPoint> ImageViewState::FittedClientSize() const {
    if (!HasImage()) return std::nullopt;
    return ViewPoint{TruncToInt32(image.Width() * view.scale + 0.5), TruncToInt32(view.scale * image.Height() + 0.5)};
}

void ImageViewState::ToggleFit(int id) {
    const uint16_t bit = id == image_view_menu::kFitImage ? kImageViewFitImage : kImageViewFitWindow;
    // Switching on assigns the bare bit, which clears the other fit at the same time.
    flag_ = (flag_ & bit) ? static_cast<uint16_t>(flag_ & ~bit) : bit;
    if (FitImage()) FitIntoWindow();
}

bool ImageViewState::Resize(int32_t clientW, int32_t clientH) {
    const bool ok = view.Resize(clientW, clientH);
    // Fitting reads the client size that view.Resize has just stored, which it does even when the
    // buffer fails.
    if (FitImage()) FitIntoWindow();
    if (HasImage()) view.ClampOffset(image.Width(), image.Height());
    return ok;
}

void ImageViewState::Render() { view.Render(image, view.scale < 1.0, kImageViewBackground); }

std::optional<PickedColour> ImageViewState::PickAt(int32_t px, int32_t py) const {
    if (!HasImage()) return std::nullopt;
    // Undoes the placement made by Params: with a client 200 wide, a picture 100 wide, scale 2 and
    // offset 0, px 150 gives 50 * 0.5 + 50 = 75.
    const int32_t x = TruncToInt32((view.offset.x + px - view.clientW / 2) * view.invScale) + image.Width() / 2;
    const int32_t y = TruncToInt32((view.offset.y + py - view.clientH / 2) * view.invScale) + image.Height() / 2;
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return std::nullopt;
    const uint32_t c = image.GetPixel(x, y) & 0xFFFFFFu;
    return PickedColour{c, ColourDarkness(c)};
}

bool ImageViewState::ScrollMove(ViewPoint prev, ViewPoint cur) {
    if (!HasImage()) return false;
    const ViewPoint before = view.offset;
    view.offset.x += prev.x - cur.x;
    view.offset.y += prev.y - cur.y;
    view.ClampOffset(image.Width(), image.Height());
    // Compared after clamping, so a drag against the limit reports no movement.
    return !(view.offset == before);
}

}  // namespace nibora
