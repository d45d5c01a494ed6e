#pragma once
// Window rectangles as the [Window] section keeps them: left, top, right and bottom, the
// right and bottom edges just outside the window.
#include <QRect>
#include <algorithm>
#include <cstdint>

namespace nibora::ui {

// A left coordinate of -10000 means the user never placed the window.
constexpr int kUnplaced = -10000;

inline QRect LoadRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int minSide = 1) {
    return QRect(left, top, std::max(right - left, minSide), std::max(bottom - top, minSide));
}

inline void StoreRect(const QRect& r, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    left = r.left();
    top = r.top();
    right = r.right() + 1;
    bottom = r.bottom() + 1;
}

}  // namespace nibora::ui
