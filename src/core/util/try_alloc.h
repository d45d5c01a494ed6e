#pragma once
// Allocation that reports failure as a result: images and tables are sized from outside
// input, and running out of memory must leave the program running.
#include <cstddef>
#include <new>
#include <stdexcept>

namespace nibora {

// v.assign(n, value); false (v unchanged or empty) when the memory cannot be had.
template <class Vector>
bool TryAssign(Vector& v, size_t n, const typename Vector::value_type& value) {
    try {
        v.assign(n, value);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace nibora
